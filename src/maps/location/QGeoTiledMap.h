/*
 * Base for the maps an engine creates: it remembers the engine and a prefetch style, and leaves
 * the capabilities to subclasses. The style is just stored here; setting it emits no signal and
 * starts no fetch.
 */
#pragma once

// One map made by a tiled mapping engine: its capability flags and prefetch style.
//
// Threading: GUI thread.

#include <QtCore/QObject>

namespace KVXLocation {

class QGeoTiledMappingManagerEngine;

class QGeoTiledMap : public QObject
{
    Q_OBJECT

public:
    // Each value is a separate bit so that they can be combined: visible region 0x01 with bearing
    // 0x02 gives 0x03.
    enum Capability {
        SupportsNothing = 0x00,
        SupportsVisibleRegion = 0x01,
        SupportsSetBearing = 0x02,
        SupportsAnchoringCoordinate = 0x04,
        SupportsFittingViewportToGeoRectangle = 0x08,
        SupportsVisibleArea = 0x10,
    };
    Q_DECLARE_FLAGS(Capabilities, Capability)

    enum PrefetchStyle {
        NoPrefetching,
        PrefetchNeighbourLayer,
        PrefetchTwoNeighbourLayers,
    };

    explicit QGeoTiledMap(QGeoTiledMappingManagerEngine* engine, QObject* parent = nullptr)
        : QObject(parent)
        , _engine(engine)
    {
    }

    // A subclass that does not override this reports no capabilities.
    virtual Capabilities capabilities() const { return SupportsNothing; }
    QGeoTiledMappingManagerEngine* engine() const { return _engine; }
    PrefetchStyle prefetchStyle() const { return _prefetchStyle; }
    void setPrefetchStyle(PrefetchStyle style) { _prefetchStyle = style; }

private:
    // The pointer is const, so a map stays with one engine for life.
    QGeoTiledMappingManagerEngine* const _engine; // not owned
    PrefetchStyle _prefetchStyle = PrefetchNeighbourLayer;
};

} // namespace KVXLocation

// Lets two Capability values be joined with | into a Capabilities set instead of a plain int.
Q_DECLARE_OPERATORS_FOR_FLAGS(KVXLocation::QGeoTiledMap::Capabilities)
