#pragma once

// What the QML ScreenTools singleton needs to know of the platform: which one it is, whether it
// pretends to be mobile, which font families to use, where the cursor is. Every property is worked
// out when read; none changes while the program runs.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

class ScreenToolsController : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool isAndroid READ isAndroid CONSTANT)
    Q_PROPERTY(bool isiOS READ isiOS CONSTANT)
    Q_PROPERTY(bool isMobile READ isMobile CONSTANT)
    Q_PROPERTY(bool fakeMobile READ fakeMobile CONSTANT)
    Q_PROPERTY(bool isDebug READ isDebug CONSTANT)
    Q_PROPERTY(bool isMacOS READ isMacOS CONSTANT)
    Q_PROPERTY(bool isLinux READ isLinux CONSTANT)
    Q_PROPERTY(bool isWindows READ isWindows CONSTANT)
    Q_PROPERTY(bool isSerialAvailable READ isSerialAvailable CONSTANT)
    Q_PROPERTY(bool hasTouch READ hasTouch CONSTANT)
    Q_PROPERTY(QString iOSDevice READ iOSDevice CONSTANT)
    Q_PROPERTY(QString fixedFontFamily READ fixedFontFamily CONSTANT)
    Q_PROPERTY(QString normalFontFamily READ normalFontFamily CONSTANT)

public:
    explicit ScreenToolsController(QObject* parent = nullptr);

    // The flags describe the desktop platform the program is built for.
    bool isAndroid() const { return false; }
    bool isiOS() const { return false; }
    bool isMobile() const { return fakeMobile(); }
    bool fakeMobile() const;
    bool isDebug() const;
    bool isMacOS() const;
    bool isLinux() const;
    bool isWindows() const;
    bool isSerialAvailable() const { return true; }
    bool hasTouch() const;
    QString iOSDevice() const { return QString(); }
    QString fixedFontFamily() const;
    // "NanumGothic" while the language setting is Korean, else "Open Sans".
    QString normalFontFamily() const;

    Q_INVOKABLE int mouseX() const;
    Q_INVOKABLE int mouseY() const;
    Q_INVOKABLE double defaultFontDescent(int pointSize) const;
};
