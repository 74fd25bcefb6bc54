// Firmware files on any bytes, as ".px4" (JSON with a compressed image), ".bin" and ".ihx" (Intel
// HEX for SiK radios): an image that loads is whole and fits what the bootloader can write, and
// one that does not load leaves nothing to program.

#include "FirmwareImage.h"
#include "FuzzSupport.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initQt();
    // Metadata in the images goes to the settings folder: a test-mode one, not the operator's.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("TalvenkoFuzz"));
    QCoreApplication::setApplicationName(QStringLiteral("TalvenkoFuzzFirmware"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 20) {
        return 0;
    }
    // The first byte chooses the format and the board's flash (0: not known, as SiK radios report).
    static const char* const endings[] = { "px4", "bin", "ihx" };
    const char* const ending = endings[data[0] % 3];
    const uint32_t flashSize = (data[0] / 3) % 2 == 0 ? 0u : 2048u * 1024u;
    const QString path = folder().filePath(QStringLiteral("firmware.") + QLatin1String(ending));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1)) == qint64(size - 1));
    }
    FirmwareImage image;
    const bool loaded = image.load(path, 50, flashSize);
    if (image.imageIsBinFormat()) {
        if (loaded && QLatin1String(ending) == QLatin1String("px4")) {
            FUZZ_CHECK(image.imageSize() > 0 && image.imageSize() <= FirmwareImage::maxImageSize);
            FUZZ_CHECK(flashSize == 0 || image.imageSize() <= flashSize);
            const qint64 written = QFileInfo(image.binFilename()).size();
            FUZZ_CHECK(
                written >= qint64(image.imageSize()) && written < qint64(image.imageSize()) + 4 && written % 4 == 0);
            FUZZ_CHECK(image.boardId() == 50);
        }
        return 0;
    }
    qint64 total = 0;
    for (qsizetype i = 0; i < image.ihxBlockCount(); ++i) {
        uint16_t address = 0;
        QByteArray bytes;
        FUZZ_CHECK(image.ihxGetBlock(i, address, bytes));
        FUZZ_CHECK(!bytes.isEmpty() && qint64(address) + bytes.size() <= qint64(FirmwareImage::ihxAddressSpace));
        total += bytes.size();
    }
    if (loaded) {
        FUZZ_CHECK(total == qint64(image.imageSize()));
        FUZZ_CHECK(total <= qint64(FirmwareImage::ihxAddressSpace));
    } else {
        FUZZ_CHECK(image.ihxBlockCount() == 0 && image.imageSize() == 0);
    }
    return 0;
}
