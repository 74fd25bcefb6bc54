#include "KVXProcessEntry.h"

#include "AppLogModel.h"
#include "KVXApplication.h"
#include "KVXCommandLineOptions.h"
#include "KVXQuitSignals.h"
#include "SingleInstanceGuard.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QMessageBox>

#include <cstring>

QString KVXProcessEntry::instanceKey(bool testMode)
{
    const QString product = QLatin1String(KVXApplication::productName);
    if (!testMode) {
        return SingleInstanceGuard::programKey(product);
    }
    // A test run never waits on, or locks out, the operator's instance or another test run.
    return SingleInstanceGuard::programKey(
        QStringLiteral("%1 Test %2").arg(product).arg(QCoreApplication::applicationPid()));
}

int KVXProcessEntry::run(int argc, char* argv[])
{
    bool simpleBootTest = false;
    KVXCommandLineOption options[] = { { "--simple-boot-test", &simpleBootTest, nullptr } };
    scanCommandLineOptions(argc, argv, options, 1, false);

    SingleInstanceGuard guard(instanceKey(simpleBootTest));
    if (!guard.acquire()) {
        // No box in test mode: nobody would be there to close it.
        return simpleBootTest ? secondInstanceExitCode : refuseSecondInstance(argc, argv);
    }

    AppLogModel::installMessageHandler();
    applyRendererSwitches(argc, argv);

    int exitCode = 0;
    {
        KVXApplication app(argc, argv, simpleBootTest);
        // Taken from before the boot, so a signal during it is neither lost to a library's handler
        // nor to a quit() that finds no running loop: the boot ends, then the program closes.
        const KVXQuitSignals quitSignals;
        bool running = false;
        bool quitDuringBoot = false;
        QObject::connect(&quitSignals, &KVXQuitSignals::quitRequested, &app, [&running, &quitDuringBoot] {
            if (running) {
                // The same request as the window's close button: the root window's checks decide.
                QCoreApplication::quit();
            } else {
                quitDuringBoot = true;
            }
        });
        app.setUp();
        if (!simpleBootTest && !quitDuringBoot) {
            running = true;
            exitCode = KVXApplication::exec();
        }
        app.tearDown();
    }

    guard.release();
    return exitCode;
}

int KVXProcessEntry::refuseSecondInstance(int& argc, char* argv[])
{
    {
        QApplication app(argc, argv);
        showSecondInstanceMessage();
    }
    return secondInstanceExitCode;
}

void KVXProcessEntry::showSecondInstanceMessage()
{
    QMessageBox::critical(nullptr, QCoreApplication::translate("main", "Error"),
        QCoreApplication::translate("main",
            "A second instance of %1 is already running. Please close the "
            "other instance and try again.")
            .arg(QLatin1String(KVXApplication::productName)),
        QMessageBox::Ok);
}

void KVXProcessEntry::applyRendererSwitches(int argc, char* argv[])
{
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "-desktop") == 0) {
            QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
            break;
        }
        if (std::strcmp(argv[i], "-swrast") == 0) {
            QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);
            break;
        }
    }
}
