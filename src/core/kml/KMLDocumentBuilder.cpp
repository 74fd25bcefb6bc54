/*
 * Builds a KML tree in memory on top of QDomDocument. The constructor lays down the skeleton and
 * keeps a handle to the Document element, to which placemarks and other nodes are appended later.
 * The static formatters produce the text that callers put into those elements.
 */
#include "KMLDocumentBuilder.h"

#include <QtGui/QColor>
#include <QtPositioning/QGeoCoordinate>

#include <algorithm>
#include <cmath>

KMLDocumentBuilder::KMLDocumentBuilder(const QString& documentName)
{
    // The XML declaration must be the first node, since nothing may precede it in the written
    // file.
    appendChild(
        createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));

    QDomElement kml = createElement(QStringLiteral("kml"));
    kml.setAttribute(QStringLiteral("xmlns"), QLatin1String(kmlNamespace));
    appendChild(kml);

    _documentElement = createElement(QStringLiteral("Document"));
    kml.appendChild(_documentElement);
    addTextElement(_documentElement, QStringLiteral("name"), documentName);
    addTextElement(_documentElement, QStringLiteral("open"), QStringLiteral("1"));

    QDomElement style = createElement(QStringLiteral("Style"));
    style.setAttribute(QStringLiteral("id"), QStringLiteral("BalloonStyle"));
    QDomElement balloonStyle = createElement(QStringLiteral("BalloonStyle"));
    // KML viewers replace this placeholder with the placemark's own description. The style takes
    // effect for a placemark that refers to its id.
    addTextElement(balloonStyle, QStringLiteral("text"), QStringLiteral("$[description]"));
    style.appendChild(balloonStyle);
    _documentElement.appendChild(style);
}

void KMLDocumentBuilder::addTextElement(QDomElement& parent, const QString& name, const QString& value)
{
    QDomElement element = createElement(name);
    // A text node is escaped when the document is written, so names holding an ampersand or angle
    // brackets cannot break the XML.
    element.appendChild(createTextNode(value));
    parent.appendChild(element);
}

QDomElement KMLDocumentBuilder::createPlacemark(const QString& name, bool visible)
{
    QDomElement placemark = createElement(QStringLiteral("Placemark"));
    // QDomElement is a handle to a shared node, so what the caller adds to the returned element
    // appears in the document although it is already attached.
    _documentElement.appendChild(placemark);
    addTextElement(placemark, QStringLiteral("name"), name);
    addTextElement(placemark, QStringLiteral("visibility"), visible ? QStringLiteral("1") : QStringLiteral("0"));
    return placemark;
}

void KMLDocumentBuilder::addLookAt(QDomElement& parent, const QGeoCoordinate& coord)
{
    const double altitude = std::isnan(coord.altitude()) ? 0.0 : coord.altitude();
    QDomElement lookAt = createElement(QStringLiteral("LookAt"));
    addTextElement(lookAt, QStringLiteral("latitude"), QString::number(coord.latitude(), 'f', 7));
    addTextElement(lookAt, QStringLiteral("longitude"), QString::number(coord.longitude(), 'f', 7));
    addTextElement(lookAt, QStringLiteral("altitude"), QString::number(altitude, 'f', 2));
    addTextElement(lookAt, QStringLiteral("heading"), QStringLiteral("-100"));
    addTextElement(lookAt, QStringLiteral("tilt"), QStringLiteral("45"));
    addTextElement(lookAt, QStringLiteral("range"), QStringLiteral("2500"));
    parent.appendChild(lookAt);
}

void KMLDocumentBuilder::addToDocument(const QDomNode& node)
{
    // Appending a node that already has a parent moves it instead of copying it.
    _documentElement.appendChild(node);
}

QString KMLDocumentBuilder::coordinateString(const QGeoCoordinate& coord)
{
    // NaN would otherwise be printed as "nan", which is no KML number. Latitude 47.5, longitude
    // 8.25 without altitude gives "8.2500000,47.5000000,0.00".
    const double altitude = std::isnan(coord.altitude()) ? 0.0 : coord.altitude();
    return QStringLiteral("%1,%2,%3")
        .arg(QString::number(coord.longitude(), 'f', 7), QString::number(coord.latitude(), 'f', 7),
            QString::number(altitude, 'f', 2));
}

QString KMLDocumentBuilder::colorString(const QColor& color, double opacity)
{
    // An opacity outside 0..1 would otherwise give a negative or three-digit alpha.
    const int alpha = static_cast<int>(std::clamp(std::isnan(opacity) ? 1.0 : opacity, 0.0, 1.0) * 255.0);
    const QLatin1Char zero('0');
    // Each channel is padded to two hex digits to keep the length at eight. Pure red at opacity
    // 0.5 has alpha 127.5, cut to 127, and gives "7f0000ff". A NaN opacity counts as opaque.
    return QStringLiteral("%1%2%3%4")
        .arg(alpha, 2, 16, zero)
        .arg(color.blue(), 2, 16, zero)
        .arg(color.green(), 2, 16, zero)
        .arg(color.red(), 2, 16, zero);
}
