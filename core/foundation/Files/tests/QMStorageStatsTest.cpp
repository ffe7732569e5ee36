// Storage statistics: single files, folders with and without their
// descendants, filters, missing locations, duplicate identifiers, no
// requests, and cancelling.

#include "core/foundation/Files/QMStorageStats.h"

#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/dispatch/MainQueueRunner.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>

using namespace std::chrono_literals;

namespace {

// Gtest builds a new fixture for each test, so every test measures its own freshly written tree.
// The root member is initialised before the constructor body runs, although it is declared last,
// so write() can already use it.
class QMStorageStatsTest : public ::testing::Test {
protected:
    QMStorageStatsTest()
    {
        // The sizes differ so that a sum shows which files were counted: 10 + 20 = 30 directly in
        // "tree", 100 + 200 = 300 directly in "tree/sub", and 730 for the whole tree.
        write(QStringLiteral("single.bin"), 1234);
        write(QStringLiteral("tree/a.txt"), 10);
        write(QStringLiteral("tree/.hidden"), 20);
        write(QStringLiteral("tree/sub/b.txt"), 100);
        write(QStringLiteral("tree/sub/c.txt"), 200);
        write(QStringLiteral("tree/sub/deeper/d.txt"), 400);
    }

    void write(const QString& relative, int size)
    {
        const QString path = QDir(root).filePath(relative);
        // QFile does not create missing parent folders, so they are made first.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // A failed ASSERT leaves only this function; the constructor would go on to the next file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
    }
    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(QDir(root).filePath(relative)); }

    // Waits for the completion of one calculation (on its own queue).
    QList<QMStorageStatsResult> calculate(QMStorageStats& stats)
    {
        // The completion may run on another thread, so the mutex guards the result both where it
        // is stored and where it is polled.
        std::mutex mutex;
        std::optional<QList<QMStorageStatsResult>> delivered;
        stats.beginCalculations([&](QList<QMStorageStatsResult> results) {
            const std::lock_guard lock(mutex);
            delivered = std::move(results);
        });
        // If nothing arrives within 60 seconds this check fails and an empty list is returned, so
        // a caller expecting an empty list still sees a timeout as a failure.
        EXPECT_TRUE(platform::runMainQueueUntil(
            [&] {
                const std::lock_guard lock(mutex);
                return delivered.has_value();
            },
            60s));
        const std::lock_guard lock(mutex);
        return delivered.value_or(QList<QMStorageStatsResult>());
    }

    QString root = testsupport::makeScratchDirectory(QStringLiteral("storage-stats"));
};

} // namespace

TEST_F(QMStorageStatsTest, each_request_counts_its_bytes_and_files)
{
    const auto rejectAll = [](const QUrl&) { return false; };
    // Despite its name it rejects only paths ending in ".hidden", which takes 20 bytes and one
    // file off the full tree: 730 becomes 710, and 5 files become 4.
    const auto onlyText = [](const QUrl& url) { return !url.path().endsWith(QLatin1String(".hidden")); };
    const struct {
        QMStorageStatsRequest request;
        qint64 bytes;
        qint64 files;
    } cases[] = {
        { { url(QStringLiteral("single.bin")), false, QStringLiteral("file") }, 1234, 1 },
        { { url(QStringLiteral("single.bin")), false, QStringLiteral("file rejected"), rejectAll }, 0, 0 },
        { { url(QStringLiteral("tree")), false, QStringLiteral("own entries, the hidden one too") }, 30, 2 },
        { { url(QStringLiteral("tree")), true, QStringLiteral("all descendants") }, 730, 5 },
        { { url(QStringLiteral("tree")), true, QStringLiteral("filtered"), onlyText }, 710, 4 },
        { { url(QStringLiteral("nowhere")), true, QStringLiteral("missing") }, 0, 0 },
    };
    for (const auto& row : cases) {
        QMStorageStats stats({ row.request });
        const QList<QMStorageStatsResult> results = calculate(stats);
        // The size is asserted before first() is used, because first() must not be called on an
        // empty list. The missing location also has to give one result, with zero counts.
        ASSERT_EQ(results.size(), 1) << row.request.identifier.toStdString();
        EXPECT_EQ(results.first().identifier, row.request.identifier);
        EXPECT_EQ(results.first().byteCount, row.bytes) << row.request.identifier.toStdString();
        EXPECT_EQ(results.first().fileCount, row.files) << row.request.identifier.toStdString();
    }
}

TEST_F(QMStorageStatsTest, several_requests_give_one_result_each_even_under_one_identifier)
{
    QMStorageStats stats({ { url(QStringLiteral("single.bin")), false, QStringLiteral("same") },
        { url(QStringLiteral("tree")), true, QStringLiteral("same") },
        { url(QStringLiteral("tree/sub")), false, QStringLiteral("sub") } });
    QList<QMStorageStatsResult> results = calculate(stats);
    ASSERT_EQ(results.size(), 3);
    // The order of the results is not relied on, and a shared identifier cannot tell two of them
    // apart, so they are sorted by their distinct byte counts: 300, 730, 1234.
    std::sort(results.begin(), results.end(),
        [](const QMStorageStatsResult& a, const QMStorageStatsResult& b) { return a.byteCount < b.byteCount; });
    EXPECT_EQ(results.at(0).byteCount, 300);
    EXPECT_EQ(results.at(0).identifier, QStringLiteral("sub"));
    EXPECT_EQ(results.at(1).byteCount, 730);
    EXPECT_EQ(results.at(2).byteCount, 1234);
    EXPECT_EQ(results.at(1).identifier, QStringLiteral("same"));
    EXPECT_EQ(results.at(2).identifier, QStringLiteral("same"));
}

TEST_F(QMStorageStatsTest, no_requests_complete_with_an_empty_list)
{
    QMStorageStats stats({});
    EXPECT_TRUE(calculate(stats).isEmpty());
}

// The filter of the first request holds the calculation halfway, so that cancel() is sure to
// arrive while it is running and not before or after.
TEST_F(QMStorageStatsTest, a_cancelled_calculation_never_completes)
{
    const platform::DispatchSemaphore entered(0);
    const platform::DispatchSemaphore release(0);
    // Atomic because filters run off the test's thread, which is itself blocked in entered.wait()
    // while the first filter runs.
    std::atomic<bool> measured = false;
    QMStorageStats cancelled({ { url(QStringLiteral("single.bin")), false, QStringLiteral("held"),
                                   [&](const QUrl&) {
                                       entered.signal();
                                       release.wait();
                                       return true;
                                   } },
        { url(QStringLiteral("tree")), true, QStringLiteral("waiting") } });
    std::atomic<bool> completed = false;
    cancelled.beginCalculations([&](QList<QMStorageStatsResult>) { completed = true; });
    // The order matters: waiting first proves the filter was reached, and cancelling before the
    // release keeps the calculation from finishing early. Without the final signal the filter
    // would block forever.
    entered.wait();
    cancelled.cancel();
    release.signal();

    // The cancelled completion was taken off its queue before it could
    // start; a calculation begun afterwards completes while it stays silent.
    QMStorageStats later({ { url(QStringLiteral("tree")), true, QStringLiteral("later"),
        [&](const QUrl&) { return (measured = true); } } });
    EXPECT_EQ(calculate(later).size(), 1);
    // Shows that the later calculation really called its filter and did not merely deliver a
    // result.
    EXPECT_TRUE(measured.load());
    EXPECT_FALSE(completed.load());
}
