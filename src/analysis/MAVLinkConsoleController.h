#pragma once

// A text terminal on the active vehicle's system shell. Typed commands go to the shell device in
// SERIAL_CONTROL messages; the shell's output comes back the same way and is laid out as screen
// rows (the model's rows), with the cursor-home, erase-line and clear-screen escape sequences, at
// most 500 rows, and warning and error lines coloured in the rich text the page shows. The
// controller also keeps the command history and splits pasted text into commands.
//
// The console page makes one; it follows the multi-vehicle manager's active vehicle from its
// construction on and releases the shell of the vehicle it holds when it is destroyed.
//
// Threading: GUI thread only (the vehicle's signal, the QML calls, the model).

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QStringListModel>
#include <QtCore/QTimer>

#include <cstdint>

class KVXPalette;
class Vehicle;

Q_MOC_INCLUDE("Vehicle.h")

class MAVLinkConsoleController : public QStringListModel
{
    Q_OBJECT
    // Rebuilt on every read: the page reads it when the model reports a change.
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    static constexpr uint8_t shellDevice = 10; // SERIAL_CONTROL_DEV_SHELL
    // SERIAL_CONTROL_FLAG_RESPOND | SERIAL_CONTROL_FLAG_EXCLUSIVE | SERIAL_CONTROL_FLAG_MULTI
    static constexpr uint8_t commandFlags = 2 | 4 | 16;
    static constexpr int maxDataBytes = 70; // SERIAL_CONTROL's data field
    static constexpr int maxRows = 500;
    static constexpr int maxHistory = 100;
    // How long a sent command may go without any output before the console says so.
    static constexpr int defaultAnswerWaitMsecs = 3000;

    explicit MAVLinkConsoleController(QObject* parent = nullptr);
    ~MAVLinkConsoleController() override;

    QString text() const;

    Q_INVOKABLE void sendCommand(const QString& command);
    Q_INVOKABLE QString historyUp(const QString& current);
    Q_INVOKABLE QString historyDown(const QString& current);
    // Sends every complete line of the typed prefix followed by the clipboard; returns the rest.
    Q_INVOKABLE QString handleClipboard(const QString& command_pre);

    const QStringList& history() const { return _history; }

    void setAnswerWaitMsecs(int msecs) { _answerTimer.setInterval(msecs); }

private slots:
    void _setActiveVehicle(Vehicle* vehicle);
    void _receiveData(uint8_t device, uint8_t flags, uint16_t timeout, uint32_t baudrate, QByteArray data);

private:
    void _sendShellBytes(const QByteArray& bytes, bool close);
    // False when the line ends inside an escape sequence that more bytes may complete.
    bool _applyAnsiControls(QByteArray& line, bool lineComplete);
    void _clearFromHome();
    void _putLine(int row, const QByteArray& line);
    // Adds rows up to row, drops the oldest beyond the limit; returns row as it is numbered then.
    int _ensureRow(int row);
    QString _formatRow(const QString& row) const;
    void _noAnswer();

    KVXPalette* _palette = nullptr; // child
    int _homeRow = -1;
    int _cursorRow = 0;
    int _cursorColumn = 0;
    QByteArray _inputBuffer;
    QList<QMetaObject::Connection> _vehicleConnections;
    QStringList _history;
    int _historyIndex = 0;
    QPointer<Vehicle> _vehicle;
    QTimer _answerTimer;
};
