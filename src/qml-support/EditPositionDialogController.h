#pragma once

// Behind the "Edit Position" dialog: the item's coordinate in three notations at once (latitude and
// longitude; UTM zone, hemisphere, easting and northing; MGRS), each as facts the dialog edits, and
// the operations that take the coordinate back from one of them or from the active vehicle. A
// notation that cannot be converted leaves the coordinate alone and puts every field back.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>

class Fact;

Q_MOC_INCLUDE("Fact.h")

class EditPositionDialogController : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QGeoCoordinate coordinate READ coordinate WRITE setCoordinate NOTIFY coordinateChanged)
    Q_PROPERTY(Fact* latitude READ latitude CONSTANT)
    Q_PROPERTY(Fact* longitude READ longitude CONSTANT)
    Q_PROPERTY(Fact* zone READ zone CONSTANT)
    Q_PROPERTY(Fact* hemisphere READ hemisphere CONSTANT)
    Q_PROPERTY(Fact* easting READ easting CONSTANT)
    Q_PROPERTY(Fact* northing READ northing CONSTANT)
    Q_PROPERTY(Fact* mgrs READ mgrs CONSTANT)

public:
    explicit EditPositionDialogController(QObject* parent = nullptr);

    QGeoCoordinate coordinate() const { return _coordinate; }
    void setCoordinate(const QGeoCoordinate& coordinate);

    Fact* latitude() const { return _latitudeFact; }
    Fact* longitude() const { return _longitudeFact; }
    Fact* zone() const { return _zoneFact; }
    Fact* hemisphere() const { return _hemisphereFact; }
    Fact* easting() const { return _eastingFact; }
    Fact* northing() const { return _northingFact; }
    Fact* mgrs() const { return _mgrsFact; }

    Q_INVOKABLE void initValues();
    Q_INVOKABLE void setFromGeo();
    Q_INVOKABLE void setFromUTM();
    Q_INVOKABLE void setFromMGRS();
    Q_INVOKABLE void setFromVehicle();

signals:
    void coordinateChanged(const QGeoCoordinate& coordinate);

private:
    QGeoCoordinate _coordinate;
    // Children.
    Fact* _latitudeFact = nullptr;
    Fact* _longitudeFact = nullptr;
    Fact* _zoneFact = nullptr;
    Fact* _hemisphereFact = nullptr;
    Fact* _eastingFact = nullptr;
    Fact* _northingFact = nullptr;
    Fact* _mgrsFact = nullptr;
};
