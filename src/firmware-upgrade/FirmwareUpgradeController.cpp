/*
 * Drives a firmware upgrade on the GUI side, from the board search to the finished flash, by
 * reacting to the signals of the thread controller. The firmware choice and the bootloader can
 * arrive in either order; _bootloaderFound and _startFlashWhenBootloaderFound record which came
 * first, and the later one starts the download. The downloaded file is loaded into a FirmwareImage
 * and handed to the worker. Links are held off from startBoardSearch() until success, failure,
 * cancelling or destruction releases them. Failures meet in _errorCancel(), which resets the state
 * and searches again.
 */
#include "FirmwareUpgradeController.h"

#include "Fact.h"
#include "FirmwareImage.h"
#include "FirmwareUpgradeLog.h"
#include "FirmwareUpgradeSettings.h"
#include "KVXCorePlugin.h"
#include "KVXFileDownload.h"
#include "KVXOptions.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "PX4FirmwareUpgradeThreadController.h"
#include "SettingsManager.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtQuick/QQuickItem>

KVX_LOGGING_CATEGORY(FirmwareUpgradeLog, "FirmwareUpgradeLog")
KVX_LOGGING_CATEGORY(FirmwareUpgradeVerboseLog, "FirmwareUpgradeVerboseLog")

namespace {

const QString hyphenLine = QStringLiteral("------------------------------------------");

} // namespace

// Packs the three fields side by side, since the shifts bind tighter than the ors: stack 1, build
// 2 and vehicle 3 give 0x30201. Fields of 256 and more would overlap, which costs only speed,
// because the hash table still compares whole keys.
size_t qHash(const FirmwareUpgradeController::FirmwareKey& key, size_t seed)
{
    return size_t(key.stackType | key.buildType << 8 | key.vehicleType << 16) ^ seed;
}

// Without a core plugin the single firmware address stays empty.
FirmwareUpgradeController::FirmwareUpgradeController(QObject* parent)
    : QObject(parent)
{
    KVXCorePlugin* plugin = KVXCorePlugin::instance();
    Config config;
    config.singleFirmwareUrl = plugin ? plugin->options()->firmwareUpgradeSingleURL() : QString();
    _init(config);
}

// Takes the address, worker settings and timing from the caller and does not ask the core plugin
// for its options.
FirmwareUpgradeController::FirmwareUpgradeController(const Config& config, QObject* parent)
    : QObject(parent)
{
    _init(config);
}

// Covers the case that the controller goes away in the middle of a search or an upgrade: the links
// would otherwise stay suspended with nobody left to release them.
FirmwareUpgradeController::~FirmwareUpgradeController()
{
    _allowConnections();
}

// Shared by both constructors. The settings pointers come first because the connections below are
// made on them.
void FirmwareUpgradeController::_init(const Config& config)
{
    _singleFirmwareUrl = config.singleFirmwareUrl;
    FirmwareUpgradeSettings* settings = SettingsManager::instance()->firmwareUpgradeSettings();
    _apmChibiOSSetting = settings->apmChibiOS();
    _apmVehicleTypeSetting = settings->apmVehicleType();
    _px4FirmwareServer = settings->px4FirmwareServer();
    _px4ReleasesServer = settings->px4ReleasesServer();
    _ardupilotFirmwareServer = settings->ardupilotFirmwareServer();
    connect(_apmChibiOSSetting, &Fact::rawValueChanged, this, &FirmwareUpgradeController::_buildAPMFirmwareNames);
    connect(_apmVehicleTypeSetting, &Fact::rawValueChanged, this, &FirmwareUpgradeController::_buildAPMFirmwareNames);
    // In the order of the vehicle type setting's choices.
    _apmVehicleTypeFromCurrentVersionList = { CopterFirmware, HeliFirmware, PlaneFirmware, RoverFirmware, SubFirmware };

    // A lister given in the configuration replaces the real port enumeration;
    // availableBoardsName() uses the same one.
    _portLister = config.worker.portLister ? config.worker.portLister : &KVXSerialPortInfo::availablePorts;
    _threadController = new PX4FirmwareUpgradeThreadController(config.worker, this);
    using Thread = PX4FirmwareUpgradeThreadController;
    using Self = FirmwareUpgradeController;
    // The worker's results come back only through these signals, and each slot moves the upgrade
    // one step on.
    connect(_threadController, &Thread::foundBoard, this, &Self::_foundBoard);
    connect(_threadController, &Thread::noBoardFound, this, &Self::_noBoardFound);
    connect(_threadController, &Thread::boardGone, this, &Self::_boardGone);
    connect(_threadController, &Thread::foundBoardInfo, this, &Self::_foundBoardInfo);
    connect(_threadController, &Thread::error, this, &Self::_error);
    connect(_threadController, &Thread::updateProgress, this, &Self::_updateProgress);
    connect(_threadController, &Thread::status, this, &Self::_status);
    connect(_threadController, &Thread::eraseStarted, this, &Self::_eraseStarted);
    connect(_threadController, &Thread::eraseComplete, this, &Self::_eraseComplete);
    connect(_threadController, &Thread::flashComplete, this, &Self::_flashComplete);

    _eraseTickMs = config.eraseTickMs;
    _eraseTimer.setInterval(_eraseTickMs);
    connect(&_eraseTimer, &QTimer::timeout, this, &Self::_eraseProgressTick);

    // Comes last, when the settings, the worker and the erase timer are in place.
    _startCatalogueDownloads();
}

QQuickItem* FirmwareUpgradeController::statusLog() const
{
    return _statusLog;
}

QQuickItem* FirmwareUpgradeController::progressBar() const
{
    return _progressBar;
}

void FirmwareUpgradeController::setStatusLog(QQuickItem* statusLog)
{
    if (_statusLog != statusLog) {
        _statusLog = statusLog;
        emit statusLogChanged();
    }
}

void FirmwareUpgradeController::setProgressBar(QQuickItem* progressBar)
{
    if (_progressBar != progressBar) {
        _progressBar = progressBar;
        emit progressBarChanged();
    }
}

// Begins a new round. Connections are suspended before the links are dropped, so that none is
// opened again in between and takes the port the search needs. Clearing the two flags keeps a
// choice made for an earlier board from being flashed to the next one.
void FirmwareUpgradeController::startBoardSearch()
{
    LinkManager* linkManager = LinkManager::instance();
    linkManager->setConnectionsSuspended(tr("Connect not allowed during Firmware Upgrade."));
    // A vehicle that is connected stays: the page asks the operator to unplug it, and its links
    // then go by themselves.
    if (!MultiVehicleManager::instance()->activeVehicle()) {
        linkManager->disconnectAll();
    }
    _bootloaderFound = false;
    _startFlashWhenBootloaderFound = false;
    _threadController->startFindBoardLoop();
}

// The timer stops here because eraseComplete may not arrive once the worker was cancelled. The
// flags are cleared before the search starts again, so a board found next waits for a new choice,
// and flashCancelled goes out when the state is already reset.
void FirmwareUpgradeController::cancel()
{
    _eraseTimer.stop();
    _threadController->cancel();
    // The search goes on, but nothing keeps the links held off once the upgrade was abandoned.
    _allowConnections();
    _bootloaderFound = false;
    _startFlashWhenBootloaderFound = false;
    _threadController->startFindBoardLoop();
    emit flashCancelled();
}

// Remembers the board and decides whether it waits for a choice. A radio met on the first attempt
// waits like any other board. The flags must be set before boardFound is emitted: a handler may
// call flash() at once, and a later reset would wipe out that choice.
void FirmwareUpgradeController::_foundBoard(
    bool firstAttempt, const KVXSerialPortInfo& portInfo, int boardType, const QString& boardName)
{
    _foundPort = portInfo;
    _foundBoardType = boardType;
    _boardTypeName = boardName;
    _startFlashWhenBootloaderFound = false;
    if (boardType == KVXSerialPortInfo::SiKRadio && !firstAttempt) {
        // A radio has one firmware: it is flashed without asking.
        _startFlashWhenBootloaderFound = true;
        _startFlashWhenBootloaderFoundFirmwareIdentity = { SiKRadio, StableFirmware, DefaultVehicleFirmware };
        // The empty name makes _foundBoardInfo() look the firmware up by the key just stored
        // instead of using an address from an earlier round.
        _firmwareFilename.clear();
    }
    emit boardFound();
}

void FirmwareUpgradeController::_noBoardFound()
{
    emit noBoardFound();
}

void FirmwareUpgradeController::_boardGone()
{
    emit boardGone();
}

// The second half of finding a board: its bootloader has answered. Either no choice was made yet
// and the dialog is asked for, or the choice was made earlier and the download starts now.
void FirmwareUpgradeController::_foundBoardInfo(int bootloaderVersion, int boardID, int flashSize)
{
    _bootloaderFound = true;
    // The signal carries the numbers as int; the casts give back the unsigned values, so an id
    // above 0x7FFFFFFF does not show as negative.
    _bootloaderVersion = uint32_t(bootloaderVersion);
    _bootloaderBoardID = uint32_t(boardID);
    _bootloaderBoardFlashSize = uint32_t(flashSize);
    _appendStatusLog(tr("Connected to bootloader:"));
    _appendStatusLog(tr("  Version: %1").arg(_bootloaderVersion));
    _appendStatusLog(tr("  Board ID: %1").arg(_bootloaderBoardID));
    _appendStatusLog(tr("  Flash size: %1").arg(_bootloaderBoardFlashSize));

    if (!_startFlashWhenBootloaderFound) {
        // The board's id and flash size are stored by now, so the names are built before the
        // dialog opens. An empty manifest has nothing to build from.
        if (!_rgManifestFirmwareInfo.isEmpty()) {
            _buildAPMFirmwareNames();
        }
        emit showFirmwareSelectDlg();
        return;
    }
    // An empty name means that the choice was a key, set by flash() or by _foundBoard(). Otherwise
    // _flashFirmware() stored an address or a path, which is used directly.
    if (_firmwareFilename.isEmpty()) {
        _getFirmwareFile(_startFlashWhenBootloaderFoundFirmwareIdentity);
    } else {
        _downloadFirmware();
    }
}

// The key can be resolved to an address only once the board id is known, so without a bootloader
// it is just stored. Resetting _firmwareFromFileDialog makes sure that the permission to read a
// local file, given by an earlier pick, does not carry over to an address from the table.
void FirmwareUpgradeController::flash(int stackType, int firmwareType, int vehicleType)
{
    const FirmwareKey key { stackType, firmwareType, vehicleType };
    _firmwareFromFileDialog = false;
    if (_bootloaderFound) {
        _getFirmwareFile(key);
        return;
    }
    _startFlashWhenBootloaderFound = true;
    _startFlashWhenBootloaderFoundFirmwareIdentity = key;
    _firmwareFilename.clear();
}

// The false marks the address as not picked by the operator, so _downloadFirmware() insists on
// https.
void FirmwareUpgradeController::flashFirmwareUrl(const QString& firmwareUrl)
{
    _flashFirmware(firmwareUrl, false);
}

// A file dialog may hand over a file: address, which becomes a plain path; a text that is already
// a path is passed on unchanged.
void FirmwareUpgradeController::flashFirmwareFile(const QString& localFile)
{
    const QUrl url(localFile);
    _flashFirmware(url.isLocalFile() ? url.toLocalFile() : localFile, true);
}

// Works like flash() but with the file already named: it is fetched now if the bootloader has
// answered, or else by _foundBoardInfo() as soon as it does.
void FirmwareUpgradeController::_flashFirmware(const QString& firmwareFilename, bool fromFileDialog)
{
    _firmwareFilename = firmwareFilename;
    _firmwareFromFileDialog = fromFileDialog;
    if (_bootloaderFound) {
        _downloadFirmware();
    } else {
        _startFlashWhenBootloaderFound = true;
    }
}

void FirmwareUpgradeController::flashSingleFirmwareMode(int firmwareType)
{
    flash(SingleFirmwareMode, firmwareType, DefaultVehicleFirmware);
}

// The index is a position in the list filled in _init(), so 2 gives PlaneFirmware. An index
// outside the list, such as -1 for no selection, is logged and answered with CopterFirmware.
FirmwareUpgradeController::FirmwareVehicleType_t FirmwareUpgradeController::vehicleTypeFromFirmwareSelectionIndex(
    int index)
{
    if (index < 0 || index >= _apmVehicleTypeFromCurrentVersionList.count()) {
        qCWarning(FirmwareUpgradeLog) << "Invalid index, index:count" << index
                                      << _apmVehicleTypeFromCurrentVersionList.count();
        return CopterFirmware;
    }
    return _apmVehicleTypeFromCurrentVersionList.at(index);
}

// Asks the port list anew on each call. Ports that are not recognised or cannot be flashed are
// left out, and two boards of the same kind give the same name twice.
QStringList FirmwareUpgradeController::availableBoardsName()
{
    QStringList names;
    for (const KVXSerialPortInfo& port : _portLister()) {
        KVXSerialPortInfo::BoardType boardType = KVXSerialPortInfo::Unknown;
        QString name;
        if (port.classifyBoard(boardType, name) && port.canFlash()) {
            names.append(name);
        }
    }
    return names;
}

// The table is rebuilt for the connected board before each lookup, so an address found for a
// previous board is not reused. A custom build has no entry to look up; its file comes in through
// flashFirmwareUrl() or flashFirmwareFile().
void FirmwareUpgradeController::_getFirmwareFile(const FirmwareKey& key)
{
    buildFirmwareUrlTable(_bootloaderBoardID);
    if (key.buildType == CustomFirmware) {
        _firmwareFilename.clear();
        _errorCancel(tr("Custom firmware selected but no filename given."));
        return;
    }
    // Asked separately because value() returns an empty string for a missing key, and a missing
    // entry and an empty one have different texts.
    if (!_rgFirmwareDownloadUrls.contains(key)) {
        _errorCancel(tr("Unable to find specified firmware for board type"));
        return;
    }
    _firmwareFilename = _rgFirmwareDownloadUrls.value(key);
    if (_firmwareFilename.isEmpty()) {
        _errorCancel(tr("No firmware file selected"));
        return;
    }
    _downloadFirmware();
}

// For messages only; the download uses the full address. User name, password, query and fragment
// are cut, since they may carry credentials that do not belong in a log. A plain path counts as a
// relative address and is shown as it is.
QString FirmwareUpgradeController::displayUrl(const QString& url)
{
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.isRelative()) {
        return url;
    }
    return parsed.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

void FirmwareUpgradeController::_downloadFirmware()
{
    // A local file is read only when the operator picked it; any address from elsewhere (a
    // manifest, a page) must be https.
    if (!_firmwareFromFileDialog && !_firmwareFilename.startsWith(QStringLiteral("https:"))) {
        _errorCancel(tr("Firmware address refused, only https is allowed: %1").arg(displayUrl(_firmwareFilename)));
        return;
    }
    _appendStatusLog(tr("Downloading firmware..."));
    _appendStatusLog(tr(" From: %1").arg(displayUrl(_firmwareFilename)));

    auto* download = new KVXFileDownload(this);
    // Set before the download starts, so that the limit holds from the first byte.
    download->setMaxDownloadSize(maxFirmwareDownloadSize);
    connect(download, &KVXFileDownload::downloadProgress, this, &FirmwareUpgradeController::_firmwareDownloadProgress);
    // Slots run in the order they were connected, so the result is handled before the download
    // object is marked for deletion.
    connect(download, &KVXFileDownload::downloadComplete, this, &FirmwareUpgradeController::_firmwareDownloadComplete);
    connect(download, &KVXFileDownload::downloadComplete, download, &QObject::deleteLater);
    // If the download does not start, the object is released here and the upgrade ends as a
    // failure.
    if (!download->download(_firmwareFilename)) {
        download->deleteLater();
        _errorCancel(tr("Firmware download could not be started"));
    }
}

// A total of 0 or less means that the size is not known; the bar then stays where it is, which
// also avoids a division by zero.
void FirmwareUpgradeController::_firmwareDownloadProgress(qint64 curr, qint64 total)
{
    if (total > 0) {
        _setProgress(double(curr) / double(total));
    }
}

// Loads the downloaded file and hands the image to the worker. Each failure goes through
// _errorCancel() and returns, so flash() is reached only with a loaded image and a bootloader
// still marked as found.
void FirmwareUpgradeController::_firmwareDownloadComplete(
    const QString& /*remoteFile*/, const QString& localFile, const QString& errorMsg)
{
    if (!errorMsg.isEmpty()) {
        _errorCancel(errorMsg);
        return;
    }
    _appendStatusLog(tr("Download complete"));
    // The previous image's flash has ended: a new download follows only a new bootloader.
    if (_image) {
        _image->deleteLater();
    }
    _image = new FirmwareImage(this);
    // Connected before load(), which emits its messages while it runs.
    connect(_image, &FirmwareImage::statusMessage, this, &FirmwareUpgradeController::_status);
    if (!_image->load(localFile, _bootloaderBoardID, _bootloaderBoardFlashSize)) {
        _errorCancel(tr("Image load failed"));
        return;
    }
    // The flag may have been cleared while the download ran, for example by cancel(); there is
    // then no board to write to.
    if (!_bootloaderFound) {
        _errorCancel(tr("Bootloader not found"));
        return;
    }
    // Needed for plain binary files, whose size load() does not compare with the flash. A flash
    // size of 0 means not known and skips the comparison.
    if (_bootloaderBoardFlashSize != 0 && _image->imageSize() > _bootloaderBoardFlashSize) {
        _errorCancel(tr("Image size of %1 is too large for board flash size %2")
                         .arg(_image->imageSize())
                         .arg(_bootloaderBoardFlashSize));
        return;
    }
    // The worker reads the image from here on, so _image must stay alive until the flash has
    // ended.
    _threadController->flash(_image);
}

void FirmwareUpgradeController::_eraseStarted()
{
    _eraseTickCount = 0;
    _eraseTimer.start();
}

void FirmwareUpgradeController::_eraseComplete()
{
    _eraseTimer.stop();
}

// The controller hears only of the start and the end of an erase, so the bar follows the tick
// count in between. Each tick stands for 500 ms: tick 15 gives 0.5 and tick 30 gives 1.0.
void FirmwareUpgradeController::_eraseProgressTick()
{
    _eraseTickCount++;
    // An erase takes about 15 s; the bar fills in that time.
    _setProgress(double(_eraseTickCount) * 500.0 / 15000.0);
}

// Turns the worker's counts into a fraction, so 50 of 200 sets the bar to 0.25. A total of 0 is
// skipped because it cannot be divided by.
void FirmwareUpgradeController::_updateProgress(int curr, int total)
{
    if (total > 0) {
        _setProgress(double(curr) / double(total));
    }
}

void FirmwareUpgradeController::_status(const QString& statusString)
{
    _appendStatusLog(statusString);
}

void FirmwareUpgradeController::_error(const QString& errorString)
{
    _errorCancel(tr("Error: %1").arg(errorString));
}

// Releases the links after the page has been told. Unlike cancel() and _errorCancel() it does not
// search again; startBoardSearch() begins the next round.
void FirmwareUpgradeController::_flashComplete()
{
    _appendStatusLog(tr("Upgrade complete"), true);
    _appendStatusLog(hyphenLine);
    emit flashComplete();
    _allowConnections();
}

// The text goes to the debug log even when no log item is set. A critical line is wrapped in the
// highlight colour.
void FirmwareUpgradeController::_appendStatusLog(const QString& text, bool critical)
{
    qCDebug(FirmwareUpgradeLog) << text;
    if (!_statusLog) {
        return;
    }
    // The log shows rich text; texts from boards, files and servers are shown as they are, never as markup.
    const QString escaped = text.toHtmlEscaped();
    // The text is escaped before it is wrapped; the other way round the font tag itself would be
    // shown as text.
    const QString line = critical
        ? QStringLiteral("<font color=\"%1\">%2</font>").arg(_criticalLogColor.toHtmlEscaped(), escaped)
        : escaped;
    // Called by name, because append is a method of the QML item and not of QQuickItem.
    QMetaObject::invokeMethod(_statusLog, "append", Q_ARG(QString, line));
}

// The common end of every failure. The log lines and error() come before the reset, so a handler
// still sees the state in which the upgrade failed. The erase timer is stopped here because a
// failed erase may not report its completion.
void FirmwareUpgradeController::_errorCancel(const QString& msg)
{
    _appendStatusLog(msg);
    _appendStatusLog(tr("Upgrade cancelled"), true);
    _appendStatusLog(hyphenLine);
    emit error();
    _eraseTimer.stop();
    _threadController->cancel();
    _allowConnections();
    // Back to searching: the board that failed has been rebooted (or is gone), so it is found again
    // once it is plugged in anew.
    _bootloaderFound = false;
    _startFlashWhenBootloaderFound = false;
    _threadController->startFindBoardLoop();
}

// Takes a fraction, where 1 is a full bar. Without a progress bar item the value is dropped.
void FirmwareUpgradeController::_setProgress(double value)
{
    if (_progressBar) {
        _progressBar->setProperty("value", value);
    }
}

// Called at each way out of an upgrade and from the destructor; the check covers a destructor that
// runs when no link manager exists.
void FirmwareUpgradeController::_allowConnections()
{
    if (LinkManager* linkManager = LinkManager::instance()) {
        linkManager->setConnectionsAllowed();
    }
}
