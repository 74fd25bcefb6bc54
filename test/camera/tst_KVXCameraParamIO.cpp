// The definition parameters of a real vehicle's MAVLink camera against the test vehicle's camera
// component over UDP: the list request and the reads and writes that follow it with their retries,
// the value field in both directions, and values the camera control must refuse. The timers run at
// a tenth of the protocol's, so the tests check counts and order, and gaps no shorter than the
// (scaled) intervals.

#include "../vehicle/VehicleTestFixture.h"
#include "Fact.h"
#include "KVXCameraManager.h"
#include "KVXCameraParamIO.h"
#include "TestVehicleCamera.h"
#include "TestVehicleCameraParams.h"
#include "VehicleCameraControl.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cmath>
#include <limits>

namespace {

// Given to the manager and also used to work out the expected gaps and timeouts, so a change here
// moves both together.
constexpr int writeMs = 300;
constexpr int requestMs = 350;
// Coarse timers may fire up to 5 % early, and on a loaded machine one frame's trip to the vehicle
// can take longer than the next one's.
constexpr double early = 0.85;

// Sets the timers that matter here and leaves the rest of CameraTiming at its defaults. The two
// parameter intervals differ, so writes and reads have separate limits to be checked against.
CameraTiming tenthTiming()
{
    CameraTiming timing;
    timing.streamStartMs = 25;
    timing.storageMs = 250;
    timing.captureStatusMs = 275;
    timing.paramWriteMs = writeMs;
    timing.paramRequestMs = requestMs;
    return timing;
}

// Nothing is retried while a table row runs.
CameraTiming slowRetries()
{
    // Far longer than the waits in the table tests, so a count of one message means one message
    // was sent and not that a repeat was still to come.
    CameraTiming timing = tenthTiming();
    timing.paramWriteMs = 60000;
    timing.paramRequestMs = 60000;
    return timing;
}

// The 16-byte id field as it goes over the wire: "CAM_U8" is followed by ten zeros, a name of 16
// fills the field without a terminating zero, and a longer one is cut, so "CAM_SEVENTEEN_CHR"
// becomes "CAM_SEVENTEEN_CH".
QByteArray paddedId(const QByteArray& name)
{
    QByteArray id = name.left(16);
    id.append(16 - id.size(), '\0');
    return id;
}

using Params = TestVehicleCameraParams;

} // namespace

// A test scripts the component's parameters, calls _camera() to link the vehicle and find the
// camera, and then adds facts to the control with _addParameter(). _camera() has to come first,
// because _addParameter() and _requestAll() work on the control it stores. From there a write to a
// fact or a read request travels to the test vehicle, whose log of received requests, with their
// times, is what the tests compare.
class tst_KVXCameraParamIO : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void readRetries();
    void writeRetries();
    void sentValue_data();
    void sentValue();
    void receivedValue_data();
    void receivedValue();
    void readOnlyAndWriteOnly();
    void unknownParameters();
    void forcedReadRefreshes();

private:
    // Links the vehicle, discovers the camera and returns the MAVLink camera made for it.
    VehicleCameraControl* _camera(const CameraTiming& timing);
    // A definition parameter of the camera, as the definition file would make it.
    Fact* _addParameter(
        const QString& name, FactMetaData::ValueType type, bool readOnly = false, bool writeOnly = false);
    void _requestAll();

    std::unique_ptr<VehicleTest::Links> _links;
    std::unique_ptr<TestVehicle> _testVehicle;
    // Owned by the test vehicle and gone with it, so cleanup() clears the pointer.
    TestVehicleCamera* _cameraComponent = nullptr;
    // Set by _camera(); stays null when no camera was found in time.
    VehicleCameraControl* _control = nullptr;
};

void tst_KVXCameraParamIO::initTestCase()
{
    VehicleTest::initProcess(QStringLiteral("tst_KVXCameraParamIO"));
}

void tst_KVXCameraParamIO::init()
{
    // These warnings fail a test unless it announces them with ignoreMessage() before they occur.
    // An announced message that does not come fails the test as well, so the announcements check
    // the complaints in both directions.
    QTest::failOnWarning(QRegularExpression(
        QStringLiteral("param set|param request|Param set|Refusing|unknown param|Unsupported fact type")));
    _links = std::make_unique<VehicleTest::Links>();
    _testVehicle = std::make_unique<TestVehicle>();
    _cameraComponent = new TestVehicleCamera(*_testVehicle, 100); // child of the vehicle
}

void tst_KVXCameraParamIO::cleanup()
{
    _control = nullptr;
    _cameraComponent = nullptr;
    // The links go while the test vehicle at their other end still exists.
    _links.reset();
    _testVehicle.reset();
}

VehicleCameraControl* tst_KVXCameraParamIO::_camera(const CameraTiming& timing)
{
    Vehicle* const vehicle = VehicleTest::linkVehicle(*_testVehicle, *_links);
    if (!vehicle || !vehicle->cameraManager()) {
        return nullptr;
    }
    KVXCameraManager* const manager = vehicle->cameraManager();
    // Set before the first heartbeat, so that the camera is discovered and its control made under
    // this timing.
    manager->setTiming(timing);
    _cameraComponent->startHeartbeats(200);
    const bool found = QTest::qWaitFor(
        [&] {
            // A current camera alone is not enough: a new vehicle starts with the simulated
            // camera, so the component id has to match too.
            MavlinkCameraControl* const current = manager->currentCameraInstance();
            return current && current->componentId() == _cameraComponent->componentId();
        },
        3000);
    // Null as well when the camera found is of another class; the callers check the result.
    _control = found ? qobject_cast<VehicleCameraControl*>(manager->currentCameraInstance()) : nullptr;
    return _control;
}

// Returns null when the control refuses the parameter, as it does for a name it already has.
Fact* tst_KVXCameraParamIO::_addParameter(
    const QString& name, FactMetaData::ValueType type, bool readOnly, bool writeOnly)
{
    auto* const fact = new Fact(_cameraComponent->componentId(), name, type);
    // Made a child of the fact, so that deleting a refused fact takes its metadata along.
    auto* const metaData = new FactMetaData(type, name, fact);
    // Both flags have to be in place before addParameter(): a write-only parameter counts as done
    // as soon as it has been added.
    metaData->setReadOnly(readOnly);
    metaData->setWriteOnly(writeOnly);
    fact->setMetaData(metaData);
    if (!_control->addParameter(fact)) {
        // A refused fact was not taken over by the control, so it is still this function's to
        // delete.
        delete fact;
        return nullptr;
    }
    return fact;
}

void tst_KVXCameraParamIO::_requestAll()
{
    // Called by name through the meta-object system, which returns false if there is no such
    // method. A failure here leaves only this helper, but the test is still marked as failed.
    QVERIFY(QMetaObject::invokeMethod(_control, "_requestAllParameters"));
}

// The cases run side by side on one camera, each parameter with its own drops, so the program
// waits for one retry sequence instead of one per case.
void tst_KVXCameraParamIO::readRetries()
{
    // The first dropped value is the answer to the list request. With one drop the first read
    // succeeds; with three, the list's answer and two reads are lost and the third read is
    // answered. CAM_NEVER loses the list's answer and all three reads, and is then given up.
    struct Case {
        QByteArray name;
        int droppedValues; // the list's answer first, then the reads'
        int expectedReads;
        bool givesUp;
    };
    const QList<Case> cases {
        { "CAM_LISTED", 0, 0, false },
        { "CAM_FIRST", 1, 1, false },
        { "CAM_THIRD", 3, 3, false },
        { "CAM_NEVER", 100, 3, true },
    };
    Params& params = _cameraComponent->params();
    for (const Case& entry : cases) {
        // Type 9 is MAV_PARAM_EXT_TYPE_REAL32. 2.5 has an exact float form, so the final
        // comparison can be exact.
        params.setParam(entry.name, 9, Params::number(2.5f));
        if (entry.droppedValues > 0) {
            params.dropValue(entry.name, 1, entry.droppedValues);
        }
    }
    QVERIFY(_camera(tenthTiming()));
    for (const Case& entry : cases) {
        QVERIFY(_addParameter(QString::fromLatin1(entry.name), FactMetaData::valueTypeFloat));
    }
    // The component does not know this parameter. It must not be read, nor hold back
    // parametersReady.
    Fact* const writeOnly = _addParameter(QStringLiteral("CAM_WO"), FactMetaData::valueTypeUint8, false, true);
    QVERIFY(writeOnly);
    QSignalSpy ready(_control, &MavlinkCameraControl::parametersReady);
    QTest::ignoreMessage(QtWarningMsg, "No response for param request: CAM_NEVER");
    _requestAll();

    // 321 is PARAM_EXT_REQUEST_LIST, and 320 further down is PARAM_EXT_REQUEST_READ.
    QTRY_COMPARE(params.receivedOf(321).count(), 1);
    const Params::Request list = params.receivedOf(321).first();
    QCOMPARE(list.targetSystem, _testVehicle->systemId());
    QCOMPARE(list.targetComponent, uint8_t(100));
    // The third read is due three intervals after the list, at about 1050 ms; the limit of 4200 ms
    // leaves room for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(params.receivedOf(320, "CAM_NEVER").count(), 3, 4 * requestMs * 3);
    QCOMPARE(ready.count(), 0); // the last parameter is still waiting for its last read
    // Giving up takes one more interval after the third read, in which an answer could still come.
    QTRY_VERIFY_WITH_TIMEOUT(_control->paramIO(QStringLiteral("CAM_NEVER"))->paramDone(), requestMs * 3);
    // Read from the test vehicle's clock, the one that also stamps the requests, so the two times
    // can be subtracted.
    const qint64 gaveUpAt = _testVehicle->elapsedMsecs();
    QTRY_COMPARE(ready.count(), 1);
    QVERIFY(_control->paramComplete());
    // Three intervals up to the last read and one spent waiting for its answer: 4 * 350 ms, which
    // with the allowance for early timers is at least 1190 ms.
    QVERIFY2(gaveUpAt - list.msecs >= 4 * requestMs * early, qPrintable(QString::number(gaveUpAt - list.msecs)));
    // The retries have run out: nothing more is asked.
    QTest::qWait(requestMs + requestMs / 2);

    for (const Case& entry : cases) {
        const QString name = QString::fromLatin1(entry.name);
        const QList<Params::Request> reads = params.receivedOf(320, entry.name);
        QVERIFY2(reads.count() == entry.expectedReads, qPrintable(name));
        // One read by name per interval after the list.
        qint64 previous = list.msecs;
        for (const Params::Request& read : reads) {
            QCOMPARE(read.paramId, paddedId(entry.name));
            // Index -1 tells the camera to go by the name and not by a position in its list.
            QCOMPARE(read.paramIndex, int16_t(-1));
            QCOMPARE(read.targetComponent, uint8_t(100));
            QVERIFY2(read.msecs - previous >= requestMs * early, qPrintable(name));
            previous = read.msecs;
        }
        QVERIFY2(_control->paramIO(name)->paramDone(), qPrintable(name));
        // The parameter that was given up keeps the 0 its fact started with.
        QCOMPARE(_control->getFact(name)->rawValue().toFloat(), entry.givesUp ? 0.0f : 2.5f);
    }
    QCOMPARE(params.receivedOf(320, "CAM_WO").count(), 0);
    // Missing values are asked for one by one; the list request itself is not repeated.
    QCOMPARE(params.receivedOf(321).count(), 1);
}

// Side by side as above: one double parameter per way of answering its write.
void tst_KVXCameraParamIO::writeRetries()
{
    // Answers are used up in order, one per PARAM_EXT_SET, and a set beyond them is accepted. The
    // PARAM_ACK values are 0 accepted, 1 value unsupported, 2 failed and 3 in progress.
    // CAM_LAST_TRY thus stays silent three times and has its fourth set accepted, without a
    // warning. CAM_PROGRESS shows that an "in progress" adds no further tries: it also ends after
    // four sets.
    struct Case {
        QByteArray name;
        QList<int> answers; // PARAM_ACK per PARAM_EXT_SET, or no answer
        int expectedSets;
        QString warning;
        double finalValue;
    };
    const int none = Params::noAnswer;
    const QList<Case> cases {
        { "CAM_ACCEPTED", {}, 1, QString(), 0.1 },
        { "CAM_SILENT", { none, none, none, none }, 4, QStringLiteral("No response for param set: CAM_SILENT"), 0.1 },
        { "CAM_PROGRESS", { 3, none, none, none, none }, 4, QStringLiteral("No response for param set: CAM_PROGRESS"),
            0.1 },
        { "CAM_LAST_TRY", { none, none, none }, 4, QString(), 0.1 },
        // The second failure ends the write; the fact keeps what the operator set.
        { "CAM_FAILED", { 2, 2, 2 }, 2, QStringLiteral("Param set failed: CAM_FAILED 1"), 0.1 },
        // The acknowledgement carries the camera's value, and the fact goes back to it.
        { "CAM_UNSUPPORTED", { 1 }, 1, QStringLiteral("Param set unsuported: CAM_UNSUPPORTED"), 0.25 },
    };
    Params& params = _cameraComponent->params();
    for (const Case& entry : cases) {
        // Type 10 is MAV_PARAM_EXT_TYPE_REAL64. The camera starts at 0.25, so a fact that went
        // back to the camera's value can be told from one that kept the 0.1 written below.
        params.setParam(entry.name, 10, Params::number(0.25));
        params.scriptSet(entry.name, entry.answers);
    }
    QVERIFY(_camera(tenthTiming()));
    QList<Fact*> facts;
    for (const Case& entry : cases) {
        facts << _addParameter(QString::fromLatin1(entry.name), FactMetaData::valueTypeDouble);
        QVERIFY(facts.last());
        if (!entry.warning.isEmpty()) {
            QTest::ignoreMessage(QtWarningMsg, qPrintable(entry.warning));
        }
    }
    // Written only once every fact exists and every warning is announced, so that the sequences
    // start together.
    for (Fact* const fact : std::as_const(facts)) {
        fact->setRawValue(0.1);
    }

    // The first set goes out at once and three repeats follow at intervals of 300 ms, so the
    // fourth is due at about 900 ms. 323 is PARAM_EXT_SET.
    QTRY_COMPARE_WITH_TIMEOUT(params.receivedOf(323, "CAM_SILENT").count(), 4, 4 * writeMs * 3);
    // The longest sequences have run out: nothing more goes out.
    QTest::qWait(writeMs * 2);
    for (int i = 0; i < cases.count(); i++) {
        const Case& entry = cases.at(i);
        const QString name = QString::fromLatin1(entry.name);
        const QList<Params::Request> sets = params.receivedOf(323, entry.name);
        QVERIFY2(sets.count() == entry.expectedSets, qPrintable(name + QStringLiteral(": %1").arg(sets.count())));
        // An exact comparison is right here, since a double crosses the link with all its 64 bits.
        QVERIFY2(facts.at(i)->rawValue().toDouble() == entry.finalValue, qPrintable(name));
        // Marks that there is no earlier set to measure a gap from.
        qint64 previous = -1;
        for (const Params::Request& set : sets) {
            QCOMPARE(set.paramId, paddedId(entry.name));
            QCOMPARE(set.paramType, uint8_t(10)); // MAV_PARAM_EXT_TYPE_REAL64
            // Repeats carry the same value as the first set.
            QCOMPARE(set.value, Params::number(0.1));
            QCOMPARE(set.targetSystem, _testVehicle->systemId());
            QCOMPARE(set.targetComponent, uint8_t(100));
            if (previous >= 0) {
                // At least 255 ms apart. This holds for CAM_FAILED too: a refusal does not bring
                // the repeat forward.
                QVERIFY2(set.msecs - previous >= writeMs * early, qPrintable(name));
            }
            previous = set.msecs;
        }
    }
}

// Each row gives a fact type and value, the MAV_PARAM_EXT_TYPE expected for it and the expected
// bytes of the value field. The numbers are picked so that a wrong width or sign changes the
// bytes: 65000 does not fit a signed 16-bit number, nor 4000000000 a signed 32-bit one.
void tst_KVXCameraParamIO::sentValue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("factType");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("mavType");
    QTest::addColumn<QByteArray>("field");
    using M = FactMetaData;
    QTest::newRow("Uint8") << "CAM_U8" << int(M::valueTypeUint8) << QVariant(200) << 1 << Params::number(quint8(200));
    // The protocol has no boolean type, so the value travels as a UINT8 of 1.
    QTest::newRow("Bool") << "CAM_BOOL" << int(M::valueTypeBool) << QVariant(true) << 1 << Params::number(quint8(1));
    QTest::newRow("Int8") << "CAM_I8" << int(M::valueTypeInt8) << QVariant(-5) << 2 << Params::number(qint8(-5));
    QTest::newRow("Uint16") << "CAM_U16" << int(M::valueTypeUint16) << QVariant(65000) << 3
                            << Params::number(quint16(65000));
    QTest::newRow("Int16") << "CAM_I16" << int(M::valueTypeInt16) << QVariant(-300) << 4
                           << Params::number(qint16(-300));
    QTest::newRow("Uint32") << "CAM_U32" << int(M::valueTypeUint32) << QVariant(4000000000u) << 5
                            << Params::number(quint32(4000000000u));
    QTest::newRow("Int32") << "CAM_I32" << int(M::valueTypeInt32) << QVariant(-70000) << 6
                           << Params::number(qint32(-70000));
    // The shift binds before the or, so this is 2^40 + 5; cut to 32 bits, only the 5 would be
    // left.
    QTest::newRow("Uint64") << "CAM_U64" << int(M::valueTypeUint64) << QVariant(quint64(1) << 40 | 5) << 7
                            << Params::number(quint64(1) << 40 | 5);
    QTest::newRow("Int64") << "CAM_I64" << int(M::valueTypeInt64) << QVariant(-(qint64(1) << 40)) << 8
                           << Params::number(-(qint64(1) << 40));
    QTest::newRow("Float") << "CAM_F" << int(M::valueTypeFloat) << QVariant(1.5f) << 9 << Params::number(1.5f);
    // 0.1 has no exact binary form, so a detour through float would change the bytes.
    QTest::newRow("Double") << "CAM_D" << int(M::valueTypeDouble) << QVariant(0.1) << 10 << Params::number(0.1);
    // Text has no type of its own either and goes as type 11, MAV_PARAM_EXT_TYPE_CUSTOM.
    QTest::newRow("String") << "CAM_S" << int(M::valueTypeString) << QVariant(QStringLiteral("Sunny")) << 11
                            << Params::field("Sunny");
    // The first 128 of the 130 characters fill the field, which leaves no room for a terminating
    // zero.
    QTest::newRow("String over 128 bytes")
        << "CAM_S" << int(M::valueTypeString) << QVariant(QString(130, QLatin1Char('x'))) << 11 << QByteArray(128, 'x');
    // Cut where a character begins: 127 bytes of 'x' and the two-byte "é" do not fit.
    QTest::newRow("String cut before a character")
        << "CAM_S" << int(M::valueTypeString) << QVariant(QString(127, QLatin1Char('x')) + QStringLiteral("é")) << 11
        << Params::field(QByteArray(127, 'x'));
    // The length is given because the data holds a zero byte, at which a plain literal would end.
    QTest::newRow("Custom") << "CAM_CUSTOM" << int(M::valueTypeCustom) << QVariant(QByteArray("\x01\x00\x02", 3)) << 11
                            << Params::field(QByteArray("\x01\x00\x02", 3));
    // No extended type of its own: sent as INT32, with a complaint.
    QTest::newRow("ElapsedSeconds") << "CAM_TIME" << int(M::valueTypeElapsedSeconds) << QVariant(42) << 6
                                    << Params::number(qint32(42));
    QTest::newRow("name of 16") << "CAM_SIXTEEN_CHRS" << int(M::valueTypeUint8) << QVariant(3) << 1
                                << Params::number(quint8(3));
    // Only the id on the wire is cut; the control still finds the parameter under its full name of
    // 17 characters.
    QTest::newRow("name over 16") << "CAM_SEVENTEEN_CHR" << int(M::valueTypeUint8) << QVariant(3) << 1
                                  << Params::number(quint8(3));
}

// Adds one parameter, writes its fact once and compares the single PARAM_EXT_SET that results.
void tst_KVXCameraParamIO::sentValue()
{
    QFETCH(QString, name);
    QFETCH(int, factType);
    QFETCH(QVariant, value);
    QFETCH(int, mavType);
    QFETCH(QByteArray, field);
    QVERIFY(_camera(slowRetries()));
    if (factType == FactMetaData::valueTypeElapsedSeconds) {
        const QByteArray complaint = "Unsupported fact type " + QByteArray::number(factType) + " for " + name.toUtf8();
        QTest::ignoreMessage(QtWarningMsg, complaint.constData()); // the type chosen at construction
        QTest::ignoreMessage(QtCriticalMsg, complaint.constData()); // and the value written
    }
    Fact* const fact = _addParameter(name, FactMetaData::ValueType(factType));
    QVERIFY(fact);
    // The type is settled when the parameter is added, before a value is written.
    QCOMPARE(_control->paramIO(name)->mavlinkType(), mavType);
    fact->setRawValue(value);
    Params& params = _cameraComponent->params();
    QTRY_COMPARE(params.receivedOf(323).count(), 1);
    const Params::Request set = params.receivedOf(323).first();
    QCOMPARE(set.paramId, paddedId(name.toUtf8()));
    QCOMPARE(int(set.paramType), mavType);
    // Compared as hex, so that a mismatch can be read in the test output despite the zero bytes.
    QCOMPARE(set.value.toHex(), field.toHex());
}

// Rows with a valid expected value have to be taken over; those with an invalid QVariant have to
// be refused with the given complaint.
void tst_KVXCameraParamIO::receivedValue_data()
{
    QTest::addColumn<int>("factType");
    QTest::addColumn<int>("mavType");
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QVariant>("expected"); // invalid: refused
    QTest::addColumn<QString>("complaint");
    using M = FactMetaData;
    // Expected as an unsigned variant, because the test compares the type of the stored value as
    // well.
    QTest::newRow("Uint8") << int(M::valueTypeUint8) << 1 << Params::number(quint8(200)) << QVariant(200u) << "";
    QTest::newRow("Int8") << int(M::valueTypeInt8) << 2 << Params::number(qint8(-1)) << QVariant(-1) << "";
    QTest::newRow("Uint16") << int(M::valueTypeUint16) << 3 << Params::number(quint16(65534)) << QVariant(65534u) << "";
    QTest::newRow("Int16") << int(M::valueTypeInt16) << 4 << Params::number(qint16(-2)) << QVariant(-2) << "";
    QTest::newRow("Uint32") << int(M::valueTypeUint32) << 5 << Params::number(quint32(4000000000u))
                            << QVariant(4000000000u) << "";
    QTest::newRow("Int32") << int(M::valueTypeInt32) << 6 << Params::number(qint32(-70000)) << QVariant(-70000) << "";
    QTest::newRow("Uint64") << int(M::valueTypeUint64) << 7 << Params::number(quint64(1) << 40 | 5)
                            << QVariant(quint64(1) << 40 | 5) << "";
    QTest::newRow("Int64") << int(M::valueTypeInt64) << 8 << Params::number(-(qint64(1) << 40))
                           << QVariant(-(qint64(1) << 40)) << "";
    QTest::newRow("Float") << int(M::valueTypeFloat) << 9 << Params::number(1.5f) << QVariant(1.5f) << "";
    QTest::newRow("Double") << int(M::valueTypeDouble) << 10 << Params::number(0.1) << QVariant(0.1) << "";
    QTest::newRow("Bool") << int(M::valueTypeBool) << 1 << Params::number(quint8(1)) << QVariant(true) << "";
    // Text ends at the first zero of the field, so the padding does not become part of the string.
    QTest::newRow("String") << int(M::valueTypeString) << 11 << Params::field("Hello")
                            << QVariant(QStringLiteral("Hello")) << "";
    // A custom value keeps the whole field, padding included, since a zero may be part of its
    // data.
    QTest::newRow("Custom") << int(M::valueTypeCustom) << 11 << Params::field("\x01\x02")
                            << QVariant(Params::field("\x01\x02")) << "";
    // The extended types run from 1 to 11, so 0 and 12 are the nearest values outside.
    QTest::newRow("type 0") << int(M::valueTypeUint8) << 0 << Params::number(quint8(9)) << QVariant()
                            << "Invalid param_type used for camera setting: 0";
    QTest::newRow("type 12") << int(M::valueTypeUint8) << 12 << Params::number(quint8(9)) << QVariant()
                             << "Invalid param_type used for camera setting: 12";
    // A valid type, but not the one this parameter was made with; the value is refused, not
    // converted.
    QTest::newRow("REAL32 for a Double") << int(M::valueTypeDouble) << 9 << Params::number(1.5f) << QVariant()
                                         << "Refusing value of CAM_V with param_type 9 instead of 10";
    // The value itself is in the first byte. A 1 in the second makes it more than a UINT8 can
    // hold.
    QByteArray tooLong = Params::number(quint8(9));
    tooLong[1] = 1;
    QTest::newRow("UINT8 with a second byte") << int(M::valueTypeUint8) << 1 << tooLong << QVariant()
                                              << "Refusing value of CAM_V with bytes past its 1 byte size";
}

void tst_KVXCameraParamIO::receivedValue()
{
    QFETCH(int, factType);
    QFETCH(int, mavType);
    QFETCH(QByteArray, field);
    QFETCH(QVariant, expected);
    QFETCH(QString, complaint);
    QVERIFY(_camera(slowRetries()));
    Fact* const fact = _addParameter(QStringLiteral("CAM_V"), FactMetaData::ValueType(factType));
    QVERIFY(fact);
    const QVariant before = fact->rawValue();
    // Watches from before the value is sent, so that no change is missed.
    QSignalSpy changed(fact, &Fact::rawValueChanged);
    Params& params = _cameraComponent->params();
    if (!complaint.isEmpty()) {
        // The type out of range is reported as critical and the other refusals as warnings;
        // ignoreMessage() has to name the right level.
        QTest::ignoreMessage(
            complaint.startsWith(QLatin1String("Invalid")) ? QtCriticalMsg : QtWarningMsg, qPrintable(complaint));
    }
    params.sendValue("CAM_V", uint8_t(mavType), field);
    if (expected.isValid()) {
        QVERIFY(changed.wait(2000));
        QCOMPARE(fact->rawValue(), expected);
        // QVariant compares numbers of different types as equal, so the type needs a check of its
        // own.
        QCOMPARE(fact->rawValue().metaType(), expected.metaType());
        QVERIFY(_control->paramIO(QStringLiteral("CAM_V"))->paramDone());
        return;
    }
    // Refused: the fact keeps its value, and the next good value is still taken.
    const int type = _control->paramIO(QStringLiteral("CAM_V"))->mavlinkType();
    // The refused rows use either a Double or a Uint8 fact, hence the two good values.
    const QByteArray good = type == 10 ? Params::number(2.0) : Params::number(quint8(7));
    params.sendValue("CAM_V", uint8_t(type), good);
    QVERIFY(changed.wait(2000));
    // One change in all: frames arrive in order, so the refused value was handled before the good
    // one and changed nothing.
    QCOMPARE(changed.count(), 1);
    QVERIFY(fact->rawValue() != before);
    QCOMPARE(fact->rawValue().toInt(), type == 10 ? 2 : 7);
}

// A read-only parameter is read but not sent when its fact changes; a write-only one is sent but
// not read.
void tst_KVXCameraParamIO::readOnlyAndWriteOnly()
{
    Params& params = _cameraComponent->params();
    params.setParam("CAM_RO", 6, Params::number(qint32(11)));
    params.setParam("CAM_WO", 6, Params::number(qint32(0)));
    QVERIFY(_camera(tenthTiming()));
    Fact* const readOnly = _addParameter(QStringLiteral("CAM_RO"), FactMetaData::valueTypeInt32, true, false);
    Fact* const writeOnly = _addParameter(QStringLiteral("CAM_WO"), FactMetaData::valueTypeInt32, false, true);
    QVERIFY(readOnly && writeOnly);
    // There is nothing to read for it, so it counts as done from the start, while the read-only
    // one waits for its value.
    QVERIFY(_control->paramIO(QStringLiteral("CAM_WO"))->paramDone());
    QVERIFY(!_control->paramIO(QStringLiteral("CAM_RO"))->paramDone());
    QSignalSpy ready(_control, &MavlinkCameraControl::parametersReady);
    _requestAll();
    // The 11 comes with the answer to the list, which is why no single read of CAM_RO is expected
    // at the end.
    QTRY_COMPARE(readOnly->rawValue(), QVariant(11));
    QTRY_COMPARE(ready.count(), 1);
    // Asking again leaves a write-only parameter unread.
    _control->paramIO(QStringLiteral("CAM_WO"))->paramRequest();

    // The fact can still be changed on this side; what matters is that no PARAM_EXT_SET follows.
    readOnly->setRawValue(12);
    writeOnly->setRawValue(5);
    QTRY_COMPARE(params.receivedOf(323, "CAM_WO").count(), 1);
    QCOMPARE(params.receivedOf(323, "CAM_WO").first().value, Params::number(qint32(5)));
    // The component took the value over, so the write arrived whole.
    QCOMPARE(params.value("CAM_WO"), Params::number(qint32(5)));
    // Twice the read interval, and longer than two write intervals, so that an unwanted read,
    // write or repeat would have arrived before the counts are checked.
    QTest::qWait(requestMs * 2);
    QCOMPARE(params.receivedOf(323, "CAM_RO").count(), 0);
    QCOMPARE(params.receivedOf(320, "CAM_WO").count(), 0);
    QCOMPARE(params.receivedOf(320, "CAM_RO").count(), 0);
}

void tst_KVXCameraParamIO::unknownParameters()
{
    QVERIFY(_camera(slowRetries()));
    // A name of the field's full 16 bytes carries no NUL and still finds its parameter.
    Fact* const full = _addParameter(QStringLiteral("CAM_SIXTEEN_CHRS"), FactMetaData::valueTypeUint16);
    QVERIFY(full);
    // A second parameter of the same name is refused, and the first stays in use, as the value
    // received below shows.
    QVERIFY(!_addParameter(QStringLiteral("CAM_SIXTEEN_CHRS"), FactMetaData::valueTypeUint16));
    Params& params = _cameraComponent->params();
    // Both have to be announced before the messages are sent. A name the control does not know
    // brings a warning and nothing else.
    QTest::ignoreMessage(QtWarningMsg, "Received PARAM_EXT_VALUE for unknown param: CAM_NOPE");
    QTest::ignoreMessage(QtWarningMsg, "Received PARAM_EXT_ACK for unknown param: CAM_NOPE");
    params.sendValue("CAM_NOPE", 3, Params::number(quint16(1)));
    params.sendAck("CAM_NOPE", 3, Params::number(quint16(1)), 0);
    // Sent last on purpose: once this value has arrived, both unknown messages before it have been
    // handled.
    params.sendValue("CAM_SIXTEEN_CHRS", 3, Params::number(quint16(4242)));
    QTRY_COMPARE(full->rawValue(), QVariant(4242u));
}

void tst_KVXCameraParamIO::forcedReadRefreshes()
{
    Params& params = _cameraComponent->params();
    params.setParam("CAM_EV", 9, Params::number(0.5f));
    QVERIFY(_camera(tenthTiming()));
    Fact* const ev = _addParameter(QStringLiteral("CAM_EV"), FactMetaData::valueTypeFloat);
    QVERIFY(ev);
    _requestAll();
    // The list brings the first value, so the reads of CAM_EV counted below start from none.
    QTRY_COMPARE(ev->rawValue(), QVariant(0.5f));
    QTRY_VERIFY(_control->paramComplete());

    // The same value again: announced once more when asked for with reset, silently otherwise.
    QSignalSpy rawChanged(ev, &Fact::rawValueChanged);
    QSignalSpy valueChanged(ev, &Fact::valueChanged);
    // The argument asks for the reset: the answer holds the same 0.5, yet both signals of the fact
    // are expected once.
    _control->paramIO(QStringLiteral("CAM_EV"))->paramRequest(true);
    QTRY_COMPARE(params.receivedOf(320, "CAM_EV").count(), 1);
    QTRY_COMPARE(rawChanged.count(), 1);
    QCOMPARE(valueChanged.count(), 1);
    QCOMPARE(rawChanged.first().first(), QVariant(0.5f));
    params.sendValue("CAM_EV", 9, Params::number(0.5f));
    // Gives the unasked value time to arrive. The count staying at 1 shows that an equal value is
    // not announced without a reset.
    QTest::qWait(requestMs);
    QCOMPARE(rawChanged.count(), 1);
}

QTEST_MAIN(tst_KVXCameraParamIO)
#include "tst_KVXCameraParamIO.moc"
