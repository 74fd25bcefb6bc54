// CRC-32, NaN-aware comparison and angle limiting.

#include "KVXNumericHelpers.h"

#include <QtTest/QtTest>

#include <cmath>
#include <limits>

class tst_KVXNumericHelpers : public QObject
{
    Q_OBJECT

private slots:
    void crc32CheckValue();
    void crc32InPieces();
    void nanAwareFuzzyEqual_data();
    void nanAwareFuzzyEqual();
    void wrapAngleToPi_data();
    void wrapAngleToPi();
    void wrapAngleToPiStaysInRange();
};

void tst_KVXNumericHelpers::crc32CheckValue()
{
    const QByteArray digits("123456789");
    // crc32Update() works on the raw running value, so the caller supplies the all-ones start and
    // does the final inversion itself.
    const uint32_t crc = crc32Update(reinterpret_cast<const uint8_t*>(digits.constData()), digits.size(), 0xFFFFFFFFu);
    QCOMPARE(crc ^ 0xFFFFFFFFu, 0xCBF43926u);
}

void tst_KVXNumericHelpers::crc32InPieces()
{
    // The running value carries over, so a file read in blocks gives the CRC of the whole file.
    const QByteArray data("The quick brown fox jumps over the lazy dog");
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    const uint32_t whole = crc32Update(bytes, data.size(), 0xFFFFFFFFu);
    // The second call must start from the first call's uninverted result; inverting between blocks
    // would give a different CRC.
    uint32_t pieces = crc32Update(bytes, 10, 0xFFFFFFFFu);
    pieces = crc32Update(bytes + 10, data.size() - 10, pieces);
    QCOMPARE(pieces, whole);
    QCOMPARE(whole ^ 0xFFFFFFFFu, 0x414FA339u);
    // With no bytes to process, the running value comes back unchanged.
    QCOMPARE(crc32Update(bytes, 0, 0x12345678u), 0x12345678u);
}

void tst_KVXNumericHelpers::nanAwareFuzzyEqual_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<bool>("equal");
    QTest::newRow("both NaN") << nan << nan << true;
    QTest::newRow("value and NaN") << 1.0 << nan << false;
    QTest::newRow("NaN and value") << nan << 1.0 << false;
    // There is no absolute tolerance around zero, so even 1e-300 counts as different.
    QTest::newRow("zero and tiny") << 0.0 << 1e-300 << false;
    QTest::newRow("zero and zero") << 0.0 << 0.0 << true;
    QTest::newRow("zero and negative zero") << 0.0 << -0.0 << true;
    QTest::newRow("within 1e-12") << 1.0 << 1.0 + 1e-13 << true;
    QTest::newRow("beyond 1e-12") << 1.0 << 1.0 + 1e-11 << false;
    // The tolerance is relative: 1e7 / 1e20 is 1e-13, below the limit of 1e-12.
    QTest::newRow("large within tolerance") << 1e20 << 1e20 + 1e7 << true;
    QTest::newRow("opposite signs") << 1.0 << -1.0 << false;
    // Infinity minus infinity is NaN, so a comparison of the difference alone could not give true
    // here.
    QTest::newRow("same infinity") << inf << inf << true;
    QTest::newRow("infinity and value") << inf << 1e308 << false;
}

void tst_KVXNumericHelpers::nanAwareFuzzyEqual()
{
    QFETCH(double, a);
    QFETCH(double, b);
    // The leading :: is needed because the test slot of the same name hides the free function.
    QTEST(::nanAwareFuzzyEqual(a, b), "equal");
}

void tst_KVXNumericHelpers::wrapAngleToPi_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("expected");
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("in range") << 1.0 << 1.0;
    QTest::newRow("4 rad") << 4.0 << 4.0 - 2 * M_PI;
    QTest::newRow("-4 rad") << -4.0 << -4.0 + 2 * M_PI;
    QTest::newRow("pi") << M_PI << M_PI;
    // Both ends belong to the range: pi stays pi and -pi stays -pi.
    QTest::newRow("-pi") << -M_PI << -M_PI;
    QTest::newRow("3 pi") << 3 * M_PI << M_PI;
    QTest::newRow("19 turns and a bit") << 38 * M_PI + 0.25 << 0.25;
    // Beyond ±20π the angle was once reduced by π instead of 2π, turning 100 into 2.61.
    QTest::newRow("100 rad") << 100.0 << 100.0 - 32 * M_PI;
    QTest::newRow("-100 rad") << -100.0 << -100.0 + 32 * M_PI;
    // The nearest whole number of turns is 11, so 22 pi is taken off, leaving about -2.64.
    QTest::newRow("21 pi and a half") << 21 * M_PI + 0.5 << -M_PI + 0.5;
    QTest::newRow("1000 turns and a half") << 2000 * M_PI + 0.5 << 0.5;
}

void tst_KVXNumericHelpers::wrapAngleToPi()
{
    QFETCH(double, angle);
    QFETCH(double, expected);
    const float result = ::wrapAngleToPi(angle);
    // The result is a float, whose spacing near pi is about 2.4e-7, so an exact comparison with
    // the double would fail.
    QVERIFY2(std::fabs(result - expected) < 1e-5, qPrintable(QString::number(result, 'g', 9)));
}

void tst_KVXNumericHelpers::wrapAngleToPiStaysInRange()
{
    // Pi rounded to float is slightly larger than M_PI. Comparing with the double would reject a
    // result of exactly this value.
    const float piF = static_cast<float>(M_PI);
    // The step does not divide a turn evenly, so about 5400 samples fall at varied positions over
    // some 159 turns each way.
    for (double angle = -1000.0; angle <= 1000.0; angle += 0.37) {
        const float result = ::wrapAngleToPi(angle);
        QVERIFY2(result >= -piF && result <= piF, qPrintable(QString::number(angle)));
        // The result is the same direction as the input.
        QVERIFY(std::fabs(std::sin(result) - std::sin(angle)) < 1e-4);
        // Sine alone cannot tell x from pi - x; the cosine settles which one it is.
        QVERIFY(std::fabs(std::cos(result) - std::cos(angle)) < 1e-4);
    }
    QVERIFY(std::isnan(::wrapAngleToPi(std::numeric_limits<double>::quiet_NaN())));
    // An infinite angle has no direction, so the answer is NaN rather than some value in range.
    QVERIFY(std::isnan(::wrapAngleToPi(std::numeric_limits<double>::infinity())));
}

// No application object is created; the tested functions are plain calculations.
QTEST_APPLESS_MAIN(tst_KVXNumericHelpers)
#include "tst_KVXNumericHelpers.moc"
