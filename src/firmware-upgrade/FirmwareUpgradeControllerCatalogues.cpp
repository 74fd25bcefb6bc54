// The firmware catalogues of FirmwareUpgradeController: the PX4 board names, the table of download
// addresses for one board, the PX4 release versions and the ArduPilot manifest with the choice list
// built from it.

#include "FirmwareUpgradeController.h"

#include "Fact.h"
#include "FirmwareUpgradeLog.h"
#include "JsonHelper.h"
#include "KVXFileDownload.h"
#include "KVXTemporaryFile.h"
#include "KVXZlib.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtQuick/QQuickItem>

namespace {

// Bootloader board id to PX4 build target; built at static initialisation. Two ids share a target.
const QHash<int, QString> px4BoardNames = {
    { 9, QStringLiteral("px4_fmu-v2_default") },
    { 255, QStringLiteral("px4_fmu-v3_default") },
    { 11, QStringLiteral("px4_fmu-v4_default") },
    { 13, QStringLiteral("px4_fmu-v4pro_default") },
    { 20, QStringLiteral("uvify_core_default") },
    { 50, QStringLiteral("px4_fmu-v5_default") },
    { 51, QStringLiteral("px4_fmu-v5x_default") },
    { 52, QStringLiteral("px4_fmu-v6_default") },
    { 53, QStringLiteral("px4_fmu-v6x_default") },
    { 54, QStringLiteral("px4_fmu-v6u_default") },
    { 56, QStringLiteral("px4_fmu-v6c_default") },
    { 57, QStringLiteral("ark_fmu-v6x_default") },
    { 59, QStringLiteral("ark_fpv_default") },
    { 35, QStringLiteral("px4_fmu-v6xrt_default") },
    { 55, QStringLiteral("sky-drones_smartap-airlink_default") },
    { 88, QStringLiteral("airmind_mindpx-v2_default") },
    { 12, QStringLiteral("bitcraze_crazyflie_default") },
    { 14, QStringLiteral("bitcraze_crazyflie21_default") },
    { 42, QStringLiteral("omnibus_f4sd_default") },
    { 33, QStringLiteral("mro_x21_default") },
    { 65, QStringLiteral("intel_aerofc-v1_default") },
    { 123, QStringLiteral("holybro_kakutef7_default") },
    { 41775, QStringLiteral("modalai_fc-v1_default") },
    { 41776, QStringLiteral("modalai_fc-v2_default") },
    { 78, QStringLiteral("holybro_pix32v5_default") },
    { 79, QStringLiteral("holybro_can-gps-v1_default") },
    { 28, QStringLiteral("nxp_fmuk66-v3_default") },
    { 30, QStringLiteral("nxp_fmuk66-e_default") },
    { 31, QStringLiteral("nxp_fmurt1062-v1_default") },
    { 85, QStringLiteral("freefly_can-rtk-gps_default") },
    { 120, QStringLiteral("cubepilot_cubeyellow_default") },
    { 136, QStringLiteral("mro_x21-777_default") },
    { 139, QStringLiteral("holybro_durandal-v1_default") },
    { 140, QStringLiteral("cubepilot_cubeorange_default") },
    { 1063, QStringLiteral("cubepilot_cubeorangeplus_default") },
    { 141, QStringLiteral("mro_ctrl-zero-f7_default") },
    { 142, QStringLiteral("mro_ctrl-zero-f7-oem_default") },
    { 212, QStringLiteral("thepeach_k1_default") },
    { 213, QStringLiteral("thepeach_r1_default") },
    { 1009, QStringLiteral("cuav_nora_default") },
    { 1010, QStringLiteral("cuav_x7pro_default") },
    { 1017, QStringLiteral("mro_pixracerpro_default") },
    { 1022, QStringLiteral("mro_ctrl-zero-classic_default") },
    { 1023, QStringLiteral("mro_ctrl-zero-h7_default") },
    { 1024, QStringLiteral("mro_ctrl-zero-h7-oem_default") },
    { 1048, QStringLiteral("holybro_kakuteh7_default") },
    { 1053, QStringLiteral("holybro_kakuteh7v2_default") },
    { 1054, QStringLiteral("holybro_kakuteh7mini_default") },
    { 1058, QStringLiteral("holybro_kakuteh7mini_default") },
    { 1110, QStringLiteral("jfb_jfb110_default") },
    { 1123, QStringLiteral("siyi_n7_default") },
    { 1124, QStringLiteral("3dr_ctrl-zero-h7-oem-revg_default") },
    { 5600, QStringLiteral("zeroone_x6_default") },
    { 7000, QStringLiteral("cuav_7-nano_default") },
};

} // namespace

namespace {

// The SiK radios' bootloader board ids; 78 is also a PX4 board, the radio wins.
constexpr uint32_t sikRadioHmTrpBoardId = 78;
constexpr uint32_t sikRadioHb1060BoardId = 80;
// Boards reporting 255 are looked up in the ArduPilot manifest under 9, and _buildAPMFirmwareNames
// then uses the real id to drop the builds meant for 9 alone. The PX4 table keeps a separate
// target for each.
constexpr uint32_t fmuV2BoardId = 9;
constexpr uint32_t fmuV3BoardId = 255;

// Keys are the manifest's own spelling and are matched case-sensitively. _addManifestEntry drops
// an entry whose version type is missing here, so adding a row is what lets a further release type
// into the list.
const QHash<QString, FirmwareUpgradeController::FirmwareBuildType_t> manifestBuildTypes = {
    { QStringLiteral("OFFICIAL"), FirmwareUpgradeController::StableFirmware },
    { QStringLiteral("BETA"), FirmwareUpgradeController::BetaFirmware },
    { QStringLiteral("DEV"), FirmwareUpgradeController::DeveloperFirmware },
};

// The mixed case follows the manifest's "mav-type" values, so don't normalise it: the lookup is
// exact, and "COPTER" would not match "Copter".
const QHash<QString, FirmwareUpgradeController::FirmwareVehicleType_t> manifestVehicleTypes = {
    { QStringLiteral("Copter"), FirmwareUpgradeController::CopterFirmware },
    { QStringLiteral("HELICOPTER"), FirmwareUpgradeController::HeliFirmware },
    { QStringLiteral("FIXED_WING"), FirmwareUpgradeController::PlaneFirmware },
    { QStringLiteral("GROUND_ROVER"), FirmwareUpgradeController::RoverFirmware },
    { QStringLiteral("SUBMARINE"), FirmwareUpgradeController::SubFirmware },
};

} // namespace

QString FirmwareUpgradeController::px4BoardName(int boardId)
{
    return px4BoardNames.value(boardId);
}

int FirmwareUpgradeController::px4BoardNameCount()
{
    return int(px4BoardNames.size());
}

// Turns a server setting into a base address that callers can append a path starting with "/" to.
// An empty result means the setting was refused, and callers have to test for it before building
// an address.
QString FirmwareUpgradeController::_serverUrl(Fact* server) const
{
    QString url = server->rawValue().toString();
    while (url.endsWith(QLatin1Char('/'))) {
        url.chop(1);
    }
    // Firmware is code the board will run: it never comes over a channel anyone on the way can change.
    if (!url.startsWith(QStringLiteral("https://"))) {
        qCWarning(FirmwareUpgradeLog) << "Firmware server is not an https address, not used:" << server->name();
        // The log gets the setting's name rather than its value, since an address may carry
        // credentials.
        return QString();
    }
    return url;
}

// Rebuilds the table from nothing for one board, so addresses of a board plugged in earlier cannot
// be picked for this one. A combination that gets no row reads back as an empty address from
// firmwareUrl().
void FirmwareUpgradeController::buildFirmwareUrlTable(uint32_t boardId)
{
    _rgFirmwareDownloadUrls.clear();
    // Inserted ahead of the server check, so the single firmware stays on offer even when the PX4
    // server setting is refused or the board id is unknown.
    if (!_singleFirmwareUrl.isEmpty()) {
        _rgFirmwareDownloadUrls.insert(
            { SingleFirmwareMode, StableFirmware, DefaultVehicleFirmware }, _singleFirmwareUrl);
    }
    const QString server = _serverUrl(_px4FirmwareServer);
    if (server.isEmpty()) {
        return;
    }
    const FirmwareKey radioKey { SiKRadio, StableFirmware, DefaultVehicleFirmware };
    // The radio ids are tested before the board names and return at once. Id 78 therefore gets one
    // radio row and no PX4 rows, although px4BoardNames has an entry for it.
    if (boardId == sikRadioHmTrpBoardId) {
        _rgFirmwareDownloadUrls.insert(radioKey, server + QStringLiteral("/SiK/stable/radio~hm_trp.ihx"));
        return;
    }
    if (boardId == sikRadioHb1060BoardId) {
        _rgFirmwareDownloadUrls.insert(radioKey, server + QStringLiteral("/SiK/stable/radio~hb1060.ihx"));
        return;
    }
    // An id that is not in the table yields an empty name; stopping here avoids addresses that end
    // in "/.px4".
    const QString buildName = px4BoardNames.value(int(boardId));
    if (buildName.isEmpty()) {
        return;
    }
    // Each arg() call fills the lowest-numbered marker left, so the build directory has to be
    // passed before the target. Board 50 with the stable build gives server +
    // "/Firmware/stable/px4_fmu-v5_default.px4".
    const QString pattern = server + QStringLiteral("/Firmware/%1/%2.px4");
    _rgFirmwareDownloadUrls.insert({ AutoPilotStackPX4, StableFirmware, DefaultVehicleFirmware },
        pattern.arg(QStringLiteral("stable"), buildName));
    _rgFirmwareDownloadUrls.insert(
        { AutoPilotStackPX4, BetaFirmware, DefaultVehicleFirmware }, pattern.arg(QStringLiteral("beta"), buildName));
    // Developer builds live in the server's "master" directory, unlike the other two, whose
    // directories carry the build type's name.
    _rgFirmwareDownloadUrls.insert({ AutoPilotStackPX4, DeveloperFirmware, DefaultVehicleFirmware },
        pattern.arg(QStringLiteral("master"), buildName));
}

// Changing the build type changes which manifest entries qualify, so the choice list is rebuilt.
// Handlers of selectedFirmwareBuildTypeChanged called directly still see the old names and
// addresses; the new ones are announced by apmFirmwareNamesChanged.
void FirmwareUpgradeController::setSelectedFirmwareBuildType(FirmwareBuildType_t firmwareType)
{
    _selectedFirmwareBuildType = firmwareType;
    emit selectedFirmwareBuildTypeChanged(_selectedFirmwareBuildType);
    _buildAPMFirmwareNames();
}

void FirmwareUpgradeController::setDownloadingFirmwareList(bool downloading)
{
    if (_downloadingFirmwareList != downloading) {
        _downloadingFirmwareList = downloading;
        emit downloadingFirmwareListChanged(_downloadingFirmwareList);
    }
}

// Starts one list download and returns it, or nullptr when the server was refused or the download
// did not start. The object is a child of the controller; the caller connects the completion
// handler and arranges its deletion.
KVXFileDownload* FirmwareUpgradeController::_startCatalogueDownload(const QString& server, const QString& path)
{
    if (server.isEmpty()) {
        return nullptr;
    }
    auto* download = new KVXFileDownload(this);
    // This bounds the bytes as transferred, 32 MiB. The manifest arrives compressed, so its
    // inflated size has a limit of its own in _readManifest.
    download->setMaxDownloadSize(maxManifestDownloadSize);
    if (!download->download(server + path)) {
        delete download;
        return nullptr;
    }
    return download;
}

// Requests the two lists independently of each other: a refused address or failed start for one
// does not keep the other from being requested.
void FirmwareUpgradeController::_startCatalogueDownloads()
{
    if (KVXFileDownload* releases
        = _startCatalogueDownload(_serverUrl(_px4ReleasesServer), QStringLiteral("/repos/PX4/Firmware/releases"))) {
        connect(releases, &KVXFileDownload::downloadComplete, this,
            &FirmwareUpgradeController::_px4ReleasesGithubDownloadComplete);
        // Connected after the handler, and slots run in connection order, so the handler finishes
        // first. deleteLater also waits for the event loop, which keeps the sender alive while its
        // own signal is being delivered.
        connect(releases, &KVXFileDownload::downloadComplete, releases, &QObject::deleteLater);
    }
    // The flag follows the manifest alone: the manifest's completion or failure clears it, while
    // the releases handler leaves it as it is.
    setDownloadingFirmwareList(true);
    if (KVXFileDownload* manifest
        = _startCatalogueDownload(_serverUrl(_ardupilotFirmwareServer), QStringLiteral("/manifest.json.gz"))) {
        connect(manifest, &KVXFileDownload::downloadComplete, this,
            &FirmwareUpgradeController::_ardupilotManifestDownloadComplete);
        connect(manifest, &KVXFileDownload::downloadComplete, manifest, &QObject::deleteLater);
    }
}

// The guard keeps the signal to the first failure; later calls change nothing.
void FirmwareUpgradeController::_setFirmwareListsFailed()
{
    if (!_firmwareListsFailed) {
        _firmwareListsFailed = true;
        emit firmwareListsFailedChanged();
    }
}

void FirmwareUpgradeController::_manifestFailed()
{
    // Nothing fetches the manifest again: "downloading" would stay on screen for good.
    _apmFirmwareListFailed = true;
    _firmwareListsFailed = true;
    // Emitted without the guard of _setFirmwareListsFailed because apmFirmwareListFailed shares
    // this signal. If the PX4 releases had failed earlier, the guard would swallow it and the page
    // would miss the change of the second flag.
    emit firmwareListsFailedChanged();
    setDownloadingFirmwareList(false);
}

void FirmwareUpgradeController::_px4ReleasesGithubDownloadComplete(
    const QString& /*remoteFile*/, const QString& localFile, const QString& errorMsg)
{
    if (!errorMsg.isEmpty()) {
        qCWarning(FirmwareUpgradeLog) << "PX4 releases github download failed" << errorMsg;
        _setFirmwareListsFailed();
        return;
    }
    _readPX4Releases(localFile);
    // _readPX4Releases has closed its QFile by the time it returns, which matters on Windows,
    // where an open file generally cannot be deleted. The file goes whether or not it could be
    // read.
    QFile::remove(localFile);
}

// Takes the first release and the first prerelease in list order, without comparing version
// numbers. For the sequence prerelease B2, release S1, prerelease B1, it reports S1 as stable and
// B2 as beta and stops after the second element. A file that cannot be read or parsed leaves both
// versions as they were.
void FirmwareUpgradeController::_readPX4Releases(const QString& localFile)
{
    QFile jsonFile(localFile);
    if (!jsonFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(FirmwareUpgradeLog) << "Unable to open github px4 releases json file" << localFile
                                      << jsonFile.errorString();
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(jsonFile.readAll(), &parseError);
    if (doc.isNull()) {
        qCWarning(FirmwareUpgradeLog) << "Unable to open px4 releases json document" << localFile
                                      << parseError.errorString();
        return;
    }
    if (!doc.isArray()) {
        qCWarning(FirmwareUpgradeLog) << "px4 releases json document is not an array" << localFile;
        return;
    }
    bool foundStable = false;
    bool foundBeta = false;
    for (const QJsonValue& value : doc.array()) {
        const QJsonObject release = value.toObject();
        const QString name = release.value(QStringLiteral("name")).toString();
        // A release without this field counts as stable.
        const bool prerelease = release.value(QStringLiteral("prerelease")).toBool(false);
        if (!foundStable && !prerelease) {
            foundStable = true;
            _px4StableVersion = name;
            emit px4StableVersionChanged(name);
        } else if (!foundBeta && prerelease) {
            foundBeta = true;
            _px4BetaVersion = name;
            emit px4BetaVersionChanged(name);
        }
        if (foundStable && foundBeta) {
            break;
        }
    }
}

void FirmwareUpgradeController::_ardupilotManifestDownloadComplete(
    const QString& /*remoteFile*/, const QString& localFile, const QString& errorMsg)
{
    if (!errorMsg.isEmpty()) {
        qCWarning(FirmwareUpgradeLog) << "ArduPilot Manifest download failed" << errorMsg;
        _manifestFailed();
        return;
    }
    const bool read = _readManifest(localFile);
    // Removed before the result is looked at, so a manifest that could not be read leaves no
    // download behind either.
    QFile::remove(localFile);
    if (!read) {
        _manifestFailed();
        return;
    }
    // The choice list is filtered by the bootloader's board id, so there is nothing useful to
    // build until a bootloader has answered.
    if (_bootloaderFound) {
        _buildAPMFirmwareNames();
    }
    // Cleared after the names are built, so a page that reacts to the end of the download finds
    // the list already filled.
    setDownloadingFirmwareList(false);
}

// Inflates the manifest into a temporary directory, parses it and appends the usable entries.
// Entries that are skipped do not make it fail: true means the document had the expected shape,
// even if nothing was kept. The list is not cleared first, so a second run would add the entries
// again.
bool FirmwareUpgradeController::_readManifest(const QString& localFile)
{
    _manifestDir = std::make_unique<QTemporaryDir>(
        QDir(KVXTemporaryFile::temporaryDirectory()).filePath(QStringLiteral("manifest-XXXXXX")));
    const QString jsonFileName = _manifestDir->filePath(QStringLiteral("ArduPilot.Manifest.json"));
    // The directory is checked first, so inflation is not tried without a place to write. The size
    // limit stops a small archive from expanding without bound on disk and then in memory.
    if (!_manifestDir->isValid() || !KVXZlib::inflateFile(localFile, jsonFileName, maxManifestSize)) {
        qCWarning(FirmwareUpgradeLog) << "Inflate of compressed manifest failed" << localFile;
        _manifestDir.reset();
        return false;
    }
    QString errorString;
    QJsonDocument doc;
    const bool parsed = JsonHelper::parseJsonFile(jsonFileName, doc, errorString);
    // The document is in memory by now, so the directory and the large JSON file in it are deleted
    // before the result is tested, covering both outcomes.
    _manifestDir.reset();
    if (!parsed) {
        qCWarning(FirmwareUpgradeLog) << "Json file read failed" << errorString;
        return false;
    }
    if (!doc.isObject() || !doc.object().value(QStringLiteral("firmware")).isArray()) {
        qCWarning(FirmwareUpgradeLog) << "ArduPilot manifest has no firmware array";
        return false;
    }
    for (const QJsonValue& value : doc.object().value(QStringLiteral("firmware")).toArray()) {
        _addManifestEntry(value.toObject());
    }
    return true;
}

// Filters one manifest record and converts it into a ManifestFirmwareEntry. Nothing is appended
// until the vehicle type, version type, file format and address have passed, so
// _buildAPMFirmwareNames need not check them again.
void FirmwareUpgradeController::_addManifestEntry(const QJsonObject& firmware)
{
    const QString mavType = firmware.value(QStringLiteral("mav-type")).toString();
    const QString versionType = firmware.value(QStringLiteral("mav-firmware-version-type")).toString();
    const QString format = firmware.value(QStringLiteral("format")).toString();
    const QString platform = firmware.value(QStringLiteral("platform")).toString();
    // The test has to come before the value() calls below: for an unknown key value() returns the
    // enum's zero, which would turn an unsupported vehicle into CopterFirmware and an unknown
    // version type into StableFirmware.
    if (!manifestVehicleTypes.contains(mavType) || !manifestBuildTypes.contains(versionType)) {
        return;
    }
    const FirmwareVehicleType_t vehicleType = manifestVehicleTypes.value(mavType);
    // Only the two flashable formats used here are kept. A platform containing "-heli" but listed
    // under another vehicle type, such as "Copter", is dropped so that helicopter builds do not
    // show up among the multicopter ones.
    if ((format != QStringLiteral("apj") && format != QStringLiteral("px4"))
        || (platform.contains(QStringLiteral("-heli")) && vehicleType != HeliFirmware)) {
        return;
    }
    ManifestFirmwareEntry entry;
    entry.url = firmware.value(QStringLiteral("url")).toString();
    // The manifest names code to flash: an address of another scheme, or a local path, is not taken.
    if (!entry.url.startsWith(QStringLiteral("https://"))) {
        qCDebug(FirmwareUpgradeLog) << "Manifest entry without an https address skipped" << platform;
        return;
    }
    entry.boardId = firmware.value(QStringLiteral("board_id")).toInt(0);
    entry.buildType = manifestBuildTypes.value(versionType);
    entry.vehicleType = vehicleType;
    entry.version = firmware.value(QStringLiteral("mav-firmware-version")).toString();
    for (const QJsonValue& port : firmware.value(QStringLiteral("bootloader_str")).toArray()) {
        entry.bootloaderPortStrings.append(port.toString());
    }
    for (const QJsonValue& usbId : firmware.value(QStringLiteral("USBID")).toArray()) {
        // "0x1209/0x5740": two hexadecimal numbers, each behind a two-character prefix.
        const QStringList parts = usbId.toString().split(QLatin1Char('/'));
        // Both numbers are added or neither, so the two lists stay equally long and index i in
        // each belongs to the same USB id. "0x1209/0x5740" adds 4617 and 22336; text without
        // exactly one slash is passed over.
        if (parts.count() == 2) {
            entry.usbVendorIds.append(parts.at(0).mid(2).toInt(nullptr, 16));
            entry.usbProductIds.append(parts.at(1).mid(2).toInt(nullptr, 16));
        }
    }
    const QString brandName = firmware.value(QStringLiteral("brand_name")).toString();
    // The two-argument arg() substitutes both texts in one pass, so a "%2" inside a brand name
    // would stay as it is. The platform stands in when no brand is given.
    entry.friendlyName = QStringLiteral("%1 - %2").arg(brandName.isEmpty() ? platform : brandName, entry.version);
    // The file format is what tells the two kinds of build apart: "apj" sets the flag and "px4"
    // leaves it false. The operating system setting is compared with it later.
    entry.chibios = format == QStringLiteral("apj");
    entry.fmuv2 = platform.contains(QStringLiteral("fmuv2"));
    _rgManifestFirmwareInfo.append(entry);
}

// Builds the page's choice list from the manifest for the connected board, the selected build type
// and the two settings. Names and addresses are parallel lists, so whatever is added to one must
// be added to the other at the same position.
void FirmwareUpgradeController::_buildAPMFirmwareNames()
{
    // A setting of 0 selects the "apj" builds; another value selects the "px4" ones.
    const bool chibios = _apmChibiOSSetting->rawValue().toInt() == 0;
    const int vehicleType = _apmVehicleTypeSetting->rawValue().toInt();
    // For board 255 the search runs under id 9, while _bootloaderBoardID keeps the real value for
    // the test inside the loop.
    const uint32_t boardId = _bootloaderBoardID == fmuV3BoardId ? fmuV2BoardId : _bootloaderBoardID;
    const QString portDescription = _foundPort.description();
    // Only a port description with this ending is compared with the manifest's bootloader strings;
    // for other ports no entry is preselected by name.
    const bool bootloaderPort = portDescription.endsWith(QStringLiteral("-BL"));

    _apmFirmwareNames.clear();
    _apmFirmwareUrls.clear();
    int bestIndex = -1;
    for (const ManifestFirmwareEntry& entry : std::as_const(_rgManifestFirmwareInfo)) {
        if (entry.buildType != _selectedFirmwareBuildType || entry.chibios != chibios
            || int(entry.vehicleType) != vehicleType || uint32_t(entry.boardId) != boardId) {
            continue;
        }
        // Builds whose platform names fmuv2 share id 9 with those for board 255, so they are left
        // out when the board really reported 255. A board reporting 9 is still offered them.
        if (entry.fmuv2 && _bootloaderBoardID == fmuV3BoardId) {
            continue;
        }
        // Read before the append, so the count is the index this entry is about to get. The first
        // match wins, and the comparison is with the full description, not just its ending.
        if (bestIndex == -1 && bootloaderPort && entry.bootloaderPortStrings.contains(portDescription)) {
            bestIndex = int(_apmFirmwareNames.count());
        }
        _apmFirmwareNames.append(entry.friendlyName);
        _apmFirmwareUrls.append(entry.url);
    }
    if (bestIndex == -1) {
        bestIndex = 0;
        // With no match and several candidates the operator has to choose: three builds become
        // four rows, and index 0 is a prompt with an empty address. A single candidate needs no
        // prompt and is preselected at index 0. With no candidates the index is also 0, though
        // both lists are empty.
        if (_apmFirmwareNames.count() > 1) {
            _apmFirmwareNames.prepend(tr("Choose board type"));
            _apmFirmwareUrls.prepend(QString());
        }
    }
    _apmFirmwareNamesBestIndex = bestIndex;
    // Names, addresses and best index share this one signal, so it is sent after all three agree.
    emit apmFirmwareNamesChanged();
}
