#pragma once

// The autopilot's standard modes: AVAILABLE_MODES asked one mode index at a time, handed to the
// firmware plugin as the vehicle's flight-mode list. AVAILABLE_MODES_MONITOR announcing a changed
// mode set fetches the list again; a change during a walk restarts it from index 1 once the
// pending answer is in.
//
// Threading: GUI thread only.

#include "TelemetryServiceVehicle.h"

#include <QtCore/QObject>

class StandardModes : public QObject
{
    Q_OBJECT

public:
    StandardModes(QObject* parent, TelemetryServiceVehicle& vehicle);

    void request();
    // The seq of an AVAILABLE_MODES_MONITOR (0 … 255).
    void availableModesMonitorReceived(uint8_t sequence);

    bool requestActive() const { return _requestActive; }
    const QList<TelemetryServiceVehicle::FlightMode>& modes() const { return _modes; }

    static constexpr int messageAvailableModes = 435;
    static constexpr int autopilotComponent = 1;
    // How often one mode index is asked again when the answer carries another index.
    static constexpr int maxIndexRetries = 3;

signals:
    void modesUpdated();
    void requestCompleted();

private:
    void _requestMode(int modeIndex);
    void _answer(bool received, const mavlink_message_t& message);
    bool _acceptAnswer(int numberModes, int modeIndex);

    TelemetryServiceVehicle& _vehicle;
    bool _requestActive = false;
    bool _reRequestWanted = false;
    int _lastMonitorSequence = -1;
    QList<TelemetryServiceVehicle::FlightMode> _modes;
    int _requestedIndex = 0;
    // The number of modes the walk's first answer reported; 0 before it.
    int _modeCount = 0;
    int _indexRetries = 0;
};
