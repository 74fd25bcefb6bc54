#pragma once

// A single parameter of a mixer group (its count, or a setting of the whole group).

#include <QtCore/QObject>

class Fact;

namespace Mixer {

class ConfigParameter : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")

    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(Fact* fact READ fact CONSTANT)
    Q_PROPERTY(bool advanced READ advanced CONSTANT)

public:
    // fact may be null (the vehicle lacks the parameter); it is not owned.
    ConfigParameter(QObject* parent, Fact* fact, const QString& label, bool advanced);

    QString label() const { return _label; }
    Fact* fact() const { return _fact; }
    bool advanced() const { return _advanced; }

private:
    Fact* _fact = nullptr;
    QString _label;
    bool _advanced = false;
};

} // namespace Mixer
