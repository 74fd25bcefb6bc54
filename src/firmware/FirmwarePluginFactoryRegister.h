#pragma once

// The firmware-plugin factories in the order they registered. Created on first use (by the first
// factory's static construction, as a rule) and never destroyed, so that it is reachable from every
// static initialiser.
//
// Threading: filled during static initialisation; read on the GUI thread afterwards.

#include <QtCore/QList>

class FirmwarePluginFactory;

class FirmwarePluginFactoryRegister
{
public:
    static FirmwarePluginFactoryRegister* instance();

    void registerPluginFactory(FirmwarePluginFactory* factory) { _factories.append(factory); }
    QList<FirmwarePluginFactory*> pluginFactories() const { return _factories; }

private:
    FirmwarePluginFactoryRegister() = default;

    QList<FirmwarePluginFactory*> _factories;
};
