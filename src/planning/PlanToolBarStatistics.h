#pragma once

// The texts of the plan view's toolbar statistics, so that the toolbar only binds them: the
// selected item's leg (altitude difference, azimuth, distance from the previous item, gradient,
// heading), the whole mission (distance, greatest telemetry distance, time) and the battery figures.
// Distances are in the operator's units; a value not known reads "-.-", a negative battery figure
// "N/A", no time "00:00:00". The home item has no leg: its leg texts read "-.-" too. The rules
// themselves are static, for any other caller of these texts.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

class MissionController;
class VisualMissionItem;

class PlanToolBarStatistics : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("MissionController.h")
    Q_PROPERTY(MissionController* missionController READ missionController WRITE setMissionController NOTIFY
            missionControllerChanged)
    Q_PROPERTY(QString altDifferenceText READ altDifferenceText NOTIFY textsChanged)
    Q_PROPERTY(QString azimuthText READ azimuthText NOTIFY textsChanged)
    Q_PROPERTY(QString distanceText READ distanceText NOTIFY textsChanged)
    Q_PROPERTY(QString gradientText READ gradientText NOTIFY textsChanged)
    Q_PROPERTY(QString headingText READ headingText NOTIFY textsChanged)
    Q_PROPERTY(QString missionDistanceText READ missionDistanceText NOTIFY textsChanged)
    Q_PROPERTY(QString missionMaxTelemetryText READ missionMaxTelemetryText NOTIFY textsChanged)
    Q_PROPERTY(QString missionTimeText READ missionTimeText NOTIFY textsChanged)
    Q_PROPERTY(bool batteryStatisticsAvailable READ batteryStatisticsAvailable NOTIFY textsChanged)
    Q_PROPERTY(QString batteryChangePointText READ batteryChangePointText NOTIFY textsChanged)
    Q_PROPERTY(QString batteriesRequiredText READ batteriesRequiredText NOTIFY textsChanged)

public:
    explicit PlanToolBarStatistics(QObject* parent = nullptr);
    ~PlanToolBarStatistics() override;

    MissionController* missionController() const { return _missionController; }
    void setMissionController(MissionController* missionController);

    QString altDifferenceText() const;
    QString azimuthText() const;
    QString distanceText() const;
    QString gradientText() const;
    QString headingText() const;
    QString missionDistanceText() const;
    QString missionMaxTelemetryText() const;
    QString missionTimeText() const;
    bool batteryStatisticsAvailable() const;
    QString batteryChangePointText() const;
    QString batteriesRequiredText() const;

    // The rules themselves, for any caller.
    static QString unknownText();
    // "hh:mm:ss" to the nearest second, from one day on after a two-digit day count; "00:00:00" for
    // no time (0, negative, NaN).
    static QString timeText(double seconds);
    // Whole degrees of the climb over the leg, " deg" after: +-90 straight up or down (no distance),
    // "-.-" where there is no slope to tell (no leg at all, an unknown figure); 0 for a VTOL takeoff
    // (command 84), which climbs straight up whatever its leg.
    static QString gradientText(double altDifference, double distance, int command);
    // Whole degrees in 0 to 359.
    static QString angleText(double degrees);
    // "N/A" for a negative count (not known).
    static QString countText(int count);
    // Metres in the operator's horizontal or vertical distance units, the unit after.
    static QString horizontalDistanceText(double meters, int decimals);
    static QString verticalDistanceText(double meters, int decimals);

signals:
    void missionControllerChanged();
    void textsChanged();

private slots:
    void _currentItemChanged();
    void _figuresChanged();

private:
    VisualMissionItem* _currentItem() const;
    // Every text, in property order.
    QStringList _texts() const;

    QPointer<MissionController> _missionController;
    QPointer<VisualMissionItem> _item; // the controller's current item, watched
    QList<QMetaObject::Connection> _controllerConnections;
    QList<QMetaObject::Connection> _itemConnections;
    QStringList _shownTexts; // as last announced
};
