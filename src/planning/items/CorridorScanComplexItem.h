#pragma once

// The corridor scan: parallel copies of a centre line, offset sideways at the camera's spacing
// across the corridor's width, flown back and forth. The corridor outline is the transect base's
// area polygon.
//
// Threading: GUI thread only.

#include "KVXMapPolyline.h"
#include "TransectStyleComplexItem.h"

class CorridorScanComplexItem : public TransectStyleComplexItem
{
    Q_OBJECT
    Q_PROPERTY(KVXMapPolyline* corridorPolyline READ corridorPolyline CONSTANT)
    Q_PROPERTY(Fact* corridorWidth READ corridorWidth CONSTANT)

public:
    // The pattern name, by which the mission controller creates the item; built before any
    // translator exists, so it always reads in English.
    static const QString name;
    static const QString settingsGroup;
    static const QString jsonComplexItemTypeValue;
    static constexpr int jsonVersion = 2;

    CorridorScanComplexItem(PlanItemContext* masterController, bool flyView, const QString& kmlFile);

    KVXMapPolyline* corridorPolyline() { return &_corridorPolyline; }
    Fact* corridorWidth() const;
    int entryPoint() const { return _entryPointIndex; }
    const QList<QList<CoordInfo_t>>& transects() const { return _transects; }

    Q_INVOKABLE void rotateEntryPoint();

    // VisualMissionItem
    bool specifiesCoordinate() const override { return _corridorPolyline.count() > 1; }
    QString commandDescription() const override;
    QString commandName() const override;
    QString abbreviation() const override;
    QString mapVisualQML() const override { return QStringLiteral("CorridorScanMapVisual.qml"); }
    double additionalTimeDelay() const override { return 0; }

    // ComplexMissionItem
    QString patternName() const override { return name; }
    bool load(const QJsonObject& complexObject, int sequenceNumber, QString& errorString) override;
    QString presetsSettingsGroup() const override { return settingsGroup; }

    double timeBetweenShots() const override;

private slots:
    void _polylineDirtyChanged(bool dirty);
    void _rebuildCorridorPolygon();
    void _updateWizardMode();

protected:
    void _rebuildTransectsPhase1() override;
    void _recalcCameraShots() override;

private:
    double _corridorTransectSpacing() const;
    int _corridorTransectCount() const;
    double _transectsForWidth(double width) const;
    // The most transects whose mission items still fit in 16-bit sequence numbers.
    int _maxTransectCount() const;
    static void _reverseTransect(QList<CoordInfo_t>& transect);
    void _writeJsonObject(QJsonObject& complexObject) override;
    bool _loadPresetObject(const QJsonObject& presetObject, QString& errorString) override;
    bool _loadFromObject(const QJsonObject& complexObject, int sequenceNumber, QString& errorString, bool forPresets);

    KVXMapPolyline _corridorPolyline;
    int _entryPointIndex = 0;
    SettingsFact* _corridorWidthFact = nullptr;
    bool _spacingCutReported = false; // the last build told the operator its transects were cut
    double _lastGoodWidth = 0; // m; the width kept when a typed one needs too many transects
};
