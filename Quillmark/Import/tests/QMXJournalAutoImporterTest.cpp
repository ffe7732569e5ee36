// The auto importer: entries dropped together go in one pass, unparsable ones are kept with error
// names.
#include "Quillmark/Import/QMXJournalAutoImporter.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Legacy/QMJournalEntryFile.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace autoimportertest {

// Runs the auto importer on two journal packages in a temporary folder and a test store, with a
// clock the tests move themselves. The importer's waits are collected in `timers`, and advance()
// runs those that are due, so five seconds of quiet cost no real time. A test drops an entry,
// schedules its ID, advances past the wait and then waits for the pass count, because a pass
// finishes on its own time. The store and the files left in the packages show the result. Times
// are in nanoseconds.
constexpr quint64 Second = 1'000'000'000ULL;

// Owns the packages, the store and the clock. makeImporter() comes after any preparation a test
// wants the importer to find.
class QMXJournalAutoImporterTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        watched = QMJournalPackageFile::open(
            QUrl::fromLocalFile(folder.filePath(QStringLiteral("Default Journal.quillmark"))), true)
                      .value();
        processing = QMJournalPackageFile::open(
            QUrl::fromLocalFile(folder.filePath(QStringLiteral(".processing.quillmark"))), true)
                         .value();
        store = std::make_unique<QMTestStore>();
    }
    // Lets a running pass finish before the importer goes, then runs what is still queued for the
    // main queue while the store and packages exist. The wait is an EXPECT, so the clean-up also
    // happens after a timeout.
    void TearDown() override
    {
        if (importer) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return importer->dispatchState() != QMXJournalAutoImporter::DispatchState::processing; }));
        }
        importer.reset();
        platform::DispatchQueue::drainMainQueue();
    }
    void makeDefaultJournal()
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&store->mainContext());
        journal->setName(QStringLiteral("Journal"));
        // Saved, not just inserted: the importer is given the coordinator, through which only
        // saved objects can be seen.
        QMTestStore::save(store->mainContext());
    }
    // Replaces the clock and the timer and leaves the rest of the standard timing alone. Both must
    // be set before create(), which receives the finished timing.
    QMXJournalAutoImporter& makeImporter()
    {
        QMXJournalAutoImporter::Timing timing = QMXJournalAutoImporter::Timing::standard();
        timing.now = [this] { return now; };
        timing.runAt = [this](quint64 due, std::function<void()> block) {
            // The importer may ask for a wait from its own queue while the test goes through the
            // list.
            std::lock_guard lock(timersMutex);
            timers.append({ due, std::move(block) });
        };
        importer = QMXJournalAutoImporter::create(store->coordinator(), watched, processing, timing);
        return *importer;
    }
    // Moves the clock on and runs the waits that are due (also those that
    // running a wait makes due).
    void advance(double seconds)
    {
        now += quint64(seconds * Second);
        for (;;) {
            // An empty block run in step with the importer: work handed over earlier is done by
            // then, so its waits are already in the list.
            importer->sync([] {});
            std::function<void()> due;
            {
                // Held only for the search. The block runs after the lock is released, because it
                // may ask for a new wait, which takes the same mutex and would deadlock.
                std::lock_guard lock(timersMutex);
                for (qsizetype index = 0; index < timers.size() && !due; ++index) {
                    // With the clock at 1002 s a wait due at 1005 s stays in the list; once the
                    // clock reads 1005 s or more it is taken out and run once.
                    if (timers.at(index).first <= now) {
                        due = timers.at(index).second;
                        timers.removeAt(index);
                    }
                }
            }
            // Leaves only after a look that found nothing due, so a wait added by the block just
            // run is seen as well.
            if (!due)
                break;
            due();
        }
    }
    bool waitForPasses(int passes)
    {
        // The count covers the importer's whole life, so a test's second pass is waited for with
        // 2. The limit is 20 seconds of real time.
        return QTest::qWaitFor([&] { return importer->finishedPassCount() >= passes; }, 20000);
    }
    // Writes an entry into the watched package. `settled` makes the entry file look a minute old,
    // so that a pass reads it at once; a photo is not aged here, and the test has to do that
    // itself.
    void drop(const QString& entryID, const QString& text, const QByteArray& photo = {}, bool settled = true)
    {
        QMJournalEntryFile entry;
        entry.setUuid(entryID);
        entry.setString(text);
        if (!photo.isEmpty())
            entry.setContentOfAttachment(photo, QMEntryFilePhotoMember);
        ASSERT_TRUE(entry.saveToJournal(watched).ok());
        if (settled)
            age(QMJournalEntryFile::URLForEntryID(entryID, *watched).toLocalFile());
    }
    // File ages are measured on the real clock, not on `now`. The file must be open for its time
    // to be set, and must exist already, since ReadWrite would create an empty one.
    static void age(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60), QFileDevice::FileModificationTime));
    }
    void schedule(const QStringList& entryIDs)
    {
        // Returns once the IDs are taken in, so a test can check state and queue on its next line.
        importer->sync([&] { importer->scheduleDelayedImportForEntryIDs(entryIDs); });
    }
    QStringList importedTexts()
    {
        // A fresh context for each call reads what is in the store, not objects an older context
        // still holds.
        QMManagedObjectContext reader(platform::ManagedObjectContextConcurrencyType::MainQueue);
        reader.setPersistentStoreCoordinator(&store->coordinator());
        QStringList texts;
        for (QMJournal* journal : QMJournal::allJournalsInContext(reader))
            for (QMEntry* entry : journal->entries())
                texts.append(entry->markdownText());
        // Sorted, so that the expectations do not depend on the order of import.
        texts.sort();
        return texts;
    }
    QStringList filesIn(const QUrl& folder) const
    {
        // Lists folders as well as files. A folder that does not exist gives an empty list, just
        // like an empty one.
        QStringList names = QDir(folder.toLocalFile()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

    // Declared first and so destroyed last, after the packages and the store.
    QTemporaryDir folder;
    std::shared_ptr<QMJournalPackageFile> watched;
    std::shared_ptr<QMJournalPackageFile> processing;
    std::unique_ptr<QMTestStore> store;
    std::shared_ptr<QMXJournalAutoImporter> importer;
    // Moves only through advance(), however long a test really takes.
    quint64 now = 1000 * Second;
    std::mutex timersMutex;
    // Due time and block, in the order they were asked for.
    QList<std::pair<quint64, std::function<void()>>> timers;
};

TEST_F(QMXJournalAutoImporterTest, entries_dropped_two_seconds_apart_go_in_one_pass_five_seconds_after_the_last)
{
    makeDefaultJournal();
    makeImporter();
    using State = QMXJournalAutoImporter::DispatchState;
    drop(QStringLiteral("AAAA"), QStringLiteral("first"));
    schedule({ QStringLiteral("AAAA") });
    EXPECT_EQ(importer->dispatchState(), State::scheduled);
    for (const QString& id : { QStringLiteral("BBBB"), QStringLiteral("CCCC") }) {
        advance(2);
        drop(id, id.toLower());
        schedule({ id });
        // A change during a wait does not start a second one beside it; the pass is put off
        // instead.
        EXPECT_EQ(importer->dispatchState(), State::deferred);
    }
    // The drops come at 1000, 1002 and 1004 s, so the pass is now due at 1009 s, five seconds
    // after the last.
    EXPECT_EQ(importer->currentQueuedDispatchTime(), now + 5 * Second);
    // To 1008.9 s. The first drop's time, 1005 s, goes by in this step and must not start a pass;
    // the next 0.2 s cross 1009 s.
    advance(4.9);
    EXPECT_EQ(importer->finishedPassCount(), 0) << "no pass within 5 s of the last change";
    EXPECT_EQ(importer->queuedEntryIDs().size(), 3);
    advance(0.2);
    ASSERT_TRUE(waitForPasses(1));
    EXPECT_EQ(
        importedTexts(), (QStringList { QStringLiteral("bbbb"), QStringLiteral("cccc"), QStringLiteral("first") }));
    EXPECT_TRUE(filesIn(watched->entriesFolderURL()).isEmpty());
    EXPECT_TRUE(filesIn(processing->entriesFolderURL()).isEmpty());
    EXPECT_EQ(importer->dispatchState(), State::idle);
    // No leftover wait may start another pass once the queue is empty.
    advance(10);
    EXPECT_EQ(importer->finishedPassCount(), 1) << "one pass";
    EXPECT_EQ(importedTexts().size(), 3) << "each entry imported once";
}

TEST_F(QMXJournalAutoImporterTest, an_entry_that_does_not_parse_is_kept_with_error_names_and_left_alone)
{
    makeDefaultJournal();
    makeImporter();
    // The file is written directly, without saveToJournal(), so its folder has to be there first.
    QDir().mkpath(watched->entriesFolderURL().toLocalFile());
    QFile bad(QMJournalEntryFile::URLForEntryID(QStringLiteral("BAD1"), *watched).toLocalFile());
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("this is no property list");
    bad.close();
    QFile photo(QMJournalEntryFile::photoURLForEntryID(QStringLiteral("BAD1"), *watched).toLocalFile());
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write("\xff\xd8\xff");
    photo.close();
    // Both files are aged, or the pass would take them for files still being written and put them
    // off instead of trying to parse them.
    age(bad.fileName());
    age(photo.fileName());
    // Shares the pass with the bad entry, to show that one failure does not hold up the others.
    drop(QStringLiteral("GOOD"), QStringLiteral("good"));
    schedule({ QStringLiteral("BAD1"), QStringLiteral("GOOD") });
    advance(5.1);
    ASSERT_TRUE(waitForPasses(1));
    EXPECT_EQ(importedTexts(), QStringList { QStringLiteral("good") });
    // The entry and its photo are back in the watched package under ".error" names, so the user's
    // data is kept and the processing package is empty again.
    EXPECT_EQ(filesIn(watched->entriesFolderURL()), QStringList { QStringLiteral("BAD1.qmentry.error") });
    EXPECT_EQ(filesIn(watched->photosFolderURL()), QStringList { QStringLiteral("BAD1.jpg.error") });
    EXPECT_TRUE(filesIn(processing->entriesFolderURL()).isEmpty());
    // Later starts look past it.
    importer->scheduleImportAllCurrentlyInPackage();
    importer->sync([] {});
    // The added ending keeps the file from being queued as an entry; otherwise every start would
    // fail on it again.
    EXPECT_TRUE(importer->queuedEntryIDs().isEmpty());
}

TEST_F(QMXJournalAutoImporterTest, what_a_crashed_pass_left_in_the_processing_package_goes_in_with_the_next_start)
{
    makeDefaultJournal();
    QMJournalEntryFile left;
    left.setUuid(QStringLiteral("LEFT"));
    left.setString(QStringLiteral("left behind"));
    // Written straight into the processing package before the importer exists, as if a pass had
    // moved the entry there and then stopped.
    ASSERT_TRUE(left.saveToJournal(processing).ok());
    // A folder among the entries, to show that the clean-up removes entry files only.
    QDir().mkpath(processing->entriesFolderURL().toLocalFile() + QStringLiteral("/kept"));
    makeImporter();
    importer->scheduleImportAllCurrentlyInPackage();
    importer->sync([] {});
    EXPECT_EQ(importer->dispatchState(), QMXJournalAutoImporter::DispatchState::scheduled)
        << "a pass even with nothing watched";
    advance(5.1);
    ASSERT_TRUE(waitForPasses(1));
    EXPECT_EQ(importedTexts(), QStringList { QStringLiteral("left behind") });
    EXPECT_EQ(filesIn(processing->entriesFolderURL()), QStringList { QStringLiteral("kept") })
        << "folders survive the clean-up";
}

TEST_F(QMXJournalAutoImporterTest, one_entry_changed_twice_before_a_pass_goes_in_once_as_it_last_reads)
{
    makeDefaultJournal();
    makeImporter();
    drop(QStringLiteral("TWICE"), QStringLiteral("draft"));
    schedule({ QStringLiteral("TWICE") });
    advance(1);
    // Saved under the same ID, so it replaces the draft, and this time with a photo.
    drop(QStringLiteral("TWICE"), QStringLiteral("final"), QByteArray("\xff\xd8\xff\xe0", 4));
    age(QMJournalEntryFile::photoURLForEntryID(QStringLiteral("TWICE"), *watched).toLocalFile());
    schedule({ QStringLiteral("TWICE") });
    // The second request adds no second ID. It does move the wait, from 1005 to 1006 s, and the
    // step below ends at 1006.1 s.
    EXPECT_EQ(importer->queuedEntryIDs(), QStringList { QStringLiteral("TWICE") });
    advance(5.1);
    ASSERT_TRUE(waitForPasses(1));
    EXPECT_EQ(importedTexts(), QStringList { QStringLiteral("final") });
    EXPECT_TRUE(filesIn(watched->photosFolderURL()).isEmpty()) << "the photo moved with its entry";
}

TEST_F(QMXJournalAutoImporterTest, an_entry_still_being_written_waits_for_the_next_pass)
{
    makeDefaultJournal();
    makeImporter();
    // Not aged, so its modification time is the present moment.
    drop(QStringLiteral("SLOW"), QStringLiteral("still writing"), {}, false);
    schedule({ QStringLiteral("SLOW") });
    advance(5.1);
    // A pass that had to leave its only entry alone still counts as finished; the file stays where
    // it was and its ID stays queued.
    ASSERT_TRUE(waitForPasses(1));
    EXPECT_TRUE(importedTexts().isEmpty()) << "a file changed within the quiet period is not read";
    EXPECT_EQ(filesIn(watched->entriesFolderURL()), QStringList { QStringLiteral("SLOW.qmentry") });
    EXPECT_EQ(importer->queuedEntryIDs(), QStringList { QStringLiteral("SLOW") });
    age(QMJournalEntryFile::URLForEntryID(QStringLiteral("SLOW"), *watched).toLocalFile());
    // Nothing is scheduled again here: the pass itself has to set the next wait for an ID it put
    // off.
    advance(5.1);
    ASSERT_TRUE(waitForPasses(2));
    EXPECT_EQ(importedTexts(), QStringList { QStringLiteral("still writing") });
}

TEST_F(QMXJournalAutoImporterTest, the_watcher_reports_a_dropped_entry_and_it_is_imported_once)
{
    makeDefaultJournal();
    QMXJournalAutoImporter& watcher = makeImporter();
    // The only test that never calls schedule(): the ID has to come from the watcher.
    watcher.startWatching();
    ASSERT_TRUE(watcher.isWatching());
    // The watcher takes its first look on the main queue.
    for (int i = 0; i < 5; ++i) {
        // Several rounds of both queues, so that the first look is over before the drop and the
        // new file counts as a change.
        platform::DispatchQueue::drainMainQueue();
        QCoreApplication::processEvents();
    }
    drop(QStringLiteral("SEEN"), QStringLiteral("seen by the watcher"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Waiting runs Qt's events but not the dispatch main queue, which is therefore drained
            // at every check.
            platform::DispatchQueue::drainMainQueue();
            return watcher.queuedEntryIDs().contains(QStringLiteral("SEEN"));
        },
        10000))
        << "the change never reached the importer";
    // The test's clock stood still during the real wait for the file event, so 5.1 s from here are
    // enough.
    advance(5.1);
    ASSERT_TRUE(waitForPasses(1));
    EXPECT_EQ(importedTexts(), QStringList { QStringLiteral("seen by the watcher") });
    watcher.stopWatching();
    EXPECT_FALSE(watcher.isWatching());
}

} // namespace autoimportertest
