// Recording one usage event through the whole road (consent gate,
// validation, insert into the event store, save, on the caller's thread)
// against a raw SQLite insert and commit of the same row, in the same run.
//   analytics_event_bench --benchmark_filter=...

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdlib>

namespace {

QTemporaryDir& workDirectory()
{
    static QTemporaryDir directory;
    return directory;
}

void startAnalytics()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    auto prefs = QMPrefs::createForTesting();
    if (prefs.ok())
        QMPrefs::setSharedPrefs(*prefs);
    QMPrefs::shared().setReportUsageMetrics(true);
    QMPrefs::shared().setShouldLogEvents(true);
    QMEventTrackingManager::StartOptions options;
    options.storeDirectory = QDir(workDirectory().path()).filePath(QStringLiteral("pathlog"));
    options.service.timerEnabled = false;
    options.service.watchNetwork = false;
    options.service.baseURL = QUrl(QStringLiteral("http://127.0.0.1:9"));
    QMEventTrackingManager::sharedManager().start(options);
}

const QMap<QString, QString> kProperties { { QStringLiteral("entry_type"), QStringLiteral("text") },
    { QStringLiteral("journal_count"), QStringLiteral("1-5") } };

void BM_RecordUsageEvent(benchmark::State& state)
{
    startAnalytics();
    for (auto _ : state)
        QMEventTrackingManager::trackEvent(QStringLiteral("mac_entry_created"), kProperties);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordUsageEvent);

// Argument 0: synchronous=NORMAL (no sync per commit); 1: synchronous=FULL,
// the durability the object store gives every save.
void BM_RawSQLiteInsertAndCommit(benchmark::State& state)
{
    const bool fullSync = state.range(0) != 0;
    const QString name = fullSync ? QStringLiteral("raw-full.sqlite") : QStringLiteral("raw.sqlite");
    const QByteArray path = QDir(workDirectory().path()).filePath(name).toUtf8();
    sqlite3* db = nullptr;
    sqlite3_open(path.constData(), &db);
    sqlite3_exec(db, fullSync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db,
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE IF NOT EXISTS ZPATHLOGEVENT (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER,"
        " ZUUID VARCHAR, ZEVENTNAME VARCHAR, ZDATE TIMESTAMP, ZUSERNAME VARCHAR, ZUSERAGENT VARCHAR,"
        " ZUSERID VARCHAR, ZUSERTYPE INTEGER, ZRETRYCOUNT INTEGER, ZCUSTOMPROPERTIES VARCHAR,"
        " ZDEVICEINFO VARCHAR, ZUSERPROPERTIES VARCHAR);"
        "CREATE INDEX IF NOT EXISTS ZPATHLOGEVENT_ZUUID ON ZPATHLOGEVENT (ZUUID);",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
        "INSERT INTO ZPATHLOGEVENT (Z_ENT, Z_OPT, ZUUID, ZEVENTNAME, ZDATE, ZUSERNAME, ZUSERAGENT, ZUSERID,"
        " ZUSERTYPE, ZRETRYCOUNT, ZCUSTOMPROPERTIES, ZDEVICEINFO, ZUSERPROPERTIES)"
        " VALUES (1, 1, ?, 'quillmark_mac_entry_created', ?, '', 'Corvane Client for Linux 2.2.0', ?, 0, 0,"
        " '{\"entry_type\":\"text\",\"journal_count\":\"1-5\",\"local_dateymd\":\"20240229\"}',"
        " '{\"device_info_current_network_operator\":\"Not Applicable\",\"device_info_is_online\":\"NO\"}',"
        " '{\"client_type\":\"linux\"}')",
        -1, &insert, nullptr);
    const QByteArray user = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toUtf8();
    for (auto _ : state) {
        const QByteArray uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toUtf8();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_text(insert, 1, uuid.constData(), int(uuid.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 2, 7.3e8);
        sqlite3_bind_text(insert, 3, user.constData(), int(user.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawSQLiteInsertAndCommit)->Arg(0)->Arg(1);

} // namespace

int main(int argc, char** argv)
{
    // The container (shared settings, defaults) lives in the work folder.
    qputenv("QUILLMARK_HOME", workDirectory().path().toUtf8());
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
