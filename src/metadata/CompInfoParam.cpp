/*
 * Answers a parameter name with its FactMetaData, trying several sources in turn, and picks the
 * metadata file behind the firmware answers. setJson fills two stores, plain names in a hash and
 * "{n}" patterns in a list, and turns the firmware source off; factMetaDataForName reads both
 * stores and adds to the hash. setJson therefore belongs before the first lookups: a name already
 * stored keeps its object unless the JSON lists exactly that name. The static functions at the end
 * weigh the cached PX4 file against the plugin's own by version, both for loading and for
 * replacing the cache.
 */
#include "CompInfoParam.h"

#include "FirmwarePlugin.h"
#include "FirmwarePluginFactory.h"
#include "FirmwarePluginManager.h"
#include "JsonHelper.h"
#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "MetadataVehicleInterface.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>

KVX_LOGGING_CATEGORY(CompInfoParamLog, "CompInfoParamLog")

namespace {

constexpr int px4Autopilot = 12; // MAV_AUTOPILOT_PX4
// Part of the cache file's name, and also the only major version accepted when the plugin reads
// the version of that file.
constexpr int px4SupportedMajorVersion = 1;
const QString indexToken = QStringLiteral("{n}");

// The plugin that reads the metadata files of an autopilot type, as the factory picks it for the
// first vehicle class the type lists.
FirmwarePlugin* pluginForFirmwareType(int firmwareType)
{
    FirmwarePluginManager* const manager = FirmwarePluginManager::instance();
    if (!manager) {
        return nullptr;
    }
    // A firmware without a factory of its own gets the generic plugin, which has no metadata files.
    FirmwarePluginFactory* const factory = manager->factoryForFirmwareClass(firmwareType);
    // Without a factory, or with one that lists no class, the plugin is asked for with vehicle
    // type 0.
    const QList<KVXMAVLink::VehicleClass_t> classes
        = factory ? factory->supportedVehicleClasses() : QList<KVXMAVLink::VehicleClass_t>();
    // The classes' values are the MAV_TYPE of their representative type.
    return manager->pluginForVehicle(firmwareType, classes.isEmpty() ? 0 : classes.first());
}

} // namespace

CompInfoParam::CompInfoParam(uint8_t compId_, MetadataVehicleInterface* vehicle_, QObject* parent)
    : CompInfo(TypeParameter, compId_, vehicle_, parent)
{
}

// The pattern is cut at each token, the pieces are escaped and then joined by a digit group:
// "CAL_GYRO{n}_ID" gives "CAL_GYRO(\d+)_ID", which matches CAL_GYRO12_ID but not CAL_GYRO_ID. Each
// token adds a capture group, and _indexedMetaData accepts only matches with exactly one.
QRegularExpression CompInfoParam::indexedNameExpression(const QString& pattern)
{
    // Metadata comes from the vehicle: nothing in it may become regular expression syntax.
    const QStringList parts = pattern.split(indexToken);
    QStringList escaped;
    for (const QString& part : parts) {
        escaped << QRegularExpression::escape(part);
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(escaped.join(QStringLiteral("(\\d+)"))));
}

void CompInfoParam::setJson(const QString& metadataJsonFileName)
{
    // An empty name leaves the flag set, so lookups keep asking the firmware plugin first.
    if (metadataJsonFileName.isEmpty()) {
        return;
    }
    // Cleared before the file is read: even a file that fails below ends the use of the firmware
    // plugin's metadata, and names then get pattern or default metadata.
    _noJsonMetadata = false;
    QString errorString;
    QJsonDocument document;
    if (!JsonHelper::parseJsonFile(metadataJsonFileName, document, errorString)) {
        qCWarning(CompInfoParamLog) << "Metadata json file open failed: compid:" << compId << errorString;
        return;
    }
    const QJsonObject root = document.object();
    const QList<JsonHelper::KeyValidateInfo> keyInfo = {
        { "version", QJsonValue::Double, true },
        { "parameters", QJsonValue::Array, true },
    };
    if (!JsonHelper::checkKeys(root, keyInfo, errorString)) {
        qCWarning(CompInfoParamLog) << "Metadata json validation failed: compid:" << compId << errorString;
        return;
    }
    const int version = root.value(QStringLiteral("version")).toInt();
    if (version != 1) {
        qCWarning(CompInfoParamLog) << "Metadata json unsupported version" << version;
        return;
    }
    const QJsonArray parameters = root.value(QStringLiteral("parameters")).toArray();
    for (const QJsonValue& value : parameters) {
        // Entries before the bad one are already stored and stay in use.
        if (!value.isObject()) {
            qCWarning(CompInfoParamLog) << "Metadata json read failed: compid:" << compId
                                        << "parameters array contains non-object";
            return;
        }
        FactMetaData* const metaData = FactMetaData::createFromJsonObject(value.toObject(), {}, this);
        if (metaData->name().contains(indexToken)) {
            _indexedNameMetaDataList.append({ metaData->name(), indexedNameExpression(metaData->name()), metaData });
        } else {
            // A name listed twice keeps its last entry; for a new name value() gives null and the
            // delete does nothing. A stored object handed out earlier for this name dies here.
            delete _nameToMetaDataMap.value(metaData->name());
            _nameToMetaDataMap.insert(metaData->name(), metaData);
        }
    }
}

FactMetaData* CompInfoParam::factMetaDataForName(const QString& name, FactMetaData::ValueType valueType)
{
    // The plugin's answer is returned without being stored, so the plugin is asked again on each
    // call as long as no JSON was given. A null answer falls through to the stores below.
    if (_noJsonMetadata) {
        if (FactMetaData* const metaData = _firmwareMetaData(name, valueType)) {
            return metaData;
        }
    }
    if (FactMetaData* const metaData = _nameToMetaDataMap.value(name)) {
        return metaData;
    }
    if (FactMetaData* const metaData = _indexedMetaData(name)) {
        // Stored under the concrete name, so the patterns need no second matching and later calls
        // return the same object.
        _nameToMetaDataMap.insert(name, metaData);
        return metaData;
    }
    auto* const metaData = new FactMetaData(valueType, this);
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    // CAL_GYRO0_ID gets the group CAL. A name without an underscore (-1) or starting with one (0)
    // is given no group here.
    if (underscore > 0) {
        metaData->setGroup(name.left(underscore));
    }
    if (compId != 1) {
        metaData->setCategory(tr("Component %1").arg(compId));
    }
    // The default is kept as well: a later call with another valueType still gets this object,
    // made with the type of the first call.
    _nameToMetaDataMap.insert(name, metaData);
    return metaData;
}

FactMetaData* CompInfoParam::_firmwareMetaData(const QString& name, FactMetaData::ValueType valueType)
{
    FirmwarePlugin* const plugin = vehicle ? vehicle->firmwarePlugin() : nullptr;
    if (!plugin) {
        return nullptr;
    }
    // The flag is set before the load, so a file that cannot be loaded is tried once and not on
    // every lookup. Components other than 1 do not load it and get null below.
    if (!_parameterMetaDataLoaded && compId == 1) {
        _parameterMetaDataLoaded = true;
        int majorVersion = -1;
        int minorVersion = -1;
        const QString file
            = _parameterMetaDataFile(vehicle->vehicle(), vehicle->firmwareType(), majorVersion, minorVersion);
        _parameterMetaData = plugin->loadParameterMetaData(file);
        if (_parameterMetaData) {
            _parameterMetaData->setParent(this);
        }
    }
    if (!_parameterMetaData) {
        return nullptr;
    }
    return plugin->getMetaDataForFact(_parameterMetaData, name, valueType, vehicle->vehicleType());
}

FactMetaData* CompInfoParam::_indexedMetaData(const QString& name)
{
    FactMetaData* result = nullptr;
    for (const IndexedParam& indexed : std::as_const(_indexedNameMetaDataList)) {
        const QRegularExpressionMatch match = indexed.expression.match(name);
        // Two captured texts are the whole name and one index; a pattern with two tokens gives
        // three and is passed over.
        if (!match.hasMatch() || match.capturedTexts().count() != 2) {
            continue;
        }
        // When several patterns match, the last one decides.
        delete result;
        const QString index = match.captured(1);
        // The pattern's metadata is a template for all its indices, so only a copy is filled in:
        // for CAL_GYRO12_ID, "{n}" in the descriptions becomes "12".
        result = new FactMetaData(*indexed.metaData, this);
        result->setName(name);
        result->setShortDescription(indexed.metaData->shortDescription().replace(indexToken, index));
        result->setLongDescription(indexed.metaData->longDescription().replace(indexToken, index));
    }
    return result;
}

QString CompInfoParam::cacheFileName(int majorVersion)
{
    const QDir settingsDir = QFileInfo(QSettings().fileName()).dir();
    return settingsDir.absoluteFilePath(QStringLiteral("%1.%2.%3.xml")
                                            .arg(QStringLiteral("ParameterFactMetaData"))
                                            .arg(px4Autopilot)
                                            .arg(majorVersion));
}

QString CompInfoParam::_parameterMetaDataFile(Vehicle* vehicle_, int firmwareType, int& majorVersion, int& minorVersion)
{
    FirmwarePlugin* const plugin = pluginForFirmwareType(firmwareType);
    if (!plugin) {
        return QString();
    }
    if (firmwareType != px4Autopilot) {
        return plugin->_internalParameterMetaDataFile(vehicle_);
    }
    const QString cacheFile = cacheFileName(px4SupportedMajorVersion);
    bool cacheCandidate = false;
    int cacheMajor = -1;
    int cacheMinor = -1;
    if (QFile::exists(cacheFile)) {
        plugin->parameterMetaDataVersion(cacheFile, cacheMajor, cacheMinor);
        // The version read from the file has to agree with the major in its name; otherwise the
        // plugin's own file is used.
        if (cacheMajor == px4SupportedMajorVersion) {
            cacheCandidate = true;
        } else {
            qCWarning(CompInfoParamLog) << "Parameter meta data cache corruption:" << cacheFile
                                        << "major version does not match file name"
                                        << "actual:excepted" << cacheMajor << px4SupportedMajorVersion;
        }
    }
    // vehicle_ is null when the call comes from cacheParameterMetaDataFile, so a plugin's
    // implementation must cope without a vehicle.
    const QString internalFile = plugin->_internalParameterMetaDataFile(vehicle_);
    int internalMajor = -1;
    int internalMinor = -1;
    plugin->parameterMetaDataVersion(internalFile, internalMajor, internalMinor);

    // A cached 1.20 beats an internal 1.18, while at equal minors the internal file wins. An
    // internal file of another major loses whatever its minor is.
    const bool cacheNewer = internalMajor != px4SupportedMajorVersion || cacheMinor > internalMinor;
    // Test mode keeps to the internal file, so the result does not depend on what lies beside the
    // settings file.
    if (cacheCandidate && cacheNewer && !KVXAppServices::testMode()) {
        majorVersion = cacheMajor;
        minorVersion = cacheMinor;
        return cacheFile;
    }
    majorVersion = internalMajor;
    minorVersion = internalMinor;
    return internalFile;
}

void CompInfoParam::cacheParameterMetaDataFile(const QString& metaDataFile)
{
    FirmwarePlugin* const plugin = pluginForFirmwareType(px4Autopilot);
    if (!plugin) {
        return;
    }
    int newMajor = -1;
    int newMinor = -1;
    plugin->parameterMetaDataVersion(metaDataFile, newMajor, newMinor);
    if (newMajor != px4SupportedMajorVersion) {
        newMajor = px4SupportedMajorVersion;
        KVXAppServices::showAppMessage(tr("Internal Error: Parameter MetaData major must be 1"));
    }
    int currentMajor = -1;
    int currentMinor = -1;
    const QString currentFile = _parameterMetaDataFile(nullptr, px4Autopilot, currentMajor, currentMinor);
    // The offered file is measured against the one that would be loaded now: with 1.20 in use,
    // 1.19 is dropped, while 1.20 and 1.21 go on.
    if (!currentFile.isEmpty() && currentMajor == newMajor) {
        if (newMinor < currentMinor) {
            return;
        }
        // A built-in resource cannot be removed and stays.
        QFile::remove(currentFile);
    }
    // QFile::copy does not write over an existing file, so an old cache file has to be gone by
    // now.
    QFile::copy(metaDataFile, cacheFileName(newMajor));
}
