#pragma once

// One option of a camera definition parameter that, while it is chosen and its condition holds,
// replaces the choices of another parameter (the target): the parameter, the option's value as the
// file writes it, the target, the condition text (possibly empty) and the target's choices. The
// choice values are kept as written and, once every fact exists, converted to the target's type
// (optVariants; a value that does not convert is left out).
//
// Threading: GUI thread only. A child of its camera control.

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

class KVXCameraOptionRange : public QObject
{
    Q_OBJECT

public:
    KVXCameraOptionRange(QObject* parent, const QString& param, const QString& value, const QString& targetParam,
        const QString& condition, const QStringList& optNames, const QStringList& optValues)
        : QObject(parent)
        , param(param)
        , value(value)
        , targetParam(targetParam)
        , condition(condition)
        , optNames(optNames)
        , optValues(optValues)
    {
    }

    const QString param;
    const QString value;
    const QString targetParam;
    const QString condition;
    const QStringList optNames;
    const QStringList optValues;
    QVariantList optVariants;
};
