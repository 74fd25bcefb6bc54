#pragma once

// One ArduPilot frame class offered by the frame page: its name and value from FRAME_CLASS, the
// frame types the class offers (from FRAME_TYPE's enumeration, in the frame table's order) and the
// pictures for the class and for the current frame type. Multirotor classes use the multirotor
// frame table, Rover classes the ground-vehicle table (no frame types).
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

class Fact;

class APMFrameClass : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString name MEMBER _name CONSTANT)
    Q_PROPERTY(int frameClass MEMBER _frameClass CONSTANT)
    Q_PROPERTY(int frameType READ frameType NOTIFY frameTypeChanged)
    Q_PROPERTY(QStringList frameTypeEnumStrings MEMBER _frameTypeEnumStrings CONSTANT)
    Q_PROPERTY(QVariantList frameTypeEnumValues MEMBER _frameTypeEnumValues CONSTANT)
    Q_PROPERTY(int defaultFrameType MEMBER _defaultFrameType CONSTANT)
    Q_PROPERTY(QString imageResource READ imageResource NOTIFY imageResourceChanged)
    Q_PROPERTY(QString imageResourceDefault MEMBER _imageResourceDefault CONSTANT)
    Q_PROPERTY(bool frameTypeSupported READ frameTypeSupported CONSTANT)

public:
    APMFrameClass(const QString& name, bool copter, int frameClass, Fact* frameTypeFact, QObject* parent);

    QString name() const { return _name; }
    int frameClass() const { return _frameClass; }
    int frameType() const;
    QStringList frameTypeEnumStrings() const { return _frameTypeEnumStrings; }
    QVariantList frameTypeEnumValues() const { return _frameTypeEnumValues; }
    int defaultFrameType() const { return _defaultFrameType; }
    QString imageResource() const;
    QString imageResourceDefault() const { return _imageResourceDefault; }
    bool frameTypeSupported() const { return _defaultFrameType != -1; }

signals:
    void imageResourceChanged();
    void frameTypeChanged();

private:
    QString _picture() const;

    const QString _name;
    const bool _copter;
    const int _frameClass;
    QPointer<Fact> _frameTypeFact; // owned by the parameter manager; may be absent
    QStringList _frameTypeEnumStrings;
    QVariantList _frameTypeEnumValues;
    int _defaultFrameType = -1;
    QString _imageResourceDefault;
};
