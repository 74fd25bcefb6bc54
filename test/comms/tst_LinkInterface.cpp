// Link interface: vehicle references, the channel it holds and its signing, and sendBytes from
// other threads.

#include "CommsTestHelpers.h"
#include "LinkInterface.h"
#include "LinkManager.h"
#include "MAVLinkSigning.h"
#include "TestLink.h"
#include "mavlink_wire.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QThread>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Checks how a link closes when its last vehicle lets go, how it holds a MAVLink channel, whether
// that channel signs, and on which thread its bytes are written. Most tests take a connected link
// from CommsTest::connectTestLink(), while two build a bare TestLink that holds no channel.
// Signing is judged from the channel's MAVLink status, where null signing pointers mean unsigned.
// That status belongs to the channel number and not to the link, so what one link leaves there can
// reach the next holder.
class tst_LinkInterface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void lastVehicleReferenceClosesTheLink();
    void destroyedWithVehicleReferencesWarns();
    void channelWhileNoneIsHeld();
    void allocateTwiceKeepsTheFirstChannel();
    void emptyKeyLeavesTheChannelUnsigned();
    void secureLinkClearsAPreviousHoldersSigning();
    void sendBytesFromAnotherThreadIsQueued();
    void signingFollowsTheKeySetting();

private:
    // Installed by address for the whole run, so it is a member and outlives the single tests.
    TestLinkFactory _factory;
};

void tst_LinkInterface::initTestCase()
{
    initCommsTestProcess();
    LinkFactory::install(&_factory);
}

void tst_LinkInterface::cleanup()
{
    CommsTest::cleanUpLinks();
}

void tst_LinkInterface::lastVehicleReferenceClosesTheLink()
{
    // This shared pointer keeps the link alive after the manager has dropped it, so the checks
    // below can still read it.
    const auto link = CommsTest::connectTestLink(QStringLiteral("Shared"));
    QVERIFY(link);
    QSignalSpy disconnectedSpy(link.get(), &LinkInterface::disconnected);
    link->addVehicleReference();
    link->addVehicleReference();

    // The count goes from 2 to 1, so the link has to stay open for the other vehicle.
    link->removeVehicleReference();
    QVERIFY(link->isConnected());
    QCOMPARE(disconnectedSpy.count(), 0);

    // The count reaches 0 and the link closes within this call; the spy is checked without running
    // the event loop.
    link->removeVehicleReference();
    QCOMPARE(disconnectedSpy.count(), 1);
    QVERIFY(!link->isConnected());
    QVERIFY(!LinkManager::instance()->containsLink(link.get()));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("called with no vehicle references"));
    // One removal too many must warn, keep the count at 0 and not disconnect a second time.
    link->removeVehicleReference();
    QCOMPARE(link->vehicleReferenceCount(), 0);
    QCOMPARE(link->disconnectCalls, 1);
}

void tst_LinkInterface::destroyedWithVehicleReferencesWarns()
{
    auto config = std::make_shared<TestLinkConfiguration>(QStringLiteral("Gone"));
    auto link = std::make_shared<TestLink>(config);
    link->addVehicleReference();
    link->addVehicleReference();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("still have vehicle references: 2"));
    // Destroys the link at this line, as nothing else holds it. The expected warning therefore has
    // to be registered before.
    link.reset();
}

void tst_LinkInterface::channelWhileNoneIsHeld()
{
    TestLink link(std::make_shared<TestLinkConfiguration>(QStringLiteral("No channel")));
    QVERIFY(!link.mavlinkChannelIsSet());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("mavlinkChannelIsSet\\(\\) == false"));
    // 255 is the answer when no channel is held, so callers have to check mavlinkChannelIsSet()
    // first.
    QCOMPARE(link.mavlinkChannel(), uint8_t(255));
}

void tst_LinkInterface::allocateTwiceKeepsTheFirstChannel()
{
    const auto link = CommsTest::connectTestLink(QStringLiteral("Twice"));
    QVERIFY(link);
    const uint8_t channel = link->mavlinkChannel();
    // The held number is part of the expected text, so the warning must name the channel the link
    // already has.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("already have %1").arg(channel)));
    // A second request counts as success and keeps the first channel, so none is taken twice.
    QVERIFY(link->_allocateMavlinkChannel());
    QCOMPARE(link->mavlinkChannel(), channel);
}

void tst_LinkInterface::emptyKeyLeavesTheChannelUnsigned()
{
    const auto link = CommsTest::connectTestLink(QStringLiteral("Unsigned"));
    QVERIFY(link);
    // This test sets no signing key, and without one both the signing state and its stream table
    // must stay null.
    const mavlink_status_t* status = mavlink_get_channel_status(link->mavlinkChannel());
    QCOMPARE(status->signing, nullptr);
    QCOMPARE(status->signing_streams, nullptr);
}

void tst_LinkInterface::secureLinkClearsAPreviousHoldersSigning()
{
    // A previous holder of the channel left signing switched on.
    const auto first = CommsTest::connectTestLink(QStringLiteral("Signing radio"));
    QVERIFY(first);
    const uint8_t channel = first->mavlinkChannel();
    // Switches signing on directly for the channel, without going through the key setting, to
    // leave state behind for the next holder.
    QVERIFY(MAVLinkSigning::initSigning(
        static_cast<mavlink_channel_t>(channel), "secret", MAVLinkSigning::acceptUnsignedCallback));
    QVERIFY(mavlink_get_channel_status(channel)->signing);
    // Frees the channel, so the secure link created below receives the same number.
    first->disconnect();

    TestLinkConfiguration* config = nullptr;
    auto* manager = LinkManager::instance();
    config = new TestLinkConfiguration(QStringLiteral("USB"), LinkConfiguration::TypeSerial);
    // Has to be set before connecting, because the channel is set up and its signing decided at
    // that point.
    config->secure = true;
    QVERIFY(manager->createConnectedLink(manager->addConfiguration(config)));
    // The new link is the last in the manager's list.
    const auto secure = manager->links().last();
    QCOMPARE(secure->mavlinkChannel(), channel);
    QCOMPARE(mavlink_get_channel_status(channel)->signing, nullptr);
    QCOMPARE(mavlink_get_channel_status(channel)->signing_streams, nullptr);
}

void tst_LinkInterface::sendBytesFromAnotherThreadIsQueued()
{
    const auto link = CommsTest::connectTestLink(QStringLiteral("Joystick"));
    QVERIFY(link);
    const uint8_t bytes[] = { 1, 2, 3 };
    // A call from the link's own thread writes at once: the size is 1 before any event is handled.
    link->sendBytes(bytes, 3);
    QCOMPARE(link->written.size(), 1);

    QThread* worker = QThread::create([&link, &bytes] {
        for (int i = 0; i < 100; i++) {
            link->sendBytes(bytes, 3);
        }
    });
    worker->start();
    // Blocks this thread without running its event loop, so the queued writes stay pending until
    // QTRY_COMPARE below.
    QVERIFY(worker->wait(5000));
    delete worker;
    // Nothing was written on the other thread: each write waits for the GUI thread.
    QCOMPARE(link->written.size(), 1);
    // One direct write plus 100 queued ones makes 101. The macro handles events while it waits.
    QTRY_COMPARE(link->written.size(), 101);
    for (QThread* thread : std::as_const(link->writeThreads)) {
        QCOMPARE(thread, QThread::currentThread());
    }
    QCOMPARE(link->written.last(), QByteArray("\x01\x02\x03", 3));
}

void tst_LinkInterface::signingFollowsTheKeySetting()
{
    // The key is stored before the links exist, so they have to pick it up while connecting.
    CommsTest::setAppSetting(QStringLiteral("mavlink2SigningKey"), QStringLiteral("correct horse"));
    const auto radio = CommsTest::connectTestLink(QStringLiteral("Radio"), LinkConfiguration::TypeSerial);
    auto* manager = LinkManager::instance();
    auto* usbConfig = new TestLinkConfiguration(QStringLiteral("USB"), LinkConfiguration::TypeSerial);
    usbConfig->secure = true;
    QVERIFY(manager->createConnectedLink(manager->addConfiguration(usbConfig)));
    const auto usb = manager->links().last();

    // This pointer is kept and read again after the key is cleared, which shows the change on the
    // same channel.
    const mavlink_status_t* radioStatus = mavlink_get_channel_status(radio->mavlinkChannel());
    QVERIFY(radioStatus->signing);
    QVERIFY(radioStatus->signing_streams);
    QCOMPARE(radioStatus->signing->link_id, radio->mavlinkChannel());
    QVERIFY(radioStatus->signing->flags & MAVLINK_SIGNING_FLAG_SIGN_OUTGOING);
    // The signing key is the SHA-256 hash of the passphrase. That hash is 32 bytes long, the
    // number compared on the next line.
    const QByteArray secret = QCryptographicHash::hash("correct horse", QCryptographicHash::Sha256);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(radioStatus->signing->secret_key), 32), secret);
    // The secure link stays unsigned even though a key is set.
    QCOMPARE(mavlink_get_channel_status(usb->mavlinkChannel())->signing, nullptr);

    // Clearing the key switches signing off on the connected links at once.
    CommsTest::setAppSetting(QStringLiteral("mavlink2SigningKey"), QString());
    QCOMPARE(radioStatus->signing, nullptr);
    QCOMPARE(radioStatus->signing_streams, nullptr);
}

QTEST_GUILESS_MAIN(tst_LinkInterface)
#include "tst_LinkInterface.moc"
