#pragma once

// One camera model that survey planning can calculate with: sensor and image size, focal length,
// orientation and the shortest time between two triggers. The models ship as
// ":/json/CameraMetaData.json"; list() reads them once per process and every camera manager, the
// vehicle's staticCameraList and the planner's camera choosers share that one list. The records
// live until the program ends.
//
// Threading: GUI thread only.

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>

class CameraMetaData
{
    Q_GADGET
    Q_PROPERTY(QString canonicalName MEMBER canonicalName CONSTANT)
    Q_PROPERTY(QString deprecatedTranslatedName MEMBER deprecatedTranslatedName CONSTANT)
    Q_PROPERTY(QString brand MEMBER brand CONSTANT)
    Q_PROPERTY(QString model MEMBER model CONSTANT)
    Q_PROPERTY(double sensorWidth MEMBER sensorWidth CONSTANT)
    Q_PROPERTY(double sensorHeight MEMBER sensorHeight CONSTANT)
    Q_PROPERTY(double imageWidth MEMBER imageWidth CONSTANT)
    Q_PROPERTY(double imageHeight MEMBER imageHeight CONSTANT)
    Q_PROPERTY(double focalLength MEMBER focalLength CONSTANT)
    Q_PROPERTY(bool landscape MEMBER landscape CONSTANT)
    Q_PROPERTY(bool fixedOrientation MEMBER fixedOrientation CONSTANT)
    Q_PROPERTY(double minTriggerInterval MEMBER minTriggerInterval CONSTANT)

public:
    CameraMetaData() = default;
    CameraMetaData(const QString& canonicalName, const QString& brand, const QString& model, double sensorWidth,
        double sensorHeight, double imageWidth, double imageHeight, double focalLength, bool landscape,
        bool fixedOrientation, double minTriggerInterval, const QString& deprecatedTranslatedName);

    // The process-wide list, one CameraMetaData* per element in file order. Parsed when found
    // empty, so a file that gave nothing is read again on the next call.
    static const QVariantList& list();
    // The file list() reads; tests point it at a fixture and empty the list.
    static void setListSource(const QString& fileName);
    // The records of a camera metadata file, in file order; a bad entry ends the list there, a bad
    // file gives none (warnings say why).
    static QList<CameraMetaData*> parse(const QString& fileName);

    QString canonicalName; // unique in the list; plans find their camera by it
    QString brand;
    QString model;
    double sensorWidth = 0; // mm
    double sensorHeight = 0; // mm
    double imageWidth = 0; // px
    double imageHeight = 0; // px
    double focalLength = 0; // mm
    bool landscape = false;
    bool fixedOrientation = false; // the planner hides its orientation choice
    double minTriggerInterval = 0; // s; 0: no limit
    QString deprecatedTranslatedName;
};

Q_DECLARE_METATYPE(CameraMetaData*)
