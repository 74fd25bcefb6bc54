#pragma once

// Cuts a ULog byte stream, pushed in chunks of any size, into messages and hands each decoded
// record to a handler. A corrupt message (zero size or type, or one that fails to decode or is
// refused by the handler) is reported once per reader and skipped by scanning for the next
// plausible message header.
//
// Threading: none inside; one thread at a time uses a reader and its handler.

#include "DataHandlerInterface.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ulog_cpp {

enum class ReaderState {
    ExpectMagic,
    ExpectFlagBits,
    HeaderSection,
    DataSection,
    Stopped,
};

class StreamReader
{
public:
    explicit StreamReader(std::shared_ptr<DataHandlerInterface> handler);

    // Processes the chunk completely: every message that is complete by its end is delivered. The
    // split between chunks never changes which handler calls are made or their order.
    void consume(const uint8_t* data, int32_t length);
    // The end of the stream: reports a stream too short for its file header or flag bits. A message
    // cut off by the end is dropped.
    void finish();

    ReaderState state() const { return _state; }

private:
    int32_t _process(const uint8_t* data, int32_t length);
    int32_t _readPreamble(const uint8_t* data, int32_t length);
    int32_t _bytesWanted() const;
    void _handleMessage(const uint8_t* message, int32_t length);
    void _handleHeaderSectionMessage(const uint8_t* message, int32_t length, uint8_t type);
    void _handleDataSectionMessage(const uint8_t* message, int32_t length, uint8_t type);
    // I, M, P and Q, which both sections carry; false for any other type.
    bool _handleInfoOrParameter(const uint8_t* message, int32_t length, uint8_t type);
    void _corruption();
    void _stop(const char* error);

    ReaderState _state = ReaderState::ExpectMagic;
    std::shared_ptr<DataHandlerInterface> _handler;
    // Bytes of a message (or of the file preamble, or of a scan position) that the previous chunk
    // ended inside of.
    std::vector<uint8_t> _buffer;
    bool _corrupted = false;
    bool _corruptionReported = false;
    uint8_t _fileHeader[kFileHeaderSize] = {};
};

} // namespace ulog_cpp
