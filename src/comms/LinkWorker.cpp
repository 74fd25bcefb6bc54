/*
 * Keeps the shared flag in step with the connection signals and pushes a buffer through a stream
 * device, ending each write in exactly one signal: dataSent or errorOccurred.
 */
#include "LinkWorker.h"

#include <QtCore/QIODevice>

LinkWorker::LinkWorker(QObject* parent)
    : QObject(parent)
    , _connectedFlag(std::make_shared<std::atomic_bool>(false))
{
}

LinkWorker::~LinkWorker()
{
    // Destruction emits no disconnected(), so other holders of the flag learn of it only from this
    // store.
    _connectedFlag->store(false);
}

void LinkWorker::_emitConnected()
{
    // Stored before the signal, so a directly connected slot already reads true.
    _connectedFlag->store(true);
    emit connected();
}

void LinkWorker::_emitDisconnected()
{
    _connectedFlag->store(false);
    emit disconnected();
}

void LinkWorker::_writeToStream(QIODevice* device, bool deviceReady, const QByteArray& data,
    const QString& notConnectedText, const QString& notWritableText)
{
    if (data.isEmpty()) {
        emit errorOccurred(tr("Data to Send is Empty"));
        return;
    }
    if (!device || !device->isOpen() || !deviceReady) {
        emit errorOccurred(notConnectedText);
        return;
    }
    if (!notWritableText.isEmpty() && !device->isWritable()) {
        emit errorOccurred(notWritableText);
        return;
    }
    qint64 written = 0;
    // A device may accept only part: of 100 bytes, 60 and then 40 move written to 60, then 100.
    while (written < data.size()) {
        const qint64 result = device->write(data.constData() + written, data.size() - written);
        if (result < 0) {
            emit errorOccurred(tr("Could Not Send Data - Write Failed: %1").arg(device->errorString()));
            return;
        }
        // Without progress the loop would repeat the same write forever.
        if (result == 0) {
            emit errorOccurred(tr("Could Not Send Data - Write Returned 0 Bytes"));
            return;
        }
        written += result;
    }
    emit dataSent(data);
}
