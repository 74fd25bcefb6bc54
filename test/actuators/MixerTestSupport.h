/*
 * Builds a mixer from a metadata document and gives tests access to its rows and cells. A test
 * adds its facts first, then calls load, which parses the document and passes the types, options,
 * functions and rules it yields to the mixers. The lookups go through the mixers, so they need a
 * load that returned true.
 */
#pragma once

// Shared by the mixer tests: the fixture's parameters in a real ParameterManager, the document
// read with ActuatorMetadata and handed to Mixer::Mixers, and lookups of rows and cells.

#include "ActuatorMetadata.h"
#include "ActuatorTestSupport.h"
#include "MixerChannel.h"
#include "MixerChannelConfigInstance.h"
#include "MixerConfigGroup.h"
#include "Mixers.h"
#include "QmlObjectListModel.h"

#include <memory>

namespace MixerTest {

// Members are destroyed in reverse order: the mixers and the metadata go first, and the parameter
// manager, whose raw pointer both were given, goes last. Keep parameters as the first member.
struct Loaded {
    std::unique_ptr<ParameterManager> parameters = ActuatorTest::makeParameters();
    QObject owner;
    QmlObjectListModel outputs;
    std::unique_ptr<ActuatorMetadata> metadata;
    std::unique_ptr<Mixer::Mixers> mixers;

    Fact* add(const QString& name, FactMetaData::ValueType type, const QVariant& value)
    {
        return ActuatorTest::addParameter(*parameters, name, type, value);
    }
    Fact* parameter(const QString& name) const { return parameters->getParameter(-1, name); }

    // False when the document is rejected.
    bool load(const QJsonDocument& document)
    {
        metadata = std::make_unique<ActuatorMetadata>(parameters.get(), &owner, [](Fact*) {});
        if (!metadata->parse(document, outputs)) {
            return false;
        }
        // Reached after a successful parse; when the first load is rejected, mixers stays null.
        mixers = std::make_unique<Mixer::Mixers>(parameters.get());
        mixers->reset(metadata->actuatorTypes(), metadata->mixerOptions(), metadata->functions(), metadata->rules());
        return true;
    }

    Mixer::MixerConfigGroup* group(int index) const
    {
        return mixers->groups()->objectAt<Mixer::MixerConfigGroup*>(index);
    }
    Mixer::MixerChannel* row(int groupIndex, int rowIndex) const
    {
        return group(groupIndex)->channels()->objectAt<Mixer::MixerChannel*>(rowIndex);
    }
    // Goes from group to row to column with no null check on the way, so each index must exist.
    Mixer::ChannelConfigInstance* cell(int groupIndex, int rowIndex, int column) const
    {
        return row(groupIndex, rowIndex)->configInstances()->objectAt<Mixer::ChannelConfigInstance*>(column);
    }
};

// A standard VTOL: four lifting motors with axes, a pusher of fixed values, three control surfaces
// coupled by a rule, two tilt servos.
inline void addVtolParameters(Loaded& loaded)
{
    const auto int32 = FactMetaData::valueTypeInt32;
    const auto real = FactMetaData::valueTypeFloat;
    loaded.add(QStringLiteral("CA_AIRFRAME"), int32, 2);
    loaded.add(QStringLiteral("CA_ROTOR_COUNT"), int32, 4);
    const float axes[4][3] = { { 0, 0, -1 }, { 0.2f, 0.3f, -0.9f }, { 0, 0, -1 }, { 0, 0, -1 } };
    for (int i = 0; i < 4; ++i) {
        // Rotors 0 to 3 land at (0.3, -0.3), (0.3, 0.3), (-0.3, -0.3) and (-0.3, 0.3).
        loaded.add(QStringLiteral("CA_ROTOR%1_PX").arg(i), real, i < 2 ? 0.3f : -0.3f);
        loaded.add(QStringLiteral("CA_ROTOR%1_PY").arg(i), real, i % 2 ? 0.3f : -0.3f);
        loaded.add(QStringLiteral("CA_ROTOR%1_PZ").arg(i), real, 0.0f);
        loaded.add(QStringLiteral("CA_ROTOR%1_AX").arg(i), real, axes[i][0]);
        loaded.add(QStringLiteral("CA_ROTOR%1_AY").arg(i), real, axes[i][1]);
        loaded.add(QStringLiteral("CA_ROTOR%1_AZ").arg(i), real, axes[i][2]);
    }
    loaded.add(QStringLiteral("CA_SV_CS_COUNT"), int32, 3);
    // With the enum info below, the surfaces read Elevator, Elevator and Rudder; the value 4 has
    // no name there.
    const int types[3] = { 3, 3, 5 };
    for (int i = 0; i < 3; ++i) {
        Fact* const type = loaded.add(QStringLiteral("CA_SV_CS%1_TYPE").arg(i), int32, types[i]);
        type->setEnumInfo({ "Left Aileron", "Right Aileron", "Elevator", "Rudder" }, { 1, 2, 3, 5 });
        loaded.add(QStringLiteral("CA_SV_CS%1_TRQ_R").arg(i), real, 0.5f);
        loaded.add(QStringLiteral("CA_SV_CS%1_TRQ_P").arg(i), real, 1.0f);
    }
    // Three control surfaces and two tilt servos share the CA_SV numbering, hence five trims, 0 to
    // 4.
    for (int i = 0; i < 5; ++i) {
        loaded.add(QStringLiteral("CA_SV%1_TRIM").arg(i), real, 0.0f);
    }
}

} // namespace MixerTest
