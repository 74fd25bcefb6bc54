#pragma once

// One connection to an SQLite file through the C library, closed with its owner: read-write and
// created when missing, or read-only; a cache of its own (a second connection to the file in this
// process, such as a test's, then waits on the file's locks instead of failing on the shared
// cache's); 5000 ms of waiting on a lock held elsewhere, as Qt's driver waited. Statements run on it
// through KVXSqliteStatement, plain ones without parameters or rows through exec. Every failure
// comes back as false, its text in lastError.
//
// Threading: used only on the thread that opened it. It is opened without the library's
// per-connection mutex, which guards nothing when a single thread uses it.

#include <QtCore/QString>

struct sqlite3;

class KVXSqliteConnection
{
public:
    enum OpenMode { ReadWrite, ReadOnly };

    KVXSqliteConnection() = default;
    ~KVXSqliteConnection();
    KVXSqliteConnection(const KVXSqliteConnection&) = delete;
    KVXSqliteConnection& operator=(const KVXSqliteConnection&) = delete;

    // The path reaches SQLite as the file name alone (UTF-8), never as SQL or a URI.
    bool open(const QString& path, OpenMode mode = ReadWrite);
    // Every statement prepared on it must be gone first.
    void close();
    bool isOpen() const { return _db != nullptr; }
    // How long a statement waits on a lock another connection holds before it fails as busy; 5000
    // ms from each open (tests take 0 to see the failure at once).
    void setBusyTimeout(int ms);

    // Runs SQL text of this program's own, which takes no parameters and whose rows are not read.
    bool exec(const char* sql);
    bool transaction() { return exec("BEGIN"); }
    bool commit() { return exec("COMMIT"); }
    bool rollback() { return exec("ROLLBACK"); }

    qint64 lastInsertId() const;
    QString lastError() const { return _error; }

    // For KVXSqliteStatement: the library's handle, and the text of the handle's last error.
    sqlite3* handle() const { return _db; }
    void noteError(const QString& error) { _error = error; }
    QString handleError() const;

private:
    sqlite3* _db = nullptr;
    QString _error;
};
