// The system's file dialog drawn in the window, as a core plugin that asks for it (useMobileFileDialog)
// gets it: the folder's files by the dialog's filters, a listed or typed name saved with its
// extension, the question before a file is replaced, and a file deleted after its question. Driven
// by clicks and keys on the real items in the application's QML set-up; with KVX_SCREENSHOT_DIR set,
// the dialog is saved there at 1920x1080 and 1280x800.

#include "KVXApplication.h"
#include "KVXCorePlugin.h"
#include "KVXOptions.h"
#include "KVXTestApp.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

// Answers the one question that decides between the system's dialog and the one drawn in the
// window. Everything else keeps the answers of KVXOptions.
class InApplicationDialogOptions : public KVXOptions
{
public:
    using KVXOptions::KVXOptions;
    bool useMobileFileDialog() const override { return true; }
};

class InApplicationDialogPlugin : public KVXCorePlugin
{
public:
    InApplicationDialogPlugin()
        : _dialogOptions(new InApplicationDialogOptions(this))
    {
    }
    KVXOptions* options() override { return _dialogOptions; }

private:
    KVXOptions* _dialogOptions;
};

} // namespace

// The application is made once for all tests, since its set-up belongs to the process, while the
// folder and the window are new for each test and each data row. The tests find items by their
// objectName, send clicks and keys to the window and read the outcome from the root object's
// accepts list and from the folder.
class tst_KVXFileDialogView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void savingListsAsksAndCompletes_data();
    void savingListsAsksAndCompletes();
    void openingAndDeleting();

private:
    QQuickItem* _shown(const char* objectName, const QString& text = QString()) const;
    // A question of the dialog's, while it is open.
    bool _asking(const char* objectName) const
    {
        // A popup is a QObject but no visual item, so it is looked up among the object children of
        // the root, unlike the items _shown() finds. A question that does not exist counts as not
        // being asked.
        QObject* const question = _view->rootObject()->findChild<QObject*>(QLatin1String(objectName));
        return question && question->property("opened").toBool();
    }
    void _click(QQuickItem* item);
    void _write(const QString& name, const QByteArray& content);
    void _shoot(const QString& name);

    // Qt's application object goes on using argc and argv, so the arguments are made before it and
    // released after it.
    std::unique_ptr<TestArguments> _args;
    std::unique_ptr<KVXApplication> _app;
    std::unique_ptr<QTemporaryDir> _folder;
    std::unique_ptr<QQuickView> _view;
    // Not owned: the dialog lives in the view's object tree and goes with it, so cleanup() clears
    // the pointer first.
    QObject* _dialog = nullptr;
};

void tst_KVXFileDialogView::initTestCase()
{
    // These three redirections of the runtime directory, the credential store and the standard
    // paths come before the application is made, as its set-up may already use them.
    useTestRuntimeDirectory();
    useTestCredentialStore();
    QStandardPaths::setTestModeEnabled(true);
    // The plugin before the application, whose QML global hands it to the views.
    KVXCorePlugin::setInstance(new InApplicationDialogPlugin());
    _args = std::make_unique<TestArguments>();
    _app = std::make_unique<KVXApplication>(_args->argc, _args->argv(), true);
    _app->setUp();
}

void tst_KVXFileDialogView::cleanupTestCase()
{
    // The reverse of initTestCase: tearDown() while the object still exists, then the application,
    // then the arguments it refers to.
    _app->tearDown();
    _app.reset();
    _args.reset();
}

void tst_KVXFileDialogView::init()
{
    // Makes an unexpected warning, such as one from a QML binding, fail the test that caused it.
    failOnUnexpectedWarnings();
    _folder = std::make_unique<QTemporaryDir>();
    QVERIFY(_folder->isValid());
    // Two files the dialog should list and three entries it should not: another extension, a
    // hidden file, and a folder whose name ends like a parameter file.
    _write(QStringLiteral("alpha.params"), "alpha");
    _write(QStringLiteral("beta.params"), "beta");
    _write(QStringLiteral("notes.txt"), "notes");
    _write(QStringLiteral(".hidden.params"), "hidden");
    QVERIFY(QDir(_folder->path()).mkdir(QStringLiteral("folder.params")));

    _view = std::make_unique<QQuickView>();
    _view->engine()->addImportPath(QStringLiteral("qrc:/qml"));
    // Lets the root object follow the window's size. _shoot() depends on it when it waits for the
    // new width.
    _view->setResizeMode(QQuickView::SizeRootObjectToView);
    // A child of the view, so it exists as long as the object created from it and needs no
    // clean-up of its own.
    auto* const component = new QQmlComponent(_view->engine(), _view.get());
    // Each acceptance appends its URL to the root's accepts, so the tests see how many there were
    // as well as which file. A new array is assigned instead of changing the old one, because only
    // an assignment notifies the property's readers.
    component->setData("import QtQuick\nimport QtQuick.Dialogs\nimport Korvane.Controls\n"
                       "Rectangle { color: 'black'; width: 1280; height: 800\n"
                       "    property var accepts: []\n"
                       "    property int rejects: 0\n"
                       "    KVXFileDialog { objectName: 'fileDialog'; title: 'Save Parameters'\n"
                       "        nameFilters: ['Parameter Files (*.params)', 'All Files (*)']\n"
                       "        onAccepted: parent.accepts = parent.accepts.concat([selectedFile.toString()])\n"
                       "        onRejected: parent.rejects++ } }",
        QUrl());
    QObject* const root = component->create();
    QVERIFY2(root, qPrintable(component->errorString()));
    _view->setContent(QUrl(), component, root);
    _view->resize(1280, 800);
    _view->show();
    // Mouse and key events need a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(_view.get()));
    _dialog = _view->rootObject()->findChild<QObject*>(QStringLiteral("fileDialog"));
    QVERIFY(_dialog);
    // Confirms that the plugin's answer has reached the dialog. Otherwise the tests would be
    // waiting for items the system's dialog never shows.
    QVERIFY(_dialog->property("inApplication").toBool());
    QVERIFY(_dialog->setProperty("currentFolder", QUrl::fromLocalFile(_folder->path())));
}

void tst_KVXFileDialogView::cleanup()
{
    _dialog = nullptr;
    // The window with the dialog goes before the folder it lists, and the deferred deletions run
    // before the next test begins.
    _view.reset();
    _folder.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_KVXFileDialogView::_write(const QString& name, const QByteArray& content)
{
    QFile file(QDir(_folder->path()).filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
}

QQuickItem* tst_KVXFileDialogView::_shown(const char* objectName, const QString& text) const
{
    // Popups hang below the window's overlay, beside the root object; a row is named by its file.
    QList<QQuickItem*> pending { _view->contentItem() };
    // Searches level by level, since children are added at the end of the list, so of several
    // matches the one nearest the top is returned. An empty text matches any item of that name.
    // Null means that nothing visible matches, which the tests also use to check that something is
    // gone.
    while (!pending.isEmpty()) {
        QQuickItem* const item = pending.takeFirst();
        if (item->objectName() == QLatin1String(objectName) && item->isVisible()
            && (text.isEmpty() || item->property("text").toString() == text)) {
            return item;
        }
        pending += item->childItems();
    }
    return nullptr;
}

// Clicks the middle of the item, converted from its own coordinates to the window's. A missing or
// disabled item fails here, so callers can pass the result of _shown() directly.
void tst_KVXFileDialogView::_click(QQuickItem* item)
{
    QVERIFY(item);
    QVERIFY(item->isEnabled());
    QTest::mouseClick(_view.get(), Qt::LeftButton, Qt::NoModifier,
        item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

void tst_KVXFileDialogView::_shoot(const QString& name)
{
    const QString dir = qEnvironmentVariable("KVX_SCREENSHOT_DIR");
    // The dialog is drawn at both sizes on every run, and only saving the pictures depends on the
    // directory being set. A file is then called, for example,
    // filedialog-replace-question-1920x1080.png.
    for (const QSize& size : { QSize(1920, 1080), QSize(1280, 800) }) {
        _view->resize(size);
        // The resize reaches the root object some time later. Grabbing before that would give a
        // picture of the old size.
        QTRY_COMPARE(_view->rootObject()->property("width").toInt(), size.width());
        QCoreApplication::processEvents();
        const QImage image = _view->grabWindow();
        QVERIFY(!image.isNull());
        if (!dir.isEmpty()) {
            QVERIFY(image.save(QDir(dir).filePath(
                QStringLiteral("filedialog-%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height()))));
        }
    }
    // Back to the size init() chose, so that the clicks that follow do not depend on the last
    // screenshot.
    _view->resize(1280, 800);
}

// A row fills either listed, for a click on a file, or typed, for keys. An empty answer means that
// no question is expected, and an empty saved that nothing is handed over and the dialog stays
// open.
void tst_KVXFileDialogView::savingListsAsksAndCompletes_data()
{
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("saved");
    QTest::newRow("listed file replaced after Yes") << "beta.params"
                                                    << ""
                                                    << "dialogButton_Yes"
                                                    << "beta.params";
    QTest::newRow("listed file kept on Cancel") << "beta.params"
                                                << ""
                                                << "dialogButton_Cancel"
                                                << "";
    // The missing extension comes from the selected filter, *.params, so gamma is handed over as
    // gamma.params.
    QTest::newRow("bare name gets the extension") << ""
                                                  << "gamma"
                                                  << ""
                                                  << "gamma.params";
    QTest::newRow("name with the extension") << ""
                                             << "delta.params"
                                             << ""
                                             << "delta.params";
}

void tst_KVXFileDialogView::savingListsAsksAndCompletes()
{
    QFETCH(QString, listed);
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(QString, saved);
    QVERIFY(_dialog->setProperty("fileMode", 2)); // FileDialog.SaveFile
    QVERIFY(QMetaObject::invokeMethod(_dialog, "open"));
    // Opening takes a moment, so the test waits for the dialog before it looks for items inside
    // it.
    QTRY_VERIFY(_dialog->property("shown").toBool());

    // The parameter files of the folder alone: no other extension, no hidden file, no folder.
    QQuickItem* list = nullptr;
    QTRY_VERIFY((list = _shown("inApplicationFileList")));
    // Two of the folder's five entries. The list fills in its own time, hence the waiting
    // comparison.
    QTRY_COMPARE(list->property("count").toInt(), 2);
    QVERIFY(_shown("inApplicationFile", QStringLiteral("alpha.params")));
    QVERIFY(_shown("inApplicationFile", QStringLiteral("beta.params")));

    QQuickItem* const save = _shown("inApplicationFileAccept");
    QVERIFY(save);
    QCOMPARE(save->property("text").toString(), QStringLiteral("Save"));
    // Nothing has been named yet, so there is nothing to save. The button becomes available
    // through a click on a file or through typing.
    QVERIFY(!save->isEnabled());
    if (!listed.isEmpty()) {
        _click(_shown("inApplicationFile", listed));
        // A click on a file only fills in its name. The dialog goes on waiting for Save.
        QCOMPARE(_shown("inApplicationFileName")->property("text").toString(), listed);
    } else {
        // The click gives the field the keyboard focus. The keys are sent to the window and would
        // otherwise end up elsewhere.
        _click(_shown("inApplicationFileName"));
        for (const QChar c : typed) {
            QTest::keyClick(_view.get(), c.toLatin1());
        }
    }
    QTRY_VERIFY(save->isEnabled());
    _click(save);
    // A function and not a stored value, because QTRY_COMPARE has to read the list anew on each
    // attempt.
    const auto accepts = [this] { return _view->rootObject()->property("accepts").toStringList(); };
    if (!answer.isEmpty()) {
        // An existing file: nothing is handed over before the operator says so.
        QTRY_VERIFY(_asking("inApplicationFileReplace"));
        QVERIFY(accepts().isEmpty());
        // One row is enough for the picture, so the other one that asks does not take it again.
        if (answer == QLatin1String("dialogButton_Cancel")) {
            _shoot(QStringLiteral("replace-question"));
        }
        QQuickItem* button = nullptr;
        QTRY_VERIFY((button = _shown(answer.toLatin1().constData())));
        _click(button);
        QTRY_VERIFY(!_asking("inApplicationFileReplace"));
    }
    if (saved.isEmpty()) {
        // Cancelled: the dialog stays for another name, and the file is as it was.
        QVERIFY(_dialog->property("shown").toBool());
        QVERIFY(accepts().isEmpty());
        QFile kept(QDir(_folder->path()).filePath(listed));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The content init() wrote, so neither the question nor the cancel has touched the file.
        QCOMPARE(kept.readAll(), QByteArray("beta"));
        return;
    }
    // Comparing with a list of one also shows that the file was handed over only once. The dialog
    // gives its full URL and writes nothing itself.
    QTRY_COMPARE(accepts(), QStringList { QUrl::fromLocalFile(QDir(_folder->path()).filePath(saved)).toString() });
    QTRY_VERIFY(!_dialog->property("shown").toBool());
}

void tst_KVXFileDialogView::openingAndDeleting()
{
    QVERIFY(_dialog->setProperty("fileMode", 0)); // FileDialog.OpenFile
    QVERIFY(QMetaObject::invokeMethod(_dialog, "open"));
    QQuickItem* list = nullptr;
    QTRY_VERIFY((list = _shown("inApplicationFileList")));
    QTRY_COMPARE(list->property("count").toInt(), 2);
    // Only an existing file can be opened, so there is no field for typing a name.
    QVERIFY(!_shown("inApplicationFileName"));
    QQuickItem* const open = _shown("inApplicationFileAccept");
    QVERIFY(open);
    QCOMPARE(open->property("text").toString(), QStringLiteral("Open"));
    QVERIFY(!open->isEnabled());

    // Delete asks first; Yes removes the file from the folder and from the list.
    QQuickItem* const alpha = _shown("inApplicationFile", QStringLiteral("alpha.params"));
    QVERIFY(alpha);
    QQuickItem* deleteAlpha = nullptr;
    // Every row has a delete button with the same objectName. Searching below alpha's row alone
    // makes sure that beta's file is not the one deleted.
    for (QQuickItem* item : alpha->findChildren<QQuickItem*>()) {
        if (item->objectName() == QLatin1String("inApplicationFileDelete")) {
            deleteAlpha = item;
        }
    }
    _click(deleteAlpha);
    QQuickItem* yes = nullptr;
    QTRY_VERIFY(_asking("inApplicationFileDeleteQuestion"));
    // The click alone must not delete anything: the file is still there while the question is
    // open.
    QVERIFY(QFile::exists(QDir(_folder->path()).filePath(QStringLiteral("alpha.params"))));
    _shoot(QStringLiteral("delete-question"));
    QTRY_VERIFY((yes = _shown("dialogButton_Yes")));
    _click(yes);
    // Waits for the list to follow the folder. The row is gone without the dialog being opened
    // again.
    QTRY_COMPARE(list->property("count").toInt(), 1);
    QVERIFY(!QFile::exists(QDir(_folder->path()).filePath(QStringLiteral("alpha.params"))));
    QVERIFY(!_shown("inApplicationFile", QStringLiteral("alpha.params")));

    // The dialog is still usable after a deletion, and the remaining file can be chosen and
    // opened.
    _click(_shown("inApplicationFile", QStringLiteral("beta.params")));
    QTRY_VERIFY(open->isEnabled());
    _click(open);
    QTRY_COMPARE(_view->rootObject()->property("accepts").toStringList(),
        QStringList { QUrl::fromLocalFile(QDir(_folder->path()).filePath(QStringLiteral("beta.params"))).toString() });
    QTRY_VERIFY(!_dialog->property("shown").toBool());
}

// The variant without an application object, because initTestCase makes a KVXApplication itself
// and Qt allows only one in a process.
QTEST_APPLESS_MAIN(tst_KVXFileDialogView)
#include "tst_KVXFileDialogView.moc"
