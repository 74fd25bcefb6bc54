/*
 * Maps a frame class and type to a picture and to the list of types on offer, driven by two static
 * tables. The constructor works out what stays fixed: the default type, the default picture and
 * the offered types. The current type and picture are computed afresh on each read from the frame
 * type fact, whose changes are passed on as signals.
 */
#include "APMFrameClass.h"

#include "Fact.h"

namespace {

struct FrameRow {
    int frameClass;
    int frameType; // -1: the class has no frame types
    const char* picture;
};

// Row order carries meaning. The first row of a class supplies its default type and picture, so
// class 1 defaults to type 1, and the order of the rows is the order of the types on offer. Within
// class 5 the row with -1 matches whatever type is set, so it must stay behind the rows for 10 and
// 11.
const FrameRow multirotorTable[] = {
    { 1, 1, "QuadRotorX" },
    { 1, 0, "QuadRotorPlus" },
    { 1, 2, "QuadRotorWide" },
    { 1, 3, "QuadRotorH" },
    { 1, 4, "QuadRotorVTail" },
    { 1, 5, "QuadRotorATail" },
    { 2, 1, "HexaRotorX" },
    { 2, 0, "HexaRotorPlus" },
    { 3, 1, "OctoRotorX" },
    { 3, 0, "OctoRotorPlus" },
    { 3, 2, "AirframeUnknown" },
    { 3, 3, "AirframeUnknown" },
    { 4, 1, "OctoRotorXCoaxial" },
    { 4, 0, "OctoRotorPlusCoaxial" },
    { 4, 2, "AirframeUnknown" },
    { 4, 3, "AirframeUnknown" },
    { 5, 10, "Y6B" },
    { 5, 11, "AirframeUnknown" },
    { 5, -1, "Y6A" },
    { 12, 1, "DodecaHexaX" },
    { 12, 0, "DodecaHexaPlus" },
    { 6, -1, "Helicopter" },
    { 7, -1, "YPlus" },
    { 8, -1, "SingleCopter" },
    { 9, -1, "CoaxCopter" },
    { 10, -1, "BiCopter" },
    { 11, -1, "HelicopterDual" },
    { 13, -1, "HeliQuad" },
    { 14, 1, "DecaRotorX" },
    { 14, 0, "DecaRotorPlus" },
};

const FrameRow groundVehicleTable[] = {
    { 1, -1, "Rover" },
    { 2, -1, "Boat" },
};

const char* const unknownPicture = "AirframeUnknown";

QString pictureResource(const QString& picture)
{
    return QStringLiteral("/qmlimages/Airframe/%1").arg(picture);
}

} // namespace

APMFrameClass::APMFrameClass(const QString& name, bool copter, int frameClass, Fact* frameTypeFact, QObject* parent)
    : QObject(parent)
    , _name(name)
    , _copter(copter)
    , _frameClass(frameClass)
    , _frameTypeFact(frameTypeFact)
{
    if (_frameTypeFact) {
        // The picture depends on the type, so one change of the fact has to announce both
        // properties.
        connect(_frameTypeFact, &Fact::rawValueChanged, this, &APMFrameClass::imageResourceChanged);
        connect(_frameTypeFact, &Fact::rawValueChanged, this, &APMFrameClass::frameTypeChanged);
    }
    // Ground vehicles keep a default frame type of -1, which makes frameTypeSupported false, and
    // their picture depends on the class alone.
    if (!_copter) {
        _imageResourceDefault = imageResource();
        return;
    }
    QList<int> candidates;
    for (const FrameRow& row : multirotorTable) {
        if (row.frameClass != frameClass) {
            continue;
        }
        if (_defaultFrameType == -1) {
            _defaultFrameType = row.frameType;
            _imageResourceDefault = pictureResource(QLatin1String(row.picture));
        }
        // A row with -1 is not a type the user could choose, so it never becomes a candidate.
        if (row.frameType != -1) {
            candidates << row.frameType;
        }
    }
    if (_imageResourceDefault.isEmpty()) {
        _imageResourceDefault = QStringLiteral("/qmlimages/Airframe/AirframeUnknown.svg");
    }
    if (!_frameTypeFact) {
        return;
    }
    const QVariantList values = _frameTypeFact->enumValues();
    const QStringList strings = _frameTypeFact->enumStrings();
    // Keeps only the table's types that the fact's enumeration also knows, taking value and text
    // from the same position so the two lists stay parallel. The break offers a type once even if
    // the enumeration repeats it.
    for (int type : std::as_const(candidates)) {
        for (qsizetype i = 0; i < values.count() && i < strings.count(); i++) {
            if (values.at(i).toInt() == type) {
                _frameTypeEnumValues << values.at(i);
                _frameTypeEnumStrings << strings.at(i);
                break;
            }
        }
    }
}

int APMFrameClass::frameType() const
{
    // The fact is held by a QPointer, so this also falls back to -1 if the fact is destroyed while
    // this object lives on.
    return _frameTypeFact ? _frameTypeFact->rawValue().toInt() : -1;
}

QString APMFrameClass::_picture() const
{
    if (!_copter) {
        for (const FrameRow& row : groundVehicleTable) {
            if (row.frameClass == _frameClass) {
                return QLatin1String(row.picture);
            }
        }
        return QLatin1String(unknownPicture);
    }
    // A class without frame types has one picture, whatever FRAME_TYPE holds.
    const int type = frameType();
    for (const FrameRow& row : multirotorTable) {
        // The first matching row wins. Class 5 with type 10 gives "Y6B", but with type 1 it passes
        // the rows for 10 and 11 and ends at "Y6A". With the type unknown (-1), the first row of
        // the class is taken; class 1 with type 9 matches nothing.
        if (row.frameClass == _frameClass && (type == -1 || row.frameType == -1 || row.frameType == type)) {
            return QLatin1String(row.picture);
        }
    }
    return QLatin1String(unknownPicture);
}

QString APMFrameClass::imageResource() const
{
    return pictureResource(_picture());
}
