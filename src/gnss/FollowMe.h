#pragma once

// Follow-me: streams the ground station's position to the vehicle. Placeholder until follow-me
// exists: startUp() only marks the start (a second call does nothing).
//
// Threading: GUI thread only; instance() may be called from any thread.

#include <QtCore/QObject>

class FollowMe : public QObject
{
    Q_OBJECT

public:
    // Through instance(); public for the process-wide accessor.
    FollowMe();

    static FollowMe* instance();

    void startUp();
    bool started() const { return _started; }

private:
    bool _started = false;
};

// The GNSS types that travel through queued connections; none exists yet.
void registerGPSMetaTypes();
