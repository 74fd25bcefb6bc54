/*
 * Keeps one replaceable callback for each question or request the settings raise, in a single
 * process-wide record. Installing a handler overwrites its slot, and each request tests the slot
 * first, so an empty std::function means the default answer or no action. The theme alone is also
 * remembered, which lets its handler arrive after the request.
 */
#include "SettingsHooks.h"

namespace {

struct Hooks {
    std::function<bool(const QString&)> groupVisibility;
    std::function<void(SettingsHooks::Theme)> globalTheme;
    // Tells a real request for LightTheme from the initial value of theme, so a new handler is not
    // called before anyone has asked.
    bool themeRequested = false;
    SettingsHooks::Theme theme = SettingsHooks::LightTheme;
    std::function<void()> applyLanguage;
    std::function<void(const QString&)> signingKeyChanged;
    std::function<void(int, quint16)> dataStreamRequest;
    std::function<bool()> autoStreamConfigured;
};

Hooks& hooks()
{
    // Built on first use, so a call made during static initialisation still finds a constructed
    // record.
    static Hooks theHooks;
    return theHooks;
}

} // namespace

void SettingsHooks::setGroupVisibilityHandler(std::function<bool(const QString&)> handler)
{
    hooks().groupVisibility = std::move(handler);
}

bool SettingsHooks::isSettingsGroupVisible(const QString& groupName)
{
    return hooks().groupVisibility ? hooks().groupVisibility(groupName) : true;
}

void SettingsHooks::setGlobalThemeHandler(std::function<void(Theme)> handler)
{
    hooks().globalTheme = std::move(handler);
    // Example: setGlobalTheme(DarkTheme) without a handler only stores 1; a handler installed
    // later is called with 1 here. An empty handler just clears the slot.
    if (hooks().globalTheme && hooks().themeRequested) {
        hooks().globalTheme(hooks().theme);
    }
}

void SettingsHooks::setGlobalTheme(Theme theme)
{
    // Stored before the handler runs, so a handler that reads globalTheme() sees the new value.
    hooks().theme = theme;
    hooks().themeRequested = true;
    if (hooks().globalTheme) {
        hooks().globalTheme(theme);
    }
}

SettingsHooks::Theme SettingsHooks::globalTheme()
{
    return hooks().theme;
}

void SettingsHooks::setApplyLanguageHandler(std::function<void()> handler)
{
    hooks().applyLanguage = std::move(handler);
}

void SettingsHooks::applyLanguage()
{
    if (hooks().applyLanguage) {
        hooks().applyLanguage();
    }
}

void SettingsHooks::setSigningKeyChangedHandler(std::function<void(const QString&)> handler)
{
    hooks().signingKeyChanged = std::move(handler);
}

void SettingsHooks::signingKeyChanged(const QString& key)
{
    if (hooks().signingKeyChanged) {
        hooks().signingKeyChanged(key);
    }
}

void SettingsHooks::setDataStreamRequestHandler(std::function<void(int, quint16)> handler)
{
    hooks().dataStreamRequest = std::move(handler);
}

void SettingsHooks::requestActiveVehicleDataStream(int streamId, quint16 rateHz)
{
    if (hooks().dataStreamRequest) {
        hooks().dataStreamRequest(streamId, rateHz);
    }
}

void SettingsHooks::setAutoStreamConfiguredHandler(std::function<bool()> handler)
{
    hooks().autoStreamConfigured = std::move(handler);
}

bool SettingsHooks::videoAutoStreamConfigured()
{
    return hooks().autoStreamConfigured ? hooks().autoStreamConfigured() : false;
}

void SettingsHooks::reset()
{
    hooks() = Hooks();
}
