#pragma once

// The application console: every Qt message of the process becomes one line of this model, and with
// "--log-output" also one line of the live log file "KVXConsole.log".
//
// Threading: the message handler runs on whatever thread logs and only formats a line and emits
// emitLog; the model and the live log file are changed on the main thread only (queued delivery
// for lines logged elsewhere). writeMessages copies the lines on the caller's thread and writes the
// copy on the global thread pool, from which writeStarted and writeFinished are emitted.

#include <QtCore/QFile>
#include <QtCore/QStringListModel>

#include <functional>

class AppLogModel : public QStringListModel
{
    Q_OBJECT

public:
    // Installs the message handler (keeping the one installed before it) and creates the model.
    static void installMessageHandler();

    // The one model, created on the first call and destroyed at process exit.
    static AppLogModel* instance();
    // The model while it exists; null once it has been destroyed at process exit.
    static AppLogModel* existingInstance();

    // "[%1] at %2:%3 - \"%4\"": level letter, source file, source line and the message text.
    static QString formatLine(QtMsgType type, const QMessageLogContext& context, const QString& message);

    static void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

    // Where the live log file goes. The application object sets it while "--log-output" is in effect;
    // it is asked for the directory once, when the first line after that is logged. Installing a
    // function starts a new live log; an empty function names no further file but leaves an open
    // one in use until process exit.
    void setLiveLogDirectoryFunction(std::function<QString()> directoryFunction);

    static constexpr const char* liveLogFileName = "KVXConsole.log";

    Q_INVOKABLE void writeMessages(const QString& dest_file);

signals:
    void emitLog(const QString& message);
    void writeStarted();
    void writeFinished(bool success);

public slots:
    void threadsafeLog(const QString& message);

private:
    AppLogModel();
    friend struct AppLogModelHolder;

    void _openLiveLogFile();

    QFile _liveLogFile;
    std::function<QString()> _liveLogDirectoryFunction;
};
