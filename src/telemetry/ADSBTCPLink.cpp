/*
 * Turns the bytes of a TCP traffic feed into vehicle records in two stages. _readBytes cuts the
 * stream into lines, keeps an unfinished one in _partialLine and queues the rest through
 * _queueLine; _processLines takes them off the queue on a timer, and parseLine turns each into a
 * record, a skip or a rejection. Only records are passed on, through adsbVehicleUpdate. The timer
 * runs just while lines are waiting: _readBytes starts it and _processLines stops it.
 */
#include "ADSBTCPLink.h"

#include "KVXLoggingCategory.h"

#include <QtNetwork/QTcpSocket>

#include <cmath>

KVX_LOGGING_CATEGORY(ADSBTCPLinkLog, "kvx.adsb.adsbtcplink")

namespace {

constexpr double feetToMetres = 0.3048;

ADSBTCPLink::ParseResult parseCallsign(const QStringList& values, ADSB::VehicleInfo_t& vehicleInfo)
{
    if (values.count() <= 10) {
        return ADSBTCPLink::ParseResult::Malformed;
    }
    const QString callsign = values.at(10).trimmed();
    if (callsign.isEmpty()) {
        return ADSBTCPLink::ParseResult::Ignored;
    }
    vehicleInfo.callsign = callsign;
    // Assigned, not added: the record claims the callsign alone, so the target it is applied to
    // keeps its position and heading.
    vehicleInfo.validFields = ADSB::CallsignAvailable;
    return ADSBTCPLink::ParseResult::Record;
}

ADSBTCPLink::ParseResult parseAirbornePosition(const QStringList& values, ADSB::VehicleInfo_t& vehicleInfo)
{
    if (values.count() <= 19) {
        return ADSBTCPLink::ParseResult::Malformed;
    }
    QString altitudeText = values.at(11);
    // An altitude may carry a trailing H: "35000H" is read as 35000 feet, stored below as 10668
    // metres.
    if (altitudeText.endsWith(QLatin1Char('H'))) {
        altitudeText.chop(1);
    }
    bool altitudeOk = false;
    bool latitudeOk = false;
    bool longitudeOk = false;
    bool alertOk = false;
    const int feet = altitudeText.toInt(&altitudeOk);
    const double latitude = values.at(14).toDouble(&latitudeOk);
    const double longitude = values.at(15).toDouble(&longitudeOk);
    const int alert = values.at(19).toInt(&alertOk);
    // One field that does not convert, an empty one included, rejects the whole line, so a record
    // is never half filled.
    if (!altitudeOk || !latitudeOk || !longitudeOk || !alertOk) {
        return ADSBTCPLink::ParseResult::Malformed;
    }
    // "nan" and "inf" read as numbers, and NaN passes every comparison.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90 || std::abs(longitude) > 180) {
        return ADSBTCPLink::ParseResult::Malformed;
    }
    // Receivers send 0, 0 for a report without a position.
    if (std::abs(latitude) < 1e-12 && std::abs(longitude) < 1e-12) {
        return ADSBTCPLink::ParseResult::Ignored;
    }
    vehicleInfo.coordinate = QGeoCoordinate(latitude, longitude);
    vehicleInfo.altitude = feet * feetToMetres;
    vehicleInfo.alert = alert == 1;
    vehicleInfo.validFields = ADSB::LocationAvailable | ADSB::AltitudeAvailable | ADSB::AlertAvailable;
    return ADSBTCPLink::ParseResult::Record;
}

ADSBTCPLink::ParseResult parseAirborneVelocity(const QStringList& values, ADSB::VehicleInfo_t& vehicleInfo)
{
    if (values.count() <= 13) {
        return ADSBTCPLink::ParseResult::Malformed;
    }
    bool headingOk = false;
    const double heading = values.at(13).toDouble(&headingOk);
    if (!headingOk || !std::isfinite(heading)) {
        return ADSBTCPLink::ParseResult::Malformed;
    }
    vehicleInfo.heading = heading;
    vehicleInfo.validFields = ADSB::HeadingAvailable;
    return ADSBTCPLink::ParseResult::Record;
}

} // namespace

ADSBTCPLink::ADSBTCPLink(const QString& host, quint16 port, QObject* parent)
    : QObject(parent)
    , _socket(new QTcpSocket(this))
{
    _socket->setReadBufferSize(readBufferSize);
    connect(_socket, &QTcpSocket::errorOccurred, this,
        [this](QAbstractSocket::SocketError) { emit errorOccurred(_socket->errorString(), false); });
    connect(_socket, &QTcpSocket::readyRead, this, &ADSBTCPLink::_readBytes);
    _processTimer.setInterval(processIntervalMsecs);
    connect(&_processTimer, &QTimer::timeout, this, &ADSBTCPLink::_processLines);
    if (host.trimmed().isEmpty()) {
        // Reported on the next turn, once the owner has connected the signal.
        QTimer::singleShot(0, this, [this] { emit errorOccurred(tr("No ADSB server host given"), false); });
        // The socket stays unconnected, and the object lives on without ever queuing a line.
        return;
    }
    // A name is looked up first; a failed lookup comes back as HostNotFoundError.
    _socket->connectToHost(host.trimmed(), port, QIODevice::ReadWrite);
}

// Lines may be split over several reads. With "AB" kept from before, the bytes "C", line feed,
// "DE" complete and queue "ABC", and "DE" waits in _partialLine for the next read.
void ADSBTCPLink::_readBytes()
{
    const QByteArray bytes = _socket->readAll();
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        const qsizetype stop = end < 0 ? bytes.size() : end + 1;
        if (!_skippingLongLine) {
            _partialLine.append(bytes.constData() + start, stop - start);
        }
        // The size includes the line feed, so 1023 bytes and a line feed still pass.
        if (_partialLine.size() > maxLineLength) {
            if (_warnings.allow(QStringLiteral("long"))) {
                qCWarning(ADSBTCPLinkLog) << "SBS line longer than" << maxLineLength << "bytes dropped";
            }
            _partialLine.clear();
            // Stays set across reads, so the rest of the long line is thrown away as it arrives,
            // until its line feed clears the flag below.
            _skippingLongLine = true;
        }
        if (end < 0) {
            break;
        }
        if (!_skippingLongLine) {
            _queueLine(_partialLine);
        }
        _partialLine.clear();
        _skippingLongLine = false;
        start = stop;
    }
    // Starting a running timer would begin its interval again, and reads arriving faster than that
    // would keep the queue from being worked off.
    if (!_lines.isEmpty() && !_processTimer.isActive()) {
        _processTimer.start();
    }
}

void ADSBTCPLink::_queueLine(const QByteArray& line)
{
    if (_lines.count() >= maxQueuedLines) {
        _lines.dequeue();
        if (_warnings.allow(QStringLiteral("queue"))) {
            qCWarning(ADSBTCPLinkLog) << "SBS feed faster than it can be shown; oldest lines dropped";
        }
    }
    QByteArray text = line;
    // Takes off both LF and CRLF endings.
    while (text.endsWith('\n') || text.endsWith('\r')) {
        text.chop(1);
    }
    _lines.enqueue(QString::fromLocal8Bit(text));
}

void ADSBTCPLink::_processLines()
{
    int processed = 0;
    // Rejected and ignored lines count towards the limit too: 250 queued lines take three ticks of
    // 100, 100 and 50.
    while (!_lines.isEmpty() && processed < maxLinesPerTick) {
        const QString line = _lines.dequeue();
        processed++;
        ADSB::VehicleInfo_t vehicleInfo;
        switch (parseLine(line, vehicleInfo)) {
        case ParseResult::Record:
            emit adsbVehicleUpdate(vehicleInfo);
            break;
        case ParseResult::Malformed:
            if (_warnings.allow(QStringLiteral("malformed"))) {
                qCWarning(ADSBTCPLinkLog) << "Malformed SBS line skipped:" << line.left(80).trimmed();
            }
            break;
        case ParseResult::Ignored:
            break;
        }
    }
    if (_lines.isEmpty()) {
        _processTimer.stop();
    }
}

// Returns before the reset leave vehicleInfo untouched, and later failures leave it with only the
// address, so its content counts only when the result is Record.
ADSBTCPLink::ParseResult ADSBTCPLink::parseLine(const QString& line, ADSB::VehicleInfo_t& vehicleInfo)
{
    if (line.size() <= 4 || !line.startsWith(QLatin1String("MSG"))) {
        return ParseResult::Malformed;
    }
    // The one character after "MSG,": "MSG,10," reads as type 1, as receivers have it.
    const QChar typeChar = line.at(4);
    if (!typeChar.isDigit()) {
        return ParseResult::Malformed;
    }
    const int type = typeChar.digitValue();
    // Types 2, 7, 8 and 9 are dropped before the line is split; type 0 passes and ends in the
    // default case, provided its address is valid.
    if (type == 2 || type > 6) {
        return ParseResult::Ignored;
    }
    const QStringList values = line.split(QLatin1Char(','));
    if (values.count() <= 4) {
        return ParseResult::Malformed;
    }
    bool addressOk = false;
    // The address is read as hexadecimal: "A1B2C3" gives 10597059.
    const uint32_t icaoAddress = values.at(4).toUInt(&addressOk, 16);
    if (!addressOk) {
        return ParseResult::Malformed;
    }
    vehicleInfo = ADSB::VehicleInfo_t();
    vehicleInfo.icaoAddress = icaoAddress;
    switch (type) {
    case 1:
    case 5:
    case 6:
        return parseCallsign(values, vehicleInfo);
    case 3:
        return parseAirbornePosition(values, vehicleInfo);
    case 4:
        return parseAirborneVelocity(values, vehicleInfo);
    default:
        return ParseResult::Ignored;
    }
}
