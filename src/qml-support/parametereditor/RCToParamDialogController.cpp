/*
 * Four facts made at construction hold the suggested numbers, with metadata from a JSON resource.
 * Choosing a tuning fact copies its value and limits into three of them and requests a fresh read;
 * the tuning fact's vehicleUpdated signal then turns ready on.
 */
#include "RCToParamDialogController.h"

#include "Fact.h"
#include "FactMetaData.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "Vehicle.h"

#include <QtCore/QCoreApplication>

namespace {

// Shared by every dialog for the life of the process; the metadata's parent is the application.
const FactMetaDataMap& metaDataMap()
{
    // Read at the first call, so the application object that becomes the parent must exist by
    // then.
    static const FactMetaDataMap map = FactMetaData::createMapFromJsonFile(
        QStringLiteral(":/json/RCToParamDialog.FactMetaData.json"), QCoreApplication::instance());
    return map;
}

Fact* makeFact(const QString& name, bool setDefault, QObject* parent)
{
    auto* const fact = new Fact(0, name, FactMetaData::valueTypeDouble, parent);
    if (FactMetaData* const metaData = metaDataMap().value(name, nullptr)) {
        fact->setMetaData(metaData, setDefault);
    }
    return fact;
}

} // namespace

RCToParamDialogController::RCToParamDialogController(QObject* parent)
    : QObject(parent)
    , _scaleFact(makeFact(QStringLiteral("Scale"), true, this))
    , _centerFact(makeFact(QStringLiteral("CenterValue"), false, this))
    , _minFact(makeFact(QStringLiteral("MinValue"), false, this))
    , _maxFact(makeFact(QStringLiteral("MaxValue"), false, this))
{
}

void RCToParamDialogController::setTuningFact(Fact* tuningFact)
{
    // A fact destroyed meanwhile reads as null here. A living one is disconnected first, so its
    // later updates cannot set ready for the new fact.
    if (_tuningFact) {
        disconnect(_tuningFact, &Fact::vehicleUpdated, this, &RCToParamDialogController::_parameterUpdated);
    }
    _tuningFact = tuningFact;
    emit tuningFactChanged(tuningFact);
    if (!tuningFact) {
        return;
    }
    _centerFact->setRawValue(tuningFact->rawValue().toDouble());
    _minFact->setRawValue(tuningFact->rawMin().toDouble());
    _maxFact->setRawValue(tuningFact->rawMax().toDouble());
    // Connected before the refresh below, so its answer cannot be missed.
    connect(tuningFact, &Fact::vehicleUpdated, this, &RCToParamDialogController::_parameterUpdated);

    Vehicle* const vehicle = MultiVehicleManager::instance()->activeVehicle();
    if (vehicle && vehicle->parameterManager()) {
        vehicle->parameterManager()->refreshParameter(-1, tuningFact->name());
    }
}

void RCToParamDialogController::setReady(bool ready)
{
    if (ready != _ready) {
        _ready = ready;
        emit readyChanged(ready);
    }
}

void RCToParamDialogController::_parameterUpdated()
{
    // Every answer of the vehicle counts, also after the first.
    _ready = true;
    // Emitted even when ready was already true, where setReady would stay silent.
    emit readyChanged(true);
}
