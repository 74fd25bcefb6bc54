/*
 * Reads the general metadata file into a table from metadata type to URI record, from which
 * setUris() fills the other CompInfo objects. The table has no value until setJson() has accepted
 * a file, and until then every type counts as unsupported. So setJson() has to come before
 * setUris(), which copies the record and does not follow later changes.
 */
#include "CompInfoGeneral.h"

#include "JsonHelper.h"
#include "KVXLoggingCategory.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cmath>
#include <optional>

KVX_LOGGING_CATEGORY(CompInfoGeneralLog, "CompInfoGeneralLog")

namespace {

// A CRC the vehicle sent: only a whole number that fits 32 bits is one; anything else counts as no
// CRC, so nothing is cached under a value the vehicle never meant.
std::optional<uint32_t> crcValue(const QJsonObject& entry, const QString& key)
{
    const QJsonValue value = entry.value(key);
    // A missing key gives an undefined value and a quoted number a string; both end here.
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    // The range is checked before the cast, since converting a double that does not fit uint32_t
    // is undefined. 4294967295 passes, 4294967296 is out of range, and 1.5 fails because
    // truncation gives 1.
    if (!std::isfinite(number) || number < 0 || number > 4294967295.0 || std::trunc(number) != number) {
        return std::nullopt;
    }
    return uint32_t(number);
}

} // namespace

CompInfoGeneral::CompInfoGeneral(uint8_t compId_, MetadataVehicleInterface* vehicle_, QObject* parent)
    : CompInfo(TypeGeneral, compId_, vehicle_, parent)
{
}

void CompInfoGeneral::setJson(const QString& metadataJsonFileName)
{
    if (metadataJsonFileName.isEmpty()) {
        return;
    }
    QString errorString;
    QJsonDocument document;
    if (!JsonHelper::parseJsonFile(metadataJsonFileName, document, errorString)) {
        qCWarning(CompInfoGeneralLog) << "Metadata json file open failed: compid:" << compId << errorString;
        return;
    }
    const QJsonObject root = document.object();
    const QList<JsonHelper::KeyValidateInfo> keyInfo = {
        { "version", QJsonValue::Double, true },
        { "metadataTypes", QJsonValue::Array, true },
    };
    if (!JsonHelper::checkKeys(root, keyInfo, errorString)) {
        qCWarning(CompInfoGeneralLog) << "Metadata json validation failed: compid:" << compId << errorString;
        return;
    }
    const int version = root.value(QStringLiteral("version")).toInt();
    // toInt() gives 0 for a number that is not whole, so a version of 1.5 is refused too.
    if (version != 1) {
        qCWarning(CompInfoGeneralLog) << "Metadata json unsupported version" << version;
        return;
    }
    // Only reached once all checks have passed: a refused file leaves the earlier table in place,
    // an accepted one starts it afresh, even if no entry turns out usable.
    _supportedTypes.emplace();
    const QJsonArray types = root.value(QStringLiteral("metadataTypes")).toArray();
    for (const QJsonValue& value : types) {
        const QJsonObject entry = value.toObject();
        const QJsonValue typeValue = entry.value(QStringLiteral("type"));
        // -1 marks an unusable type. The default of 0 would not do, as 0 is TypeGeneral. An array
        // element that is not an object becomes an empty object and is skipped the same way.
        const int entryType = typeValue.isDouble() ? typeValue.toInt(-1) : -1;
        if (entryType == -1) {
            continue;
        }
        CompInfoUris record;
        record.uriMetaData = entry.value(QStringLiteral("uri")).toString();
        const std::optional<uint32_t> crc = crcValue(entry, QStringLiteral("fileCrc"));
        record.crcMetaDataValid = crc.has_value();
        // The 0 is only a filler: the valid flag tells a missing CRC from a real CRC of 0.
        record.crcMetaData = crc.value_or(0);
        record.uriMetaDataFallback = entry.value(QStringLiteral("uriFallback")).toString();
        const std::optional<uint32_t> crcFallback = crcValue(entry, QStringLiteral("fileCrcFallback"));
        record.crcMetaDataFallbackValid = crcFallback.has_value();
        record.crcMetaDataFallback = crcFallback.value_or(0);
        record.uriTranslation = entry.value(QStringLiteral("translationUri")).toString();
        record.uriTranslationFallback = entry.value(QStringLiteral("translationUriFallback")).toString();
        // The main URI and its CRC are both required; a fallback alone does not make a type
        // supported.
        if (!record.uriMetaData.isEmpty() && record.crcMetaDataValid) {
            _supportedTypes->insert(entryType, record);
        }
    }
    qCDebug(CompInfoGeneralLog) << "supported types" << _supportedTypes->keys();
}

void CompInfoGeneral::setUris(CompInfo& compInfo) const
{
    if (_supportedTypes && _supportedTypes->contains(compInfo.type)) {
        compInfo.uris = _supportedTypes->value(compInfo.type);
    } else {
        // Clears whatever an earlier call set, so available() turns false for a type no longer
        // listed.
        compInfo.uris = CompInfoUris();
    }
}

bool CompInfoGeneral::isMetaDataTypeSupported(int type_) const
{
    return _supportedTypes && _supportedTypes->contains(type_);
}
