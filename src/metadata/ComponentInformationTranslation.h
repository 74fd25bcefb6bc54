#pragma once

// Placeholder of the metadata translation until it is built: it knows no translation, so
// downloadAndTranslate always declines (false, nothing follows) and metadata stays as delivered.
// The request sequence already calls it the way the real one is called.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

class KVXCachedFileDownload;

class ComponentInformationTranslation : public QObject
{
    Q_OBJECT

public:
    ComponentInformationTranslation(QObject* parent, KVXCachedFileDownload* cachedFileDownload);

    // True when a download started (one downloadComplete follows); false otherwise.
    bool downloadAndTranslate(const QString& summaryJsonFile, const QString& toTranslateJsonFile, int maxCacheAgeSec);

signals:
    void downloadComplete(const QString& translatedJsonTempFile, const QString& errorMsg);

private:
    KVXCachedFileDownload* _cachedFileDownload = nullptr; // not owned
};
