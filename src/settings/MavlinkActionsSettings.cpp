/*
 * Gives access to the two action-file settings and checks for leftovers of the older formats while
 * it is constructed. The two checks are independent, so one start can show both messages. The
 * first check cleans up after itself, the second only looks.
 */
#include "MavlinkActionsSettings.h"

#include "KVXAppServices.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>

MavlinkActionsSettings::MavlinkActionsSettings(QObject* parent)
    : SettingsGroup(QLatin1String(groupName), QLatin1String(groupSection), parent)
{
    _registerQmlType<MavlinkActionsSettings>("MavlinkActionsSettings");
    _noticeOldActions();
}

void MavlinkActionsSettings::_noticeOldActions()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("FlyView"));
    const QString enableKey = QStringLiteral("enableCustomActions");
    const QString definitionsKey = QStringLiteral("customActionsDefinitions");
    // One of the two keys is enough to trigger the notice. Both are removed, so the next start
    // finds neither and stays quiet; removing a key that is absent does nothing.
    if (settings.contains(enableKey) || settings.contains(definitionsKey)) {
        settings.remove(enableKey);
        settings.remove(definitionsKey);
        KVXAppServices::showAppMessage(tr("Support for Fly View custom actions has changed. The location of the files "
                                          "has changed. You will need to setup up your settings again from Fly View "
                                          "Settings."),
            QString());
    }

    // The file is left alone, so the notice comes back at every start until the operator deletes it.
    const QString oldJoystickFile = QStringLiteral("JoystickMavCommands.json");
    // Looks in the working directory of the process, so whether the file is found depends on where
    // the application was started from, not on where its settings are kept.
    if (QFileInfo::exists(QDir::current().filePath(oldJoystickFile))) {
        KVXAppServices::showAppMessage(tr("Support for Joystick custom actions has changed. The format and location of "
                                          "the files has changed. New setting is available from Fly View Settings. "
                                          "File format is documented in user guide. Delete the %1 file to disable "
                                          "this warning")
                                           .arg(oldJoystickFile),
            QString());
    }
}

Fact* MavlinkActionsSettings::flyViewActionsFile()
{
    return _settingsFact(_flyViewActionsFile, QStringLiteral("flyViewActionsFile"));
}

Fact* MavlinkActionsSettings::joystickActionsFile()
{
    return _settingsFact(_joystickActionsFile, QStringLiteral("joystickActionsFile"));
}
