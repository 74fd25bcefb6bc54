/*
 * Copies the title and both URLs into members without setters, as their CONSTANT properties
 * require, and logs the creation.
 */
#include "QmlComponentInfo.h"

#include "KVXLoggingCategory.h"

KVX_LOGGING_CATEGORY(QmlComponentInfoLog, "kvx.api.qmlcomponentinfo")

QmlComponentInfo::QmlComponentInfo(const QString& title, const QUrl& url, const QUrl& icon, QObject* parent)
    : QObject(parent)
    , _title(title)
    , _url(url)
    , _icon(icon)
{
    qCDebug(QmlComponentInfoLog) << title << url;
}
