#pragma once

// What the offline-map view tests share: reaching the map settings page in the real root window,
// and its screenshots.

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QDebug>
#include <QtGui/QImage>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

namespace OfflineMapsTest {

// The first-run prompts go first (each follows the one before once that closes), then the settings
// view shows the map page as the operator reaches it. The page, or null.
inline QQuickItem* loadPage(QQuickWindow* window)
{
    const auto prompt = [window] { return window->property("_currentPrompt").value<QObject*>(); };
    for (int i = 0; i < 10 && QTest::qWaitFor([&prompt] { return prompt() != nullptr; }, i == 0 ? 5000 : 1000); i++) {
        QObject* const shown = prompt();
        QMetaObject::invokeMethod(shown, "close");
        if (!QTest::qWaitFor([&prompt, shown] { return prompt() != shown; }, 5000)) {
            qWarning() << "a first-run prompt does not close";
        }
    }
    const bool shown
        = QMetaObject::invokeMethod(window, "showSettingsTool", Q_ARG(QVariant, QVariant(QStringLiteral("Maps"))));
    if (!shown) {
        qWarning() << "the settings view cannot be shown";
    }
    QQuickItem* page = nullptr;
    const bool found = QTest::qWaitFor(
        [window, &page] {
            QObject* const editor = window->findChild<QObject*>(QStringLiteral("offlineMapEditor"));
            page = editor ? qobject_cast<QQuickItem*>(editor->parent()) : nullptr;
            return page != nullptr;
        },
        10000);
    return found ? page : nullptr;
}

// With KVX_SCREENSHOT_DIR set, the window saved as "offline-<name>-<size>.png" at both sizes.
inline void shoot(QQuickWindow* window, const QString& name)
{
    const QByteArray directory = qgetenv("KVX_SCREENSHOT_DIR");
    for (const QSize& size : { QSize(1920, 1080), QSize(1280, 800) }) {
        window->resize(size);
        QTest::qWait(200); // let layouts, tiles and the window settle before the grab
        const QImage image = window->grabWindow();
        QVERIFY(!image.isNull());
        if (!directory.isEmpty()) {
            image.save(
                QDir(QString::fromLocal8Bit(directory))
                    .filePath(QStringLiteral("offline-%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height())));
        }
    }
}

} // namespace OfflineMapsTest
