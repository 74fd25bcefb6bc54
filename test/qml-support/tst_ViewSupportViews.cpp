// The view-support views in the application's QML set-up, in a window at the operator's common
// sizes: the telemetry bar over the offline-editing vehicle's values (locked and unlocked), its cell
// editor, the tool strip with a drop panel, the channel monitor fed by the vehicle's RC report and
// the "Edit Position" dialog. With KVX_SCREENSHOT_DIR set, every state is saved there as a PNG.

#include "AppSettings.h"
#include "Fact.h"
#include "KVXApplication.h"
#include "KVXTestApp.h"
#include "MultiVehicleManager.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleQmlSource.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

// Loads the QML views into a real window and checks them through their items, their properties and
// the pixels drawn. One application object, built in initTestCase, serves the whole run, while
// each test function opens its own window with _showHarness and cleanup destroys it. The other
// helpers work on that window, so _showHarness has to come first: _find and _findAll walk the item
// tree, _openDialog puts a dialog over the content and _shoot takes a picture. Input is sent as
// window events, and results that arrive later are polled with the QTRY macros.
class tst_ViewSupportViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void views_data();
    void views();
    void rangeFieldLeftEmptyKeepsItsValue_data();
    void rangeFieldLeftEmptyKeepsItsValue();
    void toolStripIconColours();

private:
    QQuickItem* _showHarness(const QSize& size);
    QQuickItem* _find(QQuickItem* root, const std::function<bool(QQuickItem*)>& match) const;
    QList<QQuickItem*> _findAll(QQuickItem* root, const std::function<bool(QQuickItem*)>& match) const;
    void _shoot(const QString& name);
    QObject* _openDialog(const QByteArray& qml, QObject* property = nullptr);

    // Holds the settings files and the icons drawn by toolStripIconColours, so it is removed after
    // the application is gone.
    std::unique_ptr<QTemporaryDir> _dir;
    // Qt refers to argc and argv for as long as the application object lives, so this is made
    // before _app and released after it.
    std::unique_ptr<TestArguments> _args;
    std::unique_ptr<KVXApplication> _app;
    std::unique_ptr<QQuickView> _view;
    // The current row tag of views(), used as the end of picture names. It keeps its last value,
    // "1280x800", for toolStripIconColours, which runs later at that size.
    QString _size;
};

void tst_ViewSupportViews::initTestCase()
{
    useTestRuntimeDirectory();
    useTestCredentialStore();
    QStandardPaths::setTestModeEnabled(true);
    _dir = std::make_unique<QTemporaryDir>();
    // Set before the application object exists, so that INI settings it opens from its constructor
    // on land in the temporary directory.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _dir->path());
    // One application object for all: Qt's animation timer outlives an application object.
    _args = std::make_unique<TestArguments>();
    _app = std::make_unique<KVXApplication>(_args->argc, _args->argv(), true);
    _app->setUp();
    MultiVehicleManager* manager = MultiVehicleManager::instance();
    QmlVehicleSource::install(new VehicleQmlSource(manager, manager));
    Vehicle* offline = manager->offlineEditingVehicle();
    // The telemetry bar shows these values; views() looks for a text starting with "42.5" to see
    // that they reach it.
    offline->altitudeRelative()->setRawValue(42.5);
    offline->groundSpeed()->setRawValue(7.25);
    offline->climbRate()->setRawValue(-1.5);
    offline->distanceToHome()->setRawValue(1234.0);
}

void tst_ViewSupportViews::cleanupTestCase()
{
    // The order is the reverse of the set-up: the application first, then the arguments it refers
    // to, then the directory.
    _app->tearDown();
    _app.reset();
    _args.reset();
    _dir.reset();
}

void tst_ViewSupportViews::init()
{
    failOnUnexpectedWarnings();
}

void tst_ViewSupportViews::cleanup()
{
    _view.reset();
    // No event loop runs between test functions, so objects waiting on deleteLater are deleted
    // here by hand. The null receiver means those of any object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Walks depth first and lists an item before its children, siblings in childItems order, so
// first() is the outermost match of the earliest branch. The children of a match are searched too,
// and nested matches count separately. The walk follows visual parents: popups sit in the window's
// overlay, so they are reached from the window's content item and not from the root object.
QList<QQuickItem*> tst_ViewSupportViews::_findAll(QQuickItem* root, const std::function<bool(QQuickItem*)>& match) const
{
    QList<QQuickItem*> found;
    if (match(root)) {
        found << root;
    }
    for (QQuickItem* child : root->childItems()) {
        found << _findAll(child, match);
    }
    return found;
}

// Gives null when nothing matches. Predicates may ask an item for a property it does not have: the
// result is an invalid QVariant, which converts to an empty text.
QQuickItem* tst_ViewSupportViews::_find(QQuickItem* root, const std::function<bool(QQuickItem*)>& match) const
{
    const QList<QQuickItem*> found = _findAll(root, match);
    return found.isEmpty() ? nullptr : found.first();
}

// The window is grabbed and checked even when no directory is set. A failed check returns from
// this function alone; it marks the test as failed, but the caller goes on. With a directory set,
// the name "fly" in the first row gives fly-1920x1080.png.
void tst_ViewSupportViews::_shoot(const QString& name)
{
    // Let bindings, layouts and popups settle before the picture.
    QCoreApplication::processEvents();
    const QImage image = _view->grabWindow();
    QVERIFY(!image.isNull());
    const QString dir = qEnvironmentVariable("KVX_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QVERIFY(image.save(QDir(dir).filePath(QStringLiteral("%1-%2.png").arg(name, _size))));
    }
}

// Opens a dialog of the Controls module over the window's content.
QObject* tst_ViewSupportViews::_openDialog(const QByteArray& qml, QObject* property)
{
    QQmlComponent component(_view->engine());
    component.setData("import QtQuick\nimport Korvane.Controls\n" + qml, QUrl());
    // Creation is split in two so that the parent and the cell data are in place before
    // completeCreate finishes the bindings and runs the Component.onCompleted handlers.
    QObject* dialog = component.beginCreate(_view->engine()->rootContext());
    if (!dialog) {
        qWarning() << component.errorString();
        return nullptr;
    }
    // Closing destroys it, as when a view creates it.
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::JavaScriptOwnership);
    dialog->setProperty("parent", QVariant::fromValue(_view->rootObject()));
    if (property) {
        dialog->setProperty("instrumentValueData", QVariant::fromValue(property));
    }
    component.completeCreate();
    // Called by name because the dialog is known here just as a QObject. The pointer returned does
    // not own the dialog and must not be used after it has closed.
    QMetaObject::invokeMethod(dialog, "open");
    return dialog;
}

void tst_ViewSupportViews::views_data()
{
    QTest::addColumn<QSize>("size");
    // The tag is also the size part of the picture names.
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("1280x800") << QSize(1280, 800);
}

// Returns the harness's root item, which belongs to _view, or null when the QML has errors or the
// window is not exposed in time.
QQuickItem* tst_ViewSupportViews::_showHarness(const QSize& size)
{
    _view = std::make_unique<QQuickView>();
    // Imports are resolved while the source loads, so the path has to be added before setSource.
    _view->engine()->addImportPath(QStringLiteral("qrc:/qml"));
    _view->setResizeMode(QQuickView::SizeRootObjectToView);
    _view->setSource(QUrl(QStringLiteral("qrc:/test/ViewSupportHarness.qml")));
    if (_view->status() != QQuickView::Ready) {
        qWarning() << _view->errors();
        return nullptr;
    }
    // The root item follows the window's size because of the resize mode set above, so this lays
    // the views out for the tested screen.
    _view->resize(size);
    _view->show();
    return QTest::qWaitForWindowExposed(_view.get()) ? _view->rootObject() : nullptr;
}

void tst_ViewSupportViews::views()
{
    QFETCH(QSize, size);
    _size = QTest::currentDataTag();
    QQuickItem* root = _showHarness(size);
    QVERIFY(root);

    // The default layout of a multirotor: three columns of two cells, showing the values.
    auto* bar = root->property("telemetryBar").value<QQuickItem*>();
    QVERIFY(bar);
    // True for an item that has the property at all, whatever it holds, which is how cells are
    // told from the items around them.
    const auto isCell = [](QQuickItem* item) { return item->property("instrumentValueData").isValid(); };
    QTRY_COMPARE(_findAll(bar, isCell).count(), 6);
    QVERIFY(_find(bar, [](QQuickItem* item) { return item->property("text").toString().startsWith("42.5"); }));
    QVERIFY(bar->width() < size.width());
    QVERIFY(bar->y() + bar->height() <= size.height());

    // The channel monitor follows the vehicle's RC report: eight rows.
    Vehicle* offline = MultiVehicleManager::instance()->offlineEditingVehicle();
    // Channels beyond the eighth stay at -1. The first eight run from 1000 in steps of 150, so the
    // last is 1000 + 7 * 150 = 2050, the text looked for below.
    QList<int> values(18, -1);
    for (int i = 0; i < 8; i++) {
        values[i] = 1000 + i * 150;
    }
    emit offline->rcChannelsChanged(8, values);
    auto* monitor = root->property("channelMonitor").value<QQuickItem*>();
    QTRY_VERIFY(_find(monitor, [](QQuickItem* item) { return item->property("text").toString() == "2050"; }));

    auto* strip = root->property("toolStrip").value<QQuickItem*>();
    QVERIFY(strip->height() <= size.height());
    _shoot(QStringLiteral("fly"));

    // Unlocked for editing, with the cell editor of the first cell open.
    bar->setProperty("settingsUnlocked", true);
    QObject* cellData = _findAll(bar, isCell).first()->property("instrumentValueData").value<QObject*>();
    QVERIFY(cellData);
    // Type 1 is the one whose editor has threshold fields, so the picture shows them. It is set to
    // 0 again once the editor is closed, before the next pictures.
    cellData->setProperty("rangeType", 1);
    QObject* editor = _openDialog("InstrumentValueEditDialog { }", cellData);
    QVERIFY(editor);
    QTRY_VERIFY(editor->property("opened").toBool());
    _shoot(QStringLiteral("cell-editor"));
    QMetaObject::invokeMethod(editor, "close");
    cellData->setProperty("rangeType", 0);

    // The drop panel of the "Actions" tool.
    QQuickItem* actionsButton = _find(strip, [](QQuickItem* item) {
        return item->property("text").toString() == QLatin1String("Actions") && item->isVisible();
    });
    QVERIFY(actionsButton);
    // The click needs window coordinates, so the button's centre is mapped out of its own
    // coordinate system.
    QTest::mouseClick(_view.get(), Qt::LeftButton, Qt::NoModifier,
        actionsButton->mapToScene(QPointF(actionsButton->width() / 2, actionsButton->height() / 2)).toPoint());
    // Searched from the window's content item, so the panel is found wherever it is parented.
    // Visibility is part of the match because the text may exist in an item that is not shown.
    QTRY_VERIFY(_find(_view->contentItem(), [](QQuickItem* item) {
        return item->property("text").toString() == QLatin1String("No vehicle connected") && item->isVisible();
    }));
    _shoot(QStringLiteral("drop-panel"));

    QObject* position = _openDialog(
        "import QtPositioning\nEditPositionDialog { coordinate: QtPositioning.coordinate(47.3977, 8.5456, 10) }");
    QVERIFY(position);
    QTRY_VERIFY(position->property("opened").toBool());
    _shoot(QStringLiteral("edit-position"));
    QMetaObject::invokeMethod(position, "close");
}

void tst_ViewSupportViews::rangeFieldLeftEmptyKeepsItsValue_data()
{
    QTest::addColumn<int>("rangeType");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("typed");
    // What the first entry of the list must be after Enter. The test starts with thresholds 10 and
    // 20 and opacities 0.5, 0.75 and 1, so an empty or unreadable entry leaves 10 or 0.5, "15" is
    // taken as it is, and an opacity of 3 is held to 1.
    QTest::addColumn<double>("kept");

    QTest::newRow("threshold emptied") << 1 << "rangeValueField" << "rangeValues" << "" << 10.0;
    QTest::newRow("threshold not a number") << 1 << "rangeValueField" << "rangeValues" << "-" << 10.0;
    QTest::newRow("threshold typed") << 1 << "rangeValueField" << "rangeValues" << "15" << 15.0;
    QTest::newRow("opacity emptied") << 2 << "rangeOpacityField" << "rangeOpacities" << "" << 0.5;
    QTest::newRow("opacity typed past one") << 2 << "rangeOpacityField" << "rangeOpacities" << "3" << 1.0;
}

// An operator who clears a row's field and moves on keeps the row's value; the field shows it again.
void tst_ViewSupportViews::rangeFieldLeftEmptyKeepsItsValue()
{
    QFETCH(int, rangeType);
    QFETCH(QString, field);
    QFETCH(QString, list);
    QFETCH(QString, typed);
    QFETCH(double, kept);

    QQuickItem* root = _showHarness(QSize(1280, 800));
    QVERIFY(root);
    auto* bar = root->property("telemetryBar").value<QQuickItem*>();
    QVERIFY(bar);
    const auto isCell = [](QQuickItem* item) { return item->property("instrumentValueData").isValid(); };
    QTRY_VERIFY(!_findAll(bar, isCell).isEmpty());
    QObject* cellData = _findAll(bar, isCell).first()->property("instrumentValueData").value<QObject*>();
    QVERIFY(cellData);
    cellData->setProperty("rangeType", rangeType);
    // Two thresholds split the scale into three ranges, hence three colours and three opacities.
    cellData->setProperty("rangeValues", QVariantList { 10.0, 20.0 });
    cellData->setProperty("rangeColors", QVariantList { QColor(Qt::green), QColor(Qt::red), QColor(Qt::blue) });
    cellData->setProperty("rangeOpacities", QVariantList { 0.5, 0.75, 1.0 });

    QObject* editor = _openDialog("InstrumentValueEditDialog { }", cellData);
    QVERIFY(editor);
    QTRY_VERIFY(editor->property("opened").toBool());
    QQuickItem* input = nullptr;
    // The search is repeated until the field is there and visible. It takes the first match, which
    // is the field of the first row, so entry 0 of the list is the one checked afterwards.
    QTRY_VERIFY((input = _find(_view->contentItem(), [&field](QQuickItem* item) {
        return item->objectName() == field && item->isVisible();
    })));

    // Clicked, emptied, then what is typed, and Enter.
    QTest::mouseClick(_view.get(), Qt::LeftButton, Qt::NoModifier,
        input->mapToScene(QPointF(input->width() / 2, input->height() / 2)).toPoint());
    // Keys go to the item with focus, so typing has to wait until the click has given it to the
    // field.
    QTRY_VERIFY(input->hasActiveFocus());
    QTest::keyClick(_view.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(_view.get(), Qt::Key_Delete);
    QTRY_COMPARE(input->property("text").toString(), QString());
    for (const QChar key : typed) {
        QTest::keyClick(_view.get(), key.toLatin1());
    }
    QTest::keyClick(_view.get(), Qt::Key_Return);

    const QVariantList values = cellData->property(list.toLatin1().constData()).toList();
    QCOMPARE(values.value(0).toDouble(), kept);
    // The neighbouring entry must be untouched: 20 for thresholds, 0.75 for opacities.
    QCOMPARE(values.value(1).toDouble(), list == QLatin1String("rangeValues") ? 20.0 : 0.75);
    // An empty text converts to 0, which is none of the expected values, so a field left blank
    // fails here.
    QTRY_COMPARE(input->property("text").toString().toDouble(), kept);
    // Gone before the window goes: the dialog destroys itself once closed.
    const QPointer<QObject> closing(editor);
    QMetaObject::invokeMethod(editor, "close");
    QTRY_VERIFY(!closing);
}

// A full-colour action keeps the colours its icon is drawn in, where every other icon takes the
// button's text colour; a bi-colour action draws its alternate icon over the main one in the second
// colour. Read from the pixels of the window.
void tst_ViewSupportViews::toolStripIconColours()
{
    QQuickItem* root = _showHarness(QSize(1280, 800));
    QVERIFY(root);
    if (_view->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        QSKIP("icons are shown untinted where the scene graph has no shader effects");
    }

    // A red square; a white left half with a white right half as its alternate.
    const auto iconFile = [this](const QString& name, const QRect& area, const QColor& colour) {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // The painter is a temporary and ends with this statement, so the drawing is finished
        // before the image is saved.
        QPainter(&image).fillRect(area, colour);
        const QString path = QDir(_dir->path()).filePath(name);
        image.save(path);
        // The same text form that the icons' source property gives below, so the two can be
        // compared directly.
        return QUrl::fromLocalFile(path).toString();
    };
    const QString red = iconFile(QStringLiteral("red.png"), QRect(0, 0, 64, 64), QColor(255, 0, 0));
    const QString left = iconFile(QStringLiteral("left.png"), QRect(0, 0, 32, 64), Qt::white);
    const QString right = iconFile(QStringLiteral("right.png"), QRect(32, 0, 32, 64), Qt::white);

    QQmlComponent component(_view->engine());
    // The three-argument arg() replaces the markers in one pass: both uses of %1 become the red
    // icon, and a percent sign in a path is not taken for a marker.
    component.setData(
        QStringLiteral("import QtQuick\nimport Korvane.Controls\nimport Korvane.Palette\n"
                       "ToolStrip {\n"
                       "    readonly property color textColour: _textPalette.text\n"
                       "    readonly property color secondColour: _textPalette.colorGreen\n"
                       "    KVXPalette { id: _textPalette }\n"
                       "    model: ToolStripActionList { model: [\n"
                       "        ToolStripAction { text: \"Plain\"; iconSource: \"%1\" },\n"
                       "        ToolStripAction { text: \"Full\"; iconSource: \"%1\"; fullColorIcon: true },\n"
                       "        ToolStripAction { text: \"Both\"; iconSource: \"%2\";\n"
                       "            alternateIconSource: \"%3\"; biColorIcon: true }\n"
                       "    ] }\n"
                       "}\n")
            .arg(red, left, right)
            .toUtf8(),
        QUrl());
    std::unique_ptr<QObject> object(component.beginCreate(_view->engine()->rootContext()));
    QVERIFY2(object, qPrintable(component.errorString()));
    auto* strip = qobject_cast<QQuickItem*>(object.get());
    // Sets the visual parent alone; the unique_ptr still owns the strip and deletes it at the end
    // of the function, before cleanup destroys the window. The high z keeps the harness's own
    // views from covering the pixels read.
    strip->setParentItem(root);
    strip->setZ(1000);
    component.completeCreate();

    // Each button's main icon, in the strip's order.
    const QList<QQuickItem*> icons = _findAll(strip, [&red, &left](QQuickItem* item) {
        const QString source = item->property("source").toUrl().toString();
        return source == red || source == left;
    });
    QCOMPARE(icons.count(), 3);
    for (QQuickItem* icon : icons) {
        QTRY_COMPARE(icon->property("status").toInt(), 1); // Image.Ready
    }
    const QColor text = strip->property("textColour").value<QColor>();
    const QColor second = strip->property("secondColour").value<QColor>();
    // With red text the plain and the full-colour icon would look the same, and with a white
    // second colour an untinted alternate would pass, so the palette must rule out both.
    QVERIFY(text != QColor(255, 0, 0) && second != QColor(Qt::white));

    // The pixel at a fraction of an icon's width, at its middle height.
    const auto pixel = [this](QQuickItem* icon, qreal x) {
        QCoreApplication::processEvents();
        const QImage image = _view->grabWindow();
        // Scene positions are in logical pixels and the grabbed image in device pixels: at a ratio
        // of 2, position 20 is read at pixel 40.
        const QPointF at = icon->mapToScene(QPointF(icon->width() * x, icon->height() / 2)) * _view->devicePixelRatio();
        return image.pixelColor(at.toPoint()).rgb();
    };
    // Compared as opaque colours: the icons are fully opaque and enabled.
    QTRY_COMPARE(pixel(icons.at(0), 0.5), text.rgb());
    QTRY_COMPARE(pixel(icons.at(1), 0.5), QColor(255, 0, 0).rgb());
    // A quarter of the width is column 16 of 64, inside the left half drawn by the main icon;
    // three quarters is column 48, inside the alternate's half.
    QTRY_COMPARE(pixel(icons.at(2), 0.25), text.rgb());
    QTRY_COMPARE(pixel(icons.at(2), 0.75), second.rgb());
    _shoot(QStringLiteral("tool-strip-colours"));
}

// The test builds its own application object, and Qt allows one at a time, so the macro must not
// create another.
QTEST_APPLESS_MAIN(tst_ViewSupportViews)
#include "tst_ViewSupportViews.moc"
