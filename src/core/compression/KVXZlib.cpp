/*
 * Inflates a gzip file block by block through two fixed buffers. The outer loop reads input until
 * the stream ends, the file is used up or something fails; the inner loop drains the output that
 * each input block yields. Errors inside the loops set a flag instead of returning, so that
 * inflateEnd() is reached on every path after a successful inflateInit2().
 */
#include "KVXZlib.h"

#include "KVXLoggingCategory.h"

#include <QtCore/QFile>

#include <zlib.h>

KVX_LOGGING_CATEGORY(KVXZlibLog, "kvx.compression.kvxzlib")

namespace {

constexpr qint64 bufferSize = 5120;
// 32 KiB window, gzip header and trailer only.
constexpr int gzipWindowBits = 31;

} // namespace

namespace KVXZlib {

bool inflateFile(const QString& inputFile, const QString& outputFile, qint64 maxOutputSize)
{
    QFile input(inputFile);
    if (!input.open(QIODevice::ReadOnly)) {
        qCWarning(KVXZlibLog) << "open input file failed" << inputFile << input.errorString();
        return false;
    }
    QFile output(outputFile);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(KVXZlibLog) << "open output file failed" << outputFile << output.errorString();
        return false;
    }

    // Zeroed fields make zlib use its default allocators and tell it that there is no input yet.
    z_stream stream {};
    int ret = inflateInit2(&stream, gzipWindowBits);
    if (ret != Z_OK) {
        qCWarning(KVXZlibLog) << "inflateInit2 failed:" << ret;
        return false;
    }

    Bytef inBuffer[bufferSize];
    Bytef outBuffer[bufferSize];
    qint64 written = 0;
    bool failed = false;

    while (!failed && ret != Z_STREAM_END) {
        const qint64 count = input.read(reinterpret_cast<char*>(inBuffer), bufferSize);
        if (count < 0) {
            qCWarning(KVXZlibLog) << "input file read failed:" << inputFile << input.errorString();
            failed = true;
            break;
        }
        // The file ended before the stream did. ret is then not Z_STREAM_END and the check at the
        // end reports failure; an empty file takes this path too, with ret still Z_OK.
        if (count == 0) {
            break;
        }
        stream.next_in = inBuffer;
        stream.avail_in = static_cast<uInt>(count);

        do {
            stream.next_out = outBuffer;
            stream.avail_out = bufferSize;
            ret = inflate(&stream, Z_NO_FLUSH);
            // Z_BUF_ERROR is deliberately not listed: it means that no progress was possible,
            // which is normal when the last round filled the output exactly and nothing is left to
            // deliver.
            if (ret == Z_STREAM_ERROR || ret == Z_DATA_ERROR || ret == Z_MEM_ERROR) {
                qCWarning(KVXZlibLog) << "inflate failed:" << ret;
                failed = true;
                break;
            }
            const qint64 produced = bufferSize - static_cast<qint64>(stream.avail_out);
            // Tested before writing, so the file stays within the limit. With a limit of 8000, the
            // first full buffer brings written to 5120 and a second would make 10240, which is
            // refused.
            if (written + produced > maxOutputSize) {
                qCWarning(KVXZlibLog) << "inflated data exceeds the size limit of" << maxOutputSize << "bytes";
                failed = true;
                break;
            }
            if (output.write(reinterpret_cast<const char*>(outBuffer), produced) != produced) {
                qCWarning(KVXZlibLog) << "output file write failed:" << outputFile << output.errorString();
                failed = true;
                break;
            }
            written += produced;
        } while (stream.avail_out == 0);
    }

    inflateEnd(&stream);
    if (failed) {
        return false;
    }
    if (ret != Z_STREAM_END) {
        qCWarning(KVXZlibLog) << "inflate did not reach stream end:" << ret;
        return false;
    }
    return true;
}

} // namespace KVXZlib
