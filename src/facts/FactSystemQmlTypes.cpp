/*
 * Makes the fact types known to QML, so it has to run before a QML document importing these
 * modules is loaded; groups and slider models can be referenced there but not instantiated.
 */
#include "FactSystemQmlTypes.h"

#include "Fact.h"
#include "FactGroup.h"
#include "FactMetaData.h"
#include "FactValueSliderListModel.h"

#include <QtQml/QQmlEngine>

void registerFactSystemQmlTypes()
{
    const char* const uri = "Korvane.FactSystem";
    qmlRegisterType<Fact>(uri, 1, 0, "Fact");
    qmlRegisterType<FactMetaData>(uri, 1, 0, "FactMetaData");
    qmlRegisterUncreatableType<FactGroup>(uri, 1, 0, "FactGroup", QStringLiteral("Reference only"));
    qmlRegisterUncreatableType<FactValueSliderListModel>(
        "Korvane.FactControls", 1, 0, "FactValueSliderListModel", QStringLiteral("Reference only"));
}
