#pragma once

// One ArduPilot parameter as its metadata file describes it, texts kept as written; turned into a
// FactMetaData of the parameter's value type only when a parameter asks for it.
//
// Threading: GUI thread only.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>

class APMFactMetaDataRaw : public QObject
{
    Q_OBJECT

public:
    using ValueList = QList<QPair<QString, QString>>; // (code or bit, description)

    explicit APMFactMetaDataRaw(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    QString name;
    QString category;
    QString group;
    QString shortDescription;
    QString longDescription;
    QString min;
    QString max;
    QString incrementSize;
    QString units;
    bool rebootRequired = false;
    bool readOnly = false;
    ValueList values;
    ValueList bitmask;
};
