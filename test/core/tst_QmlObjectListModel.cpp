// Membership, count and dirty signalling of the object list model, its item-model side under the
// model tester, and its use from a real QML engine.

#include "QmlObjectListModel.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QtTest>

// Exercises a list model of QObject pointers: its rows, its count, its dirty flag, the order and
// number of its signals, and its use from QML. DirtyElement is an element with a dirty property of
// its own, and plain QObjects serve as elements without one. Before each test init builds a new
// model with a QAbstractItemModelTester watching it, and cleanup deletes that model afterwards. A
// test therefore starts from an empty, clean model, changes it and compares what QSignalSpy
// recorded. Elements are created as children of _owner, not of the model.
class DirtyElement : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)

public:
    explicit DirtyElement(const QString& name, QObject* parent = nullptr)
        : QObject(parent)
    {
        setObjectName(name);
    }
    bool dirty() const { return _dirty; }
    void setDirty(bool dirty)
    {
        _dirty = dirty;
        // Emitted without comparing old and new value, so a clean element reports false again when
        // told to be clean; childDirtyIsOred and setDirtyFalseClearsElements count on that.
        emit dirtyChanged(dirty);
    }

signals:
    void dirtyChanged(bool dirty);

private:
    bool _dirty = false;
};

class tst_QmlObjectListModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newModelIsEmptyAndClean();
    void appendSignalOrder();
    void appendToDirtyModelSignalsOnce();
    void insertListKeepsOrder();
    void insertOutOfRangeWarnsAndSkips();
    void childDirtyIsOred();
    void setDirtyFalseClearsElements();
    void removeAtDisconnects();
    void clearKeepsConnectionsAndDirty();
    void clearAndDeleteContentsDeletesLater();
    void bracketedReset();
    void rowChangesInsideBracketedReset();
    void bracketWarnings();
    void swapObjectList();
    void dataAndRoles();
    void setData();
    void rowsFromOutsideStayConsistent();
    void removeRowsOutOfRange();
    void fromQml();

private:
    QmlObjectListModel* _model = nullptr;
    QAbstractItemModelTester* _tester = nullptr;
    QObject _owner;
};

void tst_QmlObjectListModel::init()
{
    _model = new QmlObjectListModel(&_owner);
    // The model is the tester's parent, so deleting the model takes the tester along. In QtTest
    // mode an inconsistent signal or index fails the running test.
    _tester = new QAbstractItemModelTester(_model, QAbstractItemModelTester::FailureReportingMode::QtTest, _model);
}

void tst_QmlObjectListModel::cleanup()
{
    // The model is itself a child of _owner. Deleting it first takes it off that list of children
    // and ends its use of the elements before they go.
    delete _model;
    _model = nullptr;
    qDeleteAll(_owner.children());
}

void tst_QmlObjectListModel::newModelIsEmptyAndClean()
{
    QCOMPARE(_model->count(), 0);
    QVERIFY(!_model->dirty());
    // Positions outside the list, above or below, give nullptr.
    QCOMPARE(_model->get(0), nullptr);
    QCOMPARE(_model->get(-1), nullptr);
    // Without rows, index(0, 0) is already an invalid index, so this also covers data() being
    // asked with one.
    QVERIFY(!_model->data(_model->index(0, 0), QmlObjectListModel::ObjectRole).isValid());
}

void tst_QmlObjectListModel::appendSignalOrder()
{
    // All four handlers write into one list, so the comparison covers the order across different
    // signals, which separate spies would not show.
    QStringList events;
    connect(_model, &QAbstractItemModel::rowsAboutToBeInserted, this, [&] { events << "aboutToInsert"; });
    connect(_model, &QAbstractItemModel::rowsInserted, this, [&] { events << "inserted"; });
    connect(_model, &QmlObjectListModel::countChanged, this,
        [&](int count) { events << QStringLiteral("count %1").arg(count); });
    connect(_model, &QmlObjectListModel::dirtyChanged, this,
        [&](bool dirty) { events << QStringLiteral("dirty %1").arg(dirty); });

    QObject* plain = new QObject(&_owner);
    _model->append(plain);

    // The count is reported only after the insertion is finished, so a listener finds the new row
    // in place; the dirty flag follows last.
    QCOMPARE(events, (QStringList { "aboutToInsert", "inserted", "count 1", "dirty 1" }));
    QCOMPARE(_model->get(0), plain);
    QCOMPARE(QQmlEngine::objectOwnership(plain), QQmlEngine::CppOwnership);
}

void tst_QmlObjectListModel::appendToDirtyModelSignalsOnce()
{
    QSignalSpy dirtySpy(_model, &QmlObjectListModel::dirtyChanged);
    _model->append(new QObject(&_owner));
    _model->append(new QObject(&_owner));
    // Only the first append turns the flag from false to true; the second finds it set and adds no
    // signal.
    QCOMPARE(dirtySpy.count(), 1);
    QCOMPARE(_model->count(), 2);
}

void tst_QmlObjectListModel::insertListKeepsOrder()
{
    QObject* a = new QObject(&_owner);
    QObject* b = new QObject(&_owner);
    QObject* c = new QObject(&_owner);
    QObject* d = new QObject(&_owner);
    _model->append(a);
    _model->append(d);

    QSignalSpy insertedSpy(_model, &QAbstractItemModel::rowsInserted);
    QSignalSpy countSpy(_model, &QmlObjectListModel::countChanged);
    _model->insert(1, QList<QObject*> { b, c });

    QCOMPARE(insertedSpy.count(), 1);
    // rowsInserted carries parent, first and last. Two objects put in at 1 turn a d into a b c d
    // and must be announced as the single range 1 to 2.
    QCOMPARE(insertedSpy[0][1].toInt(), 1);
    QCOMPARE(insertedSpy[0][2].toInt(), 2);
    QCOMPARE(countSpy.count(), 1);
    QCOMPARE(_model->objectList(), (QList<QObject*> { a, b, c, d }));
}

void tst_QmlObjectListModel::insertOutOfRangeWarnsAndSkips()
{
    // ignoreMessage also demands the message: the test fails if this exact text does not come. The
    // numbers are the index 2 and the count 0.
    QTest::ignoreMessage(QtWarningMsg, "Invalid index index:count 2 0");
    _model->insert(2, new QObject(&_owner));
    QCOMPARE(_model->count(), 0);
    QVERIFY(!_model->dirty());
}

void tst_QmlObjectListModel::childDirtyIsOred()
{
    DirtyElement* element = new DirtyElement("e", &_owner);
    _model->append(element);
    _model->setDirty(false);

    QSignalSpy dirtySpy(_model, &QmlObjectListModel::dirtyChanged);
    element->setDirty(false);
    // The model stays clean, false or false, yet passes the report on, so there is one signal
    // without a change of the flag.
    QCOMPARE(dirtySpy.count(), 1);
    QCOMPARE(dirtySpy[0][0].toBool(), false);
    QVERIFY(!_model->dirty());

    element->setDirty(true);
    QVERIFY(_model->dirty());
    element->setDirty(false);
    QVERIFY2(_model->dirty(), "a clean element must not clear the model");
    // One signal for each of the element's three reports, false, true and false, even though the
    // last one left the model's flag as it was.
    QCOMPARE(dirtySpy.count(), 3);
}

void tst_QmlObjectListModel::setDirtyFalseClearsElements()
{
    DirtyElement* element = new DirtyElement("e", &_owner);
    QObject* plain = new QObject(&_owner);
    _model->append(QList<QObject*> { element, plain });
    element->setDirty(true);

    QSignalSpy dirtySpy(_model, &QmlObjectListModel::dirtyChanged);
    _model->setDirty(false);
    QVERIFY(!element->dirty());
    // The model must write the property only where it exists: setProperty on a plain QObject would
    // create a dynamic property called dirty.
    QVERIFY(!plain->property("dirty").isValid());
    // The element's own false report reaches the model first; the model's change follows once.
    QCOMPARE(dirtySpy.count(), 2);
    QCOMPARE(dirtySpy.last()[0].toBool(), false);
    QVERIFY(!_model->dirty());

    dirtySpy.clear();
    _model->setDirty(false);
    // No signal at all also means that the element was left alone, because its setter would have
    // reported once more.
    QCOMPARE(dirtySpy.count(), 0);
}

void tst_QmlObjectListModel::removeAtDisconnects()
{
    DirtyElement* element = new DirtyElement("e", &_owner);
    _model->append(element);
    _model->setDirty(false);

    QSignalSpy countSpy(_model, &QmlObjectListModel::countChanged);
    QCOMPARE(_model->removeAt(0), element);
    QCOMPARE(countSpy.count(), 1);
    QCOMPARE(_model->count(), 0);
    QVERIFY(_model->dirty());

    // The removal itself made the model dirty. The flag is cleared first, so that a report from
    // the removed element would be visible in the last check.
    _model->setDirty(false);
    element->setDirty(true);
    QVERIFY(!_model->dirty());
}

void tst_QmlObjectListModel::clearKeepsConnectionsAndDirty()
{
    DirtyElement* element = new DirtyElement("e", &_owner);
    _model->append(element);

    QSignalSpy resetSpy(_model, &QAbstractItemModel::modelReset);
    QSignalSpy countSpy(_model, &QmlObjectListModel::countChanged);
    _model->clear();
    // Clearing is announced as one model reset, together with a single count report of 0.
    QCOMPARE(resetSpy.count(), 1);
    QCOMPARE(countSpy.count(), 1);
    QCOMPARE(countSpy[0][0].toInt(), 0);
    // The flag still stands from the append: clearing the list does not clean the model.
    QVERIFY(_model->dirty());

    _model->setDirty(false);
    element->setDirty(true);
    QVERIFY2(_model->dirty(), "an element that left through clear stays connected");
}

void tst_QmlObjectListModel::clearAndDeleteContentsDeletesLater()
{
    // QPointer becomes null when its object is destroyed, so the deletion can be observed without
    // touching a dangling pointer.
    QPointer<QObject> element = new QObject(&_owner);
    _model->append(element.data());
    _model->clearAndDeleteContents();
    QCOMPARE(_model->count(), 0);
    // Right after the call the object must still exist, because its deletion is deferred;
    // QTRY_VERIFY then runs the event loop until it is gone.
    QVERIFY(element);
    QTRY_VERIFY(!element);
}

void tst_QmlObjectListModel::bracketedReset()
{
    _model->append(new QObject(&_owner));
    QSignalSpy resetSpy(_model, &QAbstractItemModel::modelReset);
    QSignalSpy countSpy(_model, &QmlObjectListModel::countChanged);

    // Outside a bracket clear and swapObjectList each report the count themselves. Between
    // beginReset and endReset both stay silent, and endReset sends the one reset that covers them.
    _model->beginReset();
    _model->clear();
    _model->swapObjectList({ new QObject(&_owner), new QObject(&_owner) });
    QCOMPARE(countSpy.count(), 0);
    QCOMPARE(resetSpy.count(), 0);
    _model->endReset();

    QCOMPARE(resetSpy.count(), 1);
    // The count went from 1 to 2 without a countChanged, so code following such a bracket has to
    // go by modelReset.
    QCOMPARE(countSpy.count(), 0);
    QCOMPARE(_model->count(), 2);
}

// Inserts and removals inside a bracket are covered by its reset; the model tester of the fixture
// refuses row notifications within a reset.
void tst_QmlObjectListModel::rowChangesInsideBracketedReset()
{
    QObject* first = new QObject(&_owner);
    _model->append(first);
    QSignalSpy insertSpy(_model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removeSpy(_model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy countSpy(_model, &QmlObjectListModel::countChanged);
    // Clears the flag set by the first append, so that the final dirty check can only be met by
    // the changes inside the bracket.
    _model->setDirty(false);

    _model->beginReset();
    _model->append({ new QObject(&_owner), new QObject(&_owner) });
    _model->insert(0, new QObject(&_owner));
    // The append makes the list first, x, y and the insert z, first, x, y. Position 1 is therefore
    // first, and z, x, y remain.
    QCOMPARE(_model->removeAt(1), first);
    _model->endReset();

    QCOMPARE(insertSpy.count(), 0);
    QCOMPARE(removeSpy.count(), 0);
    // Unlike clear and swapObjectList in a bracket, these calls do report the count: three calls,
    // three signals, the last one with 3.
    QCOMPARE(countSpy.count(), 3);
    QCOMPARE(countSpy.last().at(0).toInt(), 3);
    QCOMPARE(_model->count(), 3);
    QVERIFY(_model->dirty());
}

void tst_QmlObjectListModel::bracketWarnings()
{
    // Nested resets are the caller's fault; the tester would report them, so use a bare model.
    QmlObjectListModel model;
    QSignalSpy aboutSpy(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy resetSpy(&model, &QAbstractItemModel::modelReset);

    QTest::ignoreMessage(QtWarningMsg, "QmlObjectListModel::endReset begin not set");
    model.endReset();
    // The unmatched call warns but still ends in a modelReset.
    QCOMPARE(resetSpy.count(), 1);

    model.beginReset();
    QTest::ignoreMessage(QtWarningMsg, "QmlObjectListModel::beginReset already set");
    model.beginReset();
    // The second beginReset warns and announces the reset again all the same, which makes two
    // announcements.
    QCOMPARE(aboutSpy.count(), 2);
    model.endReset();
}

void tst_QmlObjectListModel::swapObjectList()
{
    QObject* a = new QObject(&_owner);
    QObject* b = new QObject(&_owner);
    _model->append(a);
    _model->setDirty(false);

    QSignalSpy countSpy(_model, &QmlObjectListModel::countChanged);
    // The same object may fill several rows, as b does here. The previous list goes back to the
    // caller, and its element a stays alive.
    const QList<QObject*> old = _model->swapObjectList({ b, a, b });
    QCOMPARE(old, QList<QObject*> { a });
    QCOMPARE(_model->count(), 3);
    QCOMPARE(countSpy.count(), 1);
    // Unlike append, a swap leaves the dirty flag alone.
    QVERIFY(!_model->dirty());
    QCOMPARE(_model->objectAt<QObject*>(1), a);
    // objectAt checks the type: row 0 holds a plain QObject, so asking for a DirtyElement gives
    // nullptr rather than a pointer of the wrong type.
    QCOMPARE(_model->objectAt<DirtyElement*>(0), nullptr);
}

void tst_QmlObjectListModel::dataAndRoles()
{
    DirtyElement* element = new DirtyElement("Alpha", &_owner);
    _model->append(element);

    const QHash<int, QByteArray> roles = _model->roleNames();
    // 256 is Qt::UserRole, the first number free for a model's own roles. The literals pin both
    // numbers, and the count of 2 shows that Qt's default role names are not included.
    QCOMPARE(roles.value(256), QByteArray("object"));
    QCOMPARE(roles.value(257), QByteArray("text"));
    QCOMPARE(roles.count(), 2);

    const QModelIndex index = _model->index(0, 0);
    QCOMPARE(_model->data(index, 256).value<QObject*>(), element);
    QCOMPARE(_model->data(index, 257).toString(), QString("Alpha"));
    QVERIFY(!_model->data(index, Qt::DisplayRole).isValid());
    QVERIFY(!_model->data(index, 258).isValid());
    QVERIFY(!_model->data(QModelIndex(), 256).isValid());
}

void tst_QmlObjectListModel::setData()
{
    QObject* a = new QObject(&_owner);
    QObject* b = new QObject(&_owner);
    b->setObjectName("b");
    _model->append(a);
    _model->setDirty(false);
    const QModelIndex index = _model->index(0, 0);

    // The text role is read only: the write is refused and the row keeps its object.
    QVERIFY(!_model->setData(index, QVariant::fromValue(b), 257));
    QCOMPARE(_model->get(0), a);

    QSignalSpy changedSpy(_model, &QAbstractItemModel::dataChanged);
    QVERIFY(_model->setData(index, QVariant::fromValue(b), 256));
    QCOMPARE(_model->get(0), b);
    QCOMPARE(changedSpy.count(), 1);
    // An empty role list in dataChanged stands for all roles, which fits here since a new object
    // brings a new text as well.
    QVERIFY(changedSpy[0][2].value<QList<int>>().isEmpty());
    // Replacing an element this way does not mark the model dirty, unlike append.
    QVERIFY(!_model->dirty());
}

// Rows announced by insertRows must exist; the model fills them with null entries, which every
// reader tolerates.
void tst_QmlObjectListModel::rowsFromOutsideStayConsistent()
{
    QSignalSpy countSpy(_model, &QmlObjectListModel::countChanged);
    QVERIFY(_model->insertRows(0, 2));
    QCOMPARE(_model->count(), 2);
    QCOMPARE(countSpy.count(), 1);
    QCOMPARE(_model->get(1), nullptr);
    QCOMPARE(_model->data(_model->index(1, 0), 257).toString(), QString());
    // The flag is raised first so that clearing it has something to do; clearing visits the
    // elements, and here both entries are null.
    _model->setDirty(true);
    _model->setDirty(false);

    QTest::ignoreMessage(QtWarningMsg, "Invalid position position:count 5 2");
    QVERIFY(!_model->insertRows(5, 1));
    QCOMPARE(_model->count(), 2);
}

void tst_QmlObjectListModel::removeRowsOutOfRange()
{
    _model->append(QList<QObject*> { new QObject(&_owner), new QObject(&_owner) });

    // Two separate checks: position 2 is already past the last row 1, while position 1 is valid
    // but two rows from there would need 1 + 2 = 3 rows and only 2 exist.
    QTest::ignoreMessage(QtWarningMsg, "Invalid position position:count 2 2");
    QVERIFY(!_model->removeRows(2, 1));
    QTest::ignoreMessage(QtWarningMsg, "Invalid rows position:rows:count 1 2 2");
    QVERIFY(!_model->removeRows(1, 2));
    QCOMPARE(_model->count(), 2);

    QVERIFY(_model->removeRows(0, 2));
    QCOMPARE(_model->count(), 0);
}

void tst_QmlObjectListModel::fromQml()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // modelCount and firstName are bindings that fall back to -1 and an empty string while no
    // model is set. The Instantiator creates one delegate per row, and the delegate reads the
    // roles text and object by name.
    component.setData(R"(
        import QtQml
        import QtQml.Models
        QtObject {
            id: root
            property var model
            readonly property int modelCount: model ? model.count : -1
            property string firstName: model && model.count > 0 ? model.get(0).objectName : ""
            property Instantiator instances: Instantiator {
                model: root.model
                delegate: QtObject {
                    readonly property string name: text
                    readonly property var element: object
                }
            }
        }
    )",
        QUrl());
    // The caller owns what create returns. Being declared after the engine, the pointer is also
    // destroyed before it.
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));

    DirtyElement* alpha = new DirtyElement("alpha", &_owner);
    DirtyElement* beta = new DirtyElement("beta", &_owner);
    _model->append(alpha);
    // Set between the two appends: alpha is a row the bindings find at the start, beta one they
    // must learn of through the model's signals.
    root->setProperty("model", QVariant::fromValue(static_cast<QObject*>(_model)));
    _model->append(beta);

    QCOMPARE(root->property("modelCount").toInt(), 2);
    QCOMPARE(root->property("firstName").toString(), QString("alpha"));
    auto* instantiator = root->property("instances").value<QObject*>();
    QVERIFY(instantiator);
    QCOMPARE(instantiator->property("count").toInt(), 2);
    QObject* second = nullptr;
    QMetaObject::invokeMethod(instantiator, "objectAt", Q_RETURN_ARG(QObject*, second), Q_ARG(int, 1));
    QVERIFY(second);
    QCOMPARE(second->property("name").toString(), QString("beta"));
    QCOMPARE(second->property("element").value<QObject*>(), beta);

    // Both the count binding and the number of delegates have to follow the removal.
    _model->removeAt(0);
    QCOMPARE(root->property("modelCount").toInt(), 1);
    QCOMPARE(instantiator->property("count").toInt(), 1);

    // Elements QML has seen are never collected by the engine.
    QPointer<DirtyElement> guard(alpha);
    root.reset();
    engine.collectGarbage();
    // The engine deletes collected QObjects through deferred delete events. Delivering them now
    // lets such a deletion happen before the guard is tested.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard);
}

QTEST_MAIN(tst_QmlObjectListModel)
#include "tst_QmlObjectListModel.moc"
