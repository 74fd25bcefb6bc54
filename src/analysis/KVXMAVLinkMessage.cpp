/*
 * Decodes MAVLink payloads into one text and one plot number per field, and keeps the message's
 * count and smoothed rate. The constructor builds the field objects in the order of the dialect's
 * table, and _updateFields() later walks table and fields by the same index, so that order must
 * hold. update() stores every new copy but decodes it only while the message is selected;
 * setSelected() decodes the stored copy. From there the path is _updateFields(), decodeField() and
 * the reader for the field's C type, and the result goes to the field's updateValue().
 */
#include "KVXMAVLinkMessage.h"

#include "KVXLoggingCategory.h"
#include "KVXMAVLinkMessageField.h"
#include "mavlink_message_info.h"
#include "mavlink_wire.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>
#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <type_traits>

KVX_LOGGING_CATEGORY(MAVLinkMessageLog, "kvx.analyzeview.mavlinkmessage")

namespace {

constexpr uint32_t systemTimeMessageId = 2; // SYSTEM_TIME

QString typeText(mavlink_field_type_t type)
{
    switch (type) {
    case MAVLINK_TYPE_CHAR:
        return QStringLiteral("char");
    case MAVLINK_TYPE_UINT8_T:
        return QStringLiteral("uint8_t");
    case MAVLINK_TYPE_INT8_T:
        return QStringLiteral("int8_t");
    case MAVLINK_TYPE_UINT16_T:
        return QStringLiteral("uint16_t");
    case MAVLINK_TYPE_INT16_T:
        return QStringLiteral("int16_t");
    case MAVLINK_TYPE_UINT32_T:
        return QStringLiteral("uint32_t");
    case MAVLINK_TYPE_INT32_T:
        return QStringLiteral("int32_t");
    case MAVLINK_TYPE_UINT64_T:
        return QStringLiteral("uint64_t");
    case MAVLINK_TYPE_INT64_T:
        return QStringLiteral("int64_t");
    case MAVLINK_TYPE_FLOAT:
        return QStringLiteral("float");
    case MAVLINK_TYPE_DOUBLE:
        return QStringLiteral("double");
    }
    return QStringLiteral("?");
}

// Bytes per element, used by _updateFields() to check that a field lies within the payload. It
// must agree with the C type decodeField() picks for the same case, or that check would let reads
// run past the buffer.
int typeSize(mavlink_field_type_t type)
{
    switch (type) {
    case MAVLINK_TYPE_CHAR:
    case MAVLINK_TYPE_UINT8_T:
    case MAVLINK_TYPE_INT8_T:
        return 1;
    case MAVLINK_TYPE_UINT16_T:
    case MAVLINK_TYPE_INT16_T:
        return 2;
    case MAVLINK_TYPE_UINT32_T:
    case MAVLINK_TYPE_INT32_T:
    case MAVLINK_TYPE_FLOAT:
        return 4;
    case MAVLINK_TYPE_UINT64_T:
    case MAVLINK_TYPE_INT64_T:
    case MAVLINK_TYPE_DOUBLE:
        return 8;
    }
    return 1;
}

// One element read out of the payload: copied first, since the payload holds it unaligned.
template <typename T> T element(const uint8_t* payload, int offset, int index)
{
    T value;
    // Element 3 of a uint16_t array at offset 4 starts at 4 + 3 * 2 = 10. The bytes are taken in
    // host order, which fits MAVLink's little-endian payload on little-endian hosts.
    std::memcpy(&value, payload + offset + index * int(sizeof(T)), sizeof(T));
    return value;
}

struct Decoded {
    QString text;
    double plotValue = 0;
};

// Numbers are written with std::to_chars: the selected message is decoded for every copy that
// arrives, and this is several times quicker than QString::number with the same text ("%g" with
// six significant digits for floating point, as 'g' gives).
template <typename T> void appendNumber(QVarLengthArray<char, 128>& text, T value)
{
    // Large enough for each case, so result.ec needs no check: a 64-bit integer takes at most 20
    // characters, and six significant digits with sign and exponent take fewer.
    char buffer[32];
    std::to_chars_result result;
    if constexpr (std::is_floating_point_v<T>) {
        result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 6);
    } else {
        result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    }
    text.append(buffer, result.ptr - buffer);
}

template <typename T> Decoded decodeNumbers(const uint8_t* payload, const mavlink_field_info_t& info)
{
    const int elements = info.array_length == 0 ? 1 : info.array_length;
    QVarLengthArray<char, 128> text;
    for (int i = 0; i < elements; i++) {
        if (i > 0) {
            text.append(", ", 2);
        }
        appendNumber(text, element<T>(payload, info.wire_offset, i));
    }
    // A chart gets the first element only: {3, 5, 7} reads "3, 5, 7" and plots 3. 64-bit integers
    // above 2^53 may be rounded in the double, but not in the text.
    return { QString::fromLatin1(text.constData(), text.size()), double(element<T>(payload, info.wire_offset, 0)) };
}

// Characters up to the first NUL, at most the array's length: a text that fills its field has no
// terminator, and all of it is shown.
Decoded decodeChars(const uint8_t* payload, const mavlink_field_info_t& info)
{
    const char* const start = reinterpret_cast<const char*>(payload + info.wire_offset);
    if (info.array_length == 0) {
        return { QString(QChar::fromLatin1(*start)), 0 };
    }
    const void* const nul = std::memchr(start, 0, info.array_length);
    const qsizetype length = nul ? static_cast<const char*>(nul) - start : info.array_length;
    return { QString::fromUtf8(start, length), 0 };
}

Decoded decodeField(const uint8_t* payload, uint32_t messageId, const mavlink_field_info_t& info)
{
    const bool single = info.array_length == 0;
    switch (info.type) {
    case MAVLINK_TYPE_CHAR:
        return decodeChars(payload, info);
    case MAVLINK_TYPE_UINT8_T:
        return decodeNumbers<uint8_t>(payload, info);
    case MAVLINK_TYPE_INT8_T:
        return decodeNumbers<int8_t>(payload, info);
    case MAVLINK_TYPE_UINT16_T:
        return decodeNumbers<uint16_t>(payload, info);
    case MAVLINK_TYPE_INT16_T:
        return decodeNumbers<int16_t>(payload, info);
    case MAVLINK_TYPE_INT32_T:
        return decodeNumbers<int32_t>(payload, info);
    case MAVLINK_TYPE_UINT32_T:
        // The text becomes a clock time while the plot keeps the raw number: 3661000 reads
        // "01:01:01" and plots 3661000.
        if (single && messageId == systemTimeMessageId) {
            const uint32_t msecs = element<uint32_t>(payload, info.wire_offset, 0);
            return { QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc()).toString(QStringLiteral("HH:mm:ss")),
                double(msecs) };
        }
        return decodeNumbers<uint32_t>(payload, info);
    case MAVLINK_TYPE_UINT64_T:
        if (single && messageId == systemTimeMessageId) {
            const uint64_t usecs = element<uint64_t>(payload, info.wire_offset, 0);
            // Qt counts in milliseconds, hence the division, whose result always fits qint64.
            return { QDateTime::fromMSecsSinceEpoch(qint64(usecs / 1000), QTimeZone::utc())
                         .toString(QStringLiteral("yyyy MM dd HH:mm:ss")),
                double(usecs) };
        }
        return decodeNumbers<uint64_t>(payload, info);
    case MAVLINK_TYPE_INT64_T:
        return decodeNumbers<int64_t>(payload, info);
    case MAVLINK_TYPE_FLOAT:
        return decodeNumbers<float>(payload, info);
    case MAVLINK_TYPE_DOUBLE:
        return decodeNumbers<double>(payload, info);
    }
    return {};
}

} // namespace

// The field values stay empty until the first decode, which comes with selection. The message
// passed in is already counted, as _count starts at 1.
KVXMAVLinkMessage::KVXMAVLinkMessage(const mavlink_message_t& message, QObject* parent)
    : QObject(parent)
    , _message(message)
    , _fields(new QmlObjectListModel(this))
{
    const mavlink_message_info_t* const info = mavlink_get_message_info(message.msgid);
    if (!info) {
        qCWarning(MAVLinkMessageLog).noquote()
            << QStringLiteral("KVXMAVLinkMessage NULL msgInfo msgid(%1)").arg(message.msgid);
        return;
    }
    _name = QString::fromLatin1(info->name);
    for (int i = 0; i < info->num_fields; i++) {
        const mavlink_field_info_t& field = info->fields[i];
        _fields->append(new KVXMAVLinkMessageField(*this, QString::fromLatin1(field.name), typeText(field.type)));
    }
}

KVXMAVLinkMessage::~KVXMAVLinkMessage()
{
    // The fields go first, while this message still answers their charts' questions.
    _fields->clear();
    // Left to the QObject destructor, the fields would go after _name and the other members, yet a
    // field's destructor calls its chart, and label() reads the name through this message.
    qDeleteAll(findChildren<KVXMAVLinkMessageField*>(Qt::FindDirectChildrenOnly));
}

void KVXMAVLinkMessage::setSelected(bool selected)
{
    if (_selected != selected) {
        _selected = selected;
        // Copies that arrived while unselected were stored without decoding, so the fields are
        // brought up to date before the signal goes out. This also runs on deselection.
        _updateFields();
        emit selectedChanged();
    }
}

void KVXMAVLinkMessage::setTargetRateHz(int32_t rateHz)
{
    if (_targetRateHz != rateHz) {
        _targetRateHz = rateHz;
        emit targetRateHzChanged();
    }
}

void KVXMAVLinkMessage::update(const mavlink_message_t& message)
{
    _count++;
    _message = message;
    if (_selected) {
        _updateFields();
    }
    emit countChanged();
}

void KVXMAVLinkMessage::updateFreq()
{
    // The difference is a rate in Hz only if calls come one second apart. With a steady 10
    // messages a second the value goes from 0 to 8, 9.6 and 9.92; when they stop, it falls to a
    // fifth with each call.
    const double rate = 0.8 * double(_count - _lastCount) + 0.2 * _actualRateHz;
    _lastCount = _count;
    if (rate != _actualRateHz) {
        _actualRateHz = rate;
        emit actualRateHzChanged();
    }
}

void KVXMAVLinkMessage::updateFieldSelection()
{
    bool selected = false;
    for (int i = 0; i < _fields->count(); i++) {
        // True once at least one field has a series; the fields call this method after gaining or
        // losing theirs.
        selected = selected || _fields->objectAt<KVXMAVLinkMessageField*>(i)->series();
    }
    if (_fieldSelected != selected) {
        _fieldSelected = selected;
        emit fieldSelectedChanged();
    }
}

void KVXMAVLinkMessage::_updateFields()
{
    const mavlink_message_info_t* const info = mavlink_get_message_info(_message.msgid);
    if (!info) {
        qCWarning(MAVLinkMessageLog) << "KVXMAVLinkMessage::update NULL msgInfo msgid" << _message.msgid;
        return;
    }
    // Rows and table entries are paired by index below, so a differing count would put values in
    // the wrong fields or reach past the list.
    if (info->num_fields != _fields->count()) {
        qCWarning(MAVLinkMessageLog) << "KVXMAVLinkMessage::update msgInfo field count mismatch msgid"
                                     << _message.msgid;
        return;
    }
    // A MAVLink 2 payload arrives with its trailing zeros cut: decoding reads a zero-filled copy of
    // the message's full length, so no field reads past what was received.
    uint8_t payload[MAVLINK_MAX_PAYLOAD_LEN] = {};
    std::memcpy(payload, _MAV_PAYLOAD(&_message), std::min<size_t>(_message.len, sizeof(payload)));
    for (int i = 0; i < info->num_fields; i++) {
        const mavlink_field_info_t& fieldInfo = info->fields[i];
        // std::max is needed since a single value has length 0 and would otherwise count as no
        // bytes. In a 255-byte buffer a float[4] at offset 240 would end at 256, so it is skipped
        // and keeps its former text.
        if (fieldInfo.wire_offset + typeSize(fieldInfo.type) * std::max(1, int(fieldInfo.array_length))
            > int(sizeof(payload))) {
            continue;
        }
        auto* const field = _fields->objectAt<KVXMAVLinkMessageField*>(i);
        // Text decodes to a plot value of 0, so a chart would have nothing to draw from it.
        if (fieldInfo.type == MAVLINK_TYPE_CHAR) {
            field->setSelectable(false);
        }
        const Decoded decoded = decodeField(payload, _message.msgid, fieldInfo);
        field->updateValue(decoded.text, decoded.plotValue);
    }
}
