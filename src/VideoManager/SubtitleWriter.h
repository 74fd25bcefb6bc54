#pragma once

// The ".ass" subtitle track beside a recording: once a second the values of the telemetry bar's
// grid in three columns along the bottom of a 1920x1080 frame, and the date in the top left corner,
// so a player that shows subtitles lays the telemetry over the video.
//
// Threading: GUI thread only.

#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTime>
#include <QtCore/QTimer>

#include <functional>

class Fact;

class SubtitleWriter : public QObject
{
    Q_OBJECT

public:
    explicit SubtitleWriter(QObject* parent = nullptr);

    // The subtitle file of a recording: its directory, its name without the last extension, ".ass".
    static QString subtitleFileName(const QString& videoFile);
    // The six column lines and the date line of one interval.
    static QString dialogueLines(const QList<Fact*>& facts, const QTime& start, const QString& date);

    void startCapture(const QString& videoFile);
    void stopCapture();
    bool capturing() const { return _file.isOpen(); }

    // Tests: how often a second of subtitles is written (the subtitle times still advance by one
    // second per tick), and whether there is a vehicle to take values from.
    void setTickInterval(int milliseconds) { _tickIntervalMs = milliseconds; }
    void setActiveVehicleCheck(std::function<bool()> check) { _hasActiveVehicle = std::move(check); }

private slots:
    void _captureTelemetry();

private:
    void _gatherFacts();
    void _activeVehicleChanged();

    QTimer _timer;
    // The grid's cells' facts, owned by the active vehicle's groups: guarded, since that vehicle can
    // go while a recording runs (a tick then skips them until the next vehicle's are taken).
    QList<QPointer<Fact>> _facts;
    QMetaObject::Connection _activeVehicleConnection;
    QTime _startTime;
    QFile _file;
    int _tickIntervalMs = 1000;
    std::function<bool()> _hasActiveVehicle;
};
