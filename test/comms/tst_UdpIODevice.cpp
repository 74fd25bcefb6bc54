// Line reads over datagrams: the NMEA input's socket.

#include "UdpIODevice.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

class tst_UdpIODevice : public QObject
{
    Q_OBJECT

private slots:
    void lineSpansDatagrams();
    void shortReadLeavesTheRestOfTheLine();
    void noLineFeedReadsNothing();

private:
    // Sends the datagrams and waits until the device has taken them all.
    static void deliver(UdpIODevice& device, const QList<QByteArray>& datagrams);
};

void tst_UdpIODevice::deliver(UdpIODevice& device, const QList<QByteArray>& datagrams)
{
    QUdpSocket sender;
    qint64 total = device.bytesAvailable();
    for (const QByteArray& datagram : datagrams) {
        sender.writeDatagram(datagram, QHostAddress::LocalHost, device.localPort());
        total += datagram.size();
    }
    QTRY_COMPARE(device.bytesAvailable(), total);
}

void tst_UdpIODevice::lineSpansDatagrams()
{
    UdpIODevice device;
    QVERIFY(device.bind(QHostAddress::LocalHost, 0));
    QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    // An empty datagram between them is taken off the queue and adds nothing.
    deliver(device, { QByteArrayLiteral("$GPGGA,first"), QByteArray(), QByteArrayLiteral(",half\n$GPRMC,rest") });
    QVERIFY(device.canReadLine());
    QCOMPARE(device.readLine(), QByteArrayLiteral("$GPGGA,first,half\n"));
    QVERIFY(!device.canReadLine());
    QCOMPARE(device.bytesAvailable(), qint64(strlen("$GPRMC,rest")));
}

void tst_UdpIODevice::shortReadLeavesTheRestOfTheLine()
{
    UdpIODevice device;
    QVERIFY(device.bind(QHostAddress::LocalHost, 0));
    QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    deliver(device, { QByteArrayLiteral("abcdefgh\n") });
    char buffer[5] = {};
    // readLine stops one short of the size to leave room for the terminating zero.
    QCOMPARE(device.readLine(buffer, sizeof(buffer)), qint64(4));
    QCOMPARE(QByteArray(buffer), QByteArrayLiteral("abcd"));
    QCOMPARE(device.readLine(), QByteArrayLiteral("efgh\n"));
}

void tst_UdpIODevice::noLineFeedReadsNothing()
{
    UdpIODevice device;
    QVERIFY(device.bind(QHostAddress::LocalHost, 0));
    QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    deliver(device, { QByteArrayLiteral("partial") });
    QVERIFY(!device.canReadLine());
    char buffer[32] = {};
    QCOMPARE(device.readLine(buffer, sizeof(buffer)), qint64(0));
    QCOMPARE(device.bytesAvailable(), qint64(7));
    QCOMPARE(device.readAll(), QByteArrayLiteral("partial"));
}

QTEST_GUILESS_MAIN(tst_UdpIODevice)
#include "tst_UdpIODevice.moc"
