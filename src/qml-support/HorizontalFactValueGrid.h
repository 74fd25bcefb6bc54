#pragma once

// The value grid of the fly view's telemetry bar: the base grid with the names of the bar's two
// settings groups, which the bar and the video subtitle writer both use.
//
// Threading: GUI thread only.

#include "FactValueGrid.h"

class HorizontalFactValueGrid : public FactValueGrid
{
    Q_OBJECT

    Q_PROPERTY(QString telemetryBarDefaultSettingsGroup READ telemetryBarDefaultSettingsGroup CONSTANT)
    Q_PROPERTY(QString telemetryBarUserSettingsGroup READ telemetryBarUserSettingsGroup CONSTANT)

public:
    explicit HorizontalFactValueGrid(QQuickItem* parent = nullptr);
    // No parent: the default-layout hook schedules it for deletion.
    explicit HorizontalFactValueGrid(const QString& defaultSettingsGroup);

    static QString telemetryBarDefaultSettingsGroup();
    static QString telemetryBarUserSettingsGroup();
};
