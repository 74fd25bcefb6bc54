#pragma once

// What the settings groups need of the layers above them: the core plugin's group visibility, the
// palette's global theme, the application's language, the link manager's signing set-up, the
// active vehicle's stream requests and the video manager's automatic stream configuration. Each
// higher area installs its handler when it starts; until then the defaults below apply, so the
// settings work on their own (and in tests).
//
// Threading: GUI thread only.

#include <QtCore/QString>

#include <functional>

class SettingsHooks
{
public:
    // Colour themes as the palette numbers them.
    enum Theme { LightTheme = 0, DarkTheme = 1 };

    // The core plugin's answer for a group; every group is visible without one.
    static void setGroupVisibilityHandler(std::function<bool(const QString& groupName)> handler);
    static bool isSettingsGroupVisible(const QString& groupName);

    // The theme the application settings last asked for is kept, and a handler installed later is
    // called with it at once: the settings choose the theme before the palette exists.
    static void setGlobalThemeHandler(std::function<void(Theme theme)> handler);
    static void setGlobalTheme(Theme theme);
    static Theme globalTheme();

    // Applies the language setting again (the application object).
    static void setApplyLanguageHandler(std::function<void()> handler);
    static void applyLanguage();

    // Sets up MAVLink signing again on every link with the new key (the link manager).
    static void setSigningKeyChangedHandler(std::function<void(const QString& key)> handler);
    static void signingKeyChanged(const QString& key);

    // Asks the active vehicle, if there is one, to request a classic data stream at a rate, sent
    // several times (the multi-vehicle manager). Without a handler nothing is sent.
    static void setDataStreamRequestHandler(std::function<void(int streamId, quint16 rateHz)> handler);
    static void requestActiveVehicleDataStream(int streamId, quint16 rateHz);

    // Whether the active vehicle's camera configures the video stream itself (the video manager);
    // false without a handler.
    static void setAutoStreamConfiguredHandler(std::function<bool()> handler);
    static bool videoAutoStreamConfigured();

    // Removes every handler and forgets the theme; for tests.
    static void reset();
};
