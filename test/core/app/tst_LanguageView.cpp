// The language picked on the General page, in the real main window: German shows the tool bar, the
// settings page names, the Plan view's tool strip and file panel, the Fly view's guided actions and
// their confirmation, and the message boxes in German; English brings every text back.

#include "AppSettings.h"
#include "FlyViewTestSupport.h"
#include "KVXApplication.h"
#include "SettingsManager.h"
#include "VehicleTerrainAltitude.h"

#include <QtCore/QPointer>

using FlyViewTest::VehicleConnection;

class tst_LanguageView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void germanFromTheGeneralPage();

private:
    // A visible item showing text, or null; with a name prefix, only items so named.
    QQuickItem* shown(const QString& text, const QString& namePrefix = QString()) const;
    void click(QQuickItem* target) const;
    // Picks the entry of the General page's language list by the operator's clicks.
    void chooseLanguage(const QString& entry);
    // The restart note of the run's first language change, read and answered with its OK.
    void answerRestartNote(const QString& text);

    FlyViewTest::App _app;
    FlyViewTest::TileServer _tiles;
    std::unique_ptr<VehicleConnection> _connection;
};

void tst_LanguageView::initTestCase()
{
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    QVERIFY(FlyViewTest::bootShown(_app, _tiles, QSize(1280, 800)));
    // The close asked below must not end the test's own event loop.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void tst_LanguageView::cleanupTestCase()
{
    _connection.reset();
    _app.shutDown();
}

void tst_LanguageView::init()
{
    failOnUnexpectedWarnings();
}

QQuickItem* tst_LanguageView::shown(const QString& text, const QString& namePrefix) const
{
    return qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [&](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->isVisible() && item->property("text").toString() == text
            && item->objectName().startsWith(namePrefix);
    }));
}

void tst_LanguageView::click(QQuickItem* target) const
{
    QVERIFY(target);
    FlyViewTest::settle(_app.window);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void tst_LanguageView::chooseLanguage(const QString& entry)
{
    QQuickItem* combo = nullptr;
    int index = -1;
    QTRY_VERIFY((combo = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [&](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        if (!item || !item->inherits("QQuickComboBox") || !item->isVisible()) {
            return false;
        }
        for (int at = 0; at < item->property("count").toInt(); at++) {
            QString text;
            QMetaObject::invokeMethod(item, "textAt", Q_RETURN_ARG(QString, text), Q_ARG(int, at));
            if (text == entry) {
                index = at;
                return true;
            }
        }
        return false;
    }))));
    click(combo);
    QObject* const popup = combo->property("popup").value<QObject*>();
    QVERIFY(popup);
    QTRY_VERIFY(popup->property("opened").toBool());
    QQuickItem* row = nullptr;
    QTRY_VERIFY((row = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [&entry](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        if (!item || !item->inherits("QQuickItemDelegate") || !item->isVisible()) {
            return false;
        }
        // The row's text, or that of its content item.
        QObject* const content = item->property("contentItem").value<QObject*>();
        return item->property("text").toString() == entry || (content && content->property("text").toString() == entry);
    }))));
    click(row);
    QTRY_COMPARE(combo->property("currentIndex").toInt(), index);
    QTRY_VERIFY(!popup->property("opened").toBool());
}

void tst_LanguageView::answerRestartNote(const QString& text)
{
    QObject* note = nullptr;
    QTRY_VERIFY((note = FlyViewTest::findIf(_app.window, [](QObject* object) {
        return object->inherits("QQuickDialog") && object->property("opened").toBool();
    })));
    QCOMPARE(note->property("text").toString(), text);
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("german-restart-note")));
    QQuickItem* const ok = qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [note](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        auto* const footer = note->property("footer").value<QQuickItem*>();
        return item && item->isVisible() && item->objectName() == QLatin1String("dialogButton_OK") && footer
            && footer->isAncestorOf(item);
    }));
    // The note goes away with its dialog once answered.
    const QPointer<QObject> answered(note);
    click(ok);
    QTRY_VERIFY(!answered || !answered->property("opened").toBool());
}

void tst_LanguageView::germanFromTheGeneralPage()
{
    // The settings open on General, where the language is chosen.
    click(shown(QStringLiteral("Application Settings"), QStringLiteral("viewButton_")));
    QTRY_COMPARE(_app.window->property("_currentView").toString(), QStringLiteral("settings"));
    chooseLanguage(QStringLiteral("Deutsch (German) (Partial)"));
    QTRY_COMPARE(KVXApplication::instance()->getCurrentLanguage().name(), QStringLiteral("de_DE"));
    QCOMPARE(SettingsManager::instance()->appSettings()->qLocaleLanguage()->rawValue().toInt(), int(QLocale::German));
    // The note already speaks the language it asks to restart for.
    answerRestartNote(QStringLiteral("Die Anwendung neu starten, damit die Änderungen wirksam werden."));

    // The settings page names and the tool bar.
    QTRY_VERIFY(shown(QStringLiteral("Allgemein")));
    // The page shown stays marked under its new name.
    QVERIFY(
        shown(QStringLiteral("Allgemein"), QStringLiteral("settingsPageButton_"))->property("showHighlight").toBool());
    QVERIFY(shown(QStringLiteral("Flugansicht")));
    QVERIFY(shown(QStringLiteral("Verbindungen")));
    QCOMPARE(FlyViewTest::findItem(_app.window, QStringLiteral("linkStatus"))->property("text").toString(),
        QStringLiteral("Getrennt"));
    QVERIFY(shown(QStringLiteral("Fliegen"), QStringLiteral("viewButton_")));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("german-settings")));

    // The Plan view's tool strip and file panel.
    click(shown(QStringLiteral("Planen"), QStringLiteral("viewButton_")));
    QTRY_COMPARE(_app.window->property("_currentView").toString(), QStringLiteral("plan"));
    QTRY_VERIFY(shown(QStringLiteral("Wegpunkt")));
    QVERIFY(shown(QStringLiteral("Muster")));
    click(shown(QStringLiteral("Datei")));
    QTRY_VERIFY(shown(QStringLiteral("Öffnen...")));
    QVERIFY(shown(QStringLiteral("Speichern unter...")));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("german-plan-file-panel")));
    FlyViewTest::closePopups(_app.window);
    // Its tool bar, where Exit Plan goes back.
    click(shown(QStringLiteral("\u00d7  Planung beenden"), QStringLiteral("exitPlanButton")));
    QTRY_COMPARE(_app.window->property("_currentView").toString(), QStringLiteral("fly"));

    // The Fly view's guided actions and their confirmation, with a vehicle on the ground.
    _connection = std::make_unique<VehicleConnection>();
    QVERIFY(_connection->connect(QStringLiteral("Language link")));
    QQuickItem* takeoff = nullptr;
    QTRY_VERIFY((takeoff = shown(QStringLiteral("Starten"))));
    click(takeoff);
    QTRY_VERIFY(shown(QStringLiteral("Starten"), QStringLiteral("guidedActionTitle")));
    QVERIFY(shown(QStringLiteral("Vom Boden starten und Position halten.")));
    QVERIFY(shown(QStringLiteral("Abbrechen"), QStringLiteral("guidedActionCancel")));
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("german-guided-takeoff")));
    click(shown(QStringLiteral("Abbrechen"), QStringLiteral("guidedActionCancel")));
    QTRY_VERIFY(!shown(QStringLiteral("Starten"), QStringLiteral("guidedActionTitle")));

    // A message box: the close asks first while a vehicle is connected.
    QVERIFY(QMetaObject::invokeMethod(_app.window, "close"));
    QObject* dialog = nullptr;
    QTRY_VERIFY((dialog = FlyViewTest::findIf(_app.window, [](QObject* object) {
        return object->objectName() == QLatin1String("closeCheckDialog") && object->property("opened").toBool();
    })));
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("Verbundenes Fahrzeug"));
    QVERIFY(shown(QStringLiteral("OK"), QStringLiteral("dialogButton_")));
    QQuickItem* const cancel = shown(QStringLiteral("Abbrechen"), QStringLiteral("dialogButton_"));
    QVERIFY(cancel);
    QVERIFY(FlyViewTest::shoot(_app.window, QStringLiteral("german-close-check")));
    const QPointer<QObject> asked(dialog);
    click(cancel);
    QTRY_VERIFY(!asked || !asked->property("opened").toBool());
    QVERIFY(_app.window->isVisible());
    _connection.reset();
    QVERIFY(FlyViewTest::waitForNoVehicles());

    // Back to English at run time: every text returns.
    click(shown(QStringLiteral("Anwendungseinstellungen"), QStringLiteral("viewButton_")));
    QTRY_COMPARE(_app.window->property("_currentView").toString(), QStringLiteral("settings"));
    chooseLanguage(QStringLiteral("English"));
    QTRY_COMPARE(KVXApplication::instance()->getCurrentLanguage().name(), QStringLiteral("en_US"));
    QTRY_VERIFY(shown(QStringLiteral("General")));
    QVERIFY(
        shown(QStringLiteral("General"), QStringLiteral("settingsPageButton_"))->property("showHighlight").toBool());
    QCOMPARE(FlyViewTest::findItem(_app.window, QStringLiteral("linkStatus"))->property("text").toString(),
        QStringLiteral("Disconnected"));
    QVERIFY(shown(QStringLiteral("Fly"), QStringLiteral("viewButton_")));
}

QTEST_APPLESS_MAIN(tst_LanguageView)
#include "tst_LanguageView.moc"
