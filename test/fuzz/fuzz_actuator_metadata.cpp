// The actuator metadata document and its condition language on any bytes. A condition on its own
// (first byte odd): it holds as the language says, "true", "false" or "<PARAM><op><integer>" read
// against the parameter, anything malformed holding. A document (first byte even, the next three
// bytes giving the airframe, rotor and surface counts of a standard VTOL's parameters): whatever it
// holds, every output channel and mixer row has one cell per column of its table, no mixer group
// has more rows than any airframe, every cell's parameter reads, and the geometry of a row that has
// one is finite.

#include "ActuatorOutput.h"
#include "ActuatorOutputChannel.h"
#include "ActuatorOutputChannelConfigInstance.h"
#include "ActuatorOutputSubgroup.h"
#include "FuzzSupport.h"
#include "MixerTestSupport.h"

#include <QtCore/QJsonDocument>

#include <charconv>
#include <limits>
#include <string>

namespace {

bool nameCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-';
}

bool operatorCharacter(char c)
{
    return c == '!' || c == '=' || c == '<' || c == '>';
}

// The language read by hand: the value the condition must have, given a parameter's value.
bool expected(const std::string& text, const ParameterManager& parameters, bool& known)
{
    known = true;
    if (text == "true") {
        return true;
    }
    if (text == "false") {
        return false;
    }
    size_t i = 0;
    while (i < text.size() && nameCharacter(text[i])) {
        i++;
    }
    const size_t nameEnd = i;
    while (i < text.size() && operatorCharacter(text[i])) {
        i++;
    }
    const size_t operatorEnd = i;
    if (nameEnd == 0 || operatorEnd == nameEnd || operatorEnd == text.size()) {
        return true; // malformed: holds
    }
    const std::string number = text.substr(operatorEnd);
    size_t digits = number[0] == '-' ? 1 : 0;
    if (digits == number.size()) {
        return true;
    }
    for (size_t d = digits; d < number.size(); d++) {
        if (number[d] < '0' || number[d] > '9') {
            return true;
        }
    }
    qint32 value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) {
        return true; // out of range: holds
    }
    const std::string op = text.substr(nameEnd, operatorEnd - nameEnd);
    const QString name = QString::fromStdString(text.substr(0, nameEnd));
    if (op != ">" && op != ">=" && op != "==" && op != "!=" && op != "<" && op != "<=") {
        // An unknown operation keeps the condition always true.
        return true;
    }
    if (!const_cast<ParameterManager&>(parameters).parameterExists(-1, name)) {
        return false;
    }
    Fact* const fact = const_cast<ParameterManager&>(parameters).getParameter(-1, name);
    if (fact->type() != FactMetaData::valueTypeInt32 && fact->type() != FactMetaData::valueTypeBool) {
        return false;
    }
    const qint32 v = fact->rawValue().toInt();
    if (op == ">") {
        return v > value;
    }
    if (op == ">=") {
        return v >= value;
    }
    if (op == "==") {
        return v == value;
    }
    if (op == "!=") {
        return v != value;
    }
    if (op == "<") {
        return v < value;
    }
    return v <= value;
}

void checkCondition(const std::string& text, ParameterManager& parameters)
{
    if (text.find('\n') != std::string::npos || text.find('\0') != std::string::npos) {
        return; // a line end lets the pattern's "$" match before it
    }
    const Condition condition(QString::fromStdString(text), &parameters);
    const bool holds = condition.evaluate();
    bool known = false;
    const bool wanted = expected(text, parameters, known);
    if (known && holds != wanted) {
        std::fprintf(stderr, "condition \"%s\": %d, expected %d\n", text.c_str(), holds, wanted);
    }
    FUZZ_CHECK(!known || holds == wanted);
}

void readCell(Fact* fact)
{
    if (fact) {
        (void)fact->rawValue();
        (void)fact->cookedValue();
        (void)fact->cookedValueString();
    }
}

void checkDocument(MixerTest::Loaded& loaded)
{
    for (int o = 0; o < loaded.outputs.count(); o++) {
        auto* const output = loaded.outputs.objectAt<ActuatorOutputs::ActuatorOutput*>(o);
        FUZZ_CHECK(output);
        for (int s = 0; s < output->subgroups()->count(); s++) {
            auto* const subgroup = output->subgroups()->objectAt<ActuatorOutputs::ActuatorOutputSubgroup*>(s);
            FUZZ_CHECK(subgroup);
            const int columns = subgroup->channelConfigs()->count();
            for (int c = 0; c < subgroup->channels()->count(); c++) {
                auto* const channel = subgroup->channels()->objectAt<ActuatorOutputs::ActuatorOutputChannel*>(c);
                FUZZ_CHECK(channel && channel->configInstances()->count() == columns);
                for (int i = 0; i < columns; i++) {
                    auto* const cell = channel->configInstances()->objectAt<ActuatorOutputs::ChannelConfigInstance*>(i);
                    FUZZ_CHECK(cell);
                    readCell(cell->fact());
                }
            }
        }
    }
    Mixer::Mixers& mixers = *loaded.mixers;
    (void)mixers.title();
    (void)mixers.configuredType();
    for (const bool required : { false, true }) {
        for (const int function : mixers.getFunctions(required)) {
            (void)mixers.getSpecificLabelForFunction(function);
        }
    }
    for (auto it = loaded.metadata->functions().cbegin(); it != loaded.metadata->functions().cend(); ++it) {
        (void)mixers.getSpecificLabelForFunction(it.key());
    }
    for (int g = 0; g < mixers.groups()->count(); g++) {
        Mixer::MixerConfigGroup* const group = loaded.group(g);
        FUZZ_CHECK(group);
        const int columns = group->channelConfigs()->count();
        FUZZ_CHECK(group->channels()->count() <= Mixer::Mixers::maxItemsPerGroup);
        for (int r = 0; r < group->channels()->count(); r++) {
            Mixer::MixerChannel* const row = loaded.row(g, r);
            FUZZ_CHECK(row && row->configInstances()->count() == columns);
            for (int c = 0; c < columns; c++) {
                Mixer::ChannelConfigInstance* const cell = loaded.cell(g, r, c);
                FUZZ_CHECK(cell);
                readCell(cell->fact());
            }
            readCell(row->typeFact());
            ActuatorGeometry geometry;
            if (row->getGeometry(mixers.actuatorTypes(), group->group(), geometry)) {
                FUZZ_CHECK(std::isfinite(geometry.position.x) && std::isfinite(geometry.position.y)
                    && std::isfinite(geometry.position.z));
            }
            row->applyRule();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initQt();
    ActuatorTest::quietParameterWrites();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > 1 << 18) {
        return 0;
    }
    // The mixer deletes the groups it replaces later; no event loop runs here to delete them.
    struct Flush {
        ~Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    } flush;
    MixerTest::Loaded loaded;
    MixerTest::addVtolParameters(loaded);
    loaded.parameter(QStringLiteral("CA_AIRFRAME"))->setRawValue(int(int8_t(data[1])));
    loaded.parameter(QStringLiteral("CA_ROTOR_COUNT"))->setRawValue(int(int8_t(data[2])));
    loaded.parameter(QStringLiteral("CA_SV_CS_COUNT"))->setRawValue(int(int8_t(data[3])));
    loaded.add(QStringLiteral("FLAG"), FactMetaData::valueTypeBool, data[1] & 1);
    loaded.add(QStringLiteral("BIG"), FactMetaData::valueTypeInt32, std::numeric_limits<qint32>::min() + data[2]);
    const std::string rest(reinterpret_cast<const char*>(data + 4), size - 4);
    if (data[0] % 2 == 1) {
        checkCondition(rest, *loaded.parameters);
        return 0;
    }
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(rest));
    if (!loaded.load(document)) {
        FUZZ_CHECK(loaded.outputs.count() == 0);
        return 0;
    }
    checkDocument(loaded);
    loaded.mixers->update();
    checkDocument(loaded);
    return 0;
}
