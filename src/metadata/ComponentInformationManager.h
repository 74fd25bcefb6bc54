#pragma once

// The vehicle's component metadata for the autopilot: the general metadata first, which lists the
// parameter, events and actuator metadata with their URIs and CRCs, then each listed type, fetched
// by the request sequence and handed to its CompInfo (parameters to the parameter lookup, events to
// the event handling, actuators to the actuator configuration). The requester is called back once.
//
// Threading: GUI thread only.

#include "StateMachine.h"

#include <QtCore/QMap>

#include <functional>

class CompInfo;
class CompInfoGeneral;
class CompInfoParam;
class ComponentInformationCache;
class ComponentInformationTranslation;
class KVXCachedFileDownload;
class MetadataVehicleInterface;
class RequestMetaDataTypeStateMachine;

class ComponentInformationManager : public StateMachine
{
    Q_OBJECT

public:
    using RequestAllCompleteFn = void (*)(void* requestAllCompleteFnData);

    // cache: the process-wide one when null.
    ComponentInformationManager(
        MetadataVehicleInterface& vehicle, QObject* parent = nullptr, ComponentInformationCache* cache = nullptr);

    // Runs the whole sequence once; the callback follows exactly once, possibly before this returns.
    void requestAllComponentInformation(RequestAllCompleteFn requestAllCompletFn, void* requestAllCompleteFnData);
    // Made on demand for components other than the autopilot.
    CompInfoParam* compInfoParam(uint8_t compId);
    CompInfoGeneral* compInfoGeneral(uint8_t compId) const;
    bool isCompTypeSupported(int type) const;

    MetadataVehicleInterface& vehicle() const { return _vehicle; }
    ComponentInformationCache* cache() const { return _cache; }
    KVXCachedFileDownload* cachedFileDownload() const { return _cachedFileDownload; }
    ComponentInformationTranslation* translation() const { return _translation; }
    RequestMetaDataTypeStateMachine* requestTypeStateMachine() const { return _requestTypeStateMachine; }

    static constexpr int stateCountValue = 6;

public slots:
    void nextState() override;

signals:
    void progressUpdate(float progress);

protected:
    int stateCount() const override { return stateCountValue; }
    const StateFn* stateTable() const override;

private:
    static void _stateRequestCompInfoGeneral(StateMachine* stateMachine);
    static void _stateRequestCompInfoGeneralComplete(StateMachine* stateMachine);
    static void _stateRequestCompInfoParam(StateMachine* stateMachine);
    static void _stateRequestCompInfoEvents(StateMachine* stateMachine);
    static void _stateRequestCompInfoActuators(StateMachine* stateMachine);
    static void _stateRequestAllCompInfoComplete(StateMachine* stateMachine);

    void _requestType(int type);
    void _requestTypeIfSupported(int type);
    float _progress() const;

    MetadataVehicleInterface& _vehicle;
    RequestMetaDataTypeStateMachine* _requestTypeStateMachine = nullptr; // child
    RequestAllCompleteFn _requestAllCompleteFn = nullptr;
    void* _requestAllCompleteFnData = nullptr;
    KVXCachedFileDownload* _cachedFileDownload = nullptr; // child
    ComponentInformationCache* _cache = nullptr; // not owned
    ComponentInformationTranslation* _translation = nullptr; // child
    QMap<uint8_t, QMap<int, CompInfo*>> _compInfoMap; // children
};
