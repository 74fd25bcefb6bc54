#pragma once

// One MAVLink mission item as the ground station transfers and stores it: command, frame, seven
// parameters, auto-continue, sequence number and the current flag. Missions, geofences and rally
// points all travel as lists of these; plan files hold them as "SimpleItem" objects and waypoint
// files as tab-separated lines. NaN in a parameter means "not specified" and is written to JSON as
// null. The item knows nothing of vehicles or command metadata.
//
// Threading: GUI thread only.

#include "Fact.h"

#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>

class QJsonObject;
class QTextStream;

class MissionItem : public QObject
{
    Q_OBJECT

public:
    explicit MissionItem(QObject* parent = nullptr);
    MissionItem(int sequenceNumber, int command, int frame, double param1, double param2, double param3, double param4,
        double param5, double param6, double param7, bool autoContinue, bool isCurrentItem, QObject* parent = nullptr);
    MissionItem(const MissionItem& other, QObject* parent = nullptr);

    const MissionItem& operator=(const MissionItem& other);

    int sequenceNumber() const { return _sequenceNumber; }
    bool isCurrentItem() const { return _isCurrentItem; }
    int doJumpId() const { return _doJumpId; }
    int command() const { return _commandFact.rawValue().toInt(); }
    int frame() const { return _frameFact.rawValue().toInt(); }
    bool autoContinue() const { return _autoContinueFact.rawValue().toBool(); }
    double param1() const { return _param1Fact.rawValue().toDouble(); }
    double param2() const { return _param2Fact.rawValue().toDouble(); }
    double param3() const { return _param3Fact.rawValue().toDouble(); }
    double param4() const { return _param4Fact.rawValue().toDouble(); }
    double param5() const { return _param5Fact.rawValue().toDouble(); }
    double param6() const { return _param6Fact.rawValue().toDouble(); }
    double param7() const { return _param7Fact.rawValue().toDouble(); }
    // Parameter 1 to 7 by number; NaN for any other number.
    double param(int number) const;

    // The facts the plan editor edits; they belong to the item.
    Fact* commandFact() { return &_commandFact; }
    Fact* frameFact() { return &_frameFact; }
    Fact* autoContinueFact() { return &_autoContinueFact; }
    // Parameter 1 to 7 by number; null for any other number.
    Fact* paramFact(int number);

    void setSequenceNumber(int sequenceNumber);
    void setIsCurrentItem(bool isCurrentItem);
    void setCommand(int command);
    void setFrame(int frame);
    void setAutoContinue(bool autoContinue);
    void setParam1(double value);
    void setParam2(double value);
    void setParam3(double value);
    void setParam4(double value);
    void setParam5(double value);
    void setParam6(double value);
    void setParam7(double value);

    // (param5, param6, param7) as latitude, longitude, altitude; invalid when either of the first two
    // is not finite. The frame is not looked at.
    QGeoCoordinate coordinate() const;

    double specifiedFlightSpeed() const;
    double specifiedGimbalYaw() const;
    double specifiedGimbalPitch() const;

    // Adds this item's keys to the object; other keys stay.
    void save(QJsonObject& json) const;
    // Reads a version 1 or 2 "SimpleItem" object as the given sequence number; on failure the item
    // is unchanged and errorString says why.
    bool load(const QJsonObject& json, int sequenceNumber, QString& errorString);
    // Reads one line of a waypoint file (12 tab-separated fields, every one a number); on failure
    // the item is unchanged.
    bool load(QTextStream& loadStream);

    static constexpr const char* jsonTypeSimpleItemValue = "SimpleItem";

signals:
    void isCurrentItemChanged(bool isCurrentItem);
    void sequenceNumberChanged(int sequenceNumber);
    void specifiedFlightSpeedChanged(double flightSpeed);
    void specifiedGimbalYawChanged(double gimbalYaw);
    void specifiedGimbalPitchChanged(double gimbalPitch);

private slots:
    void _param1Changed(const QVariant& value);
    void _param2Changed(const QVariant& value);
    void _param3Changed(const QVariant& value);

private:
    // The facts of the default constructor and those of the copy and field constructors differ in
    // their parameter 5-7 names and in the auto-continue fact.
    enum class FactNames { Default, Fields };
    MissionItem(FactNames names, QObject* parent);

    void _connectParam23();
    static void _setParam(Fact& fact, double value);
    // The version 1 keys converted to the version 2 form; false with a text on failure.
    static bool _convertV1(const QJsonObject& json, QJsonObject& converted, QString& errorString);

    int _sequenceNumber = 0;
    int _doJumpId = -1;
    bool _isCurrentItem = false;
    Fact _autoContinueFact;
    Fact _commandFact;
    Fact _frameFact;
    Fact _param1Fact;
    Fact _param2Fact;
    Fact _param3Fact;
    Fact _param4Fact;
    Fact _param5Fact;
    Fact _param6Fact;
    Fact _param7Fact;
};
