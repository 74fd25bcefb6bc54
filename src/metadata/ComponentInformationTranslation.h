#pragma once

// Translates a component-metadata JSON file into the operator's language. The vehicle names, beside
// each metadata file, a translation summary (locale -> URL of a Qt Linguist TS file); the metadata
// file's own "translation" object says which of its values are translatable and under which keys
// (paths, or "$globals/<member>/<text>") the TS file holds them. The TS file of the locale is
// downloaded (plain or ".xz"/".lzma"), the translatable values are rewritten and the result goes to
// a uniquely named file in the private temporary directory, which the caller deletes after use.
//
// Threading: GUI thread only.

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QObject>
#include <QtCore/QString>

class KVXCachedFileDownload;

class ComponentInformationTranslation : public QObject
{
    Q_OBJECT

public:
    ComponentInformationTranslation(QObject* parent, KVXCachedFileDownload* cachedFileDownload);

    // Starts the TS download of the operator's locale; true when a download started (one
    // downloadComplete follows), false otherwise (nothing follows).
    bool downloadAndTranslate(const QString& summaryJsonFile, const QString& toTranslateJsonFile, int maxCacheAgeSec);

    // The locale name ("de_DE") whose TS file is fetched: the operator's language (the application's
    // locale), which is the system locale unless the operator chose another.
    static QString localeName();

    // The translated copy of the metadata file, or an empty name (with a logged warning) on failure.
    // Exposed for tests; downloadAndTranslate uses it on the downloaded TS file.
    QString translateJsonUsingTS(const QString& toTranslateJsonFile, const QString& tsFile);

signals:
    void downloadComplete(const QString& translatedJsonTempFile, const QString& errorMsg);

public slots:
    void onDownloadCompleted(const QString& remoteFile, const QString& localFile, const QString& errorMsg);

private:
    using Translations = QHash<QString, QString>;

    QString _translationUrl(const QString& summaryJsonFile, const QString& locale) const;
    static bool _readTsFile(const QString& tsFile, Translations& translations);
    QJsonObject _translateItems(const QString& path, QJsonObject object, const QJsonObject& items) const;
    QJsonValue _translateValue(const QString& path, QJsonValue value, const QJsonObject& rule, int refDepth = 0) const;
    static QJsonObject _defByRef(const QJsonObject& defs, const QString& ref);

    KVXCachedFileDownload* _cachedFileDownload = nullptr; // not owned
    QString _toTranslateJsonFile;
    // Only while one file is translated.
    Translations _translations;
    QJsonObject _defs;
    // Rule applications left for this file; at 0 the translation stops where it is.
    mutable int _stepsLeft = 0;
    mutable bool _depthWarned = false;
};
