/*
 * Cuts whole UBX frames out of the host's bytes, records each message and answers it at once.
 * Bytes enter through received, which hands each message to _answer; that sends the MON-VER
 * strings or an acknowledgement, and may change baud, the model's line speed. The queries at the
 * end read the recorded messages, so a CFG-VALSET that was refused or left unanswered counts there
 * too.
 */
#include "UbxReceiverModel.h"

using namespace gnsstest;

UbxReceiverModel::UbxReceiverModel()
{
    baud = 9600;
}

QByteArray UbxReceiverModel::monVerPayload(const QByteArray& hardware, const QList<QByteArray>& extensions)
{
    // Fixed-width fields, padded with zeros and cut when too long: 30 + 10 bytes, then 30 for each
    // extension, so three extensions make 130 bytes.
    QByteArray payload = QByteArray("ROM SPG 5.10").leftJustified(30, '\0', true);
    payload.append(hardware.leftJustified(10, '\0', true));
    for (const QByteArray& extension : extensions) {
        payload.append(extension.leftJustified(30, '\0', true));
    }
    return payload;
}

void UbxReceiverModel::received(const QByteArray& bytes)
{
    _buffer.append(bytes);
    const QList<UbxMessage> found = ubxFramesIn(_buffer);
    if (found.isEmpty()) {
        return;
    }
    // Frames are complete once found; keep only the bytes after the last one.
    QByteArray last = ubxFrame(found.last().msgClass, found.last().msgId, found.last().payload);
    // The search runs from the back because the host may have sent an identical frame earlier in
    // the same buffer.
    _buffer.remove(0, _buffer.lastIndexOf(last) + last.size());
    for (const UbxMessage& message : found) {
        messages.append(message);
        _answer(message);
    }
}

void UbxReceiverModel::_ack(const UbxMessage& message, bool accepted)
{
    QByteArray payload;
    payload.append(char(message.msgClass)).append(char(message.msgId));
    send(ubxFrame(0x05, accepted ? 0x01 : 0x00, payload));
}

void UbxReceiverModel::_answer(const UbxMessage& message)
{
    const uint16_t id = uint16_t(message.msgClass << 8 | message.msgId);
    if (id == 0x0A04) {
        send(ubxFrame(0x0A, 0x04, monVerPayload(hardware, extensions)));
        return;
    }
    if (message.msgClass != 0x06) {
        return;
    }
    if (id == 0x068A) {
        if (!takesValset) {
            return; // older generations do not know the message and stay silent
        }
        _ack(message, !refused.contains(id));
        for (const ValsetPair& pair : gnsstest::valsetPairs(message.payload)) {
            if (pair.key == 0x40520001) {
                baud = uint32_t(pair.value);
            }
        }
        return;
    }
    if (id == 0x0601 && message.payload.size() >= 2) {
        // A payload starting 0x01 0x07 gives 0x0107, which is looked up in refusedRates; refused
        // is not consulted here.
        const uint16_t rated = uint16_t(uint8_t(message.payload[0]) << 8 | uint8_t(message.payload[1]));
        _ack(message, !refusedRates.contains(rated));
        return;
    }
    _ack(message, !refused.contains(id));
    if (id == 0x0600 && message.payload.size() >= 12 && !refused.contains(id)) {
        // The rate is the four bytes at offset 8, hence the minimum of 12; a shorter CFG-PRT is
        // answered without a speed change.
        baud = getU32(message.payload, 8);
    }
}

QList<UbxMessage> UbxReceiverModel::messagesOf(uint8_t msgClass, uint8_t msgId) const
{
    QList<UbxMessage> result;
    for (const UbxMessage& message : messages) {
        if (message.msgClass == msgClass && message.msgId == msgId) {
            result.append(message);
        }
    }
    return result;
}

QList<ValsetPair> UbxReceiverModel::valsetPairs() const
{
    QList<ValsetPair> pairs;
    for (const UbxMessage& message : messagesOf(0x06, 0x8A)) {
        pairs.append(gnsstest::valsetPairs(message.payload));
    }
    return pairs;
}

int64_t UbxReceiverModel::lastValue(uint32_t key) const
{
    int64_t value = -1;
    for (const ValsetPair& pair : valsetPairs()) {
        if (pair.key == key) {
            value = int64_t(pair.value);
        }
    }
    return value;
}
