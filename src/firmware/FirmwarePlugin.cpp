#include "FirmwarePlugin.h"

#include <QtCore/QCoreApplication>

namespace {

const QString guidedModeNotSupported
    = QCoreApplication::translate("FirmwarePlugin", "Guided mode not supported by Vehicle.");

} // namespace

FirmwarePlugin::FirmwarePlugin(QObject* parent)
    : QObject(parent)
{
}

QString FirmwarePlugin::guidedModeNotSupportedText()
{
    return guidedModeNotSupported;
}
