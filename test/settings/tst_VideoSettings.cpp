// The video sources built in code, the forced valid source, the decoder choices and whether the
// chosen source is configured, with its change signal.

#include "SettingsTestHelpers.h"
#include "VideoSettings.h"

#include "FactSettingMetaDataFilter.h"

#include <QtTest/QtTest>

namespace {

// In force for as long as the object lives: the constructor registers it and the destructor sets
// the filter to null, without putting back one that was set earlier.
class HideAllFilter : public FactSettingMetaDataFilter
{
public:
    HideAllFilter() { setFilter(this); }
    ~HideAllFilter() override { setFilter(nullptr); }
    bool filterSettingMetaData(const QString&, FactMetaData*) override { return false; }
};

} // namespace

class tst_VideoSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initSettingsTestProcess(); }
    void sourceList();
    void unknownSourceIsReplaced();
    void decoderChoices();
    void streamConfigured_data();
    void streamConfigured();
    void automaticStreamCountsAsConfigured();
    void configChangesSignal();
    void someSettingsAlwaysVisible();
};

void tst_VideoSettings::sourceList()
{
    SettingsFixture fixture;
    VideoSettings video;
    // The cameras depend on the machine, so they are asked for here and expected after the ten
    // fixed sources: with two cameras the list has 12 entries.
    const QStringList cameras = VideoSettings::cameraDeviceDescriptions();
    QStringList expected = { "Video Stream Disabled", "RTSP Video Stream", "UDP h.264 Video Stream",
        "UDP h.265 Video Stream", "TCP-MPEG2 Video Stream", "MPEG-TS (h.264) Video Stream",
        "3DR Solo (requires restart)", "Parrot Discovery", "Yuneec Mantis G", "Herelink Hotspot" };
    expected += cameras;
    QCOMPARE(video.videoSource()->enumStrings(), expected);
    QCOMPARE(video.videoSource()->enumValues().count(), 10 + cameras.count());
    QCOMPARE(video.videoSource()->rawValue().toString(), QStringLiteral("Video Stream Disabled"));
    // Falling back to the default leaves the store untouched, unlike the replaced source in
    // unknownSourceIsReplaced(), which is written back.
    QVERIFY(!QSettings().contains(QStringLiteral("Video/videoSource")));
}

void tst_VideoSettings::unknownSourceIsReplaced()
{
    SettingsFixture fixture;
    // Stored before VideoSettings is built, as a camera that was chosen in an earlier run and is
    // no longer connected would be.
    QSettings().setValue(QStringLiteral("Video/videoSource"), QStringLiteral("Camera That Is Gone"));
    VideoSettings video;
    QCOMPARE(video.videoSource()->rawValue().toString(), QStringLiteral("Video Stream Disabled"));
    // The replacement is checked in the store too, so the missing name is not met again at the
    // next start.
    QCOMPARE(
        QSettings().value(QStringLiteral("Video/videoSource")).toString(), QStringLiteral("Video Stream Disabled"));
}

void tst_VideoSettings::decoderChoices()
{
    SettingsFixture fixture;
    VideoSettings video;
    // The values are not list positions: 3 is left out, so the fourth choice has the value 4. Code
    // that takes an index for a value goes wrong at that entry.
    QCOMPARE(video.forceVideoDecoder()->enumValues(), QVariantList({ 0u, 1u, 2u, 4u }));
    QCOMPARE(video.forceVideoDecoder()->enumStrings().last(), QStringLiteral("Force DirectX3D 11 decoder"));
}

// Each row changes what its source depends on: the port for the UDP sources, the URL for RTSP and
// TCP. The last two rows expect false even with a port set.
void tst_VideoSettings::streamConfigured_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<uint>("udpPort");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("configured");

    QTest::newRow("disabled") << "Video Stream Disabled" << 5600u << "" << false;
    QTest::newRow("udp 264") << "UDP h.264 Video Stream" << 5600u << "" << true;
    QTest::newRow("udp 265 port 0") << "UDP h.265 Video Stream" << 0u << "" << false;
    QTest::newRow("mpegts") << "MPEG-TS (h.264) Video Stream" << 5600u << "" << true;
    QTest::newRow("rtsp without url") << "RTSP Video Stream" << 5600u << "" << false;
    QTest::newRow("rtsp with url") << "RTSP Video Stream" << 5600u << "rtsp://192.0.2.1:554/live" << true;
    QTest::newRow("tcp with url") << "TCP-MPEG2 Video Stream" << 5600u << "192.0.2.1:3001" << true;
    QTest::newRow("herelink") << "Herelink Hotspot" << 5600u << "" << true;
    QTest::newRow("solo") << "3DR Solo (requires restart)" << 5600u << "" << false;
    QTest::newRow("parrot") << "Parrot Discovery" << 5600u << "" << false;
}

void tst_VideoSettings::streamConfigured()
{
    QFETCH(QString, source);
    QFETCH(uint, udpPort);
    QFETCH(QString, url);
    QFETCH(bool, configured);
    SettingsFixture fixture;
    VideoSettings video;
    video.videoSource()->setRawValue(source);
    // The metadata's lower limit keeps the operator from typing 0; the owner side can still hold it.
    video.udpPort()->containerSetRawValue(udpPort);
    // Both URL facts get the same text, so a row needs one url column whichever of the two its
    // source reads.
    video.rtspUrl()->setRawValue(url);
    video.tcpUrl()->setRawValue(url);
    QCOMPARE(video.streamConfigured(), configured);
}

void tst_VideoSettings::automaticStreamCountsAsConfigured()
{
    SettingsFixture fixture;
    VideoSettings video;
    // No fact changes between the two checks; only the handler is added, after VideoSettings was
    // built. The second answer therefore cannot be one worked out at construction.
    QVERIFY(!video.streamConfigured());
    SettingsHooks::setAutoStreamConfiguredHandler([] { return true; });
    QVERIFY(video.streamConfigured());
}

void tst_VideoSettings::configChangesSignal()
{
    SettingsFixture fixture;
    VideoSettings video;
    // Source and URL are set before the spy exists, so their own signals are not counted and the
    // stream is already configured.
    video.videoSource()->setRawValue(QStringLiteral("RTSP Video Stream"));
    video.rtspUrl()->setRawValue(QStringLiteral("rtsp://192.0.2.1/a"));
    QSignalSpy spy(&video, &VideoSettings::streamConfiguredChanged);
    // Emitted on every change, also when the result stays the same.
    video.rtspUrl()->setRawValue(QStringLiteral("rtsp://192.0.2.1/b"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    // The second signal comes from the low latency mode and the third from the source, so index 2
    // holds the result for the disabled source. No event loop runs in between: the signals have to
    // be emitted within setRawValue().
    video.lowLatencyMode()->setRawValue(true);
    video.videoSource()->setRawValue(QStringLiteral("Video Stream Disabled"));
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(2).at(0).toBool(), false);
    // The grid lines are no part of the stream's configuration, so the count stays at 3.
    video.gridLines()->setRawValue(true);
    QCOMPARE(spy.count(), 3);
}

void tst_VideoSettings::someSettingsAlwaysVisible()
{
    SettingsFixture fixture;
    // Registered before VideoSettings is built, so it is in place whenever the settings ask for
    // it.
    HideAllFilter filter;
    VideoSettings video;
    for (Fact* fact : { video.rtspTimeout(), video.lowLatencyMode(), video.forceVideoDecoder() }) {
        QVERIFY2(static_cast<SettingsFact*>(fact)->visible(), qPrintable(fact->name()));
    }
    // The counter-check: without a setting that does get hidden, the loop above would also pass if
    // the filter were not consulted at all.
    QVERIFY(!static_cast<SettingsFact*>(video.udpPort())->visible());
}

QTEST_GUILESS_MAIN(tst_VideoSettings)
#include "tst_VideoSettings.moc"
