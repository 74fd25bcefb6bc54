/*
 * Lists the serial ports and emits the result, even when empty.
 */
#include "SerialPortScanner.h"

void SerialPortScanner::scan()
{
    emit scanned(KVXSerialPortInfo::availablePorts());
}
