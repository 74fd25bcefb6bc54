// The tool bar and instrument pages that the firmware plugins and the core plugin name, collected at
// run time from the plugins themselves: each resolves to a page that loads in the application's QML
// set-up without a warning. The firmware pages that vehicle setup brings are listed as expected to
// be missing; until they exist the common page they extend stands in (or nothing, where there is
// none), and the list fails as soon as one of them arrives, so that it is kept current.

#include "FirmwarePlugin.h"
#include "FirmwarePluginManager.h"
#include "IndicatorPageResolver.h"
#include "KVXApplication.h"
#include "KVXCorePlugin.h"
#include "KVXTestApp.h"
#include "LinkManager.h"
#include "AppSettings.h"
#include "Fact.h"
#include "SettingsManager.h"
#include "MultiVehicleManager.h"

#include <QtCore/QSet>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QUdpSocket>
#include <QtQml/QQmlEngine>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>
#include <QtTest/QTest>

#include <memory>

namespace {

// The pages the firmware-specific setup brings, with the page that stands in for each meanwhile
// (empty: none, the tool bar leaves the indicator out).
const QList<QPair<QString, QString>> expectedMissing = {
    { "qrc:/PX4/Indicators/PX4FlightModeIndicator.qml", "qrc:/qml/Korvane/Controls/FlightModeIndicator.qml" },
    { "qrc:/PX4/Indicators/PX4BatteryIndicator.qml", "qrc:/qml/Korvane/Controls/BatteryIndicator.qml" },
    { "qrc:/PX4/Indicators/PX4MainStatusIndicatorContentItem.qml",
        "qrc:/qml/Korvane/Controls/MainStatusIndicatorContentItem.qml" },
    { "qrc:/APM/Indicators/APMFlightModeIndicator.qml", "qrc:/qml/Korvane/Controls/FlightModeIndicator.qml" },
    { "qrc:/APM/Indicators/APMBatteryIndicator.qml", "qrc:/qml/Korvane/Controls/BatteryIndicator.qml" },
    { "qrc:/APM/Indicators/APMMainStatusIndicatorContentItem.qml",
        "qrc:/qml/Korvane/Controls/MainStatusIndicatorContentItem.qml" },
};

struct PluginCase {
    const char* name;
    int autopilot;
    int vehicleType;
};

// Generic, PX4 and the four ArduPilot firmwares (MAV_AUTOPILOT, MAV_TYPE).
const PluginCase pluginCases[] = {
    { "generic", 0, 2 },
    { "PX4", 12, 2 },
    { "ArduCopter", 3, 2 },
    { "ArduPlane", 3, 1 },
    { "ArduRover", 3, 10 },
    { "ArduSub", 3, 12 },
};

} // namespace

class tst_IndicatorPageResolver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void resolve_data();
    void resolve();
    void resolveAllDropsMissingPages();
    void supportForwardingIndicatorFollowsForwarding();
    void namedPagesLoad_data();
    void namedPagesLoad();

private:
    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<TestArguments> _args;
    std::unique_ptr<KVXApplication> _app;
    std::unique_ptr<QQuickView> _view;
};

void tst_IndicatorPageResolver::initTestCase()
{
    useTestRuntimeDirectory();
    useTestCredentialStore();
    QStandardPaths::setTestModeEnabled(true);
    _dir = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _dir->path());
    _args = std::make_unique<TestArguments>();
    _app = std::make_unique<KVXApplication>(_args->argc, _args->argv(), true);
    _app->setUp();
    _view = std::make_unique<QQuickView>();
    _view->engine()->addImportPath(QStringLiteral("qrc:/qml"));
    _view->resize(1280, 800);
}

void tst_IndicatorPageResolver::cleanupTestCase()
{
    _view.reset();
    _app->tearDown();
    _app.reset();
    _args.reset();
    _dir.reset();
}

void tst_IndicatorPageResolver::init()
{
    failOnUnexpectedWarnings();
}

void tst_IndicatorPageResolver::resolve_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("page");

    QTest::newRow("common page") << "qrc:/toolbar/MessageIndicator.qml" << "qrc:/toolbar/MessageIndicator.qml";
    QTest::newRow("controls page") << "qrc:/qml/Korvane/Controls/FlightModeIndicator.qml"
                                   << "qrc:/qml/Korvane/Controls/FlightModeIndicator.qml";
    for (const auto& missing : expectedMissing) {
        QTest::newRow(qPrintable(QStringLiteral("missing %1").arg(missing.first))) << missing.first << missing.second;
    }
    QTest::newRow("unknown firmware page") << "qrc:/PX4/Indicators/PX4Unknown.qml" << "";
    QTest::newRow("outside the resources") << "file:///tmp/MyIndicator.qml" << "file:///tmp/MyIndicator.qml";
    QTest::newRow("empty") << "" << "";
}

void tst_IndicatorPageResolver::resolve()
{
    QFETCH(QString, url);
    QFETCH(QString, page);
    QCOMPARE(IndicatorPageResolver::resolve(QUrl(url)), QUrl(page));
}

void tst_IndicatorPageResolver::resolveAllDropsMissingPages()
{
    const QVariantList pages = IndicatorPageResolver::resolveAll({ QUrl(QStringLiteral("qrc:/toolbar/NoSuchIndicator.qml")),
        QUrl(QStringLiteral("qrc:/PX4/Indicators/PX4BatteryIndicator.qml")),
        QUrl(QStringLiteral("qrc:/toolbar/LinkIndicator.qml")) });
    QCOMPARE(pages, QVariantList({ QUrl(QStringLiteral("qrc:/qml/Korvane/Controls/BatteryIndicator.qml")),
                        QUrl(QStringLiteral("qrc:/toolbar/LinkIndicator.qml")) }));
}

void tst_IndicatorPageResolver::supportForwardingIndicatorFollowsForwarding()
{
    QQmlComponent component(_view->engine(), QUrl(QStringLiteral("qrc:/toolbar/APMSupportForwardingIndicator.qml")));
    std::unique_ptr<QObject> page(component.create());
    QVERIFY2(page, qPrintable(component.errorString()));
    QVERIFY(!page->property("showIndicator").toBool());

    // The support server here is a socket of the test's own.
    QUdpSocket server;
    QVERIFY(server.bind(QHostAddress::LocalHost, 0));
    SettingsManager::instance()->appSettings()->forwardMavlinkAPMSupportHostName()->setRawValue(
        QStringLiteral("127.0.0.1:%1").arg(server.localPort()));
    LinkManager::instance()->createMavlinkForwardingSupportLink();
    QTRY_VERIFY(page->property("showIndicator").toBool());
    QVERIFY(page->property("visible").toBool());
}

void tst_IndicatorPageResolver::namedPagesLoad_data()
{
    QTest::addColumn<QString>("url");

    // Collected from the plugins, each page once.
    QStringList urls;
    auto add = [&urls](const QVariant& url) {
        const QString text = url.toUrl().toString();
        if (!text.isEmpty() && !urls.contains(text)) {
            urls.append(text);
        }
    };
    Vehicle* offline = MultiVehicleManager::instance()->offlineEditingVehicle();
    for (const PluginCase& pluginCase : pluginCases) {
        FirmwarePlugin* plugin
            = FirmwarePluginManager::instance()->pluginForVehicle(pluginCase.autopilot, pluginCase.vehicleType);
        for (const QVariant& url : plugin->toolIndicators(offline)) {
            add(url);
        }
        for (const QVariant& url : plugin->modeIndicators(offline)) {
            add(url);
        }
        add(plugin->mainStatusIndicatorContentItem(offline));
    }
    for (const QVariant& url : KVXCorePlugin::instance()->toolBarIndicators()) {
        add(url);
    }
    for (const char* instrument : { "qrc:/qml/IntegratedCompassAttitude.qml", "qrc:/qml/HorizontalCompassAttitude.qml",
             "qrc:/qml/VerticalCompassAttitude.qml" }) {
        add(QUrl(QLatin1String(instrument)));
    }
    // The common main status page, which stands in for the firmware pages.
    add(QUrl(QStringLiteral("qrc:/qml/Korvane/Controls/MainStatusIndicatorContentItem.qml")));
    for (const QString& url : urls) {
        QTest::newRow(qPrintable(url)) << url;
    }
}

void tst_IndicatorPageResolver::namedPagesLoad()
{
    QFETCH(QString, url);
    for (const auto& missing : expectedMissing) {
        if (missing.first == url) {
            QVERIFY2(!IndicatorPageResolver::exists(QUrl(url)),
                "the page exists now: take it off the expected-missing list");
            QCOMPARE(IndicatorPageResolver::resolve(QUrl(url)), QUrl(missing.second));
            return;
        }
    }
    QVERIFY2(IndicatorPageResolver::exists(QUrl(url)), qPrintable(url));
    QQmlComponent component(_view->engine(), QUrl(url));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto* item = qobject_cast<QQuickItem*>(object.get());
    QVERIFY(item);
    item->setParentItem(_view->contentItem());
    // A turn of the event loop for what the page does once it is shown.
    QCoreApplication::processEvents();
}

QTEST_APPLESS_MAIN(tst_IndicatorPageResolver)
#include "tst_IndicatorPageResolver.moc"
