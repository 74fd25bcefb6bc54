/*
 * Runs a fixed row of states that request the autopilot's metadata types one after another, and
 * reports progress and completion. The general type comes first because it tells which of the
 * later types are supported and where they are found; each later state either starts the one
 * shared request machine or steps on at once. The CompInfo objects in _compInfoMap are children of
 * the manager and outlast a run, so lookups by component and type do not depend on one being
 * active.
 */
#include "ComponentInformationManager.h"

#include "CompInfoActuators.h"
#include "CompInfoEvents.h"
#include "CompInfoGeneral.h"
#include "CompInfoParam.h"
#include "ComponentInformationCache.h"
#include "ComponentInformationTranslation.h"
#include "KVXCachedFileDownload.h"
#include "KVXLoggingCategory.h"
#include "RequestMetaDataTypeStateMachine.h"

#include <QtCore/QStandardPaths>

KVX_LOGGING_CATEGORY(ComponentInformationManagerLog, "kvx.vehicle.components.componentinformationmanager")

namespace {

constexpr uint8_t autopilotComponent = 1;

} // namespace

// _translation is built from _cachedFileDownload, so that member must stay declared before it:
// members are initialised in the order of their declaration, not of this list.
ComponentInformationManager::ComponentInformationManager(
    MetadataVehicleInterface& vehicle, QObject* parent, ComponentInformationCache* cache)
    : StateMachine(parent)
    , _vehicle(vehicle)
    , _requestTypeStateMachine(new RequestMetaDataTypeStateMachine(this, this))
    , _cachedFileDownload(new KVXCachedFileDownload(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
              + QStringLiteral("/KVXCompInfoFileDownloadCache"),
          this))
    , _cache(cache ? cache : ComponentInformationCache::instance())
    , _translation(new ComponentInformationTranslation(this, _cachedFileDownload))
{
    // These four entries must exist before a run, as _requestType and the states look them up
    // without a check for null.
    QMap<int, CompInfo*>& autopilot = _compInfoMap[autopilotComponent];
    autopilot.insert(CompInfo::TypeGeneral, new CompInfoGeneral(autopilotComponent, &_vehicle, this));
    autopilot.insert(CompInfo::TypeParameter, new CompInfoParam(autopilotComponent, &_vehicle, this));
    autopilot.insert(CompInfo::TypeEvents, new CompInfoEvents(autopilotComponent, &_vehicle, this));
    autopilot.insert(CompInfo::TypeActuators, new CompInfoActuators(autopilotComponent, &_vehicle, this));
}

const StateMachine::StateFn* ComponentInformationManager::stateTable() const
{
    // The order matters: the URIs are handed out in the second state, before the requests that
    // need them. A new state also needs a higher stateCountValue, which sizes this table and
    // scales the progress.
    static const StateFn table[stateCountValue] = {
        _stateRequestCompInfoGeneral,
        _stateRequestCompInfoGeneralComplete,
        _stateRequestCompInfoParam,
        _stateRequestCompInfoEvents,
        _stateRequestCompInfoActuators,
        _stateRequestAllCompInfoComplete,
    };
    return table;
}

void ComponentInformationManager::requestAllComponentInformation(
    RequestAllCompleteFn requestAllCompletFn, void* requestAllCompleteFnData)
{
    // Stored before start(), because the sequence may run to its callback inside that call.
    _requestAllCompleteFn = requestAllCompletFn;
    _requestAllCompleteFnData = requestAllCompleteFnData;
    start();
    emit progressUpdate(_progress());
}

void ComponentInformationManager::nextState()
{
    StateMachine::nextState();
    emit progressUpdate(_progress());
}

// The third state, index 2, gives 2/6 or about 0.33. An inactive machine reports 1, both before
// the first run and after the last.
float ComponentInformationManager::_progress() const
{
    return active() ? float(stateIndex()) / float(stateCountValue) : 1.0f;
}

CompInfoParam* ComponentInformationManager::compInfoParam(uint8_t compId)
{
    // operator[] adds an empty map for a component not seen before. The cast below holds because
    // only CompInfoParam objects are stored under TypeParameter.
    QMap<int, CompInfo*>& types = _compInfoMap[compId];
    if (!types.contains(CompInfo::TypeParameter)) {
        types.insert(CompInfo::TypeParameter, new CompInfoParam(compId, &_vehicle, this));
    }
    return static_cast<CompInfoParam*>(types.value(CompInfo::TypeParameter));
}

// value() gives null for a missing entry. General metadata is created for the autopilot only, so
// any other component gets null.
CompInfoGeneral* ComponentInformationManager::compInfoGeneral(uint8_t compId) const
{
    return static_cast<CompInfoGeneral*>(_compInfoMap.value(compId).value(CompInfo::TypeGeneral));
}

bool ComponentInformationManager::isCompTypeSupported(int type) const
{
    const CompInfoGeneral* const general = compInfoGeneral(autopilotComponent);
    return general && general->isMetaDataTypeSupported(type);
}

void ComponentInformationManager::_requestType(int type)
{
    CompInfo* const compInfo = _compInfoMap.value(autopilotComponent).value(type);
    // The target has to be set before the machine starts. There is one machine for all types, so
    // only one type can be under way at a time.
    _requestTypeStateMachine->request(compInfo);
    _requestTypeStateMachine->start();
}

void ComponentInformationManager::_requestTypeIfSupported(int type)
{
    if (isCompTypeSupported(type)) {
        _requestType(type);
    } else {
        // No request is started for this type, so nothing else would move the sequence on.
        nextState();
    }
}

void ComponentInformationManager::_stateRequestCompInfoGeneral(StateMachine* stateMachine)
{
    static_cast<ComponentInformationManager*>(stateMachine)->_requestType(CompInfo::TypeGeneral);
}

void ComponentInformationManager::_stateRequestCompInfoGeneralComplete(StateMachine* stateMachine)
{
    auto* const self = static_cast<ComponentInformationManager*>(stateMachine);
    const CompInfoGeneral* const general = self->compInfoGeneral(autopilotComponent);
    // The loop covers every type of the autopilot, the general one included, so records from an
    // earlier run are replaced too.
    for (CompInfo* const compInfo : self->_compInfoMap.value(autopilotComponent)) {
        general->setUris(*compInfo);
    }
    self->nextState();
}

void ComponentInformationManager::_stateRequestCompInfoParam(StateMachine* stateMachine)
{
    static_cast<ComponentInformationManager*>(stateMachine)->_requestTypeIfSupported(CompInfo::TypeParameter);
}

void ComponentInformationManager::_stateRequestCompInfoEvents(StateMachine* stateMachine)
{
    static_cast<ComponentInformationManager*>(stateMachine)->_requestTypeIfSupported(CompInfo::TypeEvents);
}

void ComponentInformationManager::_stateRequestCompInfoActuators(StateMachine* stateMachine)
{
    static_cast<ComponentInformationManager*>(stateMachine)->_requestTypeIfSupported(CompInfo::TypeActuators);
}

void ComponentInformationManager::_stateRequestAllCompInfoComplete(StateMachine* stateMachine)
{
    auto* const self = static_cast<ComponentInformationManager*>(stateMachine);
    // Callback and data are taken out and cleared before the call: a callback that asks for a new
    // run stores its own pair, which clearing afterwards would wipe out.
    const RequestAllCompleteFn callback = self->_requestAllCompleteFn;
    void* const data = self->_requestAllCompleteFnData;
    self->_requestAllCompleteFn = nullptr;
    self->_requestAllCompleteFnData = nullptr;
    if (callback) {
        callback(data);
    }
}
