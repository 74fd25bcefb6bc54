#pragma once

// Fetches the metadata of one type for one CompInfo: the general metadata URI from the vehicle
// (COMPONENT_METADATA, else COMPONENT_INFORMATION), the file from the component information cache
// or over MAVLink FTP or HTTP(S), the fallback URI when that fails, ".xz"/".lzma" decompression,
// the translation summary and translation, then the hand-over to CompInfo::setJson. No failure
// stops it: a file not obtained stays empty and the next state runs.
//
// Only "mftp://" and http(s) URIs are followed; a file whose CRC differs from the one the vehicle
// announced is refused and never cached.
//
// Threading: GUI thread only.

#include "StateMachine.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QString>

#include <functional>

class CompInfo;
class ComponentInformationManager;

class RequestMetaDataTypeStateMachine : public StateMachine
{
    Q_OBJECT

public:
    explicit RequestMetaDataTypeStateMachine(ComponentInformationManager* manager, QObject* parent = nullptr);

    // Points the sequence at a type; the manager then starts it.
    void request(CompInfo* compInfo);
    CompInfo* compInfo() const { return _compInfo; }

    // "%08x_%02i_%i" of the CRC, the type and 0.
    static QString cacheFileTag(uint32_t crc, int type);
    // A crawling FTP transfer is given up for the fallback: after 10 whole seconds, under half done,
    // projected beyond 40 seconds.
    static bool slowDownload(qint64 elapsedMsecs, float progress);
    // The CRC-32 of a file's bytes, as the vehicle announces it.
    static bool fileCrc(const QString& file, uint32_t& crc);

    // Tests stand in for the time since the running download started (milliseconds).
    void setDownloadClock(std::function<qint64()> elapsedMsecs) { _elapsedMsecs = std::move(elapsedMsecs); }

    static constexpr int maxHttpCacheAgeSecs = 259200; // three days
    static constexpr int stateCountValue = 7;

protected:
    int stateCount() const override { return stateCountValue; }
    const StateFn* stateTable() const override;
    void statesComplete() override;

private slots:
    void _ftpDownloadComplete(const QString& file, const QString& errorMsg);
    void _ftpDownloadProgress(float progress);
    void _httpDownloadComplete(const QString& remoteFile, const QString& localFile, const QString& errorMsg);
    void _downloadAndTranslationComplete(const QString& translatedJsonTempFile, const QString& errorMsg);

private:
    static void _stateRequestCompInfo(StateMachine* stateMachine);
    static void _stateRequestCompInfoDeprecated(StateMachine* stateMachine);
    static void _stateRequestMetaDataJson(StateMachine* stateMachine);
    static void _stateRequestMetaDataJsonFallback(StateMachine* stateMachine);
    static void _stateRequestTranslationJson(StateMachine* stateMachine);
    static void _stateRequestTranslate(StateMachine* stateMachine);
    static void _stateComplete(StateMachine* stateMachine);

    bool _linkAllowsRequests() const;
    void _requestMessage(uint32_t messageId);
    void _requestFile(
        const QString& cacheFileTag, bool crcValid, uint32_t crc, const QString& uri, QString* outputFileName);
    QString _downloadCompleteJsonWorker(const QString& jsonFileName);
    bool _crcMatches(const QString& downloaded, const QString& decompressed) const;

    ComponentInformationManager* _manager = nullptr; // owner
    CompInfo* _compInfo = nullptr; // not owned
    QString _jsonMetadataFileName;
    QString _jsonMetadataTranslatedFileName;
    bool _jsonMetadataCrcValid = false;
    QString _jsonTranslationFileName;

    QString* _currentFileName = nullptr; // one of the names above, filled by the running request
    QString _currentCacheFileTag;
    bool _currentFileValidCrc = false;
    uint32_t _currentFileCrc = 0;
    QElapsedTimer _downloadStartTime;
    std::function<qint64()> _elapsedMsecs;
};
