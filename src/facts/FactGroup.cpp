/*
 * Looks up facts by name, attaches metadata to them as they are registered, and publishes their
 * pending changes on a repeating timer. Lookups go through _findFact, which follows a dotted name
 * into one nested group and may lower the first letter; registration goes through _addFact, which
 * stores names as given. The metadata map has to be filled before facts are added, and
 * _updateRateMSecs set before _setupTimer reads it. setLiveUpdates switches between timed and
 * immediate signalling.
 */
#include "FactGroup.h"

#include "Fact.h"

#include <QtCore/QDebug>
#include <QtQml/QQmlEngine>

FactGroup::FactGroup(int updateRateMsecs, const QString& metaDataFile, QObject* parent, bool ignoreCamelCase)
    : QObject(parent)
    , _updateRateMSecs(updateRateMsecs)
    , _ignoreCamelCase(ignoreCamelCase)
{
    _setupTimer();
    _nameToFactMetaDataMap = FactMetaData::createMapFromJsonFile(metaDataFile, this);
}

FactGroup::FactGroup(int updateRateMsecs, QObject* parent, bool ignoreCamelCase)
    : QObject(parent)
    , _updateRateMSecs(updateRateMsecs)
    , _ignoreCamelCase(ignoreCamelCase)
{
    _setupTimer();
}

FactGroup::~FactGroup()
{
    _updateTimer.stop();
}

void FactGroup::_setupTimer()
{
    // A parentless object returned to QML by an invokable method would otherwise be collected by
    // the engine, so C++ ownership is stated outright.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    if (_updateRateMSecs > 0) {
        // The slot is virtual, so a tick runs a subclass's override of _updateAllValues.
        connect(&_updateTimer, &QTimer::timeout, this, &FactGroup::_updateAllValues);
        _updateTimer.setSingleShot(false);
        _updateTimer.setInterval(_updateRateMSecs);
        _updateTimer.start();
    }
}

void FactGroup::handleMessage(Vehicle* vehicle, const mavlink_message_t& message)
{
    Q_UNUSED(vehicle)
    Q_UNUSED(message)
}

QString FactGroup::_camelCase(const QString& text) const
{
    if (text.isEmpty()) {
        return text;
    }
    return text.left(1).toLower() + text.mid(1);
}

QString FactGroup::_lookupKey(const QString& name) const
{
    return _ignoreCamelCase ? name : _camelCase(name);
}

// fact is null whenever false is returned. For "gps.lat" the group is found under gps and asked
// for lat; that part holds no dot, so the recursion ends there.
bool FactGroup::_findFact(const QString& name, bool warnMissingFact, Fact*& fact)
{
    fact = nullptr;
    if (!name.contains(QLatin1Char('.'))) {
        const QString key = _lookupKey(name);
        fact = _nameToFactMap.value(key, nullptr);
        if (!fact) {
            if (warnMissingFact) {
                qWarning().noquote() << "Unknown Fact" << key;
            }
            return false;
        }
        QQmlEngine::setObjectOwnership(fact, QQmlEngine::CppOwnership);
        return true;
    }

    const QStringList parts = name.split(QLatin1Char('.'));
    if (parts.count() != 2) {
        qWarning() << "Only single level of hierarchy supported";
        return false;
    }
    FactGroup* group = getFactGroup(parts[0]);
    if (!group) {
        return false;
    }
    return group->_findFact(parts[1], warnMissingFact, fact);
}

Fact* FactGroup::getFact(const QString& name)
{
    Fact* fact = nullptr;
    _findFact(name, true, fact);
    return fact;
}

bool FactGroup::factExists(const QString& name)
{
    Fact* fact = nullptr;
    return _findFact(name, false, fact);
}

FactGroup* FactGroup::getFactGroup(const QString& name)
{
    const QString key = _lookupKey(name);
    FactGroup* group = _nameToFactGroupMap.value(key, nullptr);
    if (!group) {
        qWarning().noquote() << "Unknown FactGroup" << key;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(group, QQmlEngine::CppOwnership);
    return group;
}

void FactGroup::setLiveUpdates(bool liveUpdates)
{
    // A zero interval means _setupTimer started no timer, and the facts already signal at once.
    if (_updateTimer.interval() == 0) {
        return;
    }
    if (liveUpdates) {
        _updateTimer.stop();
    } else {
        _updateTimer.start();
    }
    // Facts must follow the timer: with it stopped, a fact still deferring its signals would have
    // nothing to publish them.
    for (Fact* fact : std::as_const(_nameToFactMap)) {
        fact->setSendValueChangedSignals(liveUpdates);
    }
}

// Registers under the exact name: unless ignoreCamelCase is set, a name starting in upper case
// would not be found, because lookups ask for "Speed" as "speed".
void FactGroup::_addFact(Fact* fact, const QString& name)
{
    if (_nameToFactMap.contains(name)) {
        qWarning().noquote() << "Duplicate Fact" << name;
        return;
    }
    // Without a timer nothing would send deferred changes, so the fact signals at once.
    fact->setSendValueChangedSignals(_updateRateMSecs == 0);
    if (FactMetaData* metaData = _nameToFactMetaDataMap.value(name, nullptr)) {
        fact->setMetaData(metaData, true /* setDefaultFromMetaData */);
    }
    _nameToFactMap[name] = fact;
    _factNames.append(name);
    emit factNamesChanged();
}

Fact* FactGroup::_createFact(const QString& name, FactMetaData::ValueType type)
{
    auto* const fact = new Fact(0, name, type, this);
    _addFact(fact, name);
    return fact;
}

void FactGroup::_addFactGroup(FactGroup* factGroup, const QString& name)
{
    if (_nameToFactGroupMap.contains(name)) {
        qWarning().noquote() << "Duplicate FactGroup" << name;
        return;
    }
    _nameToFactGroupMap[name] = factGroup;
    emit factGroupNamesChanged();
}

void FactGroup::_setTelemetryAvailable(bool telemetryAvailable)
{
    if (telemetryAvailable != _telemetryAvailable) {
        _telemetryAvailable = telemetryAvailable;
        emit telemetryAvailableChanged(_telemetryAvailable);
    }
}

void FactGroup::_updateAllValues()
{
    for (Fact* fact : std::as_const(_nameToFactMap)) {
        fact->sendDeferredValueChangedSignal();
    }
}
