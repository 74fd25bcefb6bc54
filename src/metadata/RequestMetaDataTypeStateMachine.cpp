/*
 * Takes one CompInfo through a fixed sequence: learn the metadata URI, fetch the metadata or its
 * fallback, fetch and apply a translation, hand the result to setJson(). A state with nothing to
 * do calls nextState() at once; otherwise the completion callback of its request does, so a
 * failure moves the sequence on instead of stopping it. The _current fields describe the one file
 * being fetched and are read again when it arrives, hence one request at a time. An empty file
 * name means that a step yielded nothing. With a valid CRC the metadata file goes to the cache,
 * without one it is deleted at the end.
 */
#include "RequestMetaDataTypeStateMachine.h"

#include "CompInfo.h"
#include "ComponentInformationCache.h"
#include "ComponentInformationManager.h"
#include "ComponentInformationTranslation.h"
#include "FTPManager.h"
#include "KVXAppServices.h"
#include "KVXCachedFileDownload.h"
#include "KVXLZMA.h"
#include "KVXLoggingCategory.h"
#include "KVXNumericHelpers.h"
#include "KVXTemporaryFile.h"
#include "LinkConfiguration.h"
#include "MetadataVehicleInterface.h"
#include "mavlink_wire.h"
#include "msgs/component_information.h"
#include "msgs/component_metadata.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

KVX_DECLARE_LOGGING_CATEGORY(ComponentInformationManagerLog)

namespace {

constexpr uint8_t autopilotComponent = 1;
constexpr int uriFieldLength = 100;

QString uriText(const char* field)
{
    // The length is bounded because a URI that fills the field need not end in a zero.
    return QString::fromUtf8(field, int(qstrnlen(field, uriFieldLength)));
}

bool isCompressed(const QString& fileName)
{
    return fileName.endsWith(QStringLiteral(".lzma"), Qt::CaseInsensitive)
        || fileName.endsWith(QStringLiteral(".xz"), Qt::CaseInsensitive);
}

// The template of a download's local name (the FTP client creates it exclusively under a fresh
// name), keeping the remote name's extensions (".json.xz" decides decompression).
QString localNameTemplate(const QString& uri)
{
    // Example: a URI ending in /general.json.xz gives general_XXXXXX.json.xz, split at the first
    // dot. A URI ending in a slash gives metadata_XXXXXX.
    const QString last = uri.section(QLatin1Char('/'), -1);
    const QFileInfo info(last.isEmpty() ? QStringLiteral("metadata") : last);
    const QString suffix = info.completeSuffix();
    return info.baseName() + QStringLiteral("_XXXXXX") + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

} // namespace

RequestMetaDataTypeStateMachine::RequestMetaDataTypeStateMachine(ComponentInformationManager* manager, QObject* parent)
    : StateMachine(parent)
    , _manager(manager)
{
}

const StateMachine::StateFn* RequestMetaDataTypeStateMachine::stateTable() const
{
    // The order matters: the fallback looks at the result of the metadata state, and the last
    // state uses the files of those before it. The array has a fixed size, so an entry left out
    // would be a null pointer.
    static const StateFn table[stateCountValue] = {
        _stateRequestCompInfo,
        _stateRequestCompInfoDeprecated,
        _stateRequestMetaDataJson,
        _stateRequestMetaDataJsonFallback,
        _stateRequestTranslationJson,
        _stateRequestTranslate,
        _stateComplete,
    };
    return table;
}

// File names and the CRC flag of the previous component are cleared, so that its results cannot be
// handed to this one.
void RequestMetaDataTypeStateMachine::request(CompInfo* compInfo)
{
    _compInfo = compInfo;
    setStateIndex(-1);
    _jsonMetadataFileName.clear();
    _jsonTranslationFileName.clear();
    _jsonMetadataTranslatedFileName.clear();
    _jsonMetadataCrcValid = false;
}

void RequestMetaDataTypeStateMachine::statesComplete()
{
    _manager->nextState();
}

QString RequestMetaDataTypeStateMachine::cacheFileTag(uint32_t crc, int type)
{
    // Example: CRC 0x1a2b and type 1 give 00001a2b_01_0. The CRC is part of the tag, so changed
    // content gets a new cache entry.
    return QString::asprintf("%08x_%02i_%i", crc, type, 0);
}

bool RequestMetaDataTypeStateMachine::slowDownload(qint64 elapsedMsecs, float progress)
{
    // Elapsed time over progress estimates the total duration. At 20 s and 0.4 it is 50 s, too
    // slow; at 12 s and 0.4 it is 30 s, accepted. Seconds are whole, so 10.9 s still counts as 10
    // and passes. Zero progress divides to infinity and is slow from 11 s on.
    const qint64 seconds = elapsedMsecs / 1000;
    return seconds > 10 && progress < 0.5f && double(seconds) / double(progress) > 40.0;
}

bool RequestMetaDataTypeStateMachine::fileCrc(const QString& fileName, uint32_t& crc)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The usual CRC-32 convention: start with all ones, invert at the end. An empty file therefore
    // yields 0. Reading in chunks keeps memory use independent of the file size.
    uint32_t running = 0xffffffffu;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(64 * 1024);
        if (chunk.isEmpty()) {
            // A read error before the end; without this exit the loop could spin without
            // advancing.
            return false;
        }
        running = crc32Update(reinterpret_cast<const uint8_t*>(chunk.constData()), size_t(chunk.size()), running);
    }
    crc = ~running;
    return true;
}

bool RequestMetaDataTypeStateMachine::_linkAllowsRequests() const
{
    const SharedLinkInterfacePtr link = _compInfo->vehicle ? _compInfo->vehicle->primaryLink() : nullptr;
    // A log replay has no vehicle behind it that could answer.
    if (!link || link->isLogReplay()) {
        return false;
    }
    const SharedLinkConfigurationPtr config = link->linkConfiguration();
    // A link without a configuration counts as an ordinary one.
    return !(config && config->isHighLatency());
}

void RequestMetaDataTypeStateMachine::_requestMessage(uint32_t messageId)
{
    if (!_linkAllowsRequests()) {
        qCDebug(ComponentInformationManagerLog) << "no request of" << messageId << "on this link";
        nextState();
        return;
    }
    // The answer may come after this object is gone, so the handler holds a guarded pointer and
    // not a bare this.
    const QPointer<RequestMetaDataTypeStateMachine> self(this);
    // The link test above also established that the vehicle pointer is not null.
    _compInfo->vehicle->requestMessage(
        autopilotComponent, messageId, [self, messageId](bool accepted, const mavlink_message_t& message) {
            if (!self) {
                return;
            }
            // The id is compared before decoding, since messageId chooses the structure the
            // payload is read as. Without a matching answer the URIs stay as they were.
            if (accepted && message.msgid == messageId) {
                if (messageId == MAVLINK_MSG_ID_COMPONENT_METADATA) {
                    mavlink_component_metadata_t metadata;
                    mavlink_decode_component_metadata(&message, &metadata);
                    self->_compInfo->setUriMetaData(uriText(metadata.uri), metadata.file_crc);
                } else {
                    mavlink_component_information_t information;
                    mavlink_decode_component_information(&message, &information);
                    self->_compInfo->setUriMetaData(
                        uriText(information.general_metadata_uri), information.general_metadata_file_crc);
                }
                qCDebug(ComponentInformationManagerLog) << "general metadata" << self->_compInfo->uris.uriMetaData;
            }
            // Reached with or without a usable answer, so a silent or refusing vehicle does not
            // hold up the sequence.
            self->nextState();
        });
}

void RequestMetaDataTypeStateMachine::_stateRequestCompInfo(StateMachine* stateMachine)
{
    auto* const self = static_cast<RequestMetaDataTypeStateMachine*>(stateMachine);
    // Only the general type is asked of the vehicle by message; other types go on with the URIs
    // their CompInfo already holds.
    if (self->_compInfo->type != CompInfo::TypeGeneral) {
        self->nextState();
        return;
    }
    self->_requestMessage(MAVLINK_MSG_ID_COMPONENT_METADATA);
}

void RequestMetaDataTypeStateMachine::_stateRequestCompInfoDeprecated(StateMachine* stateMachine)
{
    auto* const self = static_cast<RequestMetaDataTypeStateMachine*>(stateMachine);
    // A valid CRC means the metadata URI is already known, and the second message is not needed.
    if (self->_compInfo->type != CompInfo::TypeGeneral || self->_compInfo->uris.crcMetaDataValid) {
        self->nextState();
        return;
    }
    self->_requestMessage(MAVLINK_MSG_ID_COMPONENT_INFORMATION);
}

void RequestMetaDataTypeStateMachine::_stateRequestMetaDataJson(StateMachine* stateMachine)
{
    auto* const self = static_cast<RequestMetaDataTypeStateMachine*>(stateMachine);
    const CompInfoUris& uris = self->_compInfo->uris;
    // Kept for _stateComplete(), which must know whether the metadata file belongs to the cache or
    // is its own to delete.
    self->_jsonMetadataCrcValid = uris.crcMetaDataValid;
    self->_requestFile(cacheFileTag(uris.crcMetaData, self->_compInfo->type), uris.crcMetaDataValid, uris.crcMetaData,
        uris.uriMetaData, &self->_jsonMetadataFileName);
}

void RequestMetaDataTypeStateMachine::_stateRequestMetaDataJsonFallback(StateMachine* stateMachine)
{
    auto* const self = static_cast<RequestMetaDataTypeStateMachine*>(stateMachine);
    // A file from the first URI makes the fallback unnecessary. Returning before the flag below is
    // touched keeps the flag describing the file actually held.
    if (!self->_jsonMetadataFileName.isEmpty()) {
        self->nextState();
        return;
    }
    const CompInfoUris& uris = self->_compInfo->uris;
    self->_jsonMetadataCrcValid = uris.crcMetaDataFallbackValid;
    self->_requestFile(cacheFileTag(uris.crcMetaDataFallback, self->_compInfo->type), uris.crcMetaDataFallbackValid,
        uris.crcMetaDataFallback, uris.uriMetaDataFallback, &self->_jsonMetadataFileName);
}

void RequestMetaDataTypeStateMachine::_stateRequestTranslationJson(StateMachine* stateMachine)
{
    auto* const self = static_cast<RequestMetaDataTypeStateMachine*>(stateMachine);
    // No CRC is announced for the translation summary, so it gets no cache tag and no CRC check.
    self->_requestFile(QString(), false, 0, self->_compInfo->uris.uriTranslation, &self->_jsonTranslationFileName);
}

void RequestMetaDataTypeStateMachine::_requestFile(
    const QString& cacheFileTag_, bool crcValid, uint32_t crc, const QString& uri, QString* outputFileName)
{
    _currentCacheFileTag = cacheFileTag_;
    _currentFileValidCrc = crcValid;
    _currentFileCrc = crc;
    // Points at a member of this object, which the completion slots fill in later. It is cleared
    // at once so that each early exit below leaves an empty name, read by later states as no file.
    _currentFileName = outputFileName;
    outputFileName->clear();

    if (!_compInfo->available() || uri.isEmpty()) {
        nextState();
        return;
    }
    // The cache is asked only with a valid CRC, because its tag is built from that number.
    if (crcValid) {
        const QString cached = _manager->cache()->access(cacheFileTag_);
        if (!cached.isEmpty()) {
            qCDebug(ComponentInformationManagerLog) << "cache hit" << cacheFileTag_;
            *outputFileName = cached;
            nextState();
            return;
        }
    }
    if (uri.startsWith(QStringLiteral("mftp://"), Qt::CaseInsensitive)) {
        FTPManager* const ftp = _compInfo->vehicle ? _compInfo->vehicle->ftpManager() : nullptr;
        if (ftp) {
            // Must be taken back if the download is refused: the client is shared, and the end of
            // a foreign transfer would otherwise advance this sequence.
            connect(ftp, &FTPManager::downloadComplete, this, &RequestMetaDataTypeStateMachine::_ftpDownloadComplete);
            if (ftp->download(
                    autopilotComponent, uri, KVXTemporaryFile::temporaryDirectory(), localNameTemplate(uri), true)) {
                // The clock for the slowness test starts with the accepted transfer, so earlier
                // states do not count against it.
                _downloadStartTime.start();
                connect(
                    ftp, &FTPManager::commandProgress, this, &RequestMetaDataTypeStateMachine::_ftpDownloadProgress);
                // No nextState() here: the completion slot continues the sequence, and a call now
                // would advance it twice.
                return;
            }
            disconnect(
                ftp, &FTPManager::downloadComplete, this, &RequestMetaDataTypeStateMachine::_ftpDownloadComplete);
        }
        // Reached when there is no client or it refused; for the first metadata URI the next state
        // then tries the fallback.
        qCWarning(ComponentInformationManagerLog)
            << "RequestMetaDataTypeStateMachine::_requestFile FTPManager::download returned failure";
        nextState();
        return;
    }
    if (!uri.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
        && !uri.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)) {
        // A vehicle names no local file and no other scheme.
        qCWarning(ComponentInformationManagerLog) << "metadata uri refused: only mftp and http(s) are followed";
        nextState();
        return;
    }
    KVXCachedFileDownload* const download = _manager->cachedFileDownload();
    connect(download, &KVXCachedFileDownload::downloadComplete, this,
        &RequestMetaDataTypeStateMachine::_httpDownloadComplete);
    // With a valid CRC the age passed is 0, as the content is verified against the CRC after the
    // download. Without one the age limit is maxHttpCacheAgeSecs.
    if (download->download(uri, crcValid ? 0 : maxHttpCacheAgeSecs)) {
        _downloadStartTime.start();
        return;
    }
    qCWarning(ComponentInformationManagerLog)
        << "RequestMetaDataTypeStateMachine::_requestFile KVXCachedFileDownload::download returned failure";
    disconnect(download, &KVXCachedFileDownload::downloadComplete, this,
        &RequestMetaDataTypeStateMachine::_httpDownloadComplete);
    nextState();
}

void RequestMetaDataTypeStateMachine::_ftpDownloadComplete(const QString& file, const QString& errorMsg)
{
    FTPManager* const ftp = qobject_cast<FTPManager*>(sender());
    if (ftp) {
        // Connections last for one transfer only, so later downloads of other users of the client
        // do not arrive here.
        disconnect(ftp, &FTPManager::downloadComplete, this, &RequestMetaDataTypeStateMachine::_ftpDownloadComplete);
        disconnect(ftp, &FTPManager::commandProgress, this, &RequestMetaDataTypeStateMachine::_ftpDownloadProgress);
    }
    if (errorMsg.isEmpty()) {
        *_currentFileName = _downloadCompleteJsonWorker(file);
    } else if (KVXAppServices::testMode()) {
        qCDebug(ComponentInformationManagerLog)
            << "RequestMetaDataTypeStateMachine::_ftpDownloadComplete failed filename:errorMsg" << file << errorMsg;
    }
    // After an error the output name is still empty from _requestFile(), and the following states
    // act on that.
    nextState();
}

void RequestMetaDataTypeStateMachine::_ftpDownloadProgress(float progress)
{
    // A clock function, when set, replaces the real timer.
    const qint64 elapsed = _elapsedMsecs ? _elapsedMsecs() : _downloadStartTime.elapsed();
    if (slowDownload(elapsed, progress)) {
        qCDebug(ComponentInformationManagerLog) << "FTP download too slow, cancelled for the fallback";
        if (FTPManager* const ftp = qobject_cast<FTPManager*>(sender())) {
            // Cancelling only asks for the end. The sequence moves on when downloadComplete
            // arrives with an error, so nextState() is not called here.
            ftp->cancelDownload();
        }
    }
}

void RequestMetaDataTypeStateMachine::_httpDownloadComplete(
    const QString& remoteFile, const QString& localFile, const QString& errorMsg)
{
    // The downloader belongs to the manager and outlives this request, so the connection is
    // dropped before the sequence goes on.
    disconnect(_manager->cachedFileDownload(), &KVXCachedFileDownload::downloadComplete, this,
        &RequestMetaDataTypeStateMachine::_httpDownloadComplete);
    if (errorMsg.isEmpty()) {
        *_currentFileName = _downloadCompleteJsonWorker(localFile);
    } else if (KVXAppServices::testMode()) {
        qCDebug(ComponentInformationManagerLog)
            << "RequestMetaDataTypeStateMachine::_httpDownloadCompleteMetaDataJson failed remoteFile:localFile:errorMsg"
            << remoteFile << localFile << errorMsg;
    }
    nextState();
}

bool RequestMetaDataTypeStateMachine::_crcMatches(const QString& downloaded, const QString& decompressed) const
{
    // The announced CRC may be of the file as served or of its decompressed content.
    uint32_t crc = 0;
    if (fileCrc(downloaded, crc) && crc == _currentFileCrc) {
        return true;
    }
    // The decompressed name is empty when nothing was decompressed, which spares hashing the same
    // file twice.
    return !decompressed.isEmpty() && fileCrc(decompressed, crc) && crc == _currentFileCrc;
}

// Turns a finished download into the file the sequence keeps: decompress, check the CRC, drop the
// download if it is no longer the result, then cache. Returns an empty name if decompression or
// the CRC check fails.
QString RequestMetaDataTypeStateMachine::_downloadCompleteJsonWorker(const QString& jsonFileName)
{
    QString outputFileName = jsonFileName;
    if (isCompressed(jsonFileName)) {
        // The translation summary has no cache tag, so a compressed one takes the plain name.
        const QString tag = _currentCacheFileTag.isEmpty() ? QStringLiteral("metadata") : _currentCacheFileTag;
        // Created exclusively: a file already there under the drawn name is never written over.
        const QString decompressed = KVXTemporaryFile::reserveUnique(tag + QStringLiteral("_XXXXXX.json"));
        if (!decompressed.isEmpty() && KVXLZMA::decompressFile(jsonFileName, decompressed)) {
            outputFileName = decompressed;
        } else {
            qCWarning(ComponentInformationManagerLog) << "Inflate of compressed json failed" << jsonFileName;
            // The reserved file already exists on disk and must go when decompression fails.
            QFile::remove(decompressed);
            outputFileName.clear();
        }
    }
    // Comes before the insertion below, so a file with the wrong CRC does not enter the cache
    // under the announced one.
    if (_currentFileValidCrc && !outputFileName.isEmpty()
        && !_crcMatches(jsonFileName, outputFileName == jsonFileName ? QString() : outputFileName)) {
        qCWarning(ComponentInformationManagerLog)
            << "metadata file refused: its CRC differs from the announced" << QString::number(_currentFileCrc, 16);
        QFile::remove(outputFileName);
        outputFileName.clear();
    }
    // The names differ after decompression and after a failure, and in both cases the download is
    // no longer needed. When they are equal the download is itself the result and must stay.
    if (outputFileName != jsonFileName) {
        QFile::remove(jsonFileName);
    }
    if (_currentFileValidCrc && !outputFileName.isEmpty()) {
        // From here on the path the cache returns is used; the metadata file is then not deleted
        // by _stateComplete().
        outputFileName = _manager->cache()->insert(_currentCacheFileTag, outputFileName);
    }
    return outputFileName;
}

void RequestMetaDataTypeStateMachine::_stateRequestTranslate(StateMachine* stateMachine)
{
    auto* const self = static_cast<RequestMetaDataTypeStateMachine*>(stateMachine);
    // An empty name here makes the last state use the untranslated metadata.
    self->_jsonMetadataTranslatedFileName.clear();
    if (self->_jsonTranslationFileName.isEmpty()) {
        self->nextState();
        return;
    }
    ComponentInformationTranslation* const translation = self->_manager->translation();
    connect(translation, &ComponentInformationTranslation::downloadComplete, self,
        &RequestMetaDataTypeStateMachine::_downloadAndTranslationComplete);
    if (!translation->downloadAndTranslate(
            self->_jsonTranslationFileName, self->_jsonMetadataFileName, maxHttpCacheAgeSecs)) {
        disconnect(translation, &ComponentInformationTranslation::downloadComplete, self,
            &RequestMetaDataTypeStateMachine::_downloadAndTranslationComplete);
        // A refused translation sends no signal to wait for, so the state moves on itself.
        self->nextState();
    }
}

void RequestMetaDataTypeStateMachine::_downloadAndTranslationComplete(
    const QString& translatedJsonTempFile, const QString& errorMsg)
{
    disconnect(_manager->translation(), &ComponentInformationTranslation::downloadComplete, this,
        &RequestMetaDataTypeStateMachine::_downloadAndTranslationComplete);
    // The name is taken over even with an error; if it is empty, the untranslated metadata is
    // used.
    _jsonMetadataTranslatedFileName = translatedJsonTempFile;
    if (!errorMsg.isEmpty()) {
        qCWarning(ComponentInformationManagerLog) << "Metadata translation failed:" << errorMsg;
    }
    nextState();
}

void RequestMetaDataTypeStateMachine::_stateComplete(StateMachine* stateMachine)
{
    auto* const self = static_cast<RequestMetaDataTypeStateMachine*>(stateMachine);
    if (self->_jsonMetadataTranslatedFileName.isEmpty()) {
        // The name is empty when neither URI gave a file, and setJson() is still called with it.
        self->_compInfo->setJson(self->_jsonMetadataFileName);
    } else {
        self->_compInfo->setJson(self->_jsonMetadataTranslatedFileName);
        // Deleted as soon as setJson() returns, so setJson() has to finish reading the file within
        // the call.
        QFile::remove(self->_jsonMetadataTranslatedFileName);
    }
    // Files outside the cache are the sequence's own; the translation summary is never cached.
    if (!self->_jsonMetadataCrcValid && !self->_jsonMetadataFileName.isEmpty()) {
        // This too must come after setJson(), which may have been given this very file.
        QFile::remove(self->_jsonMetadataFileName);
    }
    if (!self->_jsonTranslationFileName.isEmpty()) {
        QFile::remove(self->_jsonTranslationFileName);
    }
    // The last state of the table: moving on from here ends the sequence, and statesComplete()
    // gives control back to the manager.
    self->nextState();
}
