/*
 * Offers each application setting as a Fact that QML and C++ reach through an accessor of the same
 * name, backed by a pointer that is null until the fact is first asked for. Paths below the data
 * directory are computed from savePath and announced together by one signal. Private slots carry
 * changes of the colour scheme, the data directory, the language and the signing key to the parts
 * they affect. Static helpers and constants cover languages, prompt ids, forwarding addresses,
 * file extensions and directory names, and can be used without an object.
 */
#pragma once

// The settings of the application as a whole, stored at the root of the settings file: the
// offline-editing vehicle, mission defaults, telemetry logs, sound, colour scheme, the data
// directory and its sub-directories, map-service credentials, follow-me, language, first-run
// prompts, MAVLink forwarding and the signing key. The construction converts keys of earlier
// releases, chooses the default data directory and creates its sub-directories.
//
// The credential settings (mapboxToken, esriToken, vworldToken, linzToken, passAirLink, mavlink2SigningKey)
// live in the credential store; a value an earlier release left in the file moves there at
// construction.
//
// Threading: GUI thread only.

#include "SettingsGroup.h"

#include <QtCore/QLocale>

// A setting is spread over four places that have to agree: the property, the accessor, its
// definition with the setting name, and the pointer member. The fact properties are CONSTANT
// because the pointer handed out stays the same; a change of value is signalled by the fact
// itself. The path properties are plain strings and so need their own notification.
class AppSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* offlineEditingFirmwareClass READ offlineEditingFirmwareClass CONSTANT)
    Q_PROPERTY(Fact* offlineEditingVehicleClass READ offlineEditingVehicleClass CONSTANT)
    Q_PROPERTY(Fact* offlineEditingCruiseSpeed READ offlineEditingCruiseSpeed CONSTANT)
    Q_PROPERTY(Fact* offlineEditingHoverSpeed READ offlineEditingHoverSpeed CONSTANT)
    Q_PROPERTY(Fact* offlineEditingAscentSpeed READ offlineEditingAscentSpeed CONSTANT)
    Q_PROPERTY(Fact* offlineEditingDescentSpeed READ offlineEditingDescentSpeed CONSTANT)
    Q_PROPERTY(Fact* batteryPercentRemainingAnnounce READ batteryPercentRemainingAnnounce CONSTANT)
    Q_PROPERTY(Fact* defaultMissionItemAltitude READ defaultMissionItemAltitude CONSTANT)
    Q_PROPERTY(Fact* telemetrySave READ telemetrySave CONSTANT)
    Q_PROPERTY(Fact* telemetrySaveNotArmed READ telemetrySaveNotArmed CONSTANT)
    Q_PROPERTY(Fact* audioMuted READ audioMuted CONSTANT)
    Q_PROPERTY(Fact* virtualJoystick READ virtualJoystick CONSTANT)
    Q_PROPERTY(Fact* virtualJoystickAutoCenterThrottle READ virtualJoystickAutoCenterThrottle CONSTANT)
    Q_PROPERTY(Fact* gstDebugLevel READ gstDebugLevel CONSTANT)
    Q_PROPERTY(Fact* useChecklist READ useChecklist CONSTANT)
    Q_PROPERTY(Fact* enforceChecklist READ enforceChecklist CONSTANT)
    Q_PROPERTY(Fact* enableMultiVehiclePanel READ enableMultiVehiclePanel CONSTANT)
    Q_PROPERTY(Fact* appFontPointSize READ appFontPointSize CONSTANT)
    Q_PROPERTY(Fact* indoorPalette READ indoorPalette CONSTANT)
    Q_PROPERTY(Fact* savePath READ savePath CONSTANT)
    Q_PROPERTY(Fact* androidSaveToSDCard READ androidSaveToSDCard CONSTANT)
    Q_PROPERTY(Fact* mapboxToken READ mapboxToken CONSTANT)
    Q_PROPERTY(Fact* mapboxAccount READ mapboxAccount CONSTANT)
    Q_PROPERTY(Fact* mapboxStyle READ mapboxStyle CONSTANT)
    Q_PROPERTY(Fact* esriToken READ esriToken CONSTANT)
    Q_PROPERTY(Fact* customURL READ customURL CONSTANT)
    Q_PROPERTY(Fact* vworldToken READ vworldToken CONSTANT)
    Q_PROPERTY(Fact* linzToken READ linzToken CONSTANT)
    Q_PROPERTY(Fact* followTarget READ followTarget CONSTANT)
    Q_PROPERTY(Fact* apmStartMavlinkStreams READ apmStartMavlinkStreams CONSTANT)
    Q_PROPERTY(Fact* qLocaleLanguage READ qLocaleLanguage CONSTANT)
    Q_PROPERTY(Fact* disableAllPersistence READ disableAllPersistence CONSTANT)
    Q_PROPERTY(Fact* saveCsvTelemetry READ saveCsvTelemetry CONSTANT)
    Q_PROPERTY(Fact* firstRunPromptIdsShown READ firstRunPromptIdsShown CONSTANT)
    Q_PROPERTY(Fact* forwardMavlink READ forwardMavlink CONSTANT)
    Q_PROPERTY(Fact* forwardMavlinkHostName READ forwardMavlinkHostName CONSTANT)
    Q_PROPERTY(Fact* forwardMavlinkAPMSupportHostName READ forwardMavlinkAPMSupportHostName CONSTANT)
    Q_PROPERTY(Fact* loginAirLink READ loginAirLink CONSTANT)
    Q_PROPERTY(Fact* passAirLink READ passAirLink CONSTANT)
    Q_PROPERTY(Fact* mavlink2SigningKey READ mavlink2SigningKey CONSTANT)

    Q_PROPERTY(QString missionSavePath READ missionSavePath NOTIFY savePathsChanged)
    Q_PROPERTY(QString parameterSavePath READ parameterSavePath NOTIFY savePathsChanged)
    Q_PROPERTY(QString telemetrySavePath READ telemetrySavePath NOTIFY savePathsChanged)
    Q_PROPERTY(QString logSavePath READ logSavePath NOTIFY savePathsChanged)
    Q_PROPERTY(QString videoSavePath READ videoSavePath NOTIFY savePathsChanged)
    Q_PROPERTY(QString photoSavePath READ photoSavePath NOTIFY savePathsChanged)
    Q_PROPERTY(QString crashSavePath READ crashSavePath NOTIFY savePathsChanged)
    Q_PROPERTY(QString mavlinkActionsSavePath READ mavlinkActionsSavePath NOTIFY savePathsChanged)

    Q_PROPERTY(QString planFileExtension MEMBER planFileExtension CONSTANT)
    Q_PROPERTY(QString missionFileExtension MEMBER missionFileExtension CONSTANT)
    Q_PROPERTY(QString waypointsFileExtension MEMBER waypointsFileExtension CONSTANT)
    Q_PROPERTY(QString parameterFileExtension MEMBER parameterFileExtension CONSTANT)
    Q_PROPERTY(QString telemetryFileExtension MEMBER telemetryFileExtension CONSTANT)
    Q_PROPERTY(QString kmlFileExtension MEMBER kmlFileExtension CONSTANT)
    Q_PROPERTY(QString shpFileExtension MEMBER shpFileExtension CONSTANT)
    Q_PROPERTY(QString logFileExtension MEMBER logFileExtension CONSTANT)
    Q_PROPERTY(QString tilesetFileExtension MEMBER tilesetFileExtension CONSTANT)

public:
    // Has effects outside the object: it sets the global theme, may rewrite keys in the settings
    // file, may move credentials and may create directories.
    explicit AppSettings(QObject* parent = nullptr);

    // Name and section are passed to the SettingsGroup constructor; being static, they can also be
    // read without an object.
    static constexpr const char* groupName = "App";
    static constexpr const char* groupSection = "";

    // The accessors are not const, since the first call fills the pointer member. Callers get a
    // Fact and work on the shared setting, not on a copy of its value.
    Fact* offlineEditingFirmwareClass();
    Fact* offlineEditingVehicleClass();
    Fact* offlineEditingCruiseSpeed();
    Fact* offlineEditingHoverSpeed();
    Fact* offlineEditingAscentSpeed();
    Fact* offlineEditingDescentSpeed();
    Fact* batteryPercentRemainingAnnounce();
    Fact* defaultMissionItemAltitude();
    Fact* telemetrySave();
    Fact* telemetrySaveNotArmed();
    Fact* audioMuted();
    Fact* virtualJoystick();
    Fact* virtualJoystickAutoCenterThrottle();
    Fact* gstDebugLevel();
    Fact* useChecklist();
    Fact* enforceChecklist();
    Fact* enableMultiVehiclePanel();
    // The value 0 is valid here although the editing range runs from 6 to 48, so code that reads
    // the size has to treat 0 as the platform's own size.
    Fact* appFontPointSize();
    // The first call also connects the theme handler. The constructor makes that call, so the
    // theme follows the setting from then on.
    Fact* indoorPalette();
    // The constructor fills in a directory if none is set, but the user can still empty the value
    // later; the path getters then return empty strings.
    Fact* savePath();
    Fact* androidSaveToSDCard();
    Fact* mapboxToken();
    Fact* mapboxAccount();
    Fact* mapboxStyle();
    Fact* esriToken();
    Fact* customURL();
    Fact* vworldToken();
    Fact* linzToken();
    Fact* followTarget();
    Fact* apmStartMavlinkStreams();
    // The first call does more than create the fact: it builds the list of languages to choose
    // from and resets a stored value that is not in this list.
    Fact* qLocaleLanguage();
    Fact* disableAllPersistence();
    Fact* saveCsvTelemetry();
    Fact* firstRunPromptIdsShown();
    Fact* forwardMavlink();
    Fact* forwardMavlinkHostName();
    Fact* forwardMavlinkAPMSupportHostName();
    Fact* loginAirLink();
    Fact* passAirLink();
    // The first call connects the handler that reports a new key, so a change is passed on only
    // once this accessor has been used.
    Fact* mavlink2SigningKey();

    // The path getters return an empty string while the data directory is unset or missing. They
    // do not create anything; that is left to _checkSavePathDirectories.
    QString missionSavePath();
    QString parameterSavePath();
    QString telemetrySavePath();
    QString logSavePath();
    QString videoSavePath();
    QString photoSavePath();
    QString crashSavePath();
    QString mavlinkActionsSavePath();

    // Invokable so that QML can record a prompt once it has been shown. An id that is already
    // recorded changes nothing.
    Q_INVOKABLE void firstRunPromptIdsMarkIdAsShown(int id);
    // The two conversions define the stored form of the prompt ids, decimal numbers separated by
    // commas. They have to change together, or lists already stored would no longer be read
    // correctly.
    static QList<int> firstRunPromptsIdsVariantToList(const QVariant& ids);
    static QVariant firstRunPromptsIdsListToVariant(const QList<int>& ids);

    // For the language set-up, which runs before the groups exist: the stored language if the table
    // knows it; otherwise the key is set to 0 (the system's language) and 0 is returned.
    static QLocale::Language _qLocaleLanguageEarlyAccess();

    // One row of the language table. The number of the language is also the value stored for the
    // setting, so it must not be replaced by a row index.
    struct LanguageInfo {
        QLocale::Language language;
        // UTF-8 text in a string literal, which lives as long as the program and is not to be
        // freed. It has to be decoded with QString::fromUtf8, as a Latin-1 conversion would garble
        // the native names.
        const char* displayName;
    };
    // These three lists are returned by reference to function-local statics, so the references
    // stay valid until the program ends and no copy is needed.
    static const QList<LanguageInfo>& languageTable();
    static const QList<QLocale::Language>& releasedLanguages();
    static const QList<QLocale::Language>& partialLanguages();

    // "host:port" as the forwarding settings hold it. False (and nothing set) unless the host is not
    // empty and the port a number from 1 to 65535: a forwarding link is never made to port 0.
    static bool parseHostAndPort(const QString& text, QString& host, quint16& port);

    // The extensions are held without a leading dot, so code that builds a file name has to add
    // it: "survey" becomes "survey.plan". They are inline static, which gives the whole program
    // one definition although the header is included in many places.
    inline static const QString planFileExtension = QStringLiteral("plan");
    inline static const QString missionFileExtension = QStringLiteral("mission");
    inline static const QString waypointsFileExtension = QStringLiteral("waypoints");
    inline static const QString parameterFileExtension = QStringLiteral("params");
    inline static const QString telemetryFileExtension = QStringLiteral("tlog");
    inline static const QString kmlFileExtension = QStringLiteral("kml");
    inline static const QString shpFileExtension = QStringLiteral("shp");
    inline static const QString logFileExtension = QStringLiteral("ulg");
    inline static const QString tilesetFileExtension = QStringLiteral("kvxtiledb");

    // Names relative to savePath. Each one is used twice, for creating the sub-directory and for
    // building its path, so both follow a changed constant; files under the former name are not
    // moved.
    static constexpr const char* parameterDirectory = "Parameters";
    static constexpr const char* telemetryDirectory = "Telemetry";
    static constexpr const char* missionDirectory = "Missions";
    static constexpr const char* logDirectory = "Logs";
    static constexpr const char* videoDirectory = "Video";
    static constexpr const char* photoDirectory = "Photo";
    static constexpr const char* crashDirectory = "CrashLogs";
    static constexpr const char* mavlinkActionsDirectory = "MavlinkActions";

signals:
    // Relayed from the change signal of savePath and shared by the path properties, since a new
    // data directory alters them all at once. The default chosen during construction does not
    // raise it.
    void savePathsChanged();

private slots:
    // The slots take no argument and read the current value from the fact, which lets the
    // constructor call the first two directly.
    void _indoorPaletteChanged();
    void _checkSavePathDirectories();
    void _qLocaleLanguageChanged();
    void _mavlink2SigningKeyChanged();

private:
    // Works on the settings file itself and not through facts, so it belongs before the first use
    // of the settings it renames.
    void _convertOldKeys();
    // Can be run at each start: a credential that has been moved is no longer in the file and is
    // passed over, while one that could not be stored is still there for the next attempt.
    void _moveCredentialsToStore();
    void _setAppFontPointSizeRange();
    // Common to the path getters, so the rule for an empty result is kept in one place.
    QString _childOfSavePath(const char* directory);

    // Null means that the setting has not been asked for yet. Code in the class should go through
    // the accessor and not the member, because the member may still be null and some accessors
    // also make connections.
    SettingsFact* _offlineEditingFirmwareClass = nullptr;
    SettingsFact* _offlineEditingVehicleClass = nullptr;
    SettingsFact* _offlineEditingCruiseSpeed = nullptr;
    SettingsFact* _offlineEditingHoverSpeed = nullptr;
    SettingsFact* _offlineEditingAscentSpeed = nullptr;
    SettingsFact* _offlineEditingDescentSpeed = nullptr;
    SettingsFact* _batteryPercentRemainingAnnounce = nullptr;
    SettingsFact* _defaultMissionItemAltitude = nullptr;
    SettingsFact* _telemetrySave = nullptr;
    SettingsFact* _telemetrySaveNotArmed = nullptr;
    SettingsFact* _audioMuted = nullptr;
    SettingsFact* _virtualJoystick = nullptr;
    SettingsFact* _virtualJoystickAutoCenterThrottle = nullptr;
    SettingsFact* _gstDebugLevel = nullptr;
    SettingsFact* _useChecklist = nullptr;
    SettingsFact* _enforceChecklist = nullptr;
    SettingsFact* _enableMultiVehiclePanel = nullptr;
    SettingsFact* _appFontPointSize = nullptr;
    SettingsFact* _indoorPalette = nullptr;
    SettingsFact* _savePath = nullptr;
    SettingsFact* _androidSaveToSDCard = nullptr;
    SettingsFact* _mapboxToken = nullptr;
    SettingsFact* _mapboxAccount = nullptr;
    SettingsFact* _mapboxStyle = nullptr;
    SettingsFact* _esriToken = nullptr;
    SettingsFact* _customURL = nullptr;
    SettingsFact* _vworldToken = nullptr;
    SettingsFact* _linzToken = nullptr;
    SettingsFact* _followTarget = nullptr;
    SettingsFact* _apmStartMavlinkStreams = nullptr;
    SettingsFact* _qLocaleLanguage = nullptr;
    SettingsFact* _disableAllPersistence = nullptr;
    SettingsFact* _saveCsvTelemetry = nullptr;
    SettingsFact* _firstRunPromptIdsShown = nullptr;
    SettingsFact* _forwardMavlink = nullptr;
    SettingsFact* _forwardMavlinkHostName = nullptr;
    SettingsFact* _forwardMavlinkAPMSupportHostName = nullptr;
    SettingsFact* _loginAirLink = nullptr;
    SettingsFact* _passAirLink = nullptr;
    SettingsFact* _mavlink2SigningKey = nullptr;
};
