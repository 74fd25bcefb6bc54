/*
 * Defines the structure scan's pattern name through Qt's translation call.
 */
#include "ComplexItemNames.h"

#include <QtCore/QCoreApplication>

const QString StructureScanComplexItem::name
    = QCoreApplication::translate("StructureScanComplexItem", "Structure Scan");
