#include "ComplexItemNames.h"

#include <QtCore/QCoreApplication>

const QString CorridorScanComplexItem::name = QCoreApplication::translate("CorridorScanComplexItem", "Corridor Scan");
const QString StructureScanComplexItem::name
    = QCoreApplication::translate("StructureScanComplexItem", "Structure Scan");
const QString SurveyComplexItem::name = QCoreApplication::translate("SurveyComplexItem", "Survey");
