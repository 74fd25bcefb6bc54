#pragma once

// One row of a subgroup's channel table: one cell per column, resolved once, at construction.

#include <QtCore/QObject>

#include <functional>

class Fact;
class ParameterManager;
class QmlObjectListModel;

namespace ActuatorOutputs {

class ActuatorOutputChannel : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")

    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QmlObjectListModel* configInstances READ configInstances NOTIFY configInstancesChanged)

public:
    using FactAddedCallback = std::function<void(Fact*)>;

    // channelConfigs: the subgroup's columns (ChannelConfig). factAdded is called once for the Fact
    // of every cell whose parameter exists.
    ActuatorOutputChannel(QObject* parent, const QString& label, int paramIndex, QmlObjectListModel& channelConfigs,
        ParameterManager* parameters, const FactAddedCallback& factAdded);

    QString label() const { return _label; }
    int paramIndex() const { return _paramIndex; }
    QmlObjectListModel* configInstances() const { return _configInstances; }

signals:
    void configInstancesChanged();

private:
    QString _label;
    int _paramIndex = 0;
    QmlObjectListModel* _configInstances = nullptr; // child
};

} // namespace ActuatorOutputs
