// The problem list of the health and arming check report in a real QML engine, offscreen: rows
// coloured by severity, descriptions on demand, and the link rules (parameter links handed to the
// host, https links opened only after the operator agrees, other links never followed).

#include "EventFormatter.h"
#include "EventParser.h"
#include "EventsTestMetadata.h"
#include "HealthAndArmingCheckProblem.h"
#include "HealthAndArmingCheckReport.h"
#include "HealthResults.h"
#include "KVXApplication.h"
#include "KVXPalette.h"
#include "KVXTestApp.h"
#include "ParsedEvent.h"
#include "QmlObjectListModel.h"

#include <nlohmann/json.hpp>

#include <QtGui/QDesktopServices>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using namespace EventsTest;

// Takes the URLs the list would hand to the browser.
class UrlRecorder : public QObject
{
    Q_OBJECT

public slots:
    // Has to be a slot: QDesktopServices::setUrlHandler() is given the name openUrl and calls it
    // through the meta-object system.
    void openUrl(const QUrl& url) { urls << url; }

public:
    // In order of arrival. init() clears it, so an empty list means that the current test opened
    // nothing.
    QList<QUrl> urls;
};

// The application, the parser and the URL handlers are set up once; the report, engine and window
// are built anew for each test and data row. Most tests fill the report with _completeReport(),
// then find the drawn items through _rows() and _child() and check their properties.
class tst_HealthAndArmingCheckList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void rowsFollowTheReport();
    void descriptionOnDemand();
    void links_data();
    void links();
    void externalLinkOpensAfterConfirmation();

private:
    void _completeReport();
    QList<QQuickItem*> _rows() const;
    QQuickItem* _child(QQuickItem* row, const char* name) const;

    // Declared before _app so that it is destroyed after it: a Qt application refers to argc and
    // argv for its whole life.
    std::unique_ptr<TestArguments> _args;
    std::unique_ptr<KVXApplication> _app;
    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<QObject> _window;
    std::unique_ptr<HealthAndArmingCheckReport> _report;
    events::parser::EventParser _parser;
    UrlRecorder _browser;
    // Not owned: it belongs to the QML tree under _window and is valid from init() until
    // cleanup().
    QObject* _list = nullptr;
};

void tst_HealthAndArmingCheckList::initTestCase()
{
    useTestRuntimeDirectory();
    useTestCredentialStore();
    // Set before the application exists, so that its setup already gets Qt's test locations and
    // not the user's.
    QStandardPaths::setTestModeEnabled(true);
    _args = std::make_unique<TestArguments>();
    _app = std::make_unique<KVXApplication>(_args->argc, _args->argv(), true);
    _app->setUp();
    QVERIFY(_parser.loadJson(nlohmann::json::parse(autopilotMetadata())));
    // Texts now come out as HTML, with special characters escaped and parameters as links, which
    // the expected strings below rely on.
    events::parser::installHtmlFormatters(_parser.formatters());
    // http and file are taken over too, although such links must not be followed: one opened by
    // mistake is recorded and starts no real program.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &_browser, "openUrl");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &_browser, "openUrl");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &_browser, "openUrl");
}

void tst_HealthAndArmingCheckList::cleanupTestCase()
{
    // The handlers point at the member _browser, so they are removed before the test object goes.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // The application goes first, since it still refers to the arguments.
    _app.reset();
    _args.reset();
}

void tst_HealthAndArmingCheckList::init()
{
    failOnUnexpectedWarnings();
    _browser.urls.clear();
    _report = std::make_unique<HealthAndArmingCheckReport>();
    _engine = std::make_unique<QQmlEngine>();
    // The import of Korvane.Controls in the document below is resolved under this resource path.
    _engine->addImportPath(QStringLiteral("qrc:/qml"));
    QQmlComponent component(_engine.get());
    // The window hands out the list as a property, so the test can reach it without searching the
    // tree.
    component.setData("import QtQuick\nimport QtQuick.Window\nimport Korvane.Controls\n"
                      "Window { visible: true; width: 500; height: 400; property Item list: _list\n"
                      "    HealthAndArmingCheckList { id: _list; width: parent.width } }",
        QUrl());
    // A failed import or a syntax error shows up here with its text, before create() would return
    // null.
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    _window.reset(component.create());
    QVERIFY(_window);
    _list = _window->property("list").value<QObject*>();
    _list->setProperty("report", QVariant::fromValue<QObject*>(_report.get()));
}

void tst_HealthAndArmingCheckList::cleanup()
{
    // Order matters: the items go before the engine that runs their bindings, and the report goes
    // last because the list refers to it.
    _window.reset();
    _engine.reset();
    _report.reset();
}

void tst_HealthAndArmingCheckList::_completeReport()
{
    events::HealthResults results;
    const auto feed = [&](uint32_t id, const Arguments& arguments, uint8_t logLevels) {
        // parseEvent() returns null for an id without a definition, so the ids fed here must exist
        // in autopilotMetadata().
        results.processEvent(*_parser.parseEvent(arguments.record(id, logLevels)));
    };
    // The arming summary opens the report and the health summary closes it, so the three checks
    // have to come in between.
    feed(armingSummaryEvent, armingSummary(0, gpsBit, 0, 0b0011, 0b1111), 6);
    // The mask 0b1000 means mode group 3 alone, the group handed to update() below. With another
    // group there, these problems would not be listed.
    feed(gpsCheckEvent, check(0b1000, 0), 3);
    feed(baroHealthEvent, check(0b1000, 1), 4);
    feed(noticeCheckEvent, check(0b1000, 0), 6);
    feed(healthSummaryEvent, healthSummary(0, gpsBit, 0, 0), 6);
    _report->update(1, results, 3);
}

namespace {

// Repeater rows are the list's child items, not its QObject children.
void collectItems(QQuickItem* item, const QString& name, QList<QQuickItem*>& found)
{
    for (QQuickItem* const child : item->childItems()) {
        if (child->objectName() == name) {
            found << child;
        }
        // The search also goes on below a match, so nested items of the same name are found as
        // well.
        collectItems(child, name, found);
    }
}

} // namespace

QList<QQuickItem*> tst_HealthAndArmingCheckList::_rows() const
{
    QList<QQuickItem*> rows;
    collectItems(qobject_cast<QQuickItem*>(_list), QStringLiteral("problem"), rows);
    // The order of child items need not be the order on screen, so rows are sorted by y, topmost
    // first. As y is relative to the parent, this suits rows under one parent.
    std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
    return rows;
}

QQuickItem* tst_HealthAndArmingCheckList::_child(QQuickItem* row, const char* name) const
{
    QList<QQuickItem*> found;
    collectItems(row, QLatin1String(name), found);
    // value(0) gives a null pointer when nothing matches, so a test waits for the rows before it
    // asks for their parts.
    return found.value(0);
}

void tst_HealthAndArmingCheckList::rowsFollowTheReport()
{
    QVERIFY(!_list->property("visible").toBool()); // not supported yet
    _completeReport();
    QVERIFY(_list->property("visible").toBool());

    // Rows may appear a little after the report changes, so the count is polled before the items
    // are read.
    QTRY_COMPARE(_rows().count(), 3);
    const QList<QQuickItem*> rows = _rows();
    KVXPalette palette;
    QCOMPARE(_child(rows[0], "message")->property("text").toString(), QStringLiteral("No GPS  &amp; more"));
    // Log level 3 gives red, 4 orange and 6 the normal text colour. The expected colours are read
    // from the palette, so a changed theme does not break the test.
    QCOMPARE(_child(rows[0], "message")->property("color").value<QColor>(), palette.colorRed());
    QCOMPARE(_child(rows[1], "message")->property("color").value<QColor>(), palette.colorOrange());
    QCOMPARE(_child(rows[2], "message")->property("color").value<QColor>(), palette.text());

    // A mode group without problems empties the list and hides it.
    _report->update(1, events::HealthResults(), 0);
    QTRY_COMPARE(_rows().count(), 0);
    QVERIFY(!_list->property("visible").toBool());
}

void tst_HealthAndArmingCheckList::descriptionOnDemand()
{
    _completeReport();
    QTRY_COMPARE(_rows().count(), 3);
    QQuickItem* const description = _child(_rows()[0], "description");
    QVERIFY(!description->isVisible());
    // Entry 0 of the model and the topmost row are the same problem.
    auto* const problem = _report->problemsForCurrentMode()->objectAt<HealthAndArmingCheckProblem*>(0);
    // A mouse click on the window, 2 pixels inside the message, so the row's own click handling is
    // tested too.
    QTest::mouseClick(qobject_cast<QQuickWindow*>(_window.get()), Qt::LeftButton, Qt::KeyboardModifiers(),
        _child(_rows()[0], "message")->mapToScene(QPointF(2, 2)).toPoint());
    QTRY_VERIFY(problem->expanded());
    QTRY_VERIFY(description->isVisible());
    QCOMPARE(description->property("text").toString(),
        QStringLiteral("Wait for a fix.<br/>Or set <a href=\"param://COM_ARM_WO_GPS\">COM_ARM_WO_GPS</a>."));
    // Without a description there is nothing to show.
    _report->problemsForCurrentMode()->objectAt<HealthAndArmingCheckProblem*>(1)->setExpanded(true);
    QVERIFY(!_child(_rows()[1], "description")->isVisible());
}

void tst_HealthAndArmingCheckList::links_data()
{
    QTest::addColumn<QString>("link");
    // An empty parameter means that no parameter signal is expected; asks says whether the
    // confirmation has to appear.
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<bool>("asks");

    QTest::newRow("parameter") << "param://COM_ARM_WO_GPS"
                               << "COM_ARM_WO_GPS" << false;
    QTest::newRow("https asks first") << "https://docs.example.org/arming"
                                      << "" << true;
    QTest::newRow("plain http never followed") << "http://docs.example.org"
                                               << "" << false;
    QTest::newRow("file never followed") << "file:///etc/passwd"
                                         << "" << false;
}

void tst_HealthAndArmingCheckList::links()
{
    QFETCH(QString, link);
    QFETCH(QString, parameter);
    QFETCH(bool, asks);

    _completeReport();
    QTRY_COMPARE(_rows().count(), 3);
    // The signal is declared in QML and _list is a plain QObject here, so the spy needs the string
    // form.
    QSignalSpy parameterLinks(_list, SIGNAL(parameterLinkActivated(QString)));
    if (!parameter.isEmpty()) {
        // The list opens the parameter's editor; the offline-editing vehicle has no such parameter,
        // which is reported.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Missing parameter: 1:%1").arg(parameter)));
    }
    // As the rich text of a description reports a click on one of its links.
    QQuickItem* const description = _child(_rows()[0], "description");
    // Emitting the item's own signal keeps the test independent of where the link is drawn.
    QVERIFY(QMetaObject::invokeMethod(description, "linkActivated", Q_ARG(QString, link)));

    QCOMPARE(parameterLinks.count(), parameter.isEmpty() ? 0 : 1);
    if (!parameter.isEmpty()) {
        QCOMPARE(parameterLinks.first().first().toString(), parameter);
    }
    // The dialog is found as a QObject child, unlike the rows, which are reached as child items.
    QObject* const confirm = _list->findChild<QObject*>(QStringLiteral("confirmLink"));
    QVERIFY(confirm);
    // Either property counts, so a dialog that is still opening is noticed as well.
    QCOMPARE(confirm->property("opened").toBool() || confirm->property("visible").toBool(), asks);
    // Holds for the https row too: the question is open, but nothing has gone out yet.
    QVERIFY(_browser.urls.isEmpty());
}

void tst_HealthAndArmingCheckList::externalLinkOpensAfterConfirmation()
{
    QObject* const confirm = _list->findChild<QObject*>(QStringLiteral("confirmLink"));
    // Called directly, so no report is needed. Untyped parameters of a QML function are QVariants,
    // and the argument has to be passed as one for the call to match.
    QVERIFY(
        QMetaObject::invokeMethod(_list, "openLink", Q_ARG(QVariant, QStringLiteral("https://docs.example.org/a"))));
    QTRY_VERIFY(confirm->property("visible").toBool());
    QVERIFY(QMetaObject::invokeMethod(confirm, "reject"));
    QTRY_VERIFY(!confirm->property("visible").toBool());
    QVERIFY(_browser.urls.isEmpty());

    // A different address from the rejected one, so the single recorded URL shows which of the two
    // was opened.
    QVERIFY(
        QMetaObject::invokeMethod(_list, "openLink", Q_ARG(QVariant, QStringLiteral("https://docs.example.org/b"))));
    QTRY_VERIFY(confirm->property("visible").toBool());
    QVERIFY(QMetaObject::invokeMethod(confirm, "accept"));
    QTRY_COMPARE(_browser.urls.count(), 1);
    QCOMPARE(_browser.urls.first(), QUrl(QStringLiteral("https://docs.example.org/b")));
}

// initTestCase() creates the application itself. The other QtTest mains would create one first,
// and a process can have only one at a time.
QTEST_APPLESS_MAIN(tst_HealthAndArmingCheckList)
#include "tst_HealthAndArmingCheckList.moc"
