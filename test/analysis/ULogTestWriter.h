/*
 * Appends ULog messages to one growing byte array; each call returns the writer, so a chain of
 * calls reads in file order. The named messages build a payload first and pass it to one framing
 * function, which puts the size and type in front; the key-value kinds share a further helper for
 * their common layout. The file header and raw bytes skip that framing. Order, duplicates and
 * content are not checked, so the caller decides whether the stream is valid.
 */
#pragma once

// Builds ULog byte streams for tests from the published message layout, including the malformed
// variants a writer in the field would never produce.

#include <QtCore/QByteArray>
#include <QtCore/QtEndian>

#include <cstdint>
#include <cstring>
#include <string>

class ULogTestWriter
{
public:
    QByteArray bytes;

    ULogTestWriter& fileHeader(uint64_t timestamp = 1000000, uint8_t version = 1)
    {
        bytes.append("ULog\x01\x12\x35", 7);
        bytes.append(char(version));
        // The argument's type sets the field width: eight bytes here, which brings the file header
        // to 7 + 1 + 8 = 16 bytes.
        appendLE(timestamp);
        return *this;
    }

    // The flag-bits message: compat byte 0, incompat byte 0, first appended offset.
    ULogTestWriter& flagBits(
        uint8_t compat0 = 0, uint8_t incompat0 = 0, uint64_t appendedOffset = 0, uint16_t msgSize = 40)
    {
        QByteArray payload(msgSize, '\0');
        // The offset ends at byte 24, so writing it into a shorter payload could run past the end.
        // Below 40 bytes the payload stays all zero and the other arguments have no effect.
        if (msgSize >= 40) {
            payload[0] = char(compat0);
            payload[8] = char(incompat0);
            qToLittleEndian(appendedOffset, payload.data() + 16);
        }
        return message('B', payload);
    }

    ULogTestWriter& format(const std::string& definition)
    {
        return message('F', QByteArray::fromStdString(definition));
    }

    ULogTestWriter& info(const std::string& key, const QByteArray& value) { return keyed('I', key, value); }
    ULogTestWriter& parameter(const std::string& key, const QByteArray& value) { return keyed('P', key, value); }
    ULogTestWriter& multiInfo(const std::string& key, const QByteArray& value, bool continued)
    {
        return keyed('M', key, value, char(continued ? 1 : 0));
    }
    ULogTestWriter& defaultParameter(const std::string& key, const QByteArray& value, uint8_t types)
    {
        return keyed('Q', key, value, char(types));
    }

    // The name has neither length nor terminator; it runs to the end of the message. Id 3 with the
    // name "ab" gives a payload of 1 + 2 + 2 = 5 bytes.
    ULogTestWriter& addLogged(uint16_t msgId, const std::string& name, uint8_t multiId = 0)
    {
        QByteArray payload;
        payload.append(char(multiId));
        appendLE(payload, msgId);
        payload.append(QByteArray::fromStdString(name));
        return message('A', payload);
    }

    // The id ties the sample to an earlier addLogged call with the same id. The sample's bytes are
    // taken as given and not compared with any format.
    ULogTestWriter& data(uint16_t msgId, const QByteArray& sample)
    {
        QByteArray payload;
        appendLE(payload, msgId);
        payload.append(sample);
        return message('D', payload);
    }

    ULogTestWriter& logged(char level, uint64_t timestamp, const std::string& text)
    {
        QByteArray payload;
        payload.append(level);
        appendLE(payload, timestamp);
        payload.append(QByteArray::fromStdString(text));
        return message('L', payload);
    }

    // Differs from logged in its type and in the two-byte tag between level and timestamp.
    ULogTestWriter& tagged(char level, uint16_t tag, uint64_t timestamp, const std::string& text)
    {
        QByteArray payload;
        payload.append(level);
        appendLE(payload, tag);
        appendLE(payload, timestamp);
        payload.append(QByteArray::fromStdString(text));
        return message('C', payload);
    }

    ULogTestWriter& sync() { return message('S', QByteArray("\x2F\x73\x13\x20\x25\x0C\xBB\x12", 8)); }

    ULogTestWriter& dropout(uint16_t durationMs)
    {
        QByteArray payload;
        appendLE(payload, durationMs);
        return message('O', payload);
    }

    // The size counts the payload alone, not the three bytes of size and type: a 5-byte payload
    // takes 8 bytes in the stream. The field has 16 bits, so a payload must not exceed 65535
    // bytes.
    ULogTestWriter& message(char type, const QByteArray& payload)
    {
        appendLE(uint16_t(payload.size()));
        bytes.append(type);
        bytes.append(payload);
        return *this;
    }

    ULogTestWriter& raw(const QByteArray& raw)
    {
        bytes.append(raw);
        return *this;
    }

    // T decides how many bytes come out. Callers building a sample name it, since a plain literal
    // such as 0 would otherwise be taken as an int and give four bytes where the format may want
    // another width.
    template <typename T> static QByteArray le(T value)
    {
        QByteArray out(int(sizeof(T)), '\0');
        std::memcpy(out.data(), &value, sizeof(T));
        return out;
    }

private:
    // A negative prefix means no byte before the key length. The key holds type and name in one
    // text, so "char[3] sys_name" has the length byte 16; the value has no length and fills the
    // rest of the message.
    ULogTestWriter& keyed(char type, const std::string& key, const QByteArray& value, int prefix = -1)
    {
        QByteArray payload;
        if (prefix >= 0) {
            payload.append(char(prefix));
        }
        payload.append(char(key.size()));
        payload.append(QByteArray::fromStdString(key));
        payload.append(value);
        return message(type, payload);
    }

    template <typename T> void appendLE(T value) { appendLE(bytes, value); }

    // Writes into a payload still being built, while the one-argument form writes straight to the
    // stream. Payloads need this one because their size goes out ahead of them.
    template <typename T> static void appendLE(QByteArray& out, T value) { out.append(le(value)); }
};
