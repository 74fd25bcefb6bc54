// The QML MapItemView in a real QML engine: the delegates of a list model stay while their rows
// do. A changed row gives its delegate the new values, an inserted or removed row adds or drops
// only its own delegate (the others renumbered), a moved row takes its delegate along, and a new
// list of the same elements keeps every delegate's values while a longer one adds at the end.

#include "KVXGeoMapItemView.h"
#include "KVXMapViewQmlTypes.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQml/QQmlExpression>
#include <QtQuick/QQuickItem>
#include <QtTest/QtTest>

#include <memory>

namespace {

// The two views get their data differently: rowView's ListModel offers name and value as roles of
// their own, while listView's JavaScript array hands over each element as modelData. Each delegate
// binds these to its own properties, which is what the C++ side reads back.
const char* viewQml = R"(
import QtQuick
import Korvane.Location

Item {
    property alias rows: rows
    property var points: [{ "name": "p", "value": 1 }, { "name": "q", "value": 2 }]

    ListModel {
        id: rows
        ListElement { name: "a"; value: 1 }
        ListElement { name: "b"; value: 2 }
        ListElement { name: "c"; value: 3 }
    }
    MapItemView {
        objectName: "rowView"
        model: rows
        delegate: Item {
            property string rowName: name
            property int rowValue: value
            property int rowIndex: index
        }
    }
    MapItemView {
        objectName: "listView"
        model: points
        delegate: Item {
            property string pointName: modelData.name
            property int pointValue: modelData.value
            property int pointIndex: index
        }
    }
}
)";

} // namespace

// The tests check two things after each model change: the text of the delegates, which shows their
// bindings followed, and the delegate pointers, which show that the objects stayed. Text alone
// would look the same if every delegate had been made anew.
class tst_KVXGeoMapItemView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void changedRowKeepsDelegates();
    void insertedAndRemovedRows();
    void movedRow();
    void newListKeepsDelegates();

private:
    // Each delegate's "<name>=<value>@<index>", in row order.
    QStringList _rowView() const;
    QStringList _listView() const;
    // Compared by address to tell kept delegates from new ones; the list does not keep them alive.
    QList<QObject*> _delegates(const char* viewName) const;
    // Runs a line of QML script in the root object's scope.
    void _run(const QString& script);

    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<QObject> _root;
};

void tst_KVXGeoMapItemView::initTestCase()
{
    // The QML in init() imports Korvane.Location, so the types must be registered before the first
    // component is loaded.
    registerMapViewQmlTypes();
}

void tst_KVXGeoMapItemView::init()
{
    // Each test changes rows or points, so each starts from a new engine and a new object tree.
    _engine = std::make_unique<QQmlEngine>();
    QQmlComponent component(_engine.get());
    component.setData(viewQml, QUrl(QStringLiteral("qrc:/tst_KVXGeoMapItemView.qml")));
    _root.reset(component.create());
    QVERIFY2(_root, qPrintable(component.errorString()));
}

void tst_KVXGeoMapItemView::cleanup()
{
    // The objects go before the engine that runs their bindings.
    _root.reset();
    _engine.reset();
}

QList<QObject*> tst_KVXGeoMapItemView::_delegates(const char* viewName) const
{
    auto* const view = _root->findChild<KVXGeoMapItemView*>(QLatin1String(viewName));
    return view ? view->delegateObjects() : QList<QObject*>();
}

QStringList tst_KVXGeoMapItemView::_rowView() const
{
    QStringList text;
    for (QObject* const delegate : _delegates("rowView")) {
        // The second of the starting rows gives "b=2@1". A property missing from the delegate
        // would read as an empty string or 0 and so fail the comparison.
        text << QStringLiteral("%1=%2@%3")
                    .arg(delegate->property("rowName").toString())
                    .arg(delegate->property("rowValue").toInt())
                    .arg(delegate->property("rowIndex").toInt());
    }
    return text;
}

QStringList tst_KVXGeoMapItemView::_listView() const
{
    QStringList text;
    for (QObject* const delegate : _delegates("listView")) {
        text << QStringLiteral("%1=%2@%3")
                    .arg(delegate->property("pointName").toString())
                    .arg(delegate->property("pointValue").toInt())
                    .arg(delegate->property("pointIndex").toInt());
    }
    return text;
}

void tst_KVXGeoMapItemView::_run(const QString& script)
{
    // With the root as scope object, a script can name rows and points without a qualifier.
    QQmlExpression expression(_engine->rootContext(), _root.get(), script);
    expression.evaluate();
    // On failure this returns only from _run: the test counts as failed, but the caller's next
    // lines still run.
    QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
}

void tst_KVXGeoMapItemView::changedRowKeepsDelegates()
{
    QCOMPARE(_rowView(), QStringList({ "a=1@0", "b=2@1", "c=3@2" }));
    const QList<QObject*> before = _delegates("rowView");
    // A delegate destroyed and made again at the same address would pass the pointer comparison;
    // the spy would still count it.
    QSignalSpy destroyed(before.at(1), &QObject::destroyed);

    _run(QStringLiteral("rows.setProperty(1, 'value', 20)"));
    _run(QStringLiteral("rows.setProperty(2, 'name', 'z')"));

    QCOMPARE(_rowView(), QStringList({ "a=1@0", "b=20@1", "z=3@2" }));
    QCOMPARE(_delegates("rowView"), before);
    QCOMPARE(destroyed.count(), 0);
}

void tst_KVXGeoMapItemView::insertedAndRemovedRows()
{
    const QList<QObject*> before = _delegates("rowView");
    _run(QStringLiteral("rows.insert(1, { 'name': 'n', 'value': 9 })"));
    QCOMPARE(_rowView(), QStringList({ "a=1@0", "n=9@1", "b=2@2", "c=3@3" }));
    QList<QObject*> after = _delegates("rowView");
    QCOMPARE(after.at(0), before.at(0));
    // The delegate of b moves from place 1 to 2 and only its index changes.
    QCOMPARE(after.at(2), before.at(1));
    QCOMPARE(after.at(3), before.at(2));

    QSignalSpy destroyed(before.at(0), &QObject::destroyed);
    _run(QStringLiteral("rows.remove(0, 1)"));
    // No event loop runs in between, so the delegate must be gone when remove() returns; a
    // deferred deletion would still count 0 here.
    QCOMPARE(destroyed.count(), 1);
    QCOMPARE(_rowView(), QStringList({ "n=9@0", "b=2@1", "c=3@2" }));
    after = _delegates("rowView");
    // With a gone, n has taken place 0, so b and c are back at the places they had in the first
    // list.
    QCOMPARE(after.at(1), before.at(1));
    QCOMPARE(after.at(2), before.at(2));
}

void tst_KVXGeoMapItemView::movedRow()
{
    const QList<QObject*> before = _delegates("rowView");
    // The first row to the end.
    _run(QStringLiteral("rows.move(0, 2, 1)"));
    // All three indexes change, though only one row was moved: b from 1 to 0, c from 2 to 1, a
    // from 0 to 2.
    QCOMPARE(_rowView(), QStringList({ "b=2@0", "c=3@1", "a=1@2" }));
    QCOMPARE(_delegates("rowView"), QList<QObject*>({ before.at(1), before.at(2), before.at(0) }));
}

void tst_KVXGeoMapItemView::newListKeepsDelegates()
{
    QCOMPARE(_listView(), QStringList({ "p=1@0", "q=2@1" }));
    const QList<QObject*> before = _delegates("listView");
    // The whole array is replaced, but only q differs, from 2 to 5; both delegates must take their
    // values from the new elements.
    _run(QStringLiteral("points = [{ 'name': 'p', 'value': 1 }, { 'name': 'q', 'value': 5 }]"));
    QCOMPARE(_listView(), QStringList({ "p=1@0", "q=5@1" }));
    QCOMPARE(_delegates("listView"), before);

    _run(QStringLiteral(
        "points = [{ 'name': 'p', 'value': 1 }, { 'name': 'q', 'value': 5 }, { 'name': 'r', 'value': 7 }]"));
    QCOMPARE(_listView(), QStringList({ "p=1@0", "q=5@1", "r=7@2" }));
    QCOMPARE(_delegates("listView").mid(0, 2), before);

    // Delegates are kept by position, not by name: the one that showed p now shows s, and the two
    // past the new end are dropped. Their old pointers must not be used any more, hence only the
    // first is compared.
    _run(QStringLiteral("points = [{ 'name': 's', 'value': 3 }]"));
    QCOMPARE(_listView(), QStringList({ "s=3@0" }));
    QCOMPARE(_delegates("listView"), before.mid(0, 1));
}

QTEST_MAIN(tst_KVXGeoMapItemView)
#include "tst_KVXGeoMapItemView.moc"
