// A process killed at any moment loses at most the save in flight: a child
// (this test binary re-run in a helper mode) saves in a loop and reports
// each save that returned; it is SIGKILLed at random moments, and after each
// kill the store must open, pass an integrity check and hold every reported
// save.

#include "StoreTestSupport.h"

#include "platform/objectstore/sql/SQLiteConnection.h"
#include "platform/testsupport/LetTimePass.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QSet>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using namespace storetest;

namespace {

const char* kCrashChildStoreVariable = "QM_CRASH_CHILD_STORE";
const char* kRoundVariable = "QM_CRASH_CHILD_ROUND";
const char* kPipeVariable = "QM_CRASH_CHILD_FD";

// Reads what is available on `fd` within `timeoutMs`; false at end of file.
bool readSome(int fd, QByteArray& into, int timeoutMs)
{
    pollfd p { fd, POLLIN, 0 };
    if (poll(&p, 1, timeoutMs) <= 0)
        return true;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    into.append(buffer, n);
    return true;
}

} // namespace

// The helper mode: not a test of its own (disabled), run only by the test
// below with the environment it sets.
TEST(StoreCrashChild, DISABLED_SaveLoop)
{
    const char* path = std::getenv(kCrashChildStoreVariable);
    const char* fdText = std::getenv(kPipeVariable);
    if (!path || !fdText)
        GTEST_SKIP();
    const int fd = std::atoi(fdText);
    const qint64 round = QByteArray(std::getenv(kRoundVariable)).toLongLong();
    PersistentStoreCoordinator coordinator(journalModel());
    auto store = addStore(coordinator, QString::fromLocal8Bit(path));
    if (!store)
        std::_Exit(3);
    for (qint64 sequence = 0;; ++sequence) {
        // Several rows and a relationship per save, so kills land inside saves.
        SaveRequest request;
        const ManagedObjectID journal = ManagedObjectID::temporary("Journal");
        request.inserted.append({ journal, 0, { { "name", QStringLiteral("r%1s%2").arg(round).arg(sequence) } } });
        for (int i = 0; i < 20; ++i)
            request.inserted.append({ ManagedObjectID::temporary("Entry"), 0,
                { { "title", QString(200, QChar('a' + i)) }, { "count", static_cast<qint64>(sequence) },
                    { "journal", QVariant::fromValue(journal) } } });
        if (!coordinator.executeSave(request).ok())
            std::_Exit(4);
        const QByteArray line = QByteArray::number(sequence) + '\n';
        if (write(fd, line.constData(), line.size()) != line.size())
            std::_Exit(5);
    }
}

TEST(StoreCrashSafety, killed_writer_loses_nothing_it_reported_and_never_corrupts_the_store)
{
    const QString path = newStorePath("crash");
    {
        PersistentStoreCoordinator coordinator(journalModel());
        ASSERT_TRUE(addStore(coordinator, path));
    }
    std::mt19937 random(4711);
    int roundsWithSaves = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    const int rounds = 30;
    for (int round = 0; round < rounds && std::chrono::steady_clock::now() < deadline; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // Everything the child needs is built before fork(): between fork and
        // exec only async-signal-safe calls are made.
        QList<QByteArray> environment { QByteArray(kCrashChildStoreVariable) + '=' + path.toLocal8Bit(),
            QByteArray(kRoundVariable) + '=' + QByteArray::number(round),
            QByteArray(kPipeVariable) + '=' + QByteArray::number(fds[1]) };
        for (char** e = environ; *e; ++e)
            environment.append(QByteArray(*e));
        std::vector<char*> envp;
        for (QByteArray& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        char program[] = "platform_objectstore_tests";
        char filter[] = "--gtest_filter=StoreCrashChild.DISABLED_SaveLoop";
        char disabled[] = "--gtest_also_run_disabled_tests";
        char* argv[] = { program, filter, disabled, nullptr };
        const int devNull = open("/dev/null", O_WRONLY);
        ASSERT_GE(devNull, 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            execve("/proc/self/exe", argv, envp.data());
            _exit(127);
        }
        close(devNull);
        close(fds[1]);
        // Wait for the child's first reported save (bounded), then let it run
        // a random while and kill it mid-flight.
        QByteArray reported;
        const auto firstDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!reported.contains('\n') && std::chrono::steady_clock::now() < firstDeadline) {
            if (!readSome(fds[0], reported, 100))
                break;
        }
        testsupport::letTimePassBlocked(std::chrono::milliseconds(random() % 120));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        while (readSome(fds[0], reported, 0)) { }
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "round " << round << ": the child ended on its own with status " << status;

        // Only complete lines are reports of saves that returned.
        QList<qint64> done;
        for (const QByteArray& line : reported.left(reported.lastIndexOf('\n') + 1).split('\n')) {
            if (!line.isEmpty())
                done.append(line.toLongLong());
        }
        if (!done.isEmpty())
            ++roundsWithSaves;

        {
            auto raw = SQLiteConnection::open(path);
            ASSERT_TRUE(raw.ok());
            auto check = (*raw)->prepare("PRAGMA integrity_check");
            ASSERT_TRUE(check.ok());
            ASSERT_TRUE(*check->step());
            ASSERT_EQ(check->column(0).toString(), "ok") << "round " << round;
        }
        PersistentStoreCoordinator coordinator(journalModel());
        ASSERT_TRUE(addStore(coordinator, path)) << "round " << round;
        RowFetch spec;
        spec.entityName = "Journal";
        spec.resultType = FetchResultType::Dictionaries;
        spec.propertiesToFetch = { "name" };
        spec.predicate = Expression::keyPath("name").beginsWith(QStringLiteral("r%1s").arg(round));
        spec.expressions = { { "entries", Expression::keyPath("entries.@count"), {} } };
        const QMResult<FetchResult> journals = coordinator.fetchRows(spec);
        ASSERT_TRUE(journals.ok());
        QHash<QString, qint64> saved;
        for (const QVariantMap& row : journals->dictionaries)
            saved.insert(row.value("name").toString(), row.value("entries").toLongLong());
        for (qint64 sequence : done) {
            const QString name = QStringLiteral("r%1s%2").arg(round).arg(sequence);
            ASSERT_TRUE(saved.contains(name)) << "round " << round << ": reported save " << sequence << " is lost";
        }
        // Saves are whole: every journal found has all of its entries, and at
        // most the one save in flight went beyond what was reported.
        for (auto it = saved.begin(); it != saved.end(); ++it)
            EXPECT_EQ(it.value(), 20) << it.key().toStdString();
        EXPECT_LE(saved.size(), done.size() + 1) << "round " << round;
    }
    EXPECT_GT(roundsWithSaves, 0);
}
