#pragma once

// A named set of facts and nested fact groups, with optional JSON metadata for its facts and an
// optional publishing timer. Subclasses add their facts, decode the MAVLink messages they care
// about in handleMessage and write the facts with containerSetRawValue. With a timer, facts only
// mark their changes and the timer publishes each changed fact once per tick.
//
// Names asked for are looked up with their first character in lower case unless ignoreCamelCase is
// set; one level of nesting is supported ("group.fact").
//
// Threading: GUI thread only.

#include "FactMetaData.h"
#include "mavlink_types.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

class Fact;
class Vehicle;

class FactGroup : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QStringList factNames READ factNames NOTIFY factNamesChanged)
    Q_PROPERTY(QStringList factGroupNames READ factGroupNames NOTIFY factGroupNamesChanged)
    Q_PROPERTY(bool telemetryAvailable READ telemetryAvailable NOTIFY telemetryAvailableChanged)

public:
    // updateRateMsecs 0: facts signal every change at once.
    FactGroup(
        int updateRateMsecs, const QString& metaDataFile, QObject* parent = nullptr, bool ignoreCamelCase = false);
    FactGroup(int updateRateMsecs, QObject* parent = nullptr, bool ignoreCamelCase = false);
    ~FactGroup() override;

    Q_INVOKABLE bool factExists(const QString& name);
    Q_INVOKABLE Fact* getFact(const QString& name);
    Q_INVOKABLE FactGroup* getFactGroup(const QString& name);
    // Live updates stop the timer and let every fact signal at once; nested groups are not affected.
    Q_INVOKABLE void setLiveUpdates(bool liveUpdates);

    QStringList factNames() const { return _factNames; }
    QStringList factGroupNames() const { return _nameToFactGroupMap.keys(); }
    bool telemetryAvailable() const { return _telemetryAvailable; }

    virtual void handleMessage(Vehicle* vehicle, const mavlink_message_t& message);

signals:
    void factNamesChanged();
    void factGroupNamesChanged();
    void telemetryAvailableChanged(bool telemetryAvailable);

protected slots:
    virtual void _updateAllValues();

protected:
    void _addFact(Fact* fact, const QString& name);
    // A new fact of this group (component 0, a child of the group), added under its own name.
    Fact* _createFact(const QString& name, FactMetaData::ValueType type);
    void _addFactGroup(FactGroup* factGroup, const QString& name);
    void _setTelemetryAvailable(bool telemetryAvailable);
    QString _camelCase(const QString& text) const;

    int _updateRateMSecs = 0;
    QMap<QString, Fact*> _nameToFactMap;
    QMap<QString, FactGroup*> _nameToFactGroupMap;
    FactMetaDataMap _nameToFactMetaDataMap;
    QStringList _factNames;

private:
    void _setupTimer();
    QString _lookupKey(const QString& name) const;
    bool _findFact(const QString& name, bool warnMissingFact, Fact*& fact);

    bool _ignoreCamelCase = false;
    QTimer _updateTimer;
    bool _telemetryAvailable = false;
};
