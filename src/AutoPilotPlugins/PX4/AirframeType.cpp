/*
 * Builds one airframe type and appends its airframes as QObject children, so they are deleted
 * together with the type.
 */
#include "AirframeType.h"

#include "Airframe.h"

AirframeType::AirframeType(const QString& name, const QString& imageResource, QObject* parent)
    : QObject(parent)
    , _name(name)
    , _imageResource(imageResource)
{
}

void AirframeType::addAirframe(const QString& name, int autostartId)
{
    _airframes.append(QVariant::fromValue<QObject*>(new Airframe(name, autostartId, this)));
}
