#pragma once

// The vehicle log download controller, as the QML engine's context sees it. Placeholder until the
// analysis tools exist: the process-wide object, with no logs.
//
// Threading: GUI thread only; instance() may be called from any thread.

#include <QtCore/QObject>

class LogDownloadController : public QObject
{
    Q_OBJECT

public:
    // Through instance(); public for the process-wide accessor.
    LogDownloadController();

    static LogDownloadController* instance();
};
