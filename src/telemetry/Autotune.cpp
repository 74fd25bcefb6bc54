#include "Autotune.h"

Autotune::Autotune(Vehicle* vehicle, QObject* parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
}
