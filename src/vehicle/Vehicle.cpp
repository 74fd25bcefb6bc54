#include "Vehicle.h"

#include "ParameterManager.h"

#include <QtCore/QCoreApplication>

namespace {

const QString guidedModeNotSupported = QCoreApplication::translate("Vehicle", "Guided mode not supported by Vehicle.");

} // namespace

Vehicle::Vehicle(int vehicleId, int defaultComponentId, QObject* parent)
    : QObject(parent)
    , _id(vehicleId)
    , _defaultComponentId(defaultComponentId)
    , _parameterManager(new ParameterManager(defaultComponentId, this))
{
}

QString Vehicle::guidedModeNotSupportedText()
{
    return guidedModeNotSupported;
}
