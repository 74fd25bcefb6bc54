#pragma once

// The mission command metadata tree. Placeholder until mission items exist: the process-wide object
// the QML global singleton hands out, with nothing in it.
//
// Threading: GUI thread only; instance() may be called from any thread.

#include <QtCore/QObject>

class MissionCommandTree : public QObject
{
    Q_OBJECT

public:
    // Through instance(); public for the process-wide accessor.
    MissionCommandTree();

    static MissionCommandTree* instance();
};
