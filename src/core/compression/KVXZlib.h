#pragma once

// Inflating gzip files into a plain file, through zlib. Only the first gzip member is decoded; raw
// deflate and zlib-wrapped input are refused. Failures are logged in "kvx.compression.kvxzlib" and
// give false.

#include <QtCore/QString>

namespace KVXZlib {

// Downloads inflated here are far smaller; the limit keeps a tiny hostile file from filling the disk.
constexpr qint64 defaultMaxOutputSize = qint64(256) * 1024 * 1024;

// The output file is created or truncated; after a failure it may hold part of the decoded data.
bool inflateFile(const QString& inputFile, const QString& outputFile, qint64 maxOutputSize = defaultMaxOutputSize);

} // namespace KVXZlib
