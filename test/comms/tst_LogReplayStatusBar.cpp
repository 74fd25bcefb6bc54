// The log replay bar and the link editor's log file page, loaded from the sources into a real QML
// engine offscreen, driving a real replay link.

#include "CommsTestHelpers.h"
#include "Fact.h"
#include "FlyViewSettings.h"
#include "KvxTestPath.h"
#include "LinkManager.h"
#include "LogReplayConfiguration.h"
#include "LogReplayLink.h"
#include "LogReplayLinkController.h"
#include "MAVLinkProtocol.h"
#include "QmlSupportTypes.h"
#include "TlogFixture.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Stands in for the vehicle the window hands the bar.
class FakeVehicle : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void closeVehicle() { closed++; }
    int closed = 0;
};

// Drives the bar and the settings page through their QML object names, properties, signals and
// functions, as an operator's clicks would. Each test gets a new window, engine and save folder
// from init(), while the link manager, the protocol object and the settings live for the whole
// process. So init() also sets the shared values back, and cleanup() takes down the links a replay
// left behind.
class tst_LogReplayStatusBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void unboundBarOffersLoading();
    void boundBarFollowsTheLink();
    void activeVehicleRefusesLoading();
    void closeHidesTheBar();
    void chosenFileReachesTheReplay_data();
    void chosenFileReachesTheReplay();
    void settingsPageEditsTheFile();
    void settingsPageBrowsesForTheFile();

private:
    QObject* _bar() const { return _window ? _window->findChild<QObject*>(QStringLiteral("bar")) : nullptr; }
    // Finds an object by its objectName at any depth below the window, or returns null when there
    // is none yet. The window itself is not checked, so this may be called only after init() has
    // succeeded.
    QObject* _child(const char* name) const { return _window->findChild<QObject*>(QLatin1String(name)); }
    // Reads the property anew at each call, so a test sees the controller the bar holds at that
    // moment.
    LogReplayLinkController* _controller() const
    {
        return qvariant_cast<LogReplayLinkController*>(_bar()->property("controller"));
    }

    // This factory and the vehicle count below are installed by address for the whole process. As
    // members they last as long as the test object, longer than any single test.
    TestLinkFactory _factory;
    FakeVehicleSource _vehicles;
    std::unique_ptr<QTemporaryDir> _saveDir;
    std::unique_ptr<RecordingAppBackend> _app;
    // The window is built by this engine and must go first. Members are destroyed in reverse
    // order, which gives that, and cleanup() resets them in the same order.
    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<QQuickWindow> _window;
    // Belongs to the settings manager, not to this class. It is one fact shared by all tests, so a
    // value written in one test is still there in the next until init() sets it to true.
    Fact* _showSetting = nullptr;
};

void tst_LogReplayStatusBar::initTestCase()
{
    initCommsTestProcess();
    LinkFactory::install(&_factory);
    VehicleCountSource::install(&_vehicles);
    MAVLinkProtocol::instance()->init();
    LinkManager::registerQmlTypes();
    // The bar is built of the application's controls, which follow its palette and screen tools.
    registerQmlSupportTypes();
    _showSetting = SettingsManager::instance()->flyViewSettings()->showLogReplayStatusBar();
}

void tst_LogReplayStatusBar::init()
{
    _app = std::make_unique<RecordingAppBackend>();
    _saveDir = std::make_unique<QTemporaryDir>();
    CommsTest::setAppSetting(QStringLiteral("savePath"), _saveDir->path());
    _vehicles.count = 0;
    // unboundBarOffersLoading() and closeHidesTheBar() both leave the setting at false, which
    // would hide the bar in whichever test follows.
    _showSetting->setRawValue(true);

    _engine = std::make_unique<QQmlEngine>();
    _engine->addImportPath(QStringLiteral("qrc:/qml"));
    QQmlComponent component(_engine.get());
    // The text comes from the string; the URL serves as its base. With a base inside the QML
    // source folder, LogReplayStatusBar is found as a neighbouring file, without an import of its
    // own.
    component.setData("import QtQuick\nimport QtQuick.Window\n"
                      "Window { width: 900; height: 100\n"
                      "  LogReplayStatusBar { objectName: 'bar'; width: parent.width } }",
        QUrl::fromLocalFile(kvxTestPath(KVX_QML_DIR "/Window.qml")));
    // The pointer is null both when the QML fails to build and when its root is not a window; the
    // check below then prints what the component reported.
    _window.reset(qobject_cast<QQuickWindow*>(component.create()));
    QVERIFY2(_window, qPrintable(component.errorString()));
    QObject* bar = _bar();
    QVERIFY(bar);
    bar->setProperty("linkManager", QVariant::fromValue<QObject*>(LinkManager::instance()));
    bar->setProperty("showSetting", QVariant::fromValue<QObject*>(_showSetting));
    // The same Telemetry folder that the tests give the recorder, and the one the file dialog is
    // expected to open in.
    bar->setProperty("telemetrySavePath", _saveDir->path() + QStringLiteral("/Telemetry"));
}

// Takes things down from the outside in: first the window and its engine, so that no QML reacts
// any more, then the links, and at the end the logs and the application backend.
void tst_LogReplayStatusBar::cleanup()
{
    _window.reset();
    _engine.reset();
    // A copy of the list, so links may leave the manager's own list while the loop runs, and each
    // shared pointer keeps its link alive until its turn is over.
    const QList<SharedLinkInterfacePtr> links = LinkManager::instance()->links();
    for (const SharedLinkInterfacePtr& link : links) {
        // The spy is set before the link is told to disconnect, so a signal sent during that call
        // is counted as well.
        QSignalSpy disconnected(link.get(), &LinkInterface::disconnected);
        link->disconnect();
        // A link may drop at once or later. Waiting for one that has already dropped would use up
        // the whole five seconds, as no further signal would come.
        if (link->isConnected()) {
            disconnected.wait(5000);
        }
    }
    CommsTest::cleanUpLinks();
    MAVLinkProtocol::instance()->deleteTempLogFiles();
    _app.reset();
}

void tst_LogReplayStatusBar::unboundBarOffersLoading()
{
    QObject* bar = _bar();
    QVERIFY(bar->property("visible").toBool());
    QVERIFY(bar->property("height").toDouble() > 0);
    QCOMPARE(_child("playButton")->property("text").toString(), QStringLiteral("Play"));
    QVERIFY(!_child("playButton")->property("enabled").toBool());
    QVERIFY(!_child("positionSlider")->property("enabled").toBool());
    QVERIFY(_child("loadButton")->property("visible").toBool());
    QCOMPARE(_child("loadButton")->property("text").toString(), QStringLiteral("Load Telemetry Log"));
    QCOMPARE(_child("speedChoice")->property("currentText").toString(), QStringLiteral("1x"));
    QCOMPARE(_child("speedChoice")->property("count").toInt(), 7);

    // Hiding has to bring the height to zero too, so that a layout around the bar keeps no empty
    // strip for it.
    _showSetting->setRawValue(false);
    QVERIFY(!bar->property("visible").toBool());
    QCOMPARE(bar->property("height").toDouble(), 0.0);
}

// Follows one replay from start to end and into a second run, checking after each step that the
// bar shows the state of the link.
void tst_LogReplayStatusBar::boundBarFollowsTheLink()
{
    QList<QByteArray> frames;
    QList<int> gaps;
    // One gap belongs to each frame. The first is 0 and the other seven are 40, 280 in all, which
    // leaves time to look at the bar while the replay still runs.
    for (int i = 1; i <= 8; i++) {
        frames << Tlog::heartbeat(uint8_t(i));
        gaps << (i == 1 ? 0 : 40);
    }
    const QString path
        = Tlog::Recorder(_vehicles, _saveDir->path() + QStringLiteral("/Telemetry")).record(frames, gaps);
    QVERIFY(!path.isEmpty());

    QObject* bar = _bar();
    // The function belongs to the QML object and can be reached by name only. Its untyped
    // parameter arrives as a QVariant, hence the argument type.
    QMetaObject::invokeMethod(bar, "startReplay", Q_ARG(QVariant, path));
    LogReplayLinkController* controller = _controller();
    QVERIFY(controller->link());
    // The link is there as soon as startReplay returns, but playing starts later, so the text is
    // polled instead of compared once.
    QTRY_COMPARE(_child("playButton")->property("text").toString(), QStringLiteral("Pause"));
    QVERIFY(_child("playButton")->property("enabled").toBool());
    QVERIFY(_child("positionSlider")->property("enabled").toBool());
    QVERIFY(!_child("loadButton")->property("visible").toBool());

    // The speed choice writes its value.
    QObject* speed = _child("speedChoice");
    // Sending the signal stands for the operator picking the entry at index 4, the fifth of seven,
    // which has to reach the controller as a speed of 2.0.
    QMetaObject::invokeMethod(speed, "activated", Q_ARG(int, 4));
    QCOMPARE(controller->playbackSpeed(), 2.0);

    // The slider follows the reports without writing back, which would pause the replay.
    QTRY_VERIFY(_child("positionSlider")->property("value").toDouble() > 0);
    QVERIFY(controller->isPlaying());
    // The replay must still be running when this spy is set. Had the end been reported earlier,
    // the signal would be missed and the wait would time out.
    QSignalSpy atEnd(controller->link(), &LogReplayLink::playbackAtEnd);
    QVERIFY(atEnd.wait(5000));
    QTRY_COMPARE(_child("playButton")->property("text").toString(), QStringLiteral("Play"));
    QCOMPARE(_child("positionSlider")->property("value").toDouble(), 100.0);

    // A click plays again.
    QMetaObject::invokeMethod(_child("playButton"), "clicked");
    QTRY_COMPARE(_child("playButton")->property("text").toString(), QStringLiteral("Pause"));
}

// Tries the load button twice, with a vehicle and without one. The first click must give the
// message and no file dialog, the second must open the dialog.
void tst_LogReplayStatusBar::activeVehicleRefusesLoading()
{
    FakeVehicle vehicle;
    _bar()->setProperty("activeVehicle", QVariant::fromValue<QObject*>(&vehicle));
    QMetaObject::invokeMethod(_child("loadButton"), "clicked");
    QObject* message = _child("logReplayMessage");
    QVERIFY(message);
    QCOMPARE(message->property("title").toString(), QStringLiteral("Log Replay"));
    QCOMPARE(message->property("text").toString(),
        QStringLiteral("You must close all connections prior to replaying a log."));
    QVERIFY(!_child("logReplayFileDialog"));

    // An empty QVariant takes the vehicle away again, so the same button now passes the check that
    // stopped it before.
    _bar()->setProperty("activeVehicle", QVariant());
    QMetaObject::invokeMethod(_child("loadButton"), "clicked");
    QObject* dialog = _child("logReplayFileDialog");
    QVERIFY(dialog);
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("Select Telemetery Log"));
    QCOMPARE(dialog->property("nameFilters").toStringList(),
        QStringList({ QStringLiteral("Telemetry Logs (*.tlog)"), QStringLiteral("All Files (*)") }));
    QCOMPARE(dialog->property("currentFolder").toUrl(),
        QUrl::fromLocalFile(_saveDir->path() + QStringLiteral("/Telemetry")));
}

// One click has to do two things: close the vehicle, counted by the fake, and write false to the
// setting, through which the bar hides.
void tst_LogReplayStatusBar::closeHidesTheBar()
{
    FakeVehicle vehicle;
    _bar()->setProperty("activeVehicle", QVariant::fromValue<QObject*>(&vehicle));
    QMetaObject::invokeMethod(_child("closeButton"), "clicked");
    QCOMPARE(vehicle.closed, 1);
    QCOMPARE(_showSetting->rawValue().toBool(), false);
    QVERIFY(!_bar()->property("visible").toBool());
}

// The file dialog hands over a URL; the replay is started on the local path it names, the
// platform's way (a Windows drive letter has no leading slash).
void tst_LogReplayStatusBar::chosenFileReachesTheReplay_data()
{
    // A row fills either fileName or the other two columns. With a fileName the test records a
    // real file and works out url and path itself; an empty url is how it tells these rows apart.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("path");

    QTest::newRow("plain name") << QStringLiteral("flight.tlog") << QUrl() << QString();
    // These characters differ between a path and its URL: the blank becomes %20, the hash %23 and
    // the percent sign %25. Using the URL text as a path, or cutting it at the hash, would miss
    // the file.
    QTest::newRow("blanks, hash and percent") << QStringLiteral("my flight #2 100%.tlog") << QUrl() << QString();
    // Files a dialog here cannot offer: the names it would hand over on Windows.
#ifdef Q_OS_WIN
    const QString drivePath = QStringLiteral("C:/Logs/flight.tlog");
#else
    const QString drivePath = QStringLiteral("/C:/Logs/flight.tlog");
#endif
    QTest::newRow("drive letter") << QString() << QUrl(QStringLiteral("file:///C:/Logs/flight.tlog"))
                                  << QDir::toNativeSeparators(drivePath);
    // The host of the URL becomes the start of the path, so server and /share/Logs/flight.tlog
    // give //server/share/Logs/flight.tlog.
    QTest::newRow("network share") << QString() << QUrl(QStringLiteral("file://server/share/Logs/flight.tlog"))
                                   << QDir::toNativeSeparators(QStringLiteral("//server/share/Logs/flight.tlog"));
}

void tst_LogReplayStatusBar::chosenFileReachesTheReplay()
{
    QFETCH(QString, fileName);
    QFETCH(QUrl, url);
    QFETCH(QString, path);

    if (url.isEmpty()) {
        const QString recorded = Tlog::Recorder(_vehicles, _saveDir->path() + QStringLiteral("/Telemetry"))
                                     .record({ Tlog::heartbeat(1), Tlog::heartbeat(2) }, { 0, 40 });
        QVERIFY(!recorded.isEmpty());
        // The recording is renamed within its own folder, so the file under the awkward name holds
        // real frames that can be replayed further down.
        path = QFileInfo(recorded).absolutePath() + QLatin1Char('/') + fileName;
        QVERIFY(QFile::rename(recorded, path));
        url = QUrl::fromLocalFile(path);

        QMetaObject::invokeMethod(_child("loadButton"), "clicked");
        QObject* dialog = _child("logReplayFileDialog");
        QVERIFY(dialog);
        // setProperty returns false for a property the object does not declare, so this also shows
        // that the dialog really has a selectedFile.
        QVERIFY(dialog->setProperty("selectedFile", url));
        QCOMPARE(dialog->property("selectedFile").toUrl(), url);
        // As the dialog reports the operator's choice (its accept() would take the choice from its
        // own file list).
        QVERIFY(QMetaObject::invokeMethod(dialog, "accepted"));
    } else {
        // No such file here: the replay reports it, as for any file that cannot be opened.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error: .*Unable to open log file")));
        QVERIFY(QMetaObject::invokeMethod(_bar(), "replayChosenFile", Q_ARG(QVariant, url)));
    }

    const QList<SharedLinkConfigurationPtr>& configurations = LinkManager::instance()->configurations();
    QVERIFY(!configurations.isEmpty());
    // The replay adds its configuration to the end of the manager's list, so the last entry is the
    // one made for the chosen file.
    auto* config = qobject_cast<LogReplayConfiguration*>(configurations.last().get());
    QVERIFY(config);
    QCOMPARE(config->filename(), QDir::toNativeSeparators(path));
    if (fileName.isEmpty()) {
        // The failure is reported later, through the event loop. Exactly one message may arrive,
        // and it has to name the file.
        QTRY_COMPARE(_app->messages.size(), 1);
        QVERIFY(_app->messages.first().contains(config->filename()));
    } else {
        // Its frames come back to this thread through the event loop, so none has been missed yet.
        LogReplayLink* link = _controller()->link();
        QVERIFY(link);
        QSignalSpy frames(link, &LinkInterface::bytesReceived);
        QVERIFY(frames.wait(5000));
    }
}

void tst_LogReplayStatusBar::settingsPageEditsTheFile()
{
    QQmlComponent component(_engine.get(), QUrl::fromLocalFile(kvxTestPath(KVX_QML_DIR "/LogReplaySettings.qml")));
    // Declared before the page that points to it, so it is destroyed after the page.
    LogReplayConfiguration config(QStringLiteral("Replay"));
    config.setFilename(QStringLiteral("/logs/old.tlog"));
    // The initial properties are set before the page is completed, so its fields can read the
    // configuration while they are being built.
    std::unique_ptr<QObject> page(component.createWithInitialProperties(
        { { QStringLiteral("subEditConfig"), QVariant::fromValue<QObject*>(&config) } }));
    QVERIFY2(page, qPrintable(component.errorString()));
    QObject* field = page->findChild<QObject*>(QStringLiteral("logField"));
    QVERIFY(field);
    QCOMPARE(field->property("text").toString(), QStringLiteral("/logs/old.tlog"));
    QCOMPARE(page->findChild<QObject*>(QStringLiteral("browseButton"))->property("text").toString(),
        QStringLiteral("Browse"));
    field->setProperty("text", QStringLiteral("/logs/new.tlog"));
    // Typing changes the field alone. The configuration keeps the old name until saveSettings
    // runs, so an edit can still be dropped.
    QCOMPARE(config.filename(), QStringLiteral("/logs/old.tlog"));
    QMetaObject::invokeMethod(page.get(), "saveSettings");
    QCOMPARE(config.filename(), QStringLiteral("/logs/new.tlog"));
}

void tst_LogReplayStatusBar::settingsPageBrowsesForTheFile()
{
    QQmlComponent component(_engine.get(), QUrl::fromLocalFile(kvxTestPath(KVX_QML_DIR "/LogReplaySettings.qml")));
    LogReplayConfiguration config(QStringLiteral("Replay"));
    const QString folder = _saveDir->path() + QStringLiteral("/Telemetry");
    std::unique_ptr<QObject> page(component.createWithInitialProperties(
        { { QStringLiteral("subEditConfig"), QVariant::fromValue<QObject*>(&config) },
            { QStringLiteral("linkManager"), QVariant::fromValue<QObject*>(LinkManager::instance()) },
            { QStringLiteral("telemetrySavePath"), folder } }));
    QVERIFY2(page, qPrintable(component.errorString()));
    QVERIFY(QMetaObject::invokeMethod(page->findChild<QObject*>(QStringLiteral("browseButton")), "clicked"));
    QObject* dialog = page->findChild<QObject*>(QStringLiteral("logReplaySettingsFileDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(folder));
    // The URL below decodes to this: the host turns into //server, %20 into a blank and %23 into a
    // hash.
    const QString expected = QDir::toNativeSeparators(QStringLiteral("//server/Old logs/a#1.tlog"));
    // Called directly with a URL, since the share does not exist here and the dialog could not
    // offer it.
    QVERIFY(QMetaObject::invokeMethod(
        page.get(), "takeChosenFile", Q_ARG(QVariant, QUrl(QStringLiteral("file://server/Old%20logs/a%231.tlog")))));
    QCOMPARE(page->findChild<QObject*>(QStringLiteral("logField"))->property("text").toString(), expected);
    QMetaObject::invokeMethod(page.get(), "saveSettings");
    QCOMPARE(config.filename(), expected);
}

// This main creates a GUI application, which the Quick window needs.
QTEST_MAIN(tst_LogReplayStatusBar)
#include "tst_LogReplayStatusBar.moc"
