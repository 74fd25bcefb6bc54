/*
 * Tests page URLs against the resources compiled into the program and picks a substitute when a
 * page is absent. resolveAll() runs resolve() over a list, and resolve() uses exists() both for
 * the page itself and for each common candidate. Nothing is kept between calls.
 */
#include "IndicatorPageResolver.h"

#include <QtCore/QFile>

namespace {

// The firmware prefixes of pages that extend a common page of the same name without it.
constexpr const char* firmwarePrefixes[] = { "PX4", "APM" };
// Where the common pages live, in the order they are looked for.
constexpr const char* commonFolders[] = { "qrc:/qml/Korvane/Controls/", "qrc:/toolbar/" };

QString resourcePath(const QUrl& url)
{
    // QFile takes ":/toolbar/A.qml" where the URL says "qrc:/toolbar/A.qml".
    return QLatin1Char(':') + url.path();
}

} // namespace

IndicatorPageResolver::IndicatorPageResolver(QObject* parent)
    : QObject(parent)
{
}

bool IndicatorPageResolver::exists(const QUrl& url)
{
    return url.scheme() == QLatin1String("qrc") && QFile::exists(resourcePath(url));
}

QUrl IndicatorPageResolver::resolve(const QVariant& page)
{
    const QUrl url = page.toUrl();
    if (url.isEmpty() || !url.isValid()) {
        return QUrl();
    }
    if (url.scheme() != QLatin1String("qrc") || exists(url)) {
        return url;
    }
    QString name = url.fileName();
    for (const char* prefix : firmwarePrefixes) {
        if (name.startsWith(QLatin1String(prefix))) {
            name.remove(0, int(qstrlen(prefix)));
            break;
        }
    }
    // The first folder that has the file wins, so a page present in both comes from the controls
    // folder.
    for (const char* folder : commonFolders) {
        const QUrl common(QLatin1String(folder) + name);
        if (exists(common)) {
            return common;
        }
    }
    return QUrl();
}

QVariantList IndicatorPageResolver::resolveAll(const QVariantList& urls)
{
    QVariantList pages;
    for (const QVariant& url : urls) {
        const QUrl page = resolve(url);
        if (!page.isEmpty()) {
            pages.append(page);
        }
    }
    return pages;
}
