#pragma once

// The test vehicle's onboard log server: a table of logs (their bytes and time_utc), numbered from
// firstLogNumber (0 as PX4 numbers them, 1 as ArduPilot does).
//   LOG_REQUEST_LIST (start, end)    -> a LOG_ENTRY for every log in the range, in order; with no
//                                       logs one LOG_ENTRY with num_logs 0
//   LOG_REQUEST_DATA (id, ofs, count) -> the LOG_DATA of the range back to back, 90 bytes each at
//                                       offsets ofs, ofs + 90, ... (the last one shorter at the end
//                                       of the log); nothing for an unknown log or beyond its end
//   LOG_ERASE                         -> the table is emptied
//   LOG_REQUEST_END                   -> counted
// A log's size in its LOG_ENTRY is the length of its bytes unless setEntrySize says otherwise.
//
// Deterministic faults: loseData(fraction, seed) loses LOG_DATA packets drawn from a fixed seed
// (every run loses the same ones); shuffleBursts(seed) sends each burst in an order drawn from the
// seed with every fifth packet sent twice; dropEntry(number, times) loses the next LOG_ENTRY of that
// log so often; the vehicle's dropOutgoing(120, nth, count) loses the nth LOG_DATA; setEnabled(false)
// makes the server silent.

#include "TestVehicleResponder.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>

#include <optional>
#include <random>

class TestVehicleLogs : public TestVehicleResponder
{
public:
    struct Log {
        QByteArray bytes;
        uint32_t timeUtc = 0;
        std::optional<uint32_t> entrySize;
    };
    struct DataRequest {
        uint16_t id = 0;
        uint32_t ofs = 0;
        uint32_t count = 0;
    };
    struct ListRequest {
        uint16_t start = 0;
        uint16_t end = 0;
    };

    using TestVehicleResponder::TestVehicleResponder;

    bool handleMessage(const mavlink_message_t& message) override;

    void addLog(const QByteArray& bytes, uint32_t timeUtc);
    void setEntrySize(int index, uint32_t size) { _logs[index].entrySize = size; }
    const QList<Log>& logs() const { return _logs; }
    void clear() { _logs.clear(); }
    void setFirstLogNumber(uint16_t number) { _firstLogNumber = number; }

    void loseData(double fraction, unsigned seed = 5);
    void shuffleBursts(unsigned seed = 11);
    void dropEntry(uint16_t logNumber, int times = 1) { _droppedEntries[logNumber] += times; }

    const QList<ListRequest>& listRequests() const { return _listRequests; }
    const QList<DataRequest>& dataRequests() const { return _dataRequests; }
    int requestEndCount() const { return _requestEndCount; }
    int eraseCount() const { return _eraseCount; }
    // LOG_DATA packets sent and lost by loseData.
    int dataSent() const { return _dataSent; }
    int dataLost() const { return _dataLost; }

    // Log bytes filled from a seed, so every run serves the same content.
    static QByteArray patternBytes(int size, unsigned seed);

private:
    void _sendList(uint16_t start, uint16_t end);
    void _sendData(uint16_t id, uint32_t ofs, uint32_t count);
    void _sendPacket(uint16_t id, uint32_t ofs, const QByteArray& bytes);

    QList<Log> _logs;
    uint16_t _firstLogNumber = 0;
    QHash<uint16_t, int> _droppedEntries;
    double _lossFraction = 0;
    std::mt19937 _lossRandom;
    bool _shuffle = false;
    std::mt19937 _shuffleRandom;
    QList<ListRequest> _listRequests;
    QList<DataRequest> _dataRequests;
    int _requestEndCount = 0;
    int _eraseCount = 0;
    int _dataSent = 0;
    int _dataLost = 0;
};
