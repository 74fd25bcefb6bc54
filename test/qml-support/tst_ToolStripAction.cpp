// Tool-strip actions and their list as QML declares them: initial state, change signals only on
// change (the drop panel always), and a list filled with list syntax in declaration order.

#include "ToolStripAction.h"
#include "ToolStripActionList.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQml/QQmlListReference>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

// Builds tool-strip actions from QML text or directly in C++ and checks their starting values,
// their change signals and the list that holds them. Both types must be registered with the QML
// engine first, which initTestCase does, as the text given to _create imports them by module name.
// The table-driven signal test reaches properties and their notify signals by name, so a property
// is covered by adding a row. Objects live for one test function, while the engine is shared by
// the whole run.
class tst_ToolStripAction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newAction();
    void changeSignals_data();
    void changeSignals();
    void dropPanelAlwaysEmits();
    void listFromQml();

private:
    std::unique_ptr<QObject> _create(const QByteArray& qml);

    // Declared as a member so that it outlives the objects and components the test functions make
    // with it.
    QQmlEngine _engine;
};

void tst_ToolStripAction::initTestCase()
{
    // The QML texts import the module without a version, which resolves to the highest one
    // registered, here 1.0.
    qmlRegisterType<ToolStripAction>("Korvane.Controls", 1, 0, "ToolStripAction");
    qmlRegisterType<ToolStripActionList>("Korvane.Controls", 1, 0, "ToolStripActionList");
}

std::unique_ptr<QObject> tst_ToolStripAction::_create(const QByteArray& qml)
{
    QQmlComponent component(&_engine);
    component.setData(qml, QUrl());
    // create() passes ownership to the caller, and the object outlives the local component. It is
    // null when the text does not compile, for example on an unknown type, so callers check it
    // before use.
    std::unique_ptr<QObject> object(component.create());
    if (!object) {
        qWarning() << component.errorString();
    }
    return object;
}

void tst_ToolStripAction::newAction()
{
    const std::unique_ptr<QObject> object = _create("import Korvane.Controls\nToolStripAction { }");
    QVERIFY(object);
    auto* action = qobject_cast<ToolStripAction*>(object.get());
    QVERIFY(action->enabled());
    QVERIFY(action->visible());
    QVERIFY(!action->checkable());
    QVERIFY(!action->checked());
    QCOMPARE(action->toolStripIndex(), -1);
    QVERIFY(!action->dropPanelComponent());
    QVERIFY(action->text().isEmpty());
}

void tst_ToolStripAction::changeSignals_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    // Each value has to differ from what a new action holds, or the first write would emit
    // nothing: enabled starts true and is set to false, toolStripIndex starts at -1 and is set to
    // 3.
    QTest::newRow("enabled") << QByteArray("enabled") << QVariant(false);
    QTest::newRow("visible") << QByteArray("visible") << QVariant(false);
    QTest::newRow("checkable") << QByteArray("checkable") << QVariant(true);
    QTest::newRow("checked") << QByteArray("checked") << QVariant(true);
    QTest::newRow("showAlternateIcon") << QByteArray("showAlternateIcon") << QVariant(true);
    QTest::newRow("biColorIcon") << QByteArray("biColorIcon") << QVariant(true);
    QTest::newRow("fullColorIcon") << QByteArray("fullColorIcon") << QVariant(true);
    QTest::newRow("nonExclusive") << QByteArray("nonExclusive") << QVariant(true);
    QTest::newRow("toolStripIndex") << QByteArray("toolStripIndex") << QVariant(3);
    QTest::newRow("text") << QByteArray("text") << QVariant("Takeoff");
    QTest::newRow("iconSource") << QByteArray("iconSource") << QVariant("qrc:/a.svg");
    QTest::newRow("alternateIconSource") << QByteArray("alternateIconSource") << QVariant("qrc:/b.svg");
}

void tst_ToolStripAction::changeSignals()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    ToolStripAction action;
    const QMetaProperty metaProperty
        = action.metaObject()->property(action.metaObject()->indexOfProperty(property.constData()));
    QSignalSpy spy(&action, metaProperty.notifySignal());
    // setProperty returns false for a name the class does not declare, so a misspelt row fails
    // here.
    QVERIFY(action.setProperty(property.constData(), value));
    QCOMPARE(spy.count(), 1);
    // The notify signal must also carry the new value as its first argument.
    QCOMPARE(spy.first().first(), value);
    QVERIFY(action.setProperty(property.constData(), value));
    QCOMPARE(spy.count(), 1);
}

// Two writes of the same component give two signals, and clearing it to null gives the third.
void tst_ToolStripAction::dropPanelAlwaysEmits()
{
    ToolStripAction action;
    QQmlComponent panel(&_engine);
    panel.setData("import QtQuick\nItem { }", QUrl());
    QSignalSpy spy(&action, &ToolStripAction::dropPanelComponentChanged);
    action.setDropPanelComponent(&panel);
    action.setDropPanelComponent(&panel);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(action.dropPanelComponent(), &panel);
    action.setDropPanelComponent(nullptr);
    QCOMPARE(spy.count(), 3);
}

void tst_ToolStripAction::listFromQml()
{
    QByteArray qml = "import QtQml\nimport Korvane.Controls\nToolStripActionList {\n    model: [\n";
    for (int i = 0; i < 8; i++) {
        // The separator goes before each entry but the first, giving texts "0" to "7".
        qml += QByteArray(i ? ",\n" : "") + "        ToolStripAction { text: \"" + QByteArray::number(i) + "\" }";
    }
    // These two properties read the list from the QML side, by length and by index, while the
    // checks on actions() read it from C++.
    qml += "\n    ]\n    property int count: model.length\n    property string fourth: model[3].text\n}";
    const std::unique_ptr<QObject> object = _create(qml);
    QVERIFY(object);
    auto* list = qobject_cast<ToolStripActionList*>(object.get());
    QCOMPARE(list->actions().count(), 8);
    for (int i = 0; i < 8; i++) {
        QCOMPARE(qobject_cast<ToolStripAction*>(list->actions().at(i))->text(), QString::number(i));
    }
    QCOMPARE(object->property("count").toInt(), 8);
    QCOMPARE(object->property("fourth").toString(), QStringLiteral("3"));

    // Replacing and removing go through clear and append.
    QQmlListReference reference(object.get(), "model");
    QVERIFY(reference.canRemoveLast());
    QVERIFY(reference.removeLast());
    QCOMPARE(list->actions().count(), 7);
    // Seven actions are left, so index 6 is the last one. It now stands at index 0 too, and the
    // list holds the same object twice.
    QVERIFY(reference.replace(0, list->actions().at(6)));
    QCOMPARE(list->actions().first(), list->actions().at(6));
}

QTEST_MAIN(tst_ToolStripAction)
#include "tst_ToolStripAction.moc"
