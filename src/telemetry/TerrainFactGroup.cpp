/*
 * Sets up a fact group with a 1000 ms update rate and two double facts, which other code reaches
 * and fills through the getters.
 */
#include "TerrainFactGroup.h"

#include "Fact.h"
#include "TelemetryValues.h"

#include <cmath>

namespace {

constexpr int updateRateMsecs = 1000;

} // namespace

TerrainFactGroup::TerrainFactGroup(QObject* parent)
    : FactGroup(updateRateMsecs, QStringLiteral(":/json/Vehicle/TerrainFactGroup.json"), parent)
    , _blocksPendingFact(_createFact(QStringLiteral("blocksPending"), FactMetaData::valueTypeDouble))
    , _blocksLoadedFact(_createFact(QStringLiteral("blocksLoaded"), FactMetaData::valueTypeDouble))
{
}
