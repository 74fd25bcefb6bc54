/*
 * Passes construction on to the base grid and supplies two fixed group names; after renaming one,
 * layouts saved under the old name are no longer found.
 */
#include "HorizontalFactValueGrid.h"

HorizontalFactValueGrid::HorizontalFactValueGrid(QQuickItem* parent)
    : FactValueGrid(parent)
{
}

HorizontalFactValueGrid::HorizontalFactValueGrid(const QString& defaultSettingsGroup)
    : FactValueGrid(defaultSettingsGroup)
{
}

QString HorizontalFactValueGrid::telemetryBarDefaultSettingsGroup()
{
    return QStringLiteral("TelemetryBarDefaultSettings");
}

QString HorizontalFactValueGrid::telemetryBarUserSettingsGroup()
{
    return QStringLiteral("TelemetryBarUserSettings");
}
