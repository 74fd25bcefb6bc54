/*
 * Wraps a prepared SQLite statement in a small state machine. Binding puts the statement at rest
 * and fills its parameters, exec takes the first step, next hands out rows, and finish resets it
 * and releases the bound values. The text and bytes bound here are read by SQLite in place, so the
 * kept copies must outlive the bindings that point at them. Failures go through _fail, which
 * records the text here and on the connection.
 */
#include "KVXSqliteStatement.h"

#include "KVXSqliteConnection.h"

#include <sqlite3.h>

#include <cstring>
#include <utility>

KVXSqliteStatement::KVXSqliteStatement(KVXSqliteConnection& connection, const char* sql)
{
    _prepare(connection, QByteArray(sql));
}

KVXSqliteStatement::KVXSqliteStatement(KVXSqliteConnection& connection, const QString& sql)
{
    _prepare(connection, sql.toUtf8());
}

// The body runs before the members are destroyed, so the statement is gone before the kept values
// it points into. Finalizing null, as after a move, does nothing.
KVXSqliteStatement::~KVXSqliteStatement()
{
    sqlite3_finalize(_statement);
}

// Moving the vectors hands over their storage without touching the elements, so the addresses
// already bound in SQLite stay valid under the new owner. The source is left with no statement,
// and its destructor finalizes nothing.
KVXSqliteStatement::KVXSqliteStatement(KVXSqliteStatement&& other) noexcept
    : _connection(std::exchange(other._connection, nullptr))
    , _statement(std::exchange(other._statement, nullptr))
    , _texts(std::move(other._texts))
    , _blobs(std::move(other._blobs))
    , _state(std::exchange(other._state, Ready))
    , _bindFailed(std::exchange(other._bindFailed, false))
    , _error(std::move(other._error))
{
}

KVXSqliteStatement& KVXSqliteStatement::operator=(KVXSqliteStatement&& other) noexcept
{
    if (this != &other) {
        // The old statement goes first: its bindings point into the kept values that the lines
        // below replace.
        sqlite3_finalize(_statement);
        _connection = std::exchange(other._connection, nullptr);
        _statement = std::exchange(other._statement, nullptr);
        _texts = std::move(other._texts);
        _blobs = std::move(other._blobs);
        _state = std::exchange(other._state, Ready);
        _bindFailed = std::exchange(other._bindFailed, false);
        _error = std::move(other._error);
    }
    return *this;
}

void KVXSqliteStatement::_prepare(KVXSqliteConnection& connection, const QByteArray& sql)
{
    _connection = &connection;
    if (!connection.handle()) {
        _fail(QStringLiteral("Driver not loaded"));
        return;
    }
    if (sqlite3_prepare_v2(connection.handle(), sql.constData(), int(sql.size()), &_statement, nullptr) != SQLITE_OK
        || !_statement) {
        // An empty text prepares to no statement and no error; it is no statement to run either.
        sqlite3_finalize(_statement);
        _statement = nullptr;
        _fail(QStringLiteral("Unable to prepare statement: %1").arg(connection.handleError()));
        return;
    }
    // One slot per parameter in both lists, since a parameter may take text on one run and bytes
    // on another. The size also serves as the bound for index checks.
    const int parameters = sqlite3_bind_parameter_count(_statement);
    _texts.resize(size_t(parameters));
    _blobs.resize(size_t(parameters));
    _state = Ready;
}

void KVXSqliteStatement::_fail(const QString& error)
{
    _error = error;
    _state = Failed;
    // A default-constructed or moved-from statement has no connection; the error then stays here
    // alone.
    if (_connection) {
        _connection->noteError(error);
    }
}

bool KVXSqliteStatement::_readyToBind(int index)
{
    // With two parameters, indexes 0 and 1 pass and 2 is refused. A statement that never prepared
    // refuses every index.
    if (!_statement || index < 0 || size_t(index) >= _texts.size()) {
        _bindFailed = true;
        _fail(QStringLiteral("Parameter count mismatch"));
        return false;
    }
    // SQLite rejects a bind on a statement that has been stepped and not reset. The reset keeps
    // the other parameters' values, so a rerun need only bind what changes.
    if (_state != Ready) {
        sqlite3_reset(_statement);
        _state = Ready;
    }
    return true;
}

void KVXSqliteStatement::_checkBind(int rc)
{
    if (rc != SQLITE_OK) {
        // Kept apart from the state because a later good bind turns Failed back into Ready; this
        // flag alone still makes exec refuse.
        _bindFailed = true;
        _fail(_connection->handleError());
    }
}

void KVXSqliteStatement::bind(int index, qint64 value)
{
    if (_readyToBind(index)) {
        _checkBind(sqlite3_bind_int64(_statement, index + 1, sqlite3_int64(value)));
    }
}

void KVXSqliteStatement::bind(int index, double value)
{
    if (_readyToBind(index)) {
        _checkBind(sqlite3_bind_double(_statement, index + 1, value));
    }
}

void KVXSqliteStatement::bind(int index, const QString& value)
{
    if (value.isNull()) {
        bindNull(index);
        return;
    }
    if (!_readyToBind(index)) {
        return;
    }
    // Static: the kept copy holds the characters until the statement is done with them.
    QString& kept = _texts[size_t(index)];
    // The assignment shares the caller's characters and constData does not detach, so SQLite gets
    // their address. A caller that changes its string afterwards detaches its own copy and leaves
    // these alone.
    kept = value;
    // SQLite counts parameters from 1 and takes the length in bytes: "abc" at index 0 is bound at
    // 1 with 6 bytes.
    _checkBind(
        sqlite3_bind_text16(_statement, index + 1, kept.constData(), int(kept.size() * sizeof(QChar)), SQLITE_STATIC));
}

void KVXSqliteStatement::bind(int index, const QByteArray& value)
{
    if (value.isNull()) {
        bindNull(index);
        return;
    }
    if (!_readyToBind(index)) {
        return;
    }
    QByteArray& kept = _blobs[size_t(index)];
    kept = value;
    _checkBind(sqlite3_bind_blob(_statement, index + 1, kept.constData(), int(kept.size()), SQLITE_STATIC));
}

void KVXSqliteStatement::bind(int index, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        bindNull(index);
        break;
    case QMetaType::QString:
        bind(index, value.toString());
        break;
    case QMetaType::QByteArray:
        bind(index, value.toByteArray());
        break;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // SQLite integers are signed 64-bit, so an unsigned value above that range is stored as a
        // negative number with the same bits.
        bind(index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        bind(index, value.toDouble());
        break;
    default:
        if (value.isNull()) {
            bindNull(index);
        } else {
            bind(index, value.toString());
        }
        break;
    }
}

void KVXSqliteStatement::bindNull(int index)
{
    if (_readyToBind(index)) {
        _texts[size_t(index)] = QString();
        _blobs[size_t(index)] = QByteArray();
        _checkBind(sqlite3_bind_null(_statement, index + 1));
    }
}

int KVXSqliteStatement::_step()
{
    const int rc = sqlite3_step(_statement);
    if (rc == SQLITE_ROW) {
        return rc;
    }
    if (rc == SQLITE_DONE) {
        _state = Done;
        return rc;
    }
    // The message is read before the reset, while it still belongs to the failed step.
    _fail(_connection->handleError());
    // At rest again, so that the next run starts clean instead of repeating the failure.
    sqlite3_reset(_statement);
    return rc;
}

bool KVXSqliteStatement::exec()
{
    if (!_statement) {
        // An error already recorded is more telling than this general one, so it stays.
        if (_error.isEmpty()) {
            _error = QStringLiteral("Driver not loaded");
        }
        _state = Failed;
        return false;
    }
    if (_bindFailed) {
        // What was meant to be bound is not: running with the rest would store or find the wrong
        // thing. The statement is usable again after the next complete binding.
        _bindFailed = false;
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
        _state = Failed;
        return false;
    }
    // Without the reset, a run left on a row would go on from there instead of starting over.
    // Bindings survive it.
    if (_state != Ready) {
        sqlite3_reset(_statement);
    }
    _state = Ready;
    const int rc = _step();
    // SQLite already stands on the first row here, so next must not step for it. With two rows,
    // the first next only changes the state, the second steps to row two, and the third steps to
    // the end and returns false.
    if (rc == SQLITE_ROW) {
        _state = FirstRow;
        return true;
    }
    return rc == SQLITE_DONE;
}

bool KVXSqliteStatement::next()
{
    switch (_state) {
    case FirstRow:
        _state = OnRow;
        return true;
    case OnRow:
        return _step() == SQLITE_ROW;
    // Stepping a finished statement again would make SQLite restart it, so no step is taken here.
    default:
        return false;
    }
}

void KVXSqliteStatement::finish()
{
    if (!_statement) {
        return;
    }
    // Bindings are cleared before the copies they point at are released. The state returns to
    // Ready, so a caller must ask failed before finish; lastError keeps its text.
    sqlite3_reset(_statement);
    sqlite3_clear_bindings(_statement);
    for (QString& text : _texts) {
        text = QString();
    }
    for (QByteArray& blob : _blobs) {
        blob = QByteArray();
    }
    _state = Ready;
    _bindFailed = false;
}

int KVXSqliteStatement::columnCount() const
{
    return _statement ? sqlite3_column_count(_statement) : 0;
}

// Needs a current row. NULL reads as 0, such as a SUM over no rows.
qint64 KVXSqliteStatement::int64Value(int column) const
{
    return qint64(sqlite3_column_int64(_statement, column));
}

double KVXSqliteStatement::doubleValue(int column) const
{
    return sqlite3_column_double(_statement, column);
}

QString KVXSqliteStatement::stringValue(int column) const
{
    // Read as UTF-16, as Qt's driver read it: text that is not valid UTF-8 in a file from elsewhere
    // comes out as it did before.
    const void* const text = sqlite3_column_text16(_statement, column);
    if (!text) {
        return QString();
    }
    // The length is asked for after the text, once the conversion to UTF-16 is done, and comes in
    // bytes: 6 bytes make 3 characters.
    return QString(static_cast<const QChar*>(text), sqlite3_column_bytes16(_statement, column) / int(sizeof(QChar)));
}

QByteArray KVXSqliteStatement::bytesValue(int column) const
{
    const void* const bytes = sqlite3_column_blob(_statement, column);
    // SQLite returns no pointer for a zero-length blob either, so it reads the same as NULL.
    if (!bytes) {
        return QByteArray();
    }
    return QByteArray(static_cast<const char*>(bytes), sqlite3_column_bytes(_statement, column));
}

int KVXSqliteStatement::bytesLength(int column) const
{
    return sqlite3_column_bytes(_statement, column);
}

void KVXSqliteStatement::bytesValue(int column, QByteArray& into) const
{
    const void* const bytes = sqlite3_column_blob(_statement, column);
    // NULL gives length 0, and the resize then empties the buffer, so no bytes of an earlier tile
    // remain.
    const qsizetype length = bytes ? sqlite3_column_bytes(_statement, column) : 0;
    into.resize(length);
    if (length > 0) {
        std::memcpy(into.data(), bytes, size_t(length));
    }
}

QVariant KVXSqliteStatement::value(int column) const
{
    if (!_statement || (_state != OnRow && _state != FirstRow)) {
        return QVariant();
    }
    // The type is asked for before any value is read, because a conversion by a getter can leave
    // it undefined.
    switch (sqlite3_column_type(_statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(int64Value(column));
    case SQLITE_FLOAT:
        return QVariant(doubleValue(column));
    case SQLITE_BLOB:
        return QVariant(bytesValue(column));
    case SQLITE_NULL:
        return QVariant();
    default:
        return QVariant(stringValue(column));
    }
}
