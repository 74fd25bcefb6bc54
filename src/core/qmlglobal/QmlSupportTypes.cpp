#include "QmlSupportTypes.h"

#include "InstrumentValueData.h"
#include "KVXFileDialogController.h"
#include "KVXGeoBoundingCube.h"
#include "KVXMapCircle.h"
#include "KVXMapPolygon.h"
#include "KVXPalette.h"
#include "KorvaneQmlGlobal.h"
#include "ParameterEditorCategory.h"
#include "ParameterEditorController.h"
#include "ParameterEditorDiff.h"
#include "ParameterEditorGroup.h"
#include "QmlObjectListModel.h"
#include "RCToParamDialogController.h"
#include "ScreenToolsController.h"

#include <QtQml/QQmlEngine>

void registerQmlSupportTypes()
{
    const QString reason = QStringLiteral("Reference only");

    // The QML support classes join this list in its place as they arrive: FactValueGrid,
    // FlightPathSegment, MavlinkAction, MavlinkActionManager, EditPositionDialogController,
    // HorizontalFactValueGrid, KVXMapPalette, RCChannelMonitorController, TerrainProfile,
    // ToolStripAction and ToolStripActionList.
    qmlRegisterUncreatableType<InstrumentValueData>("Korvane", 1, 0, "InstrumentValueData", reason);
    qmlRegisterUncreatableType<QmlObjectListModel>("Korvane", 1, 0, "QmlObjectListModel", reason);
    qmlRegisterUncreatableType<KVXMapPolygon>("Korvane.FlightMap", 1, 0, "KVXMapPolygon", reason);
    qmlRegisterUncreatableType<KVXGeoBoundingCube>("Korvane.FlightMap", 1, 0, "KVXGeoBoundingCube", reason);
    qmlRegisterType<KVXMapCircle>("Korvane.FlightMap", 1, 0, "KVXMapCircle");
    qmlRegisterType<KVXPalette>("Korvane.Palette", 1, 0, "KVXPalette");
    qmlRegisterType<ScreenToolsController>("Korvane.Controllers", 1, 0, "ScreenToolsController");
    qmlRegisterType<ParameterEditorController>("Korvane.Controllers", 1, 0, "ParameterEditorController");
    qmlRegisterType<KVXFileDialogController>("Korvane.Controllers", 1, 0, "KVXFileDialogController");
    qmlRegisterType<RCToParamDialogController>("Korvane.Controllers", 1, 0, "RCToParamDialogController");
    // The parameter editor's elements reach QML only as its lists' objects.
    qmlRegisterUncreatableType<ParameterEditorCategory>("Korvane.Controllers", 1, 0, "ParameterEditorCategory", reason);
    qmlRegisterUncreatableType<ParameterEditorGroup>("Korvane.Controllers", 1, 0, "ParameterEditorGroup", reason);
    qmlRegisterUncreatableType<ParameterEditorDiff>("Korvane.Controllers", 1, 0, "ParameterEditorDiff", reason);

    qmlRegisterSingletonType<KorvaneQmlGlobal>(
        "Korvane", 1, 0, "Korvane", [](QQmlEngine*, QJSEngine*) -> QObject* { return new KorvaneQmlGlobal(); });
    qmlRegisterSingletonType<ScreenToolsController>("Korvane.ScreenToolsController", 1, 0, "ScreenToolsController",
        [](QQmlEngine*, QJSEngine*) -> QObject* { return new ScreenToolsController(); });
}
