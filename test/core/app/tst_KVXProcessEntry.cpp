/*
 * Tests two start-up steps of the process: turning command line switches into Qt's OpenGL
 * attributes, and refusing a second instance with a message box. The renderer test builds an argv
 * by hand and reads the attributes back. The refusal call blocks in a modal box, so the test arms
 * a flag first; a pre-routine then starts a polling timer as the application is constructed. That
 * timer copies the box into a global record and clicks OK, after which the call returns and the
 * record is compared.
 */
#include "KVXProcessEntry.h"
#include "KVXTestApp.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

namespace {

// Copy of the box's properties, needed because the box is gone by the time the test compares them.
// hasParent starts as true so that the check for a parentless box can't pass on an unfilled
// record.
struct SeenBox {
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool hasParent = true;
};

SeenBox g_seenBox;
// Cleared on first use, so an application constructed without arming it gets no closer.
bool g_closerArmed = false;

// Closes the modal box once it is up, noting what it showed.
void startBoxCloser()
{
    // The application owns the timer, so the timer goes away with it.
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        // Null until the box is up; the timer then tries again 10 ms later.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        g_seenBox.seen = true;
        g_seenBox.title = box->windowTitle();
        g_seenBox.text = box->text();
        g_seenBox.icon = box->icon();
        g_seenBox.buttons = box->standardButtons();
        g_seenBox.hasParent = box->parentWidget() != nullptr;
        // Stopped before the click, because the click ends the box's modal loop and the record
        // must be taken only once.
        timer->stop();
        box->button(QMessageBox::Ok)->click();
    });
    timer->start(10);
}

void armCloserAtApplicationStart()
{
    if (g_closerArmed) {
        g_closerArmed = false;
        startBoxCloser();
    }
}

} // namespace

class tst_KVXProcessEntry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void rendererSwitches_data();
    void rendererSwitches();
    void secondInstanceRefused();
};

void tst_KVXProcessEntry::initTestCase()
{
    useTestRuntimeDirectory();
    useTestCredentialStore();
}

void tst_KVXProcessEntry::init()
{
    // The box itself draws platform warnings on some platforms (offscreen: size hints), so only the
    // renderer test refuses every warning.
    if (QByteArray(QTest::currentTestFunction()) != "secondInstanceRefused") {
        // Qt Test drops this setting after each test function, so it is made again here.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }
}

// The first recognised switch wins, so no row expects both attributes.
void tst_KVXProcessEntry::rendererSwitches_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<bool>("software");

    QTest::newRow("none") << QStringList { QStringLiteral("talvenko") } << false << false;
    QTest::newRow("desktop then swrast") << QStringList { QStringLiteral("talvenko"), QStringLiteral("-desktop"),
        QStringLiteral("-swrast") } << true
                                         << false;
    QTest::newRow("swrast then desktop") << QStringList { QStringLiteral("talvenko"), QStringLiteral("-swrast"),
        QStringLiteral("-desktop") } << false
                                         << true;
    QTest::newRow("upper case selects nothing")
        << QStringList { QStringLiteral("talvenko"), QStringLiteral("-DESKTOP") } << false << false;
    QTest::newRow("double dash selects nothing")
        << QStringList { QStringLiteral("talvenko"), QStringLiteral("--swrast") } << false << false;
    // The scan starts at argv[0]: "-swrast" standing in for the program path selects software, and
    // the later "-desktop" is ignored.
    QTest::newRow("program path counts") << QStringList { QStringLiteral("-swrast"), QStringLiteral("-desktop") }
                                         << false << true;
}

void tst_KVXProcessEntry::rendererSwitches()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, desktop);
    QFETCH(bool, software);

    // These attributes belong to the process, so a value left by an earlier row would otherwise
    // show up in this one.
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL, false);
    QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL, false);

    QByteArrayList storage;
    std::vector<char*> argv;
    for (const QString& argument : arguments) {
        storage << argument.toLocal8Bit();
    }
    // The pointers lead into storage, which must outlive the call. The loop takes references, as
    // data() on a copy would point to a temporary.
    for (QByteArray& argument : storage) {
        argv.push_back(argument.data());
    }
    // Closes argv as C expects without being counted: the "none" row passes argc 1 with two
    // entries in the vector.
    argv.push_back(nullptr);
    KVXProcessEntry::applyRendererSwitches(int(storage.size()), argv.data());

    QCOMPARE(QCoreApplication::testAttribute(Qt::AA_UseDesktopOpenGL), desktop);
    QCOMPARE(QCoreApplication::testAttribute(Qt::AA_UseSoftwareOpenGL), software);
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL, false);
    QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL, false);
}

void tst_KVXProcessEntry::secondInstanceRefused()
{
    // The refusal builds its own application; the closer starts with it.
    g_closerArmed = true;
    // Has to be registered before the call below, which constructs the application and then
    // blocks.
    qAddPreRoutine(&armCloserAtApplicationStart);

    TestArguments args;
    const int exitCode = KVXProcessEntry::refuseSecondInstance(args.argc, args.argv());

    QCOMPARE(exitCode, -1);
    QVERIFY(g_seenBox.seen);
    QCOMPARE(g_seenBox.title, QStringLiteral("Error"));
    QCOMPARE(g_seenBox.text,
        QStringLiteral("A second instance of Talvenko is already running. Please close the other "
                       "instance and try again."));
    QCOMPARE(g_seenBox.icon, QMessageBox::Critical);
    QCOMPARE(g_seenBox.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(!g_seenBox.hasParent);
    // The refusal must also destroy the application it built.
    QVERIFY(!QCoreApplication::instance());
}

// No application from the test runner: Qt allows one at a time, and the refusal constructs its
// own.
QTEST_APPLESS_MAIN(tst_KVXProcessEntry)
#include "tst_KVXProcessEntry.moc"
