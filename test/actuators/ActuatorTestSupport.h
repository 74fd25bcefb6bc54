#pragma once

// Shared by the actuator tests: a real ParameterManager (no vehicle behind it) filled with the
// parameters a fixture names, and the metadata fixtures under test/actuators/fixtures.

#include "Fact.h"
#include "FactMetaData.h"
#include "KvxTestPath.h"
#include "ParameterManager.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

namespace ActuatorTest {

constexpr int componentId = 1;

// The manager without a vehicle has no write queue and says so for every write; what reaches the
// vehicle is not what these tests look at.
inline void quietParameterWrites()
{
    QLoggingCategory::setFilterRules(QStringLiteral("ParameterManagerLog.warning=false"));
}

inline std::unique_ptr<ParameterManager> makeParameters()
{
    return std::make_unique<ParameterManager>(componentId);
}

inline Fact* addParameter(
    ParameterManager& parameters, const QString& name, FactMetaData::ValueType type, const QVariant& value)
{
    auto* fact = new Fact(componentId, name, type);
    fact->setRawValue(value);
    parameters.addParameter(-1, fact);
    return fact;
}

inline QJsonDocument fixture(const QString& fileName)
{
    QFile file(kvxTestPath(KVX_ACTUATORS_FIXTURES_DIR "/") + fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll());
}

} // namespace ActuatorTest
