#include "ParameterManager.h"

#include "AutoPilotPlugin.h"
#include "CompInfoParam.h"
#include "ComponentInformationManager.h"
#include "FTPManager.h"
#include "FirmwarePlugin.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "KVXNumericHelpers.h"
#include "LinkConfiguration.h"
#include "MAVLinkProtocol.h"
#include "ParameterVehicleInterface.h"
#include "mavlink_enums.h"
#include "mavlink_wire.h"
#include "msgs/param_request_list.h"
#include "msgs/param_request_read.h"
#include "msgs/param_set.h"
#include "msgs/param_value.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QEasingCurve>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QSettings>
#include <QtCore/QVariantAnimation>

#include <cmath>
#include <cstring>

KVX_LOGGING_CATEGORY(ParameterManagerLog, "ParameterManagerLog")
KVX_LOGGING_CATEGORY(ParameterManagerVerbose1Log, "ParameterManagerVerbose1Log")
KVX_LOGGING_CATEGORY(ParameterManagerVerbose2Log, "ParameterManagerVerbose2Log")
KVX_LOGGING_CATEGORY(ParameterManagerDebugCacheFailureLog, "ParameterManagerDebugCacheFailureLog")

namespace {

// The WiFi bridge's passwords are parameters like any other; their values stay out of the log.
QVariant loggable(const QString& name, const QVariant& value)
{
    const bool secret = name.startsWith(QLatin1String("WIFI_PASSWORD")) || name.startsWith(QLatin1String("WIFI_PWDSTA"));
    return secret ? QVariant(QStringLiteral("<hidden>")) : value;
}

constexpr int px4Autopilot = 12; // MAV_AUTOPILOT_PX4
constexpr int ardupilotAutopilot = 3; // MAV_AUTOPILOT_ARDUPILOTMEGA
constexpr int allComponents = 0; // MAV_COMP_ID_ALL
constexpr int maxBatchIndexFull = 10; // more than this many queued: the batch is full
constexpr int maxReadWriteRetry = 5;
constexpr int maxInitialRequestListRetry = 4;
constexpr int noIndex = 65535; // PARAM_VALUE not from a list: a stream the vehicle sends itself
constexpr int maxNameLength = 16;
const char* const hashCheckName = "_HASH_CHECK";

ParameterManager::Timing defaultTiming;

// The side of a manager with no vehicle behind it: nothing to send to, nothing to ask.
class NoVehicle : public ParameterVehicleInterface
{
public:
    explicit NoVehicle(int defaultComponentId)
        : _defaultComponentId(defaultComponentId)
    {
    }

    Vehicle* vehicle() const override { return nullptr; }
    int vehicleId() const override { return 0; }
    int gcsSystemId() const override { return 255; }
    int defaultComponentId() const override { return _defaultComponentId; }
    int firmwareType() const override { return 0; }
    bool isOfflineEditingVehicle() const override { return true; }
    int firmwareMajorVersion() const override { return -1; }
    int firmwareMinorVersion() const override { return -1; }
    FirmwarePlugin* firmwarePlugin() const override { return nullptr; }
    AutoPilotPlugin* autopilotPlugin() const override { return nullptr; }
    SharedLinkInterfacePtr primaryLink() const override { return nullptr; }
    bool transmitOnLink(LinkInterface*, const mavlink_message_t&) override { return false; }
    FTPManager* ftpManager() const override { return nullptr; }
    ComponentInformationManager* componentInformationManager() const override { return nullptr; }

private:
    const int _defaultComponentId;
};

QString appName()
{
    return QCoreApplication::applicationName();
}

// The name bytes of PARAM_SET / PARAM_REQUEST_READ: UTF-8, zero-padded, not terminated at 16.
void fillName(char (&field)[maxNameLength + 1], const QString& name)
{
    std::memset(field, 0, sizeof(field));
    const QByteArray bytes = name.toUtf8().left(maxNameLength);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

// The value of a PARAM_VALUE from its four bytes, as the type lays them out.
QVariant valueFromBytes(float paramValue, int mavType)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &paramValue, 4);
    int32_t int32 = 0;
    std::memcpy(&int32, bytes, 4);
    switch (mavType) {
    case MAV_PARAM_TYPE_UINT8:
        return QVariant(int(bytes[0]));
    case MAV_PARAM_TYPE_INT8:
        return QVariant(int(int8_t(bytes[0])));
    case MAV_PARAM_TYPE_UINT16:
        return QVariant(int(uint16_t(uint32_t(int32) & 0xffff)));
    case MAV_PARAM_TYPE_INT16:
        return QVariant(int(int16_t(uint32_t(int32) & 0xffff)));
    case MAV_PARAM_TYPE_UINT32:
        return QVariant(uint(uint32_t(int32)));
    case MAV_PARAM_TYPE_INT32:
        return QVariant(int(int32));
    case MAV_PARAM_TYPE_REAL32:
        return QVariant(paramValue);
    default:
        qCCritical(ParameterManagerLog) << "ParameterManager::_handleParamValue - unsupported MAV_PARAM_TYPE"
                                        << mavType;
        return QVariant();
    }
}

// The low bytes of the value as PARAM_SET carries it for the type; false for types it cannot carry.
bool valueToBytes(FactMetaData::ValueType type, const QVariant& rawValue, float& paramValue)
{
    uint8_t bytes[4] = { 0, 0, 0, 0 };
    switch (type) {
    case FactMetaData::valueTypeUint8:
    case FactMetaData::valueTypeInt8:
        bytes[0] = uint8_t(rawValue.toLongLong() & 0xff);
        break;
    case FactMetaData::valueTypeUint16:
    case FactMetaData::valueTypeInt16: {
        const uint16_t value = uint16_t(rawValue.toLongLong() & 0xffff);
        std::memcpy(bytes, &value, 2);
        break;
    }
    case FactMetaData::valueTypeUint32: {
        const uint32_t value = uint32_t(rawValue.toULongLong() & 0xffffffffu);
        std::memcpy(bytes, &value, 4);
        break;
    }
    case FactMetaData::valueTypeInt32: {
        const int32_t value = int32_t(rawValue.toLongLong());
        std::memcpy(bytes, &value, 4);
        break;
    }
    case FactMetaData::valueTypeFloat: {
        const float value = rawValue.toFloat();
        std::memcpy(bytes, &value, 4);
        break;
    }
    default:
        return false;
    }
    std::memcpy(&paramValue, bytes, 4);
    return true;
}

bool valuesMatch(FactMetaData::ValueType type, const QVariant& written, const QVariant& echoed)
{
    if (!echoed.isValid()) {
        return false;
    }
    if (type == FactMetaData::valueTypeFloat || type == FactMetaData::valueTypeDouble) {
        const double a = written.toDouble();
        const double b = echoed.toDouble();
        if (std::isnan(a) || std::isnan(b)) {
            return std::isnan(a) && std::isnan(b);
        }
        // A firmware may round what it stores to its own precision.
        return std::fabs(a - b) <= 1e-5 * std::max({ 1.0, std::fabs(a), std::fabs(b) });
    }
    return written.toLongLong() == echoed.toLongLong();
}

} // namespace

ParameterManager::ParameterManager(std::unique_ptr<ParameterVehicleInterface> vehicle, QObject* parent)
    : QObject(parent)
    , _vehicle(std::move(vehicle))
{
    _initialRequestTimer.setSingleShot(true);
    _waitingParamTimer.setSingleShot(true);
    if (!_isLiveVehicle()) {
        // The offline-editing set is given, never downloaded: no timers.
        _loadOfflineEditingParameters();
        return;
    }
    if (const SharedLinkInterfacePtr link = _primaryLink()) {
        _logReplay = link->isLogReplay();
    }
    _tryFtpAtStart = _firmwareType() == ardupilotAutopilot;
    setTiming(defaultTiming);
    connect(&_initialRequestTimer, &QTimer::timeout, this, &ParameterManager::_initialRequestTimeout);
    connect(&_waitingParamTimer, &QTimer::timeout, this, &ParameterManager::_waitingParamTimeout);
    QDir().mkpath(parameterCacheDir().absolutePath());
}

ParameterManager::ParameterManager(int defaultComponentId, QObject* parent)
    : ParameterManager(std::make_unique<NoVehicle>(defaultComponentId), parent)
{
}

ParameterManager::~ParameterManager() = default;

Vehicle* ParameterManager::vehicle() const
{
    return _vehicle->vehicle();
}

void ParameterManager::setTiming(const Timing& timing)
{
    _initialRequestTimer.setInterval(timing.initialRequestMsecs);
    _waitingParamTimer.setInterval(timing.waitMsecs);
}

void ParameterManager::setDefaultTiming(const Timing& timing)
{
    defaultTiming = timing;
}

QDir ParameterManager::parameterCacheDir()
{
    return ParameterCache::directory();
}

QString ParameterManager::parameterCacheFile(int vehicleId, int componentId)
{
    return ParameterCache::fileName(vehicleId, componentId);
}

FactMetaData::ValueType ParameterManager::mavTypeToFactType(int mavType)
{
    if (mavType >= MAV_PARAM_TYPE_UINT8 && mavType <= MAV_PARAM_TYPE_REAL64) {
        return FactMetaData::ValueType(mavType - MAV_PARAM_TYPE_UINT8);
    }
    qCWarning(ParameterManagerLog) << "Unsupported mav param type" << mavType;
    return FactMetaData::valueTypeInt32;
}

int ParameterManager::factTypeToMavType(FactMetaData::ValueType factType)
{
    if (factType >= FactMetaData::valueTypeUint8 && factType <= FactMetaData::valueTypeDouble) {
        return int(factType) + MAV_PARAM_TYPE_UINT8;
    }
    qCWarning(ParameterManagerLog) << "Unsupported fact type" << factType;
    return MAV_PARAM_TYPE_INT32;
}

bool ParameterManager::paramSetCarries(FactMetaData::ValueType factType)
{
    switch (factType) {
    case FactMetaData::valueTypeUint8:
    case FactMetaData::valueTypeInt8:
    case FactMetaData::valueTypeUint16:
    case FactMetaData::valueTypeInt16:
    case FactMetaData::valueTypeUint32:
    case FactMetaData::valueTypeInt32:
    case FactMetaData::valueTypeFloat:
        return true;
    default:
        return false;
    }
}

// --- The vehicle, through its interface ---

bool ParameterManager::_isLiveVehicle() const
{
    return !_vehicle->isOfflineEditingVehicle();
}

int ParameterManager::_vehicleId() const
{
    return _vehicle->vehicleId();
}

int ParameterManager::_defaultComponentId() const
{
    return _vehicle->defaultComponentId();
}

int ParameterManager::_firmwareType() const
{
    return _vehicle->firmwareType();
}

SharedLinkInterfacePtr ParameterManager::_primaryLink() const
{
    return _isLiveVehicle() ? _vehicle->primaryLink() : SharedLinkInterfacePtr();
}

bool ParameterManager::_tryFtp() const
{
    return _packedLoader ? _packedLoader->tryFtp() : _tryFtpAtStart;
}

void ParameterManager::_ensurePackedLoader()
{
    if (_packedLoader || !_tryFtpAtStart) {
        return;
    }
    FTPManager* const ftp = _vehicle->ftpManager();
    if (ftp) {
        _packedLoader = new PackedParameterFileLoader(*ftp, *this, true, this);
    }
}

// --- Lookup ---

int ParameterManager::_actualComponentId(int componentId) const
{
    if (componentId != -1) {
        return componentId;
    }
    const int defaultComponent = _defaultComponentId();
    if (defaultComponent == -1) {
        qCWarning(ParameterManagerLog) << QStringLiteral("V:%1").arg(_vehicleId()) << "Default component id not set";
    }
    return defaultComponent;
}

QString ParameterManager::remapParamNameToVersion(const QString& name) const
{
    if (!name.startsWith(QStringLiteral("r."))) {
        return name;
    }
    QString mapped = name.mid(2);
    const int majorVersion = _vehicle->firmwareMajorVersion();
    const int minorVersion = _vehicle->firmwareMinorVersion();
    FirmwarePlugin* const plugin = _vehicle->firmwarePlugin();
    if (majorVersion == -1 || !plugin) {
        return mapped;
    }
    const FirmwarePlugin::remapParamNameMajorVersionMap_t& table = plugin->parameterNameRemapTable();
    if (!table.contains(majorVersion)) {
        return mapped;
    }
    const FirmwarePlugin::remapParamNameMinorVersionRemapMap_t& minorTable = table[majorVersion];
    // Newest first: each version's map turns the newer name into the one before it.
    for (int minor = plugin->lastRemapMinorVersion(majorVersion); minor > minorVersion; minor--) {
        const auto it = minorTable.constFind(minor);
        if (it != minorTable.cend() && it->contains(mapped)) {
            mapped = it->value(mapped);
        }
    }
    return mapped;
}

bool ParameterManager::parameterExists(int componentId, const QString& name) const
{
    const int component = _actualComponentId(componentId);
    const auto it = _parameters.constFind(component);
    return it != _parameters.cend() && it->contains(remapParamNameToVersion(name));
}

Fact* ParameterManager::getParameter(int componentId, const QString& name) const
{
    const int component = _actualComponentId(componentId);
    const QString mapped = remapParamNameToVersion(name);
    const auto it = _parameters.constFind(component);
    if (it != _parameters.cend()) {
        if (Fact* const fact = it->value(mapped, nullptr)) {
            return fact;
        }
    }
    KVXAppServices::noteMissingParameter(component, mapped);
    return &_defaultFact;
}

QStringList ParameterManager::parameterNames(int componentId) const
{
    const auto it = _parameters.constFind(_actualComponentId(componentId));
    return it != _parameters.cend() ? it->keys() : QStringList();
}

QList<int> ParameterManager::componentIds() const
{
    return _parameters.keys();
}

bool ParameterManager::pendingWrites() const
{
    for (const QMap<QString, int>& names : _waitingWriteParamNameMap) {
        if (!names.isEmpty()) {
            return true;
        }
    }
    return false;
}

void ParameterManager::addParameter(int componentId, Fact* fact)
{
    const int component = _actualComponentId(componentId);
    fact->setParent(this);
    Fact*& slot = _parameters[component][fact->name()];
    if (slot == fact) {
        return;
    }
    if (slot) {
        slot->deleteLater();
    }
    slot = fact;
    _connectFact(fact);
    emit factAdded(component, fact);
}

void ParameterManager::setParametersReady(bool parametersReady)
{
    if (parametersReady != _parametersReady) {
        _parametersReady = parametersReady;
        emit parametersReadyChanged(_parametersReady);
    }
}

// --- Download ---

void ParameterManager::refreshallParameters(uint8_t componentId)
{
    const SharedLinkInterfacePtr link = _primaryLink();
    if (!link) {
        return;
    }
    // The link the constructor saw may have come later; a replayed log never answers.
    _logReplay = _logReplay || link->isLogReplay();
    const SharedLinkConfigurationPtr config = link->linkConfiguration();
    if ((config && config->isHighLatency()) || _logReplay) {
        _parametersReady = true;
        _missingParameters = true;
        _initialLoadComplete = true;
        _waitingForDefaultComponent = false;
        emit parametersReadyChanged(true);
        emit missingParametersChanged(true);
    }

    if (!_initialLoadComplete) {
        _initialRequestTimer.start();
    }

    _ensurePackedLoader();
    if (_tryFtp() && (componentId == allComponents || componentId == 1)) {
        if (_packedLoader) {
            _packedLoader->start();
        }
        // Without the FTP client yet, the initial-request timer asks again.
        return;
    }

    for (auto it = _paramCountMap.cbegin(); it != _paramCountMap.cend(); ++it) {
        if (componentId != allComponents && it.key() != componentId) {
            continue;
        }
        QMap<int, int>& waiting = _waitingReadParamIndexMap[it.key()];
        for (int index = 0; index < it.value(); index++) {
            waiting[index] = 0;
        }
    }
    _sendParamRequestList(componentId);
}

void ParameterManager::_handleParamValue(const mavlink_message_t& message)
{
    if (_tryFtp() && message.compid == 1 && !_initialLoadComplete) {
        // The packed file is under way; a stream of the autopilot would only interfere.
        return;
    }
    if (message.msgid != MAVLINK_MSG_ID_PARAM_VALUE) {
        return;
    }
    mavlink_param_value_t paramValue {};
    mavlink_decode_param_value(&message, &paramValue);
    const QString name = QString::fromUtf8(paramValue.param_id, int(qstrnlen(paramValue.param_id, maxNameLength)));
    const QVariant value = valueFromBytes(paramValue.param_value, paramValue.param_type);
    _handleValue(message.compid, name, paramValue.param_count, paramValue.param_index, paramValue.param_type, value);
}

void ParameterManager::_handleValue(
    int componentId, const QString& name, int count, int index, int mavType, const QVariant& value)
{
    qCDebug(ParameterManagerVerbose1Log) << "_handleValue" << componentId << name << count << index << mavType
                                         << loggable(name, value);
    if (index == noIndex && name != QLatin1String(hashCheckName) && _initialRequestTimer.isActive()) {
        return;
    }
    _initialRequestTimer.stop();

    if (_firmwareType() == px4Autopilot && name == QLatin1String(hashCheckName)) {
        if (!_initialLoadComplete && !_logReplay) {
            _tryLoadFromCache(_vehicleId(), componentId, value);
        }
        return;
    }

    if (_cacheDiagnosis.contains(componentId)) {
        _cacheDiagnosis[componentId].seen[name] = true;
    }

    _initialRequestTimer.stop();
    _waitingParamTimer.stop();

    if (!_paramCountMap.contains(componentId)) {
        _paramCountMap[componentId] = count;
        _totalParamCount += count;
    }
    if (!_waitingReadParamIndexMap.contains(componentId)) {
        QMap<int, int>& waiting = _waitingReadParamIndexMap[componentId];
        for (int i = 0; i < count; i++) {
            waiting[i] = 0;
        }
        _waitingReadParamNameMap[componentId];
        _waitingWriteParamNameMap[componentId];
    }

    QMap<int, int>& waitingIndices = _waitingReadParamIndexMap[componentId];
    if (waitingIndices.contains(index)) {
        waitingIndices.remove(index);
        _indexBatchQueue.removeOne(index);
        _fillIndexBatchQueue(false);
    }

    _waitingReadParamNameMap[componentId].remove(name);
    QMap<QString, int>& waitingWrites = _waitingWriteParamNameMap[componentId];
    bool earlierWriteEchoed = false;
    if (waitingWrites.contains(name)) {
        // Only an echo of what was written confirms it; another value is the vehicle refusing it.
        QList<QVariant>& written = _writtenValues[componentId][name];
        const FactMetaData::ValueType type = mavTypeToFactType(mavType);
        qsizetype echoed = -1;
        for (qsizetype i = written.count() - 1; i >= 0 && echoed < 0; i--) {
            if (valuesMatch(type, written[i], value)) {
                echoed = i;
            }
        }
        if (echoed >= 0 && echoed < written.count() - 1) {
            // An earlier change arrived; the latest is still on its way. The fact keeps the latest,
            // which is also what a resend takes.
            written.remove(0, echoed + 1);
            earlierWriteEchoed = true;
        } else {
            const QList<QVariant> sent = _writtenValues[componentId].take(name);
            waitingWrites.remove(name);
            if (echoed < 0) {
                qCWarning(ParameterManagerLog) << "write not taken" << componentId << name << loggable(name, QVariant(sent))
                                               << loggable(name, value);
                KVXAppServices::showAppMessage(tr("Parameter write refused: veh:%1 comp:%2 param:%3 (vehicle kept %4)")
                                                   .arg(_vehicleId())
                                                   .arg(componentId)
                                                   .arg(name, value.toString()));
            }
        }
    }

    int indexReads = 0;
    int nameReads = 0;
    int writes = 0;
    _countAwaited(indexReads, nameReads, writes);
    const int defaultComponent = _defaultComponentId();
    if (indexReads || nameReads || writes || !_parameters.contains(defaultComponent)) {
        // With everything in but the default component silent, one more wait gives it its chance.
        _waitingParamTimer.start();
    }

    _updateProgressBar();

    Fact* fact = _parameters.value(componentId).value(name, nullptr);
    if (!fact) {
        fact = _makeFact(componentId, name, mavTypeToFactType(mavType));
    }
    if (!earlierWriteEchoed) {
        fact->containerSetRawValue(value);
    }

    if (!_logReplay && _firmwareType() == px4Autopilot
        && (_prevWaitingReadParamIndexCount + _prevWaitingReadParamNameCount) != 0 && indexReads == 0
        && nameReads == 0) {
        _writeParameterCache(_vehicleId(), componentId);
    }

    _prevWaitingReadParamIndexCount = indexReads;
    _prevWaitingReadParamNameCount = nameReads;
    _prevWaitingWriteParamNameCount = writes;

    _checkInitialLoadComplete();
}

Fact* ParameterManager::_makeFact(int componentId, const QString& name, FactMetaData::ValueType type)
{
    auto* const fact = new Fact(componentId, name, type, this);
    fact->setMetaData(_metaDataFor(componentId, name, type), false);
    _parameters[componentId][name] = fact;
    _connectFact(fact);
    emit factAdded(componentId, fact);
    return fact;
}

void ParameterManager::_connectFact(Fact* fact)
{
    connect(
        fact, &Fact::_containerRawValueChanged, this, &ParameterManager::_factRawValueUpdated, Qt::UniqueConnection);
}

FactMetaData* ParameterManager::_metaDataFor(int componentId, const QString& name, FactMetaData::ValueType type) const
{
    ComponentInformationManager* const compInfo = _vehicle->componentInformationManager();
    if (!compInfo) {
        return nullptr;
    }
    return compInfo->compInfoParam(uint8_t(componentId))->factMetaDataForName(name, type);
}

void ParameterManager::_countAwaited(int& indexReads, int& nameReads, int& writes) const
{
    indexReads = 0;
    nameReads = 0;
    writes = 0;
    for (const QMap<int, int>& indices : _waitingReadParamIndexMap) {
        indexReads += indices.count();
    }
    for (const QMap<QString, int>& names : _waitingReadParamNameMap) {
        nameReads += names.count();
    }
    for (const QMap<QString, int>& names : _waitingWriteParamNameMap) {
        writes += names.count();
    }
}

bool ParameterManager::_fillIndexBatchQueue(bool waitingParamTimeout)
{
    if (!_indexBatchQueueActive) {
        return false;
    }
    if (waitingParamTimeout) {
        _indexBatchQueue.clear();
    }
    for (auto component = _waitingReadParamIndexMap.begin(); component != _waitingReadParamIndexMap.end();
         ++component) {
        QMap<int, int>& indices = component.value();
        for (auto it = indices.begin(); it != indices.end();) {
            const int index = it.key();
            if (_indexBatchQueue.contains(index)) {
                ++it;
                continue;
            }
            if (_indexBatchQueue.count() > maxBatchIndexFull) {
                break;
            }
            it.value()++;
            if (it.value() > maxReadWriteRetry) {
                _failedReadParamIndexMap[component.key()].append(index);
                it = indices.erase(it);
                continue;
            }
            _indexBatchQueue.append(index);
            _sendParamRequestRead(component.key(), QString(), index);
            ++it;
        }
    }
    return !_indexBatchQueue.isEmpty();
}

void ParameterManager::_waitingParamTimeout()
{
    if (_logReplay) {
        return;
    }
    _indexBatchQueueActive = true;
    const bool indexRequested = _fillIndexBatchQueue(true);
    bool paramsRequested = indexRequested;

    const bool defaultComponentSilent = !_parameters.contains(_defaultComponentId());
    if (!indexRequested && !_waitingForDefaultComponent && defaultComponentSilent) {
        _waitingForDefaultComponent = true;
        _waitingParamTimer.start();
        return;
    }
    const bool extraWaitOver = _waitingForDefaultComponent;
    _waitingForDefaultComponent = false;
    if (!indexRequested && extraWaitOver && defaultComponentSilent && !_initialLoadComplete) {
        // Waiting longer would hold the vehicle's bring-up for ever: the load ends without the
        // default component's parameters, as an incomplete one.
        _completeInitialLoad(true, true);
    } else {
        _checkInitialLoadComplete();
    }

    if (!indexRequested) {
        int sent = 0;
        bool limited = false;
        // Writes first: a read retried before its write settled could bring back the old value.
        for (auto component = _waitingWriteParamNameMap.begin();
             component != _waitingWriteParamNameMap.end() && !limited; ++component) {
            QMap<QString, int>& names = component.value();
            for (auto it = names.begin(); it != names.end();) {
                paramsRequested = true;
                it.value()++;
                if (it.value() > maxReadWriteRetry) {
                    const QString name = it.key();
                    it = names.erase(it);
                    _writtenValues[component.key()].remove(name);
                    KVXAppServices::showAppMessage(tr("Parameter write failed: veh:%1 comp:%2 param:%3")
                                                       .arg(_vehicleId())
                                                       .arg(component.key())
                                                       .arg(name));
                    continue;
                }
                const Fact* const fact = getParameter(component.key(), it.key());
                QList<QVariant>& written = _writtenValues[component.key()][it.key()];
                if (written.isEmpty() || written.last() != fact->rawValue()) {
                    written.append(fact->rawValue());
                }
                _sendParamSet(component.key(), it.key(), fact->type(), fact->rawValue());
                ++it;
                if (++sent > maxBatchIndexFull) {
                    limited = true;
                    break;
                }
            }
        }
        if (!paramsRequested) {
            for (auto component = _waitingReadParamNameMap.begin();
                 component != _waitingReadParamNameMap.end() && !limited; ++component) {
                QMap<QString, int>& names = component.value();
                for (auto it = names.begin(); it != names.end();) {
                    paramsRequested = true;
                    it.value()++;
                    if (it.value() > maxReadWriteRetry) {
                        const QString name = it.key();
                        it = names.erase(it);
                        KVXAppServices::showAppMessage(tr("Parameter read failed: veh:%1 comp:%2 param:%3")
                                                           .arg(_vehicleId())
                                                           .arg(component.key())
                                                           .arg(name));
                        continue;
                    }
                    _sendParamRequestRead(component.key(), it.key(), -1);
                    ++it;
                    if (++sent > maxBatchIndexFull) {
                        limited = true;
                        break;
                    }
                }
            }
        }
        if (paramsRequested) {
            // Failures above may have emptied the tables.
            _updateProgressBar();
        }
    }

    if (paramsRequested) {
        _waitingParamTimer.start();
    }
}

void ParameterManager::_initialRequestTimeout()
{
    _initialRequestRetryCount++;
    if (_initialRequestRetryCount <= maxInitialRequestListRetry) {
        refreshallParameters(allComponents);
        _initialRequestTimer.start();
        return;
    }
    const int firmware = _firmwareType();
    if (firmware == px4Autopilot || firmware == ardupilotAutopilot) {
        KVXAppServices::showAppMessage(tr("Vehicle %1 did not respond to request for parameters. This will cause %2 "
                                          "to be unable to display its full user interface.")
                                           .arg(_vehicleId())
                                           .arg(appName()));
    }
    // Nothing more will be asked: the load ends without parameters rather than leaving the vehicle's
    // bring-up waiting for ever. The message above already told the operator.
    if (!_initialLoadComplete) {
        _completeInitialLoad(!_parameters.contains(_defaultComponentId()), false);
    }
}

void ParameterManager::_checkInitialLoadComplete()
{
    if (_initialLoadComplete) {
        return;
    }
    for (const QMap<int, int>& indices : _waitingReadParamIndexMap) {
        if (!indices.isEmpty()) {
            return;
        }
    }
    if (!_parameters.contains(_defaultComponentId())) {
        return;
    }
    _completeInitialLoad(false, true);
}

void ParameterManager::_completeInitialLoad(bool defaultComponentSilent, bool tellOperator)
{
    _initialLoadComplete = true;
    _cacheDiagnosis.clear();
    _initialRequestTimer.stop();

    QStringList failures;
    for (auto it = _failedReadParamIndexMap.cbegin(); it != _failedReadParamIndexMap.cend(); ++it) {
        for (int index : it.value()) {
            failures << QStringLiteral("%1:%2").arg(it.key()).arg(index);
        }
    }
    _missingParameters = defaultComponentSilent || !failures.isEmpty();
    if (defaultComponentSilent) {
        qCWarning(ParameterManagerLog) << QStringLiteral("V:%1").arg(
            _vehicleId()) << QStringLiteral("no parameters from the default component %1").arg(_defaultComponentId());
    }
    if (_missingParameters && tellOperator) {
        KVXAppServices::showAppMessage(
            tr("%1 was unable to retrieve the full set of parameters from vehicle %2. This will cause %1 to be "
               "unable to display its full user interface. If you are using modified firmware, you may need to "
               "resolve any vehicle startup errors to resolve the issue. If you are using standard firmware, you "
               "may need to upgrade to a newer version to resolve the issue.")
                .arg(appName())
                .arg(_vehicleId()));
    }
    if (!failures.isEmpty()) {
        qCWarning(ParameterManagerLog) << QStringLiteral("V:%1").arg(_vehicleId())
                                       << "The following parameter indices could not be loaded after the maximum "
                                          "number of retries: "
                                       << failures.join(QStringLiteral(", "));
    }

    _parametersReady = true;
    if (AutoPilotPlugin* const plugin = _vehicle->autopilotPlugin()) {
        plugin->onParametersReady();
    }
    emit parametersReadyChanged(true);
    emit missingParametersChanged(_missingParameters);
}

void ParameterManager::setLoadProgress(double loadProgress)
{
    _setLoadProgress(loadProgress);
}

void ParameterManager::_setLoadProgress(double loadProgress)
{
    if (loadProgress != _loadProgress) {
        _loadProgress = loadProgress;
        emit loadProgressChanged(float(_loadProgress));
    }
}

void ParameterManager::_updateProgressBar()
{
    int indexReads = 0;
    int nameReads = 0;
    int writes = 0;
    _countAwaited(indexReads, nameReads, writes);

    if (indexReads > 0) {
        _readParamIndexProgressActive = true;
        _setLoadProgress(double(_totalParamCount - indexReads) / double(_totalParamCount));
    } else if (_readParamIndexProgressActive) {
        _readParamIndexProgressActive = false;
        _setLoadProgress(0);
    } else if (writes > 0) {
        _writeParamProgressActive = true;
        _setLoadProgress(double(std::max(1, _writeBatchCount - writes)) / double(_writeBatchCount + 1));
        emit pendingWritesChanged(true);
    } else if (_writeParamProgressActive) {
        _writeParamProgressActive = false;
        _writeBatchCount = 0;
        _setLoadProgress(0);
        emit pendingWritesChanged(false);
    } else if (nameReads > 0) {
        _readParamNameProgressActive = true;
        _setLoadProgress(double(std::max(1, _readNameBatchCount - nameReads)) / double(_readNameBatchCount + 1));
    } else if (_readParamNameProgressActive) {
        _readParamNameProgressActive = false;
        _readNameBatchCount = 0;
        _setLoadProgress(0);
    }
}

// --- Packed file (ArduPilot) ---

void ParameterManager::packedParameterReceived(const QString& name, FactMetaData::ValueType type, const QVariant& value)
{
    constexpr int autopilot = 1;
    Fact* fact = _parameters.value(autopilot).value(name, nullptr);
    if (!fact) {
        fact = _makeFact(autopilot, name, type);
    }
    fact->containerSetRawValue(value);
}

void ParameterManager::packedParametersLoaded(int numParams)
{
    constexpr int autopilot = 1;
    if (!_paramCountMap.contains(autopilot)) {
        _totalParamCount += numParams;
    } else {
        _totalParamCount += numParams - _paramCountMap.value(autopilot);
    }
    _paramCountMap[autopilot] = numParams;
    _waitingReadParamIndexMap[autopilot].clear();
    _waitingReadParamNameMap[autopilot].clear();
    _waitingWriteParamNameMap[autopilot].clear();
    _writtenValues[autopilot].clear();
    _initialRequestTimer.stop();
    _checkInitialLoadComplete();
}

// --- Writes and single reads ---

void ParameterManager::_factRawValueUpdated(const QVariant& rawValue)
{
    auto* const fact = qobject_cast<Fact*>(sender());
    if (!fact) {
        qCWarning(ParameterManagerLog) << "Internal error";
        return;
    }
    _factValueUpdateWorker(fact->componentId(), fact->name(), fact->type(), rawValue);
}

void ParameterManager::_factValueUpdateWorker(
    int componentId, const QString& name, FactMetaData::ValueType type, const QVariant& rawValue)
{
    if (!paramSetCarries(type)) {
        // Sent as some other type, the vehicle would store different bytes than the user set.
        qCCritical(ParameterManagerLog) << "Unsupported fact falue type" << type;
        KVXAppServices::showAppMessage(
            tr("Parameter %1 was not written: its value type cannot be sent to the vehicle.").arg(name));
        return;
    }
    if (_waitingWriteParamNameMap.contains(componentId)) {
        QMap<QString, int>& waiting = _waitingWriteParamNameMap[componentId];
        QList<QVariant>& written = _writtenValues[componentId][name];
        if (!waiting.contains(name)) {
            _writeBatchCount++;
            written.clear();
        }
        waiting[name] = 0;
        written.append(rawValue);
        _updateProgressBar();
        if (_isLiveVehicle()) {
            _waitingParamTimer.start();
        }
    } else {
        qCWarning(ParameterManagerLog)
            << "Internal error ParameterManager::_factValueUpdateWorker: component id not found" << componentId;
    }
    _sendParamSet(componentId, name, type, rawValue);
}

void ParameterManager::refreshParameter(int componentId, const QString& name)
{
    if (!_isLiveVehicle()) {
        // An offline-editing set has no vehicle to ask.
        return;
    }
    const int component = _actualComponentId(componentId);
    const QString mapped = remapParamNameToVersion(name);
    if (_waitingReadParamNameMap.contains(component)) {
        QMap<QString, int>& waiting = _waitingReadParamNameMap[component];
        if (!waiting.contains(mapped)) {
            _readNameBatchCount++;
        }
        waiting[mapped] = 0;
        _updateProgressBar();
        if (_isLiveVehicle()) {
            _waitingParamTimer.start();
        }
    } else {
        qCWarning(ParameterManagerLog) << "Internal error";
    }
    _sendParamRequestRead(component, mapped, -1);
}

void ParameterManager::refreshParametersPrefix(int componentId, const QString& namePrefix)
{
    const int component = _actualComponentId(componentId);
    const auto it = _parameters.constFind(component);
    if (it == _parameters.cend()) {
        return;
    }
    for (const QString& name : it->keys()) {
        if (name.startsWith(namePrefix)) {
            refreshParameter(component, name);
        }
    }
}

void ParameterManager::_sendParamSet(
    int componentId, const QString& name, FactMetaData::ValueType type, const QVariant& rawValue)
{
    const SharedLinkInterfacePtr link = _primaryLink();
    if (!link) {
        return;
    }
    float paramValue = 0;
    if (!valueToBytes(type, rawValue, paramValue)) {
        qCCritical(ParameterManagerLog) << "Unsupported fact falue type" << type;
        return;
    }
    char id[maxNameLength + 1];
    fillName(id, name);
    mavlink_message_t message {};
    mavlink_pack_param_set(uint8_t(_vehicle->gcsSystemId()), MAVLinkProtocol::componentId(), link->mavlinkChannel(),
        &message, uint8_t(_vehicleId()), uint8_t(componentId), id, paramValue, uint8_t(factTypeToMavType(type)));
    _vehicle->transmitOnLink(link.get(), message);
}

void ParameterManager::_sendParamRequestRead(int componentId, const QString& name, int index)
{
    const SharedLinkInterfacePtr link = _primaryLink();
    if (!link) {
        return;
    }
    char id[maxNameLength + 1];
    fillName(id, name);
    mavlink_message_t message {};
    mavlink_pack_param_request_read(uint8_t(_vehicle->gcsSystemId()), MAVLinkProtocol::componentId(),
        link->mavlinkChannel(), &message, uint8_t(_vehicleId()), uint8_t(componentId), id, int16_t(index));
    _vehicle->transmitOnLink(link.get(), message);
}

void ParameterManager::_sendParamRequestList(int componentId)
{
    const SharedLinkInterfacePtr link = _primaryLink();
    if (!link) {
        return;
    }
    mavlink_message_t message {};
    mavlink_pack_param_request_list(uint8_t(_vehicle->gcsSystemId()), MAVLinkProtocol::componentId(),
        link->mavlinkChannel(), &message, uint8_t(_vehicleId()), uint8_t(componentId));
    _vehicle->transmitOnLink(link.get(), message);
}

// --- Cache (PX4) ---

uint32_t ParameterManager::cacheCrc(const CacheMap& map, const std::function<bool(const QString&, int)>& isVolatile)
{
    return ParameterCache::crc(map, isVolatile);
}

bool ParameterManager::readCacheFile(const QString& fileName, CacheMap& map)
{
    return ParameterCache::readFile(fileName, map);
}

bool ParameterManager::writeCacheFile(const QString& fileName, const CacheMap& map)
{
    return ParameterCache::writeFile(fileName, map);
}

void ParameterManager::_writeParameterCache(int vehicleId, int componentId)
{
    CacheMap map;
    const QMap<QString, Fact*> facts = _parameters.value(componentId);
    for (auto it = facts.cbegin(); it != facts.cend(); ++it) {
        map.insert(it.key(), qMakePair(int(it.value()->type()), it.value()->rawValue()));
    }
    writeCacheFile(parameterCacheFile(vehicleId, componentId), map);
}

void ParameterManager::_tryLoadFromCache(int vehicleId, int componentId, const QVariant& hashValue)
{
    qCInfo(ParameterManagerLog) << "Attemping load from cache";
    const QString fileName = parameterCacheFile(vehicleId, componentId);
    if (!QFile::exists(fileName)) {
        return;
    }
    CacheMap map;
    if (!readCacheFile(fileName, map) || map.isEmpty()) {
        // A damaged copy is no copy: never a match, whatever the vehicle's hash.
        qCInfo(ParameterManagerLog) << "Parameters cache unreadable" << QFileInfo(fileName).absoluteFilePath();
        return;
    }
    const uint32_t crc = cacheCrc(map, [this](const QString& name, int type) {
        FactMetaData* const metaData = _metaDataFor(1, name, FactMetaData::ValueType(type));
        return metaData && metaData->volatileValue();
    });
    const uint32_t hash = hashValue.toUInt();
    if (crc != hash) {
        qCInfo(ParameterManagerLog) << "Parameters cache match failed" << QFileInfo(fileName).absoluteFilePath();
        if (ParameterManagerDebugCacheFailureLog().isDebugEnabled()) {
            CacheDiagnosis& diagnosis = _cacheDiagnosis[componentId];
            diagnosis.map = map;
            diagnosis.seen.clear();
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                diagnosis.seen[it.key()] = false;
            }
            KVXAppServices::showAppMessage(tr("Parameter cache CRC match failed"));
        }
        return;
    }

    qCInfo(ParameterManagerLog) << "Parameters loaded from cache" << QFileInfo(fileName).absoluteFilePath();
    const int count = int(map.count());
    int index = 0;
    for (auto it = map.cbegin(); it != map.cend(); ++it, ++index) {
        _handleValue(componentId, it.key(), count, index, factTypeToMavType(FactMetaData::ValueType(it.value().first)),
            it.value().second);
    }

    // Tells the vehicle that its values came from the cache, so it does not stream them.
    if (const SharedLinkInterfacePtr link = _primaryLink()) {
        char id[maxNameLength + 1];
        fillName(id, QString::fromLatin1(hashCheckName));
        float paramValue = 0;
        std::memcpy(&paramValue, &crc, 4);
        mavlink_message_t message {};
        mavlink_pack_param_set(uint8_t(_vehicle->gcsSystemId()), MAVLinkProtocol::componentId(), link->mavlinkChannel(),
            &message, uint8_t(vehicleId), uint8_t(componentId), id, paramValue, uint8_t(MAV_PARAM_TYPE_UINT32));
        _vehicle->transmitOnLink(link.get(), message);
    }
    _animateCacheLoad();
}

void ParameterManager::_animateCacheLoad()
{
    auto* const animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(750);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { _setLoadProgress(value.toDouble()); });
    connect(animation, &QVariantAnimation::finished, this,
        [this] { QTimer::singleShot(500, this, [this] { _setLoadProgress(0); }); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
