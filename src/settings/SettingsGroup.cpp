/*
 * Ties a group's name to its visibility and its metadata resource at construction, then turns
 * entries of that metadata into facts parented to the group.
 */
#include "SettingsGroup.h"

#include "SettingsHooks.h"

#include <QtCore/QDebug>

#include <cstdlib>

SettingsGroup::SettingsGroup(const QString& name, const QString& section, QObject* parent)
    : QObject(parent)
    , _visible(SettingsHooks::isSettingsGroupVisible(name))
    , _name(name)
    , _section(section)
{
    // Keeps the QML garbage collector from deleting a group that a getter hands to QML.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // metaDataPath() builds the path from _name, so this must follow the initialiser list.
    _metaDataMap = FactMetaData::createMapFromJsonFile(metaDataPath(), this);
}

QString SettingsGroup::metaDataPath() const
{
    return QStringLiteral(":/json/%1.SettingsGroup.json").arg(_name);
}

void SettingsGroup::setVisible(bool visible)
{
    _visible = visible;
    emit visibleChanged();
}

SettingsFact* SettingsGroup::_createSettingsFact(const QString& factName)
{
    FactMetaData* metaData = _metaDataMap.value(factName);
    if (!metaData) {
        qCritical().noquote() << QStringLiteral("Fact name \"%1\" not found in \"%2\"").arg(factName, metaDataPath());
        std::exit(-1);
    }
    return new SettingsFact(_section, metaData, this);
}
