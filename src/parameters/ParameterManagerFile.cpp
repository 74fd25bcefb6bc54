// The parameter text file (".params"), the offline-editing parameter set read in its form, and the
// two resets the parameter editor offers.

#include "FirmwarePlugin.h"
#include "KVXLoggingCategory.h"
#include "ParameterCacheSync.h"
#include "ParameterManager.h"
#include "ParameterVehicleInterface.h"
#include "mavlink_enums.h"

#include <QtCore/QFile>
#include <QtCore/QTextStream>

#include <cmath>
#include <limits>
#include <optional>

KVX_DECLARE_LOGGING_CATEGORY(ParameterManagerLog)

namespace {

constexpr int lineFieldCount = 5; // vehicle id, component id, name, value, MAV_PARAM_TYPE
const char* const nanText = "--.--"; // how a full-precision value string spells NaN

// An integer field; a number written with a fraction of zero ("3.000000") counts as the integer.
std::optional<qlonglong> integerField(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (ok) {
        return value;
    }
    const double real = text.toDouble(&ok);
    if (ok && std::isfinite(real) && std::trunc(real) == real && std::fabs(real) < 9.2e18) {
        return qlonglong(real);
    }
    return std::nullopt;
}

// The value of a line's fourth field by its MAV_PARAM_TYPE, as PARAM_VALUE would have carried it;
// invalid when the text is no number.
QVariant valueField(const QString& text, int mavType)
{
    if (mavType == MAV_PARAM_TYPE_REAL32 || mavType == MAV_PARAM_TYPE_REAL64) {
        if (text == QLatin1String(nanText)) {
            return mavType == MAV_PARAM_TYPE_REAL32 ? QVariant(std::numeric_limits<float>::quiet_NaN())
                                                    : QVariant(std::numeric_limits<double>::quiet_NaN());
        }
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok) {
            return QVariant();
        }
        return mavType == MAV_PARAM_TYPE_REAL32 ? QVariant(float(value)) : QVariant(value);
    }
    if (mavType == MAV_PARAM_TYPE_UINT64) {
        // Beyond what a signed 64-bit number holds.
        bool ok = false;
        const qulonglong value = text.toULongLong(&ok);
        if (ok) {
            return QVariant(value);
        }
    }
    const std::optional<qlonglong> integer = integerField(text);
    if (!integer) {
        return QVariant();
    }
    const qlonglong value = *integer;
    switch (mavType) {
    case MAV_PARAM_TYPE_UINT8:
        return QVariant(int(uint8_t(value)));
    case MAV_PARAM_TYPE_INT8:
        return QVariant(int(int8_t(value)));
    case MAV_PARAM_TYPE_UINT16:
        return QVariant(int(uint16_t(value)));
    case MAV_PARAM_TYPE_INT16:
        return QVariant(int(int16_t(value)));
    case MAV_PARAM_TYPE_UINT32:
        return QVariant(uint(uint32_t(value)));
    case MAV_PARAM_TYPE_INT32:
        return QVariant(int(int32_t(value)));
    case MAV_PARAM_TYPE_UINT64:
        return QVariant(qulonglong(value));
    case MAV_PARAM_TYPE_INT64:
        return QVariant(value);
    default:
        qCCritical(ParameterManagerLog) << "Unknown type" << mavType;
        return QVariant(int(int32_t(value)));
    }
}

// A vehicle's text in a header line: a line end in it would start a line of its own (which might
// read as a parameter), so control characters are written as their code.
QString headerText(const QString& text)
{
    QString result;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            result += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace

void ParameterManager::writeParametersToStream(QTextStream& stream) const
{
    const ParameterVehicleInterface::Description description = _vehicle->description();
    const int vehicleId = _vehicleId();

    stream << "# Onboard parameters for Vehicle " << vehicleId << "\n";
    stream << "#\n";
    stream << "# Stack: " << headerText(description.firmwareType) << "\n";
    stream << "# Vehicle: " << headerText(description.vehicleType) << "\n";
    stream << "# Version: " << description.majorVersion << "." << description.minorVersion << "."
           << description.patchVersion << " " << description.versionType << "\n";
    stream << "# Git Revision: " << headerText(description.gitHash) << "\n";
    stream << "#\n";
    stream << "# Vehicle-Id Component-Id Name Value Type\n";

    for (auto component = _parameters.cbegin(); component != _parameters.cend(); ++component) {
        for (auto it = component->cbegin(); it != component->cend(); ++it) {
            const Fact* const fact = it.value();
            if (!fact) {
                qCWarning(ParameterManagerLog) << "Internal error: missing fact";
                continue;
            }
            // Names come from the vehicle: a tab or line end in one would shift the fields or make
            // up lines of its own.
            if (it.key().contains(QLatin1Char('\t')) || it.key().contains(QLatin1Char('\n'))
                || it.key().contains(QLatin1Char('\r'))) {
                qCWarning(ParameterManagerLog) << "Parameter name not writable to a text file, skipped:" << it.key();
                continue;
            }
            stream << vehicleId << "\t" << component.key() << "\t" << it.key() << "\t"
                   << fact->rawValueStringFullPrecision() << "\t" << factTypeToMavType(fact->type()) << "\n";
        }
    }
    stream.flush();
}

void ParameterManager::_loadOfflineEditingParameters()
{
    FirmwarePlugin* const plugin = _vehicle->firmwarePlugin();
    const QString fileName = plugin ? plugin->offlineEditingParamFile(_vehicle->vehicle()) : QString();
    if (fileName.isEmpty()) {
        return;
    }

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(ParameterManagerLog) << "Unable to open offline editing params file" << fileName;
    } else {
        QTextStream stream(&file);
        int lineNumber = 0;
        while (!stream.atEnd()) {
            QString line = stream.readLine();
            lineNumber++;
            if (line.endsWith(QLatin1Char('\r'))) {
                line.chop(1);
            }
            if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty()) {
                continue;
            }
            const QStringList fields = line.split(QLatin1Char('\t'));
            bool componentOk = false;
            const int componentId = fields.value(1).toInt(&componentOk);
            bool typeOk = false;
            const int mavType = int(fields.value(4).trimmed().toUInt(&typeOk));
            const QString name = fields.value(2);
            const QVariant value = typeOk ? valueField(fields.value(3).trimmed(), mavType) : QVariant();
            // A line that is not a whole parameter would make a parameter out of part of one.
            if (fields.count() < lineFieldCount || !componentOk || !typeOk || name.isEmpty() || !value.isValid()) {
                qCWarning(ParameterManagerLog) << "Offline editing params file" << fileName << "line" << lineNumber
                                               << "is not a parameter line, skipped";
                continue;
            }

            _vehicle->setOfflineEditingDefaultComponentId(componentId);

            const FactMetaData::ValueType type = mavTypeToFactType(mavType);
            auto* const fact = new Fact(componentId, name, type, this);
            fact->setMetaData(_metaDataFor(componentId, name, type), false);
            fact->containerSetRawValue(value);
            Fact*& slot = _parameters[componentId][name];
            delete slot; // a later line of the same name wins; nobody holds the earlier one yet
            slot = fact;
        }
    }

    _parametersReady = true;
    _initialLoadComplete = true;
    _cacheSync->endDiagnosis();
}

void ParameterManager::resetAllParametersToDefaults()
{
    // Mission storage -1: no mission action (each defined value is one); no logging change.
    _vehicle->sendCommandLong(MAV_COMP_ID_AUTOPILOT1, MAV_CMD_PREFLIGHT_STORAGE, true,
        float(PARAM_RESET_CONFIG_DEFAULT), -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

void ParameterManager::resetAllToVehicleConfiguration()
{
    Fact* const fact = getParameter(-1, QStringLiteral("SYS_AUTOCONFIG"));
    if (fact == &_defaultFact) {
        // Missing (and reported so by the lookup): the placeholder must not keep the value, or every
        // later lookup of a missing parameter would read it.
        return;
    }
    fact->setRawValue(2);
}
