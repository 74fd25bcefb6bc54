/*
 * Turns the callbacks of a ULog reader into text entries in one list, in the order they arrive.
 * Each callback formats its own arguments; raw bytes pass through a shared hex helper, and info
 * and parameter messages through a shared key-value formatter. Two lists are equal when the same
 * calls came in the same order with the same recorded arguments. A reading appends to what is
 * already there, so each reading needs its own object.
 */
#pragma once

// A handler that writes every call it receives as one line of text, so two readings of a stream
// can be compared call for call.

#include "DataHandlerInterface.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

class ULogRecordingHandler : public ulog_cpp::DataHandlerInterface
{
public:
    QStringList calls;

    // The entry's place in the list matters: it shows which calls came before the header ended and
    // which after.
    void onHeaderComplete() override { calls << QStringLiteral("headerComplete"); }
    void onError(const std::string& message, bool recoverable) override
    {
        // Both texts go in through one arg call, which replaces the markers in a single pass, so a
        // "%2" inside the message text stays as it is.
        calls << QStringLiteral("error %1 %2")
                     .arg(recoverable ? "recoverable" : "fatal", QString::fromStdString(message));
    }
    void onFileHeader(const ulog_cpp::LogFileHeader& header) override
    {
        calls << QStringLiteral("fileHeader %1 flags=%2 %3")
                     .arg(header.timestamp())
                     .arg(header.hasFlagBits)
                     .arg(hex(header.flagBits.data(), int(header.flagBits.size())));
    }
    void onInfo(const ulog_cpp::KeyedValue& info) override { calls << keyed("info", info); }
    void onFormat(const ulog_cpp::MessageFormat& format) override
    {
        // Records the name and the number of fields, not the fields themselves: two definitions
        // that differ just in a field's type give the same line.
        calls << QStringLiteral("format %1 %2").arg(QString::fromStdString(format.name())).arg(format.fields().size());
    }
    void onParameter(const ulog_cpp::KeyedValue& parameter) override { calls << keyed("parameter", parameter); }
    void onDefaultParameter(const ulog_cpp::DefaultParameter& parameter) override
    {
        calls << QStringLiteral("default %1 %2 %3")
                     .arg(QString::fromStdString(parameter.key.name()))
                     .arg(parameter.defaultTypes)
                     .arg(hex(parameter.value.data(), int(parameter.value.size())));
    }
    void onAddLoggedMessage(const ulog_cpp::AddLoggedMessage& message) override
    {
        calls << QStringLiteral("add %1 %2 %3")
                     .arg(message.msgId)
                     .arg(message.multiId)
                     .arg(QString::fromStdString(message.messageName));
    }
    void onLoggedString(const ulog_cpp::LoggedString& message) override
    {
        // QChar writes the level as a character, so the level byte 0x36 shows as 6 and not as 54.
        // hasTag has its own place, which keeps an untagged message apart from one tagged 0.
        calls << QStringLiteral("string %1 %2 %3 %4 %5")
                     .arg(QChar(message.logLevel))
                     .arg(message.hasTag)
                     .arg(message.tag)
                     .arg(message.timestamp)
                     .arg(QString::fromStdString(message.message));
    }
    void onData(const ulog_cpp::DataSample& sample) override
    {
        calls << QStringLiteral("data %1 %2").arg(sample.msgId).arg(hex(sample.data.data(), int(sample.data.size())));
    }
    void onDropout(const ulog_cpp::DropoutRecord& dropout) override
    {
        calls << QStringLiteral("dropout %1").arg(dropout.durationMs);
    }
    void onSync(const ulog_cpp::SyncMarker&) override { calls << QStringLiteral("sync"); }

private:
    // Gives two lowercase digits per byte, so 01 FF becomes "01ff". The explicit size keeps zero
    // bytes in the payload, and size 0 gives an empty text.
    static QString hex(const uint8_t* bytes, int size)
    {
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), size).toHex());
    }
    // The leading word keeps an info and a parameter with the same key apart. The value is
    // compared as bytes, not as a number, so 0.0 and -0.0 count as different.
    static QString keyed(const char* what, const ulog_cpp::KeyedValue& value)
    {
        return QStringLiteral("%1 %2 %3 multi=%4 continued=%5 %6")
            .arg(what, QString::fromStdString(value.key.type().name), QString::fromStdString(value.key.name()))
            .arg(value.multi)
            .arg(value.continued)
            .arg(hex(value.value.data(), int(value.value.size())));
    }
};
