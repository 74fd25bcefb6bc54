/*
 * Holds one non-owning pointer to the current base station, and a station that is destroyed clears
 * it if still installed.
 */
#include "RtkBaseStation.h"

namespace {

RtkBaseStation* installedBaseStation = nullptr;

} // namespace

RtkBaseStation::~RtkBaseStation()
{
    // A station that was already replaced must not remove its successor.
    if (installedBaseStation == this) {
        installedBaseStation = nullptr;
    }
}

void RtkBaseStation::install(RtkBaseStation* baseStation)
{
    installedBaseStation = baseStation;
}

RtkBaseStation* RtkBaseStation::installed()
{
    return installedBaseStation;
}
