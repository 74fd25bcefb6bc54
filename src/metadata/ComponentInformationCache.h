#pragma once

// The process-wide cache of downloaded component metadata files whose CRC is known, so that a
// vehicle reconnecting with unchanged metadata needs no download. Each entry is "<tag>.cache" (the
// file) and "<tag>.meta" (a 16-byte record: magic, version, access counter); beyond 50 entries the
// least recently used goes. The counters persist, so the order survives restarts.
//
// Threading: created once under the process-wide guard; then GUI thread only.

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

template <typename T> class KVXProcessWide;

class ComponentInformationCache : public QObject
{
    Q_OBJECT

public:
    static ComponentInformationCache* instance();

    // For tests and the instance: a cache over any directory.
    ComponentInformationCache(const QString& directory, int maxNumFiles, QObject* parent = nullptr);

    // The cached file of the tag, marked most recently used; empty when the entry is incomplete.
    QString access(const QString& fileTag);
    // Moves the file in under the tag; the cached path, or empty when the move failed.
    QString insert(const QString& fileTag, const QString& fileName);

    QString directory() const { return _path; }
    int numFiles() const { return _numFiles; }

    static constexpr uint32_t metaMagic = 0x9a9cad0e;
    static constexpr uint32_t metaVersion = 0;
    static constexpr int maxNumFilesDefault = 50;

private:
    friend class KVXProcessWide<ComponentInformationCache>;
    ComponentInformationCache();

    void _init();
    void _checkSizeLimit();
    QString _metaFileName(const QString& fileTag) const;
    QString _cacheFileName(const QString& fileTag) const;

    QString _path;
    int _maxNumFiles = maxNumFilesDefault;
    uint64_t _nextFileIndex = 0;
    int _numFiles = 0;
    QMap<uint64_t, QString> _cachedFiles; // access counter -> tag, least recently used first
};
