#pragma once

// What every harness shares: a check that ends the run with a message when a reader breaks what
// it promises (libFuzzer keeps the input that did it), and a Qt application for the readers that
// need one.

#include <QtCore/QCoreApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: broken promise: %s\n", __FILE__, __LINE__, #condition);                       \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

namespace FuzzSupport {

// Once per process, offscreen, with every warning of the readers silenced: damaged input makes
// them warn on almost every run.
inline void initQt()
{
    static int argc = 1;
    static char name[] = "kvx-fuzz";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false");
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtFatalMsg) {
                std::fprintf(stderr, "%s\n", qPrintable(message));
                std::abort();
            }
        });
        new QCoreApplication(argc, argv); // lives as long as the process
    }
}

inline bool finiteCoordinate(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0
        && std::fabs(longitude) <= 180.0;
}

} // namespace FuzzSupport
