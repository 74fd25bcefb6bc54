// The camera calculator: the footprints and spacing it computes for the custom and known cameras,
// what the manual camera leaves alone, the distance mode it keeps, and its JSON section (versions
// 0 to 2, the deprecated camera names, refused sections that change nothing). The known cameras
// come from a two-camera list of the test's own, offered by a vehicle linked to the scripted test
// vehicle (the offline-editing vehicle has no camera manager, so it offers none).
#include "CameraCalc.h"
#include "CameraMetaData.h"
#include "PlanItemTestFixture.h"
#include "SettingsFact.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>

using namespace PlanItemTest;

namespace {

// Calculators remember their values under this settings group, so a new one starts from what an
// earlier one left unless the group is removed first.
const QString group = QStringLiteral("CameraCalcTest");
// These names have to match canonicalName and deprecatedTranslatedName in the list below, since
// the tests look cameras up by them.
const QString fixedCamera = QStringLiteral("Skylens Fixed 12");
const QString renamedCamera = QStringLiteral("Orbis Mapper 20");
const QString renamedCameraOldName = QStringLiteral("Orbis Cartographe 20");

// The two cameras differ in each optics value the tests read: the first is portrait, fixed and has
// a 1.5 s interval, the second is landscape and can turn. Only the second has an old name that
// differs from its current one. The brand list test relies on their order.
const char* const cameraList = R"({
    "fileType": "CameraMetaData", "version": 1,
    "cameraMetaData": [
        { "canonicalName": "Skylens Fixed 12", "brand": "Skylens", "model": "Fixed 12",
          "sensorWidth": 13.2, "sensorHeight": 8.8, "imageWidth": 4000, "imageHeight": 3000,
          "focalLength": 8.8, "landscape": false, "fixedOrientation": true, "minTriggerInterval": 1.5,
          "deprecatedTranslatedName": "Skylens Fixed 12" },
        { "canonicalName": "Orbis Mapper 20", "brand": "Orbis", "model": "Mapper 20",
          "sensorWidth": 23.5, "sensorHeight": 15.6, "imageWidth": 6000, "imageHeight": 4000,
          "focalLength": 20, "landscape": true, "fixedOrientation": false, "minTriggerInterval": 0.8,
          "deprecatedTranslatedName": "Orbis Cartographe 20" }
    ]
})";

double raw(const Fact* fact)
{
    return fact->rawValue().toDouble();
}

// Every value a section can set, to show that a refused one set none.
QVariantList snapshot(const CameraCalc& calc)
{
    // The order of the values is fixed, so two snapshots can be compared as whole lists. The
    // distance mode is added by hand because it is a plain number and not a Fact.
    QVariantList values;
    for (const Fact* fact :
        { calc.cameraName(), calc.valueSetIsDistance(), calc.distanceToSurface(), calc.imageDensity(),
            calc.frontalOverlap(), calc.sideOverlap(), calc.adjustedFootprintSide(), calc.adjustedFootprintFrontal(),
            calc.sensorWidth(), calc.sensorHeight(), calc.imageWidth(), calc.imageHeight(), calc.focalLength(),
            calc.landscape(), calc.fixedOrientation(), calc.minTriggerInterval() }) {
        values << fact->rawValue();
    }
    values << calc.distanceMode();
    return values;
}

// The stored results deliberately disagree with the optics. 80 m with 10 mm over 5000 px at 8 mm
// gives 2 cm/px, not 2.5, and the overlaps then give spacings of 40 m and 18.75 m, not 30 and 20.
// A test can therefore tell stored values from calculated ones.
QJsonObject customSection()
{
    return QJsonObject {
        { "version", 2 },
        { "CameraName", "Custom Camera" },
        { "AdjustedFootprintSide", 30.0 },
        { "AdjustedFootprintFrontal", 20.0 },
        { "DistanceToSurface", 80.0 },
        { "DistanceMode", 1 },
        { "ValueSetIsDistance", true },
        { "ImageDensity", 2.5 },
        { "FrontalOverlap", 75.0 },
        { "SideOverlap", 60.0 },
        { "SensorWidth", 10.0 },
        { "SensorHeight", 7.5 },
        { "ImageWidth", 5000 },
        { "ImageHeight", 3750 },
        { "FocalLength", 8.0 },
        { "Landscape", true },
        { "FixedOrientation", false },
        { "MinTriggerInterval", 2.0 },
    };
}

// The plan of a connected vehicle, whose camera manager offers the known cameras.
class LinkedPlanContext : public PlanItemContext
{
public:
    explicit LinkedPlanContext(Vehicle* vehicle)
        : _vehicle(vehicle)
    {
    }

    Vehicle* controllerVehicle() const override { return _vehicle; }
    Vehicle* managerVehicle() const override { return _vehicle; }
    QGeoCoordinate plannedHomePosition() const override { return QGeoCoordinate(); }
    int globalAltitudeModeDefault() const override { return globalAltitudeMode; }

    // Public so that a test can change it before it builds a calculator.
    int globalAltitudeMode = PlanAltitudeMode::Relative;

private:
    // Not owned: the vehicle belongs to the link set-up and outlives each test's context.
    Vehicle* const _vehicle;
};

} // namespace

// All test functions share one linked vehicle and one camera list, while init gives each of them,
// and each data row, a new context and empty settings. Calculators are made through _calc, so
// those of one function share the settings group and can inherit values from each other.
class tst_CameraCalc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void newCalculatorIsManual();
    void customCameraDefaults();
    void portraitSwapsFootprints();
    void densityGivesDistance();
    void zeroDensityChangesNothing();
    void unusableValuesRefused_data();
    void unusableValuesRefused();
    void knownCameraCopiesOptics();
    void brandAndModelLists();
    void distanceModeIsKept_data();
    void distanceModeIsKept();
    void absoluteModeKeptAtConstruction();
    void load_data();
    void load();
    void normalLoadTakesStoredValues();
    void presetLoadRecalculates();
    void manualSectionSavesNoOptics();
    void savedSectionLoadsBack();
    void refusedSectionChangesNothing_data();
    void refusedSectionChangesNothing();
    void legacySurveyCameraName();

private:
    // Builds a calculator on the current context; it picks up whatever the settings group holds at
    // that moment.
    std::unique_ptr<CameraCalc> _calc();
    void _chooseCustom(CameraCalc& calc);

    QTemporaryDir _dir;
    TestVehicle _testVehicle;
    VehicleTest::Links _links;
    Vehicle* _vehicle = nullptr;
    std::unique_ptr<LinkedPlanContext> _context;
};

void tst_CameraCalc::initTestCase()
{
    PlanItemTest::initProcess(QStringLiteral("TalvenkoCameraCalcTest"));
    QFile file(_dir.filePath(QStringLiteral("cameras.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(cameraList);
    file.close();
    // The file is closed by now, so its text is on disk, and the source is set before the vehicle
    // is linked, so that the vehicle's camera list is taken from it.
    CameraMetaData::setListSource(file.fileName());
    _vehicle = VehicleTest::linkVehicle(_testVehicle, _links);
    QVERIFY(_vehicle);
    _testVehicle.startHeartbeats(1000);
    // Stops here if the list was not read, rather than letting the known camera tests fail later
    // for a less obvious reason.
    QCOMPARE(_vehicle->staticCameraList().count(), 2);
}

// The context goes first because it points to the vehicle, and the heartbeats stop before the
// links they travel over are cleared.
void tst_CameraCalc::cleanupTestCase()
{
    _context.reset();
    _testVehicle.stopHeartbeats();
    _links.clear();
}

void tst_CameraCalc::init()
{
    // The pattern matches any warning with at least one character. Qt forgets it after each test
    // function, so it has to be set again here.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    // Without this the camera chosen by one test would be the starting camera of the next.
    QSettings().remove(group);
    _context = std::make_unique<LinkedPlanContext>(_vehicle);
}

std::unique_ptr<CameraCalc> tst_CameraCalc::_calc()
{
    return std::make_unique<CameraCalc>(_context.get(), group);
}

void tst_CameraCalc::_chooseCustom(CameraCalc& calc)
{
    // The custom camera is chosen as if it were a brand, by its translated name. A failed check
    // below is recorded but returns from this helper alone, not from the calling test.
    calc.setCameraBrand(calc.xlatCustomCameraName());
    QVERIFY(calc.isCustomCamera());
}

void tst_CameraCalc::newCalculatorIsManual()
{
    auto calc = _calc();
    QVERIFY(calc->isManualCamera());
    QVERIFY(!calc->isCustomCamera());
    QVERIFY(!calc->dirty());
    QCOMPARE(raw(calc->adjustedFootprintSide()), 25.0);
    QCOMPARE(raw(calc->adjustedFootprintFrontal()), 25.0);
    QCOMPARE(raw(calc->minTriggerInterval()), 0.0);
    QCOMPARE(calc->fixedOrientation()->rawValue().toBool(), false);
    QCOMPARE(calc->cameraBrand(), calc->xlatManualCameraName());

    // Nothing is calculated for the manual camera: the footprints are typed.
    calc->distanceToSurface()->setRawValue(120.0);
    QCOMPARE(raw(calc->adjustedFootprintSide()), 25.0);
    QCOMPARE(raw(calc->imageDensity()), 1.2);
    QVERIFY(calc->dirty());
}

void tst_CameraCalc::customCameraDefaults()
{
    auto calc = _calc();
    QSignalSpy sideSpy(calc.get(), &CameraCalc::imageFootprintSideChanged);
    _chooseCustom(*calc);
    QVERIFY(!sideSpy.isEmpty());
    QVERIFY(qAbs(raw(calc->imageDensity()) - 1.7139) < 0.005);
    QVERIFY(qAbs(calc->imageFootprintSide() - 68.56) < 0.005);
    QVERIFY(qAbs(calc->imageFootprintFrontal() - 51.42) < 0.005);
    QVERIFY(qAbs(raw(calc->adjustedFootprintSide()) - 20.57) < 0.005);
    QVERIFY(qAbs(raw(calc->adjustedFootprintFrontal()) - 15.42) < 0.005);
}

void tst_CameraCalc::portraitSwapsFootprints()
{
    auto calc = _calc();
    _chooseCustom(*calc);
    // Turning the camera swaps which image side lies across the track; the 30 % left by the
    // overlap now applies to 51.42 m at the side and 68.56 m in front.
    calc->landscape()->setRawValue(false);
    QVERIFY(qAbs(calc->imageFootprintSide() - 51.42) < 0.005);
    QVERIFY(qAbs(calc->imageFootprintFrontal() - 68.56) < 0.005);
    QVERIFY(qAbs(raw(calc->adjustedFootprintSide()) - 15.42) < 0.005);
    QVERIFY(qAbs(raw(calc->adjustedFootprintFrontal()) - 20.57) < 0.005);
}

void tst_CameraCalc::densityGivesDistance()
{
    auto calc = _calc();
    _chooseCustom(*calc);
    // Makes the resolution the input and the distance the result. It has to be set first, or the
    // density would be the calculated side. 2 cm/px then needs 2 * 4000 * 4.5 / 617 = 58.35 m, and
    // 4000 px cover 80 m.
    calc->valueSetIsDistance()->setRawValue(false);
    calc->imageDensity()->setRawValue(2.0);
    QVERIFY(qAbs(raw(calc->distanceToSurface()) - 58.35) < 0.005);
    QVERIFY(qAbs(calc->imageFootprintSide() - 80.0) < 0.005);
}

void tst_CameraCalc::zeroDensityChangesNothing()
{
    auto calc = _calc();
    _chooseCustom(*calc);
    calc->valueSetIsDistance()->setRawValue(false);
    const double distance = raw(calc->distanceToSurface());
    const double side = raw(calc->adjustedFootprintSide());
    QSignalSpy sideSpy(calc.get(), &CameraCalc::imageFootprintSideChanged);
    // A distance calculated from 0 cm/px would be 0 m with empty footprints, so the old distance
    // and spacing have to stay and no footprint signal may go out.
    calc->imageDensity()->setRawValue(0.0);
    QCOMPARE(raw(calc->distanceToSurface()), distance);
    QCOMPARE(raw(calc->adjustedFootprintSide()), side);
    QVERIFY(sideSpy.isEmpty());

    // The refused zero leaves the calculation working: 1.5 cm/px gives 43.76 m, and 4000 px at
    // that resolution cover 60 m.
    calc->imageDensity()->setRawValue(1.5);
    QVERIFY(qAbs(raw(calc->distanceToSurface()) - 1.5 * 4000 * 4.5 / 617) < 0.005);
    QVERIFY(qAbs(calc->imageFootprintSide() - 60.0) < 0.005);
}

void tst_CameraCalc::unusableValuesRefused_data()
{
    // The text is the name of a CameraCalc property, which the test looks up at run time, so it
    // has to be spelled exactly like the property.
    QTest::addColumn<QString>("fact");
    QTest::addColumn<bool>("manual"); // the manual camera: the spacings are typed
    QTest::addColumn<double>("value");

    const double nan = std::nan("");
    QTest::newRow("side overlap NaN") << "sideOverlap" << false << nan;
    QTest::newRow("side overlap above 100 %") << "sideOverlap" << false << 120.0;
    QTest::newRow("frontal overlap NaN") << "frontalOverlap" << false << nan;
    QTest::newRow("frontal overlap negative") << "frontalOverlap" << false << -5.0;
    QTest::newRow("resolution NaN") << "imageDensity" << false << nan;
    QTest::newRow("resolution 0") << "imageDensity" << false << 0.0;
    QTest::newRow("distance NaN") << "distanceToSurface" << false << nan;
    QTest::newRow("typed spacing NaN") << "adjustedFootprintSide" << true << nan;
    QTest::newRow("typed spacing negative") << "adjustedFootprintSide" << true << -3.0;
    QTest::newRow("typed photo distance infinite")
        << "adjustedFootprintFrontal" << true << std::numeric_limits<double>::infinity();
}

void tst_CameraCalc::unusableValuesRefused()
{
    QFETCH(QString, fact);
    QFETCH(bool, manual);
    QFETCH(double, value);

    // Collects the messages shown to the user. It exists before the calculator, so the count of
    // one further down also shows that the set-up raised none.
    VehicleTestBackend backend;
    auto calc = _calc();
    if (!manual) {
        _chooseCustom(*calc);
        // The resolution is the value set, the distance follows from it.
        calc->valueSetIsDistance()->setRawValue(fact != "imageDensity");
    }
    // A name in the table that is no property gives a null pointer, which the next line catches.
    Fact* const target = calc->property(fact.toLatin1().constData()).value<Fact*>();
    QVERIFY(target);
    const double before = raw(target);
    const double side = raw(calc->adjustedFootprintSide());
    const double frontal = raw(calc->adjustedFootprintFrontal());
    target->setRawValue(value);
    // The last good value stays, and so does everything calculated from it.
    QCOMPARE(raw(target), before);
    QCOMPARE(raw(calc->adjustedFootprintSide()), side);
    QCOMPARE(raw(calc->adjustedFootprintFrontal()), frontal);
    QVERIFY(std::isfinite(calc->imageFootprintSide()));
    // One refused value gives one message, not a further one for each value that depends on it.
    QCOMPARE(backend.messages.count(), 1);
    QVERIFY2(backend.messages.first().endsWith(QStringLiteral(" is kept.")), qPrintable(backend.messages.first()));
    // A good value is taken.
    target->setRawValue(fact.contains("Overlap") ? 50.0 : 7.0);
    // 50 is a usable overlap in per cent and 7 a usable distance, resolution or spacing. The
    // message count stays at one, so the good value was taken silently.
    QCOMPARE(raw(target), fact.contains("Overlap") ? 50.0 : 7.0);
    QCOMPARE(backend.messages.count(), 1);
}

void tst_CameraCalc::knownCameraCopiesOptics()
{
    auto calc = _calc();
    // Choosing a brand also chooses a model, here the brand's single one, and that fills in the
    // full camera name.
    calc->setCameraBrand(QStringLiteral("Skylens"));
    QCOMPARE(calc->cameraName()->rawValue().toString(), fixedCamera);
    QVERIFY(!calc->isCustomCamera() && !calc->isManualCamera());
    QCOMPARE(raw(calc->sensorWidth()), 13.2);
    QCOMPARE(raw(calc->focalLength()), 8.8);
    QCOMPARE(calc->landscape()->rawValue().toBool(), false);
    QCOMPARE(calc->fixedOrientation()->rawValue().toBool(), true);
    QCOMPARE(raw(calc->minTriggerInterval()), 1.5);
    // 50 m, 13.2 mm over 4000 px at 8.8 mm: 1.875 cm/px; portrait puts the 3000 px across.
    QVERIFY(qAbs(raw(calc->imageDensity()) - 1.875) < 0.005);
    // 3000 px at 1.875 cm/px are 56.25 m; in landscape the 4000 px would give 75 m.
    QVERIFY(qAbs(calc->imageFootprintSide() - 56.25) < 0.005);

    // The custom camera starts from the known camera's optics but can turn.
    _chooseCustom(*calc);
    // The fixed orientation and the 1.5 s interval belong to the known camera and are dropped,
    // while its sensor size is carried over.
    QCOMPARE(calc->fixedOrientation()->rawValue().toBool(), false);
    QCOMPARE(raw(calc->minTriggerInterval()), 0.0);
    QCOMPARE(raw(calc->sensorWidth()), 13.2);
}

void tst_CameraCalc::brandAndModelLists()
{
    auto calc = _calc();
    // The manual and custom entries come first, then the brands in the order of the camera list,
    // which is not alphabetical.
    QCOMPARE(calc->cameraBrandList(),
        QStringList({ calc->xlatManualCameraName(), calc->xlatCustomCameraName(), QStringLiteral("Skylens"),
            QStringLiteral("Orbis") }));
    calc->setCameraBrand(QStringLiteral("Orbis"));
    QCOMPARE(calc->cameraModelList(), QStringList({ QStringLiteral("Mapper 20") }));
    QCOMPARE(calc->cameraModel(), QStringLiteral("Mapper 20"));
    QCOMPARE(calc->cameraName()->rawValue().toString(), renamedCamera);

    // A name that no camera has falls back to the custom camera, optics kept.
    calc->cameraName()->setRawValue(QStringLiteral("Vanished Camera"));
    QVERIFY(calc->isCustomCamera());
    // 23.5 mm is the sensor width of the Orbis camera that was selected before the unknown name.
    QCOMPARE(raw(calc->sensorWidth()), 23.5);

    calc->setCameraBrand(calc->xlatManualCameraName());
    QVERIFY(calc->isManualCamera());
    QVERIFY(calc->cameraModelList().isEmpty());
}

void tst_CameraCalc::distanceModeIsKept_data()
{
    QTest::addColumn<QString>("brand");
    QTest::newRow("custom") << QStringLiteral("custom");
    QTest::newRow("known") << QStringLiteral("Orbis");
    QTest::newRow("manual") << QStringLiteral("manual");
}

void tst_CameraCalc::distanceModeIsKept()
{
    QFETCH(QString, brand);
    auto calc = _calc();
    if (brand == QLatin1String("manual")) {
        // A new calculator is already manual, so this row starts from the custom camera to make
        // the choice of the manual one a real change.
        _chooseCustom(*calc);
    }
    calc->setDistanceMode(PlanAltitudeMode::Absolute);
    calc->distanceToSurface()->setRawValue(500.0);
    // Created after the mode was set, so it sees just what the change of camera emits.
    QSignalSpy modeSpy(calc.get(), &CameraCalc::distanceModeChanged);
    calc->setCameraBrand(brand == QLatin1String("custom") ? calc->xlatCustomCameraName()
            : brand == QLatin1String("manual")            ? calc->xlatManualCameraName()
                                                          : brand);
    // 500 m above mean sea level must not become 500 m above home.
    QCOMPARE(calc->distanceMode(), int(PlanAltitudeMode::Absolute));
    QVERIFY(modeSpy.isEmpty());
    QCOMPARE(raw(calc->distanceToSurface()), 500.0);
}

void tst_CameraCalc::absoluteModeKeptAtConstruction()
{
    {
        // This calculator exists only to leave the custom camera in the settings; it is gone
        // before the next one is built and reads them.
        auto calc = _calc();
        _chooseCustom(*calc);
    }
    // Set before the construction below, since the mode a new calculator starts with is what is
    // being looked at.
    _context->globalAltitudeMode = PlanAltitudeMode::Absolute;
    auto calc = _calc();
    QVERIFY(calc->isCustomCamera());
    QCOMPARE(calc->distanceMode(), int(PlanAltitudeMode::Absolute));
    // The custom camera's "no shortest interval" is remembered as it was set.
    QCOMPARE(raw(calc->minTriggerInterval()), 0.0);
}

void tst_CameraCalc::load_data()
{
    QTest::addColumn<QJsonObject>("section");
    QTest::addColumn<bool>("followTerrain");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("cameraName");
    QTest::addColumn<int>("distanceMode");

    // A section without a version key. CameraSpecType 0 makes it manual although its name says
    // custom, which the expected names below rely on.
    const QJsonObject manualV0 {
        { "CameraSpecType", 0 },
        { "CameraName", "Custom Camera" },
        { "AdjustedFootprintSide", 30.0 },
        { "AdjustedFootprintFrontal", 20.0 },
        { "DistanceToSurface", 80.0 },
    };
    QJsonObject relativeV0 = manualV0;
    relativeV0.insert("DistanceToSurfaceRelative", true);
    QJsonObject absoluteV0 = manualV0;
    absoluteV0.insert("DistanceToSurfaceRelative", false);
    // Version 0 with optics: CameraSpecType 1 stands for a camera with values of its own. Neither
    // key for the distance mode is left, so mode 2 is expected, as for the manual section without
    // one.
    QJsonObject customV0 = customSection();
    customV0.remove("version");
    customV0.remove("DistanceMode");
    customV0.insert("CameraSpecType", 1);
    QJsonObject v1 = customSection();
    v1.insert("version", 1);
    v1.remove("DistanceMode");
    v1.insert("DistanceToSurfaceRelative", true);
    QJsonObject v3 = customSection();
    v3.insert("version", 3);
    QJsonObject oldName = customSection();
    oldName.insert("CameraName", renamedCameraOldName);
    QJsonObject unknownName = customSection();
    unknownName.insert("CameraName", "Vanished Camera");
    QJsonObject terrainFrame = customSection();
    // Version 2 stores the mode itself, so follow terrain has no say: 4 stays 4 with the flag on
    // or off, while a relative version 0 section turns from 1 into 3.
    terrainFrame.insert("DistanceMode", 4);

    const QString manual = CameraCalc::canonicalManualCameraName();
    const QString custom = CameraCalc::canonicalCustomCameraName();
    QTest::newRow("v0 manual, no relative key") << manualV0 << false << QString() << manual << 2;
    QTest::newRow("v0 manual, relative") << relativeV0 << false << QString() << manual << 1;
    QTest::newRow("v0 manual, not relative") << absoluteV0 << false << QString() << manual << 2;
    QTest::newRow("v0 manual, follow terrain") << relativeV0 << true << QString() << manual << 3;
    QTest::newRow("v0 custom") << customV0 << false << QString() << custom << 2;
    QTest::newRow("v1 relative") << v1 << false << QString() << custom << 1;
    QTest::newRow("v2 terrain frame") << terrainFrame << false << QString() << custom << 4;
    QTest::newRow("v2 follow terrain ignored") << terrainFrame << true << QString() << custom << 4;
    // The old name is replaced by the camera's current one, whereas a name that no camera has ends
    // as the custom camera.
    QTest::newRow("deprecated name") << oldName << false << QString() << renamedCamera << 1;
    QTest::newRow("unknown name") << unknownName << false << QString() << custom << 1;
    // The name and mode of this row are fillers, since the test does not look at them when an
    // error is expected.
    QTest::newRow("version 3") << v3 << false << QStringLiteral("CameraCalc section version 3 not supported")
                               << QString() << 0;
}

void tst_CameraCalc::load()
{
    QFETCH(QJsonObject, section);
    QFETCH(bool, followTerrain);
    QFETCH(QString, error);
    QFETCH(QString, cameraName);
    QFETCH(int, distanceMode);

    auto calc = _calc();
    QString errorString;
    // The return value and the error text have to agree: success comes with an empty text, and a
    // refusal with the exact message.
    QCOMPARE(calc->load(section, followTerrain, errorString, false), error.isEmpty());
    QCOMPARE(errorString, error);
    if (error.isEmpty()) {
        QCOMPARE(calc->cameraName()->rawValue().toString(), cameraName);
        QCOMPARE(calc->distanceMode(), distanceMode);
        // Each section that loads stores 80 m, whatever its version, and no change of mode may
        // convert it.
        QCOMPARE(raw(calc->distanceToSurface()), 80.0);
    }
}

void tst_CameraCalc::normalLoadTakesStoredValues()
{
    auto calc = _calc();
    QString errorString;
    QJsonObject section = customSection();
    // The known camera's record has a 23.5 mm sensor and 6000 px, so the 10 mm and 5000 px checked
    // below can come only from the section.
    section.insert("CameraName", renamedCamera);
    QVERIFY2(calc->load(section, false, errorString, false), qPrintable(errorString));
    // The file's figures stand, though the optics would give others, and its optics win over the record.
    QCOMPARE(raw(calc->adjustedFootprintSide()), 30.0);
    QCOMPARE(raw(calc->adjustedFootprintFrontal()), 20.0);
    QCOMPARE(raw(calc->imageDensity()), 2.5);
    QCOMPARE(raw(calc->sensorWidth()), 10.0);
    QCOMPARE(calc->imageWidth()->rawValue().toUInt(), 5000u);
    QCOMPARE(calc->cameraBrand(), QStringLiteral("Orbis"));
    QCOMPARE(calc->cameraModel(), QStringLiteral("Mapper 20"));

    // The next change calculates again.
    calc->distanceToSurface()->setRawValue(100.0);
    QVERIFY(qAbs(raw(calc->imageDensity()) - 100.0 * 10.0 * 100.0 / (5000 * 8.0)) < 0.005);
}

void tst_CameraCalc::presetLoadRecalculates()
{
    auto calc = _calc();
    QString errorString;
    // The last argument marks a preset. It is the same section a normal load takes as stored, but
    // here its 2.5 cm/px and its spacings of 30 m and 20 m give way to calculated ones.
    QVERIFY2(calc->load(customSection(), false, errorString, true), qPrintable(errorString));
    // 80 m, 10 mm over 5000 px at 8 mm: 2 cm/px, 100 m x 75 m, 40 % and 25 % kept.
    QVERIFY(qAbs(raw(calc->imageDensity()) - 2.0) < 0.005);
    QVERIFY(qAbs(raw(calc->adjustedFootprintSide()) - 40.0) < 0.005);
    QVERIFY(qAbs(raw(calc->adjustedFootprintFrontal()) - 18.75) < 0.005);
}

void tst_CameraCalc::manualSectionSavesNoOptics()
{
    auto calc = _calc();
    calc->setDistanceMode(PlanAltitudeMode::TerrainFrame);
    calc->adjustedFootprintSide()->setRawValue(12.0);
    QJsonObject section;
    calc->save(section);
    QStringList keys = section.keys();
    // Sorted so that the comparison does not depend on the order in which the keys are returned.
    keys.sort();
    QCOMPARE(keys,
        QStringList({ "AdjustedFootprintFrontal", "AdjustedFootprintSide", "CameraName", "DistanceMode",
            "DistanceToSurface", "version" }));
    QCOMPARE(section.value("version").toInt(), 2);
    QCOMPARE(section.value("DistanceMode").toInt(), 4);

    // Removes what the first calculator remembered, so the 12 m spacing and mode 4 can reach the
    // second one only through the section.
    QSettings().remove(group);
    auto loaded = _calc();
    // Starts from another camera so that the load has to switch back to the manual one.
    _chooseCustom(*loaded);
    QString errorString;
    QVERIFY2(loaded->load(section, false, errorString, false), qPrintable(errorString));
    QVERIFY(loaded->isManualCamera());
    QCOMPARE(raw(loaded->adjustedFootprintSide()), 12.0);
    QCOMPARE(loaded->distanceMode(), 4);
}

void tst_CameraCalc::savedSectionLoadsBack()
{
    auto calc = _calc();
    calc->setCameraBrand(QStringLiteral("Skylens"));
    // Changed from the 70 % a new calculator has, so that a load that missed this value would show
    // in the comparison.
    calc->sideOverlap()->setRawValue(55.0);
    QJsonObject section;
    calc->save(section);
    QCOMPARE(section.value("SensorWidth").toDouble(), 13.2);
    QCOMPARE(section.value("FixedOrientation").toBool(), true);
    QCOMPARE(section.value("ValueSetIsDistance").toBool(), true);

    const QVariantList saved = snapshot(*calc);
    // The snapshot is taken before the settings are emptied, and the new calculator then starts as
    // manual, so the match has to come from the load.
    QSettings().remove(group);
    auto loaded = _calc();
    QString errorString;
    QVERIFY2(loaded->load(section, false, errorString, false), qPrintable(errorString));
    QCOMPARE(snapshot(*loaded), saved);
}

void tst_CameraCalc::refusedSectionChangesNothing_data()
{
    QTest::addColumn<QJsonObject>("section");
    QTest::addColumn<QString>("error");

    // Each row spoils a single key of a section that otherwise loads, so the expected message can
    // have no other cause.
    QJsonObject noName = customSection();
    noName.remove("CameraName");
    QJsonObject numberName = customSection();
    numberName.insert("CameraName", 7);
    QJsonObject noDensity = customSection();
    noDensity.remove("ImageDensity");
    QJsonObject noSensor = customSection();
    noSensor.remove("SensorWidth");
    QJsonObject textLandscape = customSection();
    textLandscape.insert("Landscape", "yes");
    // Takes a double, as JSON numbers are, so that values which are not whole or fit no int can be
    // written into the section.
    auto withMode = [](double mode) {
        QJsonObject section = customSection();
        section.insert("DistanceMode", mode);
        return section;
    };

    QTest::newRow("missing name") << noName << QStringLiteral("The following required keys are missing: CameraName");
    QTest::newRow("name not text") << numberName
                                   << QStringLiteral(
                                          "Incorrect value type - key:type:expected CameraName:Double:String");
    QTest::newRow("missing density") << noDensity
                                     << QStringLiteral("The following required keys are missing: ImageDensity");
    QTest::newRow("missing sensor") << noSensor
                                    << QStringLiteral("The following required keys are missing: SensorWidth");
    QTest::newRow("landscape not bool") << textLandscape
                                        << QStringLiteral(
                                               "Incorrect value type - key:type:expected Landscape:String:Bool");
    // Only the four modes a pattern flies; the mission-wide ones and unknown numbers are the file's fault.
    QTest::newRow("mixed distance mode") << withMode(0) << QStringLiteral("Invalid DistanceMode: 0");
    QTest::newRow("distance mode none") << withMode(5) << QStringLiteral("Invalid DistanceMode: 5");
    QTest::newRow("unknown distance mode") << withMode(99) << QStringLiteral("Invalid DistanceMode: 99");
    QTest::newRow("distance mode beyond an int") << withMode(1e300) << QStringLiteral("Invalid DistanceMode: 1e+300");
    QTest::newRow("distance mode not whole") << withMode(1.5) << QStringLiteral("Invalid DistanceMode: 1.5");
    QTest::newRow("negative distance mode") << withMode(-1) << QStringLiteral("Invalid DistanceMode: -1");
    // Whole pixels: a fraction or a number no quint32 holds was read as 0 pixels.
    auto withNumber = [](const char* name, double value) {
        QJsonObject section = customSection();
        section.insert(QLatin1String(name), value);
        return section;
    };
    QTest::newRow("image width not whole")
        << withNumber("ImageWidth", 4000.5) << QStringLiteral("Invalid ImageWidth: 4000.5");
    // 5e9 is above 4294967295, the largest number 32 bits hold. The message shows the value as
    // read, not one already converted.
    QTest::newRow("image height beyond 32 bits")
        << withNumber("ImageHeight", 5e9) << QStringLiteral("Invalid ImageHeight: 5e+09");
    QTest::newRow("negative image width")
        << withNumber("ImageWidth", -4000) << QStringLiteral("Invalid ImageWidth: -4000");
    QTest::newRow("version not whole") << withNumber("version", 1.5)
                                       << QStringLiteral("CameraCalc section version 1.5 not supported");
}

void tst_CameraCalc::refusedSectionChangesNothing()
{
    QFETCH(QJsonObject, section);
    QFETCH(QString, error);

    auto calc = _calc();
    // The starting state differs from the section in camera, sensor width and distance mode, so a
    // load that set part of it before refusing would change the snapshot.
    calc->setCameraBrand(QStringLiteral("Skylens"));
    calc->setDistanceMode(PlanAltitudeMode::Absolute);
    const QVariantList before = snapshot(*calc);
    QString errorString;
    QVERIFY(!calc->load(section, false, errorString, false));
    QCOMPARE(errorString, error);
    QCOMPARE(snapshot(*calc), before);
    // The next calculator of the kind starts from the same remembered values.
    auto next = _calc();
    QCOMPARE(next->cameraName()->rawValue().toString(), fixedCamera);
    QCOMPARE(raw(next->sensorWidth()), 13.2);
}

void tst_CameraCalc::legacySurveyCameraName()
{
    auto calc = _calc();
    // 9.9 mm is neither the default nor the 23.5 mm of the camera named next, so it shows whether
    // the optics were overwritten.
    calc->sensorWidth()->setRawValue(9.9);
    calc->_applyLegacySurveyCameraName(renamedCameraOldName);
    // The survey reader set the optics itself; the name alone does not copy the record's.
    QCOMPARE(raw(calc->sensorWidth()), 9.9);
    QCOMPARE(calc->cameraBrand(), QStringLiteral("Orbis"));
    QCOMPARE(calc->cameraModel(), QStringLiteral("Mapper 20"));
}

// Runs the tests under a QCoreApplication, which gives the vehicle link its event loop without
// needing a display.
QTEST_GUILESS_MAIN(tst_CameraCalc)
#include "tst_CameraCalc.moc"
