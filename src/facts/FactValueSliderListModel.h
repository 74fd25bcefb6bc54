#pragma once

// The rows behind the value slider control: a window of up to 201 values around a fact's current
// value, spaced by the fact's increment and rounded to its decimal places. The list is meaningful
// for a value inside the fact's range and a positive increment; otherwise it holds only the
// current value.
//
// Threading: GUI thread only.

#include <QtCore/QAbstractListModel>

class Fact;

class FactValueSliderListModel : public QAbstractListModel
{
    Q_OBJECT

    Q_PROPERTY(double initialValueAtPrecision READ initialValueAtPrecision NOTIFY initialValueAtPrecisionChanged)

public:
    FactValueSliderListModel(Fact& fact, QObject* parent = nullptr);

    // Rebuilds the rows around the fact's current value; returns the row of that value.
    Q_INVOKABLE int resetInitialValue();
    Q_INVOKABLE double valueAtModelIndex(int index);
    Q_INVOKABLE int valueIndexAtModelIndex(int index);

    double initialValueAtPrecision() const { return _initialValueAtPrecision; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static constexpr int valueRole = Qt::UserRole;
    static constexpr int valueIndexRole = Qt::UserRole + 1;
    static constexpr int maxValuesEachSide = 100;

signals:
    void initialValueAtPrecisionChanged();

private:
    double _valueAtPrecision(double value) const;

    Fact& _fact;
    int _cValues = 0;
    int _initialValueIndex = 0;
    int _cPrevValues = 0;
    int _cNextValues = 0;
    double _initialValue = 0;
    double _initialValueAtPrecision = 0;
    double _increment = 0;
};
