#pragma once

// Registers the 3D viewer's types in the QML module "Korvane.Viewer3D" 1.0; called once at start-up.
void registerViewer3DQmlTypes();
