/*
 * Stores a name and an id that never change afterwards.
 */
#include "Airframe.h"

Airframe::Airframe(const QString& name, int autostartId, QObject* parent)
    : QObject(parent)
    , _name(name)
    , _autostartId(autostartId)
{
}
