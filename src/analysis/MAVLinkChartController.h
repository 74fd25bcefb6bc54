#pragma once

// One chart of the inspector page: the fields it plots (at most as many as the view has colours),
// the shown time window and the vertical range, fixed or following the data, and a 66 ms refresh
// that hands each field's samples to its line series while the chart plots anything.
//
// The chart keeps its fields guarded: a field that is destroyed (its vehicle left or reconnected)
// leaves the chart first, so the refresh never reaches it.
//
// Threading: GUI thread only.

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariantList>

#include <cstdint>

class KVXMAVLinkMessageField;
class MAVLinkInspectorController;

QT_BEGIN_NAMESPACE
class QAbstractSeries;
QT_END_NAMESPACE

Q_MOC_INCLUDE("KVXMAVLinkMessageField.h")
Q_MOC_INCLUDE("MAVLinkMessageMonitor.h")
Q_MOC_INCLUDE(<QtCharts / QAbstractSeries>)

class MAVLinkChartController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList chartFields READ chartFields NOTIFY chartFieldsChanged)
    Q_PROPERTY(QDateTime rangeXMin READ rangeXMin NOTIFY rangeXMinChanged)
    Q_PROPERTY(QDateTime rangeXMax READ rangeXMax NOTIFY rangeXMaxChanged)
    Q_PROPERTY(double rangeYMin READ rangeYMin NOTIFY rangeYMinChanged)
    Q_PROPERTY(double rangeYMax READ rangeYMax NOTIFY rangeYMaxChanged)
    Q_PROPERTY(int chartIndex READ chartIndex CONSTANT)
    Q_PROPERTY(quint32 rangeYIndex READ rangeYIndex WRITE setRangeYIndex NOTIFY rangeYIndexChanged)
    Q_PROPERTY(quint32 rangeXIndex READ rangeXIndex WRITE setRangeXIndex NOTIFY rangeXIndexChanged)

public:
    static constexpr int refreshIntervalMsecs = 66;

    MAVLinkChartController(MAVLinkInspectorController& controller, int chartIndex, QObject* parent);
    ~MAVLinkChartController() override;

    QVariantList chartFields() const;
    QDateTime rangeXMin() const { return _rangeXMin; }
    QDateTime rangeXMax() const { return _rangeXMax; }
    double rangeYMin() const { return _rangeYMin; }
    double rangeYMax() const { return _rangeYMax; }
    int chartIndex() const { return _chartIndex; }
    quint32 rangeYIndex() const { return _rangeYIndex; }
    quint32 rangeXIndex() const { return _rangeXIndex; }
    void setRangeYIndex(quint32 index);
    void setRangeXIndex(quint32 index);
    int fieldCount() const { return int(_chartFields.count()); }
    bool refreshing() const { return _updateTimer.isActive(); }

    Q_INVOKABLE void addSeries(KVXMAVLinkMessageField* field, QAbstractSeries* series);
    Q_INVOKABLE void delSeries(KVXMAVLinkMessageField* field);
    Q_INVOKABLE MAVLinkInspectorController* controller();

    // The automatic vertical range over the fields' own ranges.
    void updateYRange();

public slots:
    // Public for the benchmark, which refreshes without waiting for the timer.
    void refreshSeries() { _refreshSeries(); }

signals:
    void chartFieldsChanged();
    void rangeXMinChanged();
    void rangeXMaxChanged();
    void rangeYMinChanged();
    void rangeYMaxChanged();
    void rangeYIndexChanged();
    void rangeXIndexChanged();

private slots:
    void _refreshSeries();

private:
    friend class KVXMAVLinkMessageField;

    // Called by a field from its destructor, while it is still whole.
    void _fieldGoing(KVXMAVLinkMessageField& field);
    void _updateXRange();
    void _setYRange(double minimum, double maximum);
    void _removeField(KVXMAVLinkMessageField& field);

    QPointer<MAVLinkInspectorController> _controller;
    int _chartIndex = 0;
    QTimer _updateTimer;
    QDateTime _rangeXMin;
    QDateTime _rangeXMax;
    double _rangeYMin = 0;
    double _rangeYMax = 1;
    quint32 _rangeXIndex = 0;
    quint32 _rangeYIndex = 0;
    QList<QPointer<KVXMAVLinkMessageField>> _chartFields;
};
