// The General page's "Application Load/Save Path" in the real main window: "Browse" opens at the
// data folder the operator chose, and the folder chosen in the dialog becomes the data folder, with
// the folders of logs, missions and the rest below it.

#include "AppSettings.h"
#include "FlyViewTestSupport.h"
#include "KVXApplication.h"
#include "SettingsManager.h"
#include "VehicleTerrainAltitude.h"

class tst_DataFolderView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void browseOpensAtTheDataFolder();

private:
    QQuickItem* shown(const QString& text) const;
    void click(QQuickItem* target) const;

    FlyViewTest::App _app;
    FlyViewTest::TileServer _tiles;
    // Folders with a "#" in their names, as an operator's folders may have.
    QTemporaryDir _parent;
    QString _dataFolder;
};

void tst_DataFolderView::initTestCase()
{
    VehicleTerrainAltitude::setTerrainServiceEnabled(false);
    QVERIFY(_parent.isValid());
    _dataFolder = _parent.filePath(QStringLiteral("flights #1"));
    QVERIFY(QDir().mkpath(_dataFolder));
    _app.storedSettings.insert(QStringLiteral("savePath"), _dataFolder);
    QVERIFY(_app.boot());
    QVERIFY(_tiles.start());
    _app.window->resize(1280, 800);
    QVERIFY(QTest::qWaitForWindowExposed(_app.window));
}

void tst_DataFolderView::cleanupTestCase()
{
    _app.shutDown();
}

void tst_DataFolderView::init()
{
    failOnUnexpectedWarnings();
}

QQuickItem* tst_DataFolderView::shown(const QString& text) const
{
    return qobject_cast<QQuickItem*>(FlyViewTest::findIf(_app.window, [&](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->isVisible() && item->inherits("QQuickButton") && item->property("text").toString() == text;
    }));
}

void tst_DataFolderView::click(QQuickItem* target) const
{
    QVERIFY(target);
    FlyViewTest::settle(_app.window);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(_app.window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void tst_DataFolderView::browseOpensAtTheDataFolder()
{
    AppSettings* const settings = SettingsManager::instance()->appSettings();
    QCOMPARE(settings->savePath()->rawValue().toString(), _dataFolder);

    // The settings open on General, where the data folder is chosen.
    click(shown(QStringLiteral("Application Settings")));
    QTRY_COMPARE(_app.window->property("_currentView").toString(), QStringLiteral("settings"));
    QQuickItem* browse = nullptr;
    QTRY_VERIFY((browse = shown(QStringLiteral("Browse"))));
    click(browse);
    QObject* const dialog = FlyViewTest::find(_app.window, QStringLiteral("savePathDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("visible").toBool());
    QCOMPARE(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(_dataFolder));

    // As the dialog reports the operator's choice: that folder, by its name as the platform writes
    // it, holds the program's files from now on.
    const QString chosen = _parent.filePath(QStringLiteral("survey #2"));
    QVERIFY(QDir().mkpath(chosen));
    QVERIFY(dialog->setProperty("selectedFolder", QUrl::fromLocalFile(chosen)));
    QVERIFY(QMetaObject::invokeMethod(dialog, "accepted"));
    QVERIFY(QMetaObject::invokeMethod(dialog, "close"));
    QCOMPARE(settings->savePath()->rawValue().toString(), QDir::toNativeSeparators(chosen));
    QCOMPARE(settings->logSavePath(), QDir(chosen).filePath(QStringLiteral("Logs")));
    QTRY_VERIFY(QFileInfo(QDir(chosen).filePath(QStringLiteral("Missions"))).isDir());
    QTRY_VERIFY(FlyViewTest::findIf(_app.window, [&chosen](QObject* object) {
        auto* const item = qobject_cast<QQuickItem*>(object);
        return item && item->isVisible() && item->property("text").toString() == QDir::toNativeSeparators(chosen);
    }));
}

QTEST_APPLESS_MAIN(tst_DataFolderView)
#include "tst_DataFolderView.moc"
