#pragma once

// A page offered to QML by the core plugin (the analysis pages): a title, the page's QML and an icon.

#include <QtCore/QObject>
#include <QtCore/QUrl>

class QmlComponentInfo : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QUrl url READ url CONSTANT)
    Q_PROPERTY(QUrl icon READ icon CONSTANT)

public:
    QmlComponentInfo(const QString& title, const QUrl& url, const QUrl& icon = QUrl(), QObject* parent = nullptr);

    QString title() const { return _title; }
    QUrl url() const { return _url; }
    QUrl icon() const { return _icon; }

private:
    QString _title;
    QUrl _url;
    QUrl _icon;
};
