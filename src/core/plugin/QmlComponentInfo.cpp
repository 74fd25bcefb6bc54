#include "QmlComponentInfo.h"

QmlComponentInfo::QmlComponentInfo(const QString& title, const QUrl& url, const QUrl& icon, QObject* parent)
    : QObject(parent)
    , _title(title)
    , _url(url)
    , _icon(icon)
{
}
