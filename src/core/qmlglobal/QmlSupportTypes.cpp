#include "QmlSupportTypes.h"

#include "InstrumentValueData.h"
#include "KVXGeoBoundingCube.h"
#include "KVXMapCircle.h"
#include "KVXMapPolygon.h"
#include "KVXPalette.h"
#include "KorvaneQmlGlobal.h"
#include "QmlObjectListModel.h"
#include "ScreenToolsController.h"

#include <QtQml/QQmlEngine>

void registerQmlSupportTypes()
{
    const QString reason = QStringLiteral("Reference only");

    // The QML support classes join this list in its place as they arrive: FactValueGrid,
    // FlightPathSegment, MavlinkAction, MavlinkActionManager, EditPositionDialogController,
    // HorizontalFactValueGrid, ParameterEditorController, KVXFileDialogController, KVXMapPalette,
    // RCChannelMonitorController, RCToParamDialogController, TerrainProfile, ToolStripAction and
    // ToolStripActionList.
    qmlRegisterUncreatableType<InstrumentValueData>("Korvane", 1, 0, "InstrumentValueData", reason);
    qmlRegisterUncreatableType<QmlObjectListModel>("Korvane", 1, 0, "QmlObjectListModel", reason);
    qmlRegisterUncreatableType<KVXMapPolygon>("Korvane.FlightMap", 1, 0, "KVXMapPolygon", reason);
    qmlRegisterUncreatableType<KVXGeoBoundingCube>("Korvane.FlightMap", 1, 0, "KVXGeoBoundingCube", reason);
    qmlRegisterType<KVXMapCircle>("Korvane.FlightMap", 1, 0, "KVXMapCircle");
    qmlRegisterType<KVXPalette>("Korvane.Palette", 1, 0, "KVXPalette");
    qmlRegisterType<ScreenToolsController>("Korvane.Controllers", 1, 0, "ScreenToolsController");

    qmlRegisterSingletonType<KorvaneQmlGlobal>(
        "Korvane", 1, 0, "Korvane", [](QQmlEngine*, QJSEngine*) -> QObject* { return new KorvaneQmlGlobal(); });
    qmlRegisterSingletonType<ScreenToolsController>("Korvane.ScreenToolsController", 1, 0, "ScreenToolsController",
        [](QQmlEngine*, QJSEngine*) -> QObject* { return new ScreenToolsController(); });
}
