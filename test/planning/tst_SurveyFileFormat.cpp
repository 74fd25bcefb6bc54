// The survey's objects in plan files: version 5 written and read back, versions 4, 3 and 2 read,
// refused versions and objects that leave the remembered survey settings alone, and presets that
// never move the area or the item's number.
#include "CameraSection.h"
#include "MissionControllerTestFixture.h"
#include "MissionSettingsItem.h"
#include "PlanItemTestFixture.h"
#include "SettingsFact.h"
#include "SurveyComplexItem.h"
#include "SurveyTestGeometry.h"

#include <QtCore/QJsonArray>
#include <QtCore/QSettings>
#include <QtTest/QtTest>

using namespace PlanItemTest;
using namespace SurveyTest;

namespace {

// Settings group that remembers survey parameters from one survey to the next. Tests clear it so
// that a value they read back can be traced to the file or to the test itself.
const QString group = QStringLiteral("Survey");
// South-west corner of the test areas. The metre sizes passed to polygonJson() are measured from
// here.
const QGeoCoordinate origin(47.2, 8.5);

QJsonArray polygonJson(double east, double north)
{
    const SpherePlane plane(origin);
    QJsonArray polygon;
    // The corners go counter-clockwise from the south-west one, and each is stored as an array of
    // latitude and then longitude.
    for (const QPointF& p : QList<QPointF> { { 0, 0 }, { east, 0 }, { east, north }, { 0, north } }) {
        const QGeoCoordinate c = plane.toGeo(p);
        polygon.append(QJsonArray { c.latitude(), c.longitude() });
    }
    return polygon;
}

// A version 3 survey of a 210 m by 100 m area with a manual grid.
QJsonObject legacyObject(int version = 3)
{
    // These versions keep angle, entry corner, spacing and altitude in a nested grid object, while
    // version 5 has angle and entryLocation at the top level. Tests that change them have to write
    // to the right place.
    QJsonObject grid {
        { "altitude", 60 },
        { "relativeAltitude", true },
        { "angle", 0 },
        { "spacing", 30 },
        { "entryLocation", 0 },
        { "turnAroundDistance", 0 },
    };
    // With manualGrid true the spacing and trigger distance are used as given and no camera object
    // is needed.
    return QJsonObject {
        { "version", version },
        { "type", "ComplexItem" },
        { "complexItemType", "survey" },
        { "polygon", polygonJson(210, 100) },
        { "grid", grid },
        { "cameraTriggerDistance", 20 },
        { "manualGrid", true },
        { "fixedValueIsAltitude", true },
        { "hoverAndCapture", false },
        { "refly90Degrees", false },
        { "cameraTriggerInTurnaround", true },
    };
}

QJsonObject legacyCamera()
{
    // Used when manualGrid is false. It holds both overlaps under their own keys and leaves out
    // imageSizeOverlap, which one test adds.
    return QJsonObject {
        { "groundResolution", 3 },
        { "imageFrontalOverlap", 70 },
        { "imageSideOverlap", 60 },
        { "sensorWidth", 13.2 },
        { "sensorHeight", 8.8 },
        { "resolutionWidth", 5472 },
        { "resolutionHeight", 3648 },
        { "focalLength", 8.8 },
        { "name", "Custom Camera" },
        { "orientationLandscape", true },
    };
}

} // namespace

// Most tests take a valid object, from _savedObject() for version 5 or legacyObject() for the
// older layouts, change one thing in it and load it into a new survey. The last two go through a
// MissionController instead. init() gives each row a cleared settings group and a new context.
class tst_SurveyFileFormat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void unsupportedVersions_data();
    void unsupportedVersions();
    void splitKeyByVersion_data();
    void splitKeyByVersion();
    void saveLoadRoundTrip();
    void legacyManualGrid();
    void legacyVersionTwoType();
    void legacyCameraMissing();
    void legacySizeOverlapWins();
    void legacyCameraNumbersOutOfRange_data();
    void legacyCameraNumbersOutOfRange();
    void refusedFileChangesNoSetting_data();
    void refusedFileChangesNoSetting();
    void entryLocationIsACorner_data();
    void entryLocationIsACorner();
    void presetKeepsAreaAndNumber();
    void controllerCreatesSurveyByName();
    void planMissionKeepsSurvey();

private:
    // A survey with nothing set by the test: its parameters come from the remembered settings, or
    // from the defaults after these are cleared.
    std::unique_ptr<SurveyComplexItem> _survey();
    // A version 5 object saved by a survey with settings of its own.
    QJsonObject _savedObject();

    std::unique_ptr<TestPlanContext> _context;
};

void tst_SurveyFileFormat::initTestCase()
{
    PlanItemTest::initProcess(QStringLiteral("TalvenkoSurveyFileTest"));
}

void tst_SurveyFileFormat::init()
{
    // Every warning fails but the terrain of the flight-path segments, which asks tile servers this
    // test has no network for.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!.*Network Not Available)")));
    installTerrainRecorder();
    // Writing a survey's parameters also stores them in the settings, so what the last row wrote
    // is removed before the next one.
    QSettings().remove(group);
    _context = std::make_unique<TestPlanContext>(autopilotPX4, mavTypeQuadrotor);
}

std::unique_ptr<SurveyComplexItem> tst_SurveyFileFormat::_survey()
{
    return std::make_unique<SurveyComplexItem>(_context.get(), false, QString());
}

QJsonObject tst_SurveyFileFormat::_savedObject()
{
    auto survey = _survey();
    survey->cameraCalc()->setCameraBrand(CameraCalc::canonicalManualCameraName());
    survey->turnAroundDistance()->setRawValue(0.0);
    survey->cameraCalc()->adjustedFootprintSide()->setRawValue(30.0);
    // This value, the two switches and the entry corner below are what saveLoadRoundTrip() looks
    // for after loading.
    survey->gridAngle()->setRawValue(12.5);
    survey->flyAlternateTransects()->setRawValue(true);
    survey->splitConcavePolygons()->setRawValue(true);
    // Two steps take the entry corner from 0 to 2.
    survey->rotateEntryPoint();
    survey->rotateEntryPoint();
    QString errorString;
    QJsonArray items;
    QJsonObject polygonHolder { { "polygon", polygonJson(210, 100) } };
    survey->surveyAreaPolygon()->readJson(polygonHolder, true, errorString);
    // The transects have to exist before save(), or the object would be written without the
    // mission items that the round trip compares.
    QCoreApplication::processEvents(); // the rebuild after an area change
    survey->save(items);
    return items.first().toObject();
}

void tst_SurveyFileFormat::unsupportedVersions_data()
{
    QTest::addColumn<int>("version");
    // The versions just outside the readable range of 2 to 5.
    QTest::newRow("1") << 1;
    QTest::newRow("6") << 6;
}

void tst_SurveyFileFormat::unsupportedVersions()
{
    QFETCH(int, version);
    QJsonObject object = _savedObject();
    // The rest of the object stays valid, so the refusal can only come from the version number.
    object["version"] = version;
    QString errorString;
    QVERIFY(!_survey()->load(object, 3, errorString));
    QCOMPARE(errorString, QStringLiteral("Survey items do not support version %1").arg(version));
}

void tst_SurveyFileFormat::splitKeyByVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("loads");
    // The key came into use with version 5: an object of version 4 may lack it, while one of
    // version 5 without it is refused.
    QTest::newRow("v4 without the key") << 4 << true;
    QTest::newRow("v5 without the key") << 5 << false;
}

void tst_SurveyFileFormat::splitKeyByVersion()
{
    QFETCH(int, version);
    QFETCH(bool, loads);
    QJsonObject object = _savedObject();
    object["version"] = version;
    object.remove("splitConcavePolygons");
    QString errorString;
    QCOMPARE(_survey()->load(object, 3, errorString), loads);
    // The error text has to agree with the return value: empty on success and set on refusal.
    QCOMPARE(errorString.isEmpty(), loads);
}

void tst_SurveyFileFormat::saveLoadRoundTrip()
{
    const QJsonObject object = _savedObject();
    QCOMPARE(object["version"].toInt(), 5);
    QCOMPARE(object["complexItemType"].toString(), QStringLiteral("survey"));
    QSettings().remove(group); // the loaded values must come from the file
    auto survey = _survey();
    QString errorString;
    QVERIFY2(survey->load(object, 7, errorString), qPrintable(errorString));
    // The second argument of load() becomes the item's sequence number, whatever number it was
    // saved with.
    QCOMPARE(survey->sequenceNumber(), 7);
    QCOMPARE(survey->gridAngle()->rawValue().toDouble(), 12.5);
    QCOMPARE(survey->flyAlternateTransects()->rawValue().toBool(), true);
    QCOMPARE(survey->splitConcavePolygons()->rawValue().toBool(), true);
    QCOMPARE(survey->entryLocation(), 2);
    QCOMPARE(survey->surveyAreaPolygon()->count(), 4);
    // The stored mission items are kept as they are and no transects are generated from the area.
    // Code that reads transects() has to allow for an empty list after loading.
    QVERIFY(survey->missionItemsFromFile());
    QVERIFY(survey->transects().isEmpty());

    QJsonArray again;
    survey->save(again);
    // The coordinates must come through loading and saving unchanged, without drifting through
    // rounding.
    QCOMPARE(again.first().toObject()["polygon"], object["polygon"]);
    // The stored items come back as they were, numbered from the item's new place.
    const QJsonArray savedItems = again.first().toObject()["TransectStyleComplexItem"].toObject()["Items"].toArray();
    const QJsonArray fileItems = object["TransectStyleComplexItem"].toObject()["Items"].toArray();
    // Without this check two empty arrays would pass the comparison below.
    QVERIFY(!fileItems.isEmpty());
    QCOMPARE(savedItems.count(), fileItems.count());
    for (qsizetype i = 0; i < fileItems.count(); i++) {
        // Command and parameters are compared but not the whole item, because the sequence numbers
        // follow the item's new position.
        QCOMPARE(savedItems[i].toObject()["params"], fileItems[i].toObject()["params"]);
        QCOMPARE(savedItems[i].toObject()["command"], fileItems[i].toObject()["command"]);
    }

    // The first parameter change makes the stored items out of date, so they are dropped and the
    // transects are generated from the area at once.
    survey->gridAngle()->setRawValue(20.0);
    QVERIFY(!survey->missionItemsFromFile());
    QVERIFY(!survey->transects().isEmpty());
}

void tst_SurveyFileFormat::legacyManualGrid()
{
    QJsonObject object = legacyObject();
    QJsonObject grid = object["grid"].toObject();
    // With the key gone from the grid the corner becomes 1, not the 0 a new survey starts with.
    grid.remove("entryLocation");
    object["grid"] = grid;
    auto survey = _survey();
    QString errorString;
    QVERIFY2(survey->load(object, 4, errorString), qPrintable(errorString));
    QCOMPARE(survey->entryLocation(), 1);
    QVERIFY(survey->cameraCalc()->isManualCamera());
    // The old keys end up in the camera calculator: the grid's spacing of 30 as side footprint,
    // cameraTriggerDistance of 20 as frontal footprint and the altitude of 60 as distance to the
    // surface.
    QCOMPARE(survey->cameraCalc()->adjustedFootprintSide()->rawValue().toDouble(), 30.0);
    QCOMPARE(survey->cameraCalc()->adjustedFootprintFrontal()->rawValue().toDouble(), 20.0);
    QCOMPARE(survey->cameraCalc()->distanceToSurface()->rawValue().toDouble(), 60.0);
    // No items are stored in these versions: the pattern is generated (entry 1: from the east).
    QCOMPARE(survey->transects().count(), 7);
    QVERIFY(!survey->missionItemsFromFile());
}

void tst_SurveyFileFormat::legacyVersionTwoType()
{
    QJsonObject object = legacyObject(2);
    // Version 2 names the survey in type itself and has no complexItemType, so the loader must
    // accept it without that key.
    object["type"] = "survey";
    object.remove("complexItemType");
    QString errorString;
    QVERIFY2(_survey()->load(object, 4, errorString), qPrintable(errorString));
}

void tst_SurveyFileFormat::legacyCameraMissing()
{
    QJsonObject object = legacyObject();
    // Without a manual grid the spacing has to be worked out from a camera, and this object has
    // none.
    object["manualGrid"] = false;
    QString errorString;
    QVERIFY(!_survey()->load(object, 4, errorString));
    QCOMPARE(errorString, QStringLiteral("manualGrid = false but camera object is missing"));
}

void tst_SurveyFileFormat::legacySizeOverlapWins()
{
    QJsonObject object = legacyObject();
    object["manualGrid"] = false;
    QJsonObject camera = legacyCamera();
    // Both keys are present now: imageSizeOverlap with 50 and imageSideOverlap with 60. The first
    // decides the side overlap, and the frontal overlap stays at 70.
    camera["imageSizeOverlap"] = 50;
    object["camera"] = camera;
    auto survey = _survey();
    QString errorString;
    QVERIFY2(survey->load(object, 4, errorString), qPrintable(errorString));
    QCOMPARE(survey->cameraCalc()->sideOverlap()->rawValue().toInt(), 50);
    QCOMPARE(survey->cameraCalc()->frontalOverlap()->rawValue().toInt(), 70);
    QCOMPARE(survey->cameraCalc()->fixedOrientation()->rawValue().toBool(), false);
}

void tst_SurveyFileFormat::legacyCameraNumbersOutOfRange_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("value");
    // Converting a double that no int can hold is undefined behaviour in C++, so the range has to
    // be checked before the conversion. The rows cover too large, infinite, not a number and too
    // small.
    QTest::newRow("frontal overlap beyond an int") << "imageFrontalOverlap" << 1e300;
    QTest::newRow("side overlap infinite") << "imageSideOverlap" << qInf();
    QTest::newRow("width not a number") << "resolutionWidth" << qQNaN();
    QTest::newRow("height below an int") << "resolutionHeight" << -1e300;
}

// The legacy camera's counts are kept as int: a value no int holds is the file's error.
void tst_SurveyFileFormat::legacyCameraNumbersOutOfRange()
{
    QFETCH(QString, key);
    QFETCH(double, value);
    QJsonObject object = legacyObject();
    object["manualGrid"] = false;
    QJsonObject camera = legacyCamera();
    camera[key] = value;
    object["camera"] = camera;
    auto survey = _survey();
    // Remembered to show that the refused load leaves the camera as it was.
    const int width = survey->cameraCalc()->imageWidth()->rawValue().toInt();
    QString errorString;
    QVERIFY(!survey->load(object, 4, errorString));
    // The message starts with the key from the file, so the user can see which number is wrong.
    QVERIFY2(errorString.startsWith(key + QStringLiteral(" value out of range: ")), qPrintable(errorString));
    QCOMPARE(survey->cameraCalc()->imageWidth()->rawValue().toInt(), width);
}

void tst_SurveyFileFormat::refusedFileChangesNoSetting_data()
{
    QTest::addColumn<QJsonObject>("object");
    QTest::addColumn<QString>("error"); // empty: any error
    QJsonObject current = _savedObject();
    // An angle of 77 marks the file's values. The test sets 33 on the survey first, so a 77
    // afterwards would show that part of a refused file was applied.
    current["angle"] = 77;
    current.remove("splitConcavePolygons");
    QTest::newRow("v5 without split") << current << QString();
    QJsonObject badPolygon = _savedObject();
    badPolygon["angle"] = 77;
    // A single vertex whose latitude is text.
    badPolygon["polygon"] = QJsonArray { QJsonArray { "x", 1 } };
    QTest::newRow("v5 bad polygon") << badPolygon << QString();
    QJsonObject legacy = legacyObject();
    QJsonObject grid = legacy["grid"].toObject();
    // In the old layout the marker angle belongs inside the grid object.
    grid["angle"] = 77;
    legacy["grid"] = grid;
    legacy["manualGrid"] = false;
    QJsonObject camera = legacyCamera();
    // The camera is there but incomplete, so the error turns up only after the grid has been found
    // valid. Even then the angle must not have been taken over.
    camera.remove("focalLength");
    legacy["camera"] = camera;
    QTest::newRow("v3 camera without focal length") << legacy << QString();
    QJsonObject mixedMode = _savedObject();
    mixedMode["angle"] = 77;
    QJsonObject transect = mixedMode["TransectStyleComplexItem"].toObject();
    QJsonObject calc = transect["CameraCalc"].toObject();
    calc["DistanceMode"] = 0; // the mission-wide "mixed", which no pattern flies
    // A second marker: the test also compares the spacing with its value before the load.
    calc["AdjustedFootprintSide"] = 12;
    transect["CameraCalc"] = calc;
    mixedMode["TransectStyleComplexItem"] = transect;
    QTest::newRow("v5 mixed distance mode") << mixedMode << QString();
    // Below the settings' minimum of 0: a negative turnaround would count for the triggers but
    // never be flown.
    const auto withTransect = [this](const QJsonObject& values, int distanceMode) {
        // Starts from a valid object and writes the given values into the nested transect object.
        // Qt's JSON objects are copied by value, so each changed inner object has to be put back
        // into its parent.
        QJsonObject object = _savedObject();
        object["angle"] = 77;
        QJsonObject transect = object["TransectStyleComplexItem"].toObject();
        for (auto value = values.begin(); value != values.end(); ++value) {
            transect[value.key()] = value.value();
        }
        QJsonObject calc = transect["CameraCalc"].toObject();
        calc["DistanceMode"] = distanceMode;
        transect["CameraCalc"] = calc;
        object["TransectStyleComplexItem"] = transect;
        return object;
    };
    // Valid terrain values. Each of the two rows built from them makes a single one negative, so
    // the expected message can name only that key.
    const QJsonObject terrain { { "TerrainAdjustTolerance", 10 }, { "TerrainAdjustMaxClimbRate", 0 },
        { "TerrainAdjustMaxDescentRate", 0 } };
    QTest::newRow("v5 negative turnaround")
        << withTransect({ { "TurnAroundDistance", -5 } }, 1) << QStringLiteral("Invalid TurnAroundDistance: -5");
    QJsonObject climb = terrain;
    climb["TerrainAdjustMaxClimbRate"] = -2;
    QTest::newRow("v5 negative terrain climb rate")
        << withTransect(climb, 3) << QStringLiteral("Invalid TerrainAdjustMaxClimbRate: -2");
    QJsonObject tolerance = terrain;
    tolerance["TerrainAdjustTolerance"] = -0.5;
    QTest::newRow("v5 negative terrain tolerance")
        << withTransect(tolerance, 3) << QStringLiteral("Invalid TerrainAdjustTolerance: -0.5");
}

void tst_SurveyFileFormat::refusedFileChangesNoSetting()
{
    QFETCH(QJsonObject, object);
    QFETCH(QString, error);
    QSettings().remove(group);
    auto survey = _survey();
    // Written to the survey and so also remembered in the settings. The last check of this test
    // reads it back through a new survey.
    survey->gridAngle()->setRawValue(33.0);
    survey->hoverAndCapture()->setRawValue(false);
    const double spacing = survey->cameraCalc()->adjustedFootprintSide()->rawValue().toDouble();
    QString errorString;
    QVERIFY(!survey->load(object, 4, errorString));
    QVERIFY(!errorString.isEmpty());
    // Rows without an expected text accept any message, but an empty one has failed already.
    if (!error.isEmpty()) {
        QVERIFY2(errorString.contains(error), qPrintable(errorString));
    }
    QCOMPARE(survey->gridAngle()->rawValue().toDouble(), 33.0);
    // Loading has to check everything before it changes anything, so the spacing must be the one
    // from before the call.
    QCOMPARE(survey->cameraCalc()->adjustedFootprintSide()->rawValue().toDouble(), spacing);
    // The next survey is seeded from the settings, which the refused file left alone.
    QCOMPARE(_survey()->gridAngle()->rawValue().toDouble(), 33.0);
}

void tst_SurveyFileFormat::entryLocationIsACorner_data()
{
    QTest::addColumn<QJsonObject>("object");
    QTest::addColumn<QString>("error");
    // Takes a double so that rows can store numbers that are not whole or that no int can hold.
    auto current = [this](double entryLocation) {
        QJsonObject object = _savedObject();
        object["entryLocation"] = entryLocation;
        return object;
    };
    auto legacy = [](double entryLocation) {
        QJsonObject object = legacyObject();
        QJsonObject grid = object["grid"].toObject();
        grid["entryLocation"] = entryLocation;
        object["grid"] = grid;
        return object;
    };
    // The corners are numbered 0 to 3, so 3 is the last one accepted, and 4, 7 and -1 are refused.
    QTest::newRow("v5 last corner") << current(3) << QString();
    QTest::newRow("v5 beyond the corners") << current(7) << QStringLiteral("Invalid entryLocation: 7");
    QTest::newRow("v5 negative") << current(-1) << QStringLiteral("Invalid entryLocation: -1");
    // Must be refused, not rounded to corner 1 or 2.
    QTest::newRow("v5 not whole") << current(1.5) << QStringLiteral("Invalid entryLocation: 1.5");
    QTest::newRow("v5 beyond an int") << current(1e300) << QStringLiteral("Invalid entryLocation: 1e+300");
    QTest::newRow("v3 last corner") << legacy(3) << QString();
    // The old layout keeps the corner inside the grid object but has the same limits and gives the
    // same message.
    QTest::newRow("v3 beyond the corners") << legacy(4) << QStringLiteral("Invalid entryLocation: 4");
}

// A corner the file names is one "Rotate Entry Point" comes round to; any other number is refused
// before the item changes.
void tst_SurveyFileFormat::entryLocationIsACorner()
{
    QFETCH(QJsonObject, object);
    QFETCH(QString, error);
    auto survey = _survey();
    QString errorString;
    QCOMPARE(survey->load(object, 4, errorString), error.isEmpty());
    QCOMPARE(errorString, error);
    if (!error.isEmpty()) {
        // A refused file leaves the new survey untouched: still corner 0 and an area without
        // vertices.
        QCOMPARE(survey->entryLocation(), 0);
        QCOMPARE(survey->surveyAreaPolygon()->count(), 0);
        return;
    }
    QCOMPARE(survey->entryLocation(), 3);
    // One step on from the last corner wraps round to 0.
    survey->rotateEntryPoint();
    QCOMPARE(survey->entryLocation(), 0);
}

void tst_SurveyFileFormat::presetKeepsAreaAndNumber()
{
    auto source = _survey();
    source->gridAngle()->setRawValue(45.0);
    // A preset is stored by name outside the survey, so another survey can load it below.
    source->savePreset(QStringLiteral("steep"));

    auto survey = _survey();
    survey->setSequenceNumber(9);
    QString errorString;
    QJsonObject polygonHolder { { "polygon", polygonJson(120, 80) } };
    QVERIFY(survey->surveyAreaPolygon()->readJson(polygonHolder, true, errorString));
    const QList<QGeoCoordinate> area = survey->surveyAreaPolygon()->pathCoordinates();
    // The 45 set on the source is remembered and would seed this survey as well. Setting 0 first
    // means that a 45 after loading must come from the preset.
    survey->gridAngle()->setRawValue(0.0);
    survey->loadPreset(QStringLiteral("steep"));
    QCOMPARE(survey->gridAngle()->rawValue().toDouble(), 45.0);
    QCOMPARE(survey->sequenceNumber(), 9);
    // A preset carries parameters only. Taking over the area or the number would move a survey the
    // user has already placed in a plan.
    QCOMPARE(survey->surveyAreaPolygon()->pathCoordinates(), area);
    QVERIFY(!survey->transects().isEmpty());
    // The preset outlives both surveys, so it is removed here and later tests do not find it.
    survey->deletePreset(QStringLiteral("steep"));
}

void tst_SurveyFileFormat::controllerCreatesSurveyByName()
{
    ControllerContext context(autopilotPX4, mavTypeQuadrotor);
    MissionController controller(&context, false);
    // The context needs a pointer back to its controller, which can be set only once the
    // controller exists, and it is set before start().
    context.controller = &controller;
    controller.start();

    auto* const survey = qobject_cast<SurveyComplexItem*>(
        controller.insertComplexMissionItem(QStringLiteral("Survey"), origin, -1, true));
    QVERIFY(survey);
    // A photo pattern puts the camera in survey mode (2) from the start of the mission.
    CameraSection* const cameraSection = controller.settingsItem()->cameraSection();
    // The mode is asked for just where the vehicle's camera section supports one. The test follows
    // the context's answer instead of assuming it.
    QCOMPARE(cameraSection->specifyCameraMode(), cameraSection->cameraModeSupported());
    if (cameraSection->cameraModeSupported()) {
        QCOMPARE(cameraSection->cameraMode()->rawValue().toInt(), 2);
    }
    // The survey is numbered right after the settings item, which can take up more than one number
    // itself.
    QCOMPARE(survey->sequenceNumber(), controller.settingsItem()->lastSequenceNumber() + 1);
    QVERIFY(survey->wizardMode());
    // The settings item and the survey.
    QCOMPARE(controller.visualItems()->count(), 2);
    // Drawing the area ends the wizard.
    QJsonObject polygonHolder { { "polygon", polygonJson(210, 100) } };
    QString errorString;
    QVERIFY(survey->surveyAreaPolygon()->readJson(polygonHolder, true, errorString));
    QVERIFY(!survey->wizardMode());

    // init() makes unexpected warnings fail the test, so this one has to be announced before the
    // call that causes it.
    QTest::ignoreMessage(QtWarningMsg, "Internal error: Unknown complex item: \"Spiral\"");
    QVERIFY(!controller.insertComplexMissionItem(QStringLiteral("Spiral"), origin, -1, true));
    // An unknown name gives null and adds nothing to the mission.
    QCOMPARE(controller.visualItems()->count(), 2);
}

void tst_SurveyFileFormat::planMissionKeepsSurvey()
{
    ControllerContext context(autopilotPX4, mavTypeQuadrotor);
    MissionController controller(&context, false);
    context.controller = &controller;
    controller.start();
    auto* const survey = qobject_cast<SurveyComplexItem*>(
        controller.insertComplexMissionItem(QStringLiteral("Survey"), origin, -1, true));
    survey->cameraCalc()->setCameraBrand(CameraCalc::canonicalManualCameraName());
    survey->cameraCalc()->adjustedFootprintSide()->setRawValue(30.0);
    QJsonObject polygonHolder { { "polygon", polygonJson(210, 100) } };
    QString errorString;
    QVERIFY(survey->surveyAreaPolygon()->readJson(polygonHolder, true, errorString));
    QCoreApplication::processEvents(); // the rebuild after an area change
    // The waypoint, 300 m north of the origin, lands behind the survey. Its number therefore
    // depends on how many items the survey takes up.
    controller.insertSimpleMissionItem(origin.atDistanceAndAzimuth(300, 0), -1);
    const int waypointNumber = survey->lastSequenceNumber() + 1;
    QJsonObject mission;
    controller.save(mission);

    // A second controller with its own context, so nothing it shows can be left over from the
    // first one.
    ControllerContext otherContext(autopilotPX4, mavTypeQuadrotor);
    MissionController other(&otherContext, false);
    otherContext.controller = &other;
    other.start();
    QVERIFY2(other.load(mission, errorString), qPrintable(errorString));
    // Settings item, survey and waypoint, in that order.
    QCOMPARE(other.visualItems()->count(), 3);
    auto* const loaded = other.visualItems()->objectAt<SurveyComplexItem*>(1);
    QVERIFY(loaded);
    QCOMPARE(loaded->surveyAreaPolygon()->count(), 4);
    QCOMPARE(loaded->lastSequenceNumber(), survey->lastSequenceNumber());
    // If the loaded survey took up a different number of items, the waypoint after it would be
    // numbered differently from the one in the first controller.
    QCOMPARE(other.visualItems()->objectAt<VisualMissionItem*>(2)->sequenceNumber(), waypointNumber);
}

QTEST_GUILESS_MAIN(tst_SurveyFileFormat)
#include "tst_SurveyFileFormat.moc"
