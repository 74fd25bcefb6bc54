#pragma once

// Shared by the parameter editor tests: a ground-station vehicle brought up from the scripted test
// vehicle over UDP (the active vehicle, which the controllers take), parameter facts with the
// metadata the editor sorts and searches by, and the parameter traffic the test vehicle received.

#include "Fact.h"
#include "FactMetaData.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "ParameterTestSupport.h"
#include "TestVehicle.h"
#include "TestVehicleParameters.h"
#include "Vehicle.h"
#include "VehicleTestFixture.h"
#include "mavlink_wire.h"
#include "msgs/param_request_read.h"
#include "msgs/param_set.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtTest/QSignalSpy>

#include <cstring>

namespace ParameterEditorTest {

// The bring-up, the name reader and the PARAM_SET reader are the parameter manager tests' own.
using ParameterTest::connectVehicle;
using ParameterTest::nameOf;
using ParameterTest::ParamSet;
using ParameterTest::paramSets;
using ParameterTest::useTestTiming;

constexpr int msgIdParamRequestRead = 20;
constexpr int msgIdParamRequestList = 21;
constexpr int msgIdParamSet = 23;
constexpr int msgIdCommandLong = 76;
constexpr int msgIdParamMapRc = 50;

// A vehicle brought up with the test vehicle's whole parameter set downloaded.
inline Vehicle* connectWithParameters(TestVehicle& testVehicle, VehicleTest::Links& links)
{
    Vehicle* const vehicle = connectVehicle(testVehicle, links);
    return vehicle && ParameterTest::downloadParameters(testVehicle, vehicle) ? vehicle : nullptr;
}

struct FactSpec {
    QString name;
    QString category;
    QString group;
    QString shortDescription;
    QString longDescription;
    QVariant value = 0;
    QVariant defaultValue; // none when invalid
    FactMetaData::ValueType type = FactMetaData::valueTypeInt32;
    bool readOnly = false;
};

// A parameter fact with metadata of its own (a child of the fact).
inline Fact* makeFact(int componentId, const FactSpec& spec)
{
    auto* const fact = new Fact(componentId, spec.name, spec.type);
    auto* const metaData = new FactMetaData(spec.type, spec.name, fact);
    if (!spec.category.isEmpty()) {
        metaData->setCategory(spec.category);
    }
    if (!spec.group.isEmpty()) {
        metaData->setGroup(spec.group);
    }
    metaData->setShortDescription(spec.shortDescription);
    metaData->setLongDescription(spec.longDescription);
    metaData->setReadOnly(spec.readOnly);
    if (spec.defaultValue.isValid()) {
        metaData->setRawDefaultValue(spec.defaultValue);
    }
    fact->setMetaData(metaData, false);
    fact->setRawValue(spec.value);
    return fact;
}

inline int32_t intOf(const ParamSet& set)
{
    int32_t value = 0;
    std::memcpy(&value, set.bytes, 4);
    return value;
}

} // namespace ParameterEditorTest
