#pragma once

// Turns the toolbar page URLs that firmware plugins name into pages that exist. A firmware's own page
// ("qrc:/PX4/Indicators/PX4FlightModeIndicator.qml") comes with its setup; until it exists the common
// page it extends ("FlightModeIndicator.qml" in the controls or the toolbar folder) stands in, and a
// page with no common counterpart resolves to nothing, so the toolbar leaves it out without a warning.
//
// Threading: GUI thread only (reads compiled-in resources).

#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtCore/QVariantList>

class IndicatorPageResolver : public QObject
{
    Q_OBJECT

public:
    explicit IndicatorPageResolver(QObject* parent = nullptr);

    // The page to load for url: url itself when its resource exists, else the common page it
    // extends, else an empty URL. URLs outside the resources are returned unchanged.
    // A URL given as text or as nothing (a plugin without such a page) is taken as well.
    Q_INVOKABLE static QUrl resolve(const QVariant& url);
    // resolve() of each entry, in order, without the empty ones.
    Q_INVOKABLE static QVariantList resolveAll(const QVariantList& urls);
    Q_INVOKABLE static bool exists(const QUrl& url);
};
