#pragma once

// What the auto-connect needs of the RTK base station, which lives in a higher area (the GNSS
// manager): whether its receiver runs, and starting it on a serial port or stopping it. The GNSS
// manager derives from this class and installs itself; a test installs a fake. Without one, no
// port is handed to a base station.
//
// Threading: GUI thread only.

#include <QtCore/QString>

class RtkBaseStation
{
public:
    virtual ~RtkBaseStation();

    virtual bool receiverRunning() const = 0;
    // device: the port's system location; description: the board name, from which the receiver
    // type is chosen.
    virtual void startReceiver(const QString& device, const QString& description) = 0;
    virtual void stopReceiver() = 0;

    // Null removes it. The caller keeps ownership.
    static void install(RtkBaseStation* baseStation);
    static RtkBaseStation* installed();
};
