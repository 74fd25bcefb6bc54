// The two writers of a fact and their signal order, deferred value signals, enumerations and
// bitmasks, display texts, editor validation and the reboot messages.

#include "Fact.h"
#include "FactSettingMetaDataFilter.h"
#include "FactSystemQmlTypes.h"
#include "FactTestHelpers.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

#include <cmath>

namespace {

// Collects the fact's signals by name, in emission order, with the value they carried.
class SignalRecorder : public QObject
{
public:
    // Create the recorder after the preparing writes: it hears what is emitted from then on, so
    // the first comparison of a test is free of its own setup.
    explicit SignalRecorder(Fact* fact)
    {
        // The recorder is the context object of each connection, so the connections end with it.
        // Fact and recorder live in one thread, so the lambdas run inside the emission itself and
        // the list keeps the true order across different signals, which separate signal spies
        // could not show.
        connect(
            fact, &Fact::valueChanged, this, [this](const QVariant& v) { events << "valueChanged " + v.toString(); });
        connect(fact, &Fact::_containerRawValueChanged, this,
            [this](const QVariant& v) { events << "_containerRawValueChanged " + v.toString(); });
        connect(fact, &Fact::rawValueChanged, this,
            [this](const QVariant& v) { events << "rawValueChanged " + v.toString(); });
        connect(fact, &Fact::vehicleUpdated, this,
            [this](const QVariant& v) { events << "vehicleUpdated " + v.toString(); });
        connect(fact, &Fact::enumsChanged, this, [this] { events << "enumsChanged"; });
    }
    QStringList events;
};

// Installs itself for its own lifetime, so it has to exist before the fact it should affect: the
// settings constructor of Fact is what consults it. It replaces the default by 42, which an int32
// fact does not start with by itself, so a test can tell that the filter ran before the default
// was taken.
class HidingFilter : public FactSettingMetaDataFilter
{
public:
    HidingFilter() { setFilter(this); }
    ~HidingFilter() override { setFilter(nullptr); }
    bool filterSettingMetaData(const QString& settingsGroup, FactMetaData* metaData) override
    {
        groups << settingsGroup;
        metaData->setRawDefaultValue(42);
        // The false answer does not stop the changed default from being used;
        // settingsFactTakesFilteredDefault still reads 42 from the fact.
        return false;
    }
    QStringList groups;
};

} // namespace

// Qt Test runs the private slots in the order declared, with init() ahead of each one and of each
// data row. The tests build their own facts on the stack and share nothing but the installed
// services, which the helper objects put back when they go out of scope.
class tst_Fact : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void userWriteSignalOrder();
    void userWriteDropsUnconvertible();
    void userWriteConvertsOnly();
    void forceSetRawValue();
    void containerWriteSignalOrder();
    void deferredValueSignal();
    void cookedWriteGoesThroughTranslator();
    void enumIndexFuzzyForDouble();
    void unknownEnumValueStaysWithFact();
    void enumWriters();
    void selectedBitmaskStrings();
    void displayTexts_data();
    void displayTexts();
    void validateAndClamp();
    void withoutMetaData();
    void rebootMessages();
    void noRebootMessageInTestMode();
    void settingsFactTakesFilteredDefault();
    void copyGetsOwnMetaData();
    void readFromQml();
    void qmlTypes();
};

void tst_Fact::init()
{
    // Qt forgets this setting after each test function, so it is made again here. From now on a
    // warning fails the test unless ignoreMessage() announced it, which turns silence into a
    // checked part of the other tests.
    QTest::failOnWarning(QRegularExpression(".*"));
    // Test mode is process-wide and suppresses the reboot messages; a value left over from another
    // test would make rebootMessages() fail.
    KVXAppServices::setTestMode(false);
}

void tst_Fact::userWriteSignalOrder()
{
    Fact fact(1, "count", FactMetaData::valueTypeInt32);
    fact.setRawValue(7);
    SignalRecorder recorder(&fact);

    // The text is converted to the fact's type before it is compared: "7" becomes the int 7,
    // equals the stored value, and no signal follows.
    fact.setRawValue("7");
    QVERIFY(recorder.events.isEmpty());

    fact.setRawValue("8");
    // The order is part of the contract: valueChanged comes first, then the notice to the
    // container, then rawValueChanged. The values carried are the converted ones.
    QCOMPARE(recorder.events, (QStringList { "valueChanged 8", "_containerRawValueChanged 8", "rawValueChanged 8" }));
    QCOMPARE(fact.rawValue(), QVariant(8));
}

void tst_Fact::userWriteDropsUnconvertible()
{
    Fact fact(1, "count", FactMetaData::valueTypeInt32);
    SignalRecorder recorder(&fact);
    // Text that does not convert to int32 is dropped as a whole: no signal, no warning, and the
    // fact stays at its starting value 0.
    fact.setRawValue("abc");
    QVERIFY(recorder.events.isEmpty());
    QCOMPARE(fact.rawValue(), QVariant(0));
}

void tst_Fact::userWriteConvertsOnly()
{
    Fact fact(1, "small", FactMetaData::valueTypeUint8);
    // 300 is above the 255 a uint8 holds, yet it is stored as the unsigned number 300. The raw
    // writer converts the type and leaves the range to validate() and clamp(), so callers with
    // operator input have to go through those first.
    fact.setRawValue(300);
    QCOMPARE(fact.rawValue(), QVariant(300u));
}

void tst_Fact::forceSetRawValue()
{
    Fact fact(1, "count", FactMetaData::valueTypeInt32);
    fact.setRawValue(3);
    SignalRecorder recorder(&fact);
    // Writing the value the fact already has makes no signal with setRawValue(); the forced write
    // emits the full sequence, the container notice included, so an equal value can be sent again.
    fact.forceSetRawValue(3);
    QCOMPARE(recorder.events, (QStringList { "valueChanged 3", "_containerRawValueChanged 3", "rawValueChanged 3" }));
}

void tst_Fact::containerWriteSignalOrder()
{
    Fact fact(1, "count", FactMetaData::valueTypeInt32);
    fact.containerSetRawValue(5);
    SignalRecorder recorder(&fact);

    fact.containerSetRawValue(5);
    // vehicleUpdated reports that a value arrived, not that it changed, so it comes for an equal
    // value too, and alone.
    QCOMPARE(recorder.events, QStringList { "vehicleUpdated 5" });

    recorder.events.clear();
    fact.containerSetRawValue(6);
    // On a change vehicleUpdated comes last, after the listeners of the value were told.
    // _containerRawValueChanged is absent: it carries user writes to the container, and emitting
    // it here would return the container's own value to it.
    QCOMPARE(recorder.events, (QStringList { "valueChanged 6", "rawValueChanged 6", "vehicleUpdated 6" }));
}

void tst_Fact::deferredValueSignal()
{
    Fact fact(1, "count", FactMetaData::valueTypeInt32);
    QSignalSpy flagSpy(&fact, &Fact::sendValueChangedSignalsChanged);
    fact.setSendValueChangedSignals(false);
    // Setting the flag to the value it already has emits nothing, hence one signal for two calls.
    fact.setSendValueChangedSignals(false);
    QCOMPARE(flagSpy.count(), 1);

    QSignalSpy valueSpy(&fact, &Fact::valueChanged);
    QSignalSpy rawSpy(&fact, &Fact::rawValueChanged);
    fact.setRawValue(1);
    fact.containerSetRawValue(2);
    fact.setRawValue(3);
    // Both writers hold valueChanged back while the flag is off, whereas rawValueChanged still
    // comes for each of the three changes.
    QCOMPARE(valueSpy.count(), 0);
    QCOMPARE(rawSpy.count(), 3);

    fact.sendDeferredValueChangedSignal();
    QCOMPARE(valueSpy.count(), 1);
    // The three held-back changes collapse into one signal with the latest value, 3. Sending it
    // clears the pending state, so the second call below adds nothing.
    QCOMPARE(valueSpy[0][0], QVariant(3));
    fact.sendDeferredValueChangedSignal();
    QCOMPARE(valueSpy.count(), 1);
}

void tst_Fact::cookedWriteGoesThroughTranslator()
{
    // Declared before the fact and therefore destroyed after it, since the fact is given a plain
    // pointer to this object.
    FactMetaData metaData(FactMetaData::valueTypeDouble, "heading");
    metaData.setRawUnits("centi-degrees");
    Fact fact;
    fact.setMetaData(&metaData);

    // 0.125 degrees are 12.5 centi-degrees, and the translator rounds to whole ones with halves
    // going away from zero: 13 here and -13 for the negative value. Rounding halves upwards would
    // give -12 for the latter.
    fact.setCookedValue(0.125);
    QCOMPARE(fact.rawValue(), QVariant(13.0));
    fact.setCookedValue(-0.125);
    QCOMPARE(fact.rawValue(), QVariant(-13.0));
    fact.setRawValue(4500);
    QCOMPARE(fact.cookedValue(), QVariant(45.0));
    QCOMPARE(fact.cookedUnits(), QString("deg"));
}

void tst_Fact::enumIndexFuzzyForDouble()
{
    Fact fact(1, "ratio", FactMetaData::valueTypeDouble);
    fact.setEnumInfo({ "low", "high" }, { 0.1, 0.2 });
    // The value is 4e-7 away from the entry 0.2. An exact comparison would miss it, and so would
    // qFuzzyCompare() on doubles, whose relative tolerance is about 1e-12; the lookup has to be
    // more generous than both.
    fact.setRawValue(0.2000004);
    QCOMPARE(fact.enumIndex(), 1);
    QCOMPARE(fact.enumStringValue(), QString("high"));
    QCOMPARE(fact.enumOrValueString(), QString("high"));
}

// The "Unknown" entry belongs to the fact that met the value; a second fact sharing the metadata
// sees the metadata's own entries only.
void tst_Fact::unknownEnumValueStaysWithFact()
{
    FactMetaData shared(FactMetaData::valueTypeInt32, "mode");
    shared.setEnumInfo({ "one", "two", "three" }, { 1, 2, 3 });
    Fact first;
    first.setMetaData(&shared);
    Fact second;
    second.setMetaData(&shared);

    first.setRawValue(9);
    SignalRecorder recorder(&first);
    // Reading the index has a side effect: 9 is not among the values 1, 2 and 3, so the fact
    // appends an entry "Unknown: 9" at index 3 and emits enumsChanged. The second read below finds
    // that entry and must not add another.
    QCOMPARE(first.enumIndex(), 3);
    QCOMPARE(recorder.events, QStringList { "enumsChanged" });
    QCOMPARE(first.enumStringValue(), QString("Unknown: 9"));
    QCOMPARE(first.enumStrings().count(), 4);
    QCOMPARE(first.enumIndex(), 3);
    QCOMPARE(first.enumStrings().count(), 4);

    QCOMPARE(shared.enumStrings().count(), 3);
    QCOMPARE(second.enumStrings().count(), 3);
    second.setRawValue(2);
    QCOMPARE(second.enumIndex(), 1);

    // The unknown entry can be chosen again from the fact's own list.
    first.setRawValue(1);
    // Index 3 exists in the list of this fact alone. The write has to look the index up there and
    // not in the shared metadata, which ends at index 2.
    first.setEnumIndex(3);
    QCOMPARE(first.rawValue(), QVariant(9));
}

void tst_Fact::enumWriters()
{
    Fact fact(1, "mode", FactMetaData::valueTypeUint8);
    QSignalSpy enumsSpy(&fact, &Fact::enumsChanged);
    fact.setEnumInfo({ "Off", "On" }, { 0u, 5u });
    QCOMPARE(enumsSpy.count(), 1);

    fact.setEnumStringValue("On");
    QCOMPARE(fact.rawValue(), QVariant(5u));
    // Names are matched with case: "on" finds no entry, and the fact keeps the 5 written just
    // before.
    fact.setEnumStringValue("on");
    QCOMPARE(fact.rawValue(), QVariant(5u));
    fact.setEnumIndex(0);
    QCOMPARE(fact.rawValue(), QVariant(0u));
    QCOMPARE(fact.enumIndex(), 0);

    Fact empty(1, "plain", FactMetaData::valueTypeInt32);
    // Without enumeration entries the lookup gives -1 and an empty text and adds no "Unknown"
    // entry; enumOrValueString() then falls back to the value's own text.
    QCOMPARE(empty.enumIndex(), -1);
    QCOMPARE(empty.enumStringValue(), QString());
    QCOMPARE(empty.enumOrValueString(), QString("0"));
}

void tst_Fact::selectedBitmaskStrings()
{
    FactMetaData metaData(FactMetaData::valueTypeUint32, "flags");
    metaData.setBitmaskInfo({ "A", "B", "C" }, { 1, 2, 4 });
    Fact fact;
    fact.setMetaData(&metaData);

    fact.setRawValue(5);
    // 5 is 1 + 4, so the entries for bits 1 and 4 are listed, in the order of the metadata.
    QCOMPARE(fact.selectedBitmaskStrings(), (QStringList { "A", "C" }));
    fact.setRawValue(0);
    // With no bit set the list holds one placeholder text instead of being empty, so its length
    // does not tell how many bits are set.
    QCOMPARE(fact.selectedBitmaskStrings(), QStringList { "Not value selected" });
}

void tst_Fact::displayTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("raw");
    // -1 asks for the type's default number of decimals. Types without decimals ignore the column,
    // as the int row shows with its 4.
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    // 3725.9 s are 1 h, 2 min and 5.9 s; the fraction is cut off, not rounded, so the text ends in
    // 05.
    QTest::newRow("elapsed 3725.9") << int(FactMetaData::valueTypeElapsedSeconds) << QVariant(3725.9) << -1
                                    << "01:02:05";
    QTest::newRow("elapsed wraps at a day")
        << int(FactMetaData::valueTypeElapsedSeconds) << QVariant(86401.0) << -1 << "00:00:01";
    QTest::newRow("elapsed NaN") << int(FactMetaData::valueTypeElapsedSeconds) << QVariant(qQNaN()) << -1 << "--:--:--";
    // A counter beyond an int still shows its time of day (1e10 s is 115740 days and 64000 s).
    QTest::newRow("elapsed beyond an int")
        << int(FactMetaData::valueTypeElapsedSeconds) << QVariant(1e10) << -1 << "17:46:40";
    // The fraction is cut towards zero before the wrap into the day: -5.5 becomes -5, and 86400 -
    // 5 = 86395 s is 23:59:55. Wrapping first would give 86394.5 and the text 23:59:54.
    QTest::newRow("elapsed before midnight")
        << int(FactMetaData::valueTypeElapsedSeconds) << QVariant(-5.5) << -1 << "23:59:55";
    QTest::newRow("elapsed infinite") << int(FactMetaData::valueTypeElapsedSeconds) << QVariant(qInf()) << -1
                                      << "--:--:--";
    QTest::newRow("double NaN") << int(FactMetaData::valueTypeDouble) << QVariant(qQNaN()) << -1 << "--.--";
    QTest::newRow("double 2 decimals") << int(FactMetaData::valueTypeDouble) << QVariant(2.5) << 2 << "2.50";
    QTest::newRow("double default 3 decimals") << int(FactMetaData::valueTypeDouble) << QVariant(1.0) << -1 << "1.000";
    QTest::newRow("float NaN") << int(FactMetaData::valueTypeFloat) << QVariant(qQNaN()) << -1 << "--.--";
    QTest::newRow("float 1 decimal") << int(FactMetaData::valueTypeFloat) << QVariant(0.26) << 1 << "0.3";
    QTest::newRow("bool") << int(FactMetaData::valueTypeBool) << QVariant(true) << -1 << "true";
    QTest::newRow("int") << int(FactMetaData::valueTypeInt16) << QVariant(-42) << 4 << "-42";
    QTest::newRow("string") << int(FactMetaData::valueTypeString) << QVariant("text") << -1 << "text";
}

void tst_Fact::displayTexts()
{
    QFETCH(int, type);
    QFETCH(QVariant, raw);
    QFETCH(int, decimals);
    QFETCH(QString, text);

    Fact fact(1, "shown", static_cast<FactMetaData::ValueType>(type));
    fact.metaData()->setDecimalPlaces(decimals);
    // The container's writer is used because these values stand for what arrives from outside, NaN
    // and infinity included. No units are set, so there is no conversion and the cooked and raw
    // texts have to agree.
    fact.containerSetRawValue(raw);
    QCOMPARE(fact.cookedValueString(), text);
    QCOMPARE(fact.rawValueString(), text);
}

void tst_Fact::validateAndClamp()
{
    Fact fact(1, "percent", FactMetaData::valueTypeUint8);
    // Lowers the maximum from the type's 255 and leaves the minimum at the type's 0, so the two
    // default checks at the end give different answers.
    fact.metaData()->setRawMax(100);
    fact.setRawValue(20);

    QCOMPARE(fact.validate("50", false), QString());
    QCOMPARE(fact.validate("150", false), QString("Value must be within 0 and 100"));
    // The second argument asks for conversion only: 150 is then accepted despite the maximum of
    // 100, while "x" stays an error because it is no number at all.
    QCOMPARE(fact.validate("150", true), QString());
    QCOMPARE(fact.validate("x", true), QString("Invalid number"));
    // Validation leaves the fact untouched; the converted values of the accepted texts were not
    // stored.
    QCOMPARE(fact.rawValue(), QVariant(20u));

    // "nan" reads as a float but is no value an operator sets; only a conversion takes it.
    for (const FactMetaData::ValueType type : { FactMetaData::valueTypeFloat, FactMetaData::valueTypeDouble }) {
        Fact gain(1, "gain", type);
        QCOMPARE(gain.validate("nan", false), QString("Invalid number"));
        QCOMPARE(gain.validate("-NaN", false), QString("Invalid number"));
        QCOMPARE(gain.validate("0.25", false), QString());
        QCOMPARE(gain.validate("nan", true), QString());
    }

    QCOMPARE(fact.clamp("150"), QVariant(100u));
    // Text that is no number has no nearest bound, so clamp() answers with the fact's current
    // value, 20.
    QCOMPARE(fact.clamp("x"), QVariant(20u));
    QCOMPARE(fact.cookedMaxString(), QString("100"));
    QVERIFY(!fact.maxIsDefaultForType());
    QVERIFY(fact.minIsDefaultForType());
}

void tst_Fact::withoutMetaData()
{
    Fact fact(1, "bare", FactMetaData::valueTypeInt32);
    // Each ignoreMessage() covers one warning and fails the test if that warning does not come,
    // while init() makes an unannounced one a failure. Announcing it anew before each step
    // therefore demands exactly one warning per step.
    QTest::ignoreMessage(QtWarningMsg, "Meta data pointer missing \"bare\"");
    fact.setMetaData(nullptr);
    QCOMPARE(fact.validate("1", false), QString("Internal error: Meta data pointer missing"));

    QTest::ignoreMessage(QtWarningMsg, "Meta data pointer missing \"bare\"");
    // Without metadata there is no type to convert to, so the write is dropped and the earlier
    // value 0 stays. The readers below answer with fallbacks: index -1, 3 decimals and a NaN
    // increment.
    fact.setRawValue(5);
    QCOMPARE(fact.rawValue(), QVariant(0));
    QTest::ignoreMessage(QtWarningMsg, "Meta data pointer missing \"bare\"");
    QCOMPARE(fact.enumIndex(), -1);
    QTest::ignoreMessage(QtWarningMsg, "Meta data pointer missing \"bare\"");
    QCOMPARE(fact.decimalPlaces(), 3);
    QTest::ignoreMessage(QtWarningMsg, "Meta data pointer missing \"bare\"");
    QVERIFY(std::isnan(fact.cookedIncrement()));
}

void tst_Fact::rebootMessages()
{
    RecordingAppBackend app;
    Fact fact(1, "p", FactMetaData::valueTypeInt32);

    fact.metaData()->setKvxRebootRequired(true);
    fact.setRawValue(1);
    QCOMPARE(app.rebootMessages, QStringList { "Restart application for changes to take effect." });

    // The owner side never asks for a restart.
    fact.containerSetRawValue(2);
    QCOMPARE(app.rebootMessages.count(), 1);

    app.rebootMessages.clear();
    // This mutes the application's restart message for this one fact, though its metadata still
    // carries the flag. The vehicle's message has its own flag and still appears further down.
    fact._setIgnoreKVXRebootRequired(true);
    QVERIFY(!fact.kvxRebootRequired());
    fact.setRawValue(3);
    QVERIFY(app.rebootMessages.isEmpty());

    fact.metaData()->setVehicleRebootRequired(true);
    fact.setRawValue(4);
    QCOMPARE(app.rebootMessages, QStringList { "Reboot vehicle for changes to take effect." });
}

void tst_Fact::noRebootMessageInTestMode()
{
    Fact fact(1, "p", FactMetaData::valueTypeInt32);
    fact.metaData()->setVehicleRebootRequired(true);
    // No backend is installed yet, so a write that calls for a reboot message has to pass quietly
    // then as well. It also leaves a value that the next write really changes.
    fact.setRawValue(1);

    RecordingAppBackend app;
    KVXAppServices::setTestMode(true);
    fact.setRawValue(2);
    KVXAppServices::setTestMode(false);
    QVERIFY(app.rebootMessages.isEmpty());
}

void tst_Fact::settingsFactTakesFilteredDefault()
{
    HidingFilter filter;
    RecordingAppBackend app;
    FactMetaData metaData(FactMetaData::valueTypeInt32, "answer");
    // With this flag a user write that changes the value asks for a restart. It is set so that a
    // constructor taking its default through the user's writer would be noticed in the recorded
    // messages.
    metaData.setKvxRebootRequired(true);

    Fact fact("General", &metaData);
    QCOMPARE(filter.groups, QStringList { "General" });
    QCOMPARE(fact.name(), QString("answer"));
    QCOMPARE(fact.componentId(), 0);
    // The filter's 42 arrives as the value, which shows the order inside the constructor: first
    // the filter, then the default.
    QCOMPARE(fact.rawValue(), QVariant(42));
    QVERIFY(fact.valueEqualsDefault());
    QVERIFY2(app.rebootMessages.isEmpty(), "taking the default is no user change");
}

void tst_Fact::copyGetsOwnMetaData()
{
    Fact original(3, "alt", FactMetaData::valueTypeDouble);
    original.metaData()->setRawMax(120.0);
    original.setRawValue(7.5);

    Fact copy(original);
    QCOMPARE(copy.name(), QString("alt"));
    QCOMPARE(copy.componentId(), 3);
    QCOMPARE(copy.rawValue(), QVariant(7.5));
    // The copy has metadata of its own with the same contents. Sharing the pointer would leave the
    // copy dangling once the original goes, and a changed limit would show in both.
    QVERIFY(copy.metaData() != original.metaData());
    QCOMPARE(copy.metaData()->rawMax(), QVariant(120.0));
}

void tst_Fact::readFromQml()
{
    Fact fact(1, "speed", FactMetaData::valueTypeDouble);
    fact.metaData()->setDecimalPlaces(1);
    fact.setRawValue(3.24);

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        QtObject {
            property var fact
            readonly property string shown: fact ? fact.valueString : ""
            function write(v) { fact.value = v }
        }
    )",
        QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    // The binding is first evaluated without a fact, hence its guard. Setting the property
    // evaluates it again, and 3.24 with one decimal reads "3.2".
    root->setProperty("fact", QVariant::fromValue(&fact));
    QCOMPARE(root->property("shown").toString(), QString("3.2"));

    // Functions declared in QML take and return QVariant, so the argument has to be wrapped. The
    // changed text below shows that the write also notified the binding.
    QMetaObject::invokeMethod(root.get(), "write", Q_ARG(QVariant, QVariant(4.5)));
    QCOMPARE(fact.rawValue(), QVariant(4.5));
    QCOMPARE(root->property("shown").toString(), QString("4.5"));
    // The fact lives on the stack. If the engine took ownership of it, its garbage collector could
    // delete the object a second time.
    QCOMPARE(QQmlEngine::objectOwnership(&fact), QQmlEngine::CppOwnership);
}

void tst_Fact::qmlTypes()
{
    // Registration has to come before the components are compiled, because their import is
    // resolved at that moment.
    registerFactSystemQmlTypes();
    QQmlEngine engine;

    QQmlComponent creatable(&engine);
    creatable.setData("import Korvane.FactSystem 1.0\nFact { property FactMetaData meta: FactMetaData {} }", QUrl());
    std::unique_ptr<QObject> fact(creatable.create());
    QVERIFY2(fact, qPrintable(creatable.errorString()));
    QVERIFY(qobject_cast<Fact*>(fact.get()));

    QQmlComponent group(&engine);
    group.setData("import Korvane.FactSystem 1.0\nFactGroup {}", QUrl());
    // FactGroup is registered by name for use as a property type, not for creation in QML. The
    // error text is checked too, so that a failed import does not pass for the intended refusal.
    QVERIFY(group.isError());
    QVERIFY2(group.errorString().contains("Reference only"), qPrintable(group.errorString()));
}

QTEST_GUILESS_MAIN(tst_Fact)
#include "tst_Fact.moc"
