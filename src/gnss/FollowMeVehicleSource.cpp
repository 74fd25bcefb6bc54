/*
 * Defines the interface's constructor, which only passes on the parent, and its destructor.
 */
#include "FollowMeVehicleSource.h"

FollowMeVehicleSource::FollowMeVehicleSource(QObject* parent)
    : QObject(parent)
{
}

FollowMeVehicleSource::~FollowMeVehicleSource() = default;
