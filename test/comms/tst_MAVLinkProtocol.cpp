// MAVLink receive path: version switch-over, loss statistics, status cadence, heartbeat reports,
// dropped links and forwarding to a real UDP socket on 127.0.0.1.

#include "CommsTestHelpers.h"
#include "LinkManager.h"
#include "MAVLinkProtocol.h"
#include "TestLink.h"
#include "msgs/heartbeat.h"
#include "msgs/high_latency.h"
#include "msgs/high_latency2.h"
#include "msgs/setup_signing.h"

#include <QtCore/QFile>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QUdpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Feeds hand-made MAVLink frames through test links into the process-wide protocol object and
// checks what it reports, counts and forwards. Links come from the installed factory, so they are
// TestLinks that take bytes through receive() and record what is sent to them in written. The
// protocol object outlives each test and remembers the last sequence number of every sender, so
// tests that count losses use system ids of their own. init() sets the version and the forwarding
// switch back, and cleanup() removes the links.
class tst_MAVLinkProtocol : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void storedSettingsOutOfRange();
    void systemIdWrittenAtOnce();
    void firstFrameSwitchesToMavlink2_data();
    void firstFrameSwitchesToMavlink2();
    void lossCounting_data();
    void lossCounting();
    void statusEveryThirtyFirstMessage();
    void resetMetadataClearsTheChannel();
    void heartbeatInfo_data();
    void heartbeatInfo();
    void bytesOfDroppedLinkIgnored();
    void handlerClosingTheLinkStopsTheRest();
    void badFramesAreNotDelivered();
    void sameDeliveryWhateverTheChunks();
    void forwardsFramesByteIdentical();
    void setupSigningIsNeverForwarded();
    void onlyTheFirstForwardingLinkIsUsed();
    void noForwardingWhenSwitchedOff();

private:
    static QByteArray _heartbeat(
        uint8_t seq, uint8_t sysid = 1, bool mavlink1 = false, uint8_t autopilot = 12, uint8_t type = 2);
    // The receiver must be bound before the call, as its port becomes the target of the link.
    // Returns null when the link could not be connected.
    std::shared_ptr<TestLink> _forwardingLink(QUdpSocket& receiver, const QString& name);
    // What a link delivers of the bytes cut into chunks of the size (0: at once).
    QStringList _deliveryInChunks(const QByteArray& bytes, qsizetype chunk);

    TestLinkFactory _factory;
    FakeVehicleSource _vehicles;
};

// Builds one complete frame. The last payload byte on the wire is mavlink_version, and as it is
// not zero, MAVLink 2 has no trailing zeros to trim. So every MAVLink 2 heartbeat here has 10 + 9
// + 2 = 21 bytes and every MAVLink 1 heartbeat 6 + 9 + 2 = 17, and tests can cut a stream by frame
// size.
QByteArray tst_MAVLinkProtocol::_heartbeat(uint8_t seq, uint8_t sysid, bool mavlink1, uint8_t autopilot, uint8_t type)
{
    mavlink_heartbeat_t heartbeat {};
    heartbeat.type = type;
    heartbeat.autopilot = autopilot;
    heartbeat.mavlink_version = 3;
    return CommsTest::frame(MAVLINK_MSG_ID_HEARTBEAT, heartbeat, seq, sysid, 1, mavlink1);
}

void tst_MAVLinkProtocol::initTestCase()
{
    initCommsTestProcess();
    LinkFactory::install(&_factory);
    VehicleCountSource::install(&_vehicles);
    {
        QSettings settings;
        // Both values must be stored before init() below reads them; storedSettingsOutOfRange()
        // checks what became of them. The block ends the life of the QSettings object before that.
        settings.setValue("KVX_MAVLINK_PROTOCOL/GCS_SYSTEM_ID", 300);
        settings.setValue("KVX_MAVLINK_PROTOCOL/VERSION_CHECK_ENABLED", false);
    }
    MAVLinkProtocol::instance()->init();
    // The signal spies keep their arguments as QVariants, and heartbeatInfo() takes the link
    // pointer back out of one.
    qRegisterMetaType<LinkInterface*>("LinkInterface*");
}

void tst_MAVLinkProtocol::init()
{
    // A MAVLink 2 frame in an earlier test may have raised the version to 200 for the whole
    // process, and new links start with the version in use.
    MAVLinkProtocol::instance()->setProtocolVersion(100);
    CommsTest::setAppSetting(QStringLiteral("forwardMavlink"), false);
}

void tst_MAVLinkProtocol::cleanup()
{
    CommsTest::cleanUpLinks();
}

void tst_MAVLinkProtocol::storedSettingsOutOfRange()
{
    // 300 was stored before init: out of range, so the default stays.
    QCOMPARE(MAVLinkProtocol::instance()->systemId(), 255);
    // The other stored value is valid, so it is taken over although the system id beside it was
    // refused.
    QVERIFY(!MAVLinkProtocol::instance()->versionCheckEnabled());
}

// Once it reached the settings only when the protocol object was destroyed, so a killed run lost it.
void tst_MAVLinkProtocol::systemIdWrittenAtOnce()
{
    MAVLinkProtocol* protocol = MAVLinkProtocol::instance();
    protocol->setSystemId(42);
    // A new QSettings object sees the value as soon as the setter has stored it, while the
    // protocol object is still alive.
    QCOMPARE(QSettings().value(QStringLiteral("KVX_MAVLINK_PROTOCOL/GCS_SYSTEM_ID")).toInt(), 42);
    // Puts back the id the process started with, so later tests do not run under 42.
    protocol->setSystemId(255);
    QCOMPARE(QSettings().value(QStringLiteral("KVX_MAVLINK_PROTOCOL/GCS_SYSTEM_ID")).toInt(), 255);
}

void tst_MAVLinkProtocol::firstFrameSwitchesToMavlink2_data()
{
    QTest::addColumn<bool>("firstIsMavlink1");
    QTest::addColumn<bool>("secondIsMavlink1");
    QTest::addColumn<int>("version");
    QTest::newRow("MAVLink 2 first") << false << false << 200;
    QTest::newRow("MAVLink 1 only") << true << true << 100;
    // Only the link's first good frame decides.
    QTest::newRow("MAVLink 2 after MAVLink 1") << true << false << 100;
}

// Two links are connected, but only one receives anything. The version is common to the process,
// so a switch caused by the first link must show on the second and on one connected later.
void tst_MAVLinkProtocol::firstFrameSwitchesToMavlink2()
{
    QFETCH(bool, firstIsMavlink1);
    QFETCH(bool, secondIsMavlink1);
    QFETCH(int, version);
    const auto vehicleLink = CommsTest::connectTestLink(QStringLiteral("Vehicle"));
    const auto otherLink = CommsTest::connectTestLink(QStringLiteral("Other"));
    // The flag sits in the status of the link's channel and decides how frames are packed for
    // sending: set means MAVLink 1, clear means MAVLink 2.
    const auto sendsMavlink1 = [](const std::shared_ptr<TestLink>& link) {
        return bool(mavlink_get_channel_status(link->mavlinkChannel())->flags & MAVLINK_STATUS_FLAG_OUT_MAVLINK1);
    };
    QVERIFY(sendsMavlink1(vehicleLink));
    QVERIFY(sendsMavlink1(otherLink));

    QSignalSpy messageSpy(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived);
    // Both frames come in one delivery, so the version is decided in the middle of it and the
    // second frame must still be read.
    vehicleLink->receive(_heartbeat(0, 1, firstIsMavlink1) + _heartbeat(1, 1, secondIsMavlink1));
    QCOMPARE(messageSpy.count(), 2);
    QVERIFY(vehicleLink->decodedFirstMavlinkPacket());
    QCOMPARE(MAVLinkProtocol::instance()->currentVersion(), version);
    QCOMPARE(sendsMavlink1(vehicleLink), version == 100);
    QCOMPARE(sendsMavlink1(otherLink), version == 100);

    // A link connected afterwards speaks the version in use at once.
    const auto lateLink = CommsTest::connectTestLink(QStringLiteral("Late"));
    QCOMPARE(sendsMavlink1(lateLink), version == 100);
}

void tst_MAVLinkProtocol::lossCounting_data()
{
    QTest::addColumn<int>("sysid");
    QTest::addColumn<QList<int>>("sequence");
    QTest::addColumn<int>("lost");
    QTest::addColumn<float>("lossPercent");
    // Every row has a sender of its own: the last sequence numbers are kept for the process.
    QTest::newRow("first message counts none") << 20 << QList<int> { 5 } << 0 << 0.0f;
    // After 11 the next number should be 12, so 14 means that 12 and 13 are lost. Two lost beside
    // three received is 40 percent, and the running value expected is half of that, 20.
    QTest::newRow("gap of two") << 21 << QList<int> { 10, 11, 14 } << 2 << 20.0f;
    // Sequence numbers are one byte wide. From 250 to 3, the numbers 251 to 255 and 0 to 2 are
    // missing, 5 + 3 = 8. Eight lost of ten is 80 percent, halved to 40.
    QTest::newRow("across the wrap") << 22 << QList<int> { 250, 3 } << 8 << 40.0f;
    // After 255 comes 0, so this is an unbroken run.
    QTest::newRow("no gap across the wrap") << 23 << QList<int> { 254, 255, 0, 1 } << 0 << 0.0f;
    // After 7 the next number should be 8. A second 7 lies 255 steps further on in one-byte
    // arithmetic, so a repeat cannot be told from 255 lost frames. That gives 255 of 257, halved
    // again.
    QTest::newRow("repeat is a large loss") << 24 << QList<int> { 7, 7 } << 255 << float(255.0 / 257.0 * 50.0);
}

void tst_MAVLinkProtocol::lossCounting()
{
    QFETCH(int, sysid);
    QFETCH(QList<int>, sequence);
    QFETCH(int, lost);
    QFETCH(float, lossPercent);
    const auto link = CommsTest::connectTestLink(QStringLiteral("Lossy"));
    QByteArray bytes;
    for (int seq : sequence) {
        bytes += _heartbeat(uint8_t(seq), uint8_t(sysid));
    }
    link->receive(bytes);
    auto* protocol = MAVLinkProtocol::instance();
    // Both counters belong to the channel, not to the sender. The comparison with the number of
    // frames sent relies on a newly connected link starting from zero.
    QCOMPARE(protocol->totalReceiveCounter(link->mavlinkChannel()), uint64_t(sequence.size()));
    QCOMPARE(protocol->totalLossCounter(link->mavlinkChannel()), uint64_t(lost));
    // Compared with a small tolerance, as the percentage is the result of float arithmetic.
    QVERIFY(qAbs(protocol->runningLossPercent(link->mavlinkChannel()) - lossPercent) < 0.001f);
}

void tst_MAVLinkProtocol::statusEveryThirtyFirstMessage()
{
    const auto link = CommsTest::connectTestLink(QStringLiteral("Status"));
    QSignalSpy statusSpy(MAVLinkProtocol::instance(), &MAVLinkProtocol::mavlinkMessageStatus);
    QByteArray bytes;
    // 93 is three times 31, so reports are due after messages 31, 62 and 93.
    for (int i = 0; i < 93; i++) {
        bytes += _heartbeat(uint8_t(i), 30);
    }
    // All these frames have the same length, so 30 times the size of one cuts exactly after the
    // thirtieth message, one short of the first report.
    link->receive(bytes.left(30 * _heartbeat(0).size()));
    QCOMPARE(statusSpy.count(), 0);
    link->receive(bytes.mid(30 * _heartbeat(0).size()));
    QCOMPARE(statusSpy.count(), 3);
    // The report holds the system id, then the messages sent, received and lost, and the loss
    // percentage. At the first one 31 were sent and 31 received, so nothing is lost.
    const QList<QVariant> first = statusSpy.first();
    QCOMPARE(first.at(0).toInt(), 30);
    QCOMPARE(first.at(1).value<uint64_t>(), uint64_t(31));
    QCOMPARE(first.at(2).value<uint64_t>(), uint64_t(31));
    QCOMPARE(first.at(3).value<uint64_t>(), uint64_t(0));
    QCOMPARE(first.at(4).toFloat(), 0.0f);
    QCOMPARE(statusSpy.last().at(2).value<uint64_t>(), uint64_t(93));
}

void tst_MAVLinkProtocol::resetMetadataClearsTheChannel()
{
    const auto link = CommsTest::connectTestLink(QStringLiteral("Reset"));
    // From 0 to 5 the numbers 1 to 4 are missing, which gives the four losses checked below before
    // the reset clears them.
    link->receive(_heartbeat(0, 40) + _heartbeat(5, 40));
    auto* protocol = MAVLinkProtocol::instance();
    QCOMPARE(protocol->totalLossCounter(link->mavlinkChannel()), uint64_t(4));
    QVERIFY(link->decodedFirstMavlinkPacket());
    protocol->resetMetadataForLink(link.get());
    QCOMPARE(protocol->totalReceiveCounter(link->mavlinkChannel()), uint64_t(0));
    QCOMPARE(protocol->totalLossCounter(link->mavlinkChannel()), uint64_t(0));
    QCOMPARE(protocol->runningLossPercent(link->mavlinkChannel()), 0.0f);
    // The reset covers the link's own mark as well as the counters, so the link counts again as
    // one that has not yet had a good frame.
    QVERIFY(!link->decodedFirstMavlinkPacket());
}

void tst_MAVLinkProtocol::heartbeatInfo_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("firmwareType");
    QTest::addColumn<int>("vehicleType");
    // The autopilot 3 and the type 1 differ from the defaults of _heartbeat(), so the report must
    // have taken them from the message.
    QTest::newRow("HEARTBEAT") << _heartbeat(0, 50, false, 3, 1) << 3 << 1;
    mavlink_high_latency_t highLatency {};
    highLatency.latitude = 1;
    // This message has no field for autopilot or vehicle type, so both are reported as 0.
    QTest::newRow("HIGH_LATENCY") << CommsTest::frame(MAVLINK_MSG_ID_HIGH_LATENCY, highLatency, 0, 50) << 0 << 0;
    mavlink_high_latency2_t highLatency2 {};
    highLatency2.autopilot = 12;
    highLatency2.type = 20;
    // This one carries both fields, and they must come through in the right order: autopilot 12
    // first, then type 20.
    QTest::newRow("HIGH_LATENCY2") << CommsTest::frame(MAVLINK_MSG_ID_HIGH_LATENCY2, highLatency2, 0, 50) << 12 << 20;
}

void tst_MAVLinkProtocol::heartbeatInfo()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, firmwareType);
    QFETCH(int, vehicleType);
    const auto link = CommsTest::connectTestLink(QStringLiteral("Heartbeats"));
    QSignalSpy heartbeatSpy(MAVLinkProtocol::instance(), &MAVLinkProtocol::vehicleHeartbeatInfo);
    link->receive(frame);
    QCOMPARE(heartbeatSpy.count(), 1);
    const QList<QVariant> info = heartbeatSpy.first();
    // The report names the link that the frame came in on, so the same vehicle can be told apart
    // on two links.
    QCOMPARE(info.at(0).value<LinkInterface*>(), link.get());
    QCOMPARE(info.at(1).toInt(), 50);
    QCOMPARE(info.at(2).toInt(), 1);
    QCOMPARE(info.at(3).toInt(), firmwareType);
    QCOMPARE(info.at(4).toInt(), vehicleType);
}

void tst_MAVLinkProtocol::bytesOfDroppedLinkIgnored()
{
    const auto link = CommsTest::connectTestLink(QStringLiteral("Dropped"));
    // The test still holds the link, so its pointer stays valid after the disconnect and can be
    // passed on below.
    link->disconnect();
    QSignalSpy messageSpy(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived);
    // As a delivery still queued when the link was dropped.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("returning nullptr"));
    MAVLinkProtocol::instance()->receiveBytes(link.get(), _heartbeat(0));
    QCOMPARE(messageSpy.count(), 0);
}

void tst_MAVLinkProtocol::handlerClosingTheLinkStopsTheRest()
{
    const auto link = CommsTest::connectTestLink(QStringLiteral("Closed by handler"));
    // The handler holds the link weakly, so the connection does not keep it alive by itself and
    // the lock fails once the link is gone.
    std::weak_ptr<TestLink> weak = link;
    int delivered = 0;
    const QMetaObject::Connection connection = connect(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived,
        this, [&delivered, weak](LinkInterface*, const mavlink_message_t&) {
            delivered++;
            if (auto locked = weak.lock()) {
                locked->disconnect();
            }
        });
    // Three frames in one delivery: the handler runs during the first and drops the link while two
    // are still waiting in the same bytes.
    link->receive(_heartbeat(0, 60) + _heartbeat(1, 60) + _heartbeat(2, 60));
    // The handler writes to a local variable, while the protocol object lives on. Left connected,
    // it would be called by later tests with a dangling reference.
    disconnect(connection);
    QCOMPARE(delivered, 1);
}

void tst_MAVLinkProtocol::badFramesAreNotDelivered()
{
    const auto link = CommsTest::connectTestLink(QStringLiteral("Noise"));
    QSignalSpy messageSpy(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived);
    QByteArray corrupt = _heartbeat(0, 70);
    // A MAVLink 2 header has ten bytes, so index 12 is the third payload byte. The header and
    // length stay intact, and it is the checksum that no longer matches.
    corrupt[12] = char(corrupt[12] ^ 0x55);
    link->receive(QByteArray("noise without start bytes") + corrupt + _heartbeat(1, 70));
    QCOMPARE(messageSpy.count(), 1);
    // The frame that came through has sequence 1, so it is the good one after the noise and not
    // the damaged one with sequence 0.
    QCOMPARE(messageSpy.first().at(1).value<mavlink_message_t>().seq, uint8_t(1));
}

// Feeds the bytes through a new link and writes down everything that can be observed as lines of
// text, so two ways of cutting them can be compared line by line.
QStringList tst_MAVLinkProtocol::_deliveryInChunks(const QByteArray& bytes, qsizetype chunk)
{
    const auto link = CommsTest::connectTestLink(QStringLiteral("Chunks"));
    auto* protocol = MAVLinkProtocol::instance();
    const uint8_t channel = link->mavlinkChannel();
    const mavlink_status_t* status = mavlink_get_channel_status(channel);
    // The parser's count belongs to the channel and may already stand above zero when the link
    // gets it, so the summary gives the difference. The cast to 16 bits keeps this right when the
    // counter wraps: from 65530 to 4 is 10.
    const uint16_t successBefore = status->packet_rx_success_count;
    QStringList delivery;
    const auto connection = connect(protocol, &MAVLinkProtocol::messageReceived, this,
        [&delivery](LinkInterface*, const mavlink_message_t& message) {
            uint8_t wire[MAVLINK_MAX_PACKET_LEN];
            // Packing the message again brings its header and checksum into the comparison, not
            // just its payload.
            const uint16_t length = mavlink_frame_to_bytes(wire, &message);
            const mavlink_message_table_entry_t* entry = mavlink_get_message_entry(message.msgid);
            // MAVLink 2 may drop zeros from the end of a payload, yet readers go by the full
            // length of the message. So the bytes up to max_len are compared as well, to show that
            // none were left over from an earlier frame. For an unknown message id there is no
            // entry, and its own length is used.
            const int readable = qMax(int(message.len), entry ? int(entry->max_len) : 0);
            delivery << QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(wire), length).toHex() + ' '
                + QByteArray(_MAV_PAYLOAD(&message), readable).toHex());
        });
    const auto statusConnection = connect(protocol, &MAVLinkProtocol::mavlinkMessageStatus, this,
        [&delivery](int sysid, uint64_t sent, uint64_t received, uint64_t lost, float percent) {
            delivery
                << QStringLiteral("status %1 %2 %3 %4 %5").arg(sysid).arg(sent).arg(received).arg(lost).arg(percent);
        });
    // With chunk 0 the step is the whole size, which makes one delivery. Empty bytes would give a
    // step of 0, but then the loop does not run at all.
    const qsizetype step = chunk > 0 ? chunk : bytes.size();
    for (qsizetype pos = 0; pos < bytes.size(); pos += step) {
        link->receive(bytes.mid(pos, step));
    }
    // Both handlers write to the local list, so they have to be taken off before it is returned.
    disconnect(connection);
    disconnect(statusConnection);
    // The closing line holds the counters and the state the parser was left in. It must be read
    // before the link is disconnected below.
    delivery << QStringLiteral("received %1 lost %2 loss %3 parser ok %4 state %5 seq %6")
                    .arg(protocol->totalReceiveCounter(channel))
                    .arg(protocol->totalLossCounter(channel))
                    .arg(protocol->runningLossPercent(channel))
                    .arg(uint16_t(status->packet_rx_success_count - successBefore))
                    .arg(int(status->parse_state))
                    .arg(status->current_rx_seq);
    link->disconnect();
    return delivery;
}

// Frames that came whole are taken whole; the link delivers the same however its bytes were cut:
// the same messages in the same order, the same status reports, reception and loss counts and
// parser state. A single byte holds no whole frame, so byte by byte is the reference.
void tst_MAVLinkProtocol::sameDeliveryWhateverTheChunks()
{
    QFile recording(QStringLiteral(KVX_TESTDATA_DIR "/mavlink/telemetry-4MB.bin"));
    QVERIFY(recording.open(QIODevice::ReadOnly));
    QByteArray corrupt = _heartbeat(3, 80);
    corrupt[12] = char(corrupt[12] ^ 0x55);
    // Puts the hard cases between two pieces of the recording. 0xfd starts a MAVLink 2 frame and
    // 0xfe a MAVLink 1 frame, so the garbage opens a false frame, as do the two lone 0xfe. The
    // heartbeat cut to 7 bytes ends inside its header, so the parser takes bytes of the next frame
    // for the rest of it.
    const QByteArray bytes = recording.read(200000) + "garbage \xfd\x01 between" + _heartbeat(1, 80)
        + _heartbeat(2, 80, true) + corrupt + _heartbeat(4, 80).left(7) + _heartbeat(5, 80) + QByteArray(2, '\xfe')
        + _heartbeat(6, 80, true) + recording.read(50000);
    // The first pass leaves every sender's last sequence number as each of the others finds it.
    _deliveryInChunks(bytes, 1);
    const QStringList byteWise = _deliveryInChunks(bytes, 1);
    // Makes sure the comparison has something to compare: two empty deliveries would be equal too.
    QVERIFY(byteWise.size() > 1000);
    // A chunk of 13 is shorter than any heartbeat here, 1024 holds whole frames with a cut one at
    // the edge, and 0 hands over everything at once.
    for (const qsizetype chunk : { qsizetype(13), qsizetype(1024), qsizetype(0) }) {
        const QStringList delivery = _deliveryInChunks(bytes, chunk);
        // The sizes are compared first, so the index below stays inside both lists. Comparing line
        // by line then points to the first difference.
        QCOMPARE(delivery.size(), byteWise.size());
        for (qsizetype i = 0; i < byteWise.size(); i++) {
            QCOMPARE(delivery[i], byteWise[i]);
        }
    }
}

std::shared_ptr<TestLink> tst_MAVLinkProtocol::_forwardingLink(QUdpSocket& receiver, const QString& name)
{
    TestLinkConfiguration* config = nullptr;
    auto* manager = LinkManager::instance();
    // The type matters as much as the name: the manager looks for a UDP link, as
    // onlyTheFirstForwardingLinkIsUsed() shows.
    config = new TestLinkConfiguration(name, LinkConfiguration::TypeUdp);
    config->setDynamic(true);
    config->udpTargetAddress = QHostAddress::LocalHost;
    config->udpTargetPort = receiver.localPort();
    if (!manager->createConnectedLink(manager->addConfiguration(config))) {
        return nullptr;
    }
    // The manager adds new links at the end, so the last one is the link just made. The cast holds
    // because the installed factory builds TestLinks.
    return std::static_pointer_cast<TestLink>(manager->links().last());
}

void tst_MAVLinkProtocol::forwardsFramesByteIdentical()
{
    CommsTest::setAppSetting(QStringLiteral("forwardMavlink"), true);
    QUdpSocket receiver;
    // Port 0 lets the system choose a free one, so the test does not collide with other programs.
    // _forwardingLink() reads the chosen port from the socket.
    QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
    const auto forwarding = _forwardingLink(receiver, QStringLiteral("MAVLink Forwarding Link"));
    QVERIFY(forwarding);
    const auto vehicle = CommsTest::connectTestLink(QStringLiteral("Vehicle"));

    // Untrimmed MAVLink 2, MAVLink 1 and a sequence gap: all must leave exactly as they came.
    const QList<QByteArray> frames = { _heartbeat(17, 80), _heartbeat(200, 81, true), _heartbeat(3, 80) };
    QByteArray all;
    for (const QByteArray& f : frames) {
        all += f;
    }
    vehicle->receive(all);
    QList<QByteArray> received;
    // Each frame is expected in a datagram of its own. Several may be waiting already, so the test
    // waits only when none is, and a missing one fails after two seconds instead of hanging.
    while (received.size() < frames.size()) {
        if (!receiver.hasPendingDatagrams()) {
            QVERIFY(receiver.waitForReadyRead(2000));
        }
        received.append(receiver.receiveDatagram().data());
    }
    // Compares the number, the order and every byte, so a frame packed anew with another sequence
    // number or version would show.
    QCOMPARE(received, frames);
}

void tst_MAVLinkProtocol::setupSigningIsNeverForwarded()
{
    CommsTest::setAppSetting(QStringLiteral("forwardMavlink"), true);
    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
    const auto forwarding = _forwardingLink(receiver, QStringLiteral("MAVLink Forwarding Link"));
    const auto vehicle = CommsTest::connectTestLink(QStringLiteral("Vehicle"));
    mavlink_setup_signing_t setupSigning {};
    // Fills the key with a byte other than zero, so the payload is not an empty one.
    std::memset(setupSigning.secret_key, 0xAB, sizeof(setupSigning.secret_key));
    setupSigning.target_system = 1;
    QSignalSpy messageSpy(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived);
    vehicle->receive(CommsTest::frame(MAVLINK_MSG_ID_SETUP_SIGNING, setupSigning, 0, 90) + _heartbeat(1, 90));
    // Delivered to the vehicles, but only the heartbeat is forwarded.
    QCOMPARE(messageSpy.count(), 2);
    // Two messages came in but one was written, so the key stays on this side. The comparison
    // below shows that the heartbeat right after it is still passed on unchanged.
    QCOMPARE(forwarding->written.size(), 1);
    QCOMPARE(forwarding->written.first(), _heartbeat(1, 90));
}

void tst_MAVLinkProtocol::onlyTheFirstForwardingLinkIsUsed()
{
    CommsTest::setAppSetting(QStringLiteral("forwardMavlink"), true);
    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
    const auto first = _forwardingLink(receiver, QStringLiteral("MAVLink Forwarding Link"));
    const auto second = _forwardingLink(receiver, QStringLiteral("MAVLink Forwarding Link"));
    // Same name but not a UDP link: never a forwarding link.
    const auto tcp = CommsTest::connectTestLink(QStringLiteral("MAVLink Forwarding Link"), LinkConfiguration::TypeTcp);
    const auto vehicle = CommsTest::connectTestLink(QStringLiteral("Vehicle"));
    // Each frame is written once, to the first link: two writes there and none on the others,
    // although all three links have the same name.
    vehicle->receive(_heartbeat(0, 91) + _heartbeat(1, 91));
    QCOMPARE(first->written.size(), 2);
    QCOMPARE(second->written.size(), 0);
    QCOMPARE(tcp->written.size(), 0);
    QCOMPARE(LinkManager::instance()->mavlinkForwardingLink(), std::static_pointer_cast<LinkInterface>(first));
}

void tst_MAVLinkProtocol::noForwardingWhenSwitchedOff()
{
    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
    // The link is in place and has the right name and type, so the switch that init() turned off
    // is what keeps the frame from being forwarded.
    const auto forwarding = _forwardingLink(receiver, QStringLiteral("MAVLink Forwarding Link"));
    const auto vehicle = CommsTest::connectTestLink(QStringLiteral("Vehicle"));
    vehicle->receive(_heartbeat(0, 92));
    QCOMPARE(forwarding->written.size(), 0);
}

// This main creates an application without a GUI, which is enough for the signals and the UDP
// sockets used here.
QTEST_GUILESS_MAIN(tst_MAVLinkProtocol)
#include "tst_MAVLinkProtocol.moc"
