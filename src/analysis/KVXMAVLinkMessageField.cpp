/*
 * Keeps a field's latest text and, while a chart plots it, a ring of samples. The chart attaches
 * its series with addSeries(), redraws with updateSeries() and detaches with delSeries(); in
 * between, each updateValue() call adds a sample and, when the chart's range index is 0, refreshes
 * the range. Attaching and detaching also make the message recompute whether one of its fields is
 * plotted.
 */
#include "KVXMAVLinkMessageField.h"

#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "KVXMAVLinkMessage.h"
#include "MAVLinkChartController.h"

#include <QtCharts/QXYSeries>

#include <algorithm>
#include <cfloat>
#include <cmath>

KVX_LOGGING_CATEGORY(MAVLinkMessageFieldLog, "kvx.analyzeview.mavlinkmessagefield")

KVXMAVLinkMessageField::KVXMAVLinkMessageField(KVXMAVLinkMessage& message, const QString& name, const QString& type)
    : QObject(&message)
    , _message(message)
    , _name(name)
    , _type(type)
{
}

KVXMAVLinkMessageField::~KVXMAVLinkMessageField()
{
    if (_chart) {
        _chart->_fieldGoing(*this);
    }
}

QString KVXMAVLinkMessageField::label() const
{
    return _message.name() + QStringLiteral(": ") + _name;
}

void KVXMAVLinkMessageField::setSelectable(bool selectable)
{
    if (_selectable != selectable) {
        _selectable = selectable;
        emit selectableChanged();
    }
}

const QAbstractSeries* KVXMAVLinkMessageField::series() const
{
    return _series.data();
}

MAVLinkChartController* KVXMAVLinkMessageField::chart() const
{
    return _chart.data();
}

int KVXMAVLinkMessageField::chartIndex() const
{
    return _chart ? _chart->chartIndex() : 0;
}

void KVXMAVLinkMessageField::updateValue(const QString& text, double plotValue)
{
    // Only a changed text is signalled, but a plotted field takes a sample even for an equal one,
    // so a constant value still advances in time.
    if (_value != text) {
        _value = text;
        emit valueChanged();
    }
    if (!_series || !_chart) {
        return;
    }
    const QPointF sample(double(KVXAppServices::msecsSinceBoot()), plotValue);
    if (_values.count() < maxSamples) {
        _values.append(sample);
    } else {
        // _dataIndex is the next slot to overwrite. It stays 0 while the ring fills; sample 3001
        // replaces slot 0, and after slot 2999 the index stands at 3000 until the next sample
        // wraps it.
        if (_dataIndex >= _values.count()) {
            _dataIndex = 0;
        }
        _values[_dataIndex++] = sample;
    }
    if (_chart->rangeYIndex() == 0) {
        _updateRange();
    }
}

void KVXMAVLinkMessageField::_updateRange()
{
    // From the most negative double, so data that is all below zero keeps its own maximum.
    double maximum = -DBL_MAX;
    double minimum = DBL_MAX;
    for (const QPointF& sample : std::as_const(_values)) {
        // The whole ring is scanned, as the sample just overwritten may have held an extreme. A
        // NaN moves neither bound, since std::max and std::min return their first argument when
        // the comparison is false.
        maximum = std::max(maximum, sample.y());
        minimum = std::min(minimum, sample.y());
    }
    bool changed = false;
    if (std::abs(_rangeMin - minimum) > 1e-6) {
        _rangeMin = minimum;
        changed = true;
    }
    if (std::abs(_rangeMax - maximum) > 1e-6) {
        _rangeMax = maximum;
        changed = true;
    }
    // The first sample sets the chart's range even when it equals the initial one.
    if (changed || _values.count() == 1) {
        _chart->updateYRange();
    }
}

void KVXMAVLinkMessageField::addSeries(MAVLinkChartController& chart, QAbstractSeries* series)
{
    if (_series) {
        return;
    }
    _chart = &chart;
    _series = series;
    emit seriesChanged();
    _dataIndex = 0;
    _message.updateFieldSelection();
}

void KVXMAVLinkMessageField::delSeries()
{
    if (!_series && !_chart) {
        return;
    }
    _values.clear();
    if (auto* const xySeries = qobject_cast<QXYSeries*>(_series.data())) {
        xySeries->replace(QList<QPointF>());
    }
    // Both pointers are cleared before updateFieldSelection(), which reads series() to decide
    // whether the message still has a plotted field.
    _series = nullptr;
    _chart = nullptr;
    emit seriesChanged();
    _message.updateFieldSelection();
}

void KVXMAVLinkMessageField::updateSeries()
{
    auto* const xySeries = qobject_cast<QXYSeries*>(_series.data());
    const qsizetype count = _values.count();
    if (!xySeries || count < 2) {
        return;
    }
    // Oldest first: once the ring is full the oldest sample sits at the next slot to overwrite.
    QList<QPointF> points;
    points.reserve(count);
    // With a full ring and _dataIndex at 5, slots 5 to 2999 come first and then 0 to 4; an index
    // equal to the count means that slot 0 is the oldest.
    const qsizetype start = _dataIndex < count ? _dataIndex : 0;
    points.append(_values.constBegin() + start, _values.constEnd());
    points.append(_values.constBegin(), _values.constBegin() + start);
    xySeries->replace(points);
}
