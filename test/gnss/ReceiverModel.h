#pragma once

// The protocol side of a scripted GNSS receiver, apart from the channel it is reached through: it
// takes the bytes the host wrote and answers through send(). Bytes written at another line speed
// than the receiver's own arrive garbled and are not understood. The same model serves a virtual
// line (VirtualLine, virtual time behind the driver's callback) and a pseudo-terminal (PtyLine).
//
// Threading: used by one thread at a time (the channel's); read the records after the channel stopped.

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <cstdint>
#include <functional>

class ReceiverModel
{
public:
    virtual ~ReceiverModel();

    void hostWrote(const QByteArray& bytes, uint32_t hostBaud);
    // The channel collects what the receiver sends, stamped with the receiver's rate at the time.
    void setOutput(std::function<void(const QByteArray&, uint32_t)> output) { _output = std::move(output); }

    uint32_t baud = 9600; // the receiver's own line speed
    QByteArray written; // every byte the host wrote, at any speed
    QList<uint32_t> writeBauds; // the host's speed for each write

protected:
    // Bytes written at the receiver's own speed.
    virtual void received(const QByteArray& bytes) = 0;
    void send(const QByteArray& bytes);

private:
    std::function<void(const QByteArray&, uint32_t)> _output;
};

// Splits the host's text into lines ending in "\n" (commands of the text protocols).
class LineReceiverModel : public ReceiverModel
{
public:
    QList<QByteArray> lines; // every complete line, with its terminator

protected:
    void received(const QByteArray& bytes) override;
    virtual void line(const QByteArray& text) = 0;

private:
    QByteArray _partial;
};

// A stable, non-identity byte map standing in for what a UART makes of bytes sent at the wrong rate.
QByteArray garbled(const QByteArray& bytes);
