#pragma once

// Decoding of ".xz" files (the xz container, also used for the ".lzma" metadata downloads) into a
// plain file, through liblzma. Failures are logged in "kvx.compression.kvxlzma" and give false.

#include <QtCore/QString>

namespace KVXLZMA {

// Metadata files are far smaller; the limits keep a tiny hostile file from filling disk or memory.
constexpr qint64 defaultMaxOutputSize = qint64(256) * 1024 * 1024;
constexpr quint64 decoderMemoryLimit = quint64(256) * 1024 * 1024;

// The output file is created or truncated; after a failure it may hold part of the decoded data.
bool decompressFile(const QString& inputFile, const QString& outputFile, qint64 maxOutputSize = defaultMaxOutputSize);

} // namespace KVXLZMA
