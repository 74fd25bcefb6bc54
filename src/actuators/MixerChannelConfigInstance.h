#pragma once

// One cell of a mixer row: a parameter (or its boolean view) or a fixed value, with the visibility
// and enabling that the row's rule and the axis preset give it.

#include <QtCore/QObject>

class Fact;
class QmlObjectListModel;

namespace Mixer {

class ChannelConfig;

class ChannelConfigInstance : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_MOC_INCLUDE("MixerChannelConfig.h")

    Q_PROPERTY(Mixer::ChannelConfig* config READ config CONSTANT)
    Q_PROPERTY(Fact* fact READ fact CONSTANT)
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)

public:
    // fact may be null; the column is not owned.
    ChannelConfigInstance(QObject* parent, Fact* fact, ChannelConfig* config);

    ChannelConfig* config() const { return _config; }
    Fact* fact() const { return _fact; }
    bool visible() const { return _visibleRule && _visibleAxis; }
    bool visibleRule() const { return _visibleRule; }
    bool enabled() const { return _enabled; }

    int ruleApplyIdentifierIdx() const { return _ruleApplyIdentifierIdx; }
    void setRuleApplyIdentifierIdx(int index) { _ruleApplyIdentifierIdx = index; }

    // Both signals are emitted every time: a rule re-applied must reach every view.
    void setRuleState(bool visibleRule, bool enabled);
    void setVisibleAxis(bool visibleAxis);

    // Called once the row has all its cells.
    virtual void allInstancesInitialized(QmlObjectListModel& cells);

signals:
    void visibleChanged();
    void enabledChanged();

protected:
    void _setFact(Fact* fact) { _fact = fact; }
    void _copyRuleState(bool visibleRule, bool enabled);

private:
    Fact* _fact = nullptr;
    ChannelConfig* _config = nullptr;
    int _ruleApplyIdentifierIdx = -1;
    bool _visibleRule = true;
    bool _enabled = true;
    bool _visibleAxis = true;
};

} // namespace Mixer
