/*
 * Formats printf-style arguments into a 256-byte stack buffer and logs the text through Qt as a
 * warning or as info. Longer messages are cut to 255 characters, and bytes are read as Latin-1.
 */
#include "GPSDriverLog.h"

#include "KVXLoggingCategory.h"

#include <cstdarg>
#include <cstdio>

KVX_LOGGING_CATEGORY(GPSDriversLog, "kvx.gps.drivers")

namespace {

QString formatted(const char* format, va_list args)
{
    char text[256];
    std::vsnprintf(text, sizeof(text), format, args);
    return QString::fromLatin1(text);
}

} // namespace

void gpsDriverWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const QString text = formatted(format, args);
    va_end(args);
    qCWarning(GPSDriversLog).noquote() << text;
}

void gpsDriverInfo(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const QString text = formatted(format, args);
    va_end(args);
    qCInfo(GPSDriversLog).noquote() << text;
}
