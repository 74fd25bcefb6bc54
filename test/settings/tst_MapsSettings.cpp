// The move of the earlier release's root cache limits into the section "Maps".

#include "MapsSettings.h"
#include "SettingsTestHelpers.h"

#include <QtTest/QtTest>

class tst_MapsSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initSettingsTestProcess(); }
    void rootCacheKeysMove();
};

void tst_MapsSettings::rootCacheKeysMove()
{
    SettingsFixture fixture;
    QSettings().setValue(QStringLiteral("MaxDiskCache"), 2048);
    QSettings().setValue(QStringLiteral("MaxMemoryCache"), QStringLiteral("many"));
    QSettings().setValue(QStringLiteral("Maps/maxCacheDiskSize"), 512);
    MapsSettings maps;
    QSettings settings;
    QVERIFY(!settings.contains(QStringLiteral("MaxDiskCache")));
    QVERIFY(!settings.contains(QStringLiteral("MaxMemoryCache")));
    QCOMPARE(settings.value(QStringLiteral("Maps/maxCacheDiskSize")).toUInt(), 2048u);
    QCOMPARE(maps.maxCacheDiskSize()->rawValue(), QVariant(2048u));
    // Text that is no number moves as 0, which the range refuses: the default applies.
    QCOMPARE(settings.value(QStringLiteral("Maps/maxCacheMemorySize")).toUInt(), 0u);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Maps/maxCacheMemorySize refused")));
    QCOMPARE(maps.maxCacheMemorySize()->rawValue(), QVariant(128u));
}

QTEST_GUILESS_MAIN(tst_MapsSettings)
#include "tst_MapsSettings.moc"
