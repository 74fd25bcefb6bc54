// Closing the real main window, by its close button or by a quit request (what a termination signal
// becomes): it asks first while a plan is unsaved or a vehicle is connected or armed, Cancel keeps
// everything, and only once every question is answered do the links go down and the quit pass.

#include "FlyViewTestSupport.h"
#include "KVXApplication.h"
#include "ParameterManager.h"
#include "TestVehicleParameters.h"
#include "VehicleTerrainAltitude.h"

using FlyViewTest::VehicleConnection;

class tst_MainWindowClose : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void cancelKeepsEverything_data();
    void cancelKeepsEverything();
    // Last: the window closes for good.
    void answeredChecksCloseEverything();

private:
    enum class Way { CloseButton, QuitRequest };

    QObject* find(const QString& name) const { return FlyViewTest::find(_app.window, name); }
    QObject* planMaster() const { return find(QStringLiteral("planMasterController")); }
    void requestClose(Way way) const;
    // The close check asked now, or null.
    QObject* openCheck() const;
    void answer(QObject* dialog, const QString& button) const;
    bool forceClose() const { return _app.window->property(KVXApplication::rootWindowForceCloseProperty).toBool(); }

    FlyViewTest::App _app;
    FlyViewTest::TileServer _tiles;
    std::unique_ptr<VehicleConnection> _connection;
};

void tst_MainWindowClose::initTestCase()
{
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    QVERIFY(FlyViewTest::bootShown(_app, _tiles, QSize(1280, 800)));
    // The window's last close would end a running event loop; here the test's own go on.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void tst_MainWindowClose::cleanupTestCase()
{
    _connection.reset();
    _app.shutDown();
}

void tst_MainWindowClose::init()
{
    failOnUnexpectedWarnings();
}

void tst_MainWindowClose::cleanup()
{
    FlyViewTest::closePopups(_app.window);
    QTRY_VERIFY(!openCheck());
    if (planMaster()) {
        planMaster()->setProperty("dirty", false);
    }
    _connection.reset();
    QVERIFY(FlyViewTest::waitForNoVehicles());
}

void tst_MainWindowClose::requestClose(Way way) const
{
    if (way == Way::CloseButton) {
        // What the window manager's close button does.
        QVERIFY(QMetaObject::invokeMethod(_app.window, "close"));
    } else {
        // What QCoreApplication::quit() sends, and so what SIGTERM, SIGINT and SIGHUP become.
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    }
}

QObject* tst_MainWindowClose::openCheck() const
{
    QObject* const dialog = find(QStringLiteral("closeCheckDialog"));
    return dialog && dialog->property("opened").toBool() ? dialog : nullptr;
}

void tst_MainWindowClose::answer(QObject* dialog, const QString& button) const
{
    // The buttons live in the dialog's footer.
    QQuickItem* const footer = dialog->property("footer").value<QQuickItem*>();
    QVERIFY(footer);
    QQuickItem* target = nullptr;
    QList<QQuickItem*> pending { footer };
    while (!pending.isEmpty() && !target) {
        QQuickItem* const at = pending.takeFirst();
        if (at->objectName() == QStringLiteral("dialogButton_") + button) {
            target = at;
        }
        pending += at->childItems();
    }
    QVERIFY(target);
    FlyViewTest::settle(_app.window);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void tst_MainWindowClose::cancelKeepsEverything_data()
{
    QTest::addColumn<bool>("dirtyPlan");
    QTest::addColumn<int>("vehicle"); // 0 none, 1 connected, 2 armed, 3 connected with a write pending
    QTest::addColumn<int>("way");
    QTest::addColumn<QString>("title");

    QTest::newRow("unsaved plan, close button") << true << 0 << int(Way::CloseButton) << "Unsaved Plan";
    QTest::newRow("unsaved plan, quit") << true << 0 << int(Way::QuitRequest) << "Unsaved Plan";
    QTest::newRow("connected vehicle, close button") << false << 1 << int(Way::CloseButton) << "Connected Vehicle";
    QTest::newRow("connected vehicle, quit") << false << 1 << int(Way::QuitRequest) << "Connected Vehicle";
    QTest::newRow("armed vehicle, quit") << false << 2 << int(Way::QuitRequest) << "Armed Vehicle";
    QTest::newRow("pending parameter write, close button")
        << false << 3 << int(Way::CloseButton) << "Pending Parameter Writes";
    // Asked in turn: the plan first, Cancel there asks nothing more.
    QTest::newRow("unsaved plan and vehicle") << true << 1 << int(Way::QuitRequest) << "Unsaved Plan";
}

void tst_MainWindowClose::cancelKeepsEverything()
{
    QFETCH(bool, dirtyPlan);
    QFETCH(int, vehicle);
    QFETCH(int, way);
    QFETCH(QString, title);

    Vehicle* connected = nullptr;
    if (vehicle > 0) {
        _connection = std::make_unique<VehicleConnection>();
        _connection->vehicle.parameters().set(QStringLiteral("CLOSE_TEST"), 1.0f);
        // What the PX4 set-up pages read once the parameters are in.
        FlyViewTest::setUpPX4Parameters(_connection->vehicle.parameters());
        connected = _connection->connect(QStringLiteral("Close check link"));
        QVERIFY(connected);
        if (vehicle == 2) {
            _connection->fly();
            QTRY_VERIFY(connected->armed());
        }
        if (vehicle == 3) {
            // A write the vehicle never confirms.
            ParameterManager* const parameters = connected->parameterManager();
            parameters->refreshallParameters();
            QTRY_VERIFY(parameters->parametersReady());
            _connection->vehicle.parameters().setWritesIgnored(true);
            Fact* const fact = parameters->getParameter(-1, QStringLiteral("CLOSE_TEST"));
            QVERIFY(fact);
            fact->setRawValue(2.0f);
            QTRY_VERIFY(parameters->pendingWrites());
        }
    }
    if (dirtyPlan) {
        planMaster()->setProperty("dirty", true);
    }

    requestClose(Way(way));
    QTRY_VERIFY(openCheck());
    QObject* const dialog = openCheck();
    QCOMPARE(dialog->property("title").toString(), title);
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("close-check-") + title.toLower().replace(' ', '-')));
    // A second request while it asks brings no second question.
    requestClose(Way(way));
    FlyViewTest::settle(_app.window);
    int open = 0;
    FlyViewTest::findIf(_app.window, [&open](QObject* object) {
        open += object->objectName() == QStringLiteral("closeCheckDialog") && object->property("opened").toBool();
        return false;
    });
    QCOMPARE(open, 1);

    answer(dialog, QStringLiteral("Cancel"));
    QTRY_VERIFY(!openCheck());
    FlyViewTest::settle(_app.window);
    QVERIFY(!openCheck());
    QVERIFY(_app.window->isVisible());
    QVERIFY(!forceClose());
    QCOMPARE(planMaster()->property("dirty").toBool(), dirtyPlan);
    if (connected) {
        QCOMPARE(MultiVehicleManager::instance()->vehicles()->count(), 1);
        const QList<SharedLinkInterfacePtr> links = LinkManager::instance()->links();
        QCOMPARE(links.size(), 1);
        QVERIFY(links.first()->isConnected());
    }
}

void tst_MainWindowClose::answeredChecksCloseEverything()
{
    _connection = std::make_unique<VehicleConnection>();
    QVERIFY(_connection->connect(QStringLiteral("Close check link")));
    planMaster()->setProperty("dirty", true);

    requestClose(Way::QuitRequest);
    QTRY_VERIFY(openCheck());
    QCOMPARE(openCheck()->property("title").toString(), QStringLiteral("Unsaved Plan"));
    // Nothing goes down while the operator is still being asked.
    answer(openCheck(), QStringLiteral("OK"));
    QTRY_VERIFY(openCheck() && openCheck()->property("title").toString() == QStringLiteral("Connected Vehicle"));
    QVERIFY(!forceClose());
    QCOMPARE(LinkManager::instance()->links().size(), 1);
    QVERIFY(LinkManager::instance()->links().first()->isConnected());

    answer(openCheck(), QStringLiteral("OK"));
    QTRY_VERIFY(forceClose());
    QTRY_COMPARE(LinkManager::instance()->links().size(), 0);
    QTRY_VERIFY(!_app.window->isVisible());
    QVERIFY(FlyViewTest::waitForNoVehicles());
}

QTEST_APPLESS_MAIN(tst_MainWindowClose)
#include "tst_MainWindowClose.moc"
