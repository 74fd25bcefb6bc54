/*
 * Builds the cells of one mixer column and keeps the column's visibility in step with them. For a
 * row, instantiate either fetches a parameter Fact through cellFact and reports it to the caller,
 * or makes a read-only Fact from the fixed values. The new cell then passes through
 * instanceCreated, which connects its later visibility changes to instanceVisibleChanged.
 */
#include "MixerChannelConfig.h"

#include "CellFact.h"
#include "Fact.h"
#include "FactMetaData.h"
#include "MixerChannelConfigInstance.h"

namespace Mixer {

ChannelConfig::ChannelConfig(QObject* parent, const MixerParameter& parameter, bool isActuatorTypeConfig)
    : QObject(parent)
    , _parameter(parameter)
    , _isActuatorTypeConfig(isActuatorTypeConfig)
{
}

ChannelConfigInstance* ChannelConfig::instantiate(
    int paramIndex, int actuatorTypeIndex, ParameterManager* parameters, const FactAddedCallback& factAdded)
{
    const Parameter& param = _parameter.param;
    const int index = _isActuatorTypeConfig ? actuatorTypeIndex : paramIndex;
    Fact* fact = nullptr;
    if (!param.name.isEmpty() || _isActuatorTypeConfig) {
        // The sum is made in 64 bits so that a large offset cannot overflow, and the bit wraps
        // every 32 items: index 33 with offset 1 gives 34 % 32 = 2.
        const int bit = int((qint64(index) + param.indexOffset) % 32);
        fact = cellFact(parameters, param.nameForIndex(index), param, bit, this);
        if (fact) {
            factAdded(_parameter.function, fact);
        }
    } else {
        fact = _fixedValueFact(paramIndex);
    }
    auto* const instance = new ChannelConfigInstance(this, fact, this);
    instanceCreated(instance);
    return instance;
}

Fact* ChannelConfig::_fixedValueFact(int paramIndex)
{
    // One value serves every row, a longer list is read by row, and a row past its end shows 0:
    // {1, -1} gives row 1 the value -1 and row 2 the value 0.
    const QList<float>& values = _parameter.values;
    float value = 0.0f;
    if (values.size() == 1) {
        value = values.first();
    } else if (paramIndex >= 0 && paramIndex < values.size()) {
        value = values.at(paramIndex);
    }
    auto* const metaData = new FactMetaData(FactMetaData::valueTypeFloat, QString(), this);
    metaData->setReadOnly(true);
    metaData->setDecimalPlaces(4);
    auto* const fact = new Fact(QString(), metaData, this);
    fact->setRawValue(value);
    return fact;
}

void ChannelConfig::instanceCreated(ChannelConfigInstance* instance)
{
    _instances.append(instance);
    connect(instance, &ChannelConfigInstance::visibleChanged, this, &ChannelConfig::instanceVisibleChanged);
}

void ChannelConfig::instanceVisibleChanged()
{
    // All cells are scanned, since one hidden cell must not hide a column that another cell still
    // shows.
    bool visible = false;
    for (const ChannelConfigInstance* instance : _instances) {
        visible = visible || instance->visible();
    }
    if (visible != _visible) {
        _visible = visible;
        emit visibleChanged();
    }
}

} // namespace Mixer
