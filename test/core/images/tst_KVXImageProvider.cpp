/*
 * Checks an image provider that stores a picture per vehicle and serves it by a text id. Tests
 * store a small two-colour picture with setImage, ask for it through requestImage and compare
 * size, pixels or the placeholder. The placeholder used for comparison comes from the provider
 * itself, by asking for an empty id, so its look is checked separately. Each test creates its own
 * provider, so stored pictures never carry over. Because init fails a test on any warning,
 * malformed ids have to be handled quietly.
 */
#include "KVXImageProvider.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtTest/QTest>

// Images of vehicles addressed by "vehicle id/counter", and the placeholder for everything else.
class tst_KVXImageProvider : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void placeholderForIds_data();
    void placeholderForIds();
    void placeholderPicture();
    void vehicleImageById_data();
    void vehicleImageById();
    void storedImageIsMirrored();

private:
    static QImage testImage(const QColor& top, const QColor& bottom);
};

void tst_KVXImageProvider::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

QImage tst_KVXImageProvider::testImage(const QColor& top, const QColor& bottom)
{
    // Two rows of different colour make a vertical flip visible as swapped rows.
    QImage image(4, 2, QImage::Format_RGBA8888);
    QPainter painter(&image);
    painter.fillRect(0, 0, 4, 1, top);
    painter.fillRect(0, 1, 4, 1, bottom);
    return image;
}

void tst_KVXImageProvider::placeholderForIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("empty") << QString();
    QTest::newRow("no separator") << QStringLiteral("1");
    QTest::newRow("three numbers") << QStringLiteral("1/2/3");
    QTest::newRow("non-numeric vehicle") << QStringLiteral("one/7");
    QTest::newRow("non-numeric counter") << QStringLiteral("1/x");
    QTest::newRow("negative vehicle") << QStringLiteral("-1/7");
    QTest::newRow("vehicle without an image") << QStringLiteral("2/7");
    QTest::newRow("vehicle 0") << QStringLiteral("0/0");
}

void tst_KVXImageProvider::placeholderForIds()
{
    QFETCH(QString, id);
    KVXImageProvider provider;
    // A picture is stored for vehicle 1, so ids such as "1", "1/2/3" and "1/x" would find it if
    // parsing were lax.
    provider.setImage(testImage(Qt::red, Qt::blue), 1);
    const QImage placeholder = provider.requestImage(QString(), nullptr, QSize());
    QSize size(-1, -1);
    // Equality with the full placeholder also shows that the requested 10x10 size is not applied.
    QCOMPARE(provider.requestImage(id, &size, QSize(10, 10)), placeholder);
}

void tst_KVXImageProvider::placeholderPicture()
{
    KVXImageProvider provider;
    const QImage placeholder = provider.requestImage(QString(), nullptr, QSize());
    QCOMPARE(placeholder.size(), QSize(320, 240));
    QCOMPARE(placeholder.format(), QImage::Format_RGBA8888);
    QCOMPARE(placeholder.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(placeholder.pixelColor(319, 239), QColor(Qt::black));
    // "Waiting..." in white, in the middle only.
    bool whiteInMiddle = false;
    // Glyph shapes depend on the font, so one bright pixel anywhere in the central area is enough.
    for (int x = 100; x < 220 && !whiteInMiddle; x++) {
        for (int y = 100; y < 140 && !whiteInMiddle; y++) {
            whiteInMiddle = placeholder.pixelColor(x, y).lightness() > 200;
        }
    }
    QVERIFY(whiteInMiddle);
    for (int x = 0; x < 320; x++) {
        QCOMPARE(placeholder.pixelColor(x, 10), QColor(Qt::black));
    }
}

void tst_KVXImageProvider::vehicleImageById_data()
{
    QTest::addColumn<int>("storedUnder");
    QTest::addColumn<QString>("id");
    QTest::newRow("same id") << 1 << QStringLiteral("1/7");
    // The counter must be a number, but its value does not select the picture.
    QTest::newRow("another counter") << 1 << QStringLiteral("1/8");
    QTest::newRow("empty parts skipped") << 1 << QStringLiteral("/1//7/");
    // Ids keep their low 8 bits: 257 becomes 1. The next row shows the same on the storing side,
    // where 257 is found again under 1.
    QTest::newRow("id above 255 truncated on request") << 1 << QStringLiteral("257/1");
    QTest::newRow("id above 255 truncated on store") << 257 << QStringLiteral("1/1");
}

void tst_KVXImageProvider::vehicleImageById()
{
    QFETCH(int, storedUnder);
    QFETCH(QString, id);
    KVXImageProvider provider;
    const QImage image = testImage(Qt::red, Qt::blue);
    QSize size;
    // Before anything is stored the same id gives the 320x240 placeholder, so the 4x2 size further
    // down can only come from setImage.
    QCOMPARE(provider.requestImage(id, &size, QSize()).size(), QSize(320, 240));
    provider.setImage(image, storedUnder);
    const QImage served = provider.requestImage(id, &size, QSize(100, 100));
    // The stored size wins over the requested 100x100, and the size argument reports it too.
    QCOMPARE(served.size(), image.size());
    QCOMPARE(size, image.size());
}

void tst_KVXImageProvider::storedImageIsMirrored()
{
    KVXImageProvider provider;
    provider.setImage(testImage(Qt::red, Qt::blue), 3);
    const QImage served = provider.requestImage(QStringLiteral("3/1"), nullptr, QSize());
    // The red top row comes back at the bottom. Each row has a single colour, so this checks the
    // vertical direction only.
    QCOMPARE(served.pixelColor(0, 0), QColor(Qt::blue));
    QCOMPARE(served.pixelColor(0, 1), QColor(Qt::red));
}

// Drawing the placeholder text needs a GUI application object, so a guiless main would not do.
QTEST_MAIN(tst_KVXImageProvider)
#include "tst_KVXImageProvider.moc"
