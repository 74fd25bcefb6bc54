import QtQuick

import Korvane.FactSystem

// The compass, accelerometer and barometer parameters of the vehicle's ArduPilot version, for the
// sensor setup pages. Parameters a version lacks are tested for and stand in as an empty fact, so
// bindings on them keep working; the device ids and offsets every version has are fetched at once.
QtObject {
    // The page's fact panel controller (parameterExists, getParameterFact).
    property var factPanelController

    readonly property Fact _noFact: Fact { }

    function _exists(name) {
        return factPanelController ? factPanelController.parameterExists(-1, name) : false
    }
    function _fact(name) {
        return factPanelController ? factPanelController.getParameterFact(-1, name) : null
    }
    function _factIfExists(name) {
        return _exists(name) ? _fact(name) : _noFact
    }
    // Bindings may run before the fact properties they read are set.
    function _value(fact) {
        return fact ? fact.value : 0
    }
    function _raw(fact) {
        return fact ? fact.rawValue : 0
    }

    // Primary compass
    readonly property bool compassPrimaryFactAvailable: _exists("COMPASS_PRIMARY")
    readonly property Fact compassPrimaryFact: compassPrimaryFactAvailable ? _fact("COMPASS_PRIMARY") : _noFact
    readonly property bool compass1Primary: compassPrimaryFactAvailable && _raw(compassPrimaryFact) == 0
    readonly property bool compass2Primary: compassPrimaryFactAvailable && _raw(compassPrimaryFact) == 1
    readonly property bool compass3Primary: compassPrimaryFactAvailable && _raw(compassPrimaryFact) == 2
    readonly property var rgCompassPrimary: [ compass1Primary, compass2Primary, compass3Primary ]

    // Device ids
    readonly property Fact compass1Id: _fact("COMPASS_DEV_ID")
    readonly property Fact compass2Id: _fact("COMPASS_DEV_ID2")
    readonly property Fact compass3Id: _fact("COMPASS_DEV_ID3")
    readonly property var rgCompassId: [ compass1Id, compass2Id, compass3Id ]

    // Priorities (newer versions)
    readonly property bool compassPrioFactsAvailable: _exists("COMPASS_PRIO1_ID")
    readonly property Fact compassPrio1Fact: compassPrioFactsAvailable ? _fact("COMPASS_PRIO1_ID") : _noFact
    readonly property Fact compassPrio2Fact: compassPrioFactsAvailable ? _fact("COMPASS_PRIO2_ID") : _noFact
    readonly property Fact compassPrio3Fact: compassPrioFactsAvailable ? _fact("COMPASS_PRIO3_ID") : _noFact
    readonly property var rgCompassPrio: [ compassPrio1Fact, compassPrio2Fact, compassPrio3Fact ]

    // A compass is there when it has an id.
    readonly property bool compass1Available: _value(compass1Id) > 0
    readonly property bool compass2Available: _value(compass2Id) > 0
    readonly property bool compass3Available: _value(compass3Id) > 0
    readonly property var rgCompassAvailable: [ compass1Available, compass2Available, compass3Available ]

    // Orientation
    readonly property bool boardRotFactAvailable: _exists("AHRS_ORIENTATION")
    readonly property Fact boardRotFact: boardRotFactAvailable ? _fact("AHRS_ORIENTATION") : _noFact
    readonly property bool compass1RotParamAvailable: _exists("COMPASS_ORIENT")
    readonly property bool compass2RotParamAvailable: _exists("COMPASS_ORIENT2")
    readonly property bool compass3RotParamAvailable: _exists("COMPASS_ORIENT3")
    readonly property var rgCompassRotParamAvailable: [ compass1RotParamAvailable, compass2RotParamAvailable,
                                                        compass3RotParamAvailable ]
    readonly property Fact compass1RotFact: compass1RotParamAvailable ? _fact("COMPASS_ORIENT") : _noFact
    readonly property Fact compass2RotFact: compass2RotParamAvailable ? _fact("COMPASS_ORIENT2") : _noFact
    readonly property Fact compass3RotFact: compass3RotParamAvailable ? _fact("COMPASS_ORIENT3") : _noFact
    readonly property var rgCompassRotFact: [ compass1RotFact, compass2RotFact, compass3RotFact ]

    // Use
    readonly property bool compass1UseParamAvailable: _exists("COMPASS_USE")
    readonly property bool compass2UseParamAvailable: _exists("COMPASS_USE2")
    readonly property bool compass3UseParamAvailable: _exists("COMPASS_USE3")
    readonly property var rgCompassUseParamAvailable: [ compass1UseParamAvailable, compass2UseParamAvailable,
                                                        compass3UseParamAvailable ]
    readonly property Fact compass1UseFact: compass1UseParamAvailable ? _fact("COMPASS_USE") : _noFact
    readonly property Fact compass2UseFact: compass2UseParamAvailable ? _fact("COMPASS_USE2") : _noFact
    readonly property Fact compass3UseFact: compass3UseParamAvailable ? _fact("COMPASS_USE3") : _noFact
    readonly property var rgCompassUseFact: [ compass1UseFact, compass2UseFact, compass3UseFact ]
    // A version without the parameter uses every compass.
    readonly property bool compass1Use: compass1UseParamAvailable ? _value(compass1UseFact) : true
    readonly property bool compass2Use: compass2UseParamAvailable ? _value(compass2UseFact) : true
    readonly property bool compass3Use: compass3UseParamAvailable ? _value(compass3UseFact) : true

    // External
    readonly property bool compass1ExternalParamAvailable: _exists("COMPASS_EXTERNAL")
    readonly property bool compass2ExternalParamAvailable: _exists("COMPASS_EXTERN2")
    readonly property bool compass3ExternalParamAvailable: _exists("COMPASS_EXTERN3")
    readonly property var rgCompassExternalParamAvailable: [ compass1ExternalParamAvailable,
                                                             compass2ExternalParamAvailable,
                                                             compass3ExternalParamAvailable ]
    readonly property Fact compass1ExternalFact: compass1ExternalParamAvailable ? _fact("COMPASS_EXTERNAL") : _noFact
    readonly property Fact compass2ExternalFact: compass2ExternalParamAvailable ? _fact("COMPASS_EXTERN2") : _noFact
    readonly property Fact compass3ExternalFact: compass3ExternalParamAvailable ? _fact("COMPASS_EXTERN3") : _noFact
    readonly property bool compass1External: compass1ExternalParamAvailable && _raw(compass1ExternalFact) != 0
    readonly property bool compass2External: compass2ExternalParamAvailable && _raw(compass2ExternalFact) != 0
    readonly property bool compass3External: compass3ExternalParamAvailable && _raw(compass3ExternalFact) != 0
    readonly property var rgCompassExternal: [ compass1External, compass2External, compass3External ]

    // Offsets
    readonly property Fact compass1OfsXFact: _fact("COMPASS_OFS_X")
    readonly property Fact compass1OfsYFact: _fact("COMPASS_OFS_Y")
    readonly property Fact compass1OfsZFact: _fact("COMPASS_OFS_Z")
    readonly property Fact compass2OfsXFact: _fact("COMPASS_OFS2_X")
    readonly property Fact compass2OfsYFact: _fact("COMPASS_OFS2_Y")
    readonly property Fact compass2OfsZFact: _fact("COMPASS_OFS2_Z")
    readonly property Fact compass3OfsXFact: _fact("COMPASS_OFS3_X")
    readonly property Fact compass3OfsYFact: _fact("COMPASS_OFS3_Y")
    readonly property Fact compass3OfsZFact: _fact("COMPASS_OFS3_Z")

    // Calibrated: there, and every offset moved away from zero.
    readonly property bool compass1Calibrated: compass1Available && _value(compass1OfsXFact) != 0
                                               && _value(compass1OfsYFact) != 0 && _value(compass1OfsZFact) != 0
    readonly property bool compass2Calibrated: compass2Available && _value(compass2OfsXFact) != 0
                                               && _value(compass2OfsYFact) != 0 && _value(compass2OfsZFact) != 0
    readonly property bool compass3Calibrated: compass3Available && _value(compass3OfsXFact) != 0
                                               && _value(compass3OfsYFact) != 0 && _value(compass3OfsZFact) != 0
    readonly property var rgCompassCalibrated: [ compass1Calibrated, compass2Calibrated, compass3Calibrated ]

    readonly property Fact declinationFact: _fact("COMPASS_DEC")

    // Accelerometers
    readonly property bool ins1IdParamAvailable: _exists("INS_ACC_ID")
    readonly property bool ins2IdParamAvailable: _exists("INS_ACC2_ID")
    readonly property bool ins3IdParamAvailable: _exists("INS_ACC3_ID")
    readonly property Fact ins1Id: ins1IdParamAvailable ? _fact("INS_ACC_ID") : _noFact
    readonly property Fact ins2Id: ins2IdParamAvailable ? _fact("INS_ACC2_ID") : _noFact
    readonly property Fact ins3Id: ins3IdParamAvailable ? _fact("INS_ACC3_ID") : _noFact
    readonly property var rgInsId: [ ins1Id, ins2Id, ins3Id ]

    // Barometers
    readonly property bool baroIdAvailable: _exists("BARO1_DEVID")
    readonly property Fact baro1Id: baroIdAvailable ? _fact("BARO1_DEVID") : _noFact
    readonly property Fact baro2Id: baroIdAvailable ? _fact("BARO2_DEVID") : _noFact
    readonly property Fact baro3Id: baroIdAvailable ? _fact("BARO3_DEVID") : _noFact
    readonly property var rgBaroId: [ baro1Id, baro2Id, baro3Id ]
}
