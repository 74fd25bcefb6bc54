#pragma once

// A KML 2.2 document under construction: the skeleton (name, open flag, balloon style) and the small
// building blocks from which the plan and polygon exports assemble their placemarks.

#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

class QColor;
class QGeoCoordinate;

class KMLDocumentBuilder : public QDomDocument
{
public:
    explicit KMLDocumentBuilder(const QString& documentName);

    void addTextElement(QDomElement& parent, const QString& name, const QString& value);

    // A "Placemark" appended to the document, with its name and visibility, for the caller to fill.
    QDomElement createPlacemark(const QString& name, bool visible);

    // A look-at camera on the coordinate (heading -100, tilt 45, range 2500); a coordinate without
    // altitude is looked at from altitude 0.
    void addLookAt(QDomElement& parent, const QGeoCoordinate& coord);

    void addToDocument(const QDomNode& node);

    // "longitude,latitude,altitude" with 7, 7 and 2 decimals; a NaN altitude is written as 0.
    static QString coordinateString(const QGeoCoordinate& coord);

    // KML's "aabbggrr"; the opacity runs from 0 to 1.
    static QString colorString(const QColor& color, double opacity);

    static constexpr const char* kmlNamespace = "http://www.opengis.net/kml/2.2";

private:
    QDomElement _documentElement;
};
