#include "ComplexItemNames.h"

#include <QtCore/QCoreApplication>

const QString FixedWingLandingComplexItem::name
    = QCoreApplication::translate("FixedWingLandingComplexItem", "Fixed Wing Landing");
const QString StructureScanComplexItem::name
    = QCoreApplication::translate("StructureScanComplexItem", "Structure Scan");
const QString VTOLLandingComplexItem::name = QCoreApplication::translate("VTOLLandingComplexItem", "VTOL Landing");
