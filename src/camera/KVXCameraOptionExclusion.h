#pragma once

// One option of a camera definition parameter that hides other settings while it is chosen: the
// parameter, the option's value as the file writes it, and the names of the settings it hides.
//
// Threading: GUI thread only. A child of its camera control.

#include <QtCore/QObject>
#include <QtCore/QStringList>

class KVXCameraOptionExclusion : public QObject
{
    Q_OBJECT

public:
    KVXCameraOptionExclusion(QObject* parent, const QString& param, const QString& value, const QStringList& exclusions)
        : QObject(parent)
        , param(param)
        , value(value)
        , exclusions(exclusions)
    {
    }

    const QString param;
    const QString value;
    const QStringList exclusions;
};
