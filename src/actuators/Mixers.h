#pragma once

// The mixer of the active geometry: the first mixer option whose condition holds, built into one
// group per actuator group with a row per actuator and a column per per-item parameter.
//
// A rebuild deletes the rows whose parameters may have started it, so it never runs from inside
// their signals: parameter changes are coalesced into one paramChanged from the event loop (0 ms),
// and the old groups are cut off their parameters and deleted later, after any handler or QML
// delegate still using them has returned.
//
// Threading: GUI thread only.

#include "MixerRecords.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QTimer>

class Fact;
class ParameterManager;
class QmlObjectListModel;

namespace Mixer {

class MixerConfigGroup;

class Mixers : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")

    Q_PROPERTY(QmlObjectListModel* groups READ groups NOTIFY groupsChanged)
    Q_PROPERTY(QString title READ title NOTIFY groupsChanged)
    Q_PROPERTY(QString helpUrl READ helpUrl NOTIFY groupsChanged)

public:
    // More items than any airframe has: a count beyond it comes from a broken file or parameter.
    static constexpr int maxItemsPerGroup = 128;

    explicit Mixers(ParameterManager* parameters);

    QmlObjectListModel* groups() const { return _groups; }
    QString title() const;
    QString helpUrl() const;

    void reset(const ActuatorTypes& actuatorTypes, const MixerOptions& mixerOptions, const Functions& functions,
        const Rules& rules);

    QSet<int> getFunctions(bool requiredOnly) const;
    QString getSpecificLabelForFunction(int function) const;
    QString configuredType() const;
    const ActuatorTypes& actuatorTypes() const { return _actuatorTypes; }

    // Null when the default component lacks the parameter; otherwise subscribed (not geometry).
    Fact* getFact(const QString& paramName);
    void subscribeFact(Fact* fact, bool geometry);
    void unsubscribeFacts();

signals:
    void groupsChanged();
    void paramChanged();
    void geometryParamChanged();

public slots:
    void update();

private slots:
    void _subscribedFactChanged();

private:
    void _clearGroups();
    int _itemCount(const MixerOption::ActuatorGroup& group);
    MixerConfigGroup* _buildGroup(const MixerOption::ActuatorGroup& group, QMap<QString, int>& typeIndices);
    const Rule* _addColumns(MixerConfigGroup& group, const MixerOption::ActuatorGroup& groupRecord);
    void _addChannels(MixerConfigGroup& group, const MixerOption::ActuatorGroup& groupRecord, int count,
        const Rule* rule, int& typeIndex);
    QString _itemLabel(const MixerOption::ActuatorGroup& group, int item, int function);

    QSet<Fact*> _subscribedFacts;
    QSet<Fact*> _subscribedFactsGeometry;
    ActuatorTypes _actuatorTypes;
    MixerOptions _mixerOptions;
    Functions _functions;
    QList<Condition> _mixerConditions;
    int _selectedMixer = -1;
    QmlObjectListModel* _groups = nullptr; // child, as are the groups
    QMap<int, QString> _functionsSpecificLabel;
    ParameterManager* _parameterManager = nullptr; // the vehicle's
    Rules _rules;
    QTimer _paramChangedTimer; // coalesces parameter changes into one paramChanged
};

} // namespace Mixer
