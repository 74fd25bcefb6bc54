#pragma once

// The checks the polygon and the polyline share on their vertex lists: bounds of the indices QML
// hands in, the bounds of a selection, and the validation of vertex lists read from plan files and
// loaded from KML or SHP files. The texts come from the callers, which own their translations.
//
// Threading: any; pure functions.

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtPositioning/QGeoCoordinate>

namespace KVXVertexPath {

// False, with the warning "Call to <operation> with bad vertexIndex:count <index>:<count>", for an
// index outside 0..count-1.
bool checkIndex(const char* operation, int vertexIndex, int count);

// The selection to store: the index, or -1 (logging warningText, whose %1 %2 %3 become the index,
// 0 and count - 1) for an index below -1 or not below count.
int boundedSelection(int index, int count, const QString& warningText);

// The [[latitude, longitude], ...] value into path. False with the text on failure, path then
// empty; a vertex without a position (a null number) fails with invalidVertexText, %1 its number.
bool loadPath(const QJsonValue& value, QVariantList& path, QString& errorString, const QString& invalidVertexText);

// Empty when the loaded vertices hold at least minimum valid positions; else the failure text from
// tooFewText (%1 the count) or invalidVertexText (%1 the vertex number).
QString checkLoadedVertices(
    const QList<QGeoCoordinate>& vertices, int minimum, const QString& tooFewText, const QString& invalidVertexText);

QList<QGeoCoordinate> coordinates(const QVariantList& path);

// The plan file's vertex list under key into path, as loadPath reads it. A missing entry fails
// with the missing-key text when required; when optional, present becomes false and path stays
// empty.
bool readPathEntry(const QJsonObject& json, const QString& key, bool required, QVariantList& path, QString& errorString,
    const QString& invalidVertexText, bool& present);

// The path under key, without altitudes.
void writePathEntry(QJsonObject& json, const QString& key, const QVariantList& path);

} // namespace KVXVertexPath
