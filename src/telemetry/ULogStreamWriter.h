#pragma once

// Writes one streamed ULog into its file: the 16-byte file header from the first data, then whole
// ULog messages only. Packets are matched by their 16-bit sequence: duplicates and old packets are
// dropped, and a gap becomes a dropout message ("O") of 10 ms per lost packet (at most 250 ms) with
// the partly received message before it discarded.
//
// Threading: GUI thread only.

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <functional>

class ULogStreamWriter
{
public:
    explicit ULogStreamWriter(const QString& fileName);

    bool open();
    void close();
    QString fileName() const { return _file.fileName(); }
    QString errorString() const { return _file.errorString(); }
    bool exists() const { return _file.exists(); }
    quint32 bytesWritten() const { return _bytesWritten; }

    // Called with the running count after every successful write.
    void setSizeChanged(std::function<void(quint32 bytesWritten)> sizeChanged)
    {
        _sizeChanged = std::move(sizeChanged);
    }

    // firstMessage: offset of the first message start in data, 255 when none starts there. False
    // on a write error or a corrupt header.
    bool processStreamData(uint16_t sequence, uint8_t firstMessage, QByteArray data);

    static constexpr int ulogHeaderSize = 16;
    static constexpr uint8_t noMessageStart = 255;
    static constexpr int maxDropoutPackets = 25;

private:
    void _write(const QByteArray& bytes);
    // Writes the whole messages at the front of bytes and returns what is left.
    QByteArray _writeCompleteMessages(QByteArray bytes);

    QFile _file;
    bool _writeError = false;
    bool _headerWritten = false;
    int _lastSequence = -1;
    QByteArray _pending;
    quint32 _bytesWritten = 0;
    std::function<void(quint32)> _sizeChanged;
};
