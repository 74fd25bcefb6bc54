#pragma once

// The indices a parameter download still waits for, per component, and their re-requests.
//
// A component becomes known with its first PARAM_VALUE, which gives its count: from then on every
// index not yet received is awaited. After a silence the missing indices are asked for again by
// index, in batches of at most 11, at most 5 times each; an index asked for too often is given up
// and reported by failures().
//
// Private to kvx_parameters. Threading: GUI thread only.

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QStringList>

class ParameterWire;

class ParameterDownload
{
public:
    explicit ParameterDownload(ParameterWire& wire);

    bool knowsComponent(int componentId) const { return _countByComponent.contains(componentId); }
    // The first value of a component: its count, and every index awaited.
    void addComponent(int componentId, int count);
    // A value arrived: its index is no longer awaited, and a running batch takes the next one.
    void received(int componentId, int index);
    // Every index of the known components (0: all) awaited again, as after a new list request.
    void awaitAll(int componentId);
    // The component's set came whole by other means (the packed file): nothing of it is awaited.
    void completeComponent(int componentId, int count);

    // After a silence: asks again for the awaited indices, starting the batches; false when none
    // was asked for.
    bool requestMissing();

    int awaitedCount() const;
    bool nothingAwaited() const { return awaitedCount() == 0; }
    int totalCount() const { return _totalCount; }
    // "<component>:<index>" of every index given up.
    QStringList failures() const;

    int listRetries() const { return _listRetries; }
    void setListRetries(int retries) { _listRetries = retries; }

private:
    bool _fillBatch(bool restart);

    ParameterWire& _wire;
    QMap<int, int> _countByComponent;
    int _totalCount = 0;
    QMap<int, QMap<int, int>> _awaited; // component -> index -> times asked
    QMap<int, QList<int>> _failed;
    QList<int> _batch;
    bool _batchActive = false;
    int _listRetries = 0;
};
