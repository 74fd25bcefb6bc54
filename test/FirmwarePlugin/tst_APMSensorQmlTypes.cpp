// The QML types of "Korvane.ArduPilot" in a real engine: the sensor id decoding table of
// APMSensorIdDecoder, and which parameters APMSensorParams finds on a firmware version, handed to
// it by a controller that answers from real facts.

#include "Fact.h"
#include "FactMetaData.h"
#include "KVXApplication.h"
#include "KVXTestApp.h"

#include <QtCore/QHash>
#include <QtCore/QStandardPaths>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QTest>

#include <memory>

// The two calls APMSensorParams makes of a fact panel controller, answered from a set of facts of
// the default component; the names asked for without existing are kept.
class SensorParameterController : public QObject
{
    Q_OBJECT

public:
    // Makes a fact for the controller to answer with and returns it, so that a test can change its
    // value later and watch the bindings react. Adding a name twice makes lookups find the newer
    // fact; the older one stays a child of the controller until that is destroyed. The default
    // type suits the ids and flags; the offsets and the declination are fractional and are passed
    // as valueTypeFloat.
    Fact* add(const QString& name, const QVariant& value, FactMetaData::ValueType type = FactMetaData::valueTypeInt32)
    {
        // The parent matters beyond cleaning up: QML takes ownership of a parentless QObject
        // returned from an invokable method and could garbage-collect it while _facts still points
        // to it.
        auto* const fact = new Fact(1, name, type, this);
        fact->setRawValue(value);
        _facts.insert(name, fact);
        return fact;
    }

    // A pure test that leaves no trace in missing, so an optional parameter can be probed without
    // counting as asked for. Only -1 is accepted as component id, although the facts themselves
    // are built with component 1.
    Q_INVOKABLE bool parameterExists(int componentId, const QString& name) const
    {
        return componentId == -1 && _facts.contains(name);
    }
    // Returns null for an unknown name or for a component id other than -1, and notes the name in
    // both cases. The same name is added again at each failed request, so a test that compares the
    // list has to remove duplicates first.
    Q_INVOKABLE Fact* getParameterFact(int componentId, const QString& name)
    {
        Fact* const fact = componentId == -1 ? _facts.value(name) : nullptr;
        if (!fact) {
            missing << name;
        }
        return fact;
    }

    // Public so that the tests can tell a parameter that was probed first from one that was
    // requested outright.
    QStringList missing;

private:
    // Borrowed pointers: the facts belong to the controller through their QObject parent.
    QHash<QString, Fact*> _facts;
};

namespace {

// bus type in bits 0-2, bus in 3-7, address in 8-15, device type from 16 on.
qint64 deviceId(int devType, int busType, int bus, int address = 0x1e)
{
    // deviceId(5, 1, 1) gives 0x51E09: 5 << 16 is 0x50000, the default address adds 0x1E00, bus 1
    // adds 8 and bus type 1 adds 1. The fields are joined without masking, so a bus above 31 or a
    // bus type above 7 would spill into its neighbour. The device type is widened before the
    // shift, which keeps large types from overflowing an int.
    return (qint64(devType) << 16) | (address << 8) | (bus << 3) | busType;
}

} // namespace

// Each test builds its facts first, then creates one QML object through _create() or
// _sensorParams(), and reads the results back as properties by name. The application lives for the
// whole run, while the engine and the QML object are replaced for each test function and data row,
// so no binding or cached type carries over from one row to the next.
class tst_APMSensorQmlTypes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void decodeId_data();
    void decodeId();
    void decoderFollowsFact();
    void compassParameters();
    void olderFirmwareWithoutOptionalParameters();
    void calibration_data();
    void calibration();

private:
    QObject* _create(const QByteArray& qml);
    QObject* _sensorParams(SensorParameterController& controller);

    // Declared in order of dependence: members are destroyed in reverse, so even without the
    // cleanup functions the QML object would go before its engine, the engine before the
    // application, and the application before its arguments.
    std::unique_ptr<TestArguments> _args;
    std::unique_ptr<KVXApplication> _app;
    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<QObject> _object;
};

void tst_APMSensorQmlTypes::initTestCase()
{
    // The redirections come before the application is constructed, so that they are already in
    // force for whatever it reads or writes while starting.
    useTestRuntimeDirectory();
    useTestCredentialStore();
    QStandardPaths::setTestModeEnabled(true);
    _args = std::make_unique<TestArguments>();
    // Qt's application object keeps using argc and argv for as long as it lives, so they are held
    // in _args and not in locals of this function.
    _app = std::make_unique<KVXApplication>(_args->argc, _args->argv(), true);
    _app->setUp();
}

void tst_APMSensorQmlTypes::cleanupTestCase()
{
    // The application goes first because it still refers to the arguments.
    _app.reset();
    _args.reset();
}

void tst_APMSensorQmlTypes::init()
{
    failOnUnexpectedWarnings();
    _engine = std::make_unique<QQmlEngine>();
    // The imported QML module is looked up below this resource path; without it the import in
    // _create() could not be resolved from there.
    _engine->addImportPath(QStringLiteral("qrc:/qml"));
}

void tst_APMSensorQmlTypes::cleanup()
{
    // An object made by a QML engine has to be deleted while that engine still exists, because its
    // bindings and context belong to the engine.
    _object.reset();
    _engine.reset();
}

// Compiles the snippet from memory behind the two imports and creates its root object. The fixture
// keeps ownership: the returned pointer is valid until the next call or cleanup(). Null means that
// compiling or creating failed, so each caller checks it before reading a property.
QObject* tst_APMSensorQmlTypes::_create(const QByteArray& qml)
{
    QQmlComponent component(_engine.get());
    component.setData("import QtQuick\nimport Korvane.ArduPilot\n" + qml, QUrl());
    if (!component.isReady()) {
        // The reason is logged here because the component is gone once null has been returned.
        qWarning() << component.errorString();
        return nullptr;
    }
    // The object may outlive the local component; it depends on the engine only.
    _object.reset(component.create());
    return _object.get();
}

// Works like _create() and stores its object in the same place, but hands the controller over as
// an initial property. A plain setProperty() after creation would be too late for bindings that
// call the controller on their first run.
QObject* tst_APMSensorQmlTypes::_sensorParams(SensorParameterController& controller)
{
    QQmlComponent component(_engine.get());
    component.setData("import QtQuick\nimport Korvane.ArduPilot\nAPMSensorParams { }", QUrl());
    if (!component.isReady()) {
        qWarning() << component.errorString();
        return nullptr;
    }
    // The controller is set before the bindings first run, as a page's declaration does.
    _object.reset(component.createWithInitialProperties(
        { { QStringLiteral("factPanelController"), QVariant::fromValue(static_cast<QObject*>(&controller)) } }));
    return _object.get();
}

// The rows vary the parameter name as well as the id, because the name chooses the table in which
// the device type is looked up. The bus part of the text is decoded separately, so an unknown type
// still shows its bus, as in "? (SPI4)".
void tst_APMSensorQmlTypes::decodeId_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("text");

    // An id of 0 gives an empty text, not a question mark with a bus.
    QTest::newRow("no sensor") << "COMPASS_DEV_ID" << qint64(0) << "";
    QTest::newRow("BMM150 on I2C 1") << "COMPASS_DEV_ID" << deviceId(5, 1, 1) << "BMM150 (I2C1)";
    // Device type 1 depends on the bus type: it is HMC5883_OLD on bus type 1, UAVCAN on 3 and
    // EAHRS on 6. The three rows would catch a lookup by device type alone.
    QTest::newRow("compass type 1 on I2C") << "COMPASS_DEV_ID2" << deviceId(1, 1, 0) << "HMC5883_OLD (I2C0)";
    QTest::newRow("compass on UAVCAN") << "COMPASS_DEV_ID3" << deviceId(1, 3, 2, 125) << "UAVCAN (UAVCAN2)";
    QTest::newRow("compass on external AHRS") << "COMPASS_PRIO1_ID" << deviceId(1, 6, 0) << "EAHRS (EAHRS0)";
    QTest::newRow("compass type unknown") << "COMPASS_DEV_ID" << deviceId(3, 2, 4) << "? (SPI4)";
    QTest::newRow("BMM350, last compass") << "COMPASS_DEV_ID" << deviceId(23, 1, 3) << "BMM350 (I2C3)";
    QTest::newRow("IMU on SPI") << "INS_ACC_ID" << deviceId(52, 2, 1) << "INS_ICM42688 (SPI1)";
    QTest::newRow("IMU in SITL") << "INS_GYR2_ID" << deviceId(42, 4, 0) << "SITL (SITL0)";
    // Type 5 is BMM150 under a COMPASS name but unknown under an INS one, which shows that the
    // tables are not mixed.
    QTest::newRow("IMU type of the compass table") << "INS_ACC2_ID" << deviceId(5, 2, 0) << "? (SPI0)";
    QTest::newRow("barometer") << "BARO1_DEVID" << deviceId(11, 1, 0) << "MS5611 (I2C0)";
    QTest::newRow("barometer type 99") << "BARO2_DEVID" << deviceId(99, 2, 2) << "? (SPI2)";
    QTest::newRow("ground barometer prefix") << "GND_BARO_DEVID" << deviceId(21, 5, 0) << "BMP581 (MSP0)";
    QTest::newRow("airspeed") << "ARSP_DEVID" << deviceId(4, 1, 2) << "DLVR (I2C2)";
    QTest::newRow("airspeed over UAVCAN") << "ARSP2_DEVID" << deviceId(7, 3, 1) << "UAVCAN (UAVCAN1)";
    // A name outside the known groups has no table, so type 5 stays unknown while the bus is still
    // decoded.
    QTest::newRow("other parameter") << "RNGFND1_ADDR" << deviceId(5, 1, 1) << "? (I2C1)";
    // The reverse case: the type is known and the bus type is not, so only the bus name turns into
    // a question mark and its number 1 remains.
    QTest::newRow("bus type 7 unknown") << "COMPASS_DEV_ID" << deviceId(5, 7, 1) << "BMM150 (?1)";
    // A device type with the top bit set is negative as a 32-bit parameter.
    QTest::newRow("negative parameter value") << "COMPASS_DEV_ID" << qint64(qint32(0x80050009u)) << "? (I2C1)";
}

void tst_APMSensorQmlTypes::decodeId()
{
    QFETCH(QString, name);
    QFETCH(qint64, id);
    QFETCH(QString, text);
    Fact fact(1, name, FactMetaData::valueTypeInt32);
    fact.setRawValue(id);
    QObject* const label = _create("APMSensorIdDecoder { }");
    QVERIFY(label);
    label->setProperty("fact", QVariant::fromValue(static_cast<QObject*>(&fact)));
    QCOMPARE(label->property("text").toString(), text);
    // The fact is a local and the label lives until cleanup(), so the label lets go of the fact
    // before it is destroyed.
    label->setProperty("fact", QVariant::fromValue(static_cast<QObject*>(nullptr)));
}

// Takes one label through three states: no fact, a fact without an id yet, and a value that
// arrives later. The last step changes only the fact, so the new text proves that the binding
// listens to the fact's value and not just to the fact property.
void tst_APMSensorQmlTypes::decoderFollowsFact()
{
    Fact fact(1, QStringLiteral("COMPASS_DEV_ID"), FactMetaData::valueTypeInt32);
    QObject* const label = _create("APMSensorIdDecoder { }");
    QVERIFY(label);
    QCOMPARE(label->property("text").toString(), QString());
    label->setProperty("fact", QVariant::fromValue(static_cast<QObject*>(&fact)));
    QCOMPARE(label->property("text").toString(), QString());
    fact.containerSetRawValue(deviceId(10, 1, 2));
    QCOMPARE(label->property("text").toString(), QStringLiteral("IST8310 (I2C2)"));
    label->setProperty("fact", QVariant::fromValue(static_cast<QObject*>(nullptr)));
}

void tst_APMSensorQmlTypes::compassParameters()
{
    // A recent Copter: three compasses, priorities, orientation of the first two only, use of
    // compass 1 and 3, the first external.
    SensorParameterController controller;
    // The value is a zero-based index: 1 marks the second compass, hence { false, true, false }
    // below.
    controller.add(QStringLiteral("COMPASS_PRIMARY"), 1);
    Fact* const id1 = controller.add(QStringLiteral("COMPASS_DEV_ID"), deviceId(5, 1, 1));
    controller.add(QStringLiteral("COMPASS_DEV_ID2"), deviceId(10, 1, 2));
    controller.add(QStringLiteral("COMPASS_DEV_ID3"), 0);
    for (const char* name : { "COMPASS_PRIO1_ID", "COMPASS_PRIO2_ID", "COMPASS_PRIO3_ID" }) {
        controller.add(QLatin1String(name), 0);
    }
    Fact* const orient1 = controller.add(QStringLiteral("COMPASS_ORIENT"), 4);
    controller.add(QStringLiteral("COMPASS_USE"), 1);
    controller.add(QStringLiteral("COMPASS_USE3"), 0);
    controller.add(QStringLiteral("COMPASS_EXTERNAL"), 1);
    controller.add(QStringLiteral("COMPASS_EXTERN2"), 0);
    for (const char* name : { "COMPASS_OFS_X", "COMPASS_OFS_Y", "COMPASS_OFS_Z", "COMPASS_OFS2_X", "COMPASS_OFS2_Y",
             "COMPASS_OFS2_Z", "COMPASS_OFS3_X", "COMPASS_OFS3_Y", "COMPASS_OFS3_Z" }) {
        controller.add(QLatin1String(name), 12.5, FactMetaData::valueTypeFloat);
    }
    Fact* const declination = controller.add(QStringLiteral("COMPASS_DEC"), 0.1, FactMetaData::valueTypeFloat);
    controller.add(QStringLiteral("INS_ACC_ID"), deviceId(52, 2, 1));
    controller.add(QStringLiteral("INS_ACC2_ID"), deviceId(56, 2, 0));
    controller.add(QStringLiteral("BARO1_DEVID"), deviceId(11, 1, 0));
    controller.add(QStringLiteral("BARO2_DEVID"), 0);
    controller.add(QStringLiteral("BARO3_DEVID"), 0);

    QObject* const params = _sensorParams(controller);
    QVERIFY(params);
    // Reads a property as a fact pointer, so that the checks can compare identity and not merely
    // names or values.
    const auto fact = [params](const char* property) { return params->property(property).value<Fact*>(); };

    QVERIFY(params->property("compassPrimaryFactAvailable").toBool());
    QCOMPARE(params->property("rgCompassPrimary").toList(), (QVariantList { false, true, false }));
    QCOMPARE(fact("compass1Id"), id1);
    // Availability comes from the id's value: COMPASS_DEV_ID3 exists but holds 0, so the third
    // compass counts as absent.
    QCOMPARE(params->property("rgCompassAvailable").toList(), (QVariantList { true, true, false }));
    QVERIFY(params->property("compassPrioFactsAvailable").toBool());
    QCOMPARE(fact("compassPrio3Fact")->name(), QStringLiteral("COMPASS_PRIO3_ID"));

    // Orientation: the first compass's parameter, the second missing on this version.
    QCOMPARE(params->property("rgCompassRotParamAvailable").toList(), (QVariantList { true, false, false }));
    QCOMPARE(fact("compass1RotFact"), orient1);
    // A missing parameter is represented by a placeholder fact with an empty name, not by null.
    // The pointer comparisons that follow show that one and the same placeholder serves the
    // different properties.
    Fact* const noFact = fact("compass2RotFact");
    QVERIFY(noFact);
    QVERIFY(noFact->name().isEmpty());
    QCOMPARE(fact("compass3RotFact"), noFact);

    // Use: a missing parameter means in use.
    QCOMPARE(params->property("rgCompassUseParamAvailable").toList(), (QVariantList { true, false, true }));
    QVERIFY(params->property("compass1Use").toBool());
    QVERIFY(params->property("compass2Use").toBool());
    QVERIFY(!params->property("compass3Use").toBool());
    QCOMPARE(fact("compass2UseFact"), noFact);

    QCOMPARE(params->property("rgCompassExternalParamAvailable").toList(), (QVariantList { true, true, false }));
    // Unlike use, a missing external flag counts as false: the third compass has no such parameter
    // and is reported as not external.
    QCOMPARE(params->property("rgCompassExternal").toList(), (QVariantList { true, false, false }));

    // The third compass has offsets of 12.5 like the others, but its id is 0, and a compass that
    // is not available is not calibrated either.
    QCOMPARE(params->property("rgCompassCalibrated").toList(), (QVariantList { true, true, false }));
    QCOMPARE(fact("declinationFact"), declination);
    QCOMPARE(fact("compass2OfsZFact")->name(), QStringLiteral("COMPASS_OFS2_Z"));

    QVERIFY(params->property("ins1IdParamAvailable").toBool());
    QVERIFY(params->property("ins2IdParamAvailable").toBool());
    QVERIFY(!params->property("ins3IdParamAvailable").toBool());
    QCOMPARE(fact("ins3Id"), noFact);
    QCOMPARE(fact("ins2Id")->name(), QStringLiteral("INS_ACC2_ID"));
    QVERIFY(params->property("baroIdAvailable").toBool());
    QCOMPARE(fact("baro2Id")->name(), QStringLiteral("BARO2_DEVID"));
    QCOMPARE(params->property("rgBaroId").toList().size(), 3);

    // Only what every version has is asked for without a test.
    QCOMPARE(controller.missing, QStringList());

    // Bindings follow the parameters.
    controller.getParameterFact(-1, QStringLiteral("COMPASS_PRIMARY"))->setRawValue(2);
    QCOMPARE(params->property("rgCompassPrimary").toList(), (QVariantList { false, false, true }));
    // Clearing the id alone takes calibration away too, although the offsets of the first compass
    // are untouched.
    id1->setRawValue(0);
    QVERIFY(!params->property("compass1Available").toBool());
    QVERIFY(!params->property("compass1Calibrated").toBool());
}

void tst_APMSensorQmlTypes::olderFirmwareWithoutOptionalParameters()
{
    // An old version: one compass and its offsets, no priorities, orientation, use, external flags,
    // accelerometer or barometer ids.
    SensorParameterController controller;
    controller.add(QStringLiteral("COMPASS_DEV_ID"), deviceId(7, 1, 0));
    for (const char* name : { "COMPASS_OFS_X", "COMPASS_OFS_Y", "COMPASS_OFS_Z" }) {
        controller.add(QLatin1String(name), 3.0, FactMetaData::valueTypeFloat);
    }
    controller.add(QStringLiteral("COMPASS_DEC"), 0.0, FactMetaData::valueTypeFloat);
    QObject* const params = _sensorParams(controller);
    QVERIFY(params);
    Fact* const noFact = params->property("compassPrimaryFact").value<Fact*>();
    QVERIFY(noFact && noFact->name().isEmpty());
    QVERIFY(!params->property("compassPrimaryFactAvailable").toBool());
    // Without the parameter no compass is primary. The first one must not be marked just because a
    // placeholder might read as 0.
    QCOMPARE(params->property("rgCompassPrimary").toList(), (QVariantList { false, false, false }));
    QVERIFY(!params->property("compassPrioFactsAvailable").toBool());
    QCOMPARE(params->property("compassPrio1Fact").value<Fact*>(), noFact);
    QCOMPARE(params->property("rgCompassAvailable").toList(), (QVariantList { true, false, false }));
    QCOMPARE(params->property("rgCompassUseParamAvailable").toList(), (QVariantList { false, false, false }));
    QVERIFY(params->property("compass1Use").toBool());
    QCOMPARE(params->property("rgCompassExternal").toList(), (QVariantList { false, false, false }));
    QCOMPARE(params->property("rgCompassCalibrated").toList(), (QVariantList { true, false, false }));
    QVERIFY(!params->property("baroIdAvailable").toBool());
    QCOMPARE(params->property("baro1Id").value<Fact*>(), noFact);
    QCOMPARE(params->property("ins1Id").value<Fact*>(), noFact);
    // The ids and offsets of compasses 2 and 3 are asked for as every version has them.
    QStringList missing = controller.missing;
    // Bindings may ask for the same name more than once and in no fixed order, so the list is
    // reduced and sorted before comparison. The optional names stay out of it because they are
    // probed with parameterExists() first.
    missing.removeDuplicates();
    missing.sort();
    QCOMPARE(missing,
        (QStringList { QStringLiteral("COMPASS_DEV_ID2"), QStringLiteral("COMPASS_DEV_ID3"),
            QStringLiteral("COMPASS_OFS2_X"), QStringLiteral("COMPASS_OFS2_Y"), QStringLiteral("COMPASS_OFS2_Z"),
            QStringLiteral("COMPASS_OFS3_X"), QStringLiteral("COMPASS_OFS3_Y"), QStringLiteral("COMPASS_OFS3_Z") }));
}

void tst_APMSensorQmlTypes::calibration_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("z");
    QTest::addColumn<bool>("calibrated");
    QTest::newRow("all offsets") << 10.0 << -4.0 << 5.0 << true;
    // The remaining offsets add up to 15, so this row fails any check that looks at the sum or at
    // a single axis: all three must differ from zero.
    QTest::newRow("one zero") << 10.0 << 0.0 << 5.0 << false;
    QTest::newRow("all zero") << 0.0 << 0.0 << 0.0 << false;
}

void tst_APMSensorQmlTypes::calibration()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, z);
    QFETCH(bool, calibrated);
    SensorParameterController controller;
    for (const QString& suffix : { QString(), QStringLiteral("2"), QStringLiteral("3") }) {
        // The ids are non-zero for all three compasses, which leaves the offsets as the only thing
        // that decides the result.
        controller.add(QStringLiteral("COMPASS_DEV_ID") + suffix, deviceId(5, 1, 0));
    }
    const QStringList prefixes { QStringLiteral("COMPASS_OFS_"), QStringLiteral("COMPASS_OFS2_"),
        QStringLiteral("COMPASS_OFS3_") };
    for (const QString& prefix : prefixes) {
        controller.add(prefix + QLatin1Char('X'), x, FactMetaData::valueTypeFloat);
        controller.add(prefix + QLatin1Char('Y'), y, FactMetaData::valueTypeFloat);
        controller.add(prefix + QLatin1Char('Z'), z, FactMetaData::valueTypeFloat);
    }
    controller.add(QStringLiteral("COMPASS_DEC"), 0.0, FactMetaData::valueTypeFloat);
    QObject* const params = _sensorParams(controller);
    QVERIFY(params);
    // The same offsets go to each compass, so a wrongly wired parameter name in one of them shows
    // as a differing entry.
    QCOMPARE(params->property("rgCompassCalibrated").toList(), (QVariantList { calibrated, calibrated, calibrated }));
}

// The variant without an application is needed because initTestCase() constructs a KVXApplication
// itself, and a process can have only one.
QTEST_APPLESS_MAIN(tst_APMSensorQmlTypes)
#include "tst_APMSensorQmlTypes.moc"
