#pragma once

// One row of a mixer group: one actuator with a cell per column, its output function, and the
// group's rule coupling its cells (a selecting cell sets limits, defaults, visibility, enabling).
//
// Threading: GUI thread only; applyRule guards against its own writes coming back.

#include "ActuatorGeometry.h"
#include "MixerChannelConfig.h"
#include "MixerRecords.h"

#include <QtCore/QObject>

#include <optional>

class Fact;
class ParameterManager;
class QmlObjectListModel;

namespace Mixer {

class MixerChannel : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")

    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QmlObjectListModel* configInstances READ configInstances NOTIFY configInstancesChanged)

public:
    // channelConfigs: the group's columns; rule may be null (the row keeps a copy).
    MixerChannel(QObject* parent, const QString& label, int actuatorFunction, int paramIndex, int actuatorTypeIndex,
        QmlObjectListModel& channelConfigs, ParameterManager* parameters, const Rule* rule,
        const ChannelConfig::FactAddedCallback& factAdded);

    QString label() const { return _label; }
    int actuatorFunction() const { return _actuatorFunction; }
    int paramIndex() const { return _paramIndex; }
    int actuatorTypeIndex() const { return _actuatorTypeIndex; }
    QmlObjectListModel* configInstances() const { return _configInstances; }

    // The Fact of the first cell of a Type column; null when none.
    Fact* typeFact() const;
    // False when the actuator type is not described; true when x, y and z were all found.
    bool getGeometry(
        const ActuatorTypes& actuatorTypes, const MixerOption::ActuatorGroup& group, ActuatorGeometry& geometry) const;

    // Cuts the row off the parameters it listens to, before it is deleted later.
    void detach();

signals:
    void configInstancesChanged();

public slots:
    void applyRule(bool noConstraints = false);

private:
    void _attachToRule(const ChannelConfig& config, ChannelConfigInstance& cell, int position);
    void _applyRuleItems(const QList<Rule::RuleItem>& items, int selector, bool noConstraints);

    QString _label;
    int _actuatorFunction = 0;
    int _paramIndex = 0;
    int _actuatorTypeIndex = 0;
    std::optional<Rule> _rule; // a copy: a row waiting for deletion may outlive the mixer's rules
    QmlObjectListModel* _configInstances = nullptr; // child; the cells are children of their columns
    int _ruleSelectIdentifierIdx = -1;
    int _currentSelectIdentifierValue = 0;
    bool _applyRuleInProgress = false;
};

} // namespace Mixer
