#pragma once

// The plan of the mission controller tests: an offline vehicle of the test's choosing, with the
// planned home and altitude mode taken from the controller under test.

#include "MissionController.h"
#include "PlanItemTestFixture.h"

#include <QtCore/QBuffer>

namespace PlanItemTest {

class ControllerContext : public TestPlanContext
{
public:
    using TestPlanContext::TestPlanContext;

    QGeoCoordinate plannedHomePosition() const override
    {
        return controller ? controller->plannedHomePosition() : QGeoCoordinate();
    }
    int globalAltitudeModeDefault() const override
    {
        return controller ? controller->globalAltitudeModeDefault() : int(PlanAltitudeMode::Relative);
    }

    MissionController* controller = nullptr;
};

// A "KVX WPL 110" file: home, then count waypoints spacing metres apart due east of it, at 50 m.
inline QByteArray eastboundWaypointFile(const QGeoCoordinate& home, int count, double spacing)
{
    QByteArray text("KVX WPL 110\n");
    for (int i = 0; i <= count; i++) {
        const QGeoCoordinate coordinate = home.atDistanceAndAzimuth(spacing * i, 90);
        text += QStringLiteral("%1\t0\t%2\t16\t0\t0\t0\t0\t%3\t%4\t50\t1\n")
                    .arg(i)
                    .arg(i == 0 ? 0 : 3)
                    .arg(coordinate.latitude(), 0, 'f', 7)
                    .arg(coordinate.longitude(), 0, 'f', 7)
                    .toLatin1();
    }
    return text;
}

// Reads a waypoint file's text into the controller as a file from disk would be read.
inline bool loadWaypointText(MissionController& controller, const QByteArray& text, QString& errorString)
{
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    return controller._loadTextFile(&buffer, errorString);
}

} // namespace PlanItemTest
