/*
 * Makes C++ classes known to the QML type system under the module names that views import.
 * Creatable types can be written as elements in QML, uncreatable ones can only be named and
 * received from C++, and singletons are built by a callback when an engine first uses them. The
 * module, version and name strings are the contract with the QML files, so changing one breaks the
 * imports or elements that use it.
 */
#include "QmlSupportTypes.h"

#include "EditPositionDialogController.h"
#include "FactValueGrid.h"
#include "HorizontalFactValueGrid.h"
#include "IndicatorPageResolver.h"
#include "InstrumentValueData.h"
#include "KVXFileDialogController.h"
#include "KVXGeoBoundingCube.h"
#include "KVXMapCircle.h"
#include "KVXMapPalette.h"
#include "KVXMapPolygon.h"
#include "KVXPalette.h"
#include "KorvaneQmlGlobal.h"
#include "MavlinkAction.h"
#include "MavlinkActionManager.h"
#include "ParameterEditorCategory.h"
#include "ParameterEditorController.h"
#include "ParameterEditorDiff.h"
#include "ParameterEditorGroup.h"
#include "QmlObjectListModel.h"
#include "RCChannelMonitorController.h"
#include "RCToParamDialogController.h"
#include "ScreenToolsController.h"
#include "ToolStripAction.h"
#include "ToolStripActionList.h"

#include <QtQml/QQmlEngine>

void registerQmlSupportTypes()
{
    // QML reports this text as the error when a view tries to create one of the uncreatable types.
    const QString reason = QStringLiteral("Reference only");

    // FlightPathSegment and TerrainProfile live with the plan and are registered with its types.
    qmlRegisterUncreatableType<FactValueGrid>("Korvane.Templates", 1, 0, "FactValueGrid", reason);
    // Registering the type still matters although views cannot create it: QML needs the name for
    // typed properties and for the class's enums.
    qmlRegisterUncreatableType<InstrumentValueData>("Korvane", 1, 0, "InstrumentValueData", reason);
    qmlRegisterUncreatableType<QmlObjectListModel>("Korvane", 1, 0, "QmlObjectListModel", reason);
    qmlRegisterType<HorizontalFactValueGrid>("Korvane.Templates", 1, 0, "HorizontalFactValueGrid");
    qmlRegisterUncreatableType<KVXMapPolygon>("Korvane.FlightMap", 1, 0, "KVXMapPolygon", reason);
    qmlRegisterUncreatableType<KVXGeoBoundingCube>("Korvane.FlightMap", 1, 0, "KVXGeoBoundingCube", reason);
    qmlRegisterType<KVXMapCircle>("Korvane.FlightMap", 1, 0, "KVXMapCircle");
    qmlRegisterType<KVXPalette>("Korvane.Palette", 1, 0, "KVXPalette");
    qmlRegisterType<KVXMapPalette>("Korvane.Palette", 1, 0, "KVXMapPalette");
    qmlRegisterType<ToolStripAction>("Korvane.Controls", 1, 0, "ToolStripAction");
    qmlRegisterType<ToolStripActionList>("Korvane.Controls", 1, 0, "ToolStripActionList");
    qmlRegisterType<EditPositionDialogController>("Korvane.Controllers", 1, 0, "EditPositionDialogController");
    qmlRegisterType<MavlinkAction>("Korvane.Controllers", 1, 0, "MavlinkAction");
    qmlRegisterType<MavlinkActionManager>("Korvane.Controllers", 1, 0, "MavlinkActionManager");
    qmlRegisterType<RCChannelMonitorController>("Korvane.Controllers", 1, 0, "RCChannelMonitorController");
    // The same class is also registered as a singleton at the end. An element created through this
    // entry is a separate object from that singleton.
    qmlRegisterType<ScreenToolsController>("Korvane.Controllers", 1, 0, "ScreenToolsController");
    qmlRegisterType<ParameterEditorController>("Korvane.Controllers", 1, 0, "ParameterEditorController");
    qmlRegisterType<KVXFileDialogController>("Korvane.Controllers", 1, 0, "KVXFileDialogController");
    qmlRegisterType<RCToParamDialogController>("Korvane.Controllers", 1, 0, "RCToParamDialogController");
    // The parameter editor's elements reach QML only as its lists' objects.
    qmlRegisterUncreatableType<ParameterEditorCategory>("Korvane.Controllers", 1, 0, "ParameterEditorCategory", reason);
    qmlRegisterUncreatableType<ParameterEditorGroup>("Korvane.Controllers", 1, 0, "ParameterEditorGroup", reason);
    qmlRegisterUncreatableType<ParameterEditorDiff>("Korvane.Controllers", 1, 0, "ParameterEditorDiff", reason);

    // The callback returns a fresh object because the engine takes ownership of it. Returning one
    // shared object would let the first engine destroyed delete it under the others.
    qmlRegisterSingletonType<KorvaneQmlGlobal>(
        "Korvane", 1, 0, "Korvane", [](QQmlEngine*, QJSEngine*) -> QObject* { return new KorvaneQmlGlobal(); });
    // The QML name differs from the class name, so views write IndicatorPages and a search for the
    // class name will not find them.
    qmlRegisterSingletonType<IndicatorPageResolver>("Korvane", 1, 0, "IndicatorPages",
        [](QQmlEngine*, QJSEngine*) -> QObject* { return new IndicatorPageResolver(); });
    // The module has the same name as the type, so a view must import
    // Korvane.ScreenToolsController to reach the singleton, apart from the creatable type in
    // Korvane.Controllers.
    qmlRegisterSingletonType<ScreenToolsController>("Korvane.ScreenToolsController", 1, 0, "ScreenToolsController",
        [](QQmlEngine*, QJSEngine*) -> QObject* { return new ScreenToolsController(); });
}
