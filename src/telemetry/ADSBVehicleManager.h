#pragma once

// The ADS-B traffic manager. Placeholder until ADS-B exists: the process-wide object the QML global
// singleton hands out, with no traffic.
//
// Threading: GUI thread only; instance() may be called from any thread.

#include <QtCore/QObject>

class ADSBVehicleManager : public QObject
{
    Q_OBJECT

public:
    // Through instance(); public for the process-wide accessor.
    ADSBVehicleManager();

    static ADSBVehicleManager* instance();
};
