#pragma once

// The process-wide catalogue of PX4 airframes: every known airframe, grouped by airframe type, with a
// picture per type. Filled once by PX4AirframeLoader, read by every AirframeComponentController.
// Types are ordered by name (case-sensitive); a type named twice in the file keeps its first picture
// and gathers the airframes of both groups, in file order.
//
// Threading: GUI thread only.

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

class PX4AirframeCatalogue
{
public:
    struct Airframe {
        QString name;
        int autostartId = 0;
    };
    struct AirframeType {
        QString name;
        QString imageResource; // a "qrc:" URL
        QList<Airframe> airframes;
    };

    static void add(const QString& typeName, const QString& imageName, const QString& airframeName, int autostartId);
    static const QMap<QString, AirframeType>& types();
    static bool isEmpty() { return types().isEmpty(); }
    // For tests, which load several files in one process.
    static void clear();
};
