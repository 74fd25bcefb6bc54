/*
 * Builds the application-wide settings group and carries out the effects that some settings have
 * beyond their stored value. The constructor sets the font size range, applies the colour scheme,
 * brings old keys and credentials to their present place and then settles the data directory.
 * Later changes arrive through rawValueChanged connections and go on to SettingsHooks or to the
 * directory check. The path getters work from the current savePath value at each call, and static
 * helpers serve the language choice, the list of shown prompts and host and port texts.
 */
#include "AppSettings.h"

#include "KVXAppServices.h"
#include "KVXCredentialStore.h"
#include "KVXLoggingCategory.h"
#include "KVXMAVLink.h"
#include "SettingsHooks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

KVX_LOGGING_CATEGORY(AppSettingsLog, "kvx.settings.appsettings")

AppSettings::AppSettings(QObject* parent)
    : SettingsGroup(QLatin1String(groupName), QLatin1String(groupSection), parent)
{
    _registerQmlType<AppSettings>("AppSettings");
    // Comes ahead of the first accessor call, so the range is in the metadata before the
    // constructor asks for any fact.
    _setAppFontPointSizeRange();

    indoorPalette();
    // The accessor above connects the handler for later changes only. A value that is merely
    // loaded has to be applied by this direct call, or the theme would not follow the setting
    // until the user changed it.
    _indoorPaletteChanged();

    // Both steps edit the settings file directly. They run before this constructor asks for any of
    // the facts they concern, so those facts are not requested while the file still holds the old
    // keys.
    _convertOldKeys();
    _moveCredentialsToStore();

    Fact* savePathFact = savePath();
    // A directory is chosen only when neither the current value nor the metadata default names
    // one. With /home/user/Documents as the documents directory and App as the application name,
    // the result is /home/user/Documents/App.
    if (savePathFact->rawValue().toString().isEmpty() && savePathFact->rawDefaultValue().toString().isEmpty()) {
        const QString documents = KVXAppServices::documentsDirectory();
        savePathFact->setRawValue(QDir(documents).filePath(QCoreApplication::applicationName()));
    }
    // Connected after the default has been set, so that first assignment triggers neither
    // receiver; the direct call below does the directory work for the start.
    connect(savePathFact, &Fact::rawValueChanged, this, &AppSettings::savePathsChanged);
    connect(savePathFact, &Fact::rawValueChanged, this, &AppSettings::_checkSavePathDirectories);
    _checkSavePathDirectories();
}

void AppSettings::_setAppFontPointSizeRange()
{
    // The default 0 stands for the platform's font size and lies outside the editing range, which
    // the metadata reader would refuse together with the default.
    FactMetaData* metaData = metaDataMap().value(QStringLiteral("appFontPointSize"));
    // The map yields a null pointer when it has no entry for the setting, and the range is then
    // left unset.
    if (metaData) {
        metaData->setRawMin(6u);
        metaData->setRawMax(48u);
    }
}

void AppSettings::_convertOldKeys()
{
    QSettings settings;

    const QString oldFirmwareKey = QStringLiteral("offlineEditingFirmwareType");
    if (settings.contains(oldFirmwareKey)) {
        // The number is converted in place, still under the old key, and the loop below then moves
        // the result to the new key. Since the old key is removed there, a later start finds
        // nothing to convert; a class must not be taken for an autopilot number and converted a
        // second time.
        const int autopilot = settings.value(oldFirmwareKey).toInt();
        settings.setValue(oldFirmwareKey, int(KVXMAVLink::firmwareClassForAutopilot(autopilot)));
    }
    const QString oldVehicleKey = QStringLiteral("offlineEditingVehicleType");
    if (settings.contains(oldVehicleKey)) {
        const int mavType = settings.value(oldVehicleKey).toInt();
        settings.setValue(oldVehicleKey, int(KVXMAVLink::vehicleClassForMavType(mavType)));
    }

    // The last two entries carry the values converted above, so the renaming has to follow the
    // conversions.
    const QList<QPair<QString, QString>> renames = {
        { QStringLiteral("virtualJoystickCentralized"), QStringLiteral("virtualJoystickAutoCenterThrottle") },
        { oldFirmwareKey, QStringLiteral("offlineEditingFirmwareClass") },
        { oldVehicleKey, QStringLiteral("offlineEditingVehicleClass") },
    };
    for (const auto& [oldKey, newKey] : renames) {
        if (settings.contains(oldKey)) {
            // A value under the old key replaces one already stored under the new key. It is
            // copied before the old key is removed, as it could not be read afterwards.
            settings.setValue(newKey, settings.value(oldKey));
            settings.remove(oldKey);
        }
    }
}

void AppSettings::_moveCredentialsToStore()
{
    // In test mode the function leaves both the settings file and the credential store as they
    // are.
    if (KVXAppServices::testMode()) {
        return;
    }
    QSettings settings;
    for (const QString& name : KVXCredentialStore::credentialSettingNames()) {
        if (!settings.contains(name)) {
            continue;
        }
        // The key leaves the file only once the store holds the value; with no store reachable the
        // value is used for this session and the move is tried again at the next start.
        if (KVXCredentialStore::write(name, settings.value(name).toString())) {
            settings.remove(name);
            // The message gives the name of the setting only; the credential itself must stay out
            // of the log.
            qCDebug(AppSettingsLog) << "Moved" << name << "from the settings file to the credential store";
        }
    }
}

// Runs once at construction and again after each change of savePath. What already exists is left
// alone, so repeated runs do no harm to the files in it.
void AppSettings::_checkSavePathDirectories()
{
    const QString path = savePath()->rawValue().toString();
    if (path.isEmpty()) {
        return;
    }
    QDir saveDir(path);
    if (!saveDir.exists()) {
        // mkpath also creates missing parent directories, which mkdir would not do.
        saveDir.mkpath(saveDir.absolutePath());
    }
    // Creation can fail, for instance for lack of write permission, so the directory is looked for
    // again. Without it there is no place for the sub-directories and the function gives up
    // silently.
    if (!saveDir.exists()) {
        return;
    }
    for (const char* directory : { parameterDirectory, telemetryDirectory, missionDirectory, logDirectory,
             videoDirectory, photoDirectory, crashDirectory, mavlinkActionsDirectory }) {
        const QString name = QLatin1String(directory);
        // A relative name is resolved against saveDir and not against the working directory of the
        // process.
        if (!saveDir.exists(name)) {
            saveDir.mkdir(name);
        }
    }
}

// Joins the sub-directory name to the current savePath: /data/App and Telemetry give
// /data/App/Telemetry. The result is empty when savePath is empty or its directory does not exist.
// Only that parent is checked, so a path returned here is no proof that the sub-directory itself
// was created.
QString AppSettings::_childOfSavePath(const char* directory)
{
    const QString path = savePath()->rawValue().toString();
    if (path.isEmpty() || !QDir(path).exists()) {
        return QString();
    }
    return QDir(path).filePath(QLatin1String(directory));
}

// This getter and the seven below differ only in the directory constant. Nothing is cached, so
// they follow savePath at once, and callers have to be ready for an empty string.
QString AppSettings::missionSavePath()
{
    return _childOfSavePath(missionDirectory);
}

QString AppSettings::parameterSavePath()
{
    return _childOfSavePath(parameterDirectory);
}

QString AppSettings::telemetrySavePath()
{
    return _childOfSavePath(telemetryDirectory);
}

QString AppSettings::logSavePath()
{
    return _childOfSavePath(logDirectory);
}

QString AppSettings::videoSavePath()
{
    return _childOfSavePath(videoDirectory);
}

QString AppSettings::photoSavePath()
{
    return _childOfSavePath(photoDirectory);
}

QString AppSettings::crashSavePath()
{
    return _childOfSavePath(crashDirectory);
}

QString AppSettings::mavlinkActionsSavePath()
{
    return _childOfSavePath(mavlinkActionsDirectory);
}

// Serves both as the slot for changes and as the direct call at construction, hence it reads the
// value from the fact and takes no argument. True selects the dark theme, false the light one.
void AppSettings::_indoorPaletteChanged()
{
    SettingsHooks::setGlobalTheme(
        indoorPalette()->rawValue().toBool() ? SettingsHooks::DarkTheme : SettingsHooks::LightTheme);
}

void AppSettings::_qLocaleLanguageChanged()
{
    SettingsHooks::applyLanguage();
    // The fact's own restart note would be translated before the new language is in force; said here,
    // after it, the note reads in the language just chosen. The same rate limit applies.
    if (KVXAppServices::backend() && !KVXAppServices::testMode()) {
        KVXAppServices::showRebootAppMessage(Fact::tr("Restart application for changes to take effect."));
    }
}

// Passes the whole current key on, including an empty one after the user clears it. It runs only
// on a change made after mavlink2SigningKey() has been called for the first time, as the
// connection is made there.
void AppSettings::_mavlink2SigningKeyChanged()
{
    SettingsHooks::signingKeyChanged(mavlink2SigningKey()->rawValue().toString());
}

// The order of the rows is the order in which qLocaleLanguage() offers the languages within each
// group, and the first row always leads the list. The table is built on the first call and needs
// no AppSettings object, so the early language set-up can use it too.
const QList<AppSettings::LanguageInfo>& AppSettings::languageTable()
{
    static const QList<LanguageInfo> table = {
        { QLocale::English, "English" },
        { QLocale::Russian, "P\u0443\u0441\u0441\u043A\u0438\u0439 (Russian)" },
        // Languages whose translation covers the main texts so far. Portuguese and Norwegian are left
        // out: the language alone selects pt_BR and nb_NO, for which there are no files; a pt_PT or
        // no_NO system still gets its translation with the setting 0.
        { QLocale::Azerbaijani, "Az\u0259rbaycan (Azerbaijani)" },
        { QLocale::Bulgarian, "\u0411\u044A\u043B\u0433\u0430\u0440\u0441\u043A\u0438 (Bulgarian)" },
        { QLocale::German, "Deutsch (German)" },
        { QLocale::Greek, "\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC (Greek)" },
        { QLocale::Spanish, "Espa\u00F1ol (Spanish)" },
        { QLocale::Finnish, "Suomi (Finnish)" },
        { QLocale::French, "Fran\u00E7ais (French)" },
        { QLocale::Hebrew, "\u05E2\u05D1\u05E8\u05D9\u05EA (Hebrew)" },
        { QLocale::Italian, "Italiano (Italian)" },
        { QLocale::Japanese, "\u65E5\u672C\u8A9E (Japanese)" },
        { QLocale::Korean, "\uD55C\uAD6D\uC5B4 (Korean)" },
        { QLocale::Dutch, "Nederlands (Dutch)" },
        { QLocale::Polish, "Polski (Polish)" },
        { QLocale::Swedish, "Svenska (Swedish)" },
        { QLocale::Turkish, "T\u00FCrk\u00E7e (Turkish)" },
        { QLocale::Ukrainian, "\u0423\u043A\u0440\u0430\u0457\u043D\u0441\u044C\u043A\u0430 (Ukrainian)" },
        { QLocale::Chinese, "\u4E2D\u6587 (Chinese)" },
    };
    return table;
}

// A language listed here is offered without a suffix. It also needs a row in languageTable(),
// since the choices are made from the rows of that table.
const QList<QLocale::Language>& AppSettings::releasedLanguages()
{
    static const QList<QLocale::Language> languages = { QLocale::English, QLocale::Russian };
    return languages;
}

// Languages offered with the suffix for a partial translation. One that stood in both lists would
// count as released, because the released ones are added first.
const QList<QLocale::Language>& AppSettings::partialLanguages()
{
    static const QList<QLocale::Language> languages = { QLocale::Azerbaijani, QLocale::Bulgarian, QLocale::German,
        QLocale::Greek, QLocale::Spanish, QLocale::Finnish, QLocale::French, QLocale::Hebrew, QLocale::Italian,
        QLocale::Japanese, QLocale::Korean, QLocale::Dutch, QLocale::Polish, QLocale::Swedish, QLocale::Turkish,
        QLocale::Ukrainian, QLocale::Chinese };
    return languages;
}

QLocale::Language AppSettings::_qLocaleLanguageEarlyAccess()
{
    QSettings settings;
    // The key must stay equal to the setting name used in qLocaleLanguage(), or the early start
    // and the settings page would work with different values.
    const QString key = QStringLiteral("qLocaleLanguage");
    const int stored = settings.value(key, 0).toInt();
    for (const LanguageInfo& info : languageTable()) {
        // Only a language with a row in the table is accepted, so a number left behind by a
        // removed language falls through to the reset below.
        if (int(info.language) == stored) {
            return info.language;
        }
    }
    settings.setValue(key, 0);
    return QLocale::AnyLanguage;
}

QList<int> AppSettings::firstRunPromptsIdsVariantToList(const QVariant& ids)
{
    QList<int> list;
    // Empty parts are skipped, so an empty text gives an empty list and "1,,3" gives 1 and 3. A
    // part that is not a number becomes 0.
    const QStringList parts = ids.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        list.append(part.toInt(nullptr, 10));
    }
    return list;
}

// The inverse of firstRunPromptsIdsVariantToList: 1, 3 and 4 become "1,3,4", and an empty list
// becomes an empty text.
QVariant AppSettings::firstRunPromptsIdsListToVariant(const QList<int>& ids)
{
    QStringList parts;
    for (int id : ids) {
        parts.append(QString::number(id, 10));
    }
    return parts.join(QLatin1Char(','));
}

void AppSettings::firstRunPromptIdsMarkIdAsShown(int id)
{
    QList<int> ids = firstRunPromptsIdsVariantToList(firstRunPromptIdsShown()->rawValue());
    // The fact is written only for a new id, so marking the same prompt twice neither stores it
    // twice nor raises a needless change. With "1,3" stored, id 4 gives "1,3,4" and a second call
    // with 4 leaves that as it is.
    if (!ids.contains(id)) {
        ids.append(id);
        firstRunPromptIdsShown()->setRawValue(firstRunPromptsIdsListToVariant(ids));
    }
}

bool AppSettings::parseHostAndPort(const QString& text, QString& host, quint16& port)
{
    // The last colon separates the port, so a host that contains colons stays whole: "::1:14550"
    // gives the host "::1" and the port 14550.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    // Covers both a text without a colon, where the index is -1, and one that begins with its only
    // colon, where the host would be empty.
    if (colon <= 0) {
        return false;
    }
    const QString hostPart = text.left(colon).trimmed();
    bool ok = false;
    const uint portNumber = text.mid(colon + 1).trimmed().toUInt(&ok, 10);
    // The host is tested again after trimming, as " :14550" gets past the colon test. The upper
    // limit is checked on the wider type, because 70000 cast to quint16 would turn into the
    // valid-looking port 4464.
    if (hostPart.isEmpty() || !ok || portNumber == 0 || portNumber > 65535) {
        return false;
    }
    // The outputs are written only after all checks, so a caller can keep its previous values when
    // the call fails.
    host = hostPart;
    port = quint16(portNumber);
    return true;
}

Fact* AppSettings::offlineEditingFirmwareClass()
{
    return _settingsFact(_offlineEditingFirmwareClass, QStringLiteral("offlineEditingFirmwareClass"));
}

Fact* AppSettings::offlineEditingVehicleClass()
{
    return _settingsFact(_offlineEditingVehicleClass, QStringLiteral("offlineEditingVehicleClass"));
}

Fact* AppSettings::offlineEditingCruiseSpeed()
{
    return _settingsFact(_offlineEditingCruiseSpeed, QStringLiteral("offlineEditingCruiseSpeed"));
}

Fact* AppSettings::offlineEditingHoverSpeed()
{
    return _settingsFact(_offlineEditingHoverSpeed, QStringLiteral("offlineEditingHoverSpeed"));
}

Fact* AppSettings::offlineEditingAscentSpeed()
{
    return _settingsFact(_offlineEditingAscentSpeed, QStringLiteral("offlineEditingAscentSpeed"));
}

Fact* AppSettings::offlineEditingDescentSpeed()
{
    return _settingsFact(_offlineEditingDescentSpeed, QStringLiteral("offlineEditingDescentSpeed"));
}

Fact* AppSettings::batteryPercentRemainingAnnounce()
{
    return _settingsFact(_batteryPercentRemainingAnnounce, QStringLiteral("batteryPercentRemainingAnnounce"));
}

Fact* AppSettings::defaultMissionItemAltitude()
{
    return _settingsFact(_defaultMissionItemAltitude, QStringLiteral("defaultMissionItemAltitude"));
}

Fact* AppSettings::telemetrySave()
{
    return _settingsFact(_telemetrySave, QStringLiteral("telemetrySave"));
}

Fact* AppSettings::telemetrySaveNotArmed()
{
    return _settingsFact(_telemetrySaveNotArmed, QStringLiteral("telemetrySaveNotArmed"));
}

Fact* AppSettings::audioMuted()
{
    return _settingsFact(_audioMuted, QStringLiteral("audioMuted"));
}

Fact* AppSettings::virtualJoystick()
{
    return _settingsFact(_virtualJoystick, QStringLiteral("virtualJoystick"));
}

Fact* AppSettings::virtualJoystickAutoCenterThrottle()
{
    return _settingsFact(_virtualJoystickAutoCenterThrottle, QStringLiteral("virtualJoystickAutoCenterThrottle"));
}

Fact* AppSettings::gstDebugLevel()
{
    return _settingsFact(_gstDebugLevel, QStringLiteral("gstDebugLevel"));
}

Fact* AppSettings::useChecklist()
{
    return _settingsFact(_useChecklist, QStringLiteral("useChecklist"));
}

Fact* AppSettings::enforceChecklist()
{
    return _settingsFact(_enforceChecklist, QStringLiteral("enforceChecklist"));
}

Fact* AppSettings::enableMultiVehiclePanel()
{
    return _settingsFact(_enableMultiVehiclePanel, QStringLiteral("enableMultiVehiclePanel"));
}

Fact* AppSettings::appFontPointSize()
{
    return _settingsFact(_appFontPointSize, QStringLiteral("appFontPointSize"));
}

Fact* AppSettings::indoorPalette()
{
    // The connection is made only when the fact is first created. Connecting on each call would
    // pile up connections and run the handler several times for one change.
    if (!_indoorPalette) {
        _settingsFact(_indoorPalette, QStringLiteral("indoorPalette"));
        connect(_indoorPalette, &Fact::rawValueChanged, this, &AppSettings::_indoorPaletteChanged);
    }
    return _indoorPalette;
}

Fact* AppSettings::savePath()
{
    return _settingsFact(_savePath, QStringLiteral("savePath"));
}

Fact* AppSettings::androidSaveToSDCard()
{
    return _settingsFact(_androidSaveToSDCard, QStringLiteral("androidSaveToSDCard"));
}

Fact* AppSettings::mapboxToken()
{
    return _settingsFact(_mapboxToken, QStringLiteral("mapboxToken"));
}

Fact* AppSettings::mapboxAccount()
{
    return _settingsFact(_mapboxAccount, QStringLiteral("mapboxAccount"));
}

Fact* AppSettings::mapboxStyle()
{
    return _settingsFact(_mapboxStyle, QStringLiteral("mapboxStyle"));
}

Fact* AppSettings::esriToken()
{
    return _settingsFact(_esriToken, QStringLiteral("esriToken"));
}

Fact* AppSettings::customURL()
{
    return _settingsFact(_customURL, QStringLiteral("customURL"));
}

Fact* AppSettings::vworldToken()
{
    return _settingsFact(_vworldToken, QStringLiteral("vworldToken"));
}

Fact* AppSettings::linzToken()
{
    return _settingsFact(_linzToken, QStringLiteral("linzToken"));
}

Fact* AppSettings::followTarget()
{
    return _settingsFact(_followTarget, QStringLiteral("followTarget"));
}

Fact* AppSettings::apmStartMavlinkStreams()
{
    return _settingsFact(_apmStartMavlinkStreams, QStringLiteral("apmStartMavlinkStreams"));
}

Fact* AppSettings::qLocaleLanguage()
{
    // Later calls return here, so the connection and the list of choices are made once. The
    // translated suffixes therefore keep the language in force at the first call.
    if (_qLocaleLanguage) {
        return _qLocaleLanguage;
    }
    _settingsFact(_qLocaleLanguage, QStringLiteral("qLocaleLanguage"));
    // Its restart note comes from _qLocaleLanguageChanged, once the language has changed.
    _qLocaleLanguage->_setIgnoreKVXRebootRequired(true);
    connect(_qLocaleLanguage, &Fact::rawValueChanged, this, &AppSettings::_qLocaleLanguageChanged);

    // The first row, then the released languages, then the partial ones, then the rest; each once.
    QStringList texts;
    QVariantList values;
    // Adds a row unless its language is already in the list, which lets the loops below run over
    // the whole table without sorting out earlier rows. Both lists grow together, so a text and
    // its value share the same index.
    const auto add = [&texts, &values](const LanguageInfo& info, const QString& suffix) {
        if (!values.contains(uint(info.language))) {
            texts.append(QString::fromUtf8(info.displayName) + suffix);
            values.append(uint(info.language));
        }
    };
    const QList<LanguageInfo>& table = languageTable();
    // English is the first row and also a released language; the duplicate check keeps the next
    // loop from adding it again.
    add(table.first(), QString());
    for (const LanguageInfo& info : table) {
        if (releasedLanguages().contains(info.language)) {
            add(info, QString());
        }
    }
    for (const LanguageInfo& info : table) {
        if (partialLanguages().contains(info.language)) {
            add(info, tr(" (Partial)"));
        }
    }
    // Catches rows found in neither language list. At present each row is in one of them, so the
    // suffix appears only once a language is added to the table alone.
    for (const LanguageInfo& info : table) {
        add(info, tr(" (Test Only)"));
    }
    _qLocaleLanguage->setEnumInfo(texts, values);

    // The values are held as uint, and the stored value is converted to the same type for the
    // comparison. The change handler is already connected, so a change signal raised by this reset
    // reaches it as well.
    if (!values.contains(_qLocaleLanguage->rawValue().toUInt())) {
        _qLocaleLanguage->setRawValue(0);
    }
    return _qLocaleLanguage;
}

Fact* AppSettings::disableAllPersistence()
{
    return _settingsFact(_disableAllPersistence, QStringLiteral("disableAllPersistence"));
}

Fact* AppSettings::saveCsvTelemetry()
{
    return _settingsFact(_saveCsvTelemetry, QStringLiteral("saveCsvTelemetry"));
}

Fact* AppSettings::firstRunPromptIdsShown()
{
    return _settingsFact(_firstRunPromptIdsShown, QStringLiteral("firstRunPromptIdsShown"));
}

Fact* AppSettings::forwardMavlink()
{
    return _settingsFact(_forwardMavlink, QStringLiteral("forwardMavlink"));
}

Fact* AppSettings::forwardMavlinkHostName()
{
    return _settingsFact(_forwardMavlinkHostName, QStringLiteral("forwardMavlinkHostName"));
}

Fact* AppSettings::forwardMavlinkAPMSupportHostName()
{
    return _settingsFact(_forwardMavlinkAPMSupportHostName, QStringLiteral("forwardMavlinkAPMSupportHostName"));
}

Fact* AppSettings::loginAirLink()
{
    return _settingsFact(_loginAirLink, QStringLiteral("loginAirLink"));
}

Fact* AppSettings::passAirLink()
{
    return _settingsFact(_passAirLink, QStringLiteral("passAirLink"));
}

Fact* AppSettings::mavlink2SigningKey()
{
    // As with indoorPalette(), the connection belongs to the first creation of the fact, so that
    // one change of the key is reported once.
    if (!_mavlink2SigningKey) {
        _settingsFact(_mavlink2SigningKey, QStringLiteral("mavlink2SigningKey"));
        connect(_mavlink2SigningKey, &Fact::rawValueChanged, this, &AppSettings::_mavlink2SigningKeyChanged);
    }
    return _mavlink2SigningKey;
}
