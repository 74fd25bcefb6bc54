#pragma once

// Shared by the inspector tests: messages packed for any system and component, handed to an
// inspector as the receive path does, and the records it keeps.

#include "KVXMAVLinkMessage.h"
#include "KVXMAVLinkMessageField.h"
#include "KVXMAVLinkSystem.h"
#include "MAVLinkMessageMonitor.h"
#include "mavlink_wire.h"

#include <QtTest/QTest>

namespace InspectorTest {

// A message of system and component packed with a generated pack function.
template <typename... Fields, typename... Args>
mavlink_message_t pack(uint8_t systemId, uint8_t componentId,
    uint16_t (*packer)(uint8_t, uint8_t, uint8_t, mavlink_message_t*, Fields...), Args&&... args)
{
    mavlink_message_t message {};
    packer(systemId, componentId, 0, &message, std::forward<Args>(args)...);
    return message;
}

inline void receive(MAVLinkInspectorController& inspector, const mavlink_message_t& message)
{
    QVERIFY(QMetaObject::invokeMethod(
        &inspector, "_receiveMessage", Q_ARG(LinkInterface*, nullptr), Q_ARG(mavlink_message_t, message)));
}

inline void tick(MAVLinkInspectorController& inspector)
{
    QVERIFY(QMetaObject::invokeMethod(&inspector, "_refreshFrequency"));
}

inline KVXMAVLinkMessage* messageAt(const KVXMAVLinkSystem& system, int index)
{
    return system.messages()->objectAt<KVXMAVLinkMessage*>(index);
}

// Makes the record the system's selected message, as a click on its row does.
inline void select(KVXMAVLinkSystem& system, const KVXMAVLinkMessage* record)
{
    for (int i = 0; i < system.messages()->count(); i++) {
        if (messageAt(system, i) == record) {
            system.setSelected(i);
        }
    }
}

inline KVXMAVLinkMessageField* field(const KVXMAVLinkMessage& message, const QString& name)
{
    for (int i = 0; i < message.fields()->count(); i++) {
        auto* const candidate = message.fields()->objectAt<KVXMAVLinkMessageField*>(i);
        if (candidate->name() == name) {
            return candidate;
        }
    }
    return nullptr;
}

} // namespace InspectorTest
