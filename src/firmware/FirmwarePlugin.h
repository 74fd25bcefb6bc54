#pragma once

// The per-firmware behaviour of a vehicle. Placeholder until the firmware-plugin interface exists:
// only the refusal text of guided-mode operations, which static initialisation builds.

#include <QtCore/QObject>
#include <QtCore/QString>

class FirmwarePlugin : public QObject
{
    Q_OBJECT

public:
    explicit FirmwarePlugin(QObject* parent = nullptr);

    static QString guidedModeNotSupportedText();
};
