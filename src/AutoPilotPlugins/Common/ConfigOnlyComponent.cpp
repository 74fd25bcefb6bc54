/*
 * Answers from the fixed texts given at construction. The two page addresses pass through
 * QUrl::fromUserInput only when non-empty; an empty one gives an empty URL.
 */
#include "ConfigOnlyComponent.h"

ConfigOnlyComponent::ConfigOnlyComponent(
    Vehicle* vehicle, AutoPilotPlugin* autopilot, const Texts& texts, QObject* parent)
    : VehicleComponent(vehicle, autopilot, texts.known, parent)
    , _texts(texts)
{
}

QUrl ConfigOnlyComponent::setupSource() const
{
    return _texts.setupSource.isEmpty() ? QUrl() : QUrl::fromUserInput(_texts.setupSource);
}

QUrl ConfigOnlyComponent::summaryQmlSource() const
{
    return _texts.summaryQmlSource.isEmpty() ? QUrl() : QUrl::fromUserInput(_texts.summaryQmlSource);
}
