/*
 * Checks that KVXAppServices formats sizes and numbers for a chosen locale and passes application
 * requests on to the backend that is set. Locale and backend are process-wide state shared by the
 * tests, so cleanup() puts both back after every test or data row. The two _data() methods supply
 * a locale, an input and the exact text, and their partners set that locale before formatting. For
 * forwarding, a recording backend turns requests into lines of text, and comparing the whole list
 * checks arguments and order together.
 */
#include "KVXAppServices.h"

#include <QtCore/QLocale>
#include <QtCore/QMetaMethod>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

namespace {

// Logs requests instead of acting on them. The title is written ahead of the message although the
// parameters come the other way round, and rootQuickWindow() leaves no entry.
class RecordingBackend : public KVXAppServices::Backend
{
public:
    void showAppMessage(const QString& message, const QString& title) override
    {
        // The two-argument arg() fills both places in one pass, so a title that itself contains %2
        // is not expanded again.
        calls << QStringLiteral("app|%1|%2").arg(title, message);
    }
    void showRebootAppMessage(const QString& message, const QString& title) override
    {
        calls << QStringLiteral("reboot|%1|%2").arg(title, message);
    }
    void showCriticalVehicleMessage(const QString& message) override { calls << QStringLiteral("critical|") + message; }
    void noteMissingParameter(int componentId, const QString& parameterName) override
    {
        calls << QStringLiteral("missing|%1|%2").arg(componentId).arg(parameterName);
    }
    void registerCompressedSignal(const QMetaMethod& signal) override
    {
        // name() is the bare method name without a parameter list, hence "compress|someSignal" in
        // the expected list.
        calls << QStringLiteral("compress|") + QString::fromLatin1(signal.name());
    }
    QQuickWindow* rootQuickWindow() override { return nullptr; }

    QStringList calls;
};

} // namespace

class tst_KVXAppServices : public QObject
{
    Q_OBJECT

signals:
    // Never emitted; it gives QMetaMethod::fromSignal() a real signal to describe.
    void someSignal();

private slots:
    void init();
    void cleanup();

    void localizedByteSize_data();
    void localizedByteSize();
    void localizedMegabyteSize_data();
    void localizedMegabyteSize();
    void localizedNumber();
    void forwardsToBackend();
    void withoutBackend();
};

void tst_KVXAppServices::init()
{
    // The pattern matches any text, so a single warning logged during a test or data row fails it.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void tst_KVXAppServices::cleanup()
{
    // The backend in forwardsToBackend() is a local object. Clearing the pointer here also covers
    // a failed QCOMPARE, which returns early from the test.
    KVXAppServices::setBackend(nullptr);
    KVXAppServices::setLocale(QLocale::c());
}

void tst_KVXAppServices::localizedByteSize_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("expected");

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("zero") << english << quint64(0) << QStringLiteral("0B");
    QTest::newRow("1023 bytes") << english << quint64(1023) << QStringLiteral("1023B");
    QTest::newRow("1024 bytes") << english << quint64(1024) << QStringLiteral("1.0KB");
    QTest::newRow("1024 bytes german") << german << quint64(1024) << QStringLiteral("1,0KB");
    // The unit is chosen before rounding: 1048575 / 1024 is 1023.999, still KB, and one decimal
    // then rounds it to 1,024.0 with a group separator.
    QTest::newRow("just below a megabyte") << english << quint64(1024 * 1024 - 1) << QStringLiteral("1,024.0KB");
    QTest::newRow("1.5 MB") << english << quint64(1536 * 1024) << QStringLiteral("1.5MB");
    QTest::newRow("1 GB") << english << quint64(1024ULL * 1024 * 1024) << QStringLiteral("1.0GB");
    // ULL matters here, since 2^41 does not fit a 32-bit int.
    QTest::newRow("2 TB") << english << quint64(2048ULL * 1024 * 1024 * 1024) << QStringLiteral("2.0TB");
    // TB is the last unit, so larger values just grow: 2^64 / 2^40 = 2^24 = 16,777,216.
    QTest::newRow("largest") << english << std::numeric_limits<quint64>::max() << QStringLiteral("16,777,216.0TB");
}

void tst_KVXAppServices::localizedByteSize()
{
    QFETCH(QLocale, locale);
    QFETCH(quint64, bytes);
    QFETCH(QString, expected);
    KVXAppServices::setLocale(locale);
    QCOMPARE(KVXAppServices::localizedByteSize(bytes), expected);
}

void tst_KVXAppServices::localizedMegabyteSize_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<quint64>("megabytes");
    QTest::addColumn<QString>("expected");

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // Unlike localizedByteSize(), this format has a space before the unit, and its decimals depend
    // on the unit: none for MB, one for GB, two for TB.
    QTest::newRow("1023 MB") << english << quint64(1023) << QStringLiteral("1,023 MB");
    QTest::newRow("1536 MB") << english << quint64(1536) << QStringLiteral("1.5 GB");
    QTest::newRow("1536 MB german") << german << quint64(1536) << QStringLiteral("1,5 GB");
    QTest::newRow("1 TB") << english << quint64(1024 * 1024) << QStringLiteral("1.00 TB");
    QTest::newRow("1.25 TB") << english << quint64(1024 * 1280) << QStringLiteral("1.25 TB");
}

void tst_KVXAppServices::localizedMegabyteSize()
{
    QFETCH(QLocale, locale);
    QFETCH(quint64, megabytes);
    QFETCH(QString, expected);
    KVXAppServices::setLocale(locale);
    QCOMPARE(KVXAppServices::localizedMegabyteSize(megabytes), expected);
}

void tst_KVXAppServices::localizedNumber()
{
    KVXAppServices::setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(KVXAppServices::localizedNumber(1234567), QStringLiteral("1,234,567"));
    KVXAppServices::setLocale(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(KVXAppServices::localizedNumber(1234567), QStringLiteral("1.234.567"));
}

void tst_KVXAppServices::forwardsToBackend()
{
    RecordingBackend backend;
    KVXAppServices::setBackend(&backend);
    QCOMPARE(KVXAppServices::backend(), &backend);

    KVXAppServices::showAppMessage(QStringLiteral("m1"));
    KVXAppServices::showAppMessage(QStringLiteral("m2"), QStringLiteral("t2"));
    KVXAppServices::showRebootAppMessage(QStringLiteral("r"));
    KVXAppServices::showCriticalVehicleMessage(QStringLiteral("c"));
    KVXAppServices::noteMissingParameter(100, QStringLiteral("P"));
    KVXAppServices::registerCompressedSignal(QMetaMethod::fromSignal(&tst_KVXAppServices::someSignal));

    // The calls without a title leave an empty field, as in "app||m1".
    const QStringList expected { QStringLiteral("app||m1"), QStringLiteral("app|t2|m2"), QStringLiteral("reboot||r"),
        QStringLiteral("critical|c"), QStringLiteral("missing|100|P"), QStringLiteral("compress|someSignal") };
    QCOMPARE(backend.calls, expected);
}

void tst_KVXAppServices::withoutBackend()
{
    // Areas may report before the application object exists or after it is gone.
    KVXAppServices::setBackend(nullptr);
    // These calls have no result to compare. They pass by returning normally and logging no
    // warning, which init() would turn into a failure.
    KVXAppServices::showAppMessage(QStringLiteral("m"));
    KVXAppServices::showRebootAppMessage(QStringLiteral("r"));
    KVXAppServices::showCriticalVehicleMessage(QStringLiteral("c"));
    KVXAppServices::noteMissingParameter(1, QStringLiteral("P"));
    KVXAppServices::registerCompressedSignal(QMetaMethod::fromSignal(&tst_KVXAppServices::someSignal));
    QCOMPARE(KVXAppServices::rootQuickWindow(), nullptr);
}

QTEST_GUILESS_MAIN(tst_KVXAppServices)
#include "tst_KVXAppServices.moc"
