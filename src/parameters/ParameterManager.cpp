/*
 * Loads a vehicle's parameters, holds them as Facts per component, and sends changed values back.
 * Values arrive as PARAM_VALUE messages or from the cache through _handleValue, or from a packed
 * file through packedParameterReceived. One timer guards the first answer to the list request, the
 * other the silence between values; their timeouts ask again or end the load. _completeInitialLoad
 * marks the parameters ready, complete or not. Helpers do the index bookkeeping, the pending
 * writes and reads, the message sending and the cache files.
 */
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
#include "ParameterCacheSync.h"
#include "ParameterDownload.h"
#include "ParameterVehicleInterface.h"
#include "ParameterWire.h"
#include "ParameterWriter.h"
#include "mavlink_enums.h"
#include "mavlink_wire.h"
#include "msgs/param_value.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEasingCurve>
#include <QtCore/QVariantAnimation>

#include <algorithm>

KVX_LOGGING_CATEGORY(ParameterManagerLog, "ParameterManagerLog")
KVX_LOGGING_CATEGORY(ParameterManagerVerbose1Log, "ParameterManagerVerbose1Log")
KVX_LOGGING_CATEGORY(ParameterManagerVerbose2Log, "ParameterManagerVerbose2Log")
KVX_LOGGING_CATEGORY(ParameterManagerDebugCacheFailureLog, "ParameterManagerDebugCacheFailureLog")

namespace {

constexpr int px4Autopilot = 12; // MAV_AUTOPILOT_PX4
constexpr int ardupilotAutopilot = 3; // MAV_AUTOPILOT_ARDUPILOTMEGA
constexpr int allComponents = 0; // MAV_COMP_ID_ALL
// Timeouts 1 to 4 repeat the list request; the fifth ends the initial load.
constexpr int maxInitialRequestListRetry = 4;
constexpr int noIndex = 65535; // PARAM_VALUE not from a list: a stream the vehicle sends itself
const char* const hashCheckName = "_HASH_CHECK";
// Dynamic property of the manager: the "component:name" entries already reported missing.
const char* const reportedMissingProperty = "_kvxReportedMissingParameters";

// Copied by each live manager when it is constructed, so a later change reaches just the managers
// built afterwards.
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
    // This answer makes the constructor take the offline path and keeps _primaryLink from asking
    // for a link.
    bool isOfflineEditingVehicle() const override { return true; }
    // A major version of -1 makes remapParamNameToVersion strip the "r." prefix and apply no
    // rename.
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

} // namespace

// The wire is built on the vehicle interface, and the download and the writer on the wire. Members
// are initialised in the order of their declaration, so that order must keep each one ahead of
// those that use it.
ParameterManager::ParameterManager(std::unique_ptr<ParameterVehicleInterface> vehicle, QObject* parent)
    : QObject(parent)
    , _vehicle(std::move(vehicle))
    , _wire(std::make_unique<ParameterWire>(*_vehicle))
    , _download(std::make_unique<ParameterDownload>(*_wire))
    , _writer(std::make_unique<ParameterWriter>(*_wire))
    , _cacheSync(std::make_unique<ParameterCacheSync>())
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
    // Just ArduPilot starts with the packed file over FTP; other firmware goes straight to the
    // list request.
    _tryFtpAtStart = _firmwareType() == ardupilotAutopilot;
    setTiming(defaultTiming);
    connect(&_initialRequestTimer, &QTimer::timeout, this, &ParameterManager::_initialRequestTimeout);
    connect(&_waitingParamTimer, &QTimer::timeout, this, &ParameterManager::_waitingParamTimeout);
    // QSaveFile does not create missing directories, so without this the first cache write would
    // fail.
    QDir().mkpath(parameterCacheDir().absolutePath());
}

ParameterManager::ParameterManager(int defaultComponentId, QObject* parent)
    : ParameterManager(std::make_unique<NoVehicle>(defaultComponentId), parent)
{
}

// Defined here because deleting the helpers held by unique_ptr needs their complete types, which
// the includes above provide.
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
    // MAVLink numbers these types from 1, the fact types start one lower, and both run in the same
    // order: MAV_PARAM_TYPE_REAL32, 9, becomes 8. A number outside the range falls back to a
    // 32-bit integer with a warning.
    if (mavType >= MAV_PARAM_TYPE_UINT8 && mavType <= MAV_PARAM_TYPE_REAL64) {
        return FactMetaData::ValueType(mavType - MAV_PARAM_TYPE_UINT8);
    }
    qCWarning(ParameterManagerLog) << "Unsupported mav param type" << mavType;
    return FactMetaData::valueTypeInt32;
}

int ParameterManager::factTypeToMavType(FactMetaData::ValueType factType)
{
    // The inverse of mavTypeToFactType. Cached values take this way so that _handleValue sees them
    // with a MAVLink type, as if they had come in a message.
    if (factType >= FactMetaData::valueTypeUint8 && factType <= FactMetaData::valueTypeDouble) {
        return int(factType) + MAV_PARAM_TYPE_UINT8;
    }
    qCWarning(ParameterManagerLog) << "Unsupported fact type" << factType;
    return MAV_PARAM_TYPE_INT32;
}

bool ParameterManager::paramSetCarries(FactMetaData::ValueType factType)
{
    // The value field of PARAM_SET is four bytes wide, so 64-bit integers and doubles do not fit.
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
    // Empty for an offline set, so callers have just the null link to test.
    return _isLiveVehicle() ? _vehicle->primaryLink() : SharedLinkInterfacePtr();
}

bool ParameterManager::_tryFtp() const
{
    // Once a loader exists its own answer counts, which lets it turn the manager over to the list
    // request after a start with FTP.
    return _packedLoader ? _packedLoader->tryFtp() : _tryFtpAtStart;
}

void ParameterManager::_ensurePackedLoader()
{
    // Called on each refresh, since the FTP client may not exist yet when the manager is built.
    // Until it does, the pointer stays null and the next refresh tries again.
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
    // -1 stands for the vehicle's default component. If that is not known either, -1 is returned
    // after the warning, and the caller looks up a component of that number.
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
    // Names without the "r." prefix are taken literally. Prefixed ones are written in their newest
    // form and translated back to the name the vehicle's firmware version uses.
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
    // Unlike getParameter, a miss here is not reported, so this is the way to probe for an
    // optional parameter.
    return it != _parameters.cend() && it->contains(remapParamNameToVersion(name));
}

Fact* ParameterManager::getParameter(int componentId, const QString& name) const
{
    // Does not return null: an unknown name gives the manager's one default fact, shared by all
    // misses. Use parameterExists to tell the two cases apart.
    const int component = _actualComponentId(componentId);
    const QString mapped = remapParamNameToVersion(name);
    const auto it = _parameters.constFind(component);
    if (it != _parameters.cend()) {
        if (Fact* const fact = it->value(mapped, nullptr)) {
            return fact;
        }
    }
    // Once per vehicle (one manager each): the pages and summaries that read it on every visit
    // would bring the same report back each time.
    const QString entry = QStringLiteral("%1:%2").arg(component).arg(mapped);
    // The list of reported names lives in a dynamic property, and setting one needs a non-const
    // object.
    auto* const self = const_cast<ParameterManager*>(this);
    QStringList reported = self->property(reportedMissingProperty).toStringList();
    if (!reported.contains(entry)) {
        reported.append(entry);
        self->setProperty(reportedMissingProperty, reported);
        KVXAppServices::noteMissingParameter(component, mapped);
    }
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
    return _writer->awaitedWrites() > 0;
}

void ParameterManager::addParameter(int componentId, Fact* fact)
{
    const int component = _actualComponentId(componentId);
    // The manager becomes the fact's parent and so its owner.
    fact->setParent(this);
    // A reference into the map: a new name creates a null slot here, which the assignment below
    // fills. Adding the same fact again ends before a second signal.
    Fact*& slot = _parameters[component][fact->name()];
    if (slot == fact) {
        return;
    }
    if (slot) {
        // Deleted from the event loop rather than at once, since code now running may still use
        // the old fact.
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
    // Starts or repeats the loading of one component, or of all with 0. Without a link nothing
    // happens, not even the timer start, so the caller has to ask again once there is one.
    const SharedLinkInterfacePtr link = _primaryLink();
    if (!link) {
        return;
    }
    // The link the constructor saw may have come later; a replayed log never answers.
    _logReplay = _logReplay || link->isLogReplay();
    const SharedLinkConfigurationPtr config = link->linkConfiguration();
    // Such a link is not waited on for a download: the load counts as finished at once, with
    // parameters marked missing. Because _initialLoadComplete is now set, the initial-request
    // timer below stays off.
    if ((config && config->isHighLatency()) || _logReplay) {
        _parametersReady = true;
        _missingParameters = true;
        _initialLoadComplete = true;
        _waitingForDefaultComponent = false;
        emit parametersReadyChanged(true);
        emit missingParametersChanged(true);
    }

    if (!_initialLoadComplete) {
        // Started ahead of both ways of asking, so that silence after either ends in
        // _initialRequestTimeout.
        _initialRequestTimer.start();
    }

    _ensurePackedLoader();
    if (_tryFtp() && (componentId == allComponents || componentId == 1)) {
        // Without the FTP client yet, or refused by a busy one, the initial-request timer asks again
        // during the initial load. A later refresh has no such timer: it asks with the list instead.
        if (!_packedLoader || _packedLoader->start() || !_initialLoadComplete) {
            return;
        }
    }

    // Marks the known indices as awaited before asking, with their retry counts back at zero. In a
    // first load no component is known yet, and the indices are set up by the first value of each.
    _download->awaitAll(componentId);
    _wire->sendParamRequestList(componentId);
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
    // A name that fills the whole field has no terminating zero, so its length has to be bounded.
    const QString name
        = QString::fromUtf8(paramValue.param_id, int(qstrnlen(paramValue.param_id, ParameterWire::maxNameLength)));
    const QVariant value = ParameterWire::valueFromBytes(paramValue.param_value, paramValue.param_type);
    _handleValue(message.compid, name, paramValue.param_count, paramValue.param_index, paramValue.param_type, value);
}

void ParameterManager::_handleValue(
    int componentId, const QString& name, int count, int index, int mavType, const QVariant& value)
{
    // Common path of received and cached values. The bookkeeping comes first, then the counts of
    // what is still open, then the fact; the completion test comes last because it needs the fact
    // to be in the table.
    qCDebug(ParameterManagerVerbose1Log) << "_handleValue" << componentId << name << count << index << mavType
                                         << ParameterWire::loggable(name, value);
    // A value the vehicle streams by itself does not answer the list request. Accepting it would
    // stop the timer below, and a lost request would not be repeated. The hash is let through so
    // that the cache can be tried meanwhile.
    if (index == noIndex && name != QLatin1String(hashCheckName) && _initialRequestTimer.isActive()) {
        return;
    }
    _initialRequestTimer.stop();

    // Returning here keeps the hash out of the facts, and with that out of the cache file and the
    // index counts.
    if (_firmwareType() == px4Autopilot && name == QLatin1String(hashCheckName)) {
        if (!_initialLoadComplete && !_logReplay) {
            _tryLoadFromCache(_vehicleId(), componentId, value);
        }
        return;
    }

    _cacheSync->noteReceived(componentId, name);
    // Each value ends the current silence; the timer starts afresh below if something is still
    // open.
    _waitingParamTimer.stop();

    // Has to precede received(), which would otherwise leave an empty entry that addComponent
    // takes for a component already set up.
    _noteComponent(componentId, count);
    _download->received(componentId, index);
    const FactMetaData::ValueType type = mavTypeToFactType(mavType);
    // The echo may confirm a write that a newer one has overtaken. The fact then keeps its value
    // below instead of jumping back to the older one.
    const bool earlierWriteEchoed
        = _writer->answer(componentId, name, type, value) == ParameterWriter::Echo::EarlierConfirmed;

    const int indexReads = _download->awaitedCount();
    const int nameReads = _writer->awaitedReads();
    const int writes = _writer->awaitedWrites();
    if (indexReads || nameReads || writes || !_parameters.contains(_defaultComponentId())) {
        // With everything in but the default component silent, one more wait gives it its chance.
        _waitingParamTimer.start();
    }

    _updateProgressBar();

    // value() does not insert a component, unlike operator[]. The tests for the default component
    // rely on an entry meaning that a parameter really exists.
    Fact* fact = _parameters.value(componentId).value(name, nullptr);
    if (!fact) {
        fact = _makeFact(componentId, name, type);
    }
    if (!earlierWriteEchoed) {
        fact->containerSetRawValue(value);
    }

    // True at the change from open reads to none: with one read open before and none now the file
    // is written, while a further value with none open before does not write it again.
    if (!_logReplay && _firmwareType() == px4Autopilot && _prevAwaitedReads != 0 && indexReads == 0 && nameReads == 0) {
        _cacheSync->store(_vehicleId(), componentId, _parameters.value(componentId));
    }
    _prevAwaitedReads = indexReads + nameReads;

    _checkInitialLoadComplete();
}

void ParameterManager::_noteComponent(int componentId, int count)
{
    // Both helpers need to know the component: the download to await its indices, the writer to
    // accept later writes and reads.
    _download->addComponent(componentId, count);
    _writer->addComponent(componentId);
}

Fact* ParameterManager::_makeFact(int componentId, const QString& name, FactMetaData::ValueType type)
{
    auto* const fact = new Fact(componentId, name, type, this);
    // The metadata, which may be null, is set before factAdded is emitted, so receivers find it in
    // place. The value is still missing then; the caller sets it afterwards.
    fact->setMetaData(_metaDataFor(componentId, name, type), false);
    _parameters[componentId][name] = fact;
    _connectFact(fact);
    emit factAdded(componentId, fact);
    return fact;
}

void ParameterManager::_connectFact(Fact* fact)
{
    // The unique connection keeps a fact that passes here twice from sending each change twice.
    connect(
        fact, &Fact::_containerRawValueChanged, this, &ParameterManager::_factRawValueUpdated, Qt::UniqueConnection);
}

FactMetaData* ParameterManager::_metaDataFor(int componentId, const QString& name, FactMetaData::ValueType type) const
{
    ComponentInformationManager* const compInfo = _vehicle->componentInformationManager();
    // Without a component information manager the fact goes without metadata.
    if (!compInfo) {
        return nullptr;
    }
    return compInfo->compInfoParam(uint8_t(componentId))->factMetaDataForName(name, type);
}

void ParameterManager::_waitingParamTimeout()
{
    if (_logReplay) {
        return;
    }
    // Missing indices go first. Reads by name and writes are sent again below once no index
    // request is out, so the two kinds of repeat do not compete.
    const bool indexRequested = _download->requestMissing();
    const bool defaultComponentSilent = !_parameters.contains(_defaultComponentId());
    if (!indexRequested && !_waitingForDefaultComponent && defaultComponentSilent) {
        // Everything else is in: one more wait gives the default component its chance.
        _waitingForDefaultComponent = true;
        _waitingParamTimer.start();
        return;
    }
    const bool extraWaitOver = _waitingForDefaultComponent;
    _waitingForDefaultComponent = false;
    // Reached when the extra wait has also passed in silence. Both flags are read before the
    // member is reset, so a value of the default component arriving in between leads to the normal
    // completion test instead.
    if (!indexRequested && extraWaitOver && defaultComponentSilent && !_initialLoadComplete) {
        // Waiting longer would hold the vehicle's bring-up for ever: the load ends without the
        // default component's parameters, as an incomplete one.
        _completeInitialLoad(true, true);
    } else {
        _checkInitialLoadComplete();
    }
    if (indexRequested) {
        _waitingParamTimer.start();
        return;
    }
    // The writer gets a lookup rather than values, so a repeated write can take the fact as it
    // stands at that moment.
    const bool requested = _writer->resend(
        [this](int componentId, const QString& name) -> const Fact* { return getParameter(componentId, name); });
    if (requested) {
        // Failures above may have emptied the tables.
        _updateProgressBar();
        _waitingParamTimer.start();
    }
}

void ParameterManager::_initialRequestTimeout()
{
    // The count is kept in the download and so survives the repeated refresh calls below;
    // setInitialRequestRetries can change it from outside.
    const int retries = _download->listRetries() + 1;
    _download->setListRetries(retries);
    if (retries <= maxInitialRequestListRetry) {
        refreshallParameters(allComponents);
        // Started here as well, because refreshallParameters returns before its own start when
        // there is no link. The retries then still run out.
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
        // The second argument suppresses the general message. If the default component did deliver
        // something, just the indices given up decide whether parameters count as missing.
        _completeInitialLoad(!_parameters.contains(_defaultComponentId()), false);
    }
}

int ParameterManager::initialRequestRetries() const
{
    return _download->listRetries();
}

void ParameterManager::setInitialRequestRetries(int retries)
{
    _download->setListRetries(retries);
}

void ParameterManager::_checkInitialLoadComplete()
{
    // Two things must hold: no index is awaited, and the default component has at least one fact.
    // The second is needed because nothing is awaited before the first value arrives either.
    if (_initialLoadComplete || !_download->nothingAwaited() || !_parameters.contains(_defaultComponentId())) {
        return;
    }
    _completeInitialLoad(false, true);
}

void ParameterManager::_completeInitialLoad(bool defaultComponentSilent, bool tellOperator)
{
    // Set first, so that whatever the calls below trigger finds the load finished and does not
    // complete it a second time.
    _initialLoadComplete = true;
    _cacheSync->endDiagnosis();
    _initialRequestTimer.stop();

    const QStringList failures = _download->failures();
    // Missing means that the default component stayed silent or that at least one index was given
    // up after its retries.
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

    // The flag is set before the plugin and the signals, so code reacting to them already sees the
    // parameters as ready. The plugin is told before the signals go out.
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
    // Signals real changes only, so repeated updates with the same value stay quiet.
    if (loadProgress != _loadProgress) {
        _loadProgress = loadProgress;
        emit loadProgressChanged(float(_loadProgress));
    }
}

void ParameterManager::_updateProgressBar()
{
    // One branch runs per call, in the order index reads, writes, reads by name. The active flags
    // remember that a kind of work was shown, so that the first call after its end resets the bar
    // once before another kind takes over.
    const int indexReads = _download->awaitedCount();
    const int nameReads = _writer->awaitedReads();
    const int writes = _writer->awaitedWrites();

    if (indexReads > 0) {
        _readParamIndexProgressActive = true;
        const int total = _download->totalCount();
        // With 100 parameters in total and 25 still awaited the bar stands at 0.75.
        _setLoadProgress(double(total - indexReads) / double(total));
    } else if (_readParamIndexProgressActive) {
        _readParamIndexProgressActive = false;
        _setLoadProgress(0);
    } else if (writes > 0) {
        _writeParamProgressActive = true;
        const int batch = _writer->writeBatchCount();
        // The lower limit of 1 shows some progress from the start and the larger divisor keeps the
        // bar below full: in a batch of 4, four open writes give 1/5 and one open write gives 3/5.
        _setLoadProgress(double(std::max(1, batch - writes)) / double(batch + 1));
        emit pendingWritesChanged(true);
    } else if (_writeParamProgressActive) {
        _writeParamProgressActive = false;
        // Closes the batch, so the next write begins a new count instead of adding to this one.
        _writer->endWriteBatch();
        _setLoadProgress(0);
        emit pendingWritesChanged(false);
    } else if (nameReads > 0) {
        _readParamNameProgressActive = true;
        const int batch = _writer->readBatchCount();
        _setLoadProgress(double(std::max(1, batch - nameReads)) / double(batch + 1));
    } else if (_readParamNameProgressActive) {
        _readParamNameProgressActive = false;
        _writer->endReadBatch();
        _setLoadProgress(0);
    }
}

// --- Packed file (ArduPilot) ---

void ParameterManager::packedParameterReceived(const QString& name, FactMetaData::ValueType type, const QVariant& value)
{
    constexpr int autopilot = 1;
    // Goes past the index bookkeeping, as the file has no list indices to tick off.
    // packedParametersLoaded settles the counts at the end.
    Fact* fact = _parameters.value(autopilot).value(name, nullptr);
    if (!fact) {
        fact = _makeFact(autopilot, name, type);
    }
    fact->containerSetRawValue(value);
}

void ParameterManager::packedParametersLoaded(int numParams)
{
    constexpr int autopilot = 1;
    // Clearing the awaited indices and the writer's open entries has to come before the completion
    // test, which requires that nothing is awaited.
    _download->completeComponent(autopilot, numParams);
    _writer->clearComponent(autopilot);
    _initialRequestTimer.stop();
    _checkInitialLoadComplete();
}

// --- Writes and single reads ---

void ParameterManager::_factRawValueUpdated(const QVariant& rawValue)
{
    // sender() is set while a signal is being delivered, so this slot cannot be called directly.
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
    // The write is registered before it is sent, so the vehicle's echo finds its entry. The timer
    // that would repeat it runs for a live vehicle only.
    if (_writer->awaitWrite(componentId, name, rawValue)) {
        _updateProgressBar();
        if (_isLiveVehicle()) {
            _waitingParamTimer.start();
        }
    } else {
        qCWarning(ParameterManagerLog)
            << "Internal error ParameterManager::_factValueUpdateWorker: component id not found" << componentId;
    }
    // Sent even if the component was not found; without an entry in the writer such a write is not
    // repeated.
    _wire->sendParamSet(componentId, name, type, rawValue);
}

void ParameterManager::refreshParameter(int componentId, const QString& name)
{
    if (!_isLiveVehicle()) {
        // An offline-editing set has no vehicle to ask.
        return;
    }
    const int component = _actualComponentId(componentId);
    const QString mapped = remapParamNameToVersion(name);
    // As with writes, the read is registered before the request goes out.
    if (_writer->awaitRead(component, mapped)) {
        _updateProgressBar();
        _waitingParamTimer.start();
    } else {
        qCWarning(ParameterManagerLog) << "Internal error";
    }
    // In MAVLink an index of -1 means that the parameter is picked by its name.
    _wire->sendParamRequestRead(component, mapped, -1);
}

void ParameterManager::refreshParametersPrefix(int componentId, const QString& namePrefix)
{
    const int component = _actualComponentId(componentId);
    const auto it = _parameters.constFind(component);
    if (it == _parameters.cend()) {
        return;
    }
    // Runs over a copy of the names, independent of the table. An empty prefix matches each of
    // them, and each match becomes a request of its own.
    for (const QString& name : it->keys()) {
        if (name.startsWith(namePrefix)) {
            refreshParameter(component, name);
        }
    }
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

void ParameterManager::_tryLoadFromCache(int vehicleId, int componentId, const QVariant& hashValue)
{
    // Volatile values change without the user, so they must not take part in the comparison. A
    // parameter without metadata counts as not volatile and stays in the CRC.
    const auto isVolatile = [this](const QString& name, int type) {
        FactMetaData* const metaData = _metaDataFor(1, name, FactMetaData::ValueType(type));
        return metaData && metaData->volatileValue();
    };
    const std::optional<ParameterCacheSync::Match> cached
        = _cacheSync->match(vehicleId, componentId, hashValue.toUInt(), isVolatile);
    // Without a match nothing changes, and the download already requested goes on.
    if (!cached) {
        return;
    }
    const int count = int(cached->map.count());
    int index = 0;
    // The entries are numbered as a vehicle would number its list. With three entries the first
    // call sets up indices 0 to 2 and ticks off 0, and the third leaves none awaited, which
    // completes the load if this is the default component.
    for (auto it = cached->map.cbegin(); it != cached->map.cend(); ++it, ++index) {
        _handleValue(componentId, it.key(), count, index, factTypeToMavType(FactMetaData::ValueType(it.value().first)),
            it.value().second);
    }
    // Tells the vehicle that its values came from the cache, so it does not stream them.
    _wire->sendHashCheck(componentId, cached->crc);
    _animateCacheLoad();
}

void ParameterManager::_animateCacheLoad()
{
    // Cached values arrive within one call, too fast for the bar to be seen moving. The animation
    // fills it in 750 ms, holds it for 500 ms and resets it.
    auto* const animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(750);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { _setLoadProgress(value.toDouble()); });
    // Passing the manager as context drops the callback and the pending reset if it is destroyed
    // first.
    connect(animation, &QVariantAnimation::finished, this,
        [this] { QTimer::singleShot(500, this, [this] { _setLoadProgress(0); }); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
