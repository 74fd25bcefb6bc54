#pragma once

// Lists the serial ports for the link manager's auto-connect pass. Listing them reads the system's
// device tree (tens of milliseconds on a loaded machine), which on the GUI thread would stall a
// frame of the views once a second; the scanner does it on a thread of its own.
//
// Threading: lives on its own thread (moved there by the link manager); scan() is called through a
// queued connection and scanned() reaches the link manager queued, with the ports as values.

#include "KVXSerialPortInfo.h"

#include <QtCore/QList>
#include <QtCore/QObject>

class SerialPortScanner : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public slots:
    void scan();

signals:
    void scanned(const QList<KVXSerialPortInfo>& ports);
};
