#include "KVXSqliteConnection.h"

#include <QtCore/QFileInfo>

#include <sqlite3.h>

namespace {

// The wait on a lock held elsewhere that Qt's driver had: a reader elsewhere delays the worker as
// before instead of failing it.
constexpr int busyTimeoutMs = 5000;

} // namespace

KVXSqliteConnection::~KVXSqliteConnection()
{
    close();
}

bool KVXSqliteConnection::open(const QString& path, OpenMode mode)
{
    close();
    _error.clear();
    // Absolute, so that no name is ever taken for a URI or a special name such as ":memory:".
    const QByteArray file = QFileInfo(path).absoluteFilePath().toUtf8();
    const int flags = (mode == ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
        | SQLITE_OPEN_PRIVATECACHE | SQLITE_OPEN_NOMUTEX;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A handle comes back even on most failures, holding the reason; it is closed all the same.
        _error = QStringLiteral("Error opening database: %1")
                     .arg(db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_close(db);
        return false;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    _db = db;
    return true;
}

void KVXSqliteConnection::close()
{
    if (!_db) {
        return;
    }
    // A statement still alive keeps the connection from closing: it is then closed as soon as the
    // last one is finalized instead of leaking, and the refusal is noted.
    if (sqlite3_close(_db) != SQLITE_OK) {
        _error = handleError();
        sqlite3_close_v2(_db);
    }
    _db = nullptr;
}

bool KVXSqliteConnection::exec(const char* sql)
{
    if (!_db) {
        _error = QStringLiteral("Driver not loaded");
        return false;
    }
    if (sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        _error = handleError();
        return false;
    }
    return true;
}

void KVXSqliteConnection::setBusyTimeout(int ms)
{
    if (_db) {
        sqlite3_busy_timeout(_db, ms);
    }
}

qint64 KVXSqliteConnection::lastInsertId() const
{
    return _db ? qint64(sqlite3_last_insert_rowid(_db)) : 0;
}

QString KVXSqliteConnection::handleError() const
{
    return _db ? QString::fromUtf8(sqlite3_errmsg(_db)) : QString();
}
