/*
 * Loads the USB board table from a JSON file and matches serial ports against it. Loading checks
 * each entry's keys and board class and gives up at the first bad one; only a complete pass sets
 * the valid flag, without which classification finds nothing. Classification tries the id rows
 * first, then the description patterns, then the manufacturer patterns, and the first match in
 * file order wins.
 */
#include "USBBoardTable.h"

#include "JsonHelper.h"
#include "KVXLoggingCategory.h"

#include <QtCore/QJsonArray>

KVX_DECLARE_LOGGING_CATEGORY(KVXSerialPortInfoLog)

namespace {

constexpr const char* boardInfoKey = "boardInfo";
constexpr const char* descriptionFallbackKey = "boardDescriptionFallback";
constexpr const char* manufacturerFallbackKey = "boardManufacturerFallback";

} // namespace

const USBBoardTable& USBBoardTable::processTable()
{
    // A function-local static: concurrent first calls wait for the one load.
    static const USBBoardTable table = [] {
        USBBoardTable loaded;
        loaded.load(QLatin1String(KVXSerialPortInfo::boardTableResource));
        // The result of the load is not tested here: a table that failed is kept for the rest of
        // the run, and its classify returns false for every port.
        return loaded;
    }();
    return table;
}

bool USBBoardTable::load(const QString& fileName)
{
    // Set again only after the last list has been read, so rows left behind by a load that stopped
    // halfway are not used by classify.
    _valid = false;
    QString errorString;
    int version = 0;
    const QJsonObject root
        = JsonHelper::openTypedJsonFile(fileName, QStringLiteral("USBBoardInfo"), 1, 1, version, errorString);
    // A failure shows in the error text, so that is tested before the returned object is used.
    if (!errorString.isEmpty()) {
        qCWarning(KVXSerialPortInfoLog) << "Internal Error:" << errorString;
        return false;
    }
    const QList<JsonHelper::KeyValidateInfo> rootKeys = {
        { boardInfoKey, QJsonValue::Array, true },
        { descriptionFallbackKey, QJsonValue::Array, true },
        { manufacturerFallbackKey, QJsonValue::Array, true },
    };
    if (!JsonHelper::checkKeys(root, rootKeys, errorString)) {
        qCWarning(KVXSerialPortInfoLog) << errorString;
        return false;
    }

    const QList<JsonHelper::KeyValidateInfo> boardKeys = {
        { "vendorID", QJsonValue::Double, true },
        { "productID", QJsonValue::Double, true },
        { "boardClass", QJsonValue::String, true },
        { "name", QJsonValue::String, true },
    };
    for (const QJsonValue& entry : root.value(QLatin1String(boardInfoKey)).toArray()) {
        if (!entry.isObject()) {
            qCWarning(KVXSerialPortInfoLog) << "Entry in boardInfo array is not object";
            return false;
        }
        const QJsonObject object = entry.toObject();
        if (!JsonHelper::checkKeys(object, boardKeys, errorString)) {
            qCWarning(KVXSerialPortInfoLog) << errorString;
            return false;
        }
        const QString boardClass = object.value(QStringLiteral("boardClass")).toString();
        const KVXSerialPortInfo::BoardType boardType = KVXSerialPortInfo::boardTypeFromText(boardClass);
        // A row of class Unknown would match a port and still not tell what it is, so one such
        // entry fails the whole load.
        if (boardType == KVXSerialPortInfo::Unknown) {
            qCWarning(KVXSerialPortInfoLog) << "Bad board class" << boardClass;
            return false;
        }
        _boards.append(
            { object.value(QStringLiteral("vendorID")).toInt(), object.value(QStringLiteral("productID")).toInt(),
                boardType, object.value(QStringLiteral("name")).toString() });
    }

    // A bad description list ends the load before the manufacturer list is looked at.
    if (!_loadFallbacks(root.value(QLatin1String(descriptionFallbackKey)).toArray(), _descriptionFallbacks)
        || !_loadFallbacks(root.value(QLatin1String(manufacturerFallbackKey)).toArray(), _manufacturerFallbacks)) {
        return false;
    }
    _valid = true;
    return true;
}

// Serves both fallback lists. Rows appended before a bad entry stay in the list; the false result
// makes load return with the table still invalid.
bool USBBoardTable::_loadFallbacks(const QJsonArray& entries, QList<FallbackRow>& rows)
{
    const QList<JsonHelper::KeyValidateInfo> fallbackKeys = {
        { "regExp", QJsonValue::String, true },
        { "boardClass", QJsonValue::String, true },
        { "androidOnly", QJsonValue::Bool, false },
    };
    for (const QJsonValue& entry : entries) {
        if (!entry.isObject()) {
            qCWarning(KVXSerialPortInfoLog) << "Entry in boardFallback array is not object";
            return false;
        }
        const QJsonObject object = entry.toObject();
        QString errorString;
        if (!JsonHelper::checkKeys(object, fallbackKeys, errorString)) {
            qCWarning(KVXSerialPortInfoLog) << errorString;
            return false;
        }
        const QString boardClass = object.value(QStringLiteral("boardClass")).toString();
        const KVXSerialPortInfo::BoardType boardType = KVXSerialPortInfo::boardTypeFromText(boardClass);
        if (boardType == KVXSerialPortInfo::Unknown) {
            qCWarning(KVXSerialPortInfoLog) << "Bad board class" << boardClass;
            return false;
        }
        QRegularExpression regExp(
            object.value(QStringLiteral("regExp")).toString(), QRegularExpression::CaseInsensitiveOption);
        // Compiled now, so matching from several threads later only reads it.
        regExp.optimize();
        // An entry without androidOnly reads as false and so applies on every platform.
        rows.append({ regExp, boardType, object.value(QStringLiteral("androidOnly")).toBool(false) });
    }
    return true;
}

bool USBBoardTable::classify(
    const KVXSerialPortInfo& port, KVXSerialPortInfo::BoardType& boardType, QString& name) const
{
    // Set before the first test, so a caller that gets false also finds Unknown; name is then left
    // as the caller passed it.
    boardType = KVXSerialPortInfo::Unknown;
    if (!_valid || port.isNull()) {
        return false;
    }
    for (const BoardRow& row : _boards) {
        // Order matters among rows of one vendor: with rows 100/0 and then 100/7, a port 100/7
        // takes the first, so a row for a single product has to stand before the vendor's
        // catch-all row.
        if (row.vendorId == port.vendorIdentifier()
            && (row.productId == port.productIdentifier() || row.productId == 0)) {
            boardType = row.boardType;
            name = row.name;
            return true;
        }
    }
    return _matchFallback(_descriptionFallbacks, port.description(), boardType, name)
        || _matchFallback(_manufacturerFallbacks, port.manufacturer(), boardType, name);
}

bool USBBoardTable::_matchFallback(
    const QList<FallbackRow>& rows, const QString& text, KVXSerialPortInfo::BoardType& boardType, QString& name)
{
    for (const FallbackRow& row : rows) {
#ifndef Q_OS_ANDROID
        // On Android this test is compiled out and all rows take part; elsewhere the row is passed
        // over before its pattern is tried.
        if (row.androidOnly) {
            continue;
        }
#endif
        // The pattern may match anywhere in the text unless it is anchored: "abc" finds "My ABC
        // board".
        if (row.regExp.match(text).hasMatch()) {
            boardType = row.boardType;
            // Fallback rows carry no name of their own, so the port is named after its board
            // class.
            name = KVXSerialPortInfo::boardTypeText(row.boardType);
            return true;
        }
    }
    return false;
}
