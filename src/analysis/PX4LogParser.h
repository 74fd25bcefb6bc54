#pragma once

// The camera events of a PX4 log (".px4log"), found by a scan of its raw bytes.

#include "CameraCaptureRecord.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <atomic>

namespace PX4LogParser {

// Appends one record for each accepted trigger that has a position after it. False only when
// a set cancel flag stopped the scan.
bool readCameraTriggers(
    const QByteArray& bytes, QList<CameraCaptureRecord>& records, const std::atomic_bool* cancel = nullptr);

// Longitude wrapped into [-180, 180).
double wrapLongitude(double longitude);

} // namespace PX4LogParser
