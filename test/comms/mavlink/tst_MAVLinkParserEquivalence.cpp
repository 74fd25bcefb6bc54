// The per-byte parser against a plain reference model of the framing rules: byte-wise checksum,
// linear table search, whole-record copy-out. Fed recorded streams, injected faults and synthetic
// frames, both must agree after every byte: results, channel status, status copy and, for every
// good frame, the message a decoder may read. Guards the speed-ups of the wire layer.

#include "MAVLinkTestHelpers.h"
#include "msgs/heartbeat.h"

#include <QtCore/QFile>
#include <QtTest/QtTest>

#include <random>

using namespace MAVLinkTestHelpers;

namespace {
// Index of the global channel under test. Tests that go through the library's channel tables reset
// this one first; frameCharMatchesReference works on records of its own instead.
constexpr uint8_t kChan = 11;

// Everything the reference model remembers between bytes, kept apart from the library's global
// channel so that neither parser can disturb the other. The signing record and stream table take
// part only once a test points status.signing and status.signing_streams at them. Those pointers
// then refer into this very object, so it must not be copied or moved afterwards.
struct RefChannel {
    mavlink_status_t status {};
    mavlink_message_t rx {};
    mavlink_signing_record_t signing {};
    mavlink_signing_stream_table_t streams {};
};

// Walks the table from the front and returns the first match, or null for an id the table does not
// hold. Callers must handle null: the checksum then uses a CRC extra of 0 and no zero-fill takes
// place.
const mavlink_message_table_entry_t* refEntry(uint32_t msgid)
{
    for (const auto& entry : mavlink_message_table) {
        if (entry.msgid == msgid) {
            return &entry;
        }
    }
    return nullptr;
}

uint8_t* refPayload(mavlink_message_t* msg)
{
    return reinterpret_cast<uint8_t*>(msg->payload64);
}

// The framing rules one by one, in the plainest form.
uint8_t refFrameChar(RefChannel& ch, uint8_t c, mavlink_message_t* out, mavlink_status_t* outStatus)
{
    // Both are references into the channel, so each assignment below is kept for the next byte.
    mavlink_status_t& s = ch.status;
    mavlink_message_t& m = ch.rx;
    // Read before the switch, so a start byte that changes the flag affects only the bytes after
    // it. The flag stays fixed for the rest of the frame.
    const bool v1 = s.flags & MAVLINK_STATUS_FLAG_IN_MAVLINK1;
    // Dereferences s.signing without a check, so both uses test s.signing first. A record without
    // a callback accepts no unsigned frame.
    auto accept = [&s](uint32_t msgid) {
        return s.signing->accept_unsigned_callback && s.signing->accept_unsigned_callback(&s, msgid);
    };
    // The result belongs to one byte only: whatever the previous byte reported is cleared here,
    // and only the states that end a checksum or a signature set it again.
    s.msg_received = MAVLINK_FRAMING_INCOMPLETE;
    bool copy = false;
    switch (s.parse_state) {
    case MAVLINK_PARSE_STATE_UNINIT:
    case MAVLINK_PARSE_STATE_IDLE:
        if (c == MAVLINK_STX || c == MAVLINK_STX_MAVLINK1) {
            s.parse_state = MAVLINK_PARSE_STATE_GOT_STX;
            m.len = 0;
            m.magic = c;
            s.flags = (c == MAVLINK_STX) ? uint8_t(s.flags & ~MAVLINK_STATUS_FLAG_IN_MAVLINK1)
                                         : uint8_t(s.flags | MAVLINK_STATUS_FLAG_IN_MAVLINK1);
            // The checksum is seeded here and first fed with the length byte, so the start byte
            // itself is not covered by it.
            m.checksum = 0xFFFF;
        }
        break;
    case MAVLINK_PARSE_STATE_GOT_STX:
        m.len = c;
        s.packet_idx = 0;
        mavlink_crc_accumulate(c, &m.checksum);
        // MAVLink 1 has no flag bytes. Jumping to GOT_COMPAT_FLAGS makes the next byte the
        // sequence number. The flags must be zeroed because the record still holds the previous
        // frame's values, and a leftover signed flag would make this frame wait for a signature.
        if (v1) {
            m.incompat_flags = 0;
            m.compat_flags = 0;
            s.parse_state = MAVLINK_PARSE_STATE_GOT_COMPAT_FLAGS;
        } else {
            s.parse_state = MAVLINK_PARSE_STATE_GOT_LENGTH;
        }
        break;
    case MAVLINK_PARSE_STATE_GOT_LENGTH:
        m.incompat_flags = c;
        // A flag outside the mask ends the frame at once, with no result but INCOMPLETE; the error
        // shows only in the drop count of this byte's status copy. The rejected byte is not looked
        // at again as a start byte, so a frame beginning with it is not recognised.
        if (c & ~MAVLINK_IFLAG_MASK) {
            s.parse_error++;
            s.parse_state = MAVLINK_PARSE_STATE_IDLE;
            break;
        }
        mavlink_crc_accumulate(c, &m.checksum);
        s.parse_state = MAVLINK_PARSE_STATE_GOT_INCOMPAT_FLAGS;
        break;
    case MAVLINK_PARSE_STATE_GOT_INCOMPAT_FLAGS:
        m.compat_flags = c;
        mavlink_crc_accumulate(c, &m.checksum);
        s.parse_state = MAVLINK_PARSE_STATE_GOT_COMPAT_FLAGS;
        break;
    case MAVLINK_PARSE_STATE_GOT_COMPAT_FLAGS:
        m.seq = c;
        mavlink_crc_accumulate(c, &m.checksum);
        s.parse_state = MAVLINK_PARSE_STATE_GOT_SEQ;
        break;
    case MAVLINK_PARSE_STATE_GOT_SEQ:
        m.sysid = c;
        mavlink_crc_accumulate(c, &m.checksum);
        s.parse_state = MAVLINK_PARSE_STATE_GOT_SYSID;
        break;
    case MAVLINK_PARSE_STATE_GOT_SYSID:
        m.compid = c;
        mavlink_crc_accumulate(c, &m.checksum);
        s.parse_state = MAVLINK_PARSE_STATE_GOT_COMPID;
        break;
    case MAVLINK_PARSE_STATE_GOT_COMPID:
        // Assigned, not or-ed, which clears the upper id bytes of the previous frame. The two
        // MAVLink 2 states below then add bits 8 to 23.
        m.msgid = c;
        mavlink_crc_accumulate(c, &m.checksum);
        if (v1) {
            // An empty payload must skip the payload state, since that state stores a byte before
            // it tests for the end. With a length of 0 it would take the first checksum byte as
            // payload and step past the end test.
            s.parse_state = m.len ? MAVLINK_PARSE_STATE_GOT_MSGID3 : MAVLINK_PARSE_STATE_GOT_PAYLOAD;
        } else {
            s.parse_state = MAVLINK_PARSE_STATE_GOT_MSGID1;
        }
        break;
    case MAVLINK_PARSE_STATE_GOT_MSGID1:
        m.msgid |= uint32_t(c) << 8;
        mavlink_crc_accumulate(c, &m.checksum);
        s.parse_state = MAVLINK_PARSE_STATE_GOT_MSGID2;
        break;
    case MAVLINK_PARSE_STATE_GOT_MSGID2:
        m.msgid |= uint32_t(c) << 16;
        mavlink_crc_accumulate(c, &m.checksum);
        s.parse_state = m.len ? MAVLINK_PARSE_STATE_GOT_MSGID3 : MAVLINK_PARSE_STATE_GOT_PAYLOAD;
        break;
    case MAVLINK_PARSE_STATE_GOT_MSGID3:
        // The length is a single byte, so at most 255 bytes are stored. The index stays at the
        // payload length afterwards, which the zero-fill below relies on.
        refPayload(&m)[s.packet_idx++] = c;
        mavlink_crc_accumulate(c, &m.checksum);
        if (s.packet_idx == m.len) {
            s.parse_state = MAVLINK_PARSE_STATE_GOT_PAYLOAD;
        }
        break;
    case MAVLINK_PARSE_STATE_GOT_PAYLOAD: {
        const mavlink_message_table_entry_t* e = refEntry(m.msgid);
        // The CRC extra goes in after the last payload byte, when the first checksum byte has
        // already arrived. An unknown id counts as extra 0, so a frame with such an id passes if
        // its sender used 0 and fails with other values such as 77.
        mavlink_crc_accumulate(e ? e->crc_extra : 0, &m.checksum);
        s.parse_state = (c == (m.checksum & 0xFF)) ? MAVLINK_PARSE_STATE_GOT_CRC1 : MAVLINK_PARSE_STATE_GOT_BAD_CRC1;
        m.ck[0] = c;
        // Clears what an earlier, longer frame left in the record, so that fields cut from the end
        // read as zero. A heartbeat sent with 2 of its 9 payload bytes gets bytes 2 to 8 cleared.
        // A payload at or above max_len is left as it came.
        if (e && s.packet_idx < e->max_len) {
            std::memset(refPayload(&m) + s.packet_idx, 0, e->max_len - s.packet_idx);
        }
        break;
    }
    case MAVLINK_PARSE_STATE_GOT_CRC1:
    case MAVLINK_PARSE_STATE_GOT_BAD_CRC1:
        // Must run before parse_state is overwritten, because the state carries the verdict on the
        // first checksum byte. After GOT_BAD_CRC1 the frame is bad whatever the second byte is.
        s.msg_received = (s.parse_state == MAVLINK_PARSE_STATE_GOT_BAD_CRC1 || c != (m.checksum >> 8))
            ? MAVLINK_FRAMING_BAD_CRC
            : MAVLINK_FRAMING_OK;
        m.ck[1] = c;
        // A good checksum is held back as INCOMPLETE until the signature is in, whereas a bad one
        // is reported at this byte. The state is SIGNATURE_WAIT either way: a caller that goes on
        // feeding this function collects the signature bytes, while refParseByte drops the frame
        // and returns to idle.
        if (m.incompat_flags & MAVLINK_IFLAG_SIGNED) {
            s.parse_state = MAVLINK_PARSE_STATE_SIGNATURE_WAIT;
            s.signature_wait = MAVLINK_SIGNATURE_BLOCK_LEN;
            if (s.msg_received == MAVLINK_FRAMING_OK) {
                s.msg_received = MAVLINK_FRAMING_INCOMPLETE;
            }
        } else {
            // On a channel with a signing record, an unsigned frame with a good checksum still
            // needs the callback's consent. Without a record, the checksum alone decides.
            if (s.signing && s.msg_received == MAVLINK_FRAMING_OK && !accept(m.msgid)) {
                s.msg_received = MAVLINK_FRAMING_BAD_SIGNATURE;
            }
            s.parse_state = MAVLINK_PARSE_STATE_IDLE;
            copy = true;
        }
        break;
    case MAVLINK_PARSE_STATE_SIGNATURE_WAIT:
        // The countdown gives the index: it starts at the block length, so the first byte lands at
        // 0 and the last, with one byte to go, at the block length minus 1.
        m.signature[MAVLINK_SIGNATURE_BLOCK_LEN - s.signature_wait] = c;
        if (--s.signature_wait == 0) {
            // The record still holds the computed checksum, so the received bytes can be compared
            // again here. A frame that already failed never reaches the signature check and so
            // leaves the timestamp and the stream table alone.
            if (uint16_t(m.ck[0] | (m.ck[1] << 8)) != m.checksum) {
                s.msg_received = MAVLINK_FRAMING_BAD_CRC;
            } else {
                // This check is called from the library and not modelled. It works on the
                // reference's own record and stream table, which lets the tests compare the
                // resulting signing state with the channel's.
                bool ok = mavlink_check_signature(s.signing, s.signing_streams, &m);
                if (!ok && s.signing && accept(m.msgid)) {
                    ok = true;
                }
                s.msg_received = ok ? MAVLINK_FRAMING_OK : MAVLINK_FRAMING_BAD_SIGNATURE;
            }
            s.parse_state = MAVLINK_PARSE_STATE_IDLE;
            copy = true;
        }
        break;
    }
    // The record is handed out at the end of a frame, good or bad. It has to come before the
    // writes to the same output below, which it would otherwise undo.
    if (copy && out) {
        std::memcpy(out, &m, sizeof(m));
    }
    if (s.msg_received == MAVLINK_FRAMING_OK) {
        s.current_rx_seq = m.seq;
        // The first good frame wipes the drop count gathered before it; once the success count is
        // above zero the drop count is kept.
        if (s.packet_rx_success_count == 0) {
            s.packet_rx_drop_count = 0;
        }
        s.packet_rx_success_count++;
    }
    // The length is written on every byte, so in mid-frame the output mixes the new frame's length
    // with the contents of the last finished one. On a bad checksum the output carries the
    // received value in place of the computed one.
    if (out) {
        out->len = m.len;
        if (s.msg_received == MAVLINK_FRAMING_BAD_CRC) {
            out->checksum = uint16_t(m.ck[0] | (m.ck[1] << 8));
        }
    }
    // Only these six fields are written. The sequence is the one expected next, wrapping from 255
    // to 0, and the drop count is the number of errors since the last byte, not the channel's own
    // drop count.
    if (outStatus) {
        outStatus->parse_state = s.parse_state;
        outStatus->packet_idx = s.packet_idx;
        outStatus->current_rx_seq = uint8_t(s.current_rx_seq + 1);
        outStatus->packet_rx_success_count = s.packet_rx_success_count;
        outStatus->packet_rx_drop_count = s.parse_error;
        outStatus->flags = s.flags;
    }
    // Cleared whether or not a status copy was asked for, so an error shows up in one status copy
    // at most.
    s.parse_error = 0;
    return s.msg_received;
}

// Reduces the frame result to 1 for a good frame and 0 for everything else, and prepares the
// channel for the next frame after a bad one.
uint8_t refParseByte(RefChannel& ch, uint8_t c, mavlink_message_t* out, mavlink_status_t* outStatus)
{
    const uint8_t result = refFrameChar(ch, c, out, outStatus);
    if (result == MAVLINK_FRAMING_OK) {
        return 1;
    }
    if (result == MAVLINK_FRAMING_BAD_CRC || result == MAVLINK_FRAMING_BAD_SIGNATURE) {
        // Raised after refFrameChar has cleared the counter, so a bad frame is reported in the
        // status copy of the byte that follows it.
        ch.status.parse_error++;
        ch.status.msg_received = MAVLINK_FRAMING_INCOMPLETE;
        ch.status.parse_state = MAVLINK_PARSE_STATE_IDLE;
        // Only a bad checksum leaves the frame's end in doubt.
        if (c == MAVLINK_STX && result == MAVLINK_FRAMING_BAD_CRC) {
            // Repeats what the idle state does with a MAVLink 2 start byte, so the byte that ended
            // a bad frame can open the next one. A MAVLink 1 start byte in this place is not taken
            // up.
            ch.status.parse_state = MAVLINK_PARSE_STATE_GOT_STX;
            ch.status.flags &= uint8_t(~MAVLINK_STATUS_FLAG_IN_MAVLINK1);
            ch.rx.magic = MAVLINK_STX;
            ch.rx.len = 0;
            ch.rx.checksum = 0xFFFF;
        }
    }
    return 0;
}

// Lets unsigned frames with id 109, RADIO_STATUS, through on a signing channel and refuses the
// others. Both parsers use it, as the reference copies the channel's record.
bool acceptRadioStatus(const mavlink_status_t*, uint32_t msgid)
{
    return msgid == 109;
}

// Every status field the parser keeps, apart from the signing pointers that differ by design.
QString statusText(const mavlink_status_t& s)
{
    // Not only a failure text: some tests compare two channels through this string, so a field
    // left out here is left out of those comparisons.
    return QStringLiteral("rx %1 ov %2 err %3 state %4 idx %5 rxseq %6 txseq %7 ok %8 drop %9 flags %10 sigwait %11")
        .arg(s.msg_received)
        .arg(s.buffer_overrun)
        .arg(s.parse_error)
        .arg(int(s.parse_state))
        .arg(s.packet_idx)
        .arg(s.current_rx_seq)
        .arg(s.current_tx_seq)
        .arg(s.packet_rx_success_count)
        .arg(s.packet_rx_drop_count)
        .arg(s.flags)
        .arg(s.signature_wait);
}

// Compares the same eleven fields as statusText without building strings, since it runs after
// every byte. The two lists must stay equal: frameCharMatchesReference reports a mismatch by
// comparing the texts, which would pass if the differing field were not in them.
bool sameStatus(const mavlink_status_t& a, const mavlink_status_t& b)
{
    return a.msg_received == b.msg_received && a.buffer_overrun == b.buffer_overrun && a.parse_error == b.parse_error
        && a.parse_state == b.parse_state && a.packet_idx == b.packet_idx && a.current_rx_seq == b.current_rx_seq
        && a.current_tx_seq == b.current_tx_seq && a.packet_rx_success_count == b.packet_rx_success_count
        && a.packet_rx_drop_count == b.packet_rx_drop_count && a.flags == b.flags
        && a.signature_wait == b.signature_wait;
}

// The six fields a status copy receives.
bool sameStatusCopy(const mavlink_status_t& a, const mavlink_status_t& b)
{
    return a.parse_state == b.parse_state && a.packet_idx == b.packet_idx && a.current_rx_seq == b.current_rx_seq
        && a.packet_rx_success_count == b.packet_rx_success_count && a.packet_rx_drop_count == b.packet_rx_drop_count
        && a.flags == b.flags;
}

QString statusCopyText(const mavlink_status_t& s)
{
    return QStringLiteral("state %1 idx %2 rxseq %3 ok %4 drop %5 flags %6")
        .arg(int(s.parse_state))
        .arg(s.packet_idx)
        .arg(s.current_rx_seq)
        .arg(s.packet_rx_success_count)
        .arg(s.packet_rx_drop_count)
        .arg(s.flags);
}

// What a reader of a good frame may look at: the header, the payload up to the longer of the
// wire length and the message's full length (zero-filled), the checksum bytes and the signature.
QByteArray readableMessage(const mavlink_message_t& m)
{
    const mavlink_message_table_entry_t* e = refEntry(m.msgid);
    // Bytes beyond this length may hold remains of earlier frames and may differ between the
    // parsers, so comparing whole records would give false alarms. A heartbeat sent with 2 bytes
    // is compared over all 9, an unknown id over its wire length only.
    const int payloadLength = qMax(int(m.len), e ? int(e->max_len) : 0);
    QByteArray bytes;
    bytes += QByteArray::number(m.checksum) + ' ' + QByteArray::number(m.magic) + ' ' + QByteArray::number(m.len) + ' '
        + QByteArray::number(m.incompat_flags) + ' ' + QByteArray::number(m.compat_flags) + ' '
        + QByteArray::number(m.seq) + ' ' + QByteArray::number(m.sysid) + ' ' + QByteArray::number(m.compid) + ' '
        + QByteArray::number(m.msgid) + ' ';
    bytes += QByteArray(_MAV_PAYLOAD(&m), payloadLength).toHex();
    bytes += ' ' + QByteArray(reinterpret_cast<const char*>(m.ck), 2).toHex();
    // Without the signed flag the signature bytes are whatever the record held before, so they are
    // left out.
    if (m.incompat_flags & MAVLINK_IFLAG_SIGNED) {
        bytes += ' ' + QByteArray(reinterpret_cast<const char*>(m.signature), MAVLINK_SIGNATURE_BLOCK_LEN).toHex();
    }
    return bytes;
}

QByteArray readStream(const char* name, int maxBytes)
{
    QFile file(QStringLiteral(KVX_TESTDATA_DIR "/mavlink/") + QLatin1String(name));
    // A file that cannot be opened gives an empty array, not an error. A row built from such a
    // stream alone then stops at the test's check for more than 1000 bytes.
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    // The limit is in bytes and takes no account of frames, so the stream may end in the middle of
    // one.
    return file.read(maxBytes);
}

// The length is written as one byte, so the payload must not exceed 255 bytes. System and
// component id are both 1.
QByteArray rawFrameV1(uint8_t msgid, const QByteArray& payload, uint8_t crcExtra, uint8_t seq)
{
    QByteArray f;
    f.append(char(MAVLINK_STX_MAVLINK1));
    f.append(char(payload.size()));
    f.append(char(seq));
    f.append(char(1));
    f.append(char(1));
    f.append(char(msgid));
    f.append(payload);
    // Skips the start byte, as the parser does. With a 9-byte payload the array holds 15 bytes
    // here, 14 of them go into the checksum, and the finished frame has 17. The low checksum byte
    // is sent first.
    uint16_t crc = mavlink_crc_calculate(reinterpret_cast<const uint8_t*>(f.constData()) + 1, size_t(f.size() - 1));
    mavlink_crc_accumulate(crcExtra, &crc);
    f.append(char(crc & 0xFF));
    f.append(char(crc >> 8));
    return f;
}

// Frames the recordings do not hold: MAVLink 1, short and over-long payloads, empty payloads,
// unknown ids, wrong CRC extras, unknown flags and signed frames with made-up signatures.
QByteArray syntheticFrames(std::mt19937& rng, int count)
{
    QByteArray out;
    auto byte = [&rng] { return char(rng() & 0xFF); };
    for (int i = 0; i < count; ++i) {
        // Each draw moves the shared generator on, so adding or removing one changes the frames
        // that follow and the fault positions drawn from the same generator later.
        const auto& entry = mavlink_message_table[rng() % MAVLINK_MESSAGE_COUNT];
        const int kind = int(rng() % 8);
        int len = int(entry.max_len);
        if (kind == 1) {
            len = int(rng() % (entry.max_len + 1u));
        } else if (kind == 2) {
            // Gives lengths from max_len up to 255, the most a length byte can say. For a max_len
            // of 9 the remainder runs from 0 to 246, so the length runs from 9 to 255.
            len = int(entry.max_len + rng() % (256u - entry.max_len));
        }
        QByteArray payload;
        for (int k = 0; k < len; ++k) {
            // About one byte in three is forced to zero, so payloads often end in zeros, where
            // sent bytes and zero-filled ones look alike.
            payload.append((rng() % 3) ? byte() : '\0');
        }
        // The random extra can hit the right value by chance. That does no harm, because the tests
        // ask for agreement with the reference and not for a fixed verdict per frame.
        const uint8_t crcExtra = (kind == 3) ? uint8_t(rng()) : entry.crc_extra;
        const uint8_t seq = uint8_t(i);
        // A MAVLink 1 id is a single byte. For larger ids this kind falls through to the last
        // branch and becomes an ordinary MAVLink 2 frame.
        if (kind == 4 && entry.msgid < 256) {
            out += rawFrameV1(uint8_t(entry.msgid), payload.left(entry.min_len), crcExtra, seq);
        } else if (kind == 5) {
            // Ids from 0xF000 to 0xF0FF. About half use an extra of 0, which the parser accepts
            // for ids outside its table; the others get a random extra.
            out += rawFrameV2(0x00F000 + (rng() % 0x100), payload, (rng() & 1) ? 0 : uint8_t(rng()), 0, seq);
        } else if (kind == 6) {
            QByteArray f = rawFrameV2(entry.msgid, payload, crcExtra, MAVLINK_IFLAG_SIGNED, seq);
            for (int k = 0; k < MAVLINK_SIGNATURE_BLOCK_LEN; ++k) {
                f.append(byte());
            }
            out += f;
        } else if (kind == 7 && (rng() & 1)) {
            // The sum is even, so the signed bit stays clear and the values 2 to 254 are all
            // unknown flags. When the masked draw is 254 the sum of 256 wraps to 0, which gives a
            // frame without flags.
            out += rawFrameV2(entry.msgid, payload, crcExtra, uint8_t(2 + (rng() & 0xFE)), seq);
        } else {
            out += rawFrameV2(entry.msgid, payload, crcExtra, 0, seq, uint8_t(rng() % 3), uint8_t(rng() % 3));
        }
    }
    return out;
}

// Bit flips, lost and extra bytes and stray start bytes, about one in every `every` bytes.
QByteArray withFaults(const QByteArray& in, std::mt19937& rng, unsigned every)
{
    // Needs a value of at least 1, since it is used as a divisor. A fault adds one byte at most,
    // so the reserve usually suffices; the array grows by itself if it does not.
    QByteArray out;
    out.reserve(in.size() + in.size() / int(every) + 16);
    for (char c : in) {
        if (rng() % every) {
            out.append(c);
            continue;
        }
        switch (rng() % 5) {
        case 0:
            // Flips exactly one bit, so the byte always changes.
            out.append(char(c ^ (1 << (rng() % 8))));
            break;
        case 1:
            // Nothing is appended: the byte is lost and the rest of the frame moves up by one.
            break;
        case 2:
            out.append(c);
            out.append(char(rng()));
            break;
        case 3:
            // The stray start byte goes in front of the original one. In idle it opens a false
            // frame that can swallow the beginning of a real one; inside a frame it shifts the
            // bytes after it.
            out.append(char(MAVLINK_STX));
            out.append(c);
            break;
        default:
            out.append(char(MAVLINK_STX_MAVLINK1));
            out.append(c);
            break;
        }
    }
    return out;
}

// Off leaves the channel without a signing record. useSigning tells only RecordingKey from the
// rest, so callers must not call it for Off.
enum class Signing { Off, RecordingKey, WrongKey };

// Signature checks on the test channel with the recording's key or another one.
const mavlink_signing_record_t* useSigning(Signing signing)
{
    mavlink_status_t* status = mavlink_get_channel_status(kChan);
    mavlink_signing_record_t* record = mavlink_channel_signing_record(kChan);
    for (int i = 0; i < 32; ++i) {
        // The first formula has to stay in step with the key the signed recording was made with;
        // otherwise its frames are refused and the rows that expect good frames fail.
        record->secret_key[i] = uint8_t(signing == Signing::RecordingKey ? (i * 7 + 3) % 256 : i);
    }
    record->accept_unsigned_callback = acceptRadioStatus;
    status->signing = record;
    // This table is reached without a channel number, so streams learned in one run would still be
    // known in the next. That is why it is reset separately from the channel.
    status->signing_streams = mavlink_signing_stream_table();
    return record;
}

// Frames at the edges of taking frames whole, with garbage between them: MAVLink 1 and 2, a
// corrupted checksum, an unknown message id (good with a CRC extra of 0, bad with another), an
// unknown flag, a signed frame, empty and 255-byte payloads, and start bytes in the garbage.
QByteArray craftedFrames()
{
    mavlink_heartbeat_t heartbeat {};
    heartbeat.type = 2;
    heartbeat.autopilot = 3;
    heartbeat.custom_mode = 0x01020304;
    const QByteArray payload(reinterpret_cast<const char*>(&heartbeat), MAVLINK_MSG_ID_HEARTBEAT_LEN);
    const uint8_t extra = MAVLINK_MSG_ID_HEARTBEAT_CRC;
    QByteArray corrupted = rawFrameV2(MAVLINK_MSG_ID_HEARTBEAT, payload, extra, 0, 2);
    // Changes the last byte, the high half of the checksum, so the first checksum byte still
    // matches and the frame fails only at its very end.
    corrupted[corrupted.size() - 1] = char(corrupted[corrupted.size() - 1] ^ 0x20);
    QByteArray signedFrame = rawFrameV2(MAVLINK_MSG_ID_HEARTBEAT, payload, extra, MAVLINK_IFLAG_SIGNED, 7);
    signedFrame += QByteArray(MAVLINK_SIGNATURE_BLOCK_LEN, '\x5a');
    QByteArray out;
    out += rawFrameV2(MAVLINK_MSG_ID_HEARTBEAT, payload, extra, 0, 0);
    out += QByteArray("noise\xfd\x09\x00 and \xfe\x02 more");
    out += rawFrameV1(MAVLINK_MSG_ID_HEARTBEAT, payload, extra, 1);
    out += corrupted;
    out += rawFrameV2(MAVLINK_MSG_ID_HEARTBEAT, payload, extra, 0, 3);
    out += rawFrameV2(0x00F00D, QByteArray(20, '\x11'), 0, 0, 4);
    out += rawFrameV2(0x00F00D, QByteArray(20, '\x11'), 77, 0, 5);
    out += rawFrameV2(MAVLINK_MSG_ID_HEARTBEAT, payload, extra, 0x04, 6);
    out += signedFrame;
    out += rawFrameV2(MAVLINK_MSG_ID_HEARTBEAT, QByteArray(), extra, 0, 8);
    // Every payload byte is a MAVLink 2 start byte, so a parser that lost its place inside this
    // frame would find a false start at each of them.
    out += rawFrameV2(0x00F00E, QByteArray(255, '\xfd'), 0, 0, 9);
    out += rawFrameV2(MAVLINK_MSG_ID_HEARTBEAT, payload.left(5), extra, 0, 10);
    // From idle, the first byte opens a frame, the second is its length of 253 and the third is an
    // incompatibility flag byte with unknown bits. That drops the parser back to idle just in time
    // for the MAVLink 1 frame behind it.
    out += QByteArray(3, '\xfd');
    out += rawFrameV1(MAVLINK_MSG_ID_HEARTBEAT, payload, extra, 11);
    return out;
}

// The channel's status and signing state after a chunk, folded into one word (FNV-1a over the
// fields statusText shows): a stream cut into single bytes has millions of chunks.
quint64 chunkStateKey(const mavlink_status_t& s)
{
    const mavlink_signing_record_t* record = s.signing;
    // The signing record's last status and timestamp are folded in as well; 99 and 0 fill their
    // places when the channel has no record.
    const quint64 fields[] = { s.msg_received, s.buffer_overrun, s.parse_error, quint64(s.parse_state), s.packet_idx,
        s.current_rx_seq, s.current_tx_seq, s.packet_rx_success_count, s.packet_rx_drop_count, s.flags,
        s.signature_wait, record ? quint64(record->last_status) : 99, record ? record->timestamp : 0 };
    quint64 key = 14695981039346656037ULL;
    for (const quint64 field : fields) {
        // The order of the fields matters to the result. Different keys prove different states,
        // while equal keys make equal states only very likely; the full status text is compared
        // once, at the end of the stream.
        key = (key ^ field) * 1099511628211ULL;
    }
    return key;
}

// What one parse of a stream cut into chunks gave: every good frame (where it ended among the
// bytes, and what a reader may look at), the channel's state after every chunk, and its status at
// the end.
struct ChunkedParse {
    QList<QByteArray> messages;
    std::vector<quint64> stateAfterChunk;
    mavlink_status_t finalStatus {};
    int signingStreams = 0;
};

// Runs the stream through the global channel, either byte by byte or by way of
// mavlink_parse_bytes. Both kinds of run share that channel, so each starts with a reset and
// copies its results out before the next one begins.
ChunkedParse parseInChunks(const QByteArray& bytes, Signing signing, qsizetype chunk, bool wholeFrames)
{
    resetChannel(kChan);
    resetSigningStreams();
    if (signing != Signing::Off) {
        useSigning(signing);
    }
    ChunkedParse run;
    mavlink_channel_parser_t* parser = &mavlink_channel_parsers[kChan];
    const auto* const first = reinterpret_cast<const uint8_t*>(bytes.constData());
    const auto take = [&run, first](const mavlink_message_t& message, const uint8_t* frameEnd) {
        // The prefix is the offset just past the frame's last byte: a 17-byte frame at the start
        // of the stream is recorded as 17. Two runs that deliver equal messages at different
        // places therefore still differ.
        run.messages.append(QByteArray::number(qsizetype(frameEnd - first)) + ": " + readableMessage(message));
        return true;
    };
    // One record serves the whole stream, since a frame may begin in one chunk and end in a later
    // one.
    mavlink_message_t message {};
    // A chunk size of 0 means the whole stream at once. For an empty stream the step is 0 too, but
    // then the loop does not run.
    const qsizetype step = chunk > 0 ? chunk : bytes.size();
    for (qsizetype pos = 0; pos < bytes.size(); pos += step) {
        const uint8_t* const begin = first + pos;
        // Cuts the last chunk to what is left: 1030 bytes in chunks of 1024 give a second chunk of
        // 6.
        const uint8_t* const end = first + qMin(pos + step, bytes.size());
        if (wholeFrames) {
            mavlink_parse_bytes(parser, begin, end, &message, take);
        } else {
            for (const uint8_t* byte = begin; byte != end; ++byte) {
                if (mavlink_parse_byte_on(parser, *byte, &message, nullptr)) {
                    take(message, byte + 1);
                }
            }
        }
        // Recorded even when the chunk ends inside a frame, so the half-read state must agree too,
        // not just the finished messages.
        run.stateAfterChunk.push_back(chunkStateKey(parser->status));
    }
    run.finalStatus = parser->status;
    run.signingStreams = mavlink_signing_stream_table()->num_signing_streams;
    return run;
}
} // namespace

// Lets the enum travel through QFETCH and the data columns. It has to stand at global scope and
// ahead of the first use of the type in a column.
Q_DECLARE_METATYPE(Signing)

class tst_MAVLinkParserEquivalence : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void parseByteMatchesReference_data();
    void parseByteMatchesReference();
    void frameCharMatchesReference();
    void wholeFrameTakenOnlyWhereSafe_data();
    void wholeFrameTakenOnlyWhereSafe();
    void chunkedParseMatchesByteWise_data();
    void chunkedParseMatchesByteWise();
};

// Qt Test calls this before every data row, so counters, a half-read frame or signing streams from
// one row do not reach the next.
void tst_MAVLinkParserEquivalence::init()
{
    resetChannel(kChan);
    resetSigningStreams();
}

void tst_MAVLinkParserEquivalence::parseByteMatchesReference_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Signing>("signing");
    QTest::addColumn<bool>("withOutputs");
    QTest::addColumn<bool>("manyGood");

    // A fixed seed, with one generator shared by the synthetic frames and the fault rows in turn.
    // A new row that draws from it changes the rows after it.
    std::mt19937 rng(20240521);
    const QByteArray plain = readStream("telemetry-4MB.bin", 300000);
    const QByteArray signedStream = readStream("telemetry-signed-4MB.bin", 300000);
    const QByteArray synthetic = syntheticFrames(rng, 3000);
    QTest::newRow("recorded") << plain << Signing::Off << true << true;
    QTest::newRow("recorded with faults") << withFaults(plain, rng, 200) << Signing::Off << true << true;
    QTest::newRow("signed with its key") << signedStream << Signing::RecordingKey << true << true;
    QTest::newRow("signed with faults") << withFaults(signedStream, rng, 300) << Signing::RecordingKey << true << true;
    QTest::newRow("signed, wrong key") << signedStream.left(60000) << Signing::WrongKey << true << false;
    QTest::newRow("unsigned on signing channel")
        << plain.left(60000) + synthetic << Signing::RecordingKey << true << false;
    QTest::newRow("synthetic") << synthetic << Signing::Off << true << true;
    QTest::newRow("synthetic with faults") << withFaults(synthetic, rng, 150) << Signing::Off << true << true;
    // Good frames are counted only when there are outputs, so this row cannot ask for many of
    // them.
    QTest::newRow("no out records") << withFaults(plain.left(100000) + synthetic, rng, 150) << Signing::Off << false
                                    << false;
}

void tst_MAVLinkParserEquivalence::parseByteMatchesReference()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Signing, signing);
    QFETCH(bool, withOutputs);
    QFETCH(bool, manyGood);
    QVERIFY(bytes.size() > 1000);

    RefChannel ref;
    mavlink_status_t* status = mavlink_get_channel_status(kChan);
    if (signing != Signing::Off) {
        const mavlink_signing_record_t* record = useSigning(signing);
        // Copies key, callback and starting timestamp before the first byte is parsed. From here
        // on each side updates its own record.
        ref.signing = *record;
        ref.status.signing = &ref.signing;
        ref.status.signing_streams = &ref.streams;
    }

    mavlink_message_t msg {};
    mavlink_message_t refMsg {};
    mavlink_status_t copy {};
    mavlink_status_t refCopy {};
    int goodFrames = 0;
    for (int i = 0; i < bytes.size(); ++i) {
        const uint8_t c = uint8_t(bytes[i]);
        const uint8_t got = mavlink_parse_byte(kChan, c, withOutputs ? &msg : nullptr, withOutputs ? &copy : nullptr);
        const uint8_t want = refParseByte(ref, c, withOutputs ? &refMsg : nullptr, withOutputs ? &refCopy : nullptr);
        // The message length is compared on every byte because the parser writes it on every byte.
        // Without output records these copies stay zero on both sides, and only the result and the
        // channel status are really tested.
        if (got != want || !sameStatus(*status, ref.status) || !sameStatusCopy(copy, refCopy)
            || msg.len != refMsg.len) {
            QFAIL(qPrintable(
                QStringLiteral("byte %1 (0x%2): result %3/%4\n  status %5\n  ref    %6\n  copy %7\n  ref  %8")
                    .arg(i)
                    .arg(c, 2, 16, QLatin1Char('0'))
                    .arg(got)
                    .arg(want)
                    .arg(statusText(*status), statusText(ref.status), statusCopyText(copy), statusCopyText(refCopy))));
        }
        if (got && withOutputs) {
            ++goodFrames;
            QCOMPARE(readableMessage(msg), readableMessage(refMsg));
        }
        // Checked after each byte whatever its result, so refused frames have to leave the same
        // signing state as well.
        if (status->signing
            && (status->signing->last_status != ref.signing.last_status
                || status->signing->timestamp != ref.signing.timestamp)) {
            QFAIL(qPrintable(QStringLiteral("byte %1: signing status %2/%3")
                                 .arg(i)
                                 .arg(status->signing->last_status)
                                 .arg(ref.signing.last_status)));
        }
    }
    if (manyGood) {
        // Keeps a row from passing merely because both parsers rejected nearly everything.
        QVERIFY(goodFrames > 100);
    }
    if (status->signing) {
        QCOMPARE(mavlink_signing_stream_table()->num_signing_streams, ref.streams.num_signing_streams);
    }
}

void tst_MAVLinkParserEquivalence::frameCharMatchesReference()
{
    // The frame-level entry on caller-owned records, which reports bad CRC and bad signature.
    std::mt19937 rng(7);
    // No signing record is attached in this test, so unsigned frames are not refused and only the
    // good and bad-checksum results are demanded at the end.
    const QByteArray bytes = withFaults(readStream("telemetry-4MB.bin", 60000) + syntheticFrames(rng, 1500), rng, 100);
    RefChannel ref;
    mavlink_message_t rx {};
    mavlink_status_t status {};
    mavlink_message_t msg {};
    mavlink_message_t refMsg {};
    mavlink_status_t copy {};
    mavlink_status_t refCopy {};
    QList<int> seen;
    for (int i = 0; i < bytes.size(); ++i) {
        const uint8_t c = uint8_t(bytes[i]);
        const uint8_t got = mavlink_parse_frame_char(&rx, &status, c, &msg, &copy);
        const uint8_t want = refFrameChar(ref, c, &refMsg, &refCopy);
        QCOMPARE(int(got), int(want));
        if (!sameStatus(status, ref.status) || !sameStatusCopy(copy, refCopy)) {
            QCOMPARE(statusText(status), statusText(ref.status));
            QCOMPARE(statusCopyText(copy), statusCopyText(refCopy));
        }
        // A signed frame whose CRC fails is reported at once but not copied out.
        if (got != MAVLINK_FRAMING_INCOMPLETE && status.parse_state != MAVLINK_PARSE_STATE_SIGNATURE_WAIT) {
            // Bad frames are compared here too, including the received checksum that replaces the
            // computed one in the output.
            QCOMPARE(readableMessage(msg), readableMessage(refMsg));
            if (!seen.contains(got)) {
                seen.append(got);
            }
        }
    }
    QVERIFY(seen.contains(MAVLINK_FRAMING_OK));
    QVERIFY(seen.contains(MAVLINK_FRAMING_BAD_CRC));
}

void tst_MAVLinkParserEquivalence::wholeFrameTakenOnlyWhereSafe_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("cut"); // bytes of the frame left out of the available bytes
    QTest::addColumn<bool>("signing");
    QTest::addColumn<bool>("taken");

    mavlink_heartbeat_t heartbeat {};
    heartbeat.type = 1;
    heartbeat.base_mode = 0x81;
    const QByteArray payload(reinterpret_cast<const char*>(&heartbeat), MAVLINK_MSG_ID_HEARTBEAT_LEN);
    const uint8_t extra = MAVLINK_MSG_ID_HEARTBEAT_CRC;
    const QByteArray v2 = rawFrameV2(MAVLINK_MSG_ID_HEARTBEAT, payload, extra, 0, 42, 3, 4);
    QByteArray badChecksum = v2;
    // Changes the low checksum byte, the first of the two, so the check has to fail there and not
    // only at the last byte.
    badChecksum[badChecksum.size() - 2] = char(badChecksum[badChecksum.size() - 2] ^ 1);
    QTest::newRow("MAVLink 2") << v2 << 0 << false << true;
    QTest::newRow("MAVLink 1") << rawFrameV1(MAVLINK_MSG_ID_HEARTBEAT, payload, extra, 43) << 0 << false << true;
    QTest::newRow("short MAVLink 2 payload")
        << rawFrameV2(MAVLINK_MSG_ID_HEARTBEAT, payload.left(2), extra, 0, 44) << 0 << false << true;
    QTest::newRow("empty payload") << rawFrameV2(MAVLINK_MSG_ID_HEARTBEAT, QByteArray(), extra) << 0 << false << true;
    QTest::newRow("unknown id, CRC extra 0") << rawFrameV2(0x00F00D, QByteArray(255, '\x33'), 0) << 0 << false << true;
    QTest::newRow("unknown id, other CRC extra") << rawFrameV2(0x00F00D, payload, 9) << 0 << false << false;
    QTest::newRow("corrupted checksum") << badChecksum << 0 << false << false;
    // The test hands over the full array but a length one byte short, so the frame must be judged
    // by the given length and not by what lies behind it.
    QTest::newRow("last byte not yet in") << v2 << 1 << false << false;
    QTest::newRow("only the start byte in") << v2 << int(v2.size() - 1) << false << false;
    QTest::newRow("unknown flag") << rawFrameV2(MAVLINK_MSG_ID_HEARTBEAT, payload, extra, 0x02) << 0 << false << false;
    const QByteArray signedFrame = rawFrameV2(MAVLINK_MSG_ID_HEARTBEAT, payload, extra, MAVLINK_IFLAG_SIGNED)
        + QByteArray(MAVLINK_SIGNATURE_BLOCK_LEN, '\x01');
    QTest::newRow("signed") << signedFrame << 0 << false << false;
    QTest::newRow("channel checks signatures") << v2 << 0 << true << false;
}

// A frame is taken whole only where the byte-wise parse would deliver it; then the message and the
// channel are as that parse leaves them. Otherwise nothing of the channel changes.
void tst_MAVLinkParserEquivalence::wholeFrameTakenOnlyWhereSafe()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, cut);
    QFETCH(bool, signing);
    QFETCH(bool, taken);
    // Used before each of the two parses, so both start from the same channel state and their end
    // states can be compared directly.
    const auto prepare = [signing] {
        resetChannel(kChan);
        resetSigningStreams();
        if (signing) {
            useSigning(Signing::RecordingKey);
        }
        mavlink_status_t* status = mavlink_get_channel_status(kChan);
        // As a channel after some traffic: a bad frame's error still pending, counters running.
        status->parse_state = MAVLINK_PARSE_STATE_IDLE;
        status->parse_error = 1;
        // A success count above zero keeps the drop count from being cleared. A frame that is
        // taken must bring the two to 10 and 2, and must clear the pending error as the byte-wise
        // parse does with its first byte.
        status->packet_rx_success_count = 9;
        status->packet_rx_drop_count = 2;
        status->current_rx_seq = 200;
    };

    prepare();
    mavlink_channel_parser_t* parser = &mavlink_channel_parsers[kChan];
    const mavlink_status_t before = parser->status;
    // What a record held before: the payload past the frame's bytes must be zeroed.
    mavlink_message_t message;
    std::memset(&message, 0xAA, sizeof(message));
    const size_t length = mavlink_parse_whole_frame(
        parser, reinterpret_cast<const uint8_t*>(frame.constData()), size_t(frame.size() - cut), &message);
    QCOMPARE(length, taken ? size_t(frame.size()) : size_t(0));
    if (!taken) {
        QCOMPARE(statusText(parser->status), statusText(before));
        return;
    }
    // Copied now because the next call resets the same channel.
    const mavlink_status_t whole = parser->status;

    prepare();
    mavlink_message_t byteWise {};
    int good = 0;
    for (const char c : frame) {
        good += mavlink_parse_byte(kChan, uint8_t(c), &byteWise, nullptr);
    }
    QCOMPARE(good, 1);
    QCOMPARE(statusText(whole), statusText(parser->status));
    QCOMPARE(readableMessage(message), readableMessage(byteWise));
}

void tst_MAVLinkParserEquivalence::chunkedParseMatchesByteWise_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Signing>("signing");
    QTest::addColumn<qsizetype>("chunk");
    QTest::addColumn<bool>("delivers"); // false: every frame is rejected

    // Seven streams with four chunk sizes give 28 rows. The streams are built once, ahead of the
    // loop, so all four sizes cut the same bytes.
    std::mt19937 rng(20261217);
    const QByteArray plain = readStream("telemetry-4MB.bin", 8 * 1024 * 1024);
    const QByteArray signedStream = readStream("telemetry-signed-4MB.bin", 200000);
    const QByteArray synthetic = syntheticFrames(rng, 2000);
    const QByteArray crafted = craftedFrames();
    const struct {
        const char* name;
        QByteArray bytes;
        Signing signing;
        bool delivers;
    } streams[] = {
        { "recorded", plain, Signing::Off, true },
        { "recorded with faults", withFaults(plain.left(400000), rng, 200), Signing::Off, true },
        { "crafted", crafted + crafted, Signing::Off, true },
        { "synthetic with faults", withFaults(synthetic, rng, 150), Signing::Off, true },
        { "signed, accepted", signedStream, Signing::RecordingKey, true },
        { "signed, rejected", signedStream.left(60000), Signing::WrongKey, false },
        { "unsigned on signing channel", plain.left(60000) + crafted + synthetic, Signing::RecordingKey, true },
    };
    for (const auto& stream : streams) {
        // Single bytes never hold a whole frame, 13 bytes hold only very short ones, 1024 bytes
        // hold several with one usually cut at the edge, and 0 hands over the stream in one piece.
        for (const qsizetype chunk : { qsizetype(1), qsizetype(13), qsizetype(1024), qsizetype(0) }) {
            const QByteArray size = chunk ? QByteArray::number(chunk) + "-byte chunks" : QByteArray("whole");
            QTest::newRow((QByteArray(stream.name) + ", " + size).constData())
                << stream.bytes << stream.signing << chunk << stream.delivers;
        }
    }
}

// Taking whole frames where they can be taken gives what the byte-wise parse gives, however the
// stream is cut: the same messages ending at the same bytes, and after every chunk the same
// channel status and signing state.
void tst_MAVLinkParserEquivalence::chunkedParseMatchesByteWise()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Signing, signing);
    QFETCH(qsizetype, chunk);
    QFETCH(bool, delivers);
    QVERIFY(bytes.size() > 1000);

    const ChunkedParse byteWise = parseInChunks(bytes, signing, chunk, false);
    const ChunkedParse chunked = parseInChunks(bytes, signing, chunk, true);
    // Checks the byte-wise run against the row's expectation first, so that two empty lists cannot
    // pass for agreement.
    QCOMPARE(!byteWise.messages.isEmpty(), delivers);
    QCOMPARE(chunked.messages.size(), byteWise.messages.size());
    // Compared one by one so that a failure shows the first differing frame. The sizes were
    // checked above, so the index is valid in both lists.
    for (qsizetype i = 0; i < byteWise.messages.size(); i++) {
        QCOMPARE(chunked.messages[i], byteWise.messages[i]);
    }
    // Comes before the keys because it names the differing fields, whereas a key mismatch gives
    // only the number of the chunk.
    QCOMPARE(statusText(chunked.finalStatus), statusText(byteWise.finalStatus));
    QCOMPARE(chunked.stateAfterChunk.size(), byteWise.stateAfterChunk.size());
    for (size_t i = 0; i < byteWise.stateAfterChunk.size(); i++) {
        QVERIFY2(chunked.stateAfterChunk[i] == byteWise.stateAfterChunk[i],
            qPrintable(QStringLiteral("channel state differs after chunk %1").arg(i)));
    }
    QCOMPARE(chunked.signingStreams, byteWise.signingStreams);
}

// Runs the tests without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(tst_MAVLinkParserEquivalence)
#include "tst_MAVLinkParserEquivalence.moc"
