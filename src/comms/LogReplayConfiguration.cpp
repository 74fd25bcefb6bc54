/*
 * Adds a log file's path to the base link configuration; copyFrom and loadSettings both pass
 * through the setter, so filenameChanged follows only a real change.
 */
#include "LogReplayConfiguration.h"

#include <QtCore/QSettings>

LogReplayConfiguration::LogReplayConfiguration(const QString& name, QObject* parent)
    : LinkConfiguration(name, parent)
{
}

LogReplayConfiguration::LogReplayConfiguration(const LogReplayConfiguration& source, QObject* parent)
    : LinkConfiguration(source, parent)
    , _filename(source._filename)
{
}

void LogReplayConfiguration::setFilename(const QString& filename)
{
    if (filename != _filename) {
        _filename = filename;
        emit filenameChanged();
    }
}

void LogReplayConfiguration::copyFrom(const LinkConfiguration* source)
{
    LinkConfiguration::copyFrom(source);
    // A source of another type fails the cast, and the filename stays as it was.
    if (const auto* replaySource = qobject_cast<const LogReplayConfiguration*>(source)) {
        setFilename(replaySource->filename());
    }
}

void LogReplayConfiguration::loadSettings(QSettings& settings, const QString& root)
{
    settings.beginGroup(root);
    // A missing key reads as an empty string, which replaces the present filename.
    setFilename(settings.value(QLatin1String(filenameKey)).toString());
    settings.endGroup();
}

void LogReplayConfiguration::saveSettings(QSettings& settings, const QString& root) const
{
    settings.beginGroup(root);
    settings.setValue(QLatin1String(filenameKey), _filename);
    // Leaves the caller's settings at the group level they had before.
    settings.endGroup();
}
