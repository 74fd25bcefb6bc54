/*
 * Keeps the parameter indices still expected from each component and asks for the missing ones
 * again in batches. addComponent has to run before received for a new component: received creates
 * an empty entry, and addComponent would then take the component as already set up. After
 * requestMissing has started the batches, each arrival frees a place that _fillBatch hands to the
 * next index.
 */
#include "ParameterDownload.h"

#include "ParameterWire.h"

#include <QtCore/QString>

namespace {

constexpr int maxBatchIndexFull = 10; // more than this many queued: the batch is full
constexpr int maxRetry = 5;
constexpr int allComponents = 0;

} // namespace

ParameterDownload::ParameterDownload(ParameterWire& wire)
    : _wire(wire)
{
}

void ParameterDownload::addComponent(int componentId, int count)
{
    if (!_countByComponent.contains(componentId)) {
        _countByComponent[componentId] = count;
        _totalCount += count;
    }
    if (!_awaited.contains(componentId)) {
        QMap<int, int>& awaited = _awaited[componentId];
        for (int i = 0; i < count; i++) {
            awaited[i] = 0;
        }
    }
}

void ParameterDownload::received(int componentId, int index)
{
    QMap<int, int>& awaited = _awaited[componentId];
    // A repeated index, or one outside the list such as 65535, removes nothing and so leaves the
    // batch alone.
    if (awaited.remove(index) > 0) {
        _batch.removeOne(index);
        _fillBatch(false);
    }
}

void ParameterDownload::awaitAll(int componentId)
{
    for (auto it = _countByComponent.cbegin(); it != _countByComponent.cend(); ++it) {
        if (componentId != allComponents && it.key() != componentId) {
            continue;
        }
        QMap<int, int>& awaited = _awaited[it.key()];
        for (int index = 0; index < it.value(); index++) {
            awaited[index] = 0;
        }
    }
}

void ParameterDownload::completeComponent(int componentId, int count)
{
    // Adds just the difference: a count corrected from 900 to 905 raises the total by 5, an
    // unknown component adds its whole count.
    _totalCount += count - _countByComponent.value(componentId, 0);
    _countByComponent[componentId] = count;
    _awaited[componentId].clear();
}

bool ParameterDownload::requestMissing()
{
    _batchActive = true;
    return _fillBatch(true);
}

int ParameterDownload::awaitedCount() const
{
    int count = 0;
    for (const QMap<int, int>& indices : _awaited) {
        count += int(indices.count());
    }
    return count;
}

QStringList ParameterDownload::failures() const
{
    QStringList failures;
    for (auto it = _failed.cbegin(); it != _failed.cend(); ++it) {
        for (int index : it.value()) {
            failures << QStringLiteral("%1:%2").arg(it.key()).arg(index);
        }
    }
    return failures;
}

bool ParameterDownload::_fillBatch(bool restart)
{
    if (!_batchActive) {
        return false;
    }
    if (restart) {
        // Indices still unanswered become eligible again, and asking for them counts as a further
        // try.
        _batch.clear();
    }
    for (auto component = _awaited.begin(); component != _awaited.end(); ++component) {
        QMap<int, int>& indices = component.value();
        for (auto it = indices.begin(); it != indices.end();) {
            const int index = it.key();
            if (_batch.contains(index)) {
                ++it;
                continue;
            }
            // With 10 queued one more still fits, so a batch ends at 11.
            if (_batch.count() > maxBatchIndexFull) {
                break;
            }
            it.value()++;
            // The count was raised first: tries 1 to 5 are sent, and the sixth turn gives the
            // index up.
            if (it.value() > maxRetry) {
                _failed[component.key()].append(index);
                it = indices.erase(it);
                continue;
            }
            _batch.append(index);
            _wire.sendParamRequestRead(component.key(), QString(), index);
            ++it;
        }
    }
    return !_batch.isEmpty();
}
