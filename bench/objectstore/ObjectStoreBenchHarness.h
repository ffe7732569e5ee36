#pragma once
// What the object-store benchmark's measurements share: timing, opening the
// store, the queries both sides run, a connection that makes the next read
// cold, and child processes of the benchmark program itself.

#include "bench/ObjectStoreBenchSupport.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <benchmark/benchmark.h>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace objectstorebench {

constexpr int storeEntries = 100000;
constexpr int batchSize = 1000;
constexpr int faultCount = 10000;
constexpr int mergeCount = 1000;

[[noreturn]] void abortWith(const QString& what);

template <typename T> T must(QMResult<T> result, const char* what)
{
    if (!result)
        abortWith(QStringLiteral("%1: %2").arg(QLatin1String(what), result.error().description()));
    return std::move(*result);
}

double processCPUSeconds();
double wallSeconds();

// Runs `work` and records the CPU time of the whole process (the object
// store works on its context's queue thread) as the iteration's time: on a
// shared machine wall time mostly measures the scheduler. Wall time is
// kept as the counter "wall_ms" (what an fsync costs shows only there).
void timed(benchmark::State& state, const std::function<void()>& work);
// For work spread over two processes, where one process's CPU time says
// nothing: wall time is the iteration's time (and "wall_ms").
void timedWall(benchmark::State& state, const std::function<void()>& work);

struct OpenStore {
    std::unique_ptr<platform::PersistentStoreCoordinator> coordinator;
    QString storeID;
};
OpenStore openStore(const QString& path, const QVariantMap& options = {});
// The options the system's own stores open with: persistent history and
// remote-change notifications on.
QVariantMap historyOptions();

// A private-queue context on `coordinator`, running `work` inside it and
// discarding it afterwards (its objects with it).
void inContext(platform::PersistentStoreCoordinator& coordinator,
    const std::function<void(platform::ManagedObjectContext&)>& work);

// What a reader of the results touches, so neither side can skip decoding.
qint64 touch(platform::ManagedObject* o);
qint64 touch(const RawEntry& e);

platform::FetchRequest first50Request();
// "SELECT <the columns readRawEntry reads> FROM ZENTRY "
extern const char* const entryColumns;
extern const std::string first50SQL;
// The entries whose rows both sides re-read after a merge, in one statement.
extern const std::string entriesByKeyListSQL;
// The raw side reads its schema version and store identifier on open, as an
// application would.
void checkRawMetadata(sqlite3* db);

// Another connection to a store file; commit() makes one small commit, so
// every other connection's page cache and the coordinators' row caches are
// out of date before the next read, as after a save elsewhere.
class OtherWriter {
public:
    explicit OtherWriter(const QString& path);
    ~OtherWriter();
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;
    void commit();

private:
    sqlite3* m_db;
    sqlite3_stmt* m_touch;
};

// The raw side's history of one save: a Z_TRANSACTION row and a Z_CHANGE
// row per changed entry, written the way the store writes its own.
class RawHistoryWriter {
public:
    explicit RawHistoryWriter(sqlite3* db);
    ~RawHistoryWriter();
    RawHistoryWriter(const RawHistoryWriter&) = delete;
    RawHistoryWriter& operator=(const RawHistoryWriter&) = delete;
    // Inside the caller's transaction. `columns`: the JSON list of changed
    // keys of an update, null for inserts. Returns the transaction number.
    qint64 beginTransaction();
    void change(qint64 transaction, int changeType, qint64 pk, const char* columns);

private:
    sqlite3_stmt* m_transaction;
    sqlite3_stmt* m_change;
    int m_entryEntity;
    QByteArray m_bundle;
    QByteArray m_origin;
};

// The benchmark program run again as a child with the arguments
// "--objectstore-bench-child <role> <path>". It reads command lines on its
// standard input and answers with lines on descriptor 3.
class ChildProcess {
public:
    ChildProcess(const std::string& role, const QString& path);
    // Closes the child's input and waits for it; a child that failed aborts.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    void send(const std::string& line);
    std::string readLine();

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_replies = -1;
    std::string m_buffered;
};

// In a child: the next command line (false at the end of input), and an
// answer to the parent.
bool readCommand(std::string& line);
void reply(const std::string& line);
inline constexpr const char* childFlag = "--objectstore-bench-child";

// Each file of measurements registers its own.
void registerReadBenchmarks();
void registerWriteBenchmarks();
void registerProcessBenchmarks();
// The children of registerProcessBenchmarks(); false for an unknown role.
bool runProcessChild(const std::string& role, const QString& path);

} // namespace objectstorebench
