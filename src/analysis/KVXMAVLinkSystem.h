#pragma once

// One MAVLink system heard by the inspector: its messages (one per message id and component,
// sorted by name), the components heard and the message the page shows.
//
// Threading: GUI thread only.

#include "QmlObjectListModel.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <cstdint>

class KVXMAVLinkMessage;

class KVXMAVLinkSystem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quint8 id READ id CONSTANT)
    Q_PROPERTY(QmlObjectListModel* messages READ messages CONSTANT)
    Q_PROPERTY(QList<int> compIDs READ compIDs NOTIFY compIDsChanged)
    Q_PROPERTY(QStringList compIDsStr READ compIDsStr NOTIFY compIDsChanged)
    Q_PROPERTY(int selected READ selected WRITE setSelected NOTIFY selectedChanged)

public:
    KVXMAVLinkSystem(uint8_t id, QObject* parent);
    ~KVXMAVLinkSystem() override;

    quint8 id() const { return _id; }
    QmlObjectListModel* messages() const { return _messages; }
    const QList<int>& compIDs() const { return _compIDs; }
    const QStringList& compIDsStr() const { return _compIDsStr; }
    int selected() const { return _selected; }
    void setSelected(int selected);

    KVXMAVLinkMessage* findMessage(uint32_t id, uint8_t compId) const;
    KVXMAVLinkMessage* selectedMessage() const;
    void append(KVXMAVLinkMessage* message);
    // Deletes every message record; the components and the selected position stay.
    void deleteMessages();

signals:
    void compIDsChanged();
    void selectedChanged();

private:
    uint8_t _id = 0;
    QmlObjectListModel* _messages = nullptr; // child; owns its records through deleteMessages
    QList<int> _compIDs;
    QStringList _compIDsStr;
    int _selected = 0;
    // Every record by message id and component: each message the receive path parses looks here.
    QHash<quint32, KVXMAVLinkMessage*> _byKey;
};
