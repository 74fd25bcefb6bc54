#pragma once

// The base of every settings group: a QObject whose Qt properties are its settings. It loads the
// metadata of its settings from ":/json/<name>.SettingsGroup.json" once, at construction, and
// creates each setting's fact on its first read; the facts persist themselves in the group's
// section of the settings file (the root when the section is empty).
//
// Threading: GUI thread only.

#include "FactMetaData.h"
#include "SettingsFact.h"

#include <QtCore/QObject>
#include <QtQml/QQmlEngine>

class SettingsGroup : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)

public:
    SettingsGroup(const QString& name, const QString& section, QObject* parent = nullptr);

    virtual bool visible() const { return _visible; }
    // Emits visibleChanged on every call, also when the value does not change.
    virtual void setVisible(bool visible);

    QString name() const { return _name; }
    QString section() const { return _section; }
    QString metaDataPath() const;
    const FactMetaDataMap& metaDataMap() const { return _metaDataMap; }

    static constexpr const char* qmlModule = "Korvane.SettingsManager";

signals:
    void visibleChanged();

protected:
    // Ends the process when the metadata file has no setting of that name: a consistency stop
    // between code and resources.
    SettingsFact* _createSettingsFact(const QString& factName);
    // The cached fact of a setting, created on the first call.
    Fact* _settingsFact(SettingsFact*& cache, const QString& factName)
    {
        if (!cache) {
            cache = _createSettingsFact(factName);
        }
        return cache;
    }

    // Each group registers its QML type once, from its constructor.
    template <typename T> static void _registerQmlType(const char* elementName)
    {
        static const bool registered = [elementName] {
            qmlRegisterUncreatableType<T>(qmlModule, 1, 0, elementName, QStringLiteral("Reference only"));
            return true;
        }();
        Q_UNUSED(registered)
    }

private:
    bool _visible = true;
    QString _name;
    QString _section;
    FactMetaDataMap _metaDataMap;
};
