// Watching a legacy package: changed entry files and photos become entry
// IDs for the delegate, other files say nothing, and start and stop keep
// one set of watchers at a time.

#include "core/services/Legacy/QMJournalPackageChangeNotifier.h"

#include "core/services/Legacy/tests/LegacyPackageFixture.h"

#include "platform/dispatch/MainQueueRunner.h"

#include <chrono>

namespace {

using namespace legacytest;

// Stands in for the real delegate: IDs are kept in order of arrival with duplicates, so a test can
// check both the order and the repeats of a report. The mutex covers writing and reading, because
// reports need not come on the thread that polls the list.
class RecordingPackageDelegate : public QMJournalPackageChangeNotifierDelegate {
public:
    void journalPackageChangeNotifierEntryChanged(QMJournalPackageChangeNotifier&, const QString& entryID) override
    {
        std::lock_guard lock(mutex);
        reported.append(entryID);
    }
    QStringList seen()
    {
        // The list is returned as a copy made under the lock, so callers can loop over it or join
        // it while further reports arrive.
        std::lock_guard lock(mutex);
        return reported;
    }
    std::mutex mutex;
    QStringList reported;
};

class JournalPackageChangeNotifier : public ::testing::Test {
protected:
    JournalPackageChangeNotifier()
        : scratch(testsupport::makeScratchDirectory(QStringLiteral("package-notifier")))
    {
        const QString path = QDir(scratch).filePath(QStringLiteral("Journal.quillmark"));
        QMResult<std::shared_ptr<QMJournalPackageFile>> opened
            = QMJournalPackageFile::open(QUrl::fromLocalFile(path), true);
        // A constructor cannot use ASSERT, so a failed open only records a failure and leaves the
        // package null. That is why each test begins by asserting the package.
        EXPECT_TRUE(opened.ok());
        if (opened.ok())
            package = *opened;
        delegate = std::make_shared<RecordingPackageDelegate>();
        notifier = std::make_shared<QMJournalPackageChangeNotifier>(package, delegate);
    }
    ~JournalPackageChangeNotifier() override
    {
        // Stopping queues teardown blocks on the main queue; settling afterwards runs them before
        // the members they may use are destroyed.
        notifier->stopWatching();
        settle();
    }

    QString entryPath(const QString& id) const
    {
        return package->entriesFolderURL().toLocalFile() + u'/' + id + ".qmentry";
    }
    QString photoPath(const QString& id) const { return package->photosFolderURL().toLocalFile() + u'/' + id + ".jpg"; }

    // The watchers are set up and torn down by blocks of the main queue.
    static void settle()
    {
        // The marker block is queued behind the blocks already waiting, so once the flag is true
        // those have run. The flag is shared so that a block running after a timed-out wait still
        // has valid storage.
        auto ran = std::make_shared<bool>(false);
        platform::DispatchQueue::main().async([ran] { *ran = true; });
        EXPECT_TRUE(platform::runMainQueueUntil([ran] { return *ran; }, std::chrono::seconds(20)));
    }
    bool waitForEntry(const QString& id)
    {
        // The wait ends as soon as the ID has been seen; false means 20 seconds passed without it.
        // Main queue blocks keep running meanwhile.
        return platform::runMainQueueUntil([&] { return delegate->seen().contains(id); }, std::chrono::seconds(20));
    }

    QString scratch;
    std::shared_ptr<QMJournalPackageFile> package;
    std::shared_ptr<RecordingPackageDelegate> delegate;
    std::shared_ptr<QMJournalPackageChangeNotifier> notifier;
};

TEST_F(JournalPackageChangeNotifier, each_file_of_a_report_becomes_its_entry_id_or_nothing)
{
    ASSERT_TRUE(package);
    const QString a = hexID(1);
    const QString b = hexID(2);
    writeBytes(entryPath(a), "plist");
    writeBytes(photoPath(a), "jpg");
    writeBytes(package->securityURL().toLocalFile(), "security");
    // This file is named like an entry of b but lies outside the package, so the folder has to
    // count as well as the name.
    writeBytes(QDir(scratch).filePath(QStringLiteral("outside/") + b + ".qmentry"), "elsewhere");
    // Seven URLs give three IDs: the entry file and the photo of a each give a, and the last URL
    // gives b although that file was never written. The security file, both conflict names and the
    // outside file give nothing.
    const QList<QUrl> report {
        QUrl::fromLocalFile(entryPath(a)),
        package->securityURL(),
        QUrl::fromLocalFile(package->entriesFolderURL().toLocalFile() + "/" + b + " (Conflicted copy).qmentry"),
        QUrl::fromLocalFile(package->entriesFolderURL().toLocalFile() + "/" + b + ".Conflicted.qmentry"),
        QUrl::fromLocalFile(QDir(scratch).filePath(QStringLiteral("outside/") + b + ".qmentry")),
        QUrl::fromLocalFile(photoPath(a)),
        // A file that is gone still names its entry.
        QUrl::fromLocalFile(entryPath(b)),
    };
    // This source is never started. It only serves as the sender argument, so the report is handed
    // over by a direct call and no file event is involved.
    QMFSEventsChangeNotifier source(package->packageURL(), {}, std::nullopt);
    notifier->fileChangeNotifierFilesChanged(source, report);
    // The entry file and the photo of one entry both report it, in order.
    EXPECT_EQ(delegate->seen(), (QStringList { a, a, b }));

    // A delegate that is gone hears nothing and nothing breaks.
    auto gone = std::make_shared<RecordingPackageDelegate>();
    auto orphan = std::make_shared<QMJournalPackageChangeNotifier>(package, gone);
    // Dropping the test's own reference before the report means that a notifier holding its
    // delegate weakly finds none.
    gone.reset();
    orphan->fileChangeNotifierFilesChanged(source, report);
    EXPECT_EQ(delegate->seen().size(), 3);
}

TEST_F(JournalPackageChangeNotifier, a_local_package_reports_new_entries_and_photos_but_not_its_security_file)
{
    ASSERT_TRUE(package);
    const QString old = hexID(7);
    // Written before watching starts, so its ID must not turn up; the loop at the end would fail
    // on it.
    writeBytes(entryPath(old), "before watching");
    notifier->startWatching();
    // Setup has to finish before the next writes, or a change could happen before anything
    // watches.
    settle();
    ASSERT_EQ(notifier->notifiers().size(), 1);
    EXPECT_NE(std::dynamic_pointer_cast<QMFSEventsChangeNotifier>(notifier->notifiers().first()), nullptr);
    EXPECT_EQ(notifier->notifiers().first()->rootFileURL(), package->packageURL());

    writeBytes(package->securityURL().toLocalFile(), "changed security");
    const QString added = hexID(8);
    writeBytes(entryPath(added), "new entry");
    ASSERT_TRUE(waitForEntry(added)) << delegate->seen().join(' ').toStdString();
    const QString pictured = hexID(9);
    writeBytes(photoPath(pictured), "new photo");
    ASSERT_TRUE(waitForEntry(pictured)) << delegate->seen().join(' ').toStdString();
    // Only membership is checked, not the number of reports, since one write may produce several
    // file events.
    for (const QString& id : delegate->seen())
        EXPECT_TRUE(id == added || id == pictured) << id.toStdString();
}

TEST_F(JournalPackageChangeNotifier, start_and_stop_keep_one_set_of_watchers_and_are_harmless_when_repeated)
{
    ASSERT_TRUE(package);
    notifier->stopWatching();
    notifier->stopWatching();
    EXPECT_TRUE(notifier->notifiers().isEmpty());

    notifier->startWatching();
    const QList<std::shared_ptr<QMFileChangeNotifier>> first = notifier->notifiers();
    ASSERT_EQ(first.size(), 1);
    notifier->startWatching();
    // Comparing lists of shared pointers compares addresses, so equality means the second start
    // kept the very same watcher object.
    EXPECT_EQ(notifier->notifiers(), first);

    notifier->stopWatching();
    EXPECT_TRUE(notifier->notifiers().isEmpty());
    notifier->startWatching();
    ASSERT_EQ(notifier->notifiers().size(), 1);
    // The list in first still owns the old watcher, so its address cannot have been reused and a
    // different pointer proves a new object.
    EXPECT_NE(notifier->notifiers().first(), first.first());
    settle();

    // The watchers of a restarted notifier report as the first ones did.
    const QString added = hexID(11);
    writeBytes(entryPath(added), "after restart");
    EXPECT_TRUE(waitForEntry(added)) << delegate->seen().join(' ').toStdString();
}

TEST_F(JournalPackageChangeNotifier, a_cloud_package_gets_two_presenters_that_are_not_available_here)
{
    ASSERT_TRUE(package);
    // The cloud flag is passed by hand to the static factory, because the scratch package is not a
    // cloud item and would get the single local watcher.
    const QList<std::shared_ptr<QMFileChangeNotifier>> cloud = QMJournalPackageChangeNotifier::makeNotifiers(
        *package, true, std::weak_ptr<QMFileChangeNotifierDelegate>(notifier), notifier->delegateQueue());
    ASSERT_EQ(cloud.size(), 2);
    EXPECT_EQ(cloud[0]->rootFileURL(), package->entriesFolderURL());
    EXPECT_EQ(cloud[1]->rootFileURL(), package->photosFolderURL());
    for (const std::shared_ptr<QMFileChangeNotifier>& presenter : cloud) {
        EXPECT_NE(std::dynamic_pointer_cast<QMFileCoordChangeNotifier>(presenter), nullptr);
        // The cast turns the notifier into a pointer to its delegate base first, so both sides
        // compare the same base address.
        EXPECT_EQ(presenter->delegate().get(), static_cast<QMFileChangeNotifierDelegate*>(notifier.get()));
        presenter->startWatching();
    }
    // Watching a cloud folder is not available: a change there reports nothing.
    writeBytes(entryPath(hexID(12)), "cloud entry");
    settle();
    // An empty list means something only after both queues have drained: settling runs the main
    // queue blocks, then this marker waits behind whatever they put on the delegate queue.
    auto drained = std::make_shared<bool>(false);
    notifier->delegateQueue().async([drained] { *drained = true; });
    ASSERT_TRUE(platform::runMainQueueUntil([drained] { return *drained; }, std::chrono::seconds(20)));
    EXPECT_TRUE(delegate->seen().isEmpty());

    // The local package is never a cloud item here.
    EXPECT_FALSE(package->isUbiquitous());
}

} // namespace
