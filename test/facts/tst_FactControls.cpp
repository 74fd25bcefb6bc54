/*
 * Drives the QML controls bound to a fact in a real window and checks both directions: what a
 * control shows for the fact's value, and what an edit writes back. A test builds a fact, hands it
 * to create(), which owns it from then on and puts the control into a visible window, and then
 * acts on the control. The first group sets properties and emits the control's signals directly;
 * the second sends keys and clicks to items found by walking the visible tree. One application
 * serves the whole run, while engine, window and fact are renewed for each test.
 */
#include "Fact.h"
#include "FactMetaData.h"
#include "KVXApplication.h"
#include "KVXTestApp.h"

#include <QtCore/QStandardPaths>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <functional>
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

    // The same controls driven as the operator does: keys and clicks on the items shown.
    void typedTextFieldValue_data();
    void typedTextFieldValue();
    void comboBoxEntryClicked();
    void bitmaskBoxesClicked();
    void valueSliderValueClicked();
    void textFieldSliderStepButtons_data();
    void textFieldSliderStepButtons();

private:
    // The control inside a shown window (its popups need one); the window stays until cleanup.
    QObject* create(const QByteArray& type, Fact* fact);
    // The caller gets a fact without an owner and passes it on to create(), which takes it over.
    static Fact* enumFact(const QStringList& strings, const QVariantList& values, const QVariant& value);
    // Null until create() has succeeded, so the search and click helpers are for use after that.
    QQuickWindow* window() const { return qobject_cast<QQuickWindow*>(_window.get()); }
    // The first visible item, popups included, that the test accepts; null when there is none.
    QQuickItem* shownItem(const std::function<bool(QQuickItem*)>& match) const;
    QQuickItem* shownText(const QString& text) const;
    void click(QQuickItem* item, QPointF at = QPointF(-1, -1));

    // Members are destroyed in reverse order, which keeps dependents ahead of what they use even
    // if a cleanup slot is not reached: the window goes before fact and engine, and the
    // application before its arguments.
    std::unique_ptr<TestArguments> _args;
    std::unique_ptr<KVXApplication> _app;
    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<Fact> _fact;
    std::unique_ptr<QObject> _window;
};

void tst_FactControls::initTestCase()
{
    // The redirected directories and the test credential store have to be in force before the
    // application object is built and set up below, so that this run does not work on the user's
    // own settings.
    useTestRuntimeDirectory();
    useTestCredentialStore();
    QStandardPaths::setTestModeEnabled(true);
    // One application object for all: Qt's animation timer outlives an application object, so a
    // second one in the same process would inherit a timer of the first.
    _args = std::make_unique<TestArguments>();
    // Qt applications keep referring to argc and argv for as long as they exist, so the arguments
    // are a member and are released after the application.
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
    // A fresh engine for each test, so no QML state of an earlier one carries over. The import
    // path leads to the modules compiled into the resources.
    _engine = std::make_unique<QQmlEngine>();
    _engine->addImportPath(QStringLiteral("qrc:/qml"));
}

void tst_FactControls::cleanup()
{
    // The order matters: the window's bindings still refer to the fact and its objects belong to
    // the engine, so the window goes first.
    _window.reset();
    _engine.reset();
    _fact.reset();
}

QObject* tst_FactControls::create(const QByteArray& type, Fact* fact)
{
    // Takes ownership before anything can fail, so the fact is freed on the early return too. The
    // previous fact is deleted here, so a test calls create() once; a second call would pull the
    // fact from under a window still showing it.
    _fact.reset(fact);
    QQmlComponent component(_engine.get());
    // Ids cannot be reached from C++, so the window exposes the control through a property. A type
    // name that does not resolve makes the component fail, and the caller receives null.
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
    // The control is built without a fact and receives it afterwards, so its bindings have to cope
    // with a null fact first and update on the change.
    control->setProperty("fact", QVariant::fromValue(static_cast<QObject*>(fact)));
    return control;
}

Fact* tst_FactControls::enumFact(const QStringList& strings, const QVariantList& values, const QVariant& value)
{
    auto* fact = new Fact(0, QStringLiteral("choice"), FactMetaData::valueTypeUint32);
    // The metadata is a child of the fact and is deleted with it, so a test has one object to hand
    // over.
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
    // No limits are set, so the range in the expected error, 0 to 255, is that of the uint8 type.
    fact->setRawValue(7);
    QObject* const field = create("FactTextField", fact);
    QVERIFY(field);
    QCOMPARE(field->property("text").toString(), QStringLiteral("7"));
    // The signal is declared in QML and has no C++ member to point to, so the spy needs the string
    // form.
    QSignalSpy updated(field, SIGNAL(updated()));

    field->setProperty("text", typed);
    // Emitting the signal runs the control's handler without focus or keys; typedTextFieldValue()
    // covers the real path.
    QVERIFY(QMetaObject::invokeMethod(field, "editingFinished"));

    QCOMPARE(field->property("_validationErrorText").toString(), error);
    QCOMPARE(field->property("validationError").toBool(), !error.isEmpty());
    QCOMPARE(fact->rawValue().toInt(), valueAfter);
    // updated() tells of an accepted entry and must stay silent for a refused one.
    QCOMPARE(updated.count(), error.isEmpty() ? 1 : 0);
    // The text stays as typed, so the operator can correct it; Escape goes back to the fact's value.
    QCOMPARE(field->property("text").toString(), typed);
}

void tst_FactControls::comboBoxByValue()
{
    Fact* fact = enumFact({ "Three", "Twelve", "Zero" }, { 3u, 12u, 0u }, 12u);
    QObject* const combo = create("FactComboBox", fact);
    QVERIFY(combo);
    // The values 3, 12 and 0 are no list positions, so the control must look the value up: 12 is
    // at index 1. Taken as an index, 12 would lie outside the three entries.
    combo->setProperty("indexModel", false);
    QTRY_COMPARE(combo->property("currentIndex").toInt(), 1);
    QCOMPARE(combo->property("currentText").toString(), QStringLiteral("Twelve"));

    // Emitting activated stands for the operator's choice and carries an index; the handler has to
    // translate index 2 into the value 0 and index 0 into the value 3.
    QVERIFY(QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, 2)));
    QCOMPARE(fact->rawValue().toUInt(), 0u);
    QVERIFY(QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, 0)));
    QCOMPARE(fact->rawValue().toUInt(), 3u);
}

void tst_FactControls::comboBoxByIndex()
{
    Fact* fact = enumFact({ "Zero", "One", "Two" }, { 0u, 1u, 2u }, 2u);
    QObject* const combo = create("FactComboBox", fact);
    // indexModel is left at its default here. That fits because each value equals its position in
    // the list, so 2 selects the third entry.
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
    // Emitting clicked does not toggle the box as a real click would, so the new state is set
    // first and the handler then copies it to the fact.
    box->setProperty("checked", true);
    QVERIFY(QMetaObject::invokeMethod(box, "clicked"));
    QCOMPARE(fact->rawValue(), QVariant(true));
    fact->setRawValue(false);
    // A change made on the fact reaches the box at once, also after the box itself was operated.
    QCOMPARE(box->property("checked").toBool(), false);
}

void tst_FactControls::bitmaskFirstEntryIsAll()
{
    auto* fact = new Fact(0, QStringLiteral("mask"), FactMetaData::valueTypeUint32);
    auto* metaData = new FactMetaData(FactMetaData::valueTypeUint32, QStringLiteral("mask"), fact);
    metaData->setBitmaskInfo({ "All", "A", "B" }, { 1u, 2u, 4u });
    fact->setMetaData(metaData);
    // 6 is 2 + 4: both single entries are set and the first entry's own bit is not.
    fact->setRawValue(6u);
    QObject* const bitmask = create("FactBitmask", fact);
    QVERIFY(bitmask);
    bitmask->setProperty("firstEntryIsAll", true);

    QList<QQuickItem*> boxes;
    for (QQuickItem* child : qobject_cast<QQuickItem*>(bitmask)->childItems()) {
        // The control's children may include helpers besides the boxes; checkState is the property
        // that marks a check box. The boxes come in the order of the bitmask entries, which the
        // indices below rely on.
        if (child->property("checkState").isValid()) {
            boxes.append(child);
        }
    }
    QCOMPARE(boxes.size(), 3);
    QCOMPARE(boxes.at(1)->property("checked").toBool(), true);
    QCOMPARE(boxes.at(2)->property("checked").toBool(), true);

    boxes.at(0)->setProperty("checked", true);
    QVERIFY(QMetaObject::invokeMethod(boxes.at(0), "clicked"));
    // Ticking the first entry replaces the mask instead of adding to it: 6 becomes 1, not 7. The
    // other boxes are locked, as their bits are covered by "all".
    QCOMPARE(fact->rawValue().toUInt(), 1u);
    QCOMPARE(boxes.at(1)->isEnabled(), false);
    QCOMPARE(boxes.at(2)->isEnabled(), false);

    boxes.at(0)->setProperty("checked", false);
    QVERIFY(QMetaObject::invokeMethod(boxes.at(0), "clicked"));
    // Unticking leaves 0; the earlier bits 2 and 4 are not brought back, but their boxes can be
    // used again.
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
        // The strip of values is recognised by its orientation property, which the slider's other
        // children are not expected to have.
        if (child->property("orientation").isValid()) {
            list = child;
        }
    }
    QVERIFY(list);
    QObject* model = list->property("model").value<QObject*>();
    QVERIFY(model);
    // The strip's position for the value 10 is an index of the model's choosing, so the neighbours
    // are checked relative to it: one step is the increment 0.5.
    const int current = list->property("currentIndex").toInt();
    const auto valueAt = [model](int index) {
        double value = 0;
        // If the call does not match the model's method, the result stays 0 and the comparisons
        // with 9.5, 10 and 10.5 fail.
        QMetaObject::invokeMethod(model, "valueAtModelIndex", Q_RETURN_ARG(double, value), Q_ARG(int, index));
        return value;
    };
    QCOMPARE(valueAt(current - 1), 9.5);
    QCOMPARE(valueAt(current), 10.0);
    QCOMPARE(valueAt(current + 1), 10.5);

    // A flick that ends one slot further on makes that value the fact's.
    list->setProperty("currentIndex", current + 1);
    // Setting the index moves the strip without a gesture; movementEnded is the signal on which
    // the slider takes over the value it stopped at.
    QVERIFY(QMetaObject::invokeMethod(list, "movementEnded"));
    QCOMPARE(fact->rawValue().toDouble(), 10.5);
}

// Searches level by level, so of several matches the one nearest the root is found. The result is
// a snapshot: popups and delegates come and go, so callers search again rather than keep it.
QQuickItem* tst_FactControls::shownItem(const std::function<bool(QQuickItem*)>& match) const
{
    // From the window's content item, which also holds the overlay of the popups.
    QList<QQuickItem*> pending { window()->contentItem() };
    while (!pending.isEmpty()) {
        QQuickItem* const item = pending.takeFirst();
        // An item counts as visible only if its parents are, so the whole subtree of a hidden item
        // can be skipped.
        if (!item->isVisible()) {
            continue;
        }
        if (match(item)) {
            return item;
        }
        pending += item->childItems();
    }
    return nullptr;
}

QQuickItem* tst_FactControls::shownText(const QString& text) const
{
    // An item without a text property yields an empty string here, so the text searched for must
    // not be empty.
    return shownItem([&text](QQuickItem* item) { return item->property("text").toString() == text; });
}

void tst_FactControls::click(QQuickItem* item, QPointF at)
{
    // A failed check leaves this helper, not the test that called it. The failure is recorded, but
    // the caller carries on.
    QVERIFY(item);
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    // A new item may have no size until it has been laid out, and its centre would then be its
    // corner.
    QTRY_VERIFY(item->width() > 0 && item->height() > 0);
    // A negative x, as in the default argument, stands for the middle of the item.
    if (at.x() < 0) {
        at = QPointF(item->width() / 2, item->height() / 2);
    }
    // The event goes to the window at the item's place in the scene, so it reaches whatever lies
    // on top there, as a real click does.
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, item->mapToScene(at).toPoint());
}

void tst_FactControls::typedTextFieldValue_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("valueAfter");
    QTest::newRow("above the range") << "300"
                                     << "Value must be within 0 and 255" << 7;
    // The text begins with a valid number on purpose: reading just the 12 would store it, while
    // the whole text must be refused.
    QTest::newRow("not a number") << "12a"
                                  << "Invalid number" << 7;
    QTest::newRow("valid") << "200"
                           << "" << 200;
}

// Typed and entered: a refused text shows its error under the field and the fact keeps its value.
void tst_FactControls::typedTextFieldValue()
{
    QFETCH(QString, typed);
    QFETCH(QString, error);
    QFETCH(int, valueAfter);
    auto* fact = new Fact(0, QStringLiteral("u8"), FactMetaData::valueTypeUint8);
    fact->setRawValue(7);
    auto* const field = qobject_cast<QQuickItem*>(create("FactTextField", fact));
    QVERIFY(field);
    click(field);
    QTRY_VERIFY(field->hasActiveFocus());
    // Selects the "7" shown, so the keys typed next replace it; otherwise "200" would be added to
    // the old text.
    QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
    for (const QChar character : typed) {
        QTest::keyClick(window(), character.toLatin1());
    }
    // Return ends the editing, and with it the text is validated and written.
    QTest::keyClick(window(), Qt::Key_Return);

    QCOMPARE(fact->rawValue().toInt(), valueAfter);
    if (error.isEmpty()) {
        QVERIFY(!field->property("validationError").toBool());
        QCOMPARE(field->property("text").toString(), typed);
        return;
    }
    // The error may appear a moment later, so it is waited for. It is looked up as visible text,
    // which goes further than the property checked in textFieldValidation().
    QTRY_VERIFY(shownText(error));
    // Escape gives the fact's value back and the error goes.
    QTest::keyClick(window(), Qt::Key_Escape);
    QTRY_VERIFY(!shownText(error));
    QCOMPARE(field->property("text").toString(), QStringLiteral("7"));
}

// Values that are not 0, 1, 2 … in order: the entry clicked in the drop-down writes its own value.
void tst_FactControls::comboBoxEntryClicked()
{
    Fact* fact = enumFact({ "Three", "Twelve", "Zero" }, { 3u, 12u, 0u }, 12u);
    auto* const combo = qobject_cast<QQuickItem*>(create("FactComboBox", fact));
    QVERIFY(combo);
    combo->setProperty("indexModel", false);
    QTRY_COMPARE(combo->property("currentText").toString(), QStringLiteral("Twelve"));
    for (const auto& [entry, value] :
        { std::pair<QString, uint>(QStringLiteral("Zero"), 0u), { QStringLiteral("Three"), 3u } }) {
        click(combo);
        QQuickItem* row = nullptr;
        // The drop-down opens with a delay, so the search is repeated until the row exists; the
        // assignment inside the condition keeps the row that was found.
        QTRY_VERIFY((row = shownItem([&entry](QQuickItem* item) {
            // The row shows its text through its content item.
            auto* const content = item->property("contentItem").value<QQuickItem*>();
            // The class is matched by name, as its header is not part of Qt's public interface.
            // The match also keeps the combo box's own display of the text from being taken for a
            // row.
            return item->inherits("QQuickItemDelegate") && content && content->property("text").toString() == entry;
        })));
        click(row);
        QTRY_COMPARE(fact->rawValue().toUInt(), value);
        QCOMPARE(combo->property("currentText").toString(), entry);
    }
}

// With the first entry meaning all: ticking it leaves its own bit and locks the others.
void tst_FactControls::bitmaskBoxesClicked()
{
    auto* fact = new Fact(0, QStringLiteral("mask"), FactMetaData::valueTypeUint32);
    auto* metaData = new FactMetaData(FactMetaData::valueTypeUint32, QStringLiteral("mask"), fact);
    metaData->setBitmaskInfo({ "All", "A", "B" }, { 1u, 2u, 4u });
    fact->setMetaData(metaData);
    fact->setRawValue(2u);
    QObject* const bitmask = create("FactBitmask", fact);
    QVERIFY(bitmask);
    bitmask->setProperty("firstEntryIsAll", true);
    // The box is looked up anew for each use. Requiring checkState skips the label inside the box,
    // which carries the same text.
    const auto box = [this](const QString& text) {
        return shownItem([&text](QQuickItem* item) {
            return item->property("checkState").isValid() && item->property("text").toString() == text;
        });
    };

    click(box(QStringLiteral("B")));
    // Starting from 2, ticking B adds its bit, 2 + 4 = 6; unticking A then removes 2 and leaves 4.
    QTRY_COMPARE(fact->rawValue().toUInt(), 6u);
    click(box(QStringLiteral("A")));
    QTRY_COMPARE(fact->rawValue().toUInt(), 4u);
    QVERIFY(!box(QStringLiteral("A"))->property("checked").toBool());

    click(box(QStringLiteral("All")));
    QTRY_COMPARE(fact->rawValue().toUInt(), 1u);
    QVERIFY(!box(QStringLiteral("A"))->isEnabled());
    QVERIFY(!box(QStringLiteral("B"))->isEnabled());
    // The bit of B was still set before "All" was ticked; it is gone from the value, so the box
    // must be locked and also shown as unticked.
    QVERIFY(!box(QStringLiteral("B"))->property("checked").toBool());
    click(box(QStringLiteral("All")));
    QTRY_COMPARE(fact->rawValue().toUInt(), 0u);
    QVERIFY(box(QStringLiteral("A"))->isEnabled());
}

// A click on the value beside the framed one makes it the fact's, and the strip centres on it.
void tst_FactControls::valueSliderValueClicked()
{
    auto* fact = new Fact(0, QStringLiteral("speed"), FactMetaData::valueTypeDouble);
    auto* metaData = new FactMetaData(FactMetaData::valueTypeDouble, QStringLiteral("speed"), fact);
    metaData->setRawIncrement(0.5);
    metaData->setDecimalPlaces(1);
    metaData->setRawMin(0.0);
    metaData->setRawMax(100.0);
    fact->setMetaData(metaData);
    fact->setRawValue(10.0);
    auto* const slider = qobject_cast<QQuickItem*>(create("FactValueSlider", fact));
    QVERIFY(slider);
    // The three slots in view read 9.5, 10 and 10.5, the middle one framed.
    const auto slotText = [this, slider](int slot) {
        const qreal slotWidth = slider->width() / 3;
        // With a width of 300 the slots are 100 wide and their middles lie at 50, 150 and 250.
        // What is read is the label covering that point, so the test sees the values where the
        // operator does.
        const QPointF centre = slider->mapToScene(QPointF(slotWidth * (slot + 0.5), slider->height() / 2));
        QQuickItem* const label = shownItem([&centre](QQuickItem* item) {
            // The strip's value labels end in a space, which tells them from other texts; it is
            // trimmed off before the comparison.
            return item->inherits("QQuickText") && item->property("text").toString().endsWith(QLatin1Char(' '))
                && item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).contains(centre);
        });
        return label ? label->property("text").toString().trimmed() : QString();
    };
    // The strip may still be moving into place, so the middle slot is waited for. Once it reads 10
    // its neighbours are settled as well. Whole values appear without a decimal, although one is
    // configured.
    QTRY_COMPARE(slotText(1), QStringLiteral("10"));
    QCOMPARE(slotText(0), QStringLiteral("9.5"));
    QCOMPARE(slotText(2), QStringLiteral("10.5"));

    // Five sixths of the width is the middle of the right-hand slot, which reads 10.5.
    click(slider, QPointF(slider->width() * 5 / 6, slider->height() / 2));
    QTRY_COMPARE(fact->rawValue().toDouble(), 10.5);
    // The fact changes first and the strip follows, so the middle slot is waited for separately.
    // The next step, 11, has then moved into view on the right.
    QTRY_COMPARE(slotText(1), QStringLiteral("10.5"));
    QCOMPARE(slotText(2), QStringLiteral("11"));
}

void tst_FactControls::textFieldSliderStepButtons_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("button");
    QTest::addColumn<double>("valueAfter");
    // The step is a fiftieth of the range, 0 ... 100.
    QTest::newRow("plus") << 10.0 << "+" << 12.0;
    QTest::newRow("minus") << 10.0 << "-" << 8.0;
    // The step of 2 would lead to 101 and to -1 in the next row; the button stops at the limit
    // instead of refusing the step.
    QTest::newRow("plus stops at the maximum") << 99.0 << "+" << 100.0;
    QTest::newRow("minus stops at the minimum") << 1.0 << "-" << 0.0;
}

void tst_FactControls::textFieldSliderStepButtons()
{
    QFETCH(double, value);
    QFETCH(QString, button);
    QFETCH(double, valueAfter);
    auto* fact = new Fact(0, QStringLiteral("gain"), FactMetaData::valueTypeDouble);
    auto* metaData = new FactMetaData(FactMetaData::valueTypeDouble, QStringLiteral("gain"), fact);
    metaData->setRawMin(0.0);
    metaData->setRawMax(100.0);
    fact->setMetaData(metaData);
    fact->setRawValue(value);
    QVERIFY(create("FactTextFieldSlider", fact));
    QQuickItem* const step = shownItem([&button](QQuickItem* item) {
        // The sign on the button identifies it; plain labels with the same text are left out by
        // the class check.
        return item->inherits("QQuickAbstractButton") && item->property("text").toString() == button;
    });
    click(step);
    QTRY_COMPARE(fact->rawValue().toDouble(), valueAfter);
    // The value field shows it with the control's two decimals.
    QTRY_VERIFY(shownText(QString::number(valueAfter, 'f', 2)));
}

// No application is created by this main function, because initTestCase() builds the real one and
// a process can hold just one at a time.
QTEST_APPLESS_MAIN(tst_FactControls)
#include "tst_FactControls.moc"
