/*
 * Reassembles ULog messages from arbitrary chunks and dispatches them to the handler. consume
 * passes bytes to _process, which reads the preamble first and then cuts off message after message
 * by declared size, returning how many bytes it used; the rest waits in _buffer. The state moves
 * only forward, from magic through flag bits and header section to data section, or to Stopped
 * from either preamble state. _corrupted is separate from the state and switches _process from
 * cutting to scanning.
 */
#include "StreamReader.h"

#include "ByteOrder.h"
#include "Exception.h"

#include <algorithm>
#include <cstring>

namespace ulog_cpp {

namespace {

// A scan for the next message after corruption copies at most this much of a chunk at a time
// into the buffer; a message found that way is then completed byte-exactly.
constexpr int32_t kScanBlock = 4096;
// A candidate header declares fewer payload bytes than this.
constexpr int32_t kCandidateSizeLimit = 10000;
constexpr int32_t kMinimumFlagBitsSize = 40;

int32_t messageSize(const uint8_t* header)
{
    return readLittleEndian<uint16_t>(header);
}

bool isKnownType(uint8_t type)
{
    switch (type) {
    case 'F':
    case 'D':
    case 'I':
    case 'M':
    case 'P':
    case 'Q':
    case 'A':
    case 'R':
    case 'S':
    case 'O':
    case 'L':
    case 'C':
    case 'B':
        return true;
    default:
        return false;
    }
}

// Stricter than normal cutting, which accepts sizes up to 65535 and skips unknown types: a scan
// tests arbitrary bytes, so a size of 0 or of 10000 and more, or an unlisted type, moves it on by
// one byte.
bool isCandidate(const uint8_t* header)
{
    const int32_t size = messageSize(header);
    return size != 0 && size < kCandidateSizeLimit && isKnownType(header[2]);
}

bool hasUnknownIncompatibleFlags(const uint8_t* flagBits)
{
    const uint8_t* incompat = flagBits + 11;
    // Bit 0 of the first byte, which marks appended data, is the one flag accepted. A value of
    // 0x03 leaves 0x02 after masking and is refused.
    if ((incompat[0] & ~uint8_t(0x1)) != 0) {
        return true;
    }
    return std::any_of(incompat + 1, incompat + 8, [](uint8_t byte) { return byte != 0; });
}

} // namespace

StreamReader::StreamReader(std::shared_ptr<DataHandlerInterface> handler)
    : _handler(std::move(handler))
{
    _buffer.reserve(2048);
}

void StreamReader::consume(const uint8_t* data, int32_t length)
{
    while (length > 0 && _state != ReaderState::Stopped) {
        // With nothing pending, messages are handled directly in the caller's chunk, and only the
        // unfinished tail is copied.
        if (_buffer.empty()) {
            const int32_t used = _process(data, length);
            data += used;
            length -= used;
            if (_state != ReaderState::Stopped && length > 0) {
                _buffer.assign(data, data + length);
            }
            return;
        }
        // Complete the unit the buffer holds the start of, copying no more than it needs while a
        // message is being assembled.
        const int32_t fill = int32_t(_buffer.size());
        // Asked again on each pass because the answer grows as bytes arrive. If 2 bytes of a
        // 23-byte message are buffered, 3 are wanted first to learn its size; _process then uses
        // none, and the next pass wants all 23.
        const int32_t wanted = _bytesWanted();
        const int32_t take = _corrupted ? std::min(length, kScanBlock) : std::min(wanted - fill, length);
        _buffer.insert(_buffer.end(), data, data + take);
        data += take;
        length -= take;
        if (int32_t(_buffer.size()) < wanted) {
            continue;
        }
        const int32_t used = _process(_buffer.data(), int32_t(_buffer.size()));
        // _stop has already emptied the buffer, so erasing the used bytes below would run past its
        // end.
        if (_state == ReaderState::Stopped) {
            return;
        }
        _buffer.erase(_buffer.begin(), _buffer.begin() + used);
    }
}

void StreamReader::finish()
{
    // Both errors leave the reader in Stopped, so a second call reports nothing more.
    if (_state == ReaderState::ExpectMagic) {
        _stop("Not enough data to read file magic");
    } else if (_state == ReaderState::ExpectFlagBits) {
        _stop("Not enough data to read file flags");
    }
    _buffer.clear();
}

int32_t StreamReader::_bytesWanted() const
{
    const int32_t fill = int32_t(_buffer.size());
    switch (_state) {
    case ReaderState::ExpectMagic:
        return kFileHeaderSize;
    case ReaderState::ExpectFlagBits:
        if (fill >= kMessageHeaderSize && _buffer[2] == 'B') {
            // The larger of the two keeps a too small declared size from lowering the target below
            // the 43 bytes _readPreamble waits for.
            return std::max(kFlagBitsMessageSize, kMessageHeaderSize + messageSize(_buffer.data()));
        }
        return kFlagBitsMessageSize;
    default:
        if (_corrupted || fill < kMessageHeaderSize) {
            return kMessageHeaderSize;
        }
        return kMessageHeaderSize + messageSize(_buffer.data());
    }
}

int32_t StreamReader::_process(const uint8_t* data, int32_t length)
{
    int32_t position = 0;
    if (_state == ReaderState::ExpectMagic || _state == ReaderState::ExpectFlagBits) {
        position = _readPreamble(data, length);
        // Still in a preamble state means more bytes are needed; position may be 16 when the file
        // header alone was used.
        if (_state == ReaderState::ExpectMagic || _state == ReaderState::ExpectFlagBits) {
            return position;
        }
    }
    while (_state != ReaderState::Stopped) {
        if (_corrupted) {
            while (position + kMessageHeaderSize <= length && !isCandidate(data + position)) {
                ++position;
            }
            // Up to two bytes stay unused, since a header may begin in them and end in the next
            // chunk.
            if (position + kMessageHeaderSize > length) {
                return position;
            }
            // Cleared even if the message is still incomplete, so that consume then fetches
            // exactly its remaining bytes instead of scan blocks.
            _corrupted = false;
        }
        if (length - position < kMessageHeaderSize) {
            return position;
        }
        const int32_t messageLength = kMessageHeaderSize + messageSize(data + position);
        if (length - position < messageLength) {
            return position;
        }
        _handleMessage(data + position, messageLength);
        // A message found corrupt is also passed over by its declared length; the scan starts
        // behind it, not inside it.
        position += messageLength;
    }
    return position;
}

int32_t StreamReader::_readPreamble(const uint8_t* data, int32_t length)
{
    int32_t position = 0;
    if (_state == ReaderState::ExpectMagic) {
        if (length < kFileHeaderSize) {
            return 0;
        }
        if (!isFileMagic(data)) {
            _stop("Invalid file format (incorrect header bytes)");
            return 0;
        }
        // Kept in a member because these bytes may be gone from the buffer before the flag bits
        // arrive.
        std::memcpy(_fileHeader, data, kFileHeaderSize);
        _state = ReaderState::ExpectFlagBits;
        position = kFileHeaderSize;
    }
    const uint8_t* message = data + position;
    const int32_t left = length - position;
    if (left < kFlagBitsMessageSize) {
        return position;
    }
    // The flag bits are optional. Nothing of this message is used here, so _process handles it as
    // the first one of the header section.
    if (message[2] != 'B') {
        _handler->onFileHeader(LogFileHeader(_fileHeader));
        _state = ReaderState::HeaderSection;
        return position;
    }
    const int32_t size = messageSize(message);
    if (size < kMinimumFlagBitsSize) {
        // Reading the flags would take bytes of the next message.
        _stop("Invalid flag bits message (too short)");
        return position;
    }
    if (left < kMessageHeaderSize + size) {
        return position;
    }
    if (readLittleEndian<uint64_t>(message + 19) != 0) {
        _handler->onError("File contains appended offsets - this is not supported", true);
    }
    if (hasUnknownIncompatibleFlags(message)) {
        _stop("Unknown incompatible flag set: cannot parse the log");
        return position;
    }
    _handler->onFileHeader(LogFileHeader(_fileHeader, message));
    _state = ReaderState::HeaderSection;
    // Skips the declared size, which may exceed 40: with 48, 51 bytes are used while LogFileHeader
    // keeps the first 43.
    return position + kMessageHeaderSize + size;
}

void StreamReader::_handleMessage(const uint8_t* message, int32_t length)
{
    const uint8_t type = message[2];
    if (length == kMessageHeaderSize || type == 0) {
        _corruption();
        return;
    }
    try {
        // Two separate tests, not an else: the message that ends the header section changes the
        // state in the first call and is then delivered as data by the second.
        if (_state == ReaderState::HeaderSection) {
            _handleHeaderSectionMessage(message, length, type);
        }
        if (_state == ReaderState::DataSection) {
            _handleDataSectionMessage(message, length, type);
        }
    } catch (const ParsingException&) {
        // Catches what the decoders throw and also a ParsingException from the handler; other
        // exceptions leave consume.
        _corruption();
    }
}

void StreamReader::_handleHeaderSectionMessage(const uint8_t* message, int32_t length, uint8_t type)
{
    switch (type) {
    case 'A':
    case 'L':
    case 'C':
        // Set before the call, so onHeaderComplete is not repeated for a later message even if the
        // handler throws.
        _state = ReaderState::DataSection;
        _handler->onHeaderComplete();
        break;
    case 'F':
        _handler->onFormat(MessageFormat(message, length));
        break;
    default:
        // The result is ignored: a type that does not belong here, such as 'D' before the header
        // is complete, is dropped without counting as corruption.
        _handleInfoOrParameter(message, length, type);
        break;
    }
}

bool StreamReader::_handleInfoOrParameter(const uint8_t* message, int32_t length, uint8_t type)
{
    switch (type) {
    case 'I':
        _handler->onInfo(KeyedValue(message, length, false));
        return true;
    case 'M':
        _handler->onInfo(KeyedValue(message, length, true));
        return true;
    case 'P':
        _handler->onParameter(KeyedValue(message, length, false));
        return true;
    case 'Q':
        _handler->onDefaultParameter(DefaultParameter(message, length));
        return true;
    default:
        return false;
    }
}

void StreamReader::_handleDataSectionMessage(const uint8_t* message, int32_t length, uint8_t type)
{
    switch (type) {
    case 'D':
        _handler->onData(DataSample(message, length));
        break;
    case 'A':
        _handler->onAddLoggedMessage(AddLoggedMessage(message, length));
        break;
    case 'L':
        _handler->onLoggedString(LoggedString(message, length, false));
        break;
    case 'C':
        _handler->onLoggedString(LoggedString(message, length, true));
        break;
    case 'O':
        _handler->onDropout(DropoutRecord(message, length));
        break;
    case 'S':
        _handler->onSync(SyncMarker(message, length));
        break;
    default:
        // Information and parameters may change during the log too.
        _handleInfoOrParameter(message, length, type);
        break;
    }
}

void StreamReader::_corruption()
{
    // The report flag is never reset, unlike _corrupted, which ends with each successful scan.
    if (!_corruptionReported) {
        _corruptionReported = true;
        _handler->onError("Message corruption detected", true);
    }
    _corrupted = true;
}

void StreamReader::_stop(const char* error)
{
    _state = ReaderState::Stopped;
    _buffer.clear();
    _handler->onError(error, false);
}

} // namespace ulog_cpp
