#pragma once

// The map engine as the settings pages see it: the provider families and their map types, the
// elevation providers and the offline tile sets. Placeholder until the map engine exists: the lists
// come from the tile URL factory's provider list, and there are no tile sets.
//
// Threading: GUI thread only; instance() may be called from any thread.

#include <QtCore/QObject>
#include <QtCore/QStringList>

class QmlObjectListModel;

Q_MOC_INCLUDE("QmlObjectListModel.h")

class KVXMapEngineManager : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QStringList mapList READ mapList CONSTANT)
    Q_PROPERTY(QStringList mapProviderList READ mapProviderList CONSTANT)
    Q_PROPERTY(QStringList elevationProviderList READ elevationProviderList CONSTANT)
    Q_PROPERTY(QmlObjectListModel* tileSets READ tileSets NOTIFY tileSetsChanged)

public:
    // Through instance(); public for the process-wide accessor.
    KVXMapEngineManager();

    static KVXMapEngineManager* instance();

    QStringList mapList() const;
    // Each provider name reduced to its first word, duplicates dropped.
    QStringList mapProviderList() const;
    QStringList elevationProviderList() const;
    QmlObjectListModel* tileSets() const { return _tileSets; }

    // The map types of a provider family, its default type first.
    Q_INVOKABLE QStringList mapTypeList(const QString& provider) const;
    Q_INVOKABLE void loadTileSets();

signals:
    void tileSetsChanged();

private:
    QmlObjectListModel* _tileSets = nullptr; // child
};
