#pragma once

// The reader of an SBS-1 (BaseStation) traffic feed over TCP: one comma-separated "MSG" line per
// report. Reading only queues lines; a 50 ms tick parses at most 100 of them, so a busy feed cannot
// hold up the GUI thread. A line is at most 1 KiB (longer ones are dropped whole) and the queue
// holds at most maxQueuedLines, dropping the oldest, so a feed faster than the parser cannot grow
// memory without bound.
//
// Threading: GUI thread only.

#include "ADSBVehicleInfo.h"
#include "RateLimitedWarning.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QQueue>
#include <QtCore/QTimer>

class QTcpSocket;

class ADSBTCPLink : public QObject
{
    Q_OBJECT

public:
    enum class ParseResult {
        Record, // the record is filled
        Ignored, // a well-formed line that carries nothing for the map
        Malformed, // too short, not an SBS message, or a number that does not parse
    };

    // host: a numeric address or a name, which is resolved.
    ADSBTCPLink(const QString& host, quint16 port, QObject* parent = nullptr);

    static ParseResult parseLine(const QString& line, ADSB::VehicleInfo_t& vehicleInfo);

    void setProcessInterval(int msecs) { _processTimer.setInterval(msecs); }
    bool processing() const { return _processTimer.isActive(); }
    int queuedLines() const { return int(_lines.count()); }

    static constexpr int processIntervalMsecs = 50;
    static constexpr int maxLinesPerTick = 100;
    static constexpr int maxLineLength = 1024;
    static constexpr int maxQueuedLines = 20000; // ten seconds at the parser's pace
    static constexpr int readBufferSize = 64 * 1024;

signals:
    void adsbVehicleUpdate(const ADSB::VehicleInfo_t& vehicleInfo);
    void errorOccurred(const QString& errorMsg, bool stopped = false);

private slots:
    void _readBytes();
    void _processLines();

private:
    void _queueLine(const QByteArray& line);

    QTcpSocket* _socket = nullptr; // child
    QTimer _processTimer;
    QQueue<QString> _lines;
    QByteArray _partialLine;
    bool _skippingLongLine = false;
    RateLimitedWarning _warnings;
};
