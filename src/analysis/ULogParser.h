#pragma once

// The camera events of a ULog file: the samples of topic "camera_capture", instance 0.

#include "CameraCaptureRecord.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <atomic>

namespace ULogParser {

// Appends the events in log order. False, with errorText set, when none could be read. A set
// cancel flag stops the reading between chunks of the file and gives false with an empty text.
bool readCameraCaptures(const QByteArray& bytes, QList<CameraCaptureRecord>& records, QString& errorText,
    const std::atomic_bool* cancel = nullptr);

} // namespace ULogParser
