#include "AppLogModel.h"

#include "KVXAppServices.h"

#include <QtCore/QDir>
#include <QtCore/QTextStream>
#include <QtCore/QThreadPool>

#include <atomic>
#include <cstdlib>

namespace {

// Set once by installMessageHandler, before other threads log.
QtMessageHandler g_previousHandler = nullptr;
std::atomic<bool> g_modelDestroyed { false };

} // namespace

// Function-local static so that the model is built thread-safely on first use and destroyed at
// process exit; the flag lets the message handler stop using it from then on.
struct AppLogModelHolder {
    AppLogModel model;
    ~AppLogModelHolder() { g_modelDestroyed = true; }
};

AppLogModel::AppLogModel()
{
    // Direct for lines logged on the model's thread, queued (in emission order per thread) for others.
    connect(this, &AppLogModel::emitLog, this, &AppLogModel::threadsafeLog);
}

void AppLogModel::installMessageHandler()
{
    g_previousHandler = qInstallMessageHandler(&AppLogModel::messageHandler);
    (void)instance();
}

AppLogModel* AppLogModel::instance()
{
    static AppLogModelHolder holder;
    return &holder.model;
}

AppLogModel* AppLogModel::existingInstance()
{
    return g_modelDestroyed ? nullptr : instance();
}

QString AppLogModel::formatLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Indexed by QtMsgType: debug, warning, critical, fatal, info.
    static constexpr char levelLetters[] = { 'D', 'E', '!', 'X', 'I' };
    const int level = int(type);
    const QChar letter
        = (level >= 0 && level < int(sizeof(levelLetters))) ? QChar::fromLatin1(levelLetters[level]) : QLatin1Char('?');
    const QString file = context.file ? QString::fromUtf8(context.file) : QString();
    return QStringLiteral("[%1] at %2:%3 - \"%4\"").arg(letter, file, QString::number(context.line), message);
}

void AppLogModel::messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const bool quickMessage = context.category && qstrncmp(context.category, "qt.quick", 8) == 0;
    if (!quickMessage) {
        if (AppLogModel* model = existingInstance()) {
            emit model->emitLog(formatLine(type, context, message));
        }
    }
    if (g_previousHandler) {
        g_previousHandler(type, context, message);
    }
    if (type == QtFatalMsg) {
        std::abort();
    }
}

void AppLogModel::setLiveLogDirectoryFunction(std::function<QString()> directoryFunction)
{
    // A new function starts a new live log; removing it only stops a file from being named, and
    // a file already open keeps receiving lines.
    if (directoryFunction) {
        _liveLogFile.close();
        _liveLogFile.setFileName(QString());
    }
    _liveLogDirectoryFunction = std::move(directoryFunction);
}

void AppLogModel::threadsafeLog(const QString& message)
{
    const int row = rowCount();
    if (insertRows(row, 1)) {
        setData(index(row), message);
    }

    if (_liveLogDirectoryFunction && _liveLogFile.fileName().isEmpty()) {
        _openLiveLogFile();
    }
    if (_liveLogFile.isOpen()) {
        QTextStream stream(&_liveLogFile);
        stream << message << '\n';
        stream.flush();
        _liveLogFile.flush();
    }
}

void AppLogModel::_openLiveLogFile()
{
    const QString path = QDir(_liveLogDirectoryFunction()).filePath(QLatin1String(liveLogFileName));
    // The name is kept even when opening fails, so that opening is tried once per run; it is set
    // before the message below, whose own logging comes back through threadsafeLog.
    _liveLogFile.setFileName(path);
    if (!_liveLogFile.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) {
        KVXAppServices::showAppMessage(
            tr("Open console log output file failed %1 : %2").arg(path, _liveLogFile.errorString()));
    }
}

void AppLogModel::writeMessages(const QString& dest_file)
{
    const QString text = stringList().join(QLatin1Char('\n')) + QLatin1Char('\n');
    QThreadPool::globalInstance()->start([this, text, dest_file] {
        emit writeStarted();
        bool success = false;
        QFile file(dest_file);
        if (file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) {
            QTextStream stream(&file);
            stream << text;
            stream.flush();
            success = stream.status() == QTextStream::Ok;
        } else {
            qWarning() << "AppLogModel::writeMessages write failed:" << file.errorString();
        }
        emit writeFinished(success);
    });
}
