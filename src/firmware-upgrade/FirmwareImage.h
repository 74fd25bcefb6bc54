#pragma once

// One firmware file prepared for the serial bootloader: a plain binary file with its size (".bin",
// and the JSON images ".px4" and ".apj", whose compressed image is written out as a binary file), or
// the address blocks of an Intel HEX file (".ihx", SiK radios). JSON images must be built for the
// connected board; the parameter and airframe metadata they carry replace the cached copies only
// once the image itself has loaded.
//
// Safety: every inflated value is bounded before any memory is reserved for it (the image by the
// board's flash size and maxImageSize, the metadata by maxMetadataSize), Intel HEX checksums are
// compared, and the binary file goes into a private temporary directory of this object's own.
//
// Threading: loaded on the GUI thread; afterwards only read, also from the upgrade worker's thread.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

class QJsonObject;
class QTemporaryDir;

class FirmwareImage : public QObject
{
    Q_OBJECT

public:
    static constexpr uint32_t maxImageSize = 16 * 1024 * 1024;
    static constexpr uint32_t maxMetadataSize = 16 * 1024 * 1024;

    explicit FirmwareImage(QObject* parent = nullptr);
    ~FirmwareImage() override;

    // flashSize 0 means not known: only maxImageSize bounds the image then.
    bool load(const QString& imageFilename, uint32_t boardId, uint32_t flashSize = 0);

    bool imageIsBinFormat() const { return _imageIsBinFormat; }
    QString binFilename() const { return _binFilename; }
    uint32_t imageSize() const { return _imageSize; }
    uint32_t boardId() const { return _boardId; }

    // SiK radios address 16 bits: an Intel HEX image never holds more bytes than that space.
    static constexpr uint32_t ihxAddressSpace = 0x10000;

    // In a type as wide as the list, so that no count of records can wrap it.
    qsizetype ihxBlockCount() const { return _ihxBlocks.size(); }
    // False with address 0 and an empty array for an index outside the count.
    bool ihxGetBlock(qsizetype index, uint16_t& address, QByteArray& bytes) const;

    // The cached metadata files a checked image refreshes, beside the settings file.
    static QString parameterMetaDataCachePath();
    static QString airframeMetaDataCachePath();

signals:
    // Every progress and failure text of loading.
    void statusMessage(const QString& status);

private:
    struct IhxBlock {
        uint16_t address = 0;
        QByteArray bytes;
    };

    bool _binLoad(const QString& imageFilename);
    bool _jsonLoad(const QString& imageFilename, uint32_t flashSize);
    bool _checkBoard(const QJsonObject& image);
    bool _imageSizeAllowed(uint32_t imageSize, uint32_t flashSize);
    bool _writeBinFile(QByteArray image);
    bool _ihxLoad(const QString& imageFilename, uint32_t flashSize);
    bool _ihxRecord(const QByteArray& line, uint32_t sizeLimit, bool& endOfFile);
    bool _inflate(const QJsonObject& image, const QString& sizeKey, const QString& dataKey, uint32_t maxSize,
        QByteArray& inflated);
    void _storeMetadata(const QJsonObject& image);
    void _writeMetadataFile(
        const QByteArray& xml, const QString& path, const QString& openFailedText, const QString& writeFailedText);

    bool _imageIsBinFormat = false;
    uint32_t _boardId = 0;
    uint32_t _imageSize = 0;
    QString _binFilename;
    QList<IhxBlock> _ihxBlocks;
    std::unique_ptr<QTemporaryDir> _binDir;
};
