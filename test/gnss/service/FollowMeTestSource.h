/*
 * Feeds a position manager with exactly the fixes a test hands over. Starting the manager on the
 * plugin is what gets the source created; after that, deliver turns a GroundFix into a position
 * update and emits it from that source, with no hardware or timer involved.
 */
#pragma once

// The ground positions follow-me reads, written by the test: a position manager started on a
// scripted source of the given update interval.

#include "KVXCorePlugin.h"
#include "KVXPositionManager.h"

#include <QtPositioning/QGeoPositionInfo>
#include <QtPositioning/QGeoPositionInfoSource>

#include <cmath>
#include <memory>

class ScriptedPositionSource : public QGeoPositionInfoSource
{
    Q_OBJECT

public:
    ScriptedPositionSource(int interval, QObject* parent)
        : QGeoPositionInfoSource(parent)
        , _interval(interval)
    {
    }

    // Emits whether or not updates were started, since startUpdates and stopUpdates do nothing.
    void deliver(const QGeoPositionInfo& update) { emit positionUpdated(update); }

    QGeoPositionInfo lastKnownPosition(bool) const override { return QGeoPositionInfo(); }
    PositioningMethods supportedPositioningMethods() const override { return SatellitePositioningMethods; }
    int minimumUpdateInterval() const override { return _interval; }
    Error error() const override { return NoError; }

public slots:
    void startUpdates() override { }
    void stopUpdates() override { }
    void requestUpdate(int) override { }

private:
    const int _interval;
};

class ScriptedPositionPlugin : public KVXCorePlugin
{
public:
    explicit ScriptedPositionPlugin(int interval)
        : _interval(interval)
    {
    }
    QGeoPositionInfoSource* makePositionSource(QObject* parent) override
    {
        // The source belongs to the parent; the pointer kept here only lets the test reach it, and
        // a second call would replace it.
        source = new ScriptedPositionSource(_interval, parent);
        return source;
    }

    // Null until makePositionSource has run, so nothing can be delivered before that.
    ScriptedPositionSource* source = nullptr;

private:
    const int _interval;
};

// One fix; NaN leaves an attribute out.
struct GroundFix {
    double latitude = 47.0;
    double longitude = 8.0;
    double altitude = 500.0;
    double direction = NAN;
    double groundSpeed = NAN;
    double verticalSpeed = NAN;
    double horizontalAccuracy = NAN;
    double verticalAccuracy = NAN;

    QGeoPositionInfo info() const
    {
        // The update is stamped at the time of the call, so reusing one GroundFix still gives a
        // fresh time.
        QGeoPositionInfo update(QGeoCoordinate(latitude, longitude, altitude), QDateTime::currentDateTimeUtc());
        // A skipped attribute stays absent from the update, which a reader can tell apart from one
        // set to NaN.
        const auto set = [&update](QGeoPositionInfo::Attribute attribute, double value) {
            if (!std::isnan(value)) {
                update.setAttribute(attribute, value);
            }
        };
        set(QGeoPositionInfo::Direction, direction);
        set(QGeoPositionInfo::GroundSpeed, groundSpeed);
        set(QGeoPositionInfo::VerticalSpeed, verticalSpeed);
        set(QGeoPositionInfo::HorizontalAccuracy, horizontalAccuracy);
        set(QGeoPositionInfo::VerticalAccuracy, verticalAccuracy);
        return update;
    }
};
Q_DECLARE_METATYPE(GroundFix)

// A position manager on its own scripted source.
struct GroundPositions {
    explicit GroundPositions(int interval = 1000)
        : plugin(interval)
    {
        // Must come before the first deliver, which uses plugin.source without a check.
        manager.startUp(plugin);
    }
    void deliver(const GroundFix& fix) { plugin.source->deliver(fix.info()); }

    // Declared before the manager so that it is destroyed after it.
    ScriptedPositionPlugin plugin;
    KVXPositionManager manager;
};
