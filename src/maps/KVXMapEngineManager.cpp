#include "KVXMapEngineManager.h"

#include "KVXProcessWide.h"
#include "QmlObjectListModel.h"
#include "UrlFactory.h"

#include <QtCore/QRegularExpression>
#include <QtQml/QQmlEngine>

namespace {

// A first word, a blank and the rest.
const QRegularExpression providerAndType(QStringLiteral("^([^\\ ]*) (.*)$"));

} // namespace

KVXMapEngineManager::KVXMapEngineManager()
    : _tileSets(new QmlObjectListModel(this))
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

KVXMapEngineManager* KVXMapEngineManager::instance()
{
    return KVXProcessWide<KVXMapEngineManager>::instance();
}

QStringList KVXMapEngineManager::mapList() const
{
    return UrlFactory::providerTypes();
}

QStringList KVXMapEngineManager::mapProviderList() const
{
    QStringList families = UrlFactory::providerTypes() + UrlFactory::elevationProviderTypes();
    families.replaceInStrings(providerAndType, QStringLiteral("\\1"));
    families.removeDuplicates();
    return families;
}

QStringList KVXMapEngineManager::elevationProviderList() const
{
    return UrlFactory::elevationProviderTypes();
}

QStringList KVXMapEngineManager::mapTypeList(const QString& provider) const
{
    const QRegularExpression providerPattern(provider);
    QStringList types = UrlFactory::providerTypes().filter(providerPattern);
    types.replaceInStrings(providerAndType, QStringLiteral("\\2"));
    types.removeDuplicates();
    return types;
}

void KVXMapEngineManager::loadTileSets()
{
    // No tile cache yet, so there is nothing to list.
}
