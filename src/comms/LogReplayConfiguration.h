#pragma once

// The configuration of a log replay link: the telemetry log file to play back. Stored with the
// single key "logFilename" under the configuration's group.
//
// Threading: GUI thread only, like every configuration. The link hands its worker a copy of the
// file name, never this object.

#include "LinkConfiguration.h"

class LogReplayConfiguration : public LinkConfiguration
{
    Q_OBJECT

    Q_PROPERTY(QString filename READ filename WRITE setFilename NOTIFY filenameChanged)

public:
    LogReplayConfiguration(const QString& name, QObject* parent = nullptr);
    LogReplayConfiguration(const LogReplayConfiguration& source, QObject* parent = nullptr);

    QString filename() const { return _filename; }
    void setFilename(const QString& filename);

    void copyFrom(const LinkConfiguration* source) override;
    LinkType type() const override { return TypeLogReplay; }
    void loadSettings(QSettings& settings, const QString& root) override;
    void saveSettings(QSettings& settings, const QString& root) const override;
    QString settingsURL() const override { return QStringLiteral("LogReplaySettings.qml"); }
    QString settingsTitle() const override { return tr("Log Replay Link Settings"); }

    static constexpr const char* filenameKey = "logFilename";

signals:
    void filenameChanged();

private:
    QString _filename;
};
