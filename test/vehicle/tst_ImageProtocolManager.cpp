// The image transmission protocol: images of every listed format built from hand-fed packets, the
// protocol's refusals (no handshake, packets past the image, a handshake during reception, unknown
// types), the payload cut to the data field, and images from the scripted test vehicle over UDP
// reaching the vehicle's counter and the image provider, with a packet lost on the way.

#include "ImageProtocolManager.h"
#include "KVXImageProvider.h"
#include "TestVehicleImageTransfer.h"
#include "VehicleTestFixture.h"
#include "mavlink_wire.h"
#include "msgs/data_transmission_handshake.h"
#include "msgs/encapsulated_data.h"

#include <QtCore/QBuffer>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace {

// The data field of one ENCAPSULATED_DATA message holds 253 bytes. It is a uint8_t so that it can
// also serve as the handshake's payload argument; products such as 4 * fieldLength are computed as
// int and do not wrap at 255.
constexpr uint8_t fieldLength = MAVLINK_MSG_ENCAPSULATED_DATA_FIELD_DATA_LEN;

// Packs as system 1, component 100. The size is the image's byte count without padding; the
// closing 0 is the JPEG quality field.
mavlink_message_t handshake(
    uint8_t type, uint32_t size, uint16_t width, uint16_t height, uint16_t packets, uint8_t payload)
{
    mavlink_message_t message {};
    mavlink_pack_data_transmission_handshake(1, 100, 0, &message, type, size, width, height, packets, payload, 0);
    return message;
}

// Every message carries a full field, so data shorter than 253 bytes is followed by zeros and
// longer data is cut without notice. The receiver can tell padding from image bytes only by the
// size and payload of the handshake.
mavlink_message_t packet(uint16_t seqnr, const QByteArray& data)
{
    uint8_t field[fieldLength] = {};
    std::memcpy(field, data.constData(), size_t(std::min<qsizetype>(data.size(), fieldLength)));
    mavlink_message_t message {};
    mavlink_pack_encapsulated_data(1, 100, 0, &message, seqnr, field);
    return message;
}

// Handshake and packets in order, payload bytes each.
void feed(ImageProtocolManager& manager, uint8_t type, uint16_t width, uint16_t height, const QByteArray& bytes,
    uint8_t payload = fieldLength)
{
    // For 1000 bytes at 253 each this gives 4. The handshake must announce the same number that
    // the loop sends, as the manager ends an image by counting packets.
    const uint16_t packets = TestVehicleImageTransfer::packetCount(bytes.size(), payload);
    manager.mavlinkMessageReceived(handshake(type, uint32_t(bytes.size()), width, height, packets, payload));
    for (uint16_t seqnr = 0; seqnr < packets; ++seqnr) {
        // mid() returns what is left at the end: packet 3 of 1000 bytes starts at 759 and holds
        // 241 bytes, which packet() pads with 12 zeros. Payloads above fieldLength do not work
        // here, since the slices would advance further than the field can carry;
        // payloadCutToDataField() builds its packets by hand for that reason.
        manager.mavlinkMessageReceived(packet(seqnr, bytes.mid(qsizetype(seqnr) * payload, payload)));
    }
}

// A test picture with a distinct colour per quadrant.
QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red marks the left half and green the top half, so top left is (255,255,128) and
            // bottom right (0,0,128). Mirroring or swapping along either axis changes the colour
            // of a quadrant.
            image.setPixel(x, y, qRgb(x < width / 2 ? 255 : 0, y < height / 2 ? 255 : 0, 128));
        }
    }
    return image;
}

// Without an image writer for the format the result is empty, which encodedFormats() catches with
// its size check.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray greyRamp(int width, int height)
{
    QByteArray bytes(qsizetype(width) * height, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The period of 251 differs from the packet length of 253, so neighbouring packets do not
        // start alike: byte 0 is 0, byte 253 is 2. Values above 127 may turn negative as char,
        // hence the uchar casts where pixels are compared.
        bytes[i] = char(i % 251);
    }
    return bytes;
}

} // namespace

// Most tests call mavlinkMessageReceived() on a manager of their own and need no event loop, as
// the results are checked right after the last packet. The two test vehicle cases go through the
// links and the MultiVehicleManager singleton, so they wait for signals. The backend and links are
// made anew around each test and each data row.
class tst_ImageProtocolManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rawEightBitImage();
    void rawThirtyTwoBitImage();
    void encodedFormats_data();
    void encodedFormats();
    void refusals();
    void handshakeDuringReception();
    void repeatedPacketCountsAsMissing();
    void unsupportedAndBrokenImages_data();
    void unsupportedAndBrokenImages();
    void payloadCutToDataField();
    void imageFromTestVehicle();
    void lostPacketFromTestVehicle();

private:
    std::unique_ptr<VehicleTestBackend> _backend;
    std::unique_ptr<VehicleTest::Links> _links;
};

void tst_ImageProtocolManager::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("TalvenkoImageProtocolTest"));
    MultiVehicleManager::instance()->setGcsHeartBeatEnabled(false);
}

void tst_ImageProtocolManager::init()
{
    // Any non-empty warning fails the running test. Qt drops this setting after each test
    // function, so it belongs here and not in initTestCase(). An expected warning must be
    // announced with ignoreMessage() before the call that causes it, and an announced one that
    // does not come fails the test too.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    _backend = std::make_unique<VehicleTestBackend>();
    _links = std::make_unique<VehicleTest::Links>();
}

void tst_ImageProtocolManager::cleanup()
{
    // Reverse order of init(): the links are taken down while the backend still exists.
    _links.reset();
    _backend.reset();
}

void tst_ImageProtocolManager::rawEightBitImage()
{
    // 1000 bytes in four packets of 253: the last one reaches position 1011.
    ImageProtocolManager manager;
    QSignalSpy ready(&manager, &ImageProtocolManager::imageReady);
    QSignalSpy index(&manager, &ImageProtocolManager::flowImageIndexChanged);
    const QByteArray bytes = greyRamp(40, 25);
    feed(manager, ImageProtocolManager::TypeRaw8U, 40, 25, bytes);
    QCOMPARE(ready.count(), 1);
    const QImage image = ready.first().first().value<QImage>();
    QCOMPARE(image.size(), QSize(40, 25));
    QVERIFY(image.isGrayscale());
    // These cover the first pixels, the row change at 39 and 40, the second packet (500) and the
    // last byte, 999, which is 999 % 251 = 246.
    for (int i : { 0, 1, 39, 40, 500, 999 }) {
        QCOMPARE(qGray(image.pixel(i % 40, i / 40)), int(uchar(bytes[i])));
    }
    QCOMPARE(manager.flowImageIndex(), 1u);
    QCOMPARE(index.count(), 1);
    QCOMPARE(index.first().first().value<uint32_t>(), 1u);

    // A packet with seqnr 4 under a new image of the same handshake: position 1012 is past the end.
    manager.mavlinkMessageReceived(handshake(ImageProtocolManager::TypeRaw8U, 1000, 40, 25, 4, fieldLength));
    QTest::ignoreMessage(
        QtWarningMsg, "ENCAPSULATED_DATA: seqnr is past end of image size. seqnr: 4 _imageHandshake.size: 1000");
    manager.mavlinkMessageReceived(packet(4, QByteArray(fieldLength, 'x')));
    // The refusal must leave the reception open: the real packets, sent after it, still complete
    // the image.
    for (uint16_t seqnr = 0; seqnr < 4; ++seqnr) {
        manager.mavlinkMessageReceived(packet(seqnr, bytes.mid(seqnr * fieldLength, fieldLength)));
    }
    QCOMPARE(ready.count(), 2); // the refused packet did not count
    QCOMPARE(manager.flowImageIndex(), 2u);
}

void tst_ImageProtocolManager::rawThirtyTwoBitImage()
{
    // Four bytes (little endian) per pixel; the brightest pixel is white.
    const int width = 8;
    const int height = 5;
    QByteArray bytes(width * height * 4, '\0');
    for (int i = 0; i < width * height; ++i) {
        // The values run up to 3,900,000, beyond 16 bits, so an image built from only the lower
        // two bytes of each pixel would not match.
        qToLittleEndian<uint32_t>(uint32_t(i) * 100000u, bytes.data() + i * 4);
    }
    ImageProtocolManager manager;
    QSignalSpy ready(&manager, &ImageProtocolManager::imageReady);
    // 160 bytes at 64 each make three packets, the last one half full.
    feed(manager, ImageProtocolManager::TypeRaw32U, width, height, bytes, 64);
    QCOMPARE(ready.count(), 1);
    const QImage image = ready.first().first().value<QImage>();
    QCOMPARE(image.size(), QSize(width, height)); // not four times as many 8-bit pixels
    QCOMPARE(image.format(), QImage::Format_Grayscale16);
    const uint32_t maximum = uint32_t(width * height - 1) * 100000u;
    for (int i : { 0, 1, 17, width * height - 1 }) {
        // Read from the scan line as 16-bit values, because pixel() would reduce the grey to 8
        // bits.
        const auto* const line = reinterpret_cast<const quint16*>(image.constScanLine(i / width));
        // Scaled to the maximum and truncated: pixel 17 is 17 * 65535 / 39 = 28566. The product
        // reaches about 2.6e11, so it needs 64 bits.
        QCOMPARE(line[i % width], quint16(uint64_t(i) * 100000u * 65535u / maximum));
    }
}

void tst_ImageProtocolManager::encodedFormats_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("lossless");
    const QImage source = picture(64, 48);
    QTest::newRow("JPEG") << int(ImageProtocolManager::TypeJpeg) << encoded(source, "JPG") << false;
    QTest::newRow("BMP") << int(ImageProtocolManager::TypeBmp) << encoded(source, "BMP") << true;
    // PGM holds grey only. encodedFormats() converts its expected picture the same way, so the two
    // conversions must stay alike.
    QTest::newRow("PGM") << int(ImageProtocolManager::TypePgm)
                         << encoded(source.convertToFormat(QImage::Format_Grayscale8), "PGM") << true;
    QTest::newRow("PNG") << int(ImageProtocolManager::TypePng) << encoded(source, "PNG") << true;
}

void tst_ImageProtocolManager::encodedFormats()
{
    QFETCH(int, type);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, lossless);
    // Smaller than the data field, so each message has 189 bytes after the payload that must not
    // enter the image, and packet 1 belongs at byte 64 rather than 253.
    const uint8_t payload = 64;
    QVERIFY(bytes.size() > 2 * payload); // several packets
    ImageProtocolManager manager;
    QSignalSpy ready(&manager, &ImageProtocolManager::imageReady);
    feed(manager, uint8_t(type), 64, 48, bytes, payload);
    QCOMPARE(ready.count(), 1);
    const QImage image = ready.first().first().value<QImage>();
    QCOMPARE(image.size(), QSize(64, 48));
    QImage expected = picture(64, 48);
    if (type == ImageProtocolManager::TypePgm) {
        expected = expected.convertToFormat(QImage::Format_Grayscale8);
    }
    // One point per quadrant, well away from the colour edges at x = 32 and y = 24 where JPEG
    // blurs most.
    for (const QPoint& point : { QPoint(5, 5), QPoint(60, 5), QPoint(5, 40), QPoint(60, 40) }) {
        const QRgb got = image.pixel(point);
        const QRgb want = expected.pixel(point);
        const int tolerance = lossless ? 0 : 12;
        QVERIFY2(qAbs(qRed(got) - qRed(want)) <= tolerance && qAbs(qGreen(got) - qGreen(want)) <= tolerance
                && qAbs(qBlue(got) - qBlue(want)) <= tolerance,
            qPrintable(QStringLiteral("pixel %1,%2").arg(point.x()).arg(point.y())));
    }
}

void tst_ImageProtocolManager::refusals()
{
    ImageProtocolManager manager;
    QSignalSpy ready(&manager, &ImageProtocolManager::imageReady);
    QTest::ignoreMessage(QtWarningMsg, "ENCAPSULATED_DATA: received with no prior DATA_TRANSMISSION_HANDSHAKE.");
    manager.mavlinkMessageReceived(packet(0, QByteArray(10, 'a')));
    // Other messages are no business of the manager.
    mavlink_message_t other {};
    other.msgid = 0;
    // No warning is announced for this one, so a manager that complained about a foreign message
    // would fail the test.
    manager.mavlinkMessageReceived(other);
    QCOMPARE(ready.count(), 0);
    QCOMPARE(manager.flowImageIndex(), 0u);
}

void tst_ImageProtocolManager::handshakeDuringReception()
{
    ImageProtocolManager manager;
    QSignalSpy ready(&manager, &ImageProtocolManager::imageReady);
    const QByteArray first(4 * fieldLength, char(200));
    // 46 x 22 is 1012 bytes, exactly four full packets; only two are sent, which leaves the
    // reception open.
    manager.mavlinkMessageReceived(handshake(ImageProtocolManager::TypeRaw8U, 4 * fieldLength, 46, 22, 4, fieldLength));
    manager.mavlinkMessageReceived(packet(0, first.left(fieldLength)));
    manager.mavlinkMessageReceived(packet(1, first.left(fieldLength)));
    QTest::ignoreMessage(QtWarningMsg, "DATA_TRANSMISSION_HANDSHAKE: Previous image transmission incomplete.");
    const QByteArray second = greyRamp(10, 10);
    feed(manager, ImageProtocolManager::TypeRaw8U, 10, 10, second);
    QCOMPARE(ready.count(), 1); // only the second image
    const QImage image = ready.first().first().value<QImage>();
    QCOMPARE(image.size(), QSize(10, 10));
    // Byte 99 of the ramp is 99, while leftovers of the first image would read 200.
    QCOMPARE(qGray(image.pixel(9, 9)), int(uchar(second[99]))); // nothing of the first image is left
    QCOMPARE(manager.flowImageIndex(), 1u);
}

void tst_ImageProtocolManager::repeatedPacketCountsAsMissing()
{
    // Packet 2 arrives twice and packet 1 never: the count reaches zero, the gap stays zero.
    ImageProtocolManager manager;
    QSignalSpy ready(&manager, &ImageProtocolManager::imageReady);
    const QByteArray bytes(100, char(90));
    manager.mavlinkMessageReceived(handshake(ImageProtocolManager::TypeRaw8U, 300, 30, 10, 3, 100));
    manager.mavlinkMessageReceived(packet(0, bytes));
    manager.mavlinkMessageReceived(packet(2, bytes));
    // The third arrival completes the image, since arrivals are counted and not distinct numbers.
    // The gap at bytes 100 to 199 raises no warning.
    manager.mavlinkMessageReceived(packet(2, bytes));
    QCOMPARE(ready.count(), 1);
    const QImage image = ready.first().first().value<QImage>();
    QCOMPARE(image.size(), QSize(30, 10));
    QCOMPARE(qGray(image.pixel(0, 0)), 90); // byte 0
    QCOMPARE(qGray(image.pixel(0, 5)), 0); // byte 150, of the missing packet
    QCOMPARE(qGray(image.pixel(0, 9)), 90); // byte 270
}

// The images are announced as 40 x 40, which takes 1600 bytes as RAW8U and 6400 as RAW32U, so 300
// bytes fall short of both.
void tst_ImageProtocolManager::unsupportedAndBrokenImages_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("warning");
    QTest::newRow("type 6") << 6 << QByteArray(300, 'a') << "Unsupported image type: 6";
    QTest::newRow("PNG without a PNG") << int(ImageProtocolManager::TypePng) << QByteArray(300, 'a')
                                       << "Known header QImage::loadFromData failed";
    QTest::newRow("RAW8U too short") << int(ImageProtocolManager::TypeRaw8U) << QByteArray(300, 'a')
                                     << "IMG_RAW8U QImage::loadFromData failed";
    QTest::newRow("RAW32U too short") << int(ImageProtocolManager::TypeRaw32U) << QByteArray(300, 'a')
                                      << "IMG_RAW32U image bytes do not fill 40 x 40 pixels of 32 bits";
}

void tst_ImageProtocolManager::unsupportedAndBrokenImages()
{
    QFETCH(int, type);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, warning);
    ImageProtocolManager manager;
    QSignalSpy ready(&manager, &ImageProtocolManager::imageReady);
    // A plain string must match the whole warning exactly, so the texts in the data table follow
    // the manager's wording to the letter.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    // The handshake's size agrees with the bytes sent, so all three packets are taken and the
    // failure comes from building the image.
    feed(manager, uint8_t(type), 40, 40, bytes, 100);
    // Still emitted, null, and counted.
    QCOMPARE(ready.count(), 1);
    QVERIFY(ready.first().first().value<QImage>().isNull());
    QCOMPARE(manager.flowImageIndex(), 1u);
}

void tst_ImageProtocolManager::payloadCutToDataField()
{
    // A handshake claiming 255 bytes per packet: each packet carries only its 253-byte field, and
    // the positions follow the field's length.
    ImageProtocolManager manager;
    QSignalSpy ready(&manager, &ImageProtocolManager::imageReady);
    const QByteArray bytes = greyRamp(23, 22); // 506 bytes: two full fields
    QTest::ignoreMessage(
        QtWarningMsg, "DATA_TRANSMISSION_HANDSHAKE: payload 255 larger than the data field, cut to 253");
    manager.mavlinkMessageReceived(handshake(ImageProtocolManager::TypeRaw8U, 506, 23, 22, 2, 255));
    manager.mavlinkMessageReceived(packet(0, bytes.left(fieldLength)));
    manager.mavlinkMessageReceived(packet(1, bytes.mid(fieldLength)));
    QCOMPARE(ready.count(), 1);
    const QImage image = ready.first().first().value<QImage>();
    QCOMPARE(image.size(), QSize(23, 22));
    // 252 and 253 lie on either side of the packet seam. With positions counted in steps of 255,
    // the second packet would start two bytes late and 253 and 254 would not hold their ramp
    // values 2 and 3.
    for (int i : { 0, 252, 253, 254, 505 }) {
        QCOMPARE(qGray(image.pixel(i % 23, i / 23)), int(uchar(bytes[i])));
    }
}

void tst_ImageProtocolManager::imageFromTestVehicle()
{
    KVXImageProvider provider; // the application's, as far as the vehicle can tell
    TestVehicle testVehicle;
    QVERIFY(testVehicle.start());
    _links->connect(testVehicle, QStringLiteral("Image link"));
    // Set up before the heartbeat, which is what makes the manager add the vehicle.
    QSignalSpy added(MultiVehicleManager::instance(), &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    QVERIFY(added.wait(3000));
    Vehicle* const vehicle = added.first().first().value<Vehicle*>();
    QCOMPARE(vehicle->flowImageIndex(), 0u);
    QSignalSpy index(vehicle, &Vehicle::flowImageIndexChanged);

    // The optical-flow camera is a component of its own.
    testVehicle.setComponentId(100);
    TestVehicleImageTransfer sender(testVehicle);
    const QImage source = picture(64, 48);
    const QByteArray png = encoded(source, "PNG");
    sender.sendImage(ImageProtocolManager::TypePng, 64, 48, png, 200);
    QVERIFY(index.wait(3000));
    QCOMPARE(vehicle->flowImageIndex(), 1u);
    QCOMPARE(vehicle->property("flowImageIndex").toUInt(), 1u);

    // Stored mirrored under the vehicle id: the top row shows the picture's bottom row.
    QSize size;
    const QImage stored = provider.requestImage(QStringLiteral("%1/1").arg(vehicle->id()), &size, QSize());
    QCOMPARE(size, QSize(64, 48));
    // Rows 0 and 47 differ in green and columns 5 and 60 in red, so both a picture stored upright
    // and one flipped sideways would fail.
    QCOMPARE(stored.pixel(5, 0), source.pixel(5, 47));
    QCOMPARE(stored.pixel(60, 47), source.pixel(60, 0));

    // A second image counts on.
    sender.sendImage(ImageProtocolManager::TypeRaw8U, 40, 25, greyRamp(40, 25));
    // Polls the counter while events run, so it does not matter when the datagrams arrive.
    QTRY_COMPARE(vehicle->flowImageIndex(), 2u);
}

void tst_ImageProtocolManager::lostPacketFromTestVehicle()
{
    TestVehicle testVehicle;
    QVERIFY(testVehicle.start());
    _links->connect(testVehicle, QStringLiteral("Lossy image link"));
    QSignalSpy added(MultiVehicleManager::instance(), &MultiVehicleManager::vehicleAdded);
    testVehicle.sendHeartbeat();
    QVERIFY(added.wait(3000));
    Vehicle* const vehicle = added.first().first().value<Vehicle*>();
    QSignalSpy ready(vehicle->imageProtocolManager(), &ImageProtocolManager::imageReady);

    // The second packet of the first image is lost: that image never completes. The next
    // handshake abandons it with a warning and the next image arrives whole.
    TestVehicleImageTransfer sender(testVehicle);
    testVehicle.dropOutgoing(MAVLINK_MSG_ID_ENCAPSULATED_DATA, 2);
    const QByteArray first = greyRamp(40, 25);
    sender.sendImage(ImageProtocolManager::TypeRaw8U, 40, 25, first);
    // 600 bytes make three packets; the pixel checked below, (29,19), is byte 599, the last of the
    // third.
    const QByteArray second(30 * 20, char(77));
    // Announced before sending, because the warning comes when the second handshake is received.
    QTest::ignoreMessage(QtWarningMsg, "DATA_TRANSMISSION_HANDSHAKE: Previous image transmission incomplete.");
    sender.sendImage(ImageProtocolManager::TypeRaw8U, 30, 20, second);
    QVERIFY(ready.wait(3000));
    QCOMPARE(ready.count(), 1);
    const QImage image = ready.first().first().value<QImage>();
    QCOMPARE(image.size(), QSize(30, 20));
    QCOMPARE(qGray(image.pixel(29, 19)), 77);
    // The abandoned image is not counted.
    QCOMPARE(vehicle->flowImageIndex(), 1u);
    QCOMPARE(testVehicle.receivedCount(MAVLINK_MSG_ID_ENCAPSULATED_DATA), 0); // nothing goes back
}

// Creates the application object whose event loop the signal waits and QTRY checks run on.
QTEST_MAIN(tst_ImageProtocolManager)
#include "tst_ImageProtocolManager.moc"
