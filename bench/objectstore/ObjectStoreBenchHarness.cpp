// The object-store benchmark's shared measuring: timing, opening the store, the common queries,
// cold reads and child processes.
#include "ObjectStoreBenchHarness.h"

#include "platform/foundation/WallClock.h"

#include <QDateTime>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

// Times benchmark work and gives it common ways to reach a store, through the object store or
// through plain SQLite. The timing functions report each iteration's seconds by hand and add wall
// time to a counter. OtherWriter commits on a connection of its own, while RawHistoryWriter
// prepares its statements on the caller's. ChildProcess starts this same program again and
// exchanges newline-ended lines with it: commands go to the child's standard input, answers come
// back on descriptor 3. A failed statement, pipe or child ends the process through abortWith, so
// callers get no error to handle.
extern char** environ;

namespace objectstorebench {

using namespace platform;

void abortWith(const QString& what)
{
    std::fprintf(stderr, "object-store bench: %s\n", qPrintable(what));
    std::abort();
}

// Counts every thread of this process, so work handed to another thread is included, but a child
// process's work is not.
double processCPUSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

namespace {

void addWall(benchmark::State& state, double seconds)
{
    // The sum is divided by the iteration count when reported: iterations of 2, 4 and 6 ms add up
    // to 12 and show as 4.
    state.counters["wall_ms"].flags = benchmark::Counter::kAvgIterations;
    state.counters["wall_ms"] += seconds * 1000.0;
}

} // namespace

// The CPU clock is read inside the two wall readings. SetIterationTime counts only for benchmarks
// registered with UseManualTime.
void timed(benchmark::State& state, const std::function<void()>& work)
{
    const double start = wallSeconds();
    const double cpuStart = processCPUSeconds();
    work();
    state.SetIterationTime(processCPUSeconds() - cpuStart);
    addWall(state, wallSeconds() - start);
}

// Suits work done partly in another process, whose CPU time the clock in timed would miss.
void timedWall(benchmark::State& state, const std::function<void()>& work)
{
    const double start = wallSeconds();
    work();
    const double elapsed = wallSeconds() - start;
    state.SetIterationTime(elapsed);
    addWall(state, elapsed);
}

OpenStore openStore(const QString& path, const QVariantMap& options)
{
    OpenStore open { std::make_unique<PersistentStoreCoordinator>(benchModel()), {} };
    auto store = must(open.coordinator->addPersistentStore(SQLiteStoreType, path, options), "open store");
    open.storeID = store->identifier();
    return open;
}

QVariantMap historyOptions()
{
    return { { NSPersistentHistoryTrackingKey, true },
        { NSPersistentStoreRemoteChangeNotificationPostOptionKey, true } };
}

// The context lives on this stack frame, so `work` must not keep anything that depends on it.
void inContext(PersistentStoreCoordinator& coordinator, const std::function<void(ManagedObjectContext&)>& work)
{
    ManagedObjectContext context(ManagedObjectContextConcurrencyType::PrivateQueue);
    context.setPersistentStoreCoordinator(&coordinator);
    context.performAndWait([&] { work(context); });
}

// Reads both attributes and folds them into one number, so the reads have a result to use. Text of
// 120 characters dated 10 ms after the epoch gives 120 + 10 % 7 = 123.
qint64 touch(ManagedObject* o)
{
    return o->valueForKey(QStringLiteral("markdownText")).toString().size()
        + o->valueForKey(QStringLiteral("creationDate")).toDateTime().toMSecsSinceEpoch() % 7;
}

qint64 touch(const RawEntry& e)
{
    return e.markdownText.size() + e.creationDate.toMSecsSinceEpoch() % 7;
}

FetchRequest first50Request()
{
    FetchRequest request;
    request.entityName = QStringLiteral("Entry");
    request.sortDescriptors = { { QStringLiteral("creationDate"), false, false } };
    request.fetchLimit = 50;
    return request;
}

const char* const entryColumns = "SELECT Z_PK, ZUUID, ZCREATIONDATE, ZMARKDOWNTEXT, ZSTARRED, ZJOURNAL FROM ZENTRY ";
// Z_PK settles the order of entries with equal dates, so the same fifty rows come back each time.
const std::string first50SQL = std::string(entryColumns) + "ORDER BY ZCREATIONDATE DESC, Z_PK LIMIT 50";
// The keys arrive as one bound JSON array such as [3,7,12], so one prepared statement serves lists
// of any length. A key listed twice still gives one row, and the row order is not fixed.
const std::string entriesByKeyListSQL = std::string(entryColumns) + "WHERE Z_PK IN (SELECT value FROM json_each(?1))";

void checkRawMetadata(sqlite3* db)
{
    sqlite3_stmt* version = prepareRaw(db, "SELECT Z_VERSION, Z_UUID, Z_PLIST FROM Z_METADATA");
    if (sqlite3_step(version) != SQLITE_ROW)
        abortWith(QStringLiteral("no metadata"));
    benchmark::DoNotOptimize(textColumn(version, 1));
    sqlite3_finalize(version);
}

// ---- OtherWriter ----

OtherWriter::OtherWriter(const QString& path)
    // The row must really change: SQLite writes no page for an update that
    // leaves a row's bytes as they were, so other connections would see no
    // commit (their data version and caches stay as they were). A version
    // bump is what a save of that tag elsewhere would write.
    : m_db(openRaw(path, false))
    , m_touch(prepareRaw(m_db, "UPDATE ZTAG SET Z_OPT = Z_OPT + 1 WHERE Z_PK = 1"))
{
}

OtherWriter::~OtherWriter()
{
    // SQLite cannot fully close a connection that still has a statement, so this goes first.
    sqlite3_finalize(m_touch);
    closeRaw(m_db);
}

void OtherWriter::commit()
{
    if (sqlite3_step(m_touch) != SQLITE_DONE)
        abortWith(QStringLiteral("the other writer's commit failed"));
    sqlite3_reset(m_touch);
}

// ---- RawHistoryWriter ----

RawHistoryWriter::RawHistoryWriter(sqlite3* db)
    : m_transaction(prepareRaw(db,
        "INSERT INTO Z_TRANSACTION (Z_TIMESTAMP, Z_AUTHOR, Z_BUNDLEID, Z_PROCESSID, "
        "Z_CONTEXTNAME, Z_ORIGIN) VALUES (?1, NULL, ?2, ?3, NULL, ?4) RETURNING Z_PK"))
    , m_change(prepareRaw(db,
          "INSERT INTO Z_CHANGE (Z_TRANSACTIONID, Z_CHANGETYPE, Z_ENTITY, Z_ENTITYPK, Z_COLUMNS, "
          "Z_TOMBSTONE) VALUES (?1, ?2, ?3, ?4, ?5, NULL)"))
    , m_bundle("objectstore_bench")
    , m_origin(QByteArray("raw/") + QByteArray::number(qint64(getpid())))
{
    // Change rows name their entity by number, so the number is looked up once here and reused by
    // each change.
    sqlite3_stmt* ent = prepareRaw(db, "SELECT Z_ENT FROM Z_PRIMARYKEY WHERE Z_NAME = 'Entry'");
    if (sqlite3_step(ent) != SQLITE_ROW)
        abortWith(QStringLiteral("no entity number for entries"));
    m_entryEntity = sqlite3_column_int(ent, 0);
    sqlite3_finalize(ent);
}

// The connection is not owned and must still be open at this point.
RawHistoryWriter::~RawHistoryWriter()
{
    sqlite3_finalize(m_transaction);
    sqlite3_finalize(m_change);
}

// Inserts the history row and answers its key, which the caller passes to change. It issues no
// BEGIN, so grouping the rows into one SQL transaction is up to the caller.
qint64 RawHistoryWriter::beginTransaction()
{
    sqlite3_bind_int64(m_transaction, 1, platform::WallClock::nowMSecsSinceEpoch());
    // SQLITE_STATIC makes SQLite keep the pointer without copying; the member lives as long as the
    // statement.
    sqlite3_bind_text(m_transaction, 2, m_bundle.constData(), int(m_bundle.size()), SQLITE_STATIC);
    sqlite3_bind_int64(m_transaction, 3, qint64(getpid()));
    sqlite3_bind_text(m_transaction, 4, m_origin.constData(), int(m_origin.size()), SQLITE_STATIC);
    if (sqlite3_step(m_transaction) != SQLITE_ROW)
        abortWith(QStringLiteral("history transaction"));
    // RETURNING delivers the key as a result row, which is gone after the reset.
    const qint64 number = sqlite3_column_int64(m_transaction, 0);
    sqlite3_reset(m_transaction);
    return number;
}

void RawHistoryWriter::change(qint64 transaction, int changeType, qint64 pk, const char* columns)
{
    sqlite3_bind_int64(m_change, 1, transaction);
    sqlite3_bind_int(m_change, 2, changeType);
    sqlite3_bind_int(m_change, 3, m_entryEntity);
    sqlite3_bind_int64(m_change, 4, pk);
    if (columns)
        sqlite3_bind_text(m_change, 5, columns, -1, SQLITE_STATIC);
    else
        sqlite3_bind_null(m_change, 5);
    if (sqlite3_step(m_change) != SQLITE_DONE)
        abortWith(QStringLiteral("history change"));
    sqlite3_reset(m_change);
}

// ---- ChildProcess ----

namespace {

constexpr int replyDescriptor = 3;

std::string selfPath()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        abortWith(QStringLiteral("cannot find the benchmark program"));
    // readlink writes no terminating zero, so the length comes from its return value.
    return std::string(buffer, std::size_t(n));
}

void writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        // A pipe may take only part of the text: after 10 of 25 bytes, the next write starts at
        // byte 10 with 15 left.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            abortWith(QStringLiteral("a pipe to or from a child closed"));
        done += std::size_t(n);
    }
}

// Reads up to a newline from `fd` into `line`, keeping what follows in
// `buffered`; false at the end of input.
bool readLineFrom(int fd, std::string& buffered, std::string& line)
{
    for (;;) {
        const std::size_t end = buffered.find('\n');
        if (end != std::string::npos) {
            // One read can bring several lines or part of one: from "a\nb" the line is "a", and
            // "b" waits for the next call.
            line = buffered.substr(0, end);
            buffered.erase(0, end + 1);
            return true;
        }
        char chunk[256];
        const ssize_t n = ::read(fd, chunk, sizeof(chunk));
        if (n <= 0)
            return false;
        buffered.append(chunk, std::size_t(n));
    }
}

} // namespace

ChildProcess::ChildProcess(const std::string& role, const QString& path)
{
    int input[2];
    int replies[2];
    // Close-on-exec keeps the original pipe ends out of children; only the two duplicates made
    // below survive. A child that inherited a writing end would keep its reader from seeing end of
    // input.
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(replies, O_CLOEXEC) != 0)
        abortWith(QStringLiteral("no pipes for a child"));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, replies[1], replyDescriptor);
    const std::string program = selfPath();
    const std::string storePath = path.toStdString();
    // With the flag, role and path, argc is 4, which main requires before it acts as a child.
    std::vector<char*> argv { const_cast<char*>(program.c_str()), const_cast<char*>(childFlag),
        const_cast<char*>(role.c_str()), const_cast<char*>(storePath.c_str()), nullptr };
    if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        abortWith(QStringLiteral("cannot start a child"));
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(replies[1]);
    m_input = input[1];
    m_replies = replies[0];
}

// Closing the input comes before the wait, because a child looping on readCommand ends only when
// its input does. The other order would leave both processes waiting.
ChildProcess::~ChildProcess()
{
    ::close(m_input);
    int status = 0;
    waitpid(m_pid, &status, 0);
    ::close(m_replies);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        abortWith(QStringLiteral("a child failed"));
}

void ChildProcess::send(const std::string& line)
{
    writeAll(m_input, line + '\n');
}

std::string ChildProcess::readLine()
{
    std::string line;
    // A dead child shows up as end of input only because the constructor closed this process's
    // copy of the writing end.
    if (!readLineFrom(m_replies, m_buffered, line))
        abortWith(QStringLiteral("a child ended without answering"));
    return line;
}

bool readCommand(std::string& line)
{
    // Static, so commands that arrived together in one read are kept between calls.
    static std::string buffered;
    return readLineFrom(0, buffered, line);
}

// For child processes only: the descriptor is the answer pipe just in a process that ChildProcess
// started.
void reply(const std::string& line)
{
    writeAll(replyDescriptor, line + '\n');
}

} // namespace objectstorebench
