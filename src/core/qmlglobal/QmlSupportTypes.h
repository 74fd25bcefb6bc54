#pragma once

// Registers the QML support types and the two singletons "Korvane" (a new KorvaneQmlGlobal per
// engine) and "Korvane.ScreenToolsController". Creates no object; called once by the application
// set-up before the QML engine exists.
void registerQmlSupportTypes();
