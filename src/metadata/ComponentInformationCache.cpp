/*
 * Keeps files on disk under a tag and drops the least recently used ones above a limit. A rising
 * counter stands for the time of use: insert and access write its next value into the entry's meta
 * file and use it as the key in _cachedFiles, so the map's first entry is the oldest. _init
 * rebuilds the map and the counter from the meta files and has to run before the first access or
 * insert. _numFiles and the map must change together, as _checkSizeLimit relies on both.
 */
#include "ComponentInformationCache.h"

#include "KVXLoggingCategory.h"
#include "KVXProcessWide.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

#include <cstring>

KVX_LOGGING_CATEGORY(ComponentInformationCacheLog, "ComponentInformationCacheLog")

namespace {

// Written and read as raw bytes, so the record follows the machine's byte order. A changed layout
// needs a new metaVersion, by which _init then discards the old records.
struct Meta {
    uint32_t magic = ComponentInformationCache::metaMagic;
    uint32_t version = ComponentInformationCache::metaVersion;
    uint64_t fileIndex = 0;
};
static_assert(sizeof(Meta) == 16, "the record on disk is 16 bytes");

const QString metaSuffix = QStringLiteral(".meta");
const QString cacheSuffix = QStringLiteral(".cache");

} // namespace

ComponentInformationCache* ComponentInformationCache::instance()
{
    return KVXProcessWide<ComponentInformationCache>::instance();
}

ComponentInformationCache::ComponentInformationCache()
    : ComponentInformationCache(
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/KVXCompInfoCache"),
        maxNumFilesDefault)
{
}

ComponentInformationCache::ComponentInformationCache(const QString& directory, int maxNumFiles, QObject* parent)
    : QObject(parent)
    , _path(directory)
    , _maxNumFiles(maxNumFiles)
{
    _init();
}

QString ComponentInformationCache::_metaFileName(const QString& fileTag) const
{
    return _path + QLatin1Char('/') + fileTag + metaSuffix;
}

QString ComponentInformationCache::_cacheFileName(const QString& fileTag) const
{
    return _path + QLatin1Char('/') + fileTag + cacheSuffix;
}

void ComponentInformationCache::_init()
{
    QDir dir(_path);
    if (!dir.exists() && !dir.mkpath(QStringLiteral("."))) {
        qCWarning(ComponentInformationCacheLog) << "Failed to create dir" << _path;
    }
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : files) {
        const QString path = dir.filePath(name);
        if (name.endsWith(metaSuffix)) {
            const QString tag = name.left(name.length() - metaSuffix.length());
            Meta meta;
            bool valid = false;
            QFile file(path);
            // A meta file counts only with its cache file beside it; a short read, another magic
            // or another version also rules it out.
            if (QFile::exists(_cacheFileName(tag)) && file.open(QIODevice::ReadOnly)) {
                valid = file.read(reinterpret_cast<char*>(&meta), sizeof(meta)) == qint64(sizeof(meta))
                    && meta.magic == metaMagic && meta.version == metaVersion;
                file.close();
            }
            if (valid) {
                _cachedFiles.insert(meta.fileIndex, tag);
                // Stays above every index found: after 3 and 7 the next one is 8, so a new use
                // ranks as the latest.
                _nextFileIndex = std::max(_nextFileIndex, meta.fileIndex + 1);
            } else {
                qCWarning(ComponentInformationCacheLog) << "Validation failed, removing cache files" << path;
                QFile::remove(path);
                QFile::remove(_cacheFileName(tag));
            }
        } else if (!name.endsWith(cacheSuffix)) {
            // Files with neither suffix are deleted, so the directory must hold nothing but this
            // cache.
            QFile::remove(path);
        }
    }
    _numFiles = int(_cachedFiles.count());
    // An earlier run may have left more entries than this limit allows.
    _checkSizeLimit();
}

QString ComponentInformationCache::access(const QString& fileTag)
{
    const QString metaFile = _metaFileName(fileTag);
    const QString cacheFile = _cacheFileName(fileTag);
    if (!QFile::exists(metaFile) || !QFile::exists(cacheFile)) {
        return QString();
    }
    bool readOk = false;
    uint64_t previousIndex = 0;
    QFile file(metaFile);
    if (file.open(QIODevice::ReadWrite)) {
        Meta meta;
        if (file.read(reinterpret_cast<char*>(&meta), sizeof(meta)) == qint64(sizeof(meta))) {
            readOk = true;
            previousIndex = meta.fileIndex;
            meta.fileIndex = _nextFileIndex;
            // The read has moved the position past the 16 bytes; the new record must start at 0 to
            // replace the old one.
            if (!file.seek(0)
                || file.write(reinterpret_cast<const char*>(&meta), sizeof(meta)) != qint64(sizeof(meta))) {
                qCWarning(ComponentInformationCacheLog) << "Meta write failed" << metaFile;
            }
        } else {
            qCWarning(ComponentInformationCacheLog) << "Meta read failed" << metaFile;
        }
    } else {
        qCWarning(ComponentInformationCacheLog) << "Failed to open" << metaFile;
    }
    if (readOk) {
        _cachedFiles.remove(previousIndex);
    }
    // With old index 4 and counter 9 the entry moves from key 4 to key 9 and the counter goes to
    // 10. _numFiles stays, as no file was added.
    _cachedFiles.insert(_nextFileIndex++, fileTag);
    return cacheFile;
}

QString ComponentInformationCache::insert(const QString& fileTag, const QString& fileName)
{
    const QString metaFile = _metaFileName(fileTag);
    const QString cacheFile = _cacheFileName(fileTag);
    // A known tag is taken to mean the same contents: the offered file is deleted and the entry
    // keeps its rank. Callers must go on with the returned path, since the source is not kept.
    if (QFile::exists(metaFile) || QFile::exists(cacheFile)) {
        QFile::remove(fileName);
        return cacheFile;
    }
    // A failed move leaves the map, the counter and the count untouched.
    if (!QFile::rename(fileName, cacheFile)) {
        qCWarning(ComponentInformationCacheLog) << "File rename failed from:to" << fileName << cacheFile;
        return QString();
    }
    Meta meta;
    meta.fileIndex = _nextFileIndex;
    QFile file(metaFile);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(ComponentInformationCacheLog) << "Failed to open" << metaFile;
    } else if (file.write(reinterpret_cast<const char*>(&meta), sizeof(meta)) != qint64(sizeof(meta))) {
        qCWarning(ComponentInformationCacheLog) << "Meta write failed" << metaFile;
    }
    _cachedFiles.insert(_nextFileIndex++, fileTag);
    _numFiles++;
    _checkSizeLimit();
    return cacheFile;
}

void ComponentInformationCache::_checkSizeLimit()
{
    // begin() must not be dereferenced on an empty map, hence the second condition. With a limit
    // of 50, the 51st entry makes the one with the smallest key go.
    while (_numFiles > _maxNumFiles && !_cachedFiles.isEmpty()) {
        const auto oldest = _cachedFiles.begin();
        // Both file names come from the map entry, so they are needed before the erase invalidates
        // it.
        QFile::remove(_metaFileName(oldest.value()));
        QFile::remove(_cacheFileName(oldest.value()));
        _cachedFiles.erase(oldest);
        _numFiles--;
    }
}
