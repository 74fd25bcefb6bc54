/*
 * Declares the metadata object that a fact consults, with plain setters for texts and flags and
 * checked setters for limits, default and choice lists. Values exist in two forms, raw and cooked
 * for display: rawTranslator leads from raw to cooked and cookedTranslator back. Set-up runs from
 * the type in the constructor to the limits and then the default, because the default is checked
 * against the limits. The validating methods report through a bool and fill the converted value
 * and error text passed by reference.
 */
#pragma once

// The description of one value of the value model: type, texts, raw limits and default, increment
// and decimals, raw and cooked units with the translators between them, enumeration or bitmask, and
// the flags that tell the user interface how to treat the value. Every conversion, validation and
// formatting of a Fact goes through its metadata.
//
// Threading: GUI thread only.

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>

class QJsonArray;
class QJsonObject;
// Declared ahead of the class because the map alias below names it.
class FactMetaData;

// Fact name to metadata, ordered by name; the metadata objects belong to the reader's parent.
using FactMetaDataMap = QMap<QString, FactMetaData*>;

class FactMetaData : public QObject
{
    Q_OBJECT

public:
    // The order carries meaning: stringToType turns a position in its name table into this enum,
    // and the integer types must come first and together for the integer checks.
    enum ValueType {
        valueTypeUint8,
        valueTypeInt8,
        valueTypeUint16,
        valueTypeInt16,
        valueTypeUint32,
        valueTypeInt32,
        valueTypeUint64,
        valueTypeInt64,
        valueTypeFloat,
        valueTypeDouble,
        valueTypeString,
        valueTypeBool,
        valueTypeElapsedSeconds,
        valueTypeCustom,
    };
    Q_ENUM(ValueType)

    // Each class follows one of the operator's unit settings (FactUnitsProvider).
    enum UnitClass {
        UnitHorizontalDistance,
        UnitVerticalDistance,
        UnitArea,
        UnitSpeed,
        UnitTemperature,
        UnitWeight,
    };
    Q_ENUM(UnitClass)

    using Translator = QVariant (*)(const QVariant& from);

    // One translation between a raw and a cooked unit, with a function for each direction.
    // Translators are plain function pointers, so they can carry no captured state of their own.
    struct BuiltInTranslation {
        const char* rawUnits;
        const char* cookedUnits;
        Translator rawTranslator;
        Translator cookedTranslator;
    };

    // As BuiltInTranslation, but tied to one option of one unit class, so the same raw unit can
    // lead to different cooked units.
    struct AppSettingsTranslation {
        const char* rawUnits;
        const char* cookedUnits;
        UnitClass unitClass;
        uint unitOption;
        Translator rawTranslator;
        Translator cookedTranslator;
    };

    explicit FactMetaData(QObject* parent = nullptr);
    FactMetaData(ValueType type, QObject* parent = nullptr);
    FactMetaData(ValueType type, const QString& name, QObject* parent = nullptr);
    // Counts as the copy constructor, as parent has a default; a plain copy therefore has no
    // parent, and its creator is responsible for its lifetime.
    FactMetaData(const FactMetaData& other, QObject* parent = nullptr);
    const FactMetaData& operator=(const FactMetaData& other);

    // unknownType is written on both outcomes, so it needs no initial value.
    static ValueType stringToType(const QString& typeString, bool& unknownType);
    // In bytes; 128 for custom values, and 0 with a logged warning for string, bool and elapsed
    // seconds.
    static int typeToSize(ValueType type);
    static QVariant minForType(ValueType type);
    static QVariant maxForType(ValueType type);
    static QString defaultGroup() { return QStringLiteral("Misc"); }

    // JSON metadata files ("fileType" "FactMetaData", version 1). Problems are logged, never shown.
    static FactMetaDataMap createMapFromJsonFile(const QString& jsonFilename, QObject* metaDataParent);
    static FactMetaDataMap createMapFromJsonArray(
        const QJsonArray& jsonArray, const QMap<QString, QString>& defineMap, QObject* metaDataParent);
    // Never null: a fact object that fails validation yields a nameless Uint32 metadata.
    static FactMetaData* createFromJsonObject(
        const QJsonObject& json, const QMap<QString, QString>& defineMap, QObject* metaDataParent);

    ValueType type() const { return _type; }
    QString name() const { return _name; }
    QString shortDescription() const { return _shortDescription; }
    QString longDescription() const { return _longDescription; }
    QString category() const { return _category; }
    QString group() const { return _group; }
    QString rawUnits() const { return _rawUnits; }
    QString cookedUnits() const { return _cookedUnits; }
    QVariant rawMin() const { return _rawMin; }
    QVariant rawMax() const { return _rawMax; }
    // NaN while no increment is set, so test with isnan and not by comparison.
    double rawIncrement() const { return _rawIncrement; }
    Translator rawTranslator() const { return _rawTranslator; }
    Translator cookedTranslator() const { return _cookedTranslator; }
    bool vehicleRebootRequired() const { return _vehicleRebootRequired; }
    bool kvxRebootRequired() const { return _kvxRebootRequired; }
    bool hasControl() const { return _hasControl; }
    bool readOnly() const { return _readOnly; }
    bool writeOnly() const { return _writeOnly; }
    bool volatileValue() const { return _volatile; }
    QStringList enumStrings() const { return _enumStrings; }
    QVariantList enumValues() const { return _enumValues; }
    QStringList bitmaskStrings() const { return _bitmaskStrings; }
    QVariantList bitmaskValues() const { return _bitmaskValues; }
    bool defaultValueAvailable() const { return _defaultValueAvailable; }
    // Check defaultValueAvailable first; without a default this logs a warning and returns 0.
    QVariant rawDefaultValue() const;

    // Worked out from the raw limits on each call, so changes to limits or translators show at
    // once.
    QVariant cookedMin() const;
    QVariant cookedMax() const;
    double cookedIncrement() const;
    int decimalPlaces() const;

    void setName(const QString& name) { _name = name; }
    void setShortDescription(const QString& text) { _shortDescription = text; }
    void setLongDescription(const QString& text) { _longDescription = text; }
    void setCategory(const QString& category) { _category = category; }
    void setGroup(const QString& group) { _group = group; }
    // -1 returns to the automatic count taken from the increment, or 3 without one.
    void setDecimalPlaces(int decimalPlaces) { _decimalPlaces = decimalPlaces; }
    void setRawIncrement(double increment) { _rawIncrement = increment; }
    void setVehicleRebootRequired(bool required) { _vehicleRebootRequired = required; }
    void setKvxRebootRequired(bool required) { _kvxRebootRequired = required; }
    void setHasControl(bool hasControl) { _hasControl = hasControl; }
    void setReadOnly(bool readOnly) { _readOnly = readOnly; }
    void setWriteOnly(bool writeOnly) { _writeOnly = writeOnly; }
    void setVolatileValue(bool volatileValue);
    void setRawDefaultValue(const QVariant& rawDefaultValue);
    // A refused limit (outside the type's range) is logged and the previous limit stays.
    void setRawMin(const QVariant& rawMin);
    void setRawMax(const QVariant& rawMax);
    void setRawUnits(const QString& rawUnits);
    void setEnumInfo(const QStringList& strings, const QVariantList& values);
    void setBitmaskInfo(const QStringList& strings, const QVariantList& values);
    void addEnumInfo(const QString& name, const QVariant& value);
    void addBitmaskInfo(const QString& name, const QVariant& value);
    void removeEnumInfo(const QVariant& value);

    // Compared at a width that holds both sides, so an out-of-range value never wraps into range.
    bool isInRawMinLimit(const QVariant& variantValue) const;
    bool isInRawMaxLimit(const QVariant& variantValue) const;

    // With convertOnly the limits are not checked, so a Uint8 can come back as 300. The result is
    // held in a 32-bit type for the 8- and 16-bit facts.
    bool convertAndValidateRaw(
        const QVariant& rawValue, bool convertOnly, QVariant& typedValue, QString& errorString) const;
    // Takes and returns cooked units; the caller still has to apply cookedTranslator to get a raw
    // value.
    bool convertAndValidateCooked(
        const QVariant& cookedValue, bool convertOnly, QVariant& typedValue, QString& errorString) const;
    bool clampValue(const QVariant& cookedValue, QVariant& typedValue) const;

    // Single values in the operator's units, read from the unit settings at every call.
    static QVariant metersToAppSettingsHorizontalDistanceUnits(const QVariant& meters);
    // Since the settings are read on each call, a number converted to display units has to be
    // converted back under the same setting to give the original value.
    static QVariant appSettingsHorizontalDistanceUnitsToMeters(const QVariant& distance);
    static QVariant metersToAppSettingsVerticalDistanceUnits(const QVariant& meters);
    static QVariant appSettingsVerticalDistanceUnitsToMeters(const QVariant& distance);
    static QVariant squareMetersToAppSettingsAreaUnits(const QVariant& squareMeters);
    static QVariant appSettingsAreaUnitsToSquareMeters(const QVariant& area);
    static QVariant metersSecondToAppSettingsSpeedUnits(const QVariant& metersSecond);
    static QVariant appSettingsSpeedUnitsToMetersSecond(const QVariant& speed);
    static QVariant gramsToAppSettingsWeightUnits(const QVariant& grams);
    static QVariant appSettingsWeightUnitsToGrams(const QVariant& weight);
    static QString appSettingsHorizontalDistanceUnitsString();
    static QString appSettingsVerticalDistanceUnitsString();
    static QString appSettingsAreaUnitsString();
    static QString appSettingsSpeedUnitsString();
    static QString appSettingsWeightUnitsString();

private:
    void _setBuiltInTranslator();
    void _setAppSettingsTranslators();
    bool _convertToType(const QVariant& value, QVariant& typedValue) const;
    QString _formatLimit(const QVariant& limit) const;

    static void _loadJsonDefines(const QJsonObject& jsonDefinesObject, QMap<QString, QString>& defineMap);
    static bool _parseValueDescriptionArray(
        const QJsonObject& jsonObject, QStringList& rgDescriptions, QList<double>& rgValues, QString& errorString);
    static bool _parseBitmaskArray(
        const QJsonObject& jsonObject, QStringList& rgDescriptions, QList<int>& rgValues, QString& errorString);
    static bool _parseEnum(const QJsonObject& jsonObject, const QMap<QString, QString>& defineMap,
        QStringList& rgDescriptions, QStringList& rgValues, QString& errorString);

    ValueType _type = valueTypeInt32;
    int _decimalPlaces = -1;
    // Carries no meaning until _defaultValueAvailable is true; the 0 here is not a default of 0.
    QVariant _rawDefaultValue = 0;
    bool _defaultValueAvailable = false;
    // Paired by index with _bitmaskValues, as the enum lists below are; change both lists of a
    // pair together.
    QStringList _bitmaskStrings;
    QVariantList _bitmaskValues;
    QStringList _enumStrings;
    QVariantList _enumValues;
    QString _category = QStringLiteral("Other");
    QString _group = defaultGroup();
    QString _longDescription;
    // The limits are kept in the raw unit and get their first values from the type in the
    // constructor.
    QVariant _rawMax;
    QVariant _rawMin;
    QString _name;
    QString _shortDescription;
    QString _rawUnits;
    QString _cookedUnits;
    // Set by the constructor and called without a null check, so both must point to a function.
    Translator _rawTranslator;
    Translator _cookedTranslator;
    bool _vehicleRebootRequired = false;
    bool _kvxRebootRequired = false;
    double _rawIncrement;
    bool _hasControl = true;
    bool _readOnly = false;
    bool _writeOnly = false;
    bool _volatile = false;
};
