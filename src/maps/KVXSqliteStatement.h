#pragma once

// One prepared statement on a KVXSqliteConnection: bind, exec, next through the rows, finish. Prepared once, it runs
// any number of times: exec starts it again from the top with what is bound then. Parameters count from 0. Bound text
// and bytes are kept by the statement itself until they are bound again or the statement finishes, so the library may
// read them in place (no copy of a tile's bytes) however briefly the caller holds its own.
//
// Threading: the thread of its connection; it must go before the connection closes.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <vector>

class KVXSqliteConnection;
struct sqlite3_stmt;

class KVXSqliteStatement
{
public:
    KVXSqliteStatement() = default;
    // Prepared at once; isValid tells whether it prepared, lastError why not.
    KVXSqliteStatement(KVXSqliteConnection& connection, const char* sql);
    KVXSqliteStatement(KVXSqliteConnection& connection, const QString& sql);
    ~KVXSqliteStatement();
    KVXSqliteStatement(const KVXSqliteStatement&) = delete;
    KVXSqliteStatement& operator=(const KVXSqliteStatement&) = delete;
    KVXSqliteStatement(KVXSqliteStatement&& other) noexcept;
    KVXSqliteStatement& operator=(KVXSqliteStatement&& other) noexcept;

    bool isValid() const { return _statement != nullptr; }

    // A null QString or QByteArray is bound as NULL, as the cache files written before hold it.
    void bind(int index, qint64 value);
    void bind(int index, int value) { bind(index, qint64(value)); }
    void bind(int index, quint64 value) { bind(index, qint64(value)); }
    void bind(int index, double value);
    void bind(int index, const QString& value);
    void bind(int index, const QByteArray& value);
    // Numbers, text and bytes by their type; anything else as its text.
    void bind(int index, const QVariant& value);
    void bindNull(int index);

    // Runs the statement from the start. True when it ran; its first row, if any, waits for next.
    // False when a bind before it failed or the step did (lastError says why).
    bool exec();
    // Moves to the next row: false after the last one and on a failure (failed tells them apart).
    bool next();
    bool failed() const { return _state == Failed; }
    // Ends the run: its read snapshot and locks go, and the kept values with their bindings.
    void finish();

    int columnCount() const;
    qint64 int64Value(int column) const;
    double doubleValue(int column) const;
    QString stringValue(int column) const;
    QByteArray bytesValue(int column) const;
    int bytesLength(int column) const;
    // The same bytes into a buffer of the caller's, reusing its memory when it is large enough and
    // not shared.
    void bytesValue(int column, QByteArray& into) const;
    // qint64, double, QString or QByteArray by the stored type (whatever the column declares), invalid
    // for NULL: a value from a file made elsewhere converts as it did before the cache left Qt SQL.
    QVariant value(int column) const;

    QString lastError() const { return _error; }

private:
    enum State { Ready, FirstRow, OnRow, Done, Failed };

    void _prepare(KVXSqliteConnection& connection, const QByteArray& sql);
    // A bound value needs a statement at rest; one that has run is put back first.
    bool _readyToBind(int index);
    void _checkBind(int rc);
    int _step();
    void _fail(const QString& error);

    KVXSqliteConnection* _connection = nullptr;
    sqlite3_stmt* _statement = nullptr;
    std::vector<QString> _texts; // by parameter
    std::vector<QByteArray> _blobs; // by parameter
    State _state = Ready;
    bool _bindFailed = false;
    QString _error;
};
