/*
 * Streams an .xz file through liblzma into an output file using two fixed buffers, so memory use
 * does not grow with the file size. The loop refills the input buffer when the decoder has used it
 * up, decodes, and flushes the output buffer whenever it is full. After the loop the partly filled
 * buffer is written, and success depends on the decoder having reached the end of the stream. Only
 * the first stream is decoded; bytes behind it are not examined.
 */
#include "KVXLZMA.h"

#include "KVXLoggingCategory.h"

#include <QtCore/QFile>

#include <lzma.h>

#include <memory>

KVX_LOGGING_CATEGORY(KVXLZMALog, "kvx.compression.kvxlzma")

namespace {

constexpr qint64 bufferSize = 4096;

// Releases what liblzma allocated inside the stream but not the stream itself, which is a local
// variable and must not be deleted.
struct DecoderDeleter {
    void operator()(lzma_stream* stream) const { lzma_end(stream); }
};

const char* failureText(lzma_ret ret)
{
    switch (ret) {
    case LZMA_MEM_ERROR:
        return "Memory allocation failed";
    case LZMA_MEMLIMIT_ERROR:
        return "Memory usage limit reached";
    case LZMA_FORMAT_ERROR:
        return "Not a .xz file";
    case LZMA_OPTIONS_ERROR:
        return "Unsupported options in the .xz headers";
    case LZMA_DATA_ERROR:
    // A file cut short ends up here: with no input left the decoder can make no progress and
    // returns LZMA_BUF_ERROR.
    case LZMA_BUF_ERROR:
        return "File is corrupt";
    default:
        return "Bug!";
    }
}

} // namespace

namespace KVXLZMA {

bool decompressFile(const QString& inputFile, const QString& outputFile, qint64 maxOutputSize)
{
    QFile input(inputFile);
    if (!input.open(QIODevice::ReadOnly)) {
        qCWarning(KVXLZMALog) << "open input file failed" << inputFile << input.errorString();
        return false;
    }
    QFile output(outputFile);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(KVXLZMALog) << "open output file failed" << outputFile << output.errorString();
        return false;
    }

    lzma_stream stream = LZMA_STREAM_INIT;
    // The flag makes lzma_code() report an integrity check this liblzma cannot compute, instead of
    // passing over it silently.
    if (lzma_stream_decoder(&stream, decoderMemoryLimit, LZMA_TELL_UNSUPPORTED_CHECK) != LZMA_OK) {
        qCWarning(KVXLZMALog) << "Memory allocation failed";
        return false;
    }
    // From here on every return path frees the decoder.
    const std::unique_ptr<lzma_stream, DecoderDeleter> decoder(&stream);

    uint8_t inBuffer[bufferSize];
    uint8_t outBuffer[bufferSize];
    stream.next_out = outBuffer;
    stream.avail_out = bufferSize;
    lzma_action action = LZMA_RUN;
    qint64 written = 0;

    auto flush = [&]() {
        const qint64 pending = bufferSize - static_cast<qint64>(stream.avail_out);
        if (pending == 0) {
            return true;
        }
        // Tested before writing, so the file does not grow past the limit. With a limit of 10000,
        // two full buffers make 8192 and a third would make 12288, so it is refused; reaching the
        // limit exactly is allowed.
        if (written + pending > maxOutputSize) {
            qCWarning(KVXLZMALog) << "decompressed data exceeds the size limit of" << maxOutputSize << "bytes";
            return false;
        }
        if (output.write(reinterpret_cast<const char*>(outBuffer), pending) != pending) {
            qCWarning(KVXLZMALog) << "output file write failed:" << outputFile << output.errorString();
            return false;
        }
        written += pending;
        stream.next_out = outBuffer;
        stream.avail_out = bufferSize;
        return true;
    };

    lzma_ret ret = LZMA_OK;
    for (;;) {
        // Unread input must not be overwritten, and after LZMA_FINISH nothing more is read.
        // LZMA_FINISH tells the decoder that no input will follow, which lets it recognise a
        // truncated file.
        if (stream.avail_in == 0 && action == LZMA_RUN) {
            const qint64 count = input.read(reinterpret_cast<char*>(inBuffer), bufferSize);
            if (count < 0) {
                qCWarning(KVXLZMALog) << "input file read failed:" << inputFile << input.errorString();
                return false;
            }
            stream.next_in = inBuffer;
            stream.avail_in = static_cast<size_t>(count);
            if (count == 0) {
                action = LZMA_FINISH;
            }
        }

        ret = lzma_code(&stream, action);
        // Emptied before ret is looked at, because the decoder needs free output space to go on in
        // the next round.
        if (stream.avail_out == 0 && !flush()) {
            return false;
        }
        // This is a notice, not a failure: the stream can still be decoded, just without its
        // integrity check.
        if (ret == LZMA_UNSUPPORTED_CHECK) {
            qCWarning(KVXLZMALog) << "Unsupported check; not verifying file integrity";
            continue;
        }
        if (ret != LZMA_OK) {
            break;
        }
    }

    // Writes the tail that did not fill the buffer. This also happens after a decoding error, so
    // the output then keeps what was decoded up to that point.
    if (!flush()) {
        return false;
    }
    if (ret != LZMA_STREAM_END) {
        qCWarning(KVXLZMALog) << failureText(ret);
        return false;
    }
    return true;
}

} // namespace KVXLZMA
