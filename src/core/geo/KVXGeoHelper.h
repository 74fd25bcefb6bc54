#pragma once

// The QML singleton KVXGeoHelper (module "KVX.Geo" 1.0): grid-reference texts of a coordinate for
// the fly view. One process-wide object serves every QML engine.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtPositioning/QGeoCoordinate>

class KVXGeoHelper : public QObject
{
    Q_OBJECT

public:
    KVXGeoHelper() = default;

    // The object QML sees: created on first use, owned by the program, destroyed at process exit.
    static KVXGeoHelper* instance();

    // Registers the singleton with QML; called once by the application set-up before any engine
    // loads QML.
    static void registerQmlType();

    // "32T E 500000 N 5427000": zone and latitude band, easting and northing in whole metres; in the
    // polar regions "UPS N" or "UPS S" stands for zone and band. Empty for a coordinate that has no
    // grid position.
    Q_INVOKABLE QString convertGeoToUTM(const QGeoCoordinate& coord) const;
    Q_INVOKABLE QString convertGeoToMGRS(const QGeoCoordinate& coord) const;
};
