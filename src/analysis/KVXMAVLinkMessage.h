#pragma once

// One message type heard from one component of one system: the last message, its count and
// smoothed receive rate, the rate the vehicle reported for it and, while it is the inspector's
// selected message, its fields decoded from the dialect's message-info table.
//
// Threading: GUI thread only.

#include "QmlObjectListModel.h"
#include "mavlink_types.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>

class KVXMAVLinkMessageField;

class KVXMAVLinkMessage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quint32 id READ id CONSTANT)
    Q_PROPERTY(quint32 sysId READ sysId CONSTANT)
    Q_PROPERTY(quint32 compId READ compId CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(double actualRateHz READ actualRateHz NOTIFY actualRateHzChanged)
    Q_PROPERTY(qint32 targetRateHz READ targetRateHz NOTIFY targetRateHzChanged)
    Q_PROPERTY(quint64 count READ count NOTIFY countChanged)
    Q_PROPERTY(QmlObjectListModel* fields READ fields CONSTANT)
    Q_PROPERTY(bool fieldSelected READ fieldSelected NOTIFY fieldSelectedChanged)
    Q_PROPERTY(bool selected READ selected NOTIFY selectedChanged)

public:
    KVXMAVLinkMessage(const mavlink_message_t& message, QObject* parent);
    ~KVXMAVLinkMessage() override;

    quint32 id() const { return _message.msgid; }
    quint32 sysId() const { return _message.sysid; }
    quint32 compId() const { return _message.compid; }
    QString name() const { return _name; }
    double actualRateHz() const { return _actualRateHz; }
    qint32 targetRateHz() const { return _targetRateHz; }
    quint64 count() const { return _count; }
    QmlObjectListModel* fields() const { return _fields; }
    bool fieldSelected() const { return _fieldSelected; }
    bool selected() const { return _selected; }
    const mavlink_message_t& message() const { return _message; }

    void setSelected(bool selected);
    void setTargetRateHz(int32_t rateHz);
    void update(const mavlink_message_t& message);
    // Once a second: 0.8 of the last second's count plus 0.2 of the rate before.
    void updateFreq();
    void updateFieldSelection();

signals:
    void actualRateHzChanged();
    void targetRateHzChanged();
    void countChanged();
    void fieldSelectedChanged();
    void selectedChanged();

private:
    void _updateFields();

    mavlink_message_t _message;
    QString _name;
    double _actualRateHz = 0;
    int32_t _targetRateHz = 0;
    quint64 _count = 1;
    quint64 _lastCount = 0;
    QmlObjectListModel* _fields = nullptr; // child; the fields are children of this message
    bool _fieldSelected = false;
    bool _selected = false;
};
