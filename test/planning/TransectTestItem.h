/*
 * Gives a test full control over what the transect base works on. setTransects stores a list and
 * starts the base's rebuild; the phase 1 override copies that list into _transects, and the camera
 * shot override counts the entry points in it. Loading and saving, for plans and presets alike, go
 * straight to the base's _load and _save. The small accessors open the base's protected results to
 * the test.
 */
#pragma once

// A transect pattern of the test's own over the transect base: its transects are whatever the test
// hands it, its photo count one per entry point, and its JSON the base's object alone.

#include "TransectStyleComplexItem.h"

#include <QtCore/QJsonArray>

namespace TransectTest {

using Point = TransectStyleComplexItem::CoordInfo_t;
using Transect = QList<Point>;

class TestTransectItem : public TransectStyleComplexItem
{
public:
    explicit TestTransectItem(PlanItemContext* context, const QString& settingsGroup = QStringLiteral("TransectTest"))
        : TransectStyleComplexItem(context, false, settingsGroup)
    {
    }

    // Rebuilds over the given transects; the polygon around them makes the item complete.
    void setTransects(const QList<Transect>& transects)
    {
        // Stored before the rebuild, because phase 1 takes its transects from this member.
        _givenTransects = transects;
        _rebuildTransects();
    }
    void rebuild() { _rebuildTransects(); }
    int phase1Calls() const { return _phase1Calls; }
    const QList<Transect>& transects() const { return _transects; }
    const QList<TerrainPathQuery::PathHeightInfo_t>& pathHeightInfo() const { return _rgPathHeightInfo; }
    void setHoldRebuild(bool hold) { _holdRebuild = hold; }

    // Rebuilds are held during _load so that phase 1 does not clear mission items just read from
    // the file. The hold is lifted on failure too, and it also ends one that the test set itself.
    bool loadObject(const QJsonObject& complexObject, bool forPresets, QString& errorString)
    {
        _holdRebuild = true;
        const bool loaded = _load(complexObject, forPresets, errorString);
        _holdRebuild = false;
        return loaded;
    }
    QJsonObject saveObject()
    {
        QJsonObject complexObject;
        _save(complexObject);
        return complexObject;
    }

    bool specifiesCoordinate() const override { return true; }
    bool load(const QJsonObject& complexObject, int sequenceNumber, QString& errorString) override
    {
        setSequenceNumber(sequenceNumber);
        return loadObject(complexObject, false, errorString);
    }
    QString mapVisualQML() const override { return QString(); }
    double additionalTimeDelay() const override { return 0; }
    QString patternName() const override { return QStringLiteral("Test Transects"); }

protected:
    void _writeJsonObject(QJsonObject& complexObject) override { _save(complexObject); }
    bool _loadPresetObject(const QJsonObject& presetObject, QString& errorString) override
    {
        return loadObject(presetObject, true, errorString);
    }
    void _rebuildTransectsPhase1() override
    {
        // A held rebuild skips just the clearing; it is still counted and still copies the given
        // transects.
        if (!_holdRebuild) {
            _clearMissionItemsFromFile();
        }
        _phase1Calls++;
        _transects = _givenTransects;
    }
    void _recalcCameraShots() override
    {
        // Two transects with one entry point each give 2 shots, however many other points they
        // hold.
        int shots = 0;
        for (const Transect& transect : std::as_const(_transects)) {
            for (const Point& point : transect) {
                shots += point.pointKind == TransectPointEntry ? 1 : 0;
            }
        }
        _cameraShots = shots;
        emit cameraShotsChanged();
    }

private:
    QList<Transect> _givenTransects;
    int _phase1Calls = 0;
};

inline Point point(const QGeoCoordinate& coord, int kind)
{
    return Point { coord, kind };
}

} // namespace TransectTest
