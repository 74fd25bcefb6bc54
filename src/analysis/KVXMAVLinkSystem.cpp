/*
 * Holds one system's message records twice: in a list model sorted by name and in a hash for
 * lookup by message id and component. append() and deleteMessages() change both together. The
 * selection is a row number, so append() must find the selected record again after sorting, and
 * setSelected() passes the choice on to the records, which decode their fields on that change.
 */
#include "KVXMAVLinkSystem.h"

#include "KVXLoggingCategory.h"
#include "KVXMAVLinkMessage.h"

#include <algorithm>

KVX_LOGGING_CATEGORY(MAVLinkSystemLog, "kvx.analyzeview.mavlinksystem")

namespace {

// Message ids have 24 bits.
quint32 recordKey(uint32_t id, uint32_t compId)
{
    // Id 30 from component 1 gives 30 * 256 + 1 = 7681; 24 and 8 bits fill the key without
    // overlap.
    return (id << 8) | (compId & 0xFF);
}

} // namespace

KVXMAVLinkSystem::KVXMAVLinkSystem(uint8_t id, QObject* parent)
    : QObject(parent)
    , _id(id)
    , _messages(new QmlObjectListModel(this))
{
    qCDebug(MAVLinkSystemLog) << "New system:" << id;
}

KVXMAVLinkSystem::~KVXMAVLinkSystem()
{
    deleteMessages();
}

KVXMAVLinkMessage* KVXMAVLinkSystem::findMessage(uint32_t id, uint8_t compId) const
{
    return _byKey.value(recordKey(id, compId), nullptr);
}

KVXMAVLinkMessage* KVXMAVLinkSystem::selectedMessage() const
{
    return _selected >= 0 && _selected < _messages->count() ? _messages->objectAt<KVXMAVLinkMessage*>(_selected)
                                                            : nullptr;
}

void KVXMAVLinkSystem::append(KVXMAVLinkMessage* message)
{
    KVXMAVLinkMessage* const remembered = _messages->count() > 0 ? selectedMessage() : nullptr;
    if (_messages->count() == 0) {
        message->setSelected(true);
    }
    _byKey.insert(recordKey(message->id(), message->compId()), message);
    _messages->beginReset();
    _messages->append(message);
    QList<KVXMAVLinkMessage*> sorted;
    for (int i = 0; i < _messages->count(); i++) {
        sorted.append(_messages->objectAt<KVXMAVLinkMessage*>(i));
    }
    // The sort is stable, so records with equal names, such as one message type from two
    // components, keep their order.
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const KVXMAVLinkMessage* a, const KVXMAVLinkMessage* b) { return a->name() < b->name(); });
    _messages->clear();
    for (KVXMAVLinkMessage* const record : std::as_const(sorted)) {
        _messages->append(record);
    }
    _messages->endReset();

    // This leading entry shifts the texts by one: _compIDsStr[i + 1] belongs to _compIDs[i].
    if (_compIDsStr.isEmpty()) {
        _compIDsStr.append(tr("Comp All"));
    }
    if (!_compIDs.contains(int(message->compId()))) {
        _compIDs.append(int(message->compId()));
        _compIDsStr.append(tr("Comp %1").arg(message->compId()));
        emit compIDsChanged();
    }
    if (remembered) {
        // If row 0 was selected and the new name sorts before it, the selection moves to row 1 and
        // stays on the same record.
        _selected = int(sorted.indexOf(remembered));
        emit selectedChanged();
    }
}

void KVXMAVLinkSystem::setSelected(int selected)
{
    // A row past the end is ignored; a negative one passes and leaves no record selected.
    if (selected >= _messages->count()) {
        return;
    }
    _selected = selected;
    emit selectedChanged();
    for (int i = 0; i < _messages->count(); i++) {
        if (i != selected) {
            _messages->objectAt<KVXMAVLinkMessage*>(i)->setSelected(false);
        }
    }
    if (selected >= 0) {
        _messages->objectAt<KVXMAVLinkMessage*>(selected)->setSelected(true);
    }
}

void KVXMAVLinkSystem::deleteMessages()
{
    QList<KVXMAVLinkMessage*> records;
    for (int i = 0; i < _messages->count(); i++) {
        records.append(_messages->objectAt<KVXMAVLinkMessage*>(i));
    }
    // Both containers are emptied first, so no lookup can return a record while it is being
    // deleted.
    _messages->clear();
    _byKey.clear();
    qDeleteAll(records);
}
