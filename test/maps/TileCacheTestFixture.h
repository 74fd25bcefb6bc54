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

#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlRecord>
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
    explicit TestDatabase(const QString& path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _name);
        db.setDatabaseName(path);
        db.open();
    }
    ~TestDatabase() { QSqlDatabase::removeDatabase(_name); }

    QSqlDatabase db() const { return QSqlDatabase::database(_name); }

    bool exec(const QString& statement, const QVariantList& values = {})
    {
        QSqlQuery query(db());
        query.prepare(statement);
        for (const QVariant& value : values) {
            query.addBindValue(value);
        }
        const bool ok = query.exec();
        if (!ok) {
            qDebug() << "test statement failed:" << statement << query.lastError().text();
        }
        return ok;
    }

    // The rows of a query, each a list of its columns.
    QList<QVariantList> rows(const QString& statement)
    {
        QList<QVariantList> result;
        QSqlQuery query(db());
        if (!query.exec(statement)) {
            qDebug() << "test query failed:" << statement << query.lastError().text();
            return result;
        }
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < query.record().count(); i++) {
                row << query.value(i);
            }
            result << row;
        }
        return result;
    }

    QVariant value(const QString& statement)
    {
        const QList<QVariantList> all = rows(statement);
        return all.isEmpty() ? QVariant() : all.first().value(0);
    }

private:
    const QString _name = QStringLiteral("tst_connection");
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
