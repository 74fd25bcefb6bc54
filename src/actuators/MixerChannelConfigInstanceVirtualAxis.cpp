/*
 * Keeps the preset cell and the three axis cells of a row in agreement. allInstancesInitialized
 * finds the axes, creates the preset Fact and connects both directions: setAxesFromFact writes a
 * chosen preset to the axes, and setFactFromAxes matches edited axes to a preset. Both share
 * _ignoreChange, so neither reacts to the other's writes. The X cell also passes its rule state on
 * to the preset cell.
 */
#include "MixerChannelConfigInstanceVirtualAxis.h"

#include "Fact.h"
#include "FactMetaData.h"
#include "MixerChannelConfig.h"
#include "QmlObjectListModel.h"

#include <QtCore/QCoreApplication>

#include <cmath>

namespace Mixer {

namespace {

// The position of an entry in the table is the value the preset Fact holds, and setAxesFromFact
// uses it directly as an index.
struct Preset {
    const char* text;
    float x;
    float y;
    float z;
};

// Vehicle frame: x forward, y right, z down. Entry 0 keeps the axes as they are.
constexpr Preset presets[] = {
    { QT_TRANSLATE_NOOP("ActuatorAxisPreset", "Custom"), 0, 0, 0 },
    { QT_TRANSLATE_NOOP("ActuatorAxisPreset", "Upwards"), 0, 0, -1 },
    { QT_TRANSLATE_NOOP("ActuatorAxisPreset", "Downwards"), 0, 0, 1 },
    { QT_TRANSLATE_NOOP("ActuatorAxisPreset", "Forwards"), 1, 0, 0 },
    { QT_TRANSLATE_NOOP("ActuatorAxisPreset", "Backwards"), -1, 0, 0 },
    { QT_TRANSLATE_NOOP("ActuatorAxisPreset", "Leftwards"), 0, -1, 0 },
    { QT_TRANSLATE_NOOP("ActuatorAxisPreset", "Rightwards"), 0, 1, 0 },
};
constexpr int presetCount = int(sizeof(presets) / sizeof(presets[0]));

// The tolerance lets an axis value such as 0.999999 still match 1.
bool near(float a, float b)
{
    return std::fabs(a - b) < 1e-5f;
}

} // namespace

ChannelConfigInstanceVirtualAxis::ChannelConfigInstanceVirtualAxis(QObject* parent, ChannelConfig* config)
    : ChannelConfigInstance(parent, nullptr, config)
{
}

void ChannelConfigInstanceVirtualAxis::allInstancesInitialized(QmlObjectListModel& cells)
{
    for (int i = 0; i < cells.count(); ++i) {
        auto* const cell = cells.objectAt<ChannelConfigInstance*>(i);
        switch (cell->config()->function()) {
        case Function::AxisX:
            _axes[0] = cell;
            break;
        case Function::AxisY:
            _axes[1] = cell;
            break;
        case Function::AxisZ:
            _axes[2] = cell;
            break;
        default:
            break;
        }
    }
    // If an axis or its Fact is missing, the preset Fact stays null and nothing is connected.
    for (const ChannelConfigInstance* axis : _axes) {
        if (!axis || !axis->fact()) {
            return;
        }
    }
    auto* const metaData = new FactMetaData(FactMetaData::valueTypeUint32, QString(), this);
    QStringList texts;
    QVariantList values;
    for (int i = 0; i < presetCount; ++i) {
        texts.append(QCoreApplication::translate("ActuatorAxisPreset", presets[i].text));
        values.append(i);
    }
    metaData->setEnumInfo(texts, values);
    _setFact(new Fact(QString(), metaData, this));
    // The Fact must be set first, as setFactFromAxes returns without one. Passing false hides the
    // axis cells at once when they already match a preset.
    setFactFromAxes(false);
    connect(fact(), &Fact::rawValueChanged, this, &ChannelConfigInstanceVirtualAxis::setAxesFromFact);
    for (const ChannelConfigInstance* axis : _axes) {
        connect(axis->fact(), &Fact::rawValueChanged, this, [this] { setFactFromAxes(true); });
    }
    connect(
        _axes[0], &ChannelConfigInstance::visibleChanged, this, &ChannelConfigInstanceVirtualAxis::axisVisibleChanged);
    connect(
        _axes[0], &ChannelConfigInstance::enabledChanged, this, &ChannelConfigInstanceVirtualAxis::axisEnableChanged);
    _copyRuleState(_axes[0]->visibleRule(), _axes[0]->enabled());
}

void ChannelConfigInstanceVirtualAxis::setFactFromAxes(bool keepVisible)
{
    if (_ignoreChange || !fact()) {
        return;
    }
    _ignoreChange = true;
    const float x = _axes[0]->fact()->rawValue().toFloat();
    const float y = _axes[1]->fact()->rawValue().toFloat();
    const float z = _axes[2]->fact()->rawValue().toFloat();
    // Preset 0 is the fallback: (0, 0, -1) finds entry 1, while (0.5, 0, -1) matches none and
    // stays Custom.
    quint32 preset = 0;
    for (int i = 1; i < presetCount; ++i) {
        if (near(x, presets[i].x) && near(y, presets[i].y) && near(z, presets[i].z)) {
            preset = quint32(i);
            break;
        }
    }
    fact()->setRawValue(preset);
    _setAxesVisible(preset == 0 || keepVisible);
    _ignoreChange = false;
}

void ChannelConfigInstanceVirtualAxis::setAxesFromFact()
{
    if (_ignoreChange || !fact()) {
        return;
    }
    // The axes are written one at a time. Without the flag, a move from Upwards to Forwards would
    // pass through (1, 0, -1), and setFactFromAxes would turn the choice back to Custom.
    _ignoreChange = true;
    const int preset = fact()->rawValue().toInt();
    if (preset > 0) {
        // A value beyond the table sets all three axes to 0.
        const bool known = preset < presetCount;
        _axes[0]->fact()->setRawValue(known ? presets[preset].x : 0.0f);
        _axes[1]->fact()->setRawValue(known ? presets[preset].y : 0.0f);
        _axes[2]->fact()->setRawValue(known ? presets[preset].z : 0.0f);
    }
    _setAxesVisible(preset == 0);
    _ignoreChange = false;
}

void ChannelConfigInstanceVirtualAxis::axisVisibleChanged()
{
    // visibleRule is read rather than visible, because a preset hides the axis cells through the
    // other flag and would otherwise hide its own cell too.
    _copyRuleState(_axes[0]->visibleRule(), enabled());
}

void ChannelConfigInstanceVirtualAxis::axisEnableChanged()
{
    _copyRuleState(visibleRule(), _axes[0]->enabled());
}

void ChannelConfigInstanceVirtualAxis::_setAxesVisible(bool visible)
{
    for (ChannelConfigInstance* axis : _axes) {
        axis->setVisibleAxis(visible);
    }
}

} // namespace Mixer
