// The map markers' badge in an offscreen window (software scene graph): round, or a pill when wider
// than high, filled inside a border of its own colour, the window showing through its corners, as
// the rounded Rectangle it stands in for; a change of look is drawn, and badges of different looks
// in one window each keep their own.

#include "KVXMapBadge.h"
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
};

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

QTEST_MAIN(tst_KVXMapBadge)
#include "tst_KVXMapBadge.moc"
