#pragma once

// A vehicle parameter as the actuator metadata describes it ("label", "name", "index-offset",
// "show-as", "advanced"). In per-channel and per-item descriptors "name" is a template in which
// "${i}" stands for an index.

#include <QtCore/QString>

class QJsonValue;

struct Parameter {
    enum class DisplayOption : qint32 {
        Default = 0,
        BoolTrueIfPositive = 1,
        Bitset = 2,
    };

    // Fills the fields the object has; anything else (and a value that is not an object) keeps what
    // the record held.
    void parse(const QJsonValue& object);
    // name with every "${i}" replaced by index + indexOffset.
    QString nameForIndex(int index) const;

    QString label;
    QString name;
    qint32 indexOffset = 0;
    DisplayOption displayOption = DisplayOption::Default;
    bool advanced = false;
};
