/*
 * Compiles short QML texts against the registrations made by the application's set-up, to see
 * which types can be instantiated and how many objects stand behind a singleton. create() is the
 * common path: it compiles with the test's engine and returns the object or null, plus the errors
 * on request. Two tables feed the creatable and the reference-only checks with module and type
 * names. The singleton tests put a second engine beside the first and compare object addresses.
 * Application and engine are rebuilt for each data row, with set-up coming before the engine.
 */
#include "KVXApplication.h"
#include "KVXTestApp.h"

#include <QtCore/QStandardPaths>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QTest>

#include <memory>

// Which support types QML may create, which it may only use, and the two singletons, as the
// application's set-up registers them.
class tst_QmlSupportTypes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void creatable_data();
    void creatable();
    void referenceOnly_data();
    void referenceOnly();
    void screenToolsControllerSingletonAndType();
    void singletonPerEngine();
    void setUpSingletons();

private:
    std::unique_ptr<QObject> create(const QByteArray& qml, QString* errors = nullptr);

    std::unique_ptr<TestArguments> _args;
    std::unique_ptr<KVXApplication> _app;
    std::unique_ptr<QQmlEngine> _engine;
};

// Runs once, before init() builds the first application, so that the settings and standard paths
// are already redirected when set-up uses them.
void tst_QmlSupportTypes::initTestCase()
{
    useTestRuntimeDirectory();
    useTestCredentialStore();
    QStandardPaths::setTestModeEnabled(true);
}

// Called for each data row too, so every type is tried in a new engine under a newly set-up
// application.
void tst_QmlSupportTypes::init()
{
    failOnUnexpectedWarnings();
    // Kept in a member because the application goes on referring to argc and argv after its
    // constructor returns.
    _args = std::make_unique<TestArguments>();
    _app = std::make_unique<KVXApplication>(_args->argc, _args->argv(), true);
    // Registers the QML types; the imports in the tests cannot resolve without it.
    _app->setUp();
    _engine = std::make_unique<QQmlEngine>();
}

// The engine is released before the application and the argument storage last, the reverse of
// init(). Objects made by create() are locals of the tests, so they are gone by this point.
void tst_QmlSupportTypes::cleanup()
{
    _engine.reset();
    _app.reset();
    _args.reset();
}

// Compiles the text and passes ownership of the created object to the caller. Null means that the
// text did not compile or that creation failed. The object depends on the engine, so it must not
// be kept beyond the test.
std::unique_ptr<QObject> tst_QmlSupportTypes::create(const QByteArray& qml, QString* errors)
{
    QQmlComponent component(_engine.get());
    component.setData(qml, QUrl());
    // Written on success too, when there is nothing to report, so the caller's string does not
    // keep an older message.
    if (errors) {
        *errors = component.errorString();
    }
    // A syntax error, an unknown module and a type that may not be created all leave the component
    // not ready. Calling create() in that state would make Qt log a warning of its own.
    return std::unique_ptr<QObject>(component.isReady() ? component.create() : nullptr);
}

// Each row names a module and a type that must be found in that module and be instantiable without
// setting any property.
void tst_QmlSupportTypes::creatable_data()
{
    QTest::addColumn<QByteArray>("import");
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("palette") << QByteArray("Korvane.Palette") << QByteArray("KVXPalette");
    QTest::newRow("map palette") << QByteArray("Korvane.Palette") << QByteArray("KVXMapPalette");
    QTest::newRow("value grid") << QByteArray("Korvane.Templates") << QByteArray("HorizontalFactValueGrid");
    QTest::newRow("tool strip action") << QByteArray("Korvane.Controls") << QByteArray("ToolStripAction");
    QTest::newRow("tool strip list") << QByteArray("Korvane.Controls") << QByteArray("ToolStripActionList");
    QTest::newRow("position editor")
        << QByteArray("Korvane.Controllers") << QByteArray("EditPositionDialogController");
    QTest::newRow("mavlink action") << QByteArray("Korvane.Controllers") << QByteArray("MavlinkAction");
    QTest::newRow("mavlink actions") << QByteArray("Korvane.Controllers") << QByteArray("MavlinkActionManager");
    QTest::newRow("rc monitor") << QByteArray("Korvane.Controllers") << QByteArray("RCChannelMonitorController");
    QTest::newRow("screen tools controller")
        << QByteArray("Korvane.Controllers") << QByteArray("ScreenToolsController");
    QTest::newRow("log download controller")
        << QByteArray("Korvane.Controllers") << QByteArray("LogDownloadController");
    QTest::newRow("firmware upgrade controller")
        << QByteArray("Korvane.Controllers") << QByteArray("FirmwareUpgradeController");
    QTest::newRow("fact panel controller") << QByteArray("Korvane.FactSystem") << QByteArray("FactPanelController");
    QTest::newRow("fact") << QByteArray("Korvane.FactSystem") << QByteArray("Fact");
    QTest::newRow("map circle") << QByteArray("Korvane.FlightMap") << QByteArray("KVXMapCircle");
}

// The first row becomes "import Korvane.Palette", a line break and "KVXPalette { }".
void tst_QmlSupportTypes::creatable()
{
    QFETCH(QByteArray, import);
    QFETCH(QByteArray, type);
    QString errors;
    const std::unique_ptr<QObject> object = create("import " + import + "\n" + type + " { }", &errors);
    // The errors were collected after compiling, so they explain a text that was refused, not a
    // failure while the object was being created.
    QVERIFY2(object, qPrintable(errors));
}

// Types that QML may name but not instantiate. They are spread over several modules, so each row
// also pins down where a type is registered.
void tst_QmlSupportTypes::referenceOnly_data()
{
    QTest::addColumn<QByteArray>("import");
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("object list model") << QByteArray("Korvane") << QByteArray("QmlObjectListModel");
    QTest::newRow("instrument value") << QByteArray("Korvane") << QByteArray("InstrumentValueData");
    QTest::newRow("value grid base") << QByteArray("Korvane.Templates") << QByteArray("FactValueGrid");
    QTest::newRow("core plugin") << QByteArray("Korvane") << QByteArray("KVXCorePlugin");
    QTest::newRow("link manager") << QByteArray("Korvane") << QByteArray("LinkManager");
    QTest::newRow("vehicle") << QByteArray("Korvane.Vehicle") << QByteArray("Vehicle");
    QTest::newRow("parameter manager") << QByteArray("Korvane.Vehicle") << QByteArray("ParameterManager");
    QTest::newRow("multi-vehicle manager")
        << QByteArray("Korvane.MultiVehicleManager") << QByteArray("MultiVehicleManager");
    QTest::newRow("video manager") << QByteArray("Korvane.VideoManager") << QByteArray("VideoManager");
    QTest::newRow("joystick manager") << QByteArray("Korvane.JoystickManager") << QByteArray("JoystickManager");
    QTest::newRow("settings manager") << QByteArray("Korvane.SettingsManager") << QByteArray("SettingsManager");
    QTest::newRow("map polygon") << QByteArray("Korvane.FlightMap") << QByteArray("KVXMapPolygon");
    QTest::newRow("bounding cube") << QByteArray("Korvane.FlightMap") << QByteArray("KVXGeoBoundingCube");
}

// Uses the same text as creatable() and expects it to be refused.
void tst_QmlSupportTypes::referenceOnly()
{
    QFETCH(QByteArray, import);
    QFETCH(QByteArray, type);
    QString errors;
    const std::unique_ptr<QObject> object = create("import " + import + "\n" + type + " { }", &errors);
    QVERIFY(!object);
    // A null object alone would also result from a misspelt module or type. The reason given at
    // registration shows that the type was found and refused on purpose.
    QVERIFY2(errors.contains(QLatin1String("Reference only")), qPrintable(errors));
}

// The same name is registered in two modules, as a singleton in one and as an ordinary type in the
// other. The alias C keeps them apart within one document, and using the name as a property type
// is covered as well.
void tst_QmlSupportTypes::screenToolsControllerSingletonAndType()
{
    const std::unique_ptr<QObject> object
        = create("import QtQml\n"
                 "import Korvane.Controllers as C\n"
                 "import Korvane.ScreenToolsController\n"
                 "QtObject {\n"
                 "    property var single: ScreenToolsController\n"
                 "    property C.ScreenToolsController made: C.ScreenToolsController { }\n"
                 "}");
    QVERIFY(object);
    QObject* single = object->property("single").value<QObject*>();
    QObject* made = object->property("made").value<QObject*>();
    QVERIFY(single);
    QVERIFY(made);
    // The explicitly made controller has to be a separate object, not the singleton under another
    // name.
    QVERIFY(single != made);
    QCOMPARE(single->property("normalFontFamily").toString(), QStringLiteral("Open Sans"));
    QCOMPARE(single->property("isMobile").toBool(), false);
}

// Two documents in one engine share the singleton, while another engine gets its own.
void tst_QmlSupportTypes::singletonPerEngine()
{
    const QByteArray qml = "import QtQml\nimport Korvane\nQtObject { property var global: Korvane }";
    const std::unique_ptr<QObject> first = create(qml);
    const std::unique_ptr<QObject> second = create(qml);
    // Checked first because two null pointers would pass the comparison that follows.
    QVERIFY(first->property("global").value<QObject*>());
    QCOMPARE(first->property("global").value<QObject*>(), second->property("global").value<QObject*>());

    // Declared before the component and the object, so it is destroyed after them.
    QQmlEngine otherEngine;
    QQmlComponent component(&otherEngine);
    component.setData(qml, QUrl());
    const std::unique_ptr<QObject> other(component.create());
    // Both engines are still alive here, so different addresses really mean two objects and not
    // memory that was used again.
    QVERIFY(other->property("global").value<QObject*>() != first->property("global").value<QObject*>());
}

// Covers singletons from three more modules in one document, then loads the same document in a
// second engine to see which objects are shared.
void tst_QmlSupportTypes::setUpSingletons()
{
    const QByteArray qml = "import QtQml\nimport Korvane.ShapeFileHelper\nimport MAVLink\nimport KVX.Geo\n"
                           "QtObject { property var shapes: ShapeFileHelper; property var mavlink: MAVLink;"
                           " property var geo: KVXGeoHelper }";
    const std::unique_ptr<QObject> first = create(qml);
    QVERIFY(first);
    // The property name is the failure message. These checks also give the address comparisons
    // below non-null pointers on the first engine's side.
    for (const char* name : { "shapes", "mavlink", "geo" }) {
        QVERIFY2(first->property(name).value<QObject*>(), name);
    }
    QQmlEngine otherEngine;
    QQmlComponent component(&otherEngine);
    component.setData(qml, QUrl());
    const std::unique_ptr<QObject> other(component.create());
    QVERIFY(other);
    // A new shape-file helper and MAVLink object per engine; one geographic helper for all.
    QVERIFY(other->property("shapes").value<QObject*>() != first->property("shapes").value<QObject*>());
    QVERIFY(other->property("mavlink").value<QObject*>() != first->property("mavlink").value<QObject*>());
    // The first pointer is known to be non-null from the loop, so equality here means one shared
    // object.
    QCOMPARE(other->property("geo").value<QObject*>(), first->property("geo").value<QObject*>());
}

// This main creates no application object, which leaves init() free to build its own for each
// test.
QTEST_APPLESS_MAIN(tst_QmlSupportTypes)
#include "tst_QmlSupportTypes.moc"
