/*
 * Classifies camera definition URIs and manages the files their definitions are cached in.
 * fileName makes a name from vendor, model and version, and pathInside places it in a directory;
 * an empty name gives an empty path, which isCachedFor answers with false. A cached definition is
 * a pair of files, the XML and a key file holding the hash of its URI, and it counts as cached
 * only when both exist and the hash matches.
 */
#include "CameraDefinitionCache.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QUrl>

namespace {

const QString mftpScheme = QStringLiteral("mftp://");
const QString mavlinkFtpScheme = QStringLiteral("mavlinkftp://");

} // namespace

CameraDefinitionCache::Source CameraDefinitionCache::sourceOf(const QString& uri)
{
    if (uri.startsWith(mftpScheme, Qt::CaseInsensitive) || uri.startsWith(mavlinkFtpScheme, Qt::CaseInsensitive)) {
        return SourceFtp;
    }
    const QUrl url(uri, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A host is required as well, so a bare scheme or a relative path ends up as unsupported.
    if (url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
        return SourceHttp;
    }
    return SourceUnsupported;
}

QString CameraDefinitionCache::ftpUri(const QString& uri)
{
    // The prefix matches in any case and is replaced by the lower-case short one; a URI already
    // using the short scheme keeps its spelling.
    if (uri.startsWith(mavlinkFtpScheme, Qt::CaseInsensitive)) {
        return mftpScheme + uri.mid(mavlinkFtpScheme.length());
    }
    return uri;
}

QString CameraDefinitionCache::displayUri(const QString& uri)
{
    if (sourceOf(uri) == SourceFtp) {
        return uri;
    }
    // Drops the parts of a web address that can carry passwords or tokens.
    return QUrl(uri).toDisplayString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

QString CameraDefinitionCache::_safeName(const QString& name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        const bool allowed = (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-');
        // One underscore for each refused character, so "a/b c" becomes "a_b_c". Different names
        // can therefore give the same file name; the URI key tells their definitions apart.
        safe.append(allowed ? c : QLatin1Char('_'));
    }
    return safe;
}

QString CameraDefinitionCache::fileName(const QString& vendor, const QString& model, int version)
{
    const QString safeVendor = _safeName(vendor);
    const QString safeModel = _safeName(model);
    if (safeVendor.contains(QLatin1String("..")) || safeModel.contains(QLatin1String(".."))) {
        return QString();
    }
    // The second arg call must find only %3 left, which holds because _safeName has replaced any
    // percent sign. Version 7 becomes 007, and 1000 keeps its four digits.
    return QStringLiteral("%1_%2_%3.xml").arg(safeVendor, safeModel).arg(version, 3, 10, QLatin1Char('0'));
}

QString CameraDefinitionCache::pathInside(const QString& directory, const QString& fileName)
{
    if (directory.isEmpty() || fileName.isEmpty()) {
        return QString();
    }
    const QString root = QDir::cleanPath(QDir(directory).absolutePath());
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + fileName);
    // Exactly one level below the directory: nothing climbed out or into a sub-directory.
    if (QFileInfo(path).absolutePath() != root || QFileInfo(path).fileName() != fileName) {
        return QString();
    }
    return path;
}

QString CameraDefinitionCache::keyPath(const QString& cacheFile)
{
    return cacheFile + QStringLiteral(".urikey");
}

QByteArray CameraDefinitionCache::_uriKey(const QString& uri)
{
    return QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Sha256).toHex();
}

bool CameraDefinitionCache::isCachedFor(const QString& cacheFile, const QString& uri)
{
    if (cacheFile.isEmpty() || !QFileInfo::exists(cacheFile)) {
        return false;
    }
    QFile key(keyPath(cacheFile));
    if (!key.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The key is 64 hex digits, so 128 bytes hold it with room for surrounding white space, which
    // is trimmed.
    return key.read(128).trimmed() == _uriKey(uri);
}

bool CameraDefinitionCache::write(const QString& cacheFile, const QByteArray& bytes, const QString& uri, QString& error)
{
    QDir().mkpath(QFileInfo(cacheFile).absolutePath());
    // The key goes last, so a definition cut short by a crash is never taken for a cached one.
    QFile::remove(keyPath(cacheFile));
    QSaveFile file(cacheFile);
    // QSaveFile replaces the target only on commit, so a failed write leaves the old definition in
    // place, though without its key it no longer counts as cached.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    QSaveFile key(keyPath(cacheFile));
    if (!key.open(QIODevice::WriteOnly) || key.write(_uriKey(uri)) < 0 || !key.commit()) {
        error = key.errorString();
        return false;
    }
    return true;
}
