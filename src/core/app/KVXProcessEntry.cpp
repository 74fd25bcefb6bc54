#include "KVXProcessEntry.h"

#include "AppLogModel.h"
#include "KVXApplication.h"
#include "KVXCommandLineOptions.h"
#include "SingleInstanceGuard.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QtPlugin>
#include <QtWidgets/QMessageBox>

#include <cstring>
#include <mutex>
#include <optional>

namespace {

// The maps area's plug-in (QGeoServiceProviderFactoryKVX) goes here once it exists; until then there
// is nothing to register.
std::optional<QStaticPlugin> mapPlugin()
{
    return std::nullopt;
}

} // namespace

int KVXProcessEntry::run(int argc, char* argv[])
{
    SingleInstanceGuard guard(SingleInstanceGuard::programKey(QLatin1String(KVXApplication::productName)));
    if (!guard.acquire()) {
        return refuseSecondInstance(argc, argv);
    }

    AppLogModel::installMessageHandler();
    applyRendererSwitches(argc, argv);
    registerMapPlugin();

    bool simpleBootTest = false;
    KVXCommandLineOption options[] = { { "--simple-boot-test", &simpleBootTest, nullptr } };
    scanCommandLineOptions(argc, argv, options, 1, false);

    int exitCode = 0;
    {
        KVXApplication app(argc, argv, simpleBootTest);
        app.setUp();
        if (!simpleBootTest) {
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

void KVXProcessEntry::registerMapPlugin()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (const std::optional<QStaticPlugin> plugin = mapPlugin()) {
            qRegisterStaticPluginFunction(*plugin);
        }
    });
}
