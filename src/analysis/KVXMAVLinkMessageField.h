#pragma once

// One field of an inspected MAVLink message: its name and type from the dialect's message-info
// table, the text of its last decoded value and, while it is plotted, the chart that plots it, the
// chart view's line series and a ring of the last 3000 samples.
//
// The series belongs to the chart view and the field to its message, so each holds the other only
// guarded: a field that goes (its vehicle left or reconnected) tells its chart first, and a series
// the view has deleted is never touched.
//
// Threading: GUI thread only.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QString>

class KVXMAVLinkMessage;
class MAVLinkChartController;

QT_BEGIN_NAMESPACE
class QAbstractSeries;
QT_END_NAMESPACE

Q_MOC_INCLUDE(<QtCharts / QAbstractSeries>)

class KVXMAVLinkMessageField : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QString value READ value NOTIFY valueChanged)
    Q_PROPERTY(bool selectable READ selectable NOTIFY selectableChanged)
    Q_PROPERTY(int chartIndex READ chartIndex NOTIFY seriesChanged)
    Q_PROPERTY(const QAbstractSeries* series READ series NOTIFY seriesChanged)

public:
    static constexpr int maxSamples = 3000;

    KVXMAVLinkMessageField(KVXMAVLinkMessage& message, const QString& name, const QString& type);
    ~KVXMAVLinkMessageField() override;

    QString name() const { return _name; }
    QString label() const;
    QString type() const { return _type; }
    QString value() const { return _value; }
    bool selectable() const { return _selectable; }
    void setSelectable(bool selectable);
    int chartIndex() const;
    const QAbstractSeries* series() const;
    MAVLinkChartController* chart() const;
    KVXMAVLinkMessage& message() const { return _message; }

    // A newly decoded value: its text and the number a chart plots.
    void updateValue(const QString& text, double plotValue);

    // Plotting, driven by the chart.
    void addSeries(MAVLinkChartController& chart, QAbstractSeries* series);
    void delSeries();
    void updateSeries();

    const QList<QPointF>& values() const { return _values; }
    int dataIndex() const { return _dataIndex; }
    double rangeMin() const { return _rangeMin; }
    double rangeMax() const { return _rangeMax; }

signals:
    void valueChanged();
    void selectableChanged();
    void seriesChanged();

private:
    void _updateRange();

    KVXMAVLinkMessage& _message; // the parent
    QString _name;
    QString _type;
    QString _value;
    bool _selectable = true;

    QList<QPointF> _values; // x: msecs since start, y: plot value
    int _dataIndex = 0;
    double _rangeMin = 0;
    double _rangeMax = 0;
    QPointer<QAbstractSeries> _series; // the chart view's
    QPointer<MAVLinkChartController> _chart;
};
