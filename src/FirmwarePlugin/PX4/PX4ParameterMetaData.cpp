/*
 * Turns PX4's parameter XML file into one FactMetaData object per parameter name and hands these
 * out on request. Loading first checks that the whole file is well formed, then streams through it
 * with a small state machine (None, Parameters, Version, Group, Parameter) that refuses elements
 * in the wrong place. A parameter's start tag creates its object, child elements fill in that
 * object through _currentMetaData, and the end tag checks the default against the limits. Load the
 * file before the first lookup, because a lookup stores a default entry for an unknown name and
 * the loader keeps entries that already exist. Reading the file's version numbers is a separate
 * pass that does not touch the loaded parameters.
 */
#include "PX4ParameterMetaData.h"

#include "KVXLoggingCategory.h"
#include "ParameterMetaDataXml.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QXmlStreamReader>

KVX_LOGGING_CATEGORY(PX4ParameterMetaDataLog, "PX4ParameterMetaDataLog")

namespace {

// Bit 30 gives 1073741824, the highest single bit that is still positive in a signed 32-bit value;
// bit 31 would be the sign bit.
constexpr int highestBitmaskIndex = 30;

// Takes its argument by value so that the caller's string stays unchanged. Each line break becomes
// one space, so "a\nb" gives "a b", and two breaks in a row give two spaces.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

void reportVersionProblem(const QString& metaDataFile, const QString& reason, const QString& errorText)
{
    // The three texts go into one arg() call, which fills all places at once, so a "%2" inside a
    // file path is not taken for a placeholder. noquote() keeps the message free of added quotes
    // and escapes.
    qCWarning(PX4ParameterMetaDataLog).noquote()
        << QStringLiteral("Internal Error: Parameter meta data file '%1'. %2. error: %3")
               .arg(metaDataFile, reason, errorText);
}

} // namespace

PX4ParameterMetaData::PX4ParameterMetaData(QObject* parent)
    : QObject(parent)
{
}

// Reports problems only in the log and returns nothing. After a failure, lookups still work, but
// names that were not read get default metadata.
void PX4ParameterMetaData::loadParameterFactMetaDataFile(const QString& metaDataFile)
{
    if (_parameterMetaDataLoaded) {
        qCWarning(PX4ParameterMetaDataLog) << "Internal error: parameter meta data loaded more than once";
        return;
    }
    // Set before the file is touched, so a failed attempt also counts as the one load and a second
    // call does not retry.
    _parameterMetaDataLoaded = true;

    if (!QFileInfo::exists(metaDataFile)) {
        qCWarning(PX4ParameterMetaDataLog) << "Internal error: metaDataFile mission" << metaDataFile;
        return;
    }
    QFile file(metaDataFile);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(PX4ParameterMetaDataLog)
            << "Internal error: Unable to open parameter file:" << metaDataFile << file.errorString();
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    QString errorString;
    // Checking the whole file first means that broken XML adds no parameters at all. An element in
    // the wrong place is found only in the loop below, and the parameters read before it are kept.
    if (!ParameterMetaDataXml::wellFormed(bytes, errorString)) {
        qCWarning(PX4ParameterMetaDataLog) << "Badly formed XML" << errorString;
        return;
    }

    QXmlStreamReader xml(bytes);
    _state = State::None;
    _versionTooOld = false;
    // atEnd() also becomes true when the reader hits an error, so an error raised by
    // readElementText() in a helper ends the loop too.
    while (!xml.atEnd() && !_versionTooOld) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (!_readStartElement(xml)) {
                break;
            }
        } else if (xml.isEndElement()) {
            _readEndElement(xml.name().toString());
        }
    }
    // A break in the middle of a parameter leaves this pointer set. The object itself stays in the
    // map; only the cursor is cleared.
    _currentMetaData = nullptr;
}

// Returns false to stop loading altogether, and true to go on, even when the element was passed
// over. Each accepted element that contains others moves _state on, and _readEndElement() moves it
// back.
bool PX4ParameterMetaData::_readStartElement(QXmlStreamReader& xml)
{
    const QString elementName = xml.name().toString();

    if (elementName == QLatin1String("parameters")) {
        if (_state != State::None) {
            qCWarning(PX4ParameterMetaDataLog) << "Badly formed XML";
            return false;
        }
        _state = State::Parameters;
        return true;
    }
    if (elementName == QLatin1String("version")) {
        // The version has to come directly inside parameters and before the first group, because a
        // group is accepted only in the Version state.
        if (_state != State::Parameters) {
            qCWarning(PX4ParameterMetaDataLog) << "Badly formed XML";
            return false;
        }
        bool ok = false;
        // readElementText() also consumes the closing tag, so the main loop gets no end event for
        // version and the state must be set here.
        const int version = xml.readElementText().toInt(&ok);
        if (!ok) {
            qCWarning(PX4ParameterMetaDataLog) << "Badly formed XML";
            return false;
        }
        if (version < minimumFileFormatVersion) {
            // An older format is not understood; every parameter gets default metadata.
            _versionTooOld = true;
            return false;
        }
        _state = State::Version;
        return true;
    }
    if (elementName == QLatin1String("parameter_version_major")
        || elementName == QLatin1String("parameter_version_minor")) {
        // These two numbers matter only to getParameterMetaDataVersionInfo(); here they are
        // skipped together with their content and leave the state as it was.
        xml.skipCurrentElement();
        return true;
    }
    if (elementName == QLatin1String("group")) {
        if (_state != State::Version || !xml.attributes().hasAttribute(QLatin1String("name"))) {
            qCWarning(PX4ParameterMetaDataLog) << "Badly formed XML";
            return false;
        }
        // Kept until the next group starts, since each parameter inside copies it into its own
        // metadata.
        _groupName = xml.attributes().value(QLatin1String("name")).toString();
        _state = State::Group;
        return true;
    }
    if (elementName == QLatin1String("parameter")) {
        return _readParameterElement(xml);
    }
    // Whatever is left must be inside a parameter. An unknown tag there is tolerated, but one
    // directly under a group stops the loading.
    if (_state != State::Parameter) {
        qCWarning(PX4ParameterMetaDataLog) << "Badly formed XML";
        return false;
    }
    // Children of a duplicate still pass through here, so the state stays right, but they must not
    // alter the first definition.
    if (!_ignoringParameter) {
        _readParameterChild(xml);
    }
    return true;
}

// Starts a parameter from its attributes. A parameter nested in another one is refused, because
// the state is then Parameter and not Group.
bool PX4ParameterMetaData::_readParameterElement(QXmlStreamReader& xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    if (_state != State::Group || !attributes.hasAttribute(QLatin1String("name"))
        || !attributes.hasAttribute(QLatin1String("type"))) {
        qCWarning(PX4ParameterMetaDataLog) << "Badly formed XML";
        return false;
    }
    _state = State::Parameter;
    // The fields of the previous parameter are cleared before anything can fail, so no child or
    // default text ends up with the wrong parameter.
    _currentMetaData = nullptr;
    _currentDefault.clear();
    _ignoringParameter = false;

    const QString name = attributes.value(QLatin1String("name")).toString();
    const QString typeText = attributes.value(QLatin1String("type")).toString();
    QString category = attributes.value(QLatin1String("category")).toString();
    if (category.isEmpty()) {
        category = QStringLiteral("Standard");
    }
    // Only the exact text counts: "True" is not a volatile mark in PX4's files.
    const bool volatileValue = attributes.value(QLatin1String("volatile")) == QLatin1String("true");
    const bool readOnly = attributes.value(QLatin1String("readonly")) == QLatin1String("true");

    bool unknownType = false;
    // An unknown type is only logged; the parameter is still created with the type that
    // stringToType() returned.
    const FactMetaData::ValueType type = FactMetaData::stringToType(typeText, unknownType);
    if (unknownType) {
        qCWarning(PX4ParameterMetaDataLog) << "Parameter meta data with bad type:" << typeText << " name:" << name;
    }

    if (_mapParameterName2FactMetaData.contains(name)) {
        // The first definition stays; this element and its children are passed over.
        qCWarning(PX4ParameterMetaDataLog) << "Duplicate parameter found:" << name;
        _ignoringParameter = true;
        return true;
    }

    // Parented to this object, which owns it; the map and _currentMetaData only point to it.
    auto* const metaData = new FactMetaData(type, this);
    _mapParameterName2FactMetaData.insert(name, metaData);
    _currentMetaData = metaData;
    _currentName = name;
    metaData->setName(name);
    metaData->setCategory(category);
    metaData->setGroup(_groupName);
    // A volatile parameter is made read-only as well: volatile="true" sets both marks, while
    // readonly="true" alone sets only this one.
    metaData->setReadOnly(volatileValue || readOnly);
    metaData->setVolatileValue(volatileValue);

    // A missing attribute and an empty one look the same here, and both leave the parameter
    // without a default.
    const QString defaultText = attributes.value(QLatin1String("default")).toString();
    if (!defaultText.isEmpty()) {
        QVariant typedValue;
        QString errorString;
        if (metaData->convertAndValidateRaw(defaultText, false /* validate */, typedValue, errorString)) {
            metaData->setRawDefaultValue(typedValue);
            _currentDefault = defaultText;
        } else {
            qCWarning(PX4ParameterMetaDataLog) << "Invalid default value, name:" << name << " type:" << typeText
                                               << " default:" << defaultText << " error:" << errorString;
        }
    }
    return true;
}

// Fills the current metadata from one child element. A value that cannot be converted leaves its
// property unset, and loading goes on with the next element.
void PX4ParameterMetaData::_readParameterChild(QXmlStreamReader& xml)
{
    FactMetaData* const metaData = _currentMetaData;
    if (!metaData) {
        return;
    }
    const QString elementName = xml.name().toString();
    const QString& name = _currentName;

    if (elementName == QLatin1String("short_desc")) {
        metaData->setShortDescription(oneLine(xml.readElementText()));
    } else if (elementName == QLatin1String("long_desc")) {
        metaData->setLongDescription(oneLine(xml.readElementText()));
    } else if (elementName == QLatin1String("min") || elementName == QLatin1String("max")) {
        const bool isMin = elementName == QLatin1String("min");
        const QString text = xml.readElementText();
        QVariant typedValue;
        QString errorString;
        // The text is converted to the parameter's own type first, so that the limit is stored in
        // the same type as the values it bounds.
        if (metaData->convertAndValidateRaw(text, false /* validate */, typedValue, errorString)) {
            if (isMin) {
                metaData->setRawMin(typedValue);
            } else {
                metaData->setRawMax(typedValue);
            }
        } else {
            qCWarning(PX4ParameterMetaDataLog)
                << (isMin ? "Invalid min value, name:" : "Invalid max value, name:") << name
                << " type:" << int(metaData->type()) << (isMin ? " min:" : " max:") << text << " error:" << errorString;
        }
    } else if (elementName == QLatin1String("unit")) {
        metaData->setRawUnits(xml.readElementText());
    } else if (elementName == QLatin1String("decimal")) {
        const QString text = xml.readElementText();
        bool ok = false;
        // An unsigned conversion, so "3" is accepted while "-1" or an empty element is logged and
        // ignored.
        const uint decimals = text.toUInt(&ok);
        if (ok) {
            metaData->setDecimalPlaces(int(decimals));
        } else {
            qCWarning(PX4ParameterMetaDataLog)
                << "Invalid decimals value, name:" << name << " type:" << int(metaData->type()) << " decimals:" << text
                << " error: invalid number";
        }
    } else if (elementName == QLatin1String("increment")) {
        const QString text = xml.readElementText();
        bool ok = false;
        const double increment = text.toDouble(&ok);
        if (ok) {
            metaData->setRawIncrement(increment);
        } else {
            qCWarning(PX4ParameterMetaDataLog) << "Invalid value for increment, name:" << name << " increment:" << text;
        }
    } else if (elementName == QLatin1String("reboot_required")) {
        // Case is ignored here, unlike for the volatile and readonly attributes, so "True" counts.
        // Any other text leaves the mark untouched.
        if (xml.readElementText().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            metaData->setVehicleRebootRequired(true);
        }
    } else if (elementName == QLatin1String("value")) {
        // The attribute has to be fetched before readElementText(), which moves the reader on to
        // the closing tag, where the attributes are gone.
        const QString code = xml.attributes().value(QLatin1String("code")).toString();
        const QString text = xml.readElementText();
        QVariant typedValue;
        QString errorString;
        // A code outside the limits read so far is not offered.
        if (metaData->convertAndValidateRaw(code, false /* validate */, typedValue, errorString)) {
            metaData->addEnumInfo(text, typedValue);
        }
    } else if (elementName == QLatin1String("boolean")) {
        // The element carries no list of its own, so the two choices are supplied here: 1 for
        // enabled and 0 for disabled.
        metaData->addEnumInfo(tr("Enabled"), QVariant(1));
        metaData->addEnumInfo(tr("Disabled"), QVariant(0));
        xml.skipCurrentElement();
    } else if (elementName == QLatin1String("bit")) {
        bool ok = false;
        const uint index = xml.attributes().value(QLatin1String("index")).toUInt(&ok);
        const QString text = xml.readElementText();
        // A missing or non-numeric index drops the bit without a message; only a number that is
        // too high is logged.
        if (!ok) {
            return;
        }
        if (index > uint(highestBitmaskIndex)) {
            qCWarning(PX4ParameterMetaDataLog) << "Invalid value for bitmask, bit:" << index;
            return;
        }
        QVariant typedValue;
        QString errorString;
        // The file gives a bit position while the metadata needs the mask: index 3 becomes 1 << 3
        // = 8. The shift is done in 64 bits and the result is then converted to the parameter's
        // type.
        if (metaData->convertAndValidateRaw(
                QVariant(qulonglong(1) << index), true /* convertOnly */, typedValue, errorString)) {
            metaData->addBitmaskInfo(text, typedValue);
        }
    }
    // values, bitmask and unknown elements: containers or nothing to read; their children follow.
}

// Undoes the state change of the matching start tag. Closing tags of other elements, such as
// values or bitmask, match no branch and change nothing.
void PX4ParameterMetaData::_readEndElement(const QString& elementName)
{
    if (elementName == QLatin1String("parameter")) {
        if (!_ignoringParameter) {
            // Only at the closing tag have all the limits been read, wherever min and max stood
            // among the children.
            _checkDefaultAgainstLimits();
        }
        _currentMetaData = nullptr;
        _ignoringParameter = false;
        _state = State::Group;
    } else if (elementName == QLatin1String("group")) {
        // Back to Version rather than Parameters, so that the next group is accepted.
        _state = State::Version;
    } else if (elementName == QLatin1String("parameters")) {
        _state = State::Parameters;
    }
}

void PX4ParameterMetaData::_checkDefaultAgainstLimits() const
{
    if (!_currentMetaData || !_currentMetaData->defaultValueAvailable()) {
        return;
    }
    // The default came before the limits; it stays, but a default the limits exclude is reported.
    QVariant typedValue;
    QString errorString;
    // Only the success or failure counts; the converted value is thrown away. With a default of 5
    // and a max of 3, for example, the 5 stays and a warning is logged.
    if (!_currentMetaData->convertAndValidateRaw(
            _currentMetaData->rawDefaultValue(), false /* validate */, typedValue, errorString)) {
        qCWarning(PX4ParameterMetaDataLog)
            << "Invalid default value, name:" << _currentName << " type:" << int(_currentMetaData->type())
            << " default:" << _currentDefault << " error:" << errorString;
    }
}

// Does not return null: an unknown name gets fresh metadata of the requested type. That object is
// stored, so later lookups return the same one and their type argument has no effect. The caller
// must not delete the result.
FactMetaData* PX4ParameterMetaData::getMetaDataForFact(const QString& name, int, FactMetaData::ValueType type)
{
    auto found = _mapParameterName2FactMetaData.find(name);
    if (found == _mapParameterName2FactMetaData.end()) {
        auto* const metaData = new FactMetaData(type, this);
        found = _mapParameterName2FactMetaData.insert(name, metaData);
    }
    return found.value();
}

void PX4ParameterMetaData::getParameterMetaDataVersionInfo(
    const QString& metaDataFile, int& majorVersion, int& minorVersion)
{
    // -1 stands for "not found", both for the caller and for the loop below.
    majorVersion = -1;
    minorVersion = -1;

    QFile file(metaDataFile);
    if (!file.exists()) {
        reportVersionProblem(metaDataFile, QStringLiteral("Does not exist"), QString());
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        reportVersionProblem(metaDataFile, QStringLiteral("Unable to open file"), file.errorString());
        return;
    }
    QXmlStreamReader xml(file.readAll());
    file.close();
    if (xml.hasError()) {
        reportVersionProblem(metaDataFile, QStringLiteral("Badly formed XML"), xml.errorString());
        return;
    }

    // Stops as soon as both numbers are known, so the long rest of the file is not parsed and an
    // error there goes unnoticed.
    while (!xml.atEnd() && (majorVersion == -1 || minorVersion == -1)) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        const bool isMajor = xml.name() == QLatin1String("parameter_version_major");
        const bool isMinor = xml.name() == QLatin1String("parameter_version_minor");
        if (!isMajor && !isMinor) {
            continue;
        }
        bool ok = false;
        const int value = xml.readElementText().toInt(&ok);
        // A number read before the bad one is kept: a major of 1 followed by an unreadable minor
        // returns 1 and -1.
        if (!ok) {
            reportVersionProblem(metaDataFile,
                isMajor ? QStringLiteral("Unable to convert parameter_version_major value to int")
                        : QStringLiteral("Unable to convert parameter_version_minor value to int"),
                QString());
            return;
        }
        (isMajor ? majorVersion : minorVersion) = value;
    }
    // After an XML error neither number is trusted, so one that was already read is reset too.
    if (xml.hasError()) {
        reportVersionProblem(metaDataFile, QStringLiteral("Badly formed XML"), xml.errorString());
        majorVersion = -1;
        minorVersion = -1;
        return;
    }
    // The two tags are checked separately, so a file without either gives two messages, and one
    // that was found keeps its value.
    if (majorVersion == -1) {
        reportVersionProblem(metaDataFile, QStringLiteral("parameter_version_major is missing"), QString());
    }
    if (minorVersion == -1) {
        reportVersionProblem(metaDataFile, QStringLiteral("parameter_version_minor tag is missing"), QString());
    }
}
