// The reader of the JSON fact metadata files and of single fact objects inside other documents.
// Nothing here is shown to the operator: every problem is a warning and reading goes on.

#include "FactMetaData.h"
#include "JsonHelper.h"

#include <QtCore/QDebug>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <cmath>
#include <limits>

namespace {

constexpr const char* fileTypeFactMetaData = "FactMetaData";
// Serves twice: as the key of the defines object in the document root, and as the prefix that
// _loadJsonDefines puts before each define name. Changing it also changes the text by which a fact
// must refer to a define.
constexpr const char* definesKey = "KVX.MetaData.Defines";
constexpr const char* factsKey = "KVX.MetaData.Facts";

constexpr const char* nameKey = "name";
constexpr const char* typeKey = "type";
constexpr const char* shortDescKey = "shortDesc";
constexpr const char* longDescKey = "longDesc";
constexpr const char* unitsKey = "units";
constexpr const char* decimalPlacesKey = "decimalPlaces";
constexpr const char* minKey = "min";
constexpr const char* maxKey = "max";
// The one boolean key that counts as true when absent; the other boolean keys count as false.
constexpr const char* hasControlKey = "control";
constexpr const char* kvxRebootRequiredKey = "kvxRebootRequired";
constexpr const char* rebootRequiredKey = "rebootRequired";
constexpr const char* categoryKey = "category";
constexpr const char* groupKey = "group";
constexpr const char* volatileKey = "volatile";
// The bitmask array, the values array and the enumValues/enumStrings pair are three ways to list
// the choices of a fact. createFromJsonObject tries values first, then bitmask, then the pair, and
// stops at the first that gives a description.
constexpr const char* bitmaskKey = "bitmask";
constexpr const char* valuesKey = "values";
constexpr const char* enumValuesKey = "enumValues";
constexpr const char* enumStringsKey = "enumStrings";
constexpr const char* defaultKey = "default";
constexpr const char* incrementKey = "increment";
constexpr const char* descriptionKey = "description";
// Belongs to the elements of the values array, while "index" belongs to those of the bitmask array
// and is a bit position, not a ready mask.
constexpr const char* valueKey = "value";
constexpr const char* indexKey = "index";

// Wraps the text without copying it, so the characters must outlive the result. The string
// constants above do.
QLatin1String key(const char* text)
{
    return QLatin1String(text);
}

// " type:<n> value:<v> error:<e>", the tail shared by the conversion warnings.
QString conversionTail(int type, const QVariant& value, const QString& errorString)
{
    return QStringLiteral(" type:") + QString::number(type) + QStringLiteral(" value:") + value.toString()
        + QStringLiteral(" error:") + errorString;
}

// Cuts a comma list into trimmed items. "Off, On,,Auto" gives Off, On and Auto, because empty
// pieces are dropped. A piece made only of spaces is not empty when the split happens, so it stays
// as an empty item and still counts.
QStringList splitEnumText(const QString& text)
{
    QStringList parts;
    const QStringList raw = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& part : raw) {
        parts.append(part.trimmed());
    }
    return parts;
}

// Shared by the values and bitmask readers, which differ only in the array's key and the key of
// the number. Element i fills position i of both lists. Reading stops at the first bad element,
// and the pairs read before it stay in the lists, so a caller must look at the result or
// errorString before using them.
bool parseDescriptionArray(const QJsonObject& jsonObject, const char* arrayKey, const char* numberKey,
    QStringList& rgDescriptions, QList<double>& rgNumbers, QString& errorString)
{
    rgDescriptions.clear();
    rgNumbers.clear();
    errorString.clear();
    // A missing array is a success with empty lists; that is how createFromJsonObject knows to try
    // the next form.
    if (!jsonObject.contains(key(arrayKey))) {
        return true;
    }
    const QList<JsonHelper::KeyValidateInfo> keyInfo = {
        { descriptionKey, QJsonValue::String, true },
        { numberKey, QJsonValue::Double, true },
    };
    const QJsonArray array = jsonObject.value(key(arrayKey)).toArray();
    for (qsizetype i = 0; i < array.count(); i++) {
        if (!array[i].isObject()) {
            errorString = QObject::tr("Value at index %1 in \"values\" array is not an object.").arg(i);
            return false;
        }
        const QJsonObject element = array[i].toObject();
        QString validateError;
        if (!JsonHelper::checkKeys(element, keyInfo, validateError)) {
            errorString = QObject::tr("Object at index %1 in \"values\" array failed validation '%2'.")
                              .arg(i)
                              .arg(validateError);
            return false;
        }
        // Both lists grow in the same step, so they have equal length even when a later element
        // fails.
        rgDescriptions.append(element.value(key(descriptionKey)).toString());
        rgNumbers.append(element.value(key(numberKey)).toDouble());
    }
    return true;
}

} // namespace

// Opens the file, checks the root, collects the defines and leaves the facts to
// createMapFromJsonArray. A file that cannot be used gives a warning and an empty map, so a caller
// cannot tell it from a file with no facts by the result alone.
FactMetaDataMap FactMetaData::createMapFromJsonFile(const QString& jsonFilename, QObject* metaDataParent)
{
    QString errorString;
    int version = 0;
    const QJsonObject root
        = JsonHelper::openTypedJsonFile(jsonFilename, QLatin1String(fileTypeFactMetaData), 1, 1, version, errorString);
    // Failure is read from errorString, not from the returned object.
    if (!errorString.isEmpty()) {
        qWarning().noquote() << QStringLiteral("Internal Error: ") + errorString;
        return FactMetaDataMap();
    }

    const QList<JsonHelper::KeyValidateInfo> keyInfo = {
        { definesKey, QJsonValue::Object, false },
        { factsKey, QJsonValue::Array, true },
    };
    if (!JsonHelper::checkKeys(root, keyInfo, errorString)) {
        qWarning().noquote() << QStringLiteral("Json document incorrect format:") << errorString;
        return FactMetaDataMap();
    }

    QMap<QString, QString> defineMap;
    // The defines must be complete before the facts are read, since _parseEnum looks them up while
    // each fact is built. Without a defines object toObject gives an empty one and the map stays
    // empty.
    _loadJsonDefines(root.value(key(definesKey)).toObject(), defineMap);
    return createMapFromJsonArray(root.value(key(factsKey)).toArray(), defineMap, metaDataParent);
}

// Builds one metadata per array element, keyed by name. A bad element costs only itself: the loop
// warns and goes on.
FactMetaDataMap FactMetaData::createMapFromJsonArray(
    const QJsonArray& jsonArray, const QMap<QString, QString>& defineMap, QObject* metaDataParent)
{
    FactMetaDataMap map;
    for (qsizetype i = 0; i < jsonArray.count(); i++) {
        const QJsonValue value = jsonArray.at(i);
        if (!value.isObject()) {
            qWarning().noquote() << QStringLiteral("JsonValue at index %1 not an object").arg(i);
            continue;
        }
        // An object comes back even for a rejected entry, so name() can be read without a null
        // check.
        FactMetaData* metaData = createFromJsonObject(value.toObject(), defineMap, metaDataParent);
        // The first fact of a name wins. The later one is deleted because the map will not hold
        // it.
        if (map.contains(metaData->name())) {
            qWarning().noquote() << "Duplicate fact name:" << metaData->name();
            delete metaData;
        } else {
            map[metaData->name()] = metaData;
        }
    }
    return map;
}

// Turns one JSON object into metadata and returns a new object on every path. The order matters:
// the type comes first, because every later conversion depends on it, then the choices, the plain
// fields, the limits and last the default.
FactMetaData* FactMetaData::createFromJsonObject(
    const QJsonObject& json, const QMap<QString, QString>& defineMap, QObject* metaDataParent)
{
    QString errorString;
    const QList<JsonHelper::KeyValidateInfo> keyInfo = {
        { nameKey, QJsonValue::String, true },
        { typeKey, QJsonValue::String, true },
        { shortDescKey, QJsonValue::String, false },
        { longDescKey, QJsonValue::String, false },
        { unitsKey, QJsonValue::String, false },
        { decimalPlacesKey, QJsonValue::Double, false },
        { minKey, QJsonValue::Double, false },
        { maxKey, QJsonValue::Double, false },
        { hasControlKey, QJsonValue::Bool, false },
        { kvxRebootRequiredKey, QJsonValue::Bool, false },
        { rebootRequiredKey, QJsonValue::Bool, false },
        { categoryKey, QJsonValue::String, false },
        { groupKey, QJsonValue::String, false },
        { volatileKey, QJsonValue::Bool, false },
        { bitmaskKey, QJsonValue::Array, false },
        { valuesKey, QJsonValue::Array, false },
        { enumValuesKey, QJsonValue::String, false },
        { enumStringsKey, QJsonValue::String, false },
    };
    if (!JsonHelper::checkKeys(json, keyInfo, errorString)) {
        qWarning().noquote() << errorString;
        // Stands in for null, so that callers can use the result at once. It carries none of the
        // fields from the JSON, not even the name.
        return new FactMetaData(valueTypeUint32, metaDataParent);
    }

    bool unknownType = false;
    const QString typeText = json.value(key(typeKey)).toString();
    const ValueType type = stringToType(typeText, unknownType);
    if (unknownType) {
        qWarning().noquote() << "Unknown type" << typeText;
        return new FactMetaData(valueTypeUint32, metaDataParent);
    }

    FactMetaData* metaData = new FactMetaData(type, metaDataParent);
    metaData->setName(json.value(key(nameKey)).toString());
    const QString& name = metaData->_name;

    QStringList enumStrings;
    QVariantList enumValues;
    bool isBitmask = false;
    QList<double> numbers;
    // A failure here only warns. If no pair was read before the bad element, the other forms are
    // still tried and their parsers clear errorString. If the second element is bad, the first
    // pair keeps enumStrings filled, the other forms are skipped, and the error left in
    // errorString makes the step below drop that pair.
    if (!_parseValueDescriptionArray(json, enumStrings, numbers, errorString)) {
        qWarning().noquote() << QStringLiteral("FactMetaData::createFromJsonObject _parseValueDescriptionArray for "
                                               "'%1' failed. %2")
                                    .arg(name, errorString);
    }
    // as_const keeps the range loop from detaching, and so copying, the Qt list.
    for (double number : std::as_const(numbers)) {
        enumValues.append(number);
    }
    if (enumStrings.isEmpty()) {
        QList<int> indexes;
        if (!_parseBitmaskArray(json, enumStrings, indexes, errorString)) {
            qWarning().noquote() << QStringLiteral(
                "FactMetaData::createFromJsonObject _parseBitmaskArray for '%1' failed. %2")
                                        .arg(name, errorString);
        }
        enumValues.clear();
        for (int index : std::as_const(indexes)) {
            // Brings the index into 0 to 31, since shifting a 32-bit value by a negative count or
            // by 32 or more is undefined. The second addition and remainder deal with the negative
            // results of %: 35 gives 3, and -1 gives -1 + 32 = 31.
            const int shift = ((index % 32) + 32) % 32;
            // The shift is done unsigned so that bit 31 can be set; as qint32 that mask is
            // -2147483648. Index 3 gives 8.
            enumValues.append(qint32(quint32(1) << shift));
        }
        // Stays false when the bitmask array is missing or empty, so that choices found by
        // _parseEnum are added as enum values.
        isBitmask = !enumStrings.isEmpty();
    }
    if (enumStrings.isEmpty()) {
        QStringList valueTexts;
        if (!_parseEnum(json, defineMap, enumStrings, valueTexts, errorString)) {
            qWarning().noquote() << QStringLiteral("FactMetaData::createFromJsonObject _parseEnum for '%1' failed. %2")
                                        .arg(name, errorString);
        }
        enumValues.clear();
        for (const QString& valueText : std::as_const(valueTexts)) {
            // Stays text here; convertAndValidateRaw below turns it into the fact's type.
            enumValues.append(valueText);
        }
    }

    // errorString holds the outcome of the last parser that ran. A list that failed part-way is
    // dropped whole rather than added with gaps.
    if (errorString.isEmpty() && !enumStrings.isEmpty()) {
        for (qsizetype i = 0; i < enumStrings.count() && i < enumValues.count(); i++) {
            if (isBitmask) {
                metaData->addBitmaskInfo(enumStrings[i], enumValues[i]);
                continue;
            }
            QVariant typedValue;
            QString convertError;
            // An enum value that does not fit the type loses only its own entry; the rest are
            // still added. Bitmask entries above skip this conversion.
            if (metaData->convertAndValidateRaw(enumValues[i], false, typedValue, convertError)) {
                metaData->addEnumInfo(enumStrings[i], typedValue);
            } else {
                qWarning().noquote()
                    << QStringLiteral("FactMetaData::createFromJsonObject convertAndValidateRaw on enum value for %1 "
                                      "failed.")
                            .arg(name)
                        + conversionTail(type, enumValues[i], convertError);
            }
        }
    }

    const QJsonValue decimalPlaces = json.value(key(decimalPlacesKey));
    // Only whole numbers are taken: 2 and 2.0 set two places, while 2.5 is passed over without a
    // warning. A missing key is not a double and is skipped too.
    if (decimalPlaces.isDouble() && std::floor(decimalPlaces.toDouble()) == decimalPlaces.toDouble()) {
        metaData->setDecimalPlaces(int(decimalPlaces.toDouble()));
    }
    metaData->setShortDescription(json.value(key(shortDescKey)).toString());
    metaData->setLongDescription(json.value(key(longDescKey)).toString());
    if (json.contains(key(unitsKey))) {
        metaData->setRawUnits(json.value(key(unitsKey)).toString());
    }

    // Converts a keyed value to the fact's type and hands it on, or warns with the key's own text.
    const auto convertKey = [metaData, &name, type, &json](const char* jsonKey, const char* warning, auto&& apply) {
        // An absent key leaves the setter uncalled, so the metadata keeps the value it already
        // had.
        if (!json.contains(key(jsonKey))) {
            return;
        }
        // The untyped value is kept beside the typed one so that the warning can show what the
        // file held.
        const QVariant value = json.value(key(jsonKey)).toVariant();
        QVariant typedValue;
        QString convertError;
        if (metaData->convertAndValidateRaw(value, true, typedValue, convertError)) {
            apply(typedValue);
        } else {
            qWarning().noquote() << QLatin1String(warning) + name + conversionTail(type, value, convertError);
        }
    };

    convertKey(incrementKey, "Invalid increment value, name:", [metaData](const QVariant& typed) {
        metaData->setRawIncrement(typed.toDouble());
    });
    convertKey(minKey, "Invalid min value, name:", [metaData](const QVariant& typed) { metaData->setRawMin(typed); });
    convertKey(maxKey, "Invalid max value, name:", [metaData](const QVariant& typed) { metaData->setRawMax(typed); });

    // The default is checked after the limits, so a default outside the fact's own min/max is
    // refused with a warning instead of slipping past limits that did not exist yet.
    if (json.contains(key(defaultKey))) {
        // JSON has no way to write NaN, so null stands for it as a default. Only the two floating
        // types can hold NaN; for other types a null goes through the normal conversion.
        if (json.value(key(defaultKey)).isNull() && (type == valueTypeFloat || type == valueTypeDouble)) {
            metaData->setRawDefaultValue(std::numeric_limits<double>::quiet_NaN());
        } else {
            convertKey(defaultKey, "Invalid default value, name:", [metaData](const QVariant& typed) {
                metaData->setRawDefaultValue(typed);
            });
        }
    }

    // The argument of toBool is the result for a missing key.
    metaData->setHasControl(json.value(key(hasControlKey)).toBool(true));
    metaData->setKvxRebootRequired(json.value(key(kvxRebootRequiredKey)).toBool(false));
    metaData->setVehicleRebootRequired(json.value(key(rebootRequiredKey)).toBool(false));
    metaData->setVolatileValue(json.value(key(volatileKey)).toBool(false));
    // Group and category are set only when present, so an absent key does not overwrite them with
    // an empty text.
    if (json.contains(key(groupKey))) {
        metaData->setGroup(json.value(key(groupKey)).toString());
    }
    if (json.contains(key(categoryKey))) {
        metaData->setCategory(json.value(key(categoryKey)).toString());
    }
    return metaData;
}

// Adds to defineMap without clearing it; a key already there is overwritten. A define named Modes
// is stored as "KVX.MetaData.Defines.Modes", the full text a fact must use. A define that is not a
// string becomes an empty text.
void FactMetaData::_loadJsonDefines(const QJsonObject& jsonDefinesObject, QMap<QString, QString>& defineMap)
{
    const QStringList keys = jsonDefinesObject.keys();
    for (const QString& defineKey : keys) {
        defineMap[QLatin1String(definesKey) + QLatin1Char('.') + defineKey]
            = jsonDefinesObject.value(defineKey).toString();
    }
}

bool FactMetaData::_parseValueDescriptionArray(
    const QJsonObject& jsonObject, QStringList& rgDescriptions, QList<double>& rgValues, QString& errorString)
{
    return parseDescriptionArray(jsonObject, valuesKey, valueKey, rgDescriptions, rgValues, errorString);
}

// Returns bit positions, not masks; createFromJsonObject does the shifting. After a failure
// rgValues still matches rgDescriptions in length, as both hold the elements read before the bad
// one.
bool FactMetaData::_parseBitmaskArray(
    const QJsonObject& jsonObject, QStringList& rgDescriptions, QList<int>& rgValues, QString& errorString)
{
    QList<double> numbers;
    const bool ok = parseDescriptionArray(jsonObject, bitmaskKey, indexKey, rgDescriptions, numbers, errorString);
    rgValues.clear();
    for (double number : std::as_const(numbers)) {
        // The cast drops any fraction, so an index of 2.7 becomes 2.
        rgValues.append(int(number));
    }
    return ok;
}

// Reads the two comma lists, which are matched by position. The values come back as text because
// the fact's type is not known here. On a count mismatch both lists stay filled, and only the
// result and errorString tell the caller not to use them.
bool FactMetaData::_parseEnum(const QJsonObject& jsonObject, const QMap<QString, QString>& defineMap,
    QStringList& rgDescriptions, QStringList& rgValues, QString& errorString)
{
    rgDescriptions.clear();
    rgValues.clear();
    errorString.clear();
    // enumStrings decides alone: without it the fact has no enum, even if enumValues is present.
    if (!jsonObject.contains(key(enumStringsKey))) {
        return true;
    }

    QString stringsText = jsonObject.value(key(enumStringsKey)).toString();
    // The whole text is the lookup key, so a define replaces a complete list and never one item
    // within it. Text that matches no define is its own fallback and is used as written.
    stringsText = defineMap.value(stringsText, stringsText);
    QString valuesText = jsonObject.value(key(enumValuesKey)).toString();
    valuesText = defineMap.value(valuesText, valuesText);

    rgDescriptions = splitEnumText(stringsText);
    rgValues = splitEnumText(valuesText);
    // Without equal counts a description could not be paired with its value: "Off,On,Auto" with
    // "0,1" is refused, not cut to two entries.
    if (rgDescriptions.count() != rgValues.count()) {
        errorString = QStringLiteral("Enum strings/values count mismatch - strings: '%1'[%2,%3] values: '%4'[%5,%6]")
                          .arg(stringsText)
                          .arg(rgDescriptions.count())
                          .arg(stringsText.contains(QLatin1Char(',')) ? 1 : 0)
                          .arg(valuesText)
                          .arg(rgValues.count())
                          .arg(valuesText.contains(QLatin1Char(',')) ? 1 : 0);
        return false;
    }
    return true;
}
