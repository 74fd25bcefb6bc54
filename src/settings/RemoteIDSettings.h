/*
 * Declares the Remote ID settings as constant QML properties, each with an accessor and a pointer
 * member. The properties return facts, so a binding follows the value inside the fact while the
 * pointer stays the same. The operator, self and basic ID groups each have a type setting and a
 * send switch of their own.
 */
#pragma once

// What the operator declares for Remote ID; read by the vehicle's Remote ID manager.
//
// Threading: GUI thread only.

#include "SettingsGroup.h"

class RemoteIDSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* operatorID READ operatorID CONSTANT)
    Q_PROPERTY(Fact* operatorIDValid READ operatorIDValid CONSTANT)
    Q_PROPERTY(Fact* operatorIDType READ operatorIDType CONSTANT)
    Q_PROPERTY(Fact* sendOperatorID READ sendOperatorID CONSTANT)
    Q_PROPERTY(Fact* selfIDFree READ selfIDFree CONSTANT)
    Q_PROPERTY(Fact* selfIDEmergency READ selfIDEmergency CONSTANT)
    Q_PROPERTY(Fact* selfIDExtended READ selfIDExtended CONSTANT)
    Q_PROPERTY(Fact* selfIDType READ selfIDType CONSTANT)
    Q_PROPERTY(Fact* sendSelfID READ sendSelfID CONSTANT)
    Q_PROPERTY(Fact* basicID READ basicID CONSTANT)
    Q_PROPERTY(Fact* basicIDType READ basicIDType CONSTANT)
    Q_PROPERTY(Fact* basicIDUaType READ basicIDUaType CONSTANT)
    Q_PROPERTY(Fact* sendBasicID READ sendBasicID CONSTANT)
    Q_PROPERTY(Fact* region READ region CONSTANT)
    Q_PROPERTY(Fact* locationType READ locationType CONSTANT)
    Q_PROPERTY(Fact* latitudeFixed READ latitudeFixed CONSTANT)
    Q_PROPERTY(Fact* longitudeFixed READ longitudeFixed CONSTANT)
    Q_PROPERTY(Fact* altitudeFixed READ altitudeFixed CONSTANT)
    Q_PROPERTY(Fact* classificationType READ classificationType CONSTANT)
    Q_PROPERTY(Fact* categoryEU READ categoryEU CONSTANT)
    Q_PROPERTY(Fact* classEU READ classEU CONSTANT)

public:
    explicit RemoteIDSettings(QObject* parent = nullptr);

    // Passed to the base constructor, which runs before the members below are initialised; static
    // constants are already usable then.
    static constexpr const char* groupName = "RemoteID";
    static constexpr const char* groupSection = "RemoteID";

    Fact* operatorID();
    Fact* operatorIDValid();
    Fact* operatorIDType();
    // The three send switches are independent facts. Turning one off does not clear the ID it
    // belongs to, so the text is still there when it is turned on again.
    Fact* sendOperatorID();
    Fact* selfIDFree();
    Fact* selfIDEmergency();
    Fact* selfIDExtended();
    Fact* selfIDType();
    Fact* sendSelfID();
    Fact* basicID();
    Fact* basicIDType();
    Fact* basicIDUaType();
    Fact* sendBasicID();
    Fact* region();
    Fact* locationType();
    Fact* latitudeFixed();
    Fact* longitudeFixed();
    Fact* altitudeFixed();
    // The classification and the two EU settings are stored side by side; changing
    // classificationType does not reset categoryEU or classEU.
    Fact* classificationType();
    Fact* categoryEU();
    Fact* classEU();

private:
    // The null initialisers run after the base constructor and before the body of this class's
    // constructor. These pointers therefore must not be relied on from within the SettingsGroup
    // constructor.
    SettingsFact* _operatorID = nullptr;
    SettingsFact* _operatorIDValid = nullptr;
    SettingsFact* _operatorIDType = nullptr;
    SettingsFact* _sendOperatorID = nullptr;
    SettingsFact* _selfIDFree = nullptr;
    SettingsFact* _selfIDEmergency = nullptr;
    SettingsFact* _selfIDExtended = nullptr;
    SettingsFact* _selfIDType = nullptr;
    SettingsFact* _sendSelfID = nullptr;
    SettingsFact* _basicID = nullptr;
    SettingsFact* _basicIDType = nullptr;
    SettingsFact* _basicIDUaType = nullptr;
    SettingsFact* _sendBasicID = nullptr;
    SettingsFact* _region = nullptr;
    SettingsFact* _locationType = nullptr;
    SettingsFact* _latitudeFixed = nullptr;
    SettingsFact* _longitudeFixed = nullptr;
    SettingsFact* _altitudeFixed = nullptr;
    SettingsFact* _classificationType = nullptr;
    SettingsFact* _categoryEU = nullptr;
    SettingsFact* _classEU = nullptr;
};
