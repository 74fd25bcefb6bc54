/*
 * Keeps the list of logging category names and turns saved switches and command-line options into
 * Qt filter rules. Names are registered first; applyFilterRules then collects the switched-on ones
 * through filterRules, has makeFilterRules build the text and hands it to Qt. A changed switch is
 * only stored until the rules are applied again.
 */
#include "KVXLoggingCategory.h"

#include <QtCore/QSettings>

KVXLoggingCategoryRegister* KVXLoggingCategoryRegister::instance()
{
    // Reached from static initialisers of every file, so it depends on no other global object.
    static KVXLoggingCategoryRegister* const theRegister = new KVXLoggingCategoryRegister();
    return theRegister;
}

void KVXLoggingCategoryRegister::registerCategory(const char* category)
{
    _registeredCategories.append(QString::fromLatin1(category));
}

QStringList KVXLoggingCategoryRegister::registeredCategories()
{
    // Sorts the stored list itself. Capitals come before small letters, so "VideoAllLog" precedes
    // "kvx.kvxapplication".
    _registeredCategories.sort(Qt::CaseSensitive);
    return _registeredCategories;
}

bool KVXLoggingCategoryRegister::categoryLoggingOn(const QString& category) const
{
    QSettings settings;
    settings.beginGroup(QLatin1String(settingsGroup));
    // A category without a saved switch counts as off.
    return settings.value(category, false).toBool();
}

void KVXLoggingCategoryRegister::setCategoryLoggingOn(const QString& category, bool enable)
{
    QSettings settings;
    settings.beginGroup(QLatin1String(settingsGroup));
    settings.setValue(category, enable);
}

QString KVXLoggingCategoryRegister::filterRules(const QString& commandLineLoggingOptions)
{
    // Remembered, so a later call with an empty string, such as after a switch has changed, keeps
    // the options given before.
    if (!commandLineLoggingOptions.isEmpty()) {
        _commandLineLoggingOptions = commandLineLoggingOptions;
    }

    QStringList switchedOn;
    QSettings settings;
    settings.beginGroup(QLatin1String(settingsGroup));
    // Only registered names are looked up; a saved switch for another name has no effect.
    for (const QString& category : qAsConst(_registeredCategories)) {
        if (settings.value(category, false).toBool()) {
            switchedOn.append(category);
        }
    }
    return makeFilterRules(switchedOn, _commandLineLoggingOptions);
}

QString KVXLoggingCategoryRegister::makeFilterRules(
    const QStringList& switchedOnCategories, const QString& commandLineLoggingOptions)
{
    const QString debugOn = QStringLiteral("%1.debug=true\n");
    const QString videoAll = QStringLiteral("VideoAllLog");
    // Qt lets the last matching rule win, so these wildcards that turn debug output off must stand
    // before the rules that turn single categories on.
    QString rules = QStringLiteral("*Log.debug=false\nkvx.*.debug=false\n");
    bool videoLogging = false;

    for (const QString& category : switchedOnCategories) {
        rules += debugOn.arg(category);
        if (category == videoAll) {
            videoLogging = true;
        }
    }

    if (!commandLineLoggingOptions.isEmpty()) {
        // Empty parts are kept as typed; their rule names no category.
        const QStringList parts = commandLineLoggingOptions.split(QLatin1Char(','));
        // "full" counts only as the first part: "full,kvx.demo" turns on all names ending in "Log"
        // and also kvx.demo. The video flag isn't needed in that branch, because the wildcard
        // covers the three video names added below.
        if (parts.first() != QLatin1String("full")) {
            for (const QString& part : parts) {
                rules += debugOn.arg(part);
                if (part == videoAll) {
                    videoLogging = true;
                }
            }
        } else {
            rules += QStringLiteral("*Log.debug=true\n");
            for (qsizetype i = 1; i < parts.count(); ++i) {
                rules += debugOn.arg(parts[i]);
            }
        }
    }

    if (videoLogging) {
        rules += debugOn.arg(QStringLiteral("VideoManagerLog"));
        rules += debugOn.arg(QStringLiteral("VideoReceiverLog"));
        rules += debugOn.arg(QStringLiteral("GStreamerLog"));
    }
    // Added last and in every case, so this category's debug output is on whatever its saved
    // switch says.
    rules += debugOn.arg(QStringLiteral("GStreamerAPILog"));
    rules += QStringLiteral("qt.qml.connections=false");
    return rules;
}

void KVXLoggingCategoryRegister::applyFilterRules(const QString& commandLineLoggingOptions)
{
    // Qt replaces the rules set by an earlier call, so the text must be complete each time.
    QLoggingCategory::setFilterRules(filterRules(commandLineLoggingOptions));
}
