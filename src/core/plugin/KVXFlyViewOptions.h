#pragma once

// The core plugin's switches for the Fly view. A derived plugin changes them by overriding the
// getters; the base never emits the change signals.
//
// Threading: GUI thread only.

#include <QtCore/QObject>

class KVXOptions;

class KVXFlyViewOptions : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool showMultiVehicleList READ showMultiVehicleList CONSTANT)
    Q_PROPERTY(bool showMapScale READ showMapScale CONSTANT)
    Q_PROPERTY(bool showInstrumentPanel READ showInstrumentPanel CONSTANT)
    Q_PROPERTY(bool guidedBarShowEmergencyStop READ guidedBarShowEmergencyStop NOTIFY guidedBarShowEmergencyStopChanged)
    Q_PROPERTY(bool guidedBarShowOrbit READ guidedBarShowOrbit NOTIFY guidedBarShowOrbitChanged)
    Q_PROPERTY(bool guidedBarShowROI READ guidedBarShowROI NOTIFY guidedBarShowROIChanged)

public:
    explicit KVXFlyViewOptions(KVXOptions* options, QObject* parent = nullptr);

    virtual bool showMultiVehicleList() const { return true; }
    virtual bool showMapScale() const { return true; }
    virtual bool showInstrumentPanel() const { return true; }
    virtual bool guidedBarShowEmergencyStop() const { return true; }
    virtual bool guidedBarShowOrbit() const { return true; }
    virtual bool guidedBarShowROI() const { return true; }

    KVXOptions* options() const { return _options; }

signals:
    void guidedBarShowEmergencyStopChanged(bool show);
    void guidedBarShowOrbitChanged(bool show);
    void guidedBarShowROIChanged(bool show);

private:
    KVXOptions* _options = nullptr;
};
