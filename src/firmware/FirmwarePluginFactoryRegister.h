#pragma once

// The process-wide list of firmware plugin factories in registration order. Created on first use
// (the first factory that registers or the first lookup) and never destroyed, since factories
// register during static initialisation.
//
// Threading: GUI thread only (and static initialisation).

#include <QtCore/QList>
#include <QtCore/QObject>

class FirmwarePluginFactory;

class FirmwarePluginFactoryRegister : public QObject
{
    Q_OBJECT

public:
    static FirmwarePluginFactoryRegister* instance();

    void registerPluginFactory(FirmwarePluginFactory* factory);
    // A factory that goes (in tests) leaves the list.
    void unregisterPluginFactory(FirmwarePluginFactory* factory);
    const QList<FirmwarePluginFactory*>& pluginFactories() const { return _factories; }

private:
    FirmwarePluginFactoryRegister() = default;

    QList<FirmwarePluginFactory*> _factories;
};
