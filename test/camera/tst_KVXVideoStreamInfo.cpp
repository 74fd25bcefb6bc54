// The stream record a camera's VIDEO_STREAM_INFORMATION makes: texts from fixed-size fields, the
// aspect ratio, the thermal bit, and what a VIDEO_STREAM_STATUS replaces and announces.

#include "KVXVideoStreamInfo.h"
#include "msgs/video_stream_information.h"
#include "msgs/video_stream_status.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cstring>

namespace {

// The tests start from this one payload and alter single fields. Flags stay 0, so the stream is
// not thermal until a test sets the bit.
mavlink_video_stream_information_t streamInformation(quint16 width, quint16 height)
{
    mavlink_video_stream_information_t info;
    // Fields not assigned below, such as flags and rotation, must not hold stack garbage; the
    // zeros also fill the rest of both texts behind the copied characters.
    std::memset(&info, 0, sizeof(info));
    info.stream_id = 1;
    info.count = 2;
    info.type = 1;
    info.resolution_h = width;
    info.resolution_v = height;
    info.hfov = 90;
    info.bitrate = 2000000;
    info.framerate = 30;
    std::strcpy(info.name, "Wide");
    std::strcpy(info.uri, "5600");
    return info;
}

// Repeats the values that a status shares with the information, so an update with it finds nothing
// new. A test can then alter one field and know what caused the effect.
mavlink_video_stream_status_t statusOf(const mavlink_video_stream_information_t& info)
{
    mavlink_video_stream_status_t status;
    std::memset(&status, 0, sizeof(status));
    status.stream_id = info.stream_id;
    status.framerate = info.framerate;
    status.bitrate = info.bitrate;
    status.flags = info.flags;
    status.resolution_h = info.resolution_h;
    status.resolution_v = info.resolution_v;
    status.rotation = info.rotation;
    status.hfov = info.hfov;
    return status;
}

} // namespace

class tst_KVXVideoStreamInfo : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests; the pattern matches every text, so any warning the record logs
    // makes a test fail.
    void initTestCase() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void aspectRatio_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("aspectRatio");
        QTest::newRow("1920x1080") << 1920 << 1080 << 1920.0 / 1080.0;
        // With one side 0 the quotient would be a division by zero (1920 / 0) or 0 (0 / 1080);
        // both cases must give 1.0 instead.
        QTest::newRow("vertical 0") << 1920 << 0 << 1.0;
        QTest::newRow("horizontal 0") << 0 << 1080 << 1.0;
        QTest::newRow("640x512 thermal") << 640 << 512 << 1.25;
    }

    void aspectRatio()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, aspectRatio);
        const KVXVideoStreamInfo stream(streamInformation(quint16(width), quint16(height)));
        QCOMPARE(stream.aspectRatio(), aspectRatio);
    }

    void fieldsAreCopied()
    {
        mavlink_video_stream_information_t info = streamInformation(1280, 720);
        info.flags = KVXVideoStreamInfo::thermalFlag;
        const KVXVideoStreamInfo stream(info);
        QCOMPARE(stream.uri(), QStringLiteral("5600"));
        QCOMPARE(stream.name(), QStringLiteral("Wide"));
        QCOMPARE(stream.streamID(), 1);
        QCOMPARE(stream.type(), 1);
        QCOMPARE(stream.hfov(), 90.0);
        QVERIFY(stream.isThermal());
        QCOMPARE(stream.count(), 2);
    }

    void unterminatedTextsKeepTheirWholeField()
    {
        mavlink_video_stream_information_t info = streamInformation(1280, 720);
        // Filling the arrays to their last byte leaves no terminating null, so a reader that
        // searched for one would run past the field. The expected lengths, 32 and 160, are the
        // field sizes.
        std::memset(info.name, 'n', sizeof(info.name));
        std::memset(info.uri, 'u', sizeof(info.uri));
        const KVXVideoStreamInfo stream(info);
        QCOMPARE(stream.name(), QString(32, QLatin1Char('n')));
        QCOMPARE(stream.uri(), QString(160, QLatin1Char('u')));
    }

    void statusUpdates()
    {
        const mavlink_video_stream_information_t info = streamInformation(1920, 1080);
        KVXVideoStreamInfo stream(info);
        // Created after the constructor has run, so it counts the signals of update() alone.
        QSignalSpy changed(&stream, &KVXVideoStreamInfo::infoChanged);

        mavlink_video_stream_status_t status = statusOf(info);
        QVERIFY(!stream.update(status));
        QCOMPARE(changed.count(), 0);

        status.bitrate = 1000000; // no published property changes, still announced
        QVERIFY(stream.update(status));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(stream.bitrate(), quint32(1000000));

        // Two fields change in one status, and the signal still comes once: the count goes from 1
        // to 2. The ratio is worked out from the new height, 1920 over 0, hence 1.0.
        status.resolution_v = 0;
        status.flags = KVXVideoStreamInfo::thermalFlag;
        QVERIFY(stream.update(status));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(stream.aspectRatio(), 1.0);
        QVERIFY(stream.isThermal());
        QCOMPARE(stream.uri(), QStringLiteral("5600"));
    }
};

QTEST_GUILESS_MAIN(tst_KVXVideoStreamInfo)
#include "tst_KVXVideoStreamInfo.moc"
