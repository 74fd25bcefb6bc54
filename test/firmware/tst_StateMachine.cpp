// The state machine base: states that advance at once, a late advance, an empty table.

#include "StateMachine.h"

#include <QtTest/QTest>

namespace {

class TableMachine : public StateMachine
{
public:
    explicit TableMachine(int count, bool advanceAtOnce)
        : _count(count)
        , _advanceAtOnce(advanceAtOnce)
    {
    }

    int ran = 0;
    int completions = 0;

protected:
    int stateCount() const override { return _count; }
    const StateFn* stateTable() const override
    {
        // Three entries bound the count a test may pass: 0 to 3.
        static const StateFn table[3] = { &TableMachine::_state, &TableMachine::_state, &TableMachine::_state };
        return table;
    }
    void statesComplete() override { completions++; }

private:
    // Static because the table holds plain function pointers, so the machine comes in as an
    // argument; the downcast holds since only TableMachine lists this function. With
    // _advanceAtOnce, nextState() is called from inside the state, so the later states have run
    // before start() returns.
    static void _state(StateMachine* machine)
    {
        auto* const self = static_cast<TableMachine*>(machine);
        self->ran++;
        if (self->_advanceAtOnce) {
            self->nextState();
        }
    }

    const int _count;
    const bool _advanceAtOnce;
};

} // namespace

class tst_StateMachine : public QObject
{
    Q_OBJECT

private slots:
    void wholeTableInsideStart_data();
    void wholeTableInsideStart();
    void waitingStateAndLateAdvance();
};

void tst_StateMachine::wholeTableInsideStart_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("three states") << 3;
    QTest::newRow("no states") << 0;
}

void tst_StateMachine::wholeTableInsideStart()
{
    QFETCH(int, count);
    TableMachine machine(count, true);
    machine.start();
    QVERIFY(!machine.active());
    // The index ends one past the last state: 3 for three states, 0 for an empty table, which
    // still completes once without running anything.
    QCOMPARE(machine.stateIndex(), count);
    QCOMPARE(machine.ran, count);
    QCOMPARE(machine.completions, 1);
    machine.nextState(); // inactive: nothing changes
    QCOMPARE(machine.stateIndex(), count);
    QCOMPARE(machine.completions, 1);
}

void tst_StateMachine::waitingStateAndLateAdvance()
{
    TableMachine machine(3, false);
    machine.nextState(); // before start: nothing
    QCOMPARE(machine.stateIndex(), -1);
    machine.start();
    QVERIFY(machine.active());
    QCOMPARE(machine.stateIndex(), 0);
    // start() left the index at 0, so these calls take it to 1, 2 and 3, and the third completes
    // the machine.
    machine.nextState();
    machine.nextState();
    machine.nextState();
    QVERIFY(!machine.active());
    QCOMPARE(machine.completions, 1);
    // A start without reset ends at once.
    machine.start();
    // The index was still past the end, so this start completed again without running a state,
    // leaving ran at 3.
    QCOMPARE(machine.completions, 2);
    QCOMPARE(machine.ran, 3);
}

QTEST_GUILESS_MAIN(tst_StateMachine)
#include "tst_StateMachine.moc"
