#pragma once

// The vehicle's Remote ID (Open Drone ID) service: watches the transmitter's arm status and, while
// it talks (no arm status missing for 2500 ms), sends the ground station's side once a second:
// SYSTEM (operator position), BASIC_ID, SELF_ID and OPERATOR_ID as the "RemoteID" settings say. It
// also checks EU operator IDs and lets the operator declare an emergency.
//
// Threading: GUI thread only.

#include "RateLimitedWarning.h"
#include "TelemetryServiceVehicle.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <array>

class RemoteIDSettings;

class RemoteIDManager : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(bool armStatusGood READ armStatusGood NOTIFY armStatusGoodChanged)
    Q_PROPERTY(QString armStatusError READ armStatusError NOTIFY armStatusErrorChanged)
    Q_PROPERTY(bool commsGood READ commsGood NOTIFY commsGoodChanged)
    Q_PROPERTY(bool gcsGPSGood READ gcsGPSGood NOTIFY gcsGPSGoodChanged)
    Q_PROPERTY(bool basicIDGood READ basicIDGood NOTIFY basicIDGoodChanged)
    Q_PROPERTY(bool emergencyDeclared READ emergencyDeclared NOTIFY emergencyDeclaredChanged)
    Q_PROPERTY(bool operatorIDGood READ operatorIDGood NOTIFY operatorIDGoodChanged)

public:
    static constexpr int transmitterIdLength = 20;

    // settings: the "RemoteID" group; without it (a vehicle made without settings) nothing is sent.
    RemoteIDManager(TelemetryServiceVehicle& vehicle, RemoteIDSettings* settings, QObject* parent = nullptr);

    // The id_or_mac field every message sent carries: all zeros.
    static const std::array<quint8, transmitterIdLength>& transmitterId();

    bool available() const { return _available; }
    bool armStatusGood() const { return _armStatusGood; }
    QString armStatusError() const { return _armStatusError; }
    bool commsGood() const { return _commsGood; }
    bool gcsGPSGood() const { return _gcsGPSGood; }
    bool basicIDGood() const { return _basicIDGood; }
    bool emergencyDeclared() const { return _emergencyDeclared; }
    bool operatorIDGood() const { return _operatorIDGood; }

    // Every message of the vehicle; acts on OPEN_DRONE_ID_ARM_STATUS only.
    void mavlinkMessageReceived(const mavlink_message_t& message);

    Q_INVOKABLE void checkOperatorID(const QString& operatorID);
    Q_INVOKABLE void setOperatorID();
    Q_INVOKABLE void setEmergency(bool declare);

    // The EU operator registration number's check character.
    static bool operatorIDChecksumValid(const QString& operatorID);

    // Tests shorten the 1000 ms send cycle and the 2500 ms silence.
    void setTiming(int sendMsecs, int timeoutMsecs);

    static constexpr int sendIntervalMsecs = 1000;
    static constexpr int timeoutMsecs = 2500;
    static constexpr int gcsPositionMaxAgeMsecs = 5000;
    static constexpr qint64 odidEpochOffsetSecs = 1546300800; // 2019-01-01 00:00:00 UTC

signals:
    void availableChanged();
    void armStatusGoodChanged();
    void armStatusErrorChanged();
    void commsGoodChanged();
    void gcsGPSGoodChanged();
    void basicIDGoodChanged();
    void emergencyDeclaredChanged();
    void operatorIDGoodChanged();

private slots:
    void _odidTimeout();
    void _sendMessages();
    void _updateLastGCSPositionInfo(const QGeoPositionInfo& update);
    void _checkGCSBasicID();

private:
    struct OperatorPosition {
        double latitude = 0;
        double longitude = 0;
        double altitude = -1000;
    };

    void _onArmStatus(const mavlink_message_t& message);
    void _setGcsGPSGood(bool good, bool notifyAlways = false);
    OperatorPosition _operatorPosition();
    void _sendSystem();
    void _sendBasicID();
    void _sendSelfID();
    void _sendOperatorID();
    QByteArray _selfIDDescription() const;

    TelemetryServiceVehicle& _vehicle;
    RemoteIDSettings* _settings = nullptr;

    bool _available = false;
    bool _armStatusGood = false;
    QString _armStatusError;
    bool _commsGood = false;
    bool _gcsGPSGood = false;
    bool _basicIDGood = true;
    bool _emergencyDeclared = false;
    bool _operatorIDGood = false;

    bool _basicIDConfigured = false;
    bool _selfIDForced = false;
    QDateTime _lastGCSPositionTime;
    int _targetSystem = 0;
    int _targetComponent = 0; // 0: every component of the vehicle
    QTimer _odidTimeoutTimer;
    QTimer _sendTimer;
    RateLimitedWarning _warnings;
};
