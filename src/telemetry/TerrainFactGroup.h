#pragma once

// The vehicle's terrain download counters ("terrain"): blocks it still waits for and blocks it has.
// The terrain protocol handler writes them; the group decodes nothing itself.
//
// Threading: GUI thread only.

#include "FactGroup.h"

class Fact;

Q_MOC_INCLUDE("Fact.h")

class TerrainFactGroup : public FactGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* blocksPending READ blocksPending CONSTANT)
    Q_PROPERTY(Fact* blocksLoaded READ blocksLoaded CONSTANT)

public:
    explicit TerrainFactGroup(QObject* parent = nullptr);

    Fact* blocksPending() const { return _blocksPendingFact; }
    Fact* blocksLoaded() const { return _blocksLoadedFact; }

private:
    Fact* _blocksPendingFact = nullptr; // child, as every fact below
    Fact* _blocksLoadedFact = nullptr;
};
