/*
 * Obtains a vehicle's parameters as one file through the shared FTP client and turns its records
 * into calls on the Target. start() hooks the client's signals; the completion slot unhooks them,
 * has the file parsed and deletes it. A failure does not start another download here: it rearms
 * the Target's initial-request timer, or runs its expiry at once, and may first clear _tryFtp. The
 * parser itself is static and knows nothing of the transfer.
 */
#include "PackedParameterFileLoader.h"

#include "FTPManager.h"
#include "KVXLoggingCategory.h"
#include "KVXTemporaryFile.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <cstring>

KVX_LOGGING_CATEGORY(PackedParameterFileLog, "ParameterManagerLog.packed")

namespace {

constexpr int maxNameLength = 16;
constexpr uint8_t flagDefaultFollows = 0x10;

enum PackedType : uint8_t {
    TypeInt8 = 1,
    TypeInt16 = 2,
    TypeInt32 = 3,
    TypeFloat = 4,
};

// A short read counts as failure, so bytes of a truncated value are not decoded.
bool readBytes(QFile& file, char* into, int count)
{
    return file.read(into, count) == count;
}

// One value of the record's type; false at the end of the file or for an unknown type.
bool readValue(QFile& file, uint8_t type, FactMetaData::ValueType& valueType, QVariant& value)
{
    char bytes[4] = {};
    switch (type) {
    case TypeInt8:
        if (!readBytes(file, bytes, 1)) {
            return false;
        }
        valueType = FactMetaData::valueTypeInt8;
        // The signed cast comes first: byte 0xFF becomes -1, not 255. All three integer types
        // travel as int in the QVariant; valueType keeps the width.
        value = int(int8_t(bytes[0]));
        return true;
    case TypeInt16:
        if (!readBytes(file, bytes, 2)) {
            return false;
        }
        valueType = FactMetaData::valueTypeInt16;
        value = int(qFromLittleEndian<int16_t>(bytes));
        return true;
    case TypeInt32:
        if (!readBytes(file, bytes, 4)) {
            return false;
        }
        valueType = FactMetaData::valueTypeInt32;
        value = int(qFromLittleEndian<int32_t>(bytes));
        return true;
    case TypeFloat: {
        if (!readBytes(file, bytes, 4)) {
            return false;
        }
        // The byte order is settled on the integer and the bits are then copied, not converted: 00
        // 00 80 3F gives 0x3F800000, which is 1.0f.
        const uint32_t raw = qFromLittleEndian<uint32_t>(bytes);
        float floatValue = 0;
        std::memcpy(&floatValue, &raw, 4);
        valueType = FactMetaData::valueTypeFloat;
        value = floatValue;
        return true;
    }
    default:
        // The size of an unknown type is unknown too, so the next record cannot be found and the
        // caller gives up the file.
        return false;
    }
}

} // namespace

PackedParameterFileLoader::PackedParameterFileLoader(
    FTPManager& ftpManager, Target& target, bool tryFtp, QObject* parent)
    : QObject(parent)
    , _ftpManager(ftpManager)
    , _target(target)
    , _tryFtp(tryFtp)
{
}

// The size check of the client is switched off for this file; a truncated one is caught by
// parseParamFile(), through a short read or the record count.
bool PackedParameterFileLoader::start()
{
    if (_running) {
        // The initial-request timer's retry while the file is still coming: a second start would be
        // refused by the busy client and its disconnect would lose the running transfer's end.
        return true;
    }
    connect(&_ftpManager, &FTPManager::downloadComplete, this, &PackedParameterFileLoader::_packedFileDownloaded);
    // The initial-request timer keeps running: it repeats the attempt when the client refuses, and the
    // first progress of the transfer stops it.
    _target.stopWaitTimer();
    // A name of its own in the private directory, created exclusively: two vehicles never share the
    // file, and a file already there is never overwritten.
    if (!_ftpManager.download(1, QString::fromLatin1(remotePath), KVXTemporaryFile::temporaryDirectory(),
            QStringLiteral("param_XXXXXX.pck"), false)) {
        qCWarning(PackedParameterFileLog)
            << "ParameterManager::refreshallParameters FTPManager::download returned failure";
        // The client also serves other downloads, so a connection left behind after a refusal
        // would deliver a foreign file here.
        disconnect(
            &_ftpManager, &FTPManager::downloadComplete, this, &PackedParameterFileLoader::_packedFileDownloaded);
        return false;
    }
    _running = true;
    // Connected only once the transfer is accepted, so that progress of somebody else's download
    // is not taken for ours.
    connect(&_ftpManager, &FTPManager::commandProgress, this, &PackedParameterFileLoader::_packedFileProgress);
    return true;
}

void PackedParameterFileLoader::_disconnectFtp()
{
    disconnect(&_ftpManager, &FTPManager::downloadComplete, this, &PackedParameterFileLoader::_packedFileDownloaded);
    disconnect(&_ftpManager, &FTPManager::commandProgress, this, &PackedParameterFileLoader::_packedFileProgress);
}

void PackedParameterFileLoader::_packedFileProgress(float value)
{
    _target.setLoadProgress(value);
    if (value > 0.001f) {
        // The transfer is visibly moving.
        _target.stopInitialRequestTimer();
    }
}

void PackedParameterFileLoader::_packedFileDownloaded(const QString& file, const QString& errorMsg)
{
    _disconnectFtp();
    // Cleared before the Target is called: while it is set, start() returns true without asking
    // for a download.
    _running = false;
    if (errorMsg.isEmpty()) {
        const bool parsed = _parseParamFile(file);
        // The file was created for this transfer alone and goes whether or not it parsed; the
        // parser has closed it by now.
        QFile::remove(file);
        if (!parsed) {
            // A file that arrived whole but does not parse is not fetched again. Retries restart
            // at zero for the ordinary request.
            _tryFtp = false;
            _target.setInitialRequestRetries(0);
            _target.startInitialRequestTimer();
        }
        return;
    }
    qCDebug(PackedParameterFileLog) << "packed parameter file transfer failed:" << errorMsg;
    if (_ftpManager.lastOpenNakCode() == FTPManager::ErrFileNotFound) {
        _tryFtp = false;
        // Read before the reset below, which would make it true in each case. A first attempt
        // moves on at once, a later one waits for the timer.
        const bool firstAttempt = _target.initialRequestRetries() == 0;
        _target.setInitialRequestRetries(0);
        if (firstAttempt) {
            _target.initialRequestTimeout();
        } else {
            _target.startInitialRequestTimer();
        }
        return;
    }
    const double progress = _target.loadProgress();
    // A transfer that stalled just after its start, say at 0.005, ends the use of FTP, as does a
    // retry count of 1. At 0 or 0.5 with another count _tryFtp stays set and the timer may bring a
    // new attempt.
    if ((progress > 0.0001 && progress < 0.01) || _target.initialRequestRetries() == 1) {
        _tryFtp = false;
        _target.setInitialRequestRetries(0);
    }
    _target.startInitialRequestTimer();
}

bool PackedParameterFileLoader::_parseParamFile(const QString& file)
{
    int numParams = 0;
    const bool ok = parseParamFile(
        file,
        [this](const QString& name, FactMetaData::ValueType type, const QVariant& value) {
            _target.packedParameterReceived(name, type, value);
        },
        numParams);
    // Parameters were already handed over one by one while parsing; only this call tells the
    // Target that the set is complete.
    if (ok) {
        _target.packedParametersLoaded(numParams);
        _target.setLoadProgress(0);
    }
    return ok;
}

bool PackedParameterFileLoader::parseParamFile(const QString& fileName, const ParameterFn& parameter, int& numParams)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    char header[6];
    if (!readBytes(file, header, 6)) {
        return false;
    }
    // Example: 1B 67 03 00 03 00 is magic 0x671B with 3 of 3 parameters. Differing counts mean a
    // partial set, which is refused.
    const uint16_t fileMagic = qFromLittleEndian<uint16_t>(header);
    numParams = qFromLittleEndian<uint16_t>(header + 2);
    const uint16_t totalParams = qFromLittleEndian<uint16_t>(header + 4);
    if ((fileMagic != magic && fileMagic != magicWithDefaults) || numParams != totalParams) {
        return false;
    }

    // Kept across records, because each name reuses the first bytes of the one before. The extra
    // byte holds the terminator.
    char name[maxNameLength + 1] = {};
    int count = 0;
    for (;;) {
        char typeAndFlags = 0;
        do {
            if (!readBytes(file, &typeAndFlags, 1)) {
                // The end of the file is legitimate only here, between records, and only when the
                // header's count was reached.
                return count == numParams;
            }
        } while (typeAndFlags == 0);
        char lengths = 0;
        if (!readBytes(file, &lengths, 1)) {
            qCCritical(PackedParameterFileLog) << "_parseParamFile: Error: Unexpected EOF while reading flags";
            return false;
        }
        // Example: after ATC_RATE, the name ATC_RAMP shares 6 bytes and adds 2, so the byte is
        // 0x16: low half 6, high half 2 - 1.
        const int commonLength = uint8_t(lengths) & 0x0f;
        const int nameLength = (uint8_t(lengths) >> 4) + 1;
        // The two halves can add up to 31, beyond the name buffer, so this test must precede the
        // read.
        if (commonLength + nameLength > maxNameLength) {
            qCCritical(PackedParameterFileLog) << "_parseParamFile: Error: common_len + name_len > 16 "
                                               << "name_len" << nameLength << "common_len" << commonLength;
            return false;
        }
        const qint64 read = file.read(name + commonLength, nameLength);
        if (read != nameLength) {
            qCCritical(PackedParameterFileLog) << "_parseParamFile: Error: Unexpected EOF while reading parameterName"
                                               << "Expected:" << nameLength << "Actual:" << read;
            return false;
        }
        // The name ends at its first zero; a longer previous name must not show through.
        std::memset(name + commonLength + nameLength, 0, size_t(maxNameLength + 1 - commonLength - nameLength));
        const uint8_t type = uint8_t(typeAndFlags) & 0x0f;
        FactMetaData::ValueType valueType = FactMetaData::valueTypeInt32;
        QVariant value;
        if (!readValue(file, type, valueType, value)) {
            return false;
        }
        // The default is read only to reach the next record. The flag alone decides this, not the
        // magic.
        if (uint8_t(typeAndFlags) & flagDefaultFollows) {
            FactMetaData::ValueType ignoredType;
            QVariant ignoredDefault;
            if (!readValue(file, type, ignoredType, ignoredDefault)) {
                return false;
            }
        }
        // Tested before delivery, so the callback runs at most numParams times.
        if (++count > numParams) {
            return false;
        }
        parameter(QString::fromUtf8(name, int(qstrnlen(name, maxNameLength))), valueType, value);
    }
}
