#pragma once

// The pattern names of the complex mission items, by which the mission controller lists and inserts
// them. Placeholders of the item classes still to come (the landing, survey and corridor patterns
// name themselves); each name is built at static initialisation, before any translator exists, so it
// always reads in English.

#include <QtCore/QString>

class StructureScanComplexItem
{
public:
    static const QString name;
};
