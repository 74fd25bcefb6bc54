#pragma once

// The process-wide owner of the RTK base station: one GPSRtk, and the base station the link
// manager's auto-connect hands RTK receivers to (it installs itself as the RtkBaseStation).
//
// Threading: GUI thread only; instance() may be called from any thread.

#include "RtkBaseStation.h"

#include <QtCore/QObject>

class GPSRtk;
template <typename T> class KVXProcessWide;

class GPSManager : public QObject, public RtkBaseStation
{
    Q_OBJECT

public:
    // Created on the first call; destroyed with the application object, null afterwards.
    static GPSManager* instance();

    ~GPSManager() override;

    GPSRtk* gpsRtk() const { return _gpsRtk; }

    bool receiverRunning() const override;
    void startReceiver(const QString& device, const QString& description) override;
    void stopReceiver() override;

private:
    friend class KVXProcessWide<GPSManager>;
    GPSManager();

    GPSRtk* _gpsRtk = nullptr; // child
};
