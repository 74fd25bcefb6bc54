#pragma once

// A scripted u-blox receiver: answers UBX configuration with ACK-ACK (or ACK-NAK for refused
// messages), takes CFG-VALSET only when it is a generation that knows it, moves its line speed
// as CFG-VALSET or CFG-PRT ask, and answers the MON-VER poll with its hardware and extension
// strings. It records every UBX message the host sent at its speed.

#include "GnssTestFrames.h"
#include "ReceiverModel.h"

#include <QtCore/QSet>

class UbxReceiverModel : public ReceiverModel
{
public:
    UbxReceiverModel();

    bool takesValset = true;
    QByteArray hardware = "00190000";
    QList<QByteArray> extensions { "FWVER=HPG 1.32", "PROTVER=27.31", "MOD=ZED-F9P" };
    // class << 8 | id of configuration messages answered with ACK-NAK; for CFG-MSG the class and
    // id of the message whose rate is set.
    QSet<uint16_t> refused;
    QSet<uint16_t> refusedRates;

    QList<gnsstest::UbxMessage> messages;

    QList<gnsstest::UbxMessage> messagesOf(uint8_t msgClass, uint8_t msgId) const;
    // Every key/value pair of every CFG-VALSET, in order.
    QList<gnsstest::ValsetPair> valsetPairs() const;
    // The value last written to a key, or -1.
    int64_t lastValue(uint32_t key) const;

    static QByteArray monVerPayload(const QByteArray& hardware, const QList<QByteArray>& extensions);

protected:
    void received(const QByteArray& bytes) override;

private:
    void _answer(const gnsstest::UbxMessage& message);
    void _ack(const gnsstest::UbxMessage& message, bool accepted);

    QByteArray _buffer;
};
