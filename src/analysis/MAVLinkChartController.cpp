/*
 * Keeps the axes and the field list of one inspector chart, while the fields hold the samples and
 * hand them to their series. addSeries enters a field and starts the timer; a tick first moves the
 * time window to the present, then has the live fields update their series. A field leaves through
 * delSeries, which also detaches its series, or through _fieldGoing; both end in _removeField,
 * which stops the timer with the last field. The vertical limits come from the range table through
 * setRangeYIndex or from the fields' values through updateYRange.
 */
#include "MAVLinkChartController.h"

#include "KVXAppServices.h"
#include "KVXLoggingCategory.h"
#include "KVXMAVLinkMessageField.h"
#include "MAVLinkMessageMonitor.h"

#include <QtCharts/QAbstractSeries>

#include <algorithm>
#include <cfloat>
#include <cmath>

KVX_LOGGING_CATEGORY(MAVLinkChartControllerLog, "kvx.analyzeview.mavlinkchartcontroller")

MAVLinkChartController::MAVLinkChartController(MAVLinkInspectorController& controller, int chartIndex, QObject* parent)
    : QObject(parent)
    , _controller(&controller)
    , _chartIndex(chartIndex)
{
    qRegisterMetaType<QAbstractSeries*>("QAbstractSeries*");
    connect(&_updateTimer, &QTimer::timeout, this, &MAVLinkChartController::_refreshSeries);
    _updateXRange();
}

MAVLinkChartController::~MAVLinkChartController()
{
    // Tells the fields directly: this class's delSeries would change the list during the walk and
    // emit signals from a chart being destroyed.
    for (const QPointer<KVXMAVLinkMessageField>& field : std::as_const(_chartFields)) {
        if (field) {
            field->delSeries();
        }
    }
}

MAVLinkInspectorController* MAVLinkChartController::controller()
{
    return _controller.data();
}

QVariantList MAVLinkChartController::chartFields() const
{
    QVariantList fields;
    for (const QPointer<KVXMAVLinkMessageField>& field : _chartFields) {
        if (field) {
            fields.append(QVariant::fromValue(static_cast<QObject*>(field.data())));
        }
    }
    return fields;
}

void MAVLinkChartController::setRangeXIndex(quint32 index)
{
    if (index != _rangeXIndex) {
        _rangeXIndex = index;
        emit rangeXIndexChanged();
        _updateXRange();
    }
}

void MAVLinkChartController::setRangeYIndex(quint32 index)
{
    if (index == _rangeYIndex || !_controller || index >= quint32(_controller->rangeTable().count())) {
        return;
    }
    _rangeYIndex = index;
    emit rangeYIndexChanged();
    // Index 0 keeps the present limits and leaves them to updateYRange. Another index centres the
    // axis on zero: a table range of 50 gives -50 to 50.
    if (index != 0) {
        const double range = _controller->rangeTable().at(int(index)).range;
        _rangeYMin = -range;
        emit rangeYMinChanged();
        _rangeYMax = range;
        emit rangeYMaxChanged();
    }
}

void MAVLinkChartController::addSeries(KVXMAVLinkMessageField* field, QAbstractSeries* series)
{
    if (!field || !series || _chartFields.contains(field)) {
        return;
    }
    _chartFields.append(field);
    field->addSeries(*this, series);
    emit chartFieldsChanged();
    _updateTimer.start(refreshIntervalMsecs);
}

void MAVLinkChartController::delSeries(KVXMAVLinkMessageField* field)
{
    if (!field) {
        return;
    }
    field->delSeries();
    _removeField(*field);
}

void MAVLinkChartController::_fieldGoing(KVXMAVLinkMessageField& field)
{
    _removeField(field);
}

void MAVLinkChartController::_removeField(KVXMAVLinkMessageField& field)
{
    // Compares addresses. A guarded pointer turns null once QObject's destructor runs, so a dying
    // field is found only if it reports before that.
    const qsizetype index = _chartFields.indexOf(&field);
    if (index < 0) {
        return;
    }
    _chartFields.removeAt(index);
    emit chartFieldsChanged();
    if (_chartFields.isEmpty()) {
        _updateXRange();
        _updateTimer.stop();
    }
}

void MAVLinkChartController::updateYRange()
{
    if (_chartFields.isEmpty()) {
        return;
    }
    // The limits start inverted and stay so when no field has values, which the check after the
    // loop takes as nothing to show.
    double minimum = DBL_MAX;
    double maximum = -DBL_MAX;
    for (const QPointer<KVXMAVLinkMessageField>& field : std::as_const(_chartFields)) {
        if (field && !field->values().isEmpty()) {
            minimum = std::min(minimum, field->rangeMin());
            maximum = std::max(maximum, field->rangeMax());
        }
    }
    if (minimum > maximum) {
        return;
    }
    // A constant value would give an axis of no height: the range opens around it.
    if (maximum - minimum < 1e-6) {
        // A constant 50 opens to 45 and 55; a constant 0 has no size to scale by and opens to -1
        // and 1.
        const double pad = std::abs(maximum) > 0 ? std::abs(maximum) * 0.1 : 1.0;
        minimum -= pad;
        maximum += pad;
    }
    _setYRange(minimum, maximum);
}

void MAVLinkChartController::_setYRange(double minimum, double maximum)
{
    if (std::abs(_rangeYMin - minimum) > 1e-6) {
        _rangeYMin = minimum;
        emit rangeYMinChanged();
    }
    if (std::abs(_rangeYMax - maximum) > 1e-6) {
        _rangeYMax = maximum;
        emit rangeYMaxChanged();
    }
}

void MAVLinkChartController::_updateXRange()
{
    if (!_controller || _rangeXIndex >= quint32(_controller->timeScaleTable().count())) {
        return;
    }
    // Both ends are boot time stored as dates near 1970, not calendar time: at 100000 ms with a
    // time scale of 5000 the window runs from 95000 to 100000.
    const qint64 now = KVXAppServices::msecsSinceBoot();
    _rangeXMax = QDateTime::fromMSecsSinceEpoch(now);
    emit rangeXMaxChanged();
    _rangeXMin = QDateTime::fromMSecsSinceEpoch(now - _controller->timeScaleTable().at(int(_rangeXIndex)).timeScale);
    emit rangeXMinChanged();
}

void MAVLinkChartController::_refreshSeries()
{
    _updateXRange();
    for (const QPointer<KVXMAVLinkMessageField>& field : std::as_const(_chartFields)) {
        if (field) {
            field->updateSeries();
        }
    }
}
