#pragma once

// QML registration of the fact system's types ("Korvane.FactSystem" 1.0). Creates no object.
void registerFactSystemQmlTypes();
