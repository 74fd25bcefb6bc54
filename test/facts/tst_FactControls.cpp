#include "Fact.h"
#include "FactMetaData.h"
#include "KVXApplication.h"
#include "KVXTestApp.h"

#include <QtCore/QStandardPaths>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

// The fact-bound controls in a real engine: what they show of a fact and what they write to it.
class tst_FactControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void textFieldValidation_data();
    void textFieldValidation();
    void comboBoxByValue();
    void comboBoxByIndex();
    void checkBoxValues();
    void bitmaskFirstEntryIsAll();
    void valueSliderAroundValue();

private:
    // The control inside a shown window (its popups need one); the window stays until cleanup.
    QObject* create(const QByteArray& type, Fact* fact);
    static Fact* enumFact(const QStringList& strings, const QVariantList& values, const QVariant& value);

    std::unique_ptr<TestArguments> _args;
    std::unique_ptr<KVXApplication> _app;
    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<Fact> _fact;
    std::unique_ptr<QObject> _window;
};

void tst_FactControls::initTestCase()
{
    useTestRuntimeDirectory();
    useTestCredentialStore();
    QStandardPaths::setTestModeEnabled(true);
    // One application object for all: Qt's animation timer outlives an application object, so a
    // second one in the same process would inherit a timer of the first.
    _args = std::make_unique<TestArguments>();
    _app = std::make_unique<KVXApplication>(_args->argc, _args->argv(), true);
    _app->setUp();
}

void tst_FactControls::cleanupTestCase()
{
    _app.reset();
    _args.reset();
}

void tst_FactControls::init()
{
    failOnUnexpectedWarnings();
    _engine = std::make_unique<QQmlEngine>();
    _engine->addImportPath(QStringLiteral("qrc:/qml"));
}

void tst_FactControls::cleanup()
{
    _window.reset();
    _engine.reset();
    _fact.reset();
}

QObject* tst_FactControls::create(const QByteArray& type, Fact* fact)
{
    _fact.reset(fact);
    QQmlComponent component(_engine.get());
    component.setData("import QtQuick\nimport QtQuick.Window\nimport Korvane.FactControls\n"
                      "Window { visible: true; width: 400; height: 200; property Item control: _control\n    "
            + type + " { id: _control } }",
        QUrl());
    if (!component.isReady()) {
        qWarning() << component.errorString();
        return nullptr;
    }
    _window.reset(component.create());
    QObject* control = _window->property("control").value<QObject*>();
    control->setProperty("fact", QVariant::fromValue(static_cast<QObject*>(fact)));
    return control;
}

Fact* tst_FactControls::enumFact(const QStringList& strings, const QVariantList& values, const QVariant& value)
{
    auto* fact = new Fact(0, QStringLiteral("choice"), FactMetaData::valueTypeUint32);
    auto* metaData = new FactMetaData(FactMetaData::valueTypeUint32, QStringLiteral("choice"), fact);
    metaData->setEnumInfo(strings, values);
    fact->setMetaData(metaData);
    fact->setRawValue(value);
    return fact;
}

void tst_FactControls::textFieldValidation_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("valueAfter");
    QTest::newRow("above the range") << "300"
                                     << "Value must be within 0 and 255" << 7;
    QTest::newRow("not a number") << "abc"
                                  << "Invalid number" << 7;
    QTest::newRow("valid") << "200"
                           << "" << 200;
}

void tst_FactControls::textFieldValidation()
{
    QFETCH(QString, typed);
    QFETCH(QString, error);
    QFETCH(int, valueAfter);
    auto* fact = new Fact(0, QStringLiteral("u8"), FactMetaData::valueTypeUint8);
    fact->setRawValue(7);
    QObject* const field = create("FactTextField", fact);
    QVERIFY(field);
    QCOMPARE(field->property("text").toString(), QStringLiteral("7"));
    QSignalSpy updated(field, SIGNAL(updated()));

    field->setProperty("text", typed);
    QVERIFY(QMetaObject::invokeMethod(field, "editingFinished"));

    QCOMPARE(field->property("_validationErrorText").toString(), error);
    QCOMPARE(field->property("validationError").toBool(), !error.isEmpty());
    QCOMPARE(fact->rawValue().toInt(), valueAfter);
    QCOMPARE(updated.count(), error.isEmpty() ? 1 : 0);
    // The text stays as typed, so the operator can correct it; Escape goes back to the fact's value.
    QCOMPARE(field->property("text").toString(), typed);
}

void tst_FactControls::comboBoxByValue()
{
    Fact* fact = enumFact({ "Three", "Twelve", "Zero" }, { 3u, 12u, 0u }, 12u);
    QObject* const combo = create("FactComboBox", fact);
    QVERIFY(combo);
    combo->setProperty("indexModel", false);
    QTRY_COMPARE(combo->property("currentIndex").toInt(), 1);
    QCOMPARE(combo->property("currentText").toString(), QStringLiteral("Twelve"));

    QVERIFY(QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, 2)));
    QCOMPARE(fact->rawValue().toUInt(), 0u);
    QVERIFY(QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, 0)));
    QCOMPARE(fact->rawValue().toUInt(), 3u);
}

void tst_FactControls::comboBoxByIndex()
{
    Fact* fact = enumFact({ "Zero", "One", "Two" }, { 0u, 1u, 2u }, 2u);
    QObject* const combo = create("FactComboBox", fact);
    QTRY_COMPARE(combo->property("currentIndex").toInt(), 2);
    QVERIFY(QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, 1)));
    QCOMPARE(fact->rawValue().toUInt(), 1u);
    // A change made elsewhere moves the selection.
    fact->setRawValue(0u);
    QCOMPARE(combo->property("currentIndex").toInt(), 0);
}

void tst_FactControls::checkBoxValues()
{
    auto* fact = new Fact(0, QStringLiteral("flag"), FactMetaData::valueTypeBool);
    fact->setRawValue(false);
    QObject* const box = create("FactCheckBoxSlider", fact);
    QCOMPARE(box->property("checked").toBool(), false);
    box->setProperty("checked", true);
    QVERIFY(QMetaObject::invokeMethod(box, "clicked"));
    QCOMPARE(fact->rawValue(), QVariant(true));
    fact->setRawValue(false);
    QCOMPARE(box->property("checked").toBool(), false);
}

void tst_FactControls::bitmaskFirstEntryIsAll()
{
    auto* fact = new Fact(0, QStringLiteral("mask"), FactMetaData::valueTypeUint32);
    auto* metaData = new FactMetaData(FactMetaData::valueTypeUint32, QStringLiteral("mask"), fact);
    metaData->setBitmaskInfo({ "All", "A", "B" }, { 1u, 2u, 4u });
    fact->setMetaData(metaData);
    fact->setRawValue(6u);
    QObject* const bitmask = create("FactBitmask", fact);
    QVERIFY(bitmask);
    bitmask->setProperty("firstEntryIsAll", true);

    QList<QQuickItem*> boxes;
    for (QQuickItem* child : qobject_cast<QQuickItem*>(bitmask)->childItems()) {
        if (child->property("checkState").isValid()) {
            boxes.append(child);
        }
    }
    QCOMPARE(boxes.size(), 3);
    QCOMPARE(boxes.at(1)->property("checked").toBool(), true);
    QCOMPARE(boxes.at(2)->property("checked").toBool(), true);

    boxes.at(0)->setProperty("checked", true);
    QVERIFY(QMetaObject::invokeMethod(boxes.at(0), "clicked"));
    QCOMPARE(fact->rawValue().toUInt(), 1u);
    QCOMPARE(boxes.at(1)->isEnabled(), false);
    QCOMPARE(boxes.at(2)->isEnabled(), false);

    boxes.at(0)->setProperty("checked", false);
    QVERIFY(QMetaObject::invokeMethod(boxes.at(0), "clicked"));
    QCOMPARE(fact->rawValue().toUInt(), 0u);
    QCOMPARE(boxes.at(1)->isEnabled(), true);
}

void tst_FactControls::valueSliderAroundValue()
{
    auto* fact = new Fact(0, QStringLiteral("speed"), FactMetaData::valueTypeDouble);
    auto* metaData = new FactMetaData(FactMetaData::valueTypeDouble, QStringLiteral("speed"), fact);
    metaData->setRawIncrement(0.5);
    metaData->setDecimalPlaces(1);
    metaData->setRawMin(0.0);
    metaData->setRawMax(100.0);
    fact->setMetaData(metaData);
    fact->setRawValue(10.0);
    QObject* slider = create("FactValueSlider", fact);
    QVERIFY(slider);
    QQuickItem* list = nullptr;
    for (QQuickItem* child : qobject_cast<QQuickItem*>(slider)->childItems()) {
        if (child->property("orientation").isValid()) {
            list = child;
        }
    }
    QVERIFY(list);
    QObject* model = list->property("model").value<QObject*>();
    QVERIFY(model);
    const int current = list->property("currentIndex").toInt();
    const auto valueAt = [model](int index) {
        double value = 0;
        QMetaObject::invokeMethod(model, "valueAtModelIndex", Q_RETURN_ARG(double, value), Q_ARG(int, index));
        return value;
    };
    QCOMPARE(valueAt(current - 1), 9.5);
    QCOMPARE(valueAt(current), 10.0);
    QCOMPARE(valueAt(current + 1), 10.5);

    // A flick that ends one slot further on makes that value the fact's.
    list->setProperty("currentIndex", current + 1);
    QVERIFY(QMetaObject::invokeMethod(list, "movementEnded"));
    QCOMPARE(fact->rawValue().toDouble(), 10.5);
}

QTEST_APPLESS_MAIN(tst_FactControls)
#include "tst_FactControls.moc"
