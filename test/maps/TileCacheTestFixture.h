#pragma once

// Fixtures of the tile cache tests: a cache file in a temporary directory, a connection of the
// test's own to read and prepare it (real SQLite beside the worker's), recorded operator messages,
// and helpers that wait on the tasks' own signals.

#include "KVXAppServices.h"
#include "KVXCacheTile.h"
#include "KVXCacheWorker.h"
#include "KVXMapEngine.h"
#include "KVXMapTask.h"
#include "MapsTestFixture.h"

#include "KVXSqliteConnection.h"
#include "KVXSqliteStatement.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace MapsTest {

class RecordingAppBackend : public KVXAppServices::Backend
{
public:
    RecordingAppBackend() { KVXAppServices::setBackend(this); }
    ~RecordingAppBackend() override { KVXAppServices::setBackend(nullptr); }
    void showAppMessage(const QString& message, const QString&) override { messages << message; }
    void showRebootAppMessage(const QString&, const QString&) override { }
    void showCriticalVehicleMessage(const QString&) override { }
    void noteMissingParameter(int, const QString&) override { }
    void registerCompressedSignal(const QMetaMethod&) override { }
    QQuickWindow* rootQuickWindow() override { return nullptr; }

    QStringList messages;
};

// The test's own connection to a cache file.
class TestDatabase
{
public:
    explicit TestDatabase(const QString& path) { _connection.open(path); }

    KVXSqliteConnection& connection() { return _connection; }

    bool exec(const QString& statement, const QVariantList& values = {})
    {
        KVXSqliteStatement query(_connection, statement);
        for (int i = 0; i < values.size(); i++) {
            query.bind(i, values.at(i));
        }
        const bool ok = query.exec();
        if (!ok) {
            qDebug() << "test statement failed:" << statement << query.lastError();
        }
        return ok;
    }

    // The rows of a query, each a list of its columns.
    QList<QVariantList> rows(const QString& statement)
    {
        QList<QVariantList> result;
        KVXSqliteStatement query(_connection, statement);
        if (!query.exec()) {
            qDebug() << "test query failed:" << statement << query.lastError();
            return result;
        }
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < query.columnCount(); i++) {
                row << query.value(i);
            }
            result << row;
        }
        if (query.failed()) {
            qDebug() << "test query failed:" << statement << query.lastError();
        }
        return result;
    }

    QVariant value(const QString& statement)
    {
        const QList<QVariantList> all = rows(statement);
        return all.isEmpty() ? QVariant() : all.first().value(0);
    }

private:
    KVXSqliteConnection _connection;
};

inline KVXCacheTile* cacheTile(const QString& hash, const QByteArray& bytes, quint64 set = KVXCacheTile::defaultSet)
{
    return new KVXCacheTile(hash, bytes, QStringLiteral("png"), QStringLiteral("Google Street Map"), set);
}

// Fetches a tile and waits for the answer; the fetched tile, or null with the error text.
struct FetchResult {
    std::unique_ptr<KVXCacheTile> tile;
    QString error;
    bool answered = false;
};

inline FetchResult fetch(KVXMapEngine& engine, const QString& hash)
{
    FetchResult result;
    auto* const task = new KVXFetchTileTask(hash);
    QObject context;
    QObject::connect(task, &KVXFetchTileTask::tileFetched, &context, [&result](const KVXCacheTile& tile) {
        result.tile = std::make_unique<KVXCacheTile>(tile);
        result.answered = true;
    });
    QObject::connect(task, &KVXMapTask::error, &context, [&result](KVXMapTask::TaskType, const QString& text) {
        result.error = text;
        result.answered = true;
    });
    if (engine.addTask(task) && !QTest::qWaitFor([&result] { return result.answered; }, 10000)) {
        result.error = QStringLiteral("no answer");
    }
    return result;
}

// Starts the worker on the file and waits until its database is usable (or has failed): tasks
// before that are refused.
inline bool initDatabase(KVXMapEngine& engine, const QString& path)
{
    engine.initDatabase(path);
    return QTest::qWaitFor([&engine] { return engine.worker()->isValid() || engine.worker()->isFailed(); }, 10000)
        && engine.worker()->isValid();
}

// Waits until every task queued before it has run.
inline void sync(KVXMapEngine& engine)
{
    fetch(engine, QStringLiteral("no such tile"));
}

} // namespace MapsTest
