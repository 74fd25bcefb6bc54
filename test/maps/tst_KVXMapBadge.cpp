// The map markers' badge in an offscreen window (software scene graph): round, or a pill when wider
// than high, filled inside a border of its own colour, the window showing through its corners, as
// the rounded Rectangle it stands in for; its text drawn on it; a change of look is drawn, and
// badges of different looks in one window each keep their own, also thousands of them sharing the
// window's pages, looks added after the first frame, and a look too big for a page.

#include "KVXMapBadge.h"
#include "KVXMapBadgeAtlas.h"
#include "KVXMapViewQmlTypes.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

namespace {

const QColor background(0x80, 0x80, 0x80);

// Near enough for antialiased edges drawn by another code path.
bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 && qAbs(a.blue() - b.blue()) <= 8;
}

} // namespace

class tst_KVXMapBadge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drawnAsRoundedRectangle_data();
    void drawnAsRoundedRectangle();
    void looksKeptApart();
    void textDrawn();
    void thousandsShareFewPages();
    void lookTooBigForAPage();
    void interactiveTakesTheMouse();

private:
    // A root item of the QML in a shown window of the size.
    static std::unique_ptr<QQuickItem> show(QQmlEngine& engine, QQuickWindow& window, const QByteArray& qml, QSize size);
};

std::unique_ptr<QQuickItem> tst_KVXMapBadge::show(QQmlEngine& engine, QQuickWindow& window, const QByteArray& qml, QSize size)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/tst_KVXMapBadgeView.qml")));
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
    if (!root) {
        qWarning() << component.errorString();
        return root;
    }
    root->setParentItem(window.contentItem());
    window.resize(size);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        root.reset();
    }
    return root;
}

void tst_KVXMapBadge::initTestCase()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    registerMapViewQmlTypes();
}

void tst_KVXMapBadge::drawnAsRoundedRectangle_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<int>("borderWidth");
    QTest::newRow("circle, thin border") << QSizeF(24, 24) << 1;
    QTest::newRow("circle, thick border") << QSizeF(30, 30) << 3;
    QTest::newRow("pill") << QSizeF(60, 24) << 2;
}

void tst_KVXMapBadge::drawnAsRoundedRectangle()
{
    QFETCH(QSizeF, size);
    QFETCH(int, borderWidth);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Korvane.Location
        Rectangle {
            width: 100; height: 100
            color: "#808080"
            property alias badge: badge
            MapBadge { id: badge; x: 10; y: 20; color: "#263238"; borderColor: "white" }
        })",
        QUrl(QStringLiteral("qrc:/tst_KVXMapBadge.qml")));
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
    QVERIFY2(root, qPrintable(component.errorString()));
    auto* const badge = root->property("badge").value<QQuickItem*>();
    badge->setSize(size);
    badge->setProperty("borderWidth", borderWidth);
    QQuickWindow window;
    root->setParentItem(window.contentItem());
    window.resize(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const int left = 10;
    const int top = 20;
    const int middleY = top + int(size.height()) / 2;
    QImage image = window.grabWindow();
    QVERIFY(near(image.pixelColor(left + int(size.width()) / 2, middleY), QColor(0x26, 0x32, 0x38)));
    // The border lies inside the edge: the first pixel column of the middle row is white.
    QVERIFY(near(image.pixelColor(left + borderWidth / 2, middleY), Qt::white));
    // Past the edge, and in the rounded corner, the window shows.
    QVERIFY(near(image.pixelColor(left - 1, middleY), background));
    QVERIFY(near(image.pixelColor(left + 1, top + 1), background));
    QVERIFY(near(image.pixelColor(left + int(size.width()) - 2, top + int(size.height()) - 2), background));

    badge->setProperty("color", QColor(Qt::red));
    QTRY_VERIFY(near(window.grabWindow().pixelColor(left + int(size.width()) / 2, middleY), Qt::red));
}

// Badges share a texture per look: each still shows its own colour and size, also after one of
// them changed to another badge's look and back.
void tst_KVXMapBadge::looksKeptApart()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Korvane.Location
        Rectangle {
            width: 200; height: 60
            color: "#808080"
            Repeater {
                model: 6
                MapBadge {
                    x: 5 + index * 32; y: 10
                    width: index === 5 ? 30 : 24; height: 24
                    color: index % 2 ? "#0000ff" : "#00ff00"
                    borderColor: "white"; borderWidth: 1
                }
            }
        })",
        QUrl(QStringLiteral("qrc:/tst_KVXMapBadges.qml")));
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
    QVERIFY2(root, qPrintable(component.errorString()));
    QQuickWindow window;
    root->setParentItem(window.contentItem());
    window.resize(200, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto centreColour
        = [&window](const QImage& image, int index) { return image.pixelColor(5 + index * 32 + 12, 22); };
    QImage image = window.grabWindow();
    for (int index = 0; index < 6; index++) {
        QVERIFY2(
            near(centreColour(image, index), index % 2 ? Qt::blue : Qt::green), qPrintable(QString::number(index)));
    }
    // The wider badge reaches past where a 24-pixel one ends.
    QVERIFY(near(image.pixelColor(5 + 5 * 32 + 26, 22), Qt::blue));
    QVERIFY(near(image.pixelColor(5 + 4 * 32 + 26, 22), background));

    QQuickItem* second = nullptr;
    for (QQuickItem* child : root->childItems()) {
        if (child->inherits("KVXMapBadge") && child->x() == 5 + 32) {
            second = child;
        }
    }
    QVERIFY(second);
    second->setProperty("color", QColor(Qt::green));
    QTRY_VERIFY(near(centreColour(window.grabWindow(), 1), Qt::green));
    QVERIFY(near(centreColour(window.grabWindow(), 3), Qt::blue));
    second->setProperty("color", QColor(Qt::blue));
    QTRY_VERIFY(near(centreColour(window.grabWindow(), 1), Qt::blue));
    QVERIFY(near(centreColour(window.grabWindow(), 0), Qt::green));
}

// The text is drawn in its colour, centred on the backing, and the badge says how wide it is.
void tst_KVXMapBadge::textDrawn()
{
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root = show(engine, window, R"(
        import QtQuick
        import Korvane.Location
        Rectangle {
            width: 120; height: 60
            color: "#808080"
            property alias badge: badge
            MapBadge {
                id: badge; x: 10; y: 10; width: 100; height: 40
                color: "#000080"; borderColor: "#000080"; borderWidth: 1
                text: "8888"; textColor: "#ffff00"
                font.pixelSize: 30; font.bold: true
            }
        })",
        QSize(120, 60));
    QVERIFY(root);
    auto* const badge = root->property("badge").value<QQuickItem*>();
    const double width = badge->property("textWidth").toDouble();
    QVERIFY2(width > 40 && width < 100, qPrintable(QString::number(width)));
    badge->setProperty("text", QStringLiteral("8"));
    QCOMPARE_LT(badge->property("textWidth").toDouble(), width / 2);
    badge->setProperty("text", QStringLiteral("8888"));

    const auto yellowColumns = [&window] {
        const QImage image = window.grabWindow();
        int first = -1;
        int last = -1;
        for (int x = 0; x < image.width(); x++) {
            if (near(image.pixelColor(x, 30), QColor(0xff, 0xff, 0))) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        return std::make_pair(first, last);
    };
    QTRY_VERIFY(yellowColumns().first >= 0);
    // Centred: about as much backing left of the text as right of it.
    const auto [first, last] = yellowColumns();
    QVERIFY2(first > 10 && last < 110 && qAbs((first - 10) - (110 - last)) <= 4,
        qPrintable(QStringLiteral("text from %1 to %2").arg(first).arg(last)));

    badge->setProperty("textColor", QColor(Qt::red));
    QTRY_VERIFY(yellowColumns().first < 0);
}

// Two thousand badges of as many looks fill a few pages, and each shows its own colour: those of the
// first frame and as many again added after it (drawn into pages whose texture was made already).
void tst_KVXMapBadge::thousandsShareFewPages()
{
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root = show(engine, window, R"(
        import QtQuick
        import Korvane.Location
        Rectangle {
            width: 800; height: 250
            color: "#808080"
            property alias count: repeater.model
            Repeater {
                id: repeater
                model: 1000
                MapBadge {
                    x: (index % 80) * 10; y: Math.floor(index / 80) * 10
                    width: 10; height: 10
                    color: Qt.rgba((index % 80) / 80, Math.floor(index / 80) / 25, 0.5, 1)
                    borderWidth: 0
                    text: index; textColor: color
                }
            }
        })",
        QSize(800, 250));
    QVERIFY(root);
    const auto ownColour = [](int index) {
        return QColor::fromRgbF(float((index % 80) / 80.0), float((index / 80) / 25.0), 0.5f);
    };
    const auto wrongBadges = [&window, &ownColour](int count) {
        const QImage image = window.grabWindow();
        QStringList wrong;
        for (int index = 0; index < count; index += 7) {
            const QColor seen = image.pixelColor((index % 80) * 10 + 5, (index / 80) * 10 + 5);
            if (!near(seen, ownColour(index))) {
                wrong << QString::number(index);
            }
        }
        return wrong;
    };
    QTRY_COMPARE(wrongBadges(1000), QStringList());
    root->setProperty("count", 2000);
    QTRY_COMPARE(wrongBadges(2000), QStringList());
    // 2,000 looks of 12 by 12 pixels with their padding: two pages.
    QCOMPARE_LE(KVXMapBadgeAtlas::of(&window)->pageCount(), 2);
}

// A badge wider than a page still draws, from a texture of its own.
void tst_KVXMapBadge::lookTooBigForAPage()
{
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root = show(engine, window, R"(
        import QtQuick
        import Korvane.Location
        Rectangle {
            width: 1300; height: 60
            color: "#808080"
            MapBadge { x: 10; y: 10; width: 1200; height: 40; color: "#00ff00"; borderWidth: 0 }
        })",
        QSize(1300, 60));
    QVERIFY(root);
    QTRY_VERIFY(near(window.grabWindow().pixelColor(1100, 30), Qt::green));
    QVERIFY(near(window.grabWindow().pixelColor(600, 30), Qt::green));
}

// An interactive badge takes the press from what lies under it and reports the drag; released off
// it, it is no click; not interactive, the press goes through.
void tst_KVXMapBadge::interactiveTakesTheMouse()
{
    QQmlEngine engine;
    QQuickWindow window;
    const std::unique_ptr<QQuickItem> root = show(engine, window, R"(
        import QtQuick
        import Korvane.Location
        Item {
            width: 200; height: 200
            property alias badge: badge
            property int underClicks: 0
            property var moves: []
            property int clicks: 0
            property int releases: 0
            MouseArea { anchors.fill: parent; onClicked: parent.underClicks++ }
            MapBadge {
                id: badge
                x: 50; y: 50; width: 30; height: 30
                interactive: true
                onPressed: (position) => parent.moves = [position]
                onPositionChanged: (position) => parent.moves = parent.moves.concat([position])
                onReleased: parent.releases++
                onClicked: parent.clicks++
            }
        })",
        QSize(200, 200));
    QVERIFY(root);
    auto* const badge = root->property("badge").value<QQuickItem*>();

    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    QTest::mouseMove(&window, QPoint(64, 62));
    QTest::mouseMove(&window, QPoint(70, 66));
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(70, 66));
    const QVariantList moves = root->property("moves").toList();
    QCOMPARE(moves.size(), 3);
    QCOMPARE(moves.first().toPointF(), QPointF(10, 10));
    QCOMPARE(moves.last().toPointF(), QPointF(20, 16));
    QCOMPARE(root->property("clicks").toInt(), 1);
    QCOMPARE(root->property("underClicks").toInt(), 0);

    // Dragged off the badge before the release: released, but not clicked.
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    QTest::mouseMove(&window, QPoint(120, 140));
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(120, 140));
    QCOMPARE(root->property("releases").toInt(), 2);
    QCOMPARE(root->property("clicks").toInt(), 1);
    QCOMPARE(root->property("underClicks").toInt(), 0);

    badge->setProperty("interactive", false);
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    QCOMPARE(root->property("clicks").toInt(), 1);
    QCOMPARE(root->property("underClicks").toInt(), 1);
}

QTEST_MAIN(tst_KVXMapBadge)
#include "tst_KVXMapBadge.moc"
