// The value slider's rows: the window around the fact's value, the step and the rounding to the
// fact's decimal places, under the model tester.

#include "Fact.h"
#include "FactValueSliderListModel.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QtTest>

#include <limits>

namespace {

// The fact is given the address of metaData, so metaData is declared first: members are built in
// order and destroyed in reverse, and the metadata outlives the fact. Limits are left to the
// tests, which set them on metaData afterwards.
struct SliderFact {
    FactMetaData metaData;
    Fact fact;
    SliderFact(FactMetaData::ValueType type, double rawIncrement, int decimalPlaces)
        : metaData(type)
        , fact(0, QStringLiteral("value"), type)
    {
        metaData.setRawIncrement(rawIncrement);
        metaData.setDecimalPlaces(decimalPlaces);
        fact.setMetaData(&metaData);
    }
};

} // namespace

class tst_FactValueSliderListModel : public QObject
{
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void resetRebuildsAroundNewValue();
    void factKeepsOneModel();
};

// Qt Test runs this before rows() and then calls rows() once per row. The expected window holds at
// most 100 steps on either side of the value and ends earlier where min or max is reached.
void tst_FactValueSliderListModel::rows_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("increment");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("initialIndex");
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("atPrecision");
    QTest::addColumn<double>("previousRow");
    QTest::addColumn<double>("nextRow");

    // Twenty half steps lead from 10 down to 0, so the value sits at index 20. The 180 steps up to
    // 100 are cut to 100, which gives 20 + 1 + 100 = 121 rows.
    QTest::newRow("double half steps") << int(FactMetaData::valueTypeDouble) << 10.0 << 0.5 << 0.0 << 100.0 << 1 << 20
                                       << 121 << 10.0 << 9.5 << 10.5;
    // The value 5.55 becomes 5.6 at one decimal, and its neighbours are counted from the rounded
    // value. Five whole steps fit below and 94 above, so there are 5 + 1 + 94 = 100 rows.
    QTest::newRow("whole increment rounds value")
        << int(FactMetaData::valueTypeDouble) << 5.55 << 1.0 << 0.0 << 100.0 << 1 << 5 << 100 << 5.6 << 4.6 << 6.6;
    // Both limits are far away, so only the cap of 100 steps on each side counts: 100 + 1 + 100 =
    // 201 rows.
    QTest::newRow("int full range") << int(FactMetaData::valueTypeInt32) << 0.0 << 1.0
                                    << double(std::numeric_limits<qint32>::min())
                                    << double(std::numeric_limits<qint32>::max()) << 0 << 100 << 201 << 0.0 << -1.0
                                    << 1.0;
    // Nothing lies above the maximum, so the value is the last of 101 rows. The final 0.0 is not
    // compared, because rows() skips the next row when there is none.
    QTest::newRow("value at max") << int(FactMetaData::valueTypeDouble) << 100.0 << 0.5 << 0.0 << 100.0 << 1 << 100
                                  << 101 << 100.0 << 99.5 << 0.0;
}

void tst_FactValueSliderListModel::rows()
{
    QFETCH(int, type);
    QFETCH(double, value);
    QFETCH(double, increment);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(int, decimals);
    QFETCH(int, initialIndex);
    QFETCH(int, rows);
    QFETCH(double, atPrecision);
    QFETCH(double, previousRow);
    QFETCH(double, nextRow);

    SliderFact slider(FactMetaData::ValueType(type), increment, decimals);
    slider.metaData.setRawMin(min);
    slider.metaData.setRawMax(max);
    slider.fact.setRawValue(value);

    FactValueSliderListModel model(slider.fact);
    // The tester and the spy are attached before resetInitialValue(), so that the tester sees the
    // model being filled and the spy catches its one change signal.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy precisionSpy(&model, &FactValueSliderListModel::initialValueAtPrecisionChanged);
    QCOMPARE(model.resetInitialValue(), initialIndex);
    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(precisionSpy.count(), 1);
    QCOMPARE(model.initialValueAtPrecision(), atPrecision);
    QCOMPARE(model.valueAtModelIndex(initialIndex), atPrecision);
    // This needs an initial index of at least 1; the smallest in the table is 5.
    QCOMPARE(model.valueAtModelIndex(initialIndex - 1), previousRow);
    if (initialIndex + 1 < rows) {
        QCOMPARE(model.valueAtModelIndex(initialIndex + 1), nextRow);
    }
    QCOMPARE(model.valueIndexAtModelIndex(rows - 1), rows - 1);
    // Rows outside the model yield zero instead of failing, both one past the end and at -1.
    QCOMPARE(model.valueAtModelIndex(rows), 0.0);
    QCOMPARE(model.valueIndexAtModelIndex(-1), 0);
    QCOMPARE(model.roleNames().value(Qt::UserRole), QByteArray("value"));
    QCOMPARE(model.roleNames().value(Qt::UserRole + 1), QByteArray("valueIndex"));
}

void tst_FactValueSliderListModel::resetRebuildsAroundNewValue()
{
    SliderFact slider(FactMetaData::valueTypeDouble, 0.5, 1);
    slider.metaData.setRawMin(0.0);
    slider.metaData.setRawMax(100.0);
    slider.fact.setRawValue(10.0);
    FactValueSliderListModel model(slider.fact);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.resetInitialValue();
    QCOMPARE(model.valueAtModelIndex(0), 0.0);

    slider.fact.setRawValue(90.0);
    // From 90 the lower side is cut to 100 steps, so row 0 is 90 - 50 = 40, and 20 steps reach
    // 100. The count is 121 as it was around 10, so the index and row 0 are what show the rebuild.
    QCOMPARE(model.resetInitialValue(), 100);
    QCOMPARE(model.rowCount(), 121);
    QCOMPARE(model.valueAtModelIndex(0), 40.0);
    QCOMPARE(model.valueAtModelIndex(120), 100.0);
}

void tst_FactValueSliderListModel::factKeepsOneModel()
{
    Fact fact(0, QStringLiteral("value"), FactMetaData::valueTypeDouble);
    FactValueSliderListModel* model = fact.valueSliderModel();
    QVERIFY(model);
    QCOMPARE(fact.valueSliderModel(), model);
    // As a QObject child the model is deleted with its fact, so callers must not delete it.
    QCOMPARE(model->parent(), &fact);
}

QTEST_GUILESS_MAIN(tst_FactValueSliderListModel)
#include "tst_FactValueSliderListModel.moc"
