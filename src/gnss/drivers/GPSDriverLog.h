#pragma once

// Driver messages go to the logging category "kvx.gps.drivers" through these two functions, so the
// driver sources need no Qt header. printf-style formats.

void gpsDriverWarning(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

void gpsDriverInfo(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
