#pragma once

// Every parameter of one vehicle as a Fact, by the MAVLink component that owns it.
//
// The initial load: refreshallParameters(0) asks for the whole list (PARAM_REQUEST_LIST; for
// ArduPilot first the packed file "@PARAM/param.pck" over MAVLink FTP), values that never arrive
// are asked for again by index in batches of at most 11 after each 3000 ms of silence, at most 5
// times each, and the list request is repeated at most 4 times, 5000 ms apart, while the vehicle
// stays silent. parametersReady becomes true once nothing is awaited and the default component has
// sent values; missingParameters tells whether indices were given up.
//
// Writes: a value the user sets on a fact (Fact::setRawValue) goes out as PARAM_SET and is awaited
// until the vehicle echoes it (resent at most 5 times); single reads (refreshParameter) likewise.
// Names with the prefix "r." are written in the newest firmware's form and remapped to the
// vehicle's version through the firmware plugin's table.
//
// PX4: each component's set is kept in the cache file "ParamCache/<vehicle>_<component>.v2" beside
// the settings file and is taken from there when the vehicle's "_HASH_CHECK" matches its CRC.
//
// Parameter text files (".params"): writeParametersToStream writes a header of "#" lines and one
// tab-separated line per parameter (vehicle id, component id, name, value, MAV_PARAM_TYPE); an
// offline-editing vehicle's manager reads its firmware plugin's set in the same form at
// construction and is ready at once.
//
// The vehicle is reached through the ParameterVehicleInterface the manager is given (see there).
// The protocol's parts are classes of their own behind this one: ParameterWire (the messages),
// ParameterDownload (the indices awaited and their re-requests), ParameterWriter (writes and single
// reads until echoed) and ParameterCacheSync (the PX4 cache files); the manager holds the facts,
// the timers and the load's progress and readiness, and decides when each part acts.
//
// Threading: GUI thread only.

#include "Fact.h"
#include "FactMetaData.h"
#include "LinkInterface.h"
#include "PackedParameterFileLoader.h"
#include "ParameterCache.h"
#include "mavlink_types.h"

#include <QtCore/QDir>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QVariant>

#include <functional>
#include <memory>

class ParameterCacheSync;
class ParameterDownload;
class ParameterVehicleInterface;
class ParameterWire;
class ParameterWriter;
class QTextStream;
class Vehicle;

class ParameterManager : public QObject, public PackedParameterFileLoader::Target
{
    Q_OBJECT

    Q_PROPERTY(bool parametersReady READ parametersReady NOTIFY parametersReadyChanged)
    Q_PROPERTY(bool missingParameters READ missingParameters NOTIFY missingParametersChanged)
    Q_PROPERTY(double loadProgress READ loadProgress NOTIFY loadProgressChanged)
    Q_PROPERTY(bool pendingWrites READ pendingWrites NOTIFY pendingWritesChanged)

public:
    // The protocol's timers; tests shorten them.
    struct Timing {
        int initialRequestMsecs = 5000; // silence after a full-list request
        int waitMsecs = 3000; // silence while values are still awaited
    };

    // vehicle: the manager's side of its vehicle, kept for the manager's life.
    explicit ParameterManager(std::unique_ptr<ParameterVehicleInterface> vehicle, QObject* parent = nullptr);
    // Without a vehicle: a parameter set that never comes over the link (addParameter), whose
    // component id -1 stands for defaultComponentId; it sends nothing.
    explicit ParameterManager(int defaultComponentId, QObject* parent = nullptr);
    ~ParameterManager() override;

    // The directory "ParamCache" beside the settings file; created by the constructor of a live
    // vehicle's manager.
    static QDir parameterCacheDir();
    // "<vehicleId>_<componentId>.v2" in that directory.
    static QString parameterCacheFile(int vehicleId, int componentId);

    // MAV_PARAM_TYPE 1..10 to the value types Uint8..Double; anything else warns and gives Int32.
    static FactMetaData::ValueType mavTypeToFactType(int mavType);
    // The inverse; anything else warns and gives MAV_PARAM_TYPE_INT32.
    static int factTypeToMavType(FactMetaData::ValueType factType);
    // Whether PARAM_SET can carry a value of the type (8 to 32 bits and float).
    static bool paramSetCarries(FactMetaData::ValueType factType);

    // The CRC the vehicle's "_HASH_CHECK" is compared with: the names (local 8-bit) and the value
    // bytes (little-endian, the type's size) in name order, leaving out the names isVolatile picks.
    using CacheMap = ParameterCache::Map;
    static uint32_t cacheCrc(const CacheMap& map, const std::function<bool(const QString&, int)>& isVolatile = {});
    // False (and an empty map) when the file is missing, unreadable or not a whole cache map.
    static bool readCacheFile(const QString& fileName, CacheMap& map);
    // Written atomically: a reader sees the old file or the new one.
    static bool writeCacheFile(const QString& fileName, const CacheMap& map);

    Vehicle* vehicle() const;
    bool parametersReady() const { return _parametersReady; }
    bool missingParameters() const { return _missingParameters; }
    double loadProgress() const override { return _loadProgress; }
    bool pendingWrites() const;

    // Every parameter of the component (0: all components) again.
    Q_INVOKABLE void refreshallParameters(uint8_t componentId = 0);
    // One parameter again (-1: the default component; "r." names are remapped).
    Q_INVOKABLE void refreshParameter(int componentId, const QString& name);
    // Every parameter of the component whose name starts with the prefix.
    Q_INVOKABLE void refreshParametersPrefix(int componentId, const QString& namePrefix);

    Q_INVOKABLE bool parameterExists(int componentId, const QString& name) const;
    // Never null: a parameter that does not exist gives a placeholder fact and is reported to the
    // application as missing.
    Q_INVOKABLE Fact* getParameter(int componentId, const QString& name) const;
    QStringList parameterNames(int componentId) const;
    QList<int> componentIds() const;
    // A name with the prefix "r." in the vehicle's firmware version's form; others unchanged.
    QString remapParamNameToVersion(const QString& name) const;

    // The vehicle's entry for every message of its system; only PARAM_VALUE is used.
    void _handleParamValue(const mavlink_message_t& message);
    // Writes the value as a fact change would, also for a parameter the vehicle never reported (a
    // parameter file's value the operator chose to send).
    void _factValueUpdateWorker(
        int componentId, const QString& name, FactMetaData::ValueType type, const QVariant& rawValue);

    // Takes the fact as a parameter of the component (the manager becomes its parent), replacing
    // one of the same name; user-side changes of it are written like those of downloaded facts.
    // For parameter sets that do not come over the link (offline editing, tests).
    void addParameter(int componentId, Fact* fact);
    // Readiness without a download, for parameter sets that do not come over the link.
    void setParametersReady(bool parametersReady);

    // The header and every parameter (components, then names, ascending); flushes the stream. The
    // caller opens the file.
    void writeParametersToStream(QTextStream& stream) const;
    // MAV_CMD_PREFLIGHT_STORAGE to the autopilot: its stored parameters back to the firmware defaults.
    Q_INVOKABLE void resetAllParametersToDefaults();
    // "SYS_AUTOCONFIG" set to 2: the vehicle restores its configuration's defaults.
    Q_INVOKABLE void resetAllToVehicleConfiguration();

    void setTiming(const Timing& timing);
    // For managers made from now on.
    static void setDefaultTiming(const Timing& timing);

    // PackedParameterFileLoader::Target
    void packedParameterReceived(const QString& name, FactMetaData::ValueType type, const QVariant& value) override;
    void packedParametersLoaded(int numParams) override;
    int initialRequestRetries() const override;
    void setInitialRequestRetries(int retries) override;
    void startInitialRequestTimer() override { _initialRequestTimer.start(); }
    void stopInitialRequestTimer() override { _initialRequestTimer.stop(); }
    void stopWaitTimer() override { _waitingParamTimer.stop(); }
    void initialRequestTimeout() override { _initialRequestTimeout(); }
    void setLoadProgress(double loadProgress) override;

signals:
    void parametersReadyChanged(bool parametersReady);
    void missingParametersChanged(bool missingParameters);
    void loadProgressChanged(float value);
    void pendingWritesChanged(bool pendingWrites);
    void factAdded(int componentId, Fact* fact);

private slots:
    void _factRawValueUpdated(const QVariant& rawValue);
    void _initialRequestTimeout();
    void _waitingParamTimeout();

private:
    int _vehicleId() const;
    int _defaultComponentId() const;
    int _firmwareType() const;
    bool _isLiveVehicle() const;
    SharedLinkInterfacePtr _primaryLink() const;
    bool _tryFtp() const;
    void _ensurePackedLoader();

    int _actualComponentId(int componentId) const;
    void _handleValue(int componentId, const QString& name, int count, int index, int mavType, const QVariant& value);
    void _noteComponent(int componentId, int count);
    Fact* _makeFact(int componentId, const QString& name, FactMetaData::ValueType type);
    void _connectFact(Fact* fact);
    FactMetaData* _metaDataFor(int componentId, const QString& name, FactMetaData::ValueType type) const;
    void _updateProgressBar();
    void _checkInitialLoadComplete();
    // Ends the initial load: parameters ready, missing when indices were given up or the default
    // component sent nothing; tellOperator shows the incomplete-load message when missing.
    void _completeInitialLoad(bool defaultComponentSilent, bool tellOperator);
    void _setLoadProgress(double loadProgress);

    void _tryLoadFromCache(int vehicleId, int componentId, const QVariant& hashValue);
    void _animateCacheLoad();

    void _loadOfflineEditingParameters();

    const std::unique_ptr<ParameterVehicleInterface> _vehicle; // its vehicle, the owner
    const std::unique_ptr<ParameterWire> _wire;
    const std::unique_ptr<ParameterDownload> _download;
    const std::unique_ptr<ParameterWriter> _writer;
    const std::unique_ptr<ParameterCacheSync> _cacheSync;

    QMap<int, QMap<QString, Fact*>> _parameters; // facts are children
    double _loadProgress = 0;
    bool _parametersReady = false;
    bool _missingParameters = false;
    bool _initialLoadComplete = false;
    bool _waitingForDefaultComponent = false;
    bool _logReplay = false;
    bool _tryFtpAtStart = false;
    int _prevAwaitedReads = 0; // index and name reads at the last value
    bool _readParamIndexProgressActive = false;
    bool _readParamNameProgressActive = false;
    bool _writeParamProgressActive = false;
    QTimer _initialRequestTimer;
    QTimer _waitingParamTimer;
    PackedParameterFileLoader* _packedLoader = nullptr; // child, made on the first load
    mutable Fact _defaultFact;
};
