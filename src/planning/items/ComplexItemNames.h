#pragma once

// The pattern names of the complex mission items, by which the mission controller lists and inserts
// them. Placeholders of the item classes not built yet (the survey and the corridor scan name themselves);
// each name is built at static initialisation, before any translator exists, so it always reads in
// English.

#include <QtCore/QString>

class FixedWingLandingComplexItem
{
public:
    static const QString name;
};

class StructureScanComplexItem
{
public:
    static const QString name;
};

class VTOLLandingComplexItem
{
public:
    static const QString name;
};
