#pragma once

// The object behind the firmware page: starts the board search (holding the link manager's automatic
// connections off meanwhile), tells the page what was found, offers the firmware the catalogues know
// for the board (PX4 builds by board id, SiK radio images, the ArduPilot manifest filtered by board,
// vehicle type and operating system), downloads or opens the chosen file, loads it into a
// FirmwareImage and has the upgrade thread flash it, writing every step into the page's status log
// and progress bar. Every failure ends in errorCancel: the reason in the log, links allowed again and
// the search started afresh, so a board unplugged mid-flash can be plugged in and flashed again.
//
// Safety: firmware, release lists and manifests come over https only; a local file only through
// flashFirmwareFile (the page's file dialog). Credentials and queries never reach the log.
//
// Threading: GUI thread only; the upgrade thread's signals arrive queued.

#include "KVXSerialPortInfo.h"
#include "PX4FirmwareUpgradeThreadWorker.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

#include <memory>

class Fact;
class QJsonObject;
class FirmwareImage;
class KVXFileDownload;
class PX4FirmwareUpgradeThreadController;
class QQuickItem;
class QTemporaryDir;
Q_MOC_INCLUDE(<QtQuick / QQuickItem>)

class FirmwareUpgradeController : public QObject
{
    Q_OBJECT

public:
    enum AutoPilotStackType_t { AutoPilotStackPX4 = 0, AutoPilotStackAPM = 1, SiKRadio = 2, SingleFirmwareMode = 3 };
    Q_ENUM(AutoPilotStackType_t)
    enum FirmwareBuildType_t { StableFirmware = 0, BetaFirmware = 1, DeveloperFirmware = 2, CustomFirmware = 3 };
    Q_ENUM(FirmwareBuildType_t)
    enum FirmwareVehicleType_t {
        CopterFirmware = 0,
        HeliFirmware = 1,
        PlaneFirmware = 2,
        RoverFirmware = 3,
        SubFirmware = 4,
        DefaultVehicleFirmware = 5
    };
    Q_ENUM(FirmwareVehicleType_t)

    struct FirmwareKey {
        int stackType = AutoPilotStackPX4;
        int buildType = StableFirmware;
        int vehicleType = DefaultVehicleFirmware;
        bool operator==(const FirmwareKey& other) const
        {
            return stackType == other.stackType && buildType == other.buildType && vehicleType == other.vehicleType;
        }
    };

    struct ManifestFirmwareEntry {
        int boardId = 0;
        FirmwareBuildType_t buildType = CustomFirmware;
        FirmwareVehicleType_t vehicleType = DefaultVehicleFirmware;
        QString url;
        QString version;
        QStringList bootloaderPortStrings;
        QList<int> usbVendorIds;
        QList<int> usbProductIds;
        QString friendlyName;
        bool chibios = false;
        bool fmuv2 = false;
    };

    struct Config {
        PX4FirmwareUpgradeThreadWorker::Config worker;
        int eraseTickMs = 500;
        // The one firmware offered in single-firmware mode; empty for the catalogues.
        QString singleFirmwareUrl;
    };

    // Bounds for what the catalogues bring in; the published manifest inflates to tens of MiB.
    static constexpr qint64 maxManifestDownloadSize = qint64(32) * 1024 * 1024;
    static constexpr qint64 maxManifestSize = qint64(96) * 1024 * 1024;
    static constexpr qint64 maxFirmwareDownloadSize = qint64(64) * 1024 * 1024;

    Q_PROPERTY(bool downloadingFirmwareList READ downloadingFirmwareList WRITE setDownloadingFirmwareList NOTIFY
            downloadingFirmwareListChanged)
    // A firmware list (PX4's releases, ArduPilot's manifest) could not be fetched.
    Q_PROPERTY(bool firmwareListsFailed READ firmwareListsFailed NOTIFY firmwareListsFailedChanged)
    // ArduPilot's manifest could not be fetched or read: its choice list stays empty for good.
    Q_PROPERTY(bool apmFirmwareListFailed READ apmFirmwareListFailed NOTIFY firmwareListsFailedChanged)
    Q_PROPERTY(QString boardPort READ boardPort NOTIFY boardFound)
    Q_PROPERTY(QString boardDescription READ boardDescription NOTIFY boardFound)
    Q_PROPERTY(QString boardType MEMBER _boardTypeName NOTIFY boardFound)
    Q_PROPERTY(bool pixhawkBoard READ pixhawkBoard NOTIFY boardFound)
    Q_PROPERTY(FirmwareBuildType_t selectedFirmwareBuildType READ selectedFirmwareBuildType WRITE
            setSelectedFirmwareBuildType NOTIFY selectedFirmwareBuildTypeChanged)
    Q_PROPERTY(QStringList apmFirmwareNames READ apmFirmwareNames NOTIFY apmFirmwareNamesChanged)
    Q_PROPERTY(int apmFirmwareNamesBestIndex READ apmFirmwareNamesBestIndex NOTIFY apmFirmwareNamesChanged)
    Q_PROPERTY(QStringList apmFirmwareUrls READ apmFirmwareUrls NOTIFY apmFirmwareNamesChanged)
    Q_PROPERTY(QString px4StableVersion READ px4StableVersion NOTIFY px4StableVersionChanged)
    Q_PROPERTY(QString px4BetaVersion READ px4BetaVersion NOTIFY px4BetaVersionChanged)
    Q_PROPERTY(QQuickItem* statusLog READ statusLog WRITE setStatusLog NOTIFY statusLogChanged)
    Q_PROPERTY(QQuickItem* progressBar READ progressBar WRITE setProgressBar NOTIFY progressBarChanged)
    // The colour of the log's highlighted lines ("Upgrade complete", "Upgrade cancelled"): yellow reads
    // on a dark log only, so the page sets one that reads on its own theme.
    Q_PROPERTY(QString criticalLogColor MEMBER _criticalLogColor NOTIFY criticalLogColorChanged)
    // The core plugin names one firmware address: the page offers only build types then.
    Q_PROPERTY(bool singleFirmwareMode READ singleFirmwareMode CONSTANT)

    explicit FirmwareUpgradeController(QObject* parent = nullptr);
    FirmwareUpgradeController(const Config& config, QObject* parent);
    ~FirmwareUpgradeController() override;

    Q_INVOKABLE void startBoardSearch();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void flash(int stackType, int firmwareType = StableFirmware, int vehicleType = DefaultVehicleFirmware);
    // An https address; anything else is refused.
    Q_INVOKABLE void flashFirmwareUrl(const QString& firmwareUrl);
    // A file the operator chose in the file dialog: a local path or a "file:" URL.
    Q_INVOKABLE void flashFirmwareFile(const QString& localFile);
    Q_INVOKABLE void flashSingleFirmwareMode(int firmwareType);
    Q_INVOKABLE FirmwareVehicleType_t vehicleTypeFromFirmwareSelectionIndex(int index);
    Q_INVOKABLE QStringList availableBoardsName();

    bool downloadingFirmwareList() const { return _downloadingFirmwareList; }
    bool firmwareListsFailed() const { return _firmwareListsFailed; }
    bool apmFirmwareListFailed() const { return _apmFirmwareListFailed; }
    void setDownloadingFirmwareList(bool downloading);
    QString boardPort() const { return _foundPort.portName(); }
    QString boardDescription() const { return _foundPort.description(); }
    bool pixhawkBoard() const { return _foundBoardType == KVXSerialPortInfo::Pixhawk; }
    FirmwareBuildType_t selectedFirmwareBuildType() const { return _selectedFirmwareBuildType; }
    void setSelectedFirmwareBuildType(FirmwareBuildType_t firmwareType);
    QString px4StableVersion() const { return _px4StableVersion; }
    QString px4BetaVersion() const { return _px4BetaVersion; }
    bool singleFirmwareMode() const { return !_singleFirmwareUrl.isEmpty(); }
    QQuickItem* statusLog() const;
    void setStatusLog(QQuickItem* statusLog);
    QQuickItem* progressBar() const;
    void setProgressBar(QQuickItem* progressBar);

    // The catalogues (FirmwareUpgradeControllerCatalogues.cpp).
    void buildFirmwareUrlTable(uint32_t boardId);
    QString firmwareUrl(const FirmwareKey& key) const { return _rgFirmwareDownloadUrls.value(key); }
    const QList<ManifestFirmwareEntry>& manifestEntries() const { return _rgManifestFirmwareInfo; }
    QStringList apmFirmwareNames() const { return _apmFirmwareNames; }
    QStringList apmFirmwareUrls() const { return _apmFirmwareUrls; }
    int apmFirmwareNamesBestIndex() const { return _apmFirmwareNamesBestIndex; }

    // Empty for a board id that is not in the table.
    static QString px4BoardName(int boardId);
    static int px4BoardNameCount();
    // The address without credentials or query, as the log shows it.
    static QString displayUrl(const QString& url);

signals:
    void boardFound();
    void showFirmwareSelectDlg();
    void noBoardFound();
    void boardGone();
    void flashComplete();
    // The operator cancelled the upgrade (cancel()).
    void flashCancelled();
    void error();
    void selectedFirmwareBuildTypeChanged(FirmwareBuildType_t firmwareType);
    void apmFirmwareNamesChanged();
    void px4StableVersionChanged(const QString& px4StableVersion);
    void px4BetaVersionChanged(const QString& px4BetaVersion);
    void downloadingFirmwareListChanged(bool downloadingFirmwareList);
    void firmwareListsFailedChanged();
    void statusLogChanged();
    void progressBarChanged();
    void criticalLogColorChanged();

private slots:
    void _foundBoard(bool firstAttempt, const KVXSerialPortInfo& portInfo, int boardType, const QString& boardName);
    void _noBoardFound();
    void _boardGone();
    void _foundBoardInfo(int bootloaderVersion, int boardID, int flashSize);
    void _error(const QString& errorString);
    void _status(const QString& statusString);
    void _flashComplete();
    void _updateProgress(int curr, int total);
    void _eraseStarted();
    void _eraseComplete();
    void _eraseProgressTick();
    void _firmwareDownloadProgress(qint64 curr, qint64 total);
    void _firmwareDownloadComplete(const QString& remoteFile, const QString& localFile, const QString& errorMsg);
    void _px4ReleasesGithubDownloadComplete(
        const QString& remoteFile, const QString& localFile, const QString& errorMsg);
    void _ardupilotManifestDownloadComplete(
        const QString& remoteFile, const QString& localFile, const QString& errorMsg);
    void _buildAPMFirmwareNames();

private:
    void _init(const Config& config);
    void _flashFirmware(const QString& firmwareFilename, bool fromFileDialog);
    void _getFirmwareFile(const FirmwareKey& key);
    void _downloadFirmware();
    void _appendStatusLog(const QString& text, bool critical = false);
    void _errorCancel(const QString& msg);
    void _setProgress(double value);
    void _allowConnections();
    void _startCatalogueDownloads();
    KVXFileDownload* _startCatalogueDownload(const QString& server, const QString& path);
    void _readPX4Releases(const QString& localFile);
    // Once, when either list fails to download: the page says so.
    void _setFirmwareListsFailed();
    // A manifest that did not arrive or cannot be read ends the wait for it.
    void _manifestFailed();
    bool _readManifest(const QString& localFile);
    void _addManifestEntry(const QJsonObject& firmware);
    QString _serverUrl(Fact* server) const;

    PX4FirmwareUpgradeThreadController* _threadController = nullptr; // child
    PX4FirmwareUpgradeThreadWorker::PortLister _portLister; // the worker's, also called here
    Fact* _apmChibiOSSetting = nullptr;
    Fact* _apmVehicleTypeSetting = nullptr;
    Fact* _px4FirmwareServer = nullptr;
    Fact* _px4ReleasesServer = nullptr;
    Fact* _ardupilotFirmwareServer = nullptr;

    KVXSerialPortInfo _foundPort;
    int _foundBoardType = KVXSerialPortInfo::Unknown;
    QString _boardTypeName;
    bool _bootloaderFound = false;
    uint32_t _bootloaderVersion = 0;
    uint32_t _bootloaderBoardID = 0;
    uint32_t _bootloaderBoardFlashSize = 0;
    bool _startFlashWhenBootloaderFound = false;
    FirmwareKey _startFlashWhenBootloaderFoundFirmwareIdentity;
    QString _firmwareFilename;
    bool _firmwareFromFileDialog = false;
    FirmwareImage* _image = nullptr; // child; the one the upgrade thread reads
    QTimer _eraseTimer;
    int _eraseTickMs = 500;
    int _eraseTickCount = 0;
    QPointer<QQuickItem> _statusLog;
    QPointer<QQuickItem> _progressBar;
    QString _singleFirmwareUrl;
    QString _criticalLogColor = QStringLiteral("yellow");

    FirmwareBuildType_t _selectedFirmwareBuildType = StableFirmware;
    bool _downloadingFirmwareList = false;
    bool _firmwareListsFailed = false;
    bool _apmFirmwareListFailed = false;
    QString _px4StableVersion;
    QString _px4BetaVersion;
    QHash<FirmwareKey, QString> _rgFirmwareDownloadUrls;
    QList<ManifestFirmwareEntry> _rgManifestFirmwareInfo;
    QList<FirmwareVehicleType_t> _apmVehicleTypeFromCurrentVersionList;
    QStringList _apmFirmwareNames;
    QStringList _apmFirmwareUrls;
    int _apmFirmwareNamesBestIndex = 0;
    std::unique_ptr<QTemporaryDir> _manifestDir;
};

size_t qHash(const FirmwareUpgradeController::FirmwareKey& key, size_t seed = 0);
