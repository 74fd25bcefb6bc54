#pragma once

// Fixtures of the plan view tests, over the booted application of the Fly view tests: a server on
// 127.0.0.1 that draws map tiles and plays the terrain service with a ridge of the test's choosing,
// the plan view shown in the main window, and finders for its controller, its dialogs and the items
// it draws on its map.

#include "ElevationMapProvider.h"
#include "FlyViewTestSupport.h"
#include "MissionController.h"
#include "PlanMasterController.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>

#include <functional>

namespace PlanViewTest {

// Map tiles (a plain ground with a grid) for every path, and carpets of the terrain service whose
// cells take the height the test's function gives their centre.
class PlanTileServer
{
public:
    using Height = std::function<double(const QGeoCoordinate&)>;

    bool start()
    {
        _server.setFallback([](const QString&) {
            QImage image(256, 256, QImage::Format_RGB32);
            image.fill(QColor(0xe6, 0xe2, 0xd6));
            QPainter painter(&image);
            painter.setPen(QPen(QColor(0xcf, 0xdc, 0xb8), 1));
            for (int i = 32; i < 256; i += 64) {
                painter.drawLine(i, 0, i, 256);
                painter.drawLine(0, i, 256, i);
            }
            painter.end();
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            TestHttpServer::Response response;
            response.body = bytes;
            return response;
        });
        _server.setHandler(QStringLiteral("/api/v1/carpet"), [this](const QString& target) {
            const QStringList points
                = QUrlQuery(QUrl(target).query()).queryItemValue(QStringLiteral("points")).split(QLatin1Char(','));
            TestHttpServer::Response response;
            if (points.count() != 4) {
                response.status = 400;
                return response;
            }
            response.body = _carpet(points.at(0).toDouble(), points.at(1).toDouble(), points.at(2).toDouble(),
                points.at(3).toDouble());
            return response;
        });
        if (!_server.listen()) {
            return false;
        }
        for (int family = 0; family < MapProviderServers::ServerCount; family++) {
            MapProviderServers::setBaseUrl(MapProviderServers::Server(family), _server.url(QString()));
        }
        KVXDeviceInfo::setInternetAvailableProvider([] { return true; });
        const QString first = UrlFactory::providerTypes().first();
        FlightMapSettings* map = SettingsManager::instance()->flightMapSettings();
        map->mapProvider()->setRawValue(first.section(QLatin1Char(' '), 0, 0));
        map->mapType()->setRawValue(first.section(QLatin1Char(' '), 1));
        return true;
    }

    // Flat at 100 m until the test says otherwise.
    Height height = [](const QGeoCoordinate&) { return 100.0; };

private:
    QByteArray _carpet(double south, double west, double north, double east) const
    {
        constexpr int cells = 10;
        QJsonArray rows;
        double low = 1e9;
        double high = -1e9;
        for (int row = 0; row < cells; row++) {
            QJsonArray columns;
            for (int column = 0; column < cells; column++) {
                const QGeoCoordinate centre(south + (north - south) * (row + 0.5) / cells,
                    west + (east - west) * (column + 0.5) / cells);
                const int value = int(std::lround(height(centre)));
                low = std::min(low, double(value));
                high = std::max(high, double(value));
                columns.append(value);
            }
            rows.append(columns);
        }
        const QJsonObject data {
            { "bounds", QJsonObject { { "sw", QJsonArray { south, west } }, { "ne", QJsonArray { north, east } } } },
            { "stats", QJsonObject { { "min", low }, { "max", high }, { "avg", (low + high) / 2 } } },
            { "carpet", rows },
        };
        return QJsonDocument(QJsonObject { { "status", "success" }, { "data", data } }).toJson(QJsonDocument::Compact);
    }

    TestHttpServer _server;
};

inline QQuickItem* planView(QQuickWindow* window)
{
    return FlyViewTest::findItem(window, QStringLiteral("planView"));
}

inline PlanMasterController* planMaster(QQuickWindow* window)
{
    return qobject_cast<PlanMasterController*>(FlyViewTest::find(window, QStringLiteral("planMasterController")));
}

inline bool showPlanView(QQuickWindow* window)
{
    QMetaObject::invokeMethod(window, "showPlanView");
    QQuickItem* view = planView(window);
    return view && QTest::qWaitFor([view] { return view->isVisible(); }, 2000);
}

inline bool showFlyView(QQuickWindow* window)
{
    QMetaObject::invokeMethod(window, "showFlyView");
    QQuickItem* view = planView(window);
    return view && QTest::qWaitFor([view] { return !view->isVisible(); }, 2000);
}

// The open dialogs (message boxes and the plan view's own), by title.
inline QObject* openDialog(QQuickWindow* window, const QString& title)
{
    return FlyViewTest::findIf(window, [&title](QObject* object) {
        return object->inherits("QQuickDialog") && object->property("opened").toBool()
            && object->property("title").toString() == title;
    });
}

inline QString dialogText(QObject* dialog)
{
    return dialog ? dialog->property("text").toString() : QString();
}

// The visible items of that name drawn in the plan view's map.
inline QList<QQuickItem*> mapItems(QQuickWindow* window, const QString& name)
{
    QList<QQuickItem*> items;
    QQuickItem* const map = FlyViewTest::findItem(window, QStringLiteral("planViewMap"));
    if (!map) {
        return items;
    }
    for (QQuickItem* child : map->childItems()) {
        if (child->objectName() == name && child->isVisible()) {
            items.append(child);
        }
    }
    return items;
}

// The tool strip action of that name.
inline QObject* action(QQuickWindow* window, const QString& name)
{
    return FlyViewTest::find(window, name);
}

} // namespace PlanViewTest
