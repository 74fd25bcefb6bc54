/*
 * Answers platform questions from three kinds of source: preprocessor symbols fixed at build time,
 * live Qt queries for touch devices, fonts and the cursor, and application state for fake mobile
 * and the language. The object holds no state of its own, so no call depends on an earlier one.
 */
#include "ScreenToolsController.h"

#include "AppSettings.h"
#include "Fact.h"
#include "KVXAppServices.h"
#include "SettingsManager.h"

#include "KVXLoggingCategory.h"
#include <QtCore/QLocale>
#include <QtGui/QCursor>
#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetricsF>
#include <QtGui/QInputDevice>

KVX_LOGGING_CATEGORY(ScreenToolsControllerLog, "kvx.qmlcontrols.screentoolscontroller")

ScreenToolsController::ScreenToolsController(QObject* parent)
    : QObject(parent)
{
}

bool ScreenToolsController::fakeMobile() const
{
    return KVXAppServices::fakeMobile();
}

bool ScreenToolsController::isDebug() const
{
#ifdef QT_DEBUG
    return true;
#else
    return false;
#endif
}

bool ScreenToolsController::isMacOS() const
{
#ifdef Q_OS_MACOS
    return true;
#else
    return false;
#endif
}

bool ScreenToolsController::isLinux() const
{
#ifdef Q_OS_LINUX
    return true;
#else
    return false;
#endif
}

bool ScreenToolsController::isWindows() const
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

bool ScreenToolsController::hasTouch() const
{
    // Looks at the devices Qt has registered at the moment of the call; a touch pad has another
    // device type and does not count.
    const QList<const QInputDevice*> devices = QInputDevice::devices();
    for (const QInputDevice* device : devices) {
        if (device->type() == QInputDevice::DeviceType::TouchScreen) {
            return true;
        }
    }
    return false;
}

QString ScreenToolsController::fixedFontFamily() const
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

QString ScreenToolsController::normalFontFamily() const
{
    SettingsManager* settingsManager = SettingsManager::instance();
    // Without settings the test fails and the default family below is used.
    if (settingsManager && settingsManager->appSettings()
        && settingsManager->appSettings()->qLocaleLanguage()->rawValue().toInt() == QLocale::Korean) {
        return QStringLiteral("NanumGothic");
    }
    return QStringLiteral("Open Sans");
}

int ScreenToolsController::mouseX() const
{
    // Global screen coordinates, not relative to a window, so the value can be negative on a
    // screen left of the primary one.
    return QCursor::pos().x();
}

int ScreenToolsController::mouseY() const
{
    return QCursor::pos().y();
}

double ScreenToolsController::defaultFontDescent(int pointSize) const
{
    // Measures the same family that normalFontFamily() reports, so the result follows the language
    // setting. The value is fractional and should not be rounded before layout sums.
    return QFontMetricsF(QFont(normalFontFamily(), pointSize)).descent();
}
