#pragma once

// The vehicle's parameter manager. For now it only names where the parameter cache lives, which the
// application object clears on a settings reset and on "--clear-cache"; the manager itself follows.

#include <QtCore/QDir>

class ParameterManager
{
public:
    // The directory "ParamCache" beside the settings file; nothing is created by the call.
    static QDir parameterCacheDir();
};
