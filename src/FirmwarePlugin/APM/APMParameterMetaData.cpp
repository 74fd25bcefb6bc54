/*
 * Reads a parameter metadata XML once into raw text records and later turns single records into
 * typed FactMetaData on request. Loading runs a stream reader over the file's bytes; a stack of
 * states tells the element handlers where they are, and the current category picks the map that
 * new records go into. Each param's child elements are taken in one inner loop that fills the
 * current record, and groups are settled when a section closes. Ranges, codes and bits stay text
 * until a lookup supplies the value type. Lookups before a load, or after one that failed, get
 * generic metadata.
 */
#include "APMParameterMetaData.h"

#include "APMFactMetaDataRaw.h"
#include "KVXLoggingCategory.h"
#include "ParameterMetaDataXml.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QXmlStreamReader>

KVX_LOGGING_CATEGORY(APMParameterMetaDataLog, "APMParameterMetaDataLog")
KVX_LOGGING_CATEGORY(APMParameterMetaDataVerboseLog, "APMParameterMetaDataVerboseLog")

namespace {

// Both the reading and _findRecord use this key, so records filed under it are found whatever the
// vehicle.
const QString librariesCategory = QStringLiteral("libraries");

// Accepts " TRUE " as well as "true"; "1", "yes" and empty text count as false.
bool isTrueText(const QString& text)
{
    return text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Range texts come as "1 255", "0.1 to 2" or "0-100"; anything else gives no range.
bool splitRange(const QString& rangeText, QString& min, QString& max)
{
    // The separators are tried from strictest to loosest. "0.1 to 2" has three blank-separated
    // parts, so it falls to "to"; "0-100" gives one part for both and falls to "-". The hyphen
    // comes last because it is also a minus sign: "-1 1" and "-1 to 1" are already split by then,
    // while "-10-10" gives three parts and no range.
    const QString trimmed = rangeText.trimmed();
    QStringList parts = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.count() != 2) {
        parts = trimmed.split(QStringLiteral("to"));
    }
    if (parts.count() != 2) {
        parts = trimmed.split(QLatin1Char('-'));
    }
    if (parts.count() != 2) {
        return false;
    }
    // Drops whatever follows the number, such as a unit: "0 to 100 cm" splits into "0 " and " 100
    // cm" and yields "0" and "100".
    auto firstWord = [](const QString& part) {
        const QString text = part.trimmed();
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        return blank < 0 ? text : text.left(blank);
    };
    // The outputs are written on success alone, so a caller's values survive a text that gives no
    // range.
    min = firstWord(parts.first());
    max = firstWord(parts.last());
    return true;
}

// 1 << (bit mod 32) in the width the parameter's type reads it in; invalid for non-integer types.
QVariant bitValueForType(uint bit, FactMetaData::ValueType type)
{
    // Shifting a 32-bit value by 32 or more is undefined in C++, hence the reduction first: bit 33
    // becomes bit 1 and gives 2.
    const quint32 value = quint32(1) << (bit % 32);
    switch (type) {
    case FactMetaData::valueTypeInt8:
        // Narrowing makes the top bit negative, as the signed parameter itself holds it: bit 7 is
        // 128, which as qint8 is -128. The two cases below do the same for bits 15 and 31.
        return QVariant(int(qint8(value)));
    case FactMetaData::valueTypeInt16:
        return QVariant(int(qint16(value)));
    case FactMetaData::valueTypeInt32:
    case FactMetaData::valueTypeInt64:
        return QVariant(int(qint32(value)));
    case FactMetaData::valueTypeUint8:
    case FactMetaData::valueTypeUint16:
    case FactMetaData::valueTypeUint32:
    case FactMetaData::valueTypeUint64:
        // Not narrowed: bit 8 on a uint8 stays 256, and _applyBitmask leaves it to
        // convertAndValidateRaw to judge.
        return QVariant(uint(value));
    default:
        return QVariant();
    }
}

} // namespace

APMParameterMetaData::APMParameterMetaData(QObject* parent)
    : QObject(parent)
{
}

// The names returned are lookup keys into the loaded sections, so they must equal the section
// names in the XML character for character.
QString APMParameterMetaData::vehicleNameForMavType(int vehicleType)
{
    switch (vehicleType) {
    case 1: // MAV_TYPE_FIXED_WING
    case 19: // MAV_TYPE_VTOL_TAILSITTER_DUOROTOR
    case 20: // MAV_TYPE_VTOL_TAILSITTER_QUADROTOR
    case 21: // MAV_TYPE_VTOL_TILTROTOR
    case 22: // MAV_TYPE_VTOL_FIXEDROTOR
    case 23: // MAV_TYPE_VTOL_TAILSITTER
    case 24: // MAV_TYPE_VTOL_TILTWING
    case 25: // MAV_TYPE_VTOL_RESERVED5
        return QStringLiteral("ArduPlane");
    case 2: // MAV_TYPE_QUADROTOR
    case 3: // MAV_TYPE_COAXIAL
    case 4: // MAV_TYPE_HELICOPTER
    case 13: // MAV_TYPE_HEXAROTOR
    case 14: // MAV_TYPE_OCTOROTOR
    case 15: // MAV_TYPE_TRICOPTER
        return QStringLiteral("ArduCopter");
    case 5: // MAV_TYPE_ANTENNA_TRACKER
        return QStringLiteral("AntennaTracker");
    case 10: // MAV_TYPE_GROUND_ROVER
    case 11: // MAV_TYPE_SURFACE_BOAT
        return QStringLiteral("Rover");
    case 12: // MAV_TYPE_SUBMARINE
        return QStringLiteral("ArduSub");
    default:
        // No section is filed under an empty name, so for these types a lookup goes on to the
        // library records.
        return QString();
    }
}

QString APMParameterMetaData::groupFromParameterName(const QString& name)
{
    // The pattern can also match nothing, so a part without digits stays as it is. A name with no
    // "_" is its own first part: "RC12" gives "RC".
    static const QRegularExpression trailingDigits(QStringLiteral("[0-9]*$"));
    QString group = name.split(QLatin1Char('_')).first();
    return group.remove(trailingDigits);
}

int APMParameterMetaData::parameterCount(const QString& category) const
{
    // Looking up with value() adds no entry for an unknown category; it counts as 0.
    return int(_vehicleName2ParameterMap.value(category).count());
}

void APMParameterMetaData::loadMetaDataFile(const QString& metaDataFile)
{
    if (_loaded) {
        return;
    }
    // Set before the file is opened, so a failed load is not tried again, and loaded() tells that
    // a load was attempted, not that it succeeded.
    _loaded = true;

    QFile file(metaDataFile);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(APMParameterMetaDataLog)
            << "Unable to open parameter meta data file:" << metaDataFile << file.errorString();
        return;
    }
    // The whole file is held in memory because it is gone through twice: once to check that it is
    // well-formed, once to read the records.
    const QByteArray bytes = file.readAll();
    file.close();

    QString errorString;
    if (!ParameterMetaDataXml::wellFormed(bytes, errorString)) {
        qCWarning(APMParameterMetaDataLog).noquote() << "Badly formed XML, reading failed: " + errorString;
        return;
    }

    QXmlStreamReader xml(bytes);
    // The handlers assume an empty stack and no current record at the start of a document.
    _stateStack.clear();
    _currentCategory.clear();
    _currentRecord = nullptr;
    _groupMembers.clear();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // A false return ends the loop but keeps the records stored so far.
            if (!_readStartElement(xml)) {
                break;
            }
        } else if (xml.isEndElement()) {
            _readEndElement(xml.name().toString());
        }
    }
    // The record itself lives on in its section's map; just the reading state is dropped. A
    // section cut short has not reached _collapseGroups, so its one-parameter groups keep their
    // own names.
    _currentRecord = nullptr;
    _groupMembers.clear();
}

// Dispatches on the element name. The structural elements each check the state they may appear in;
// any other element is taken as a param's child and needs the Param state.
bool APMParameterMetaData::_readStartElement(QXmlStreamReader& xml)
{
    const QString elementName = xml.name().toString();
    if (elementName.isEmpty()) {
        return true;
    }
    if (elementName == QLatin1String("paramfile")) {
        // A misplaced paramfile gets a warning without stopping the reading, unlike the misplaced
        // elements below.
        if (_top() != XmlState::None) {
            qCWarning(APMParameterMetaDataLog) << "Badly formed XML, paramfile matched";
        }
        _stateStack.append(XmlState::ParamFile);
        return true;
    }
    if (elementName == QLatin1String("vehicles") || elementName == QLatin1String("libraries")) {
        const bool vehicles = elementName == QLatin1String("vehicles");
        if (_top() != XmlState::ParamFile) {
            qCWarning(APMParameterMetaDataLog).noquote()
                << (vehicles ? "Badly formed XML, vehicles matched" : "Badly formed XML, libraries matched");
            return false;
        }
        // Vehicles sets no category here, since each of its parameters elements brings its own by
        // name.
        if (!vehicles) {
            _currentCategory = librariesCategory;
        }
        _stateStack.append(vehicles ? XmlState::Vehicles : XmlState::Libraries);
        return true;
    }
    if (elementName == QLatin1String("parameters")) {
        return _readParametersElement(xml);
    }
    if (elementName == QLatin1String("param")) {
        return _readParamElement(xml);
    }
    // Fields outside a param would have no record to go into, so the reading stops.
    if (_top() != XmlState::Param) {
        qCWarning(APMParameterMetaDataLog) << "Badly formed XML, while reading parameter fields wrong state";
        return false;
    }
    // The reader stands on the param's first child here. The inner loop takes that child and its
    // siblings, so the main loop does not see them one by one.
    _readParameterFields(xml);
    // The fields end at the param's end element (or the document's end), which is handled here.
    if (xml.isEndElement()) {
        _readEndElement(xml.name().toString());
    }
    return true;
}

// Decides what becomes of one section: read it, mark it as unnamed, or skip it. Each path that
// goes on must leave the stack in step with the end elements still to come.
bool APMParameterMetaData::_readParametersElement(QXmlStreamReader& xml)
{
    static const QRegularExpression vehicleNames(
        QStringLiteral("ArduCopter|ArduPlane|APMrover2|Rover|ArduSub|AntennaTracker"));

    const XmlState top = _top();
    if (top != XmlState::Vehicles && top != XmlState::Libraries) {
        qCWarning(APMParameterMetaDataLog) << "Badly formed XML, parameters matched";
        qCWarning(APMParameterMetaDataLog) << "but we don't have proper vehicle or libraries yet";
        return false;
    }
    if (!xml.attributes().hasAttribute(QLatin1String("name"))) {
        // Marked so that its end element closes only this section, not the one around it; a param
        // inside it stops the reading as a param outside any section would.
        _stateStack.append(XmlState::UnnamedParameters);
        return true;
    }
    const QString name = xml.attributes().value(QLatin1String("name")).toString();
    if (vehicleNames.match(name).hasMatch()) {
        // The full section name becomes the map key, so a lookup reaches the records if
        // vehicleNameForMavType returns that name, or if it is "APMrover2".
        _currentCategory = name;
        _stateStack.append(XmlState::Parameters);
        return true;
    }
    // A library section with any other name adds its records to the category already current,
    // which is how many sections share one map.
    if (top == XmlState::Libraries) {
        _stateStack.append(XmlState::Parameters);
        return true;
    }
    // Another vehicle's section: passed over whole.
    qCDebug(APMParameterMetaDataVerboseLog) << "Skipping section" << name;
    // Leaves the reader on this section's own end element, which is therefore not passed to
    // _readEndElement. For that reason nothing is pushed on the stack here.
    xml.skipCurrentElement();
    if (xml.atEnd() || xml.hasError()) {
        qCWarning(APMParameterMetaDataLog) << "something wrong with the xml, skip of the xml failed";
        return false;
    }
    return true;
}

// Creates the record for one param, files it under the current category and makes it the target
// for the fields that follow.
bool APMParameterMetaData::_readParamElement(QXmlStreamReader& xml)
{
    if (_top() != XmlState::Parameters) {
        qCWarning(APMParameterMetaDataLog) << "Badly formed XML, element param matched";
        qCWarning(APMParameterMetaDataLog) << "while we are not yet in parameters";
        return false;
    }
    _stateStack.append(XmlState::Param);

    const QXmlStreamAttributes attributes = xml.attributes();
    if (!attributes.hasAttribute(QLatin1String("name"))) {
        qCWarning(APMParameterMetaDataLog) << "Badly formed XML, parameter attribute name missing";
        return false;
    }
    QString name = attributes.value(QLatin1String("name")).toString();
    // Facts are looked up by bare name, so a prefix is cut off: "ArduCopter:PILOT_TKOFF_ALT" is
    // stored as "PILOT_TKOFF_ALT".
    if (name.contains(QLatin1Char(':'))) {
        name = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
    }
    const QString group = groupFromParameterName(name);

    ParameterMap& parameters = _vehicleName2ParameterMap[_currentCategory];
    // Parented to this object, which frees it unless a repeat deletes it sooner.
    auto* const record = new APMFactMetaDataRaw(this);
    if (APMFactMetaDataRaw* const previous = parameters.value(name)) {
        // A repeated parameter replaces the earlier one whole: nothing of the first (values,
        // bitmask bits, flags) leaks into the second.
        qCDebug(APMParameterMetaDataVerboseLog) << "Parameter defined again:" << name;
        // The map still holds the deleted pointer until the insert below replaces it, so nothing
        // may read the entry in between.
        delete previous;
    } else {
        // A repeat is not counted again; listing it twice would make a group of one look like two
        // and keep it from being collapsed.
        _groupMembers[group].append(name);
    }
    parameters.insert(name, record);
    _currentRecord = record;

    record->name = name;
    // Without a user attribute the record's category stays as constructed, and getMetaDataForFact
    // passes on a category just when it is not empty.
    const QString user = attributes.value(QLatin1String("user")).toString();
    if (!user.isEmpty()) {
        record->category = user;
    }
    record->group = group;
    record->shortDescription = attributes.value(QLatin1String("humanName")).toString();
    record->longDescription = attributes.value(QLatin1String("documentation")).toString();
    return true;
}

void APMParameterMetaData::_readParameterFields(QXmlStreamReader& xml)
{
    // The position is tested before moving on, because the reader arrives already standing on the
    // first child. The loop ends on the param's end element without passing it, so that the caller
    // can pop the state.
    while (!(xml.isEndElement() && xml.name() == QLatin1String("param"))) {
        if (xml.isStartElement() && !xml.name().isEmpty()) {
            _readField(xml);
        }
        // readElementText raises an error when a field holds a child element, which well-formed
        // XML may do; the error ends this loop and then the main one.
        if (xml.atEnd() || xml.hasError()) {
            return;
        }
        xml.readNext();
    }
}

void APMParameterMetaData::_readField(QXmlStreamReader& xml)
{
    // Not null here: the Param state is reached with a record set, since a param without a name
    // stops the reading.
    APMFactMetaDataRaw* const record = _currentRecord;
    const QString elementName = xml.name().toString();
    // A mere wrapper: its value children arrive through the loop in _readParameterFields as start
    // elements of their own.
    if (elementName == QLatin1String("values")) {
        return;
    }
    if (elementName == QLatin1String("value")) {
        // Attributes must be read first, as readElementText moves the reader on to the end
        // element. The same holds for the field name below.
        const QString code = xml.attributes().value(QLatin1String("code")).toString();
        record->values.append({ code, xml.readElementText() });
        return;
    }
    if (elementName != QLatin1String("field")) {
        qCWarning(APMParameterMetaDataLog).noquote() << "Unknown parameter element in XML: " + elementName;
        return;
    }

    const QString fieldName = xml.attributes().value(QLatin1String("name")).toString();
    const QString text = xml.readElementText();
    if (fieldName == QLatin1String("Range")) {
        QString min;
        QString max;
        // A text that gives no range leaves both limits of the record untouched.
        if (splitRange(text, min, max)) {
            record->min = min;
            record->max = max;
        }
    } else if (fieldName == QLatin1String("Increment")) {
        record->incrementSize = text;
    } else if (fieldName == QLatin1String("Units")) {
        record->units = text;
    } else if (fieldName == QLatin1String("ReadOnly")) {
        record->readOnly = isTrueText(text);
    } else if (fieldName == QLatin1String("RebootRequired")) {
        record->rebootRequired = isTrueText(text);
    } else if (fieldName == QLatin1String("Bitmask")) {
        // "0:Roll,1:Pitch" gives the pairs ("0", "Roll") and ("1", "Pitch"). A part without
        // exactly one colon, including the empty part after a trailing comma, discards the whole
        // list, so a partial bitmask is not shown.
        for (const QString& part : text.split(QLatin1Char(','))) {
            const QStringList bitAndText = part.split(QLatin1Char(':'));
            if (bitAndText.count() != 2) {
                record->bitmask.clear();
                break;
            }
            record->bitmask.append({ bitAndText.first(), bitAndText.last() });
        }
    }
}

// Pops a state if the top of the stack belongs to the element that ends; otherwise the end element
// changes nothing.
void APMParameterMetaData::_readEndElement(const QString& elementName)
{
    const XmlState top = _top();
    if (elementName == QLatin1String("param")) {
        if (top == XmlState::Param) {
            _stateStack.removeLast();
            _currentRecord = nullptr;
        }
    } else if (elementName == QLatin1String("parameters")) {
        if (top == XmlState::Parameters) {
            // Must run before the member lists are cleared and while the current category still
            // names this section's map. Groups are thus judged section by section, even where
            // several sections share one map.
            _collapseGroups();
            _groupMembers.clear();
            _stateStack.removeLast();
        } else if (top == XmlState::UnnamedParameters) {
            // No param was read in such a section, so there is nothing to collapse.
            _stateStack.removeLast();
        }
    } else if (elementName == QLatin1String("vehicles")) {
        if (top == XmlState::Vehicles) {
            _stateStack.removeLast();
        }
    }
}

void APMParameterMetaData::_collapseGroups()
{
    // A group of one parameter is no group worth showing.
    const ParameterMap& parameters = _vehicleName2ParameterMap[_currentCategory];
    // BATT_MONITOR and BATT2_MONITOR both count towards "BATT", so that group has two members and
    // stays. If FORMAT_VERSION is alone in "FORMAT", it moves to the default group.
    for (auto it = _groupMembers.cbegin(); it != _groupMembers.cend(); ++it) {
        if (it.value().count() == 1) {
            if (APMFactMetaDataRaw* const record = parameters.value(it.value().first())) {
                record->group = FactMetaData::defaultGroup();
            }
        }
    }
}

const APMFactMetaDataRaw* APMParameterMetaData::_findRecord(const QString& vehicleName, const QString& name) const
{
    // The vehicle's own section takes precedence over a library record of the same name. Missing
    // sections and names both come out as null.
    if (const APMFactMetaDataRaw* const record = _vehicleName2ParameterMap.value(vehicleName).value(name)) {
        return record;
    }
    return _vehicleName2ParameterMap.value(librariesCategory).value(name);
}

// Finds the raw record, then converts its texts for the given type. Texts that are empty or do not
// convert are left out, so FactMetaData keeps its own defaults for them.
FactMetaData* APMParameterMetaData::getMetaDataForFact(
    const QString& name, int vehicleType, FactMetaData::ValueType type)
{
    const QString vehicleName = vehicleNameForMavType(vehicleType);
    const APMFactMetaDataRaw* raw = _findRecord(vehicleName, name);
    if (!raw && vehicleName == QLatin1String("Rover")) {
        // Rover files before 4.0 name their section "APMrover2".
        raw = _findRecord(QStringLiteral("APMrover2"), name);
    }

    // Each call makes another object that lives as long as this one, so callers should keep the
    // result and not ask repeatedly.
    auto* const metaData = new FactMetaData(type, this);
    if (!raw) {
        // Without a record, the group is still derived from the name, so an unknown parameter can
        // sit beside its known relatives.
        metaData->setCategory(QStringLiteral("Advanced"));
        metaData->setGroup(groupFromParameterName(name));
        return metaData;
    }

    metaData->setName(raw->name);
    if (!raw->category.isEmpty()) {
        metaData->setCategory(raw->category);
    }
    metaData->setGroup(raw->group);
    metaData->setVehicleRebootRequired(raw->rebootRequired);
    metaData->setReadOnly(raw->readOnly);
    if (!raw->shortDescription.isEmpty()) {
        metaData->setShortDescription(raw->shortDescription);
    }
    if (!raw->longDescription.isEmpty()) {
        metaData->setLongDescription(raw->longDescription);
    }
    if (!raw->units.isEmpty()) {
        metaData->setRawUnits(raw->units);
    }

    QVariant typedValue;
    QString errorString;
    // The two limits are converted independently: one that does not fit the type is dropped while
    // the other still applies.
    if (!raw->min.isEmpty() && metaData->convertAndValidateRaw(raw->min, false, typedValue, errorString)) {
        metaData->setRawMin(typedValue);
    }
    if (!raw->max.isEmpty() && metaData->convertAndValidateRaw(raw->max, false, typedValue, errorString)) {
        metaData->setRawMax(typedValue);
    }

    _applyEnumeration(*raw, *metaData);
    _applyBitmask(*raw, *metaData);

    if (!raw->incrementSize.isEmpty()) {
        bool ok = false;
        // The text must be a number as a whole; "0.1 m" fails and sets no increment.
        const double increment = raw->incrementSize.toDouble(&ok);
        if (ok) {
            metaData->setRawIncrement(increment);
        }
    }

    // Gains can be very small, so floating-point ones get six decimals to keep them from showing
    // as zero: 0.0036 needs at least four. An integer parameter with such a suffix is left alone.
    const bool pid = name.endsWith(QLatin1String("_P")) || name.endsWith(QLatin1String("_I"))
        || name.endsWith(QLatin1String("_D"));
    if (pid && (type == FactMetaData::valueTypeFloat || type == FactMetaData::valueTypeDouble)) {
        metaData->setDecimalPlaces(6);
    }
    return metaData;
}

// Builds two parallel lists, where the description at an index belongs to the value at the same
// index; both must grow and be cleared together.
void APMParameterMetaData::_applyEnumeration(const APMFactMetaDataRaw& raw, FactMetaData& metaData)
{
    QStringList strings;
    QVariantList values;
    for (const auto& [code, description] : raw.values) {
        QVariant typedValue;
        QString errorString;
        // One code that does not fit makes the whole list untrustworthy.
        if (!metaData.convertAndValidateRaw(code, false, typedValue, errorString)) {
            strings.clear();
            values.clear();
            break;
        }
        strings.append(description);
        values.append(typedValue);
    }
    // Empty lists, whether from a record without values or from a rejected code, leave the
    // metadata without an enumeration.
    if (!strings.isEmpty()) {
        metaData.setEnumInfo(strings, values);
    }
}

void APMParameterMetaData::_applyBitmask(const APMFactMetaDataRaw& raw, FactMetaData& metaData)
{
    QStringList strings;
    QVariantList values;
    for (const auto& [bitText, description] : raw.bitmask) {
        bool ok = false;
        // The record holds bit numbers but the metadata gets mask values: "3" becomes 8.
        const uint bit = bitText.toUInt(&ok);
        QVariant typedValue;
        QString errorString;
        // The number check comes first, so a text that is no number is rejected before its
        // placeholder 0 can pass for bit 0. One bad entry drops the whole bitmask, as with the
        // enumeration.
        if (!ok
            || !metaData.convertAndValidateRaw(bitValueForType(bit, metaData.type()), false, typedValue, errorString)) {
            strings.clear();
            values.clear();
            break;
        }
        strings.append(description);
        values.append(typedValue);
    }
    if (!strings.isEmpty()) {
        metaData.setBitmaskInfo(strings, values);
    }
}

void APMParameterMetaData::metaDataVersionFromFileName(
    const QString& metaDataFile, int& majorVersion, int& minorVersion)
{
    // Tied to the end of the name, so earlier dots do not matter: "Copter.4.2.xml" gives 4 and 2.
    // "Copter.4.10.xml" does not match, because each part is one digit.
    static const QRegularExpression versionPattern(QStringLiteral(".*\\.(\\d)\\.(\\d)\\.xml$"));
    const QRegularExpressionMatch match = versionPattern.match(metaDataFile);
    if (match.hasMatch()) {
        majorVersion = match.captured(1).toInt();
        minorVersion = match.captured(2).toInt();
        return;
    }
    // Both outputs are set on this path too, so callers can test for -1 without initialising them.
    majorVersion = -1;
    minorVersion = -1;
    qCWarning(APMParameterMetaDataLog).noquote()
        << QStringLiteral("Unable to parse version from parameter meta data file name: '%1'").arg(metaDataFile);
}
