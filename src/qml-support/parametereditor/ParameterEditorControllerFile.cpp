// The parameter editor's files: saving every parameter, and a loaded file's differences from the
// vehicle.

#include "Fact.h"
#include "KVXAppServices.h"
#include "ParameterEditorController.h"
#include "ParameterEditorDiff.h"
#include "ParameterManager.h"
#include "Vehicle.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QSet>
#include <QtCore/QTextStream>

#include <cmath>

namespace {

constexpr int fieldCount = 5;

// A float line holding "nan" reads as a number, but written it would set the vehicle's parameter
// to no value at all.
bool notANumber(const QVariant& typed)
{
    const int type = typed.typeId();
    return (type == QMetaType::Float || type == QMetaType::Double) && std::isnan(typed.toDouble());
}
constexpr int lowestMavParamType = 1; // MAV_PARAM_TYPE_UINT8
constexpr int highestMavParamType = 10; // MAV_PARAM_TYPE_REAL64

bool isNan(const QVariant& value)
{
    const int type = value.metaType().id();
    return (type == QMetaType::Float || type == QMetaType::Double) && std::isnan(value.toDouble());
}

// A NaN written to a file and read back is the same value, though it never equals itself.
bool sameValue(const QVariant& a, const QVariant& b)
{
    return a == b || (isNan(a) && isNan(b));
}

} // namespace

// One data line of a parameter file, its numbers read.
struct ParameterEditorController::FileLine {
    int vehicleId = 0;
    int componentId = 0;
    QString name;
    QString valueText;
    int mavType = 0;
};

void ParameterEditorController::saveToFile(const QString& filename)
{
    if (filename.isEmpty() || !_parameterManager) {
        return;
    }
    QString name = filename;
    if (!QFileInfo(filename).fileName().contains(QLatin1Char('.'))) {
        name += QStringLiteral(".params");
    }
    // Written whole or not at all: a failed save never leaves a cut file behind.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        KVXAppServices::showAppMessage(tr("Unable to create file: %1").arg(name));
        return;
    }
    QTextStream stream(&file);
    _parameterManager->writeParametersToStream(stream);
    if (!file.commit()) {
        KVXAppServices::showAppMessage(tr("Unable to create file: %1").arg(name));
    }
}

void ParameterEditorController::setDiffOtherVehicle(bool diffOtherVehicle)
{
    if (diffOtherVehicle != _diffOtherVehicle) {
        _diffOtherVehicle = diffOtherVehicle;
        emit diffOtherVehicleChanged(diffOtherVehicle);
    }
}

void ParameterEditorController::setDiffMultipleComponents(bool diffMultipleComponents)
{
    if (diffMultipleComponents != _diffMultipleComponents) {
        _diffMultipleComponents = diffMultipleComponents;
        emit diffMultipleComponentsChanged(diffMultipleComponents);
    }
}

void ParameterEditorController::_resetDiff()
{
    _diffList.clearAndDeleteContents();
    _diffOtherVehicle = false;
    _diffMultipleComponents = false;
    emit diffOtherVehicleChanged(false);
    emit diffMultipleComponentsChanged(false);
}

bool ParameterEditorController::buildDiffFromFile(const QString& filename)
{
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        KVXAppServices::showAppMessage(tr("Unable to open file: %1").arg(filename));
        return false;
    }
    _resetDiff();

    const int vehicleId = _vehicle ? _vehicle->id() : 0;
    bool haveFirstComponent = false;
    int firstComponent = 0;
    QSet<QString> seen; // "component/name": a repeated line is not offered twice
    // Every line that is neither a comment nor blank is a parameter or is refused, and the operator
    // hears of each refusal: a damaged file must not pass for one without differences.
    RefusedLines refused;
    int parameterLines = 0;
    int lineNumber = 0;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QString text = stream.readLine();
        lineNumber++;
        if (text.startsWith(QLatin1Char('#')) || text.trimmed().isEmpty()) {
            continue;
        }
        const QStringList fields = text.split(QLatin1Char('\t'));
        if (fields.count() != fieldCount) {
            refused.fieldCount++;
            refused.name(lineNumber, text);
            continue;
        }
        // A line whose numbers do not read could only be guessed at (a component 0, a type), so it
        // is not offered at all.
        FileLine line;
        bool vehicleOk = false;
        bool componentOk = false;
        bool typeOk = false;
        line.vehicleId = fields[0].toInt(&vehicleOk);
        line.componentId = fields[1].toInt(&componentOk);
        line.name = fields[2];
        line.valueText = fields[3];
        line.mavType = fields[4].toInt(&typeOk);
        if (!vehicleOk || !componentOk || !typeOk) {
            refused.badNumber++;
            refused.name(lineNumber, text);
            continue;
        }
        if (line.mavType < lowestMavParamType || line.mavType > highestMavParamType) {
            refused.unknownType++;
            refused.name(lineNumber, text);
            continue;
        }
        if (line.name.isEmpty()) {
            refused.noName++;
            refused.name(lineNumber, text);
            continue;
        }

        if (line.vehicleId != vehicleId) {
            _diffOtherVehicle = true;
        }
        if (!haveFirstComponent) {
            haveFirstComponent = true;
            firstComponent = line.componentId;
        } else if (line.componentId != firstComponent) {
            _diffMultipleComponents = true;
        }

        const QString key = QStringLiteral("%1/%2").arg(line.componentId).arg(line.name);
        if (seen.contains(key)) {
            parameterLines++;
            continue;
        }
        seen.insert(key);
        if (_addDiffLine(line)) {
            parameterLines++;
        } else {
            refused.badNumber++;
            refused.name(lineNumber, text);
        }
    }
    file.close();

    emit diffOtherVehicleChanged(_diffOtherVehicle);
    emit diffMultipleComponentsChanged(_diffMultipleComponents);
    const QString reasons = refused.text();
    if (parameterLines == 0) {
        _resetDiff();
        KVXAppServices::showAppMessage(reasons.isEmpty()
                ? tr("No parameters loaded from %1: it holds no parameter line").arg(filename)
                : tr("No parameters loaded from %1: no line is a parameter line (%2)\n%3")
                      .arg(filename, reasons, refused.namedText()));
        return false;
    }
    if (!reasons.isEmpty()) {
        KVXAppServices::showAppMessage(tr("Lines of %1 refused: %2\n%3").arg(filename, reasons, refused.namedText()));
    }
    return true;
}

void ParameterEditorController::RefusedLines::name(int lineNumber, const QString& line)
{
    // Enough to find them; a file of nothing but refusals would make the message endless.
    constexpr int namedLines = 10;
    if (named.size() < namedLines) {
        // Tabs shown as spaces: the message is one text block.
        named << tr("line %1: %2").arg(lineNumber).arg(line.left(120).replace(QLatin1Char('\t'), QLatin1Char(' ')));
    } else {
        unnamed++;
    }
}

QString ParameterEditorController::RefusedLines::namedText() const
{
    QString text = named.join(QLatin1Char('\n'));
    if (unnamed > 0) {
        text += QLatin1Char('\n') + tr("and %1 more").arg(unnamed);
    }
    return text;
}

QString ParameterEditorController::RefusedLines::text() const
{
    QStringList parts;
    if (fieldCount > 0) {
        parts << tr("%1 without the five tab-separated fields").arg(fieldCount);
    }
    if (badNumber > 0) {
        parts << tr("%1 with a bad number").arg(badNumber);
    }
    if (unknownType > 0) {
        parts << tr("%1 with an unknown type").arg(unknownType);
    }
    if (noName > 0) {
        parts << tr("%1 without a name").arg(noName);
    }
    return parts.join(QLatin1String(", "));
}

bool ParameterEditorController::_addDiffLine(const FileLine& line)
{
    ParameterEditorDiff::Values values;
    values.componentId = line.componentId;
    values.name = line.name;
    values.valueType = ParameterManager::mavTypeToFactType(line.mavType);

    if (_parameterManager && _parameterManager->parameterExists(line.componentId, line.name)) {
        Fact* const vehicleFact = _parameterManager->getParameter(line.componentId, line.name);
        FactMetaData* const metaData = vehicleFact->metaData();
        // A text that is no value of the parameter's type would become 0 and be sent as such.
        QVariant typed;
        QString error;
        FactMetaData typeOnly(vehicleFact->type());
        // The file holds the value as the vehicle sent it, in the parameter's own type (a float
        // "10.000000000000000000" where the metadata names an integer): read as that type too.
        if (!(metaData ? metaData : &typeOnly)->convertAndValidateRaw(line.valueText, true, typed, error)
            && !(metaData && typeOnly.convertAndValidateRaw(line.valueText, true, typed, error))) {
            return false;
        }
        if (notANumber(typed)) {
            return false;
        }
        Fact fileFact(vehicleFact->componentId(), vehicleFact->name(), vehicleFact->type());
        if (metaData) {
            fileFact.setMetaData(metaData, false);
            // Reading a value is no change of the vehicle: no reboot message for it.
            const bool rebootRequired = metaData->vehicleRebootRequired();
            metaData->setVehicleRebootRequired(false);
            fileFact.setRawValue(typed);
            metaData->setVehicleRebootRequired(rebootRequired);
        } else {
            fileFact.setRawValue(typed);
        }
        if (sameValue(vehicleFact->rawValue(), fileFact.rawValue()) || vehicleFact->readOnly()) {
            return true;
        }
        values.fileValueText = fileFact.enumOrValueString();
        values.fileValue = fileFact.rawValue();
        values.vehicleValueText = vehicleFact->enumOrValueString();
        values.units = vehicleFact->cookedUnits();
        values.noVehicleValue = false;
    } else {
        // Sent with the file's type, so it must read as one.
        QVariant typed;
        QString error;
        FactMetaData typeOnly(values.valueType);
        if (!typeOnly.convertAndValidateRaw(line.valueText, true, typed, error) || notANumber(typed)) {
            return false;
        }
        values.fileValueText = line.valueText;
        values.fileValue = typed;
        values.noVehicleValue = true;
    }
    _diffList.append(new ParameterEditorDiff(values, this));
    return true;
}

void ParameterEditorController::clearDiff()
{
    _resetDiff();
}

void ParameterEditorController::sendDiff()
{
    if (!_parameterManager) {
        return;
    }
    for (int i = 0; i < _diffList.count(); i++) {
        const ParameterEditorDiff* const diff = _diffList.objectAt<ParameterEditorDiff*>(i);
        if (!diff->load()) {
            continue;
        }
        if (diff->noVehicleValue()) {
            _parameterManager->_factValueUpdateWorker(
                diff->componentId(), diff->name(), diff->valueType(), diff->fileRawValue());
        } else if (_parameterManager->parameterExists(diff->componentId(), diff->name())) {
            _parameterManager->getParameter(diff->componentId(), diff->name())->setRawValue(diff->fileRawValue());
        }
    }
}
