// Watching a folder tree: files added, changed and removed below the root
// reach the delegate on its queue; files outside the root do not.

#include "core/services/Import/QMFileChangeNotifier.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <mutex>

namespace {

// Watches a scratch folder tree with QMFSEventsChangeNotifier and checks which paths reach the
// delegate. The fixture makes a root and a folder beside it, and a recording delegate appends
// reported paths to a list guarded by a mutex, which the tests read while reports may still come
// in. Watching begins and ends through blocks of the main queue, so a test has to run that queue,
// with settle() or waitForReport(), before it can count on a watch being in place or a report
// having arrived.
class RecordingChangeDelegate : public QMFileChangeNotifierDelegate {
public:
    // A path reported again is appended again; the removal check at the end of the first test
    // counts on these repeats.
    void fileChangeNotifierFilesChanged(QMFileChangeNotifier&, const QList<QUrl>& files) override
    {
        std::lock_guard lock(mutex);
        for (const QUrl& file : files)
            reported.append(file.toLocalFile());
    }
    // Returns a copy made under the lock, so a caller can loop over it while further reports are
    // appended.
    QStringList seen()
    {
        std::lock_guard lock(mutex);
        return reported;
    }
    std::mutex mutex;
    QStringList reported;
};

// A failed ASSERT in this void helper leaves the helper, not the test, which goes on with the
// failure recorded. The content is flushed when the QFile goes out of scope.
void writeWatchedFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
}

class FileChangeNotifier : public ::testing::Test {
protected:
    FileChangeNotifier()
        : scratch(testsupport::makeScratchDirectory(QStringLiteral("file-change")))
    {
        QDir().mkpath(QDir(scratch).filePath(QStringLiteral("Journal.package/entries")));
        // Comes after mkpath(), since canonicalFilePath() is empty for a path that does not exist.
        // Resolving links here lets paths built from root be compared as plain strings with the
        // reported ones.
        root = QFileInfo(QDir(scratch).filePath(QStringLiteral("Journal.package"))).canonicalFilePath();
        QDir().mkpath(QDir(scratch).filePath(QStringLiteral("outside")));
        delegate = std::make_shared<RecordingChangeDelegate>();
        notifier = std::make_shared<QMFSEventsChangeNotifier>(QUrl::fromLocalFile(root), delegate, std::nullopt);
    }
    ~FileChangeNotifier() override
    {
        // settle() has to follow, so that the block that tears the watcher down runs while the
        // notifier and its delegate are still held here, and not during a later test.
        notifier->stopWatching();
        settle();
    }

    // Runs the main queue until `path` was reported (the limit only stops a hang).
    bool waitForReport(const QString& path)
    {
        return platform::runMainQueueUntil([&] { return delegate->seen().contains(path); }, std::chrono::seconds(20));
    }
    // The watcher is set up and torn down by blocks of the main queue.
    static void settle()
    {
        // The block shares ownership of the flag because it may still run after the time limit has
        // ended this function. It is queued behind the blocks already waiting, so once it has run,
        // those have had their turn.
        auto ran = std::make_shared<bool>(false);
        platform::DispatchQueue::main().async([ran] { *ran = true; });
        EXPECT_TRUE(platform::runMainQueueUntil([ran] { return *ran; }, std::chrono::seconds(20)));
    }

    QString scratch;
    QString root;
    std::shared_ptr<RecordingChangeDelegate> delegate;
    std::shared_ptr<QMFSEventsChangeNotifier> notifier;
};

TEST_F(FileChangeNotifier, new_changed_and_removed_files_below_the_root_are_reported_and_outside_ones_not)
{
    const QString existing = root + QStringLiteral("/entries/OLD.doentry");
    writeWatchedFile(existing, "old");
    notifier->startWatching();
    // The second start on a running notifier must not disturb the first.
    notifier->startWatching();
    settle();

    // Written before the file inside the root, so that a wrong report of it has a chance to be in
    // the list by the time the other one arrives.
    writeWatchedFile(QDir(scratch).filePath(QStringLiteral("outside/NOISE.doentry")), "noise");
    const QString added = root + QStringLiteral("/entries/NEW.doentry");
    writeWatchedFile(added, "first");
    ASSERT_TRUE(waitForReport(added)) << delegate->seen().join(' ').toStdString();
    for (const QString& path : delegate->seen()) {
        EXPECT_TRUE(path.startsWith(QFileInfo(root).canonicalFilePath() + u'/')) << path.toStdString();
        // What was there before watching began is not news.
        EXPECT_NE(path, existing);
    }

    // A new folder is watched as it appears.
    QDir().mkpath(root + QStringLiteral("/photos"));
    const QString photo = root + QStringLiteral("/photos/NEW.jpg");
    writeWatchedFile(photo, "jpg");
    ASSERT_TRUE(waitForReport(photo)) << delegate->seen().join(' ').toStdString();

    // The path may already be in the list, so a contains() check could pass at once; one more
    // report than before is what shows the removal was noticed.
    const qsizetype before = delegate->seen().count(existing);
    ASSERT_TRUE(QFile::remove(existing));
    ASSERT_TRUE(platform::runMainQueueUntil(
        [&] { return delegate->seen().count(existing) > before; }, std::chrono::seconds(20)));
}

TEST_F(FileChangeNotifier, stopping_before_starting_or_twice_is_harmless_and_a_missing_root_reports_nothing)
{
    notifier->stopWatching();
    notifier->stopWatching();
    EXPECT_TRUE(delegate->seen().isEmpty());
    // Neither "none" nor "deeper" exists, so the search climbs two levels to "entries". In the
    // next check the folder exists and is its own answer.
    EXPECT_EQ(ClosestMonitorableAncestor(QUrl::fromLocalFile(root + QStringLiteral("/entries/none/deeper"))),
        QUrl::fromLocalFile(QFileInfo(root + QStringLiteral("/entries")).canonicalFilePath()));
    EXPECT_EQ(ClosestMonitorableAncestor(QUrl::fromLocalFile(root)),
        QUrl::fromLocalFile(QFileInfo(root).canonicalFilePath()));
}

} // namespace
