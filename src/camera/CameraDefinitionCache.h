#pragma once

// Where a camera's definition file is kept and how its address is judged. The cache file is named
// from the camera's vendor, model and definition version ("<vendor>_<model>_<ver>.xml", the version
// with at least three digits) in the parameter directory. Those names come from the camera, so
// every character outside [A-Za-z0-9._-] becomes "_", a name holding ".." is refused, and the path
// must stay a plain file of that directory. Beside each cache file lies a key file with the SHA-256
// of the address the definition came from: a camera that names another address for the same
// version gets its definition fetched again instead of the old one.
//
// Addresses accepted: "http://", "https://" and MAVLink FTP, spelt "mftp://" or "mavlinkftp://"
// (both are in use; any letter case).
//
// Threading: any thread; only plain functions of files and texts.

#include <QtCore/QByteArray>
#include <QtCore/QString>

class CameraDefinitionCache
{
public:
    // Camera definition files are tens of kilobytes; anything far larger is refused unread.
    static constexpr qint64 maxDefinitionSize = qint64(1024) * 1024;

    enum Source { SourceUnsupported, SourceHttp, SourceFtp };

    static Source sourceOf(const QString& uri);
    // The address in the "mftp://" spelling the FTP client reads.
    static QString ftpUri(const QString& uri);
    // The address without its query and fragment, for log lines.
    static QString displayUri(const QString& uri);

    // "<vendor>_<model>_<ver>.xml" with the names mapped; empty when refused.
    static QString fileName(const QString& vendor, const QString& model, int version);
    // directory/fileName when it is a plain file of the directory; empty otherwise.
    static QString pathInside(const QString& directory, const QString& fileName);

    static QString keyPath(const QString& cacheFile);
    // The cache file exists and was written for this address.
    static bool isCachedFor(const QString& cacheFile, const QString& uri);
    // Writes the definition and its key; false with the error text of the file that failed.
    static bool write(const QString& cacheFile, const QByteArray& bytes, const QString& uri, QString& error);

private:
    static QByteArray _uriKey(const QString& uri);
    static QString _safeName(const QString& name);
};
