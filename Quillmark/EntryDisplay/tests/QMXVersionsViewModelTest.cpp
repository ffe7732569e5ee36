// The version-history popover's model and views over a revision source
// whose answers the test releases one by one, in any order.

#include "Quillmark/EntryDisplay/QMXVersionsPopover.h"
#include "Quillmark/EntryDisplay/QMXVersionsViewModel.h"
#include "Quillmark/EntryDisplay/QMXVersionsViews.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/sync/Sync/VersionHistoryController.h"

#include "platform/ui/ViewController.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/TextFit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

#include <condition_variable>
#include <cmath>
#include <map>
#include <mutex>

namespace versions_model_test {

// Builds a reply of two JSON objects parted by a line break: first the revision's description,
// then the entry itself. The body goes in without escaping, so callers must pass text that needs
// none. Its entry id is the one the fixture gives the live entry.
QByteArray revisionReply(const QByteArray& body)
{
    return R"({"revision":{"type":"update","entryId":"E1"}})"
           "\n"
           R"({"id":"E1","body":")"
        + body + R"(","date":1700000000000})";
}

// Answers each request when the test releases its revision (or at once
// for revisions released beforehand).
class GatedRevisions : public RevisionFetchable {
public:
    // Handed out at once and without the lock, so a test sets it before it starts a load.
    QMResult<QList<QMWebEntryRevision>> list = QList<QMWebEntryRevision> {};

    QMResult<QList<QMWebEntryRevision>> fetchRevisionList(const QString&, const QString&) override { return list; }
    // Notes the request, then blocks the calling thread until the revision is released. The wait
    // gives up the mutex, so other requests and release() can go on meanwhile. A released answer
    // stays in the map, so asking again returns at once. It must not run on the test's own thread,
    // which would then never get to release anything.
    QMResult<QMWebEntryResponseV2> fetchRevision(const QString&, const QString&, const QString& revisionID) override
    {
        std::unique_lock lock(m_mutex);
        ++m_asked[revisionID];
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_released.count(revisionID) > 0; });
        return m_released.at(revisionID);
    }
    // Restores wait at the same gate under a prefixed key, so a test can release the restore of rA
    // as "restore:rA" while the plain load of rA is still held back.
    QMResult<QMWebEntryResponseV2> restoreEntry(const QString&, const QString&, const QString& revisionID) override
    {
        return fetchRevision(QString(), QString(), QStringLiteral("restore:") + revisionID);
    }

    // May come before or after the request; a second release for the same revision replaces the
    // first answer.
    void release(const QString& revisionID, QMResult<QMWebEntryResponseV2> reply)
    {
        std::lock_guard lock(m_mutex);
        m_released.insert_or_assign(revisionID, std::move(reply));
        m_changed.notify_all();
    }
    void release(const QString& revisionID, const QByteArray& body)
    {
        release(revisionID, QMWebEntryResponseV2::fromReplyData(revisionReply(body)));
    }
    // Counts requests that have reached the source, so a value of 1 tells a test that the load is
    // really under way and not merely scheduled.
    int asked(const QString& revisionID)
    {
        std::lock_guard lock(m_mutex);
        return m_asked[revisionID];
    }
    // Lets blocked requests go with an error so that their threads can end. Answers already
    // released are kept.
    void releaseEverything()
    {
        std::lock_guard lock(m_mutex);
        for (auto& [id, count] : m_asked) {
            if (!m_released.count(id))
                m_released.insert_or_assign(id, QMError::fromRecord(QStringLiteral("Test"), 1));
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<QString, int> m_asked;
    std::map<QString, QMResult<QMWebEntryResponseV2>> m_released;
};

// Reads plain entry JSON.
class PlainDecryptor : public QMSyncFeedEntryDecrypting {
public:
    // The test's payloads are plain JSON, so decrypting comes down to parsing, and the flag makes
    // no difference.
    QMResult<QMWebEntry> decryptedEntry(const QByteArray& payload, bool) override
    {
        return QMWebEntry::fromJSONData(payload);
    }
};

// Runs the main thread's events until the condition holds, as answers reach the model through
// them; merely sleeping would never see a change. It returns false after 20 seconds, so callers
// wrap it in an assertion.
bool versionsWaitUntil(const std::function<bool()>& done)
{
    QElapsedTimer limit; // a safety net for a broken model, not a timing check
    limit.start();
    while (!done()) {
        if (limit.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QMWebEntryRevision revision(const char* id, const char* date)
{
    return { QString::fromLatin1(id), QString::fromLatin1(date) };
}

class QMXVersionsViewModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        // "J1" here and "E1" below must match the ids given to the controller, or a restore could
        // not find the live entry.
        journal->setSyncJournalID(QStringLiteral("J1"));
        live = QMEntry::insertInManagedObjectContext(&store.mainContext());
        live->setUuid(QStringLiteral("E1"));
        live->setJournal(journal);
        live->setRichTextJSON(QString(), QStringLiteral("live"));
        QMTestStore::save(store.mainContext());
        // The list is out of order on purpose, and rA and rB share one time, so the sort has a tie
        // to keep in its given order.
        revisions->list = QList<QMWebEntryRevision> { revision("r3", "2024-01-03T10:00:00.000+0000"),
            revision("r1", "2024-01-01T10:00:00.000+0000"), revision("rA", "2024-01-02T10:00:00.000+0000"),
            revision("rB", "2024-01-02T10:00:00.000+0000") };
        controller = std::make_shared<VersionHistoryController>(QStringLiteral("E1"), QStringLiteral("J1"), revisions,
            VersionHistoryController::Store { &store.coordinator(), &store.mainContext(), {} },
            std::make_shared<PlainDecryptor>());
        // The hook gets an empty function, so nothing further is set off when it is called.
        controller->setSyncNow([] {});
        model = std::make_unique<QMXVersionsViewModel>(controller);
        // Keeps the text of each revision shown, in order, so a test can tell both what was shown
        // and how often.
        model->onDidChangeRevision = [this](QMEntry* entry) { shown.append(entry->markdownText()); };
        model->onDidRestoreRevision = [this] { ++restored; };
    }
    void TearDown() override
    {
        // Every task holds the controller until its answer reached the
        // main thread; the store must outlive them.
        revisions->releaseEverything();
        model.reset();
        // A count of 1 means that only the fixture still holds the controller: the model has let
        // go of it and no task is left.
        EXPECT_TRUE(versionsWaitUntil([&] { return controller.use_count() == 1; }));
    }

    // A failed ASSERT in a helper leaves only the helper, so the calling test would run on with
    // the list not loaded.
    void loadList()
    {
        model->loadRevisions();
        ASSERT_TRUE(versionsWaitUntil([&] { return !model->mustFetchRevisions(); }));
    }

    // Members are destroyed in reverse order, so the store, declared first, goes last, after the
    // model and the controller that use it.
    QMTestStore store;
    QMEntry* live = nullptr;
    std::shared_ptr<GatedRevisions> revisions = std::make_shared<GatedRevisions>();
    std::shared_ptr<VersionHistoryController> controller;
    std::unique_ptr<QMXVersionsViewModel> model;
    QStringList shown;
    int restored = 0;
};

TEST_F(QMXVersionsViewModelTest, the_list_sorts_stably_and_stands_on_the_newest_without_loading_it)
{
    // Before the list has arrived there is no position to stand on, and NaN says so.
    EXPECT_TRUE(std::isnan(model->indexOfSelectedRevision()));
    EXPECT_TRUE(model->mustFetchRevisions());
    loadList();
    QStringList order;
    for (const QMWebEntryRevision& r : model->revisions())
        order.append(r.id);
    // From r3, r1, rA, rB the sort makes r1, rA, rB, r3, oldest first, with rA still ahead of rB.
    EXPECT_EQ(order, (QStringList { "r1", "rA", "rB", "r3" }));
    // Positions count from 1, so the newest of four revisions is at 4, not 3.
    EXPECT_EQ(model->indexOfSelectedRevision(), 4.0);
    EXPECT_EQ(model->selectedRevision()->id, QStringLiteral("r3"));
    EXPECT_TRUE(model->isRestoreDisabled());
    EXPECT_FALSE(model->mustDisplaySpinner());
    EXPECT_FALSE(model->lastKnownError());
    // Standing on the newest revision must not fetch it; a load starts when a position is set.
    EXPECT_EQ(revisions->asked(QStringLiteral("r3")), 0);
}

TEST_F(QMXVersionsViewModelTest, short_or_failed_lists_show_their_text_instead_of_the_slider)
{
    const struct {
        const char* label;
        QMResult<QList<QMWebEntryRevision>> list = QList<QMWebEntryRevision> {};
        const char* text;
    } cases[] = {
        { "none", QList<QMWebEntryRevision> {}, "No history available" },
        { "one", QList<QMWebEntryRevision> { revision("r1", "2024-01-01T10:00:00.000+0000") }, "No history available" },
        { "failed", QMError::fromRecord(QStringLiteral("Test"), 500), "Error while loading Revisions" },
    };
    for (const auto& c : cases) {
        revisions->list = c.list;
        // Each case needs a new model, as the fixture's would keep what an earlier list left in
        // it. The view is built before the load so that its spinner can be seen first.
        QMXVersionsViewModel caseModel(controller);
        QMXVersionsView view(&caseModel);
        EXPECT_EQ(view.shownChild(), view.spinnerView()) << c.label;
        caseModel.loadRevisions();
        ASSERT_TRUE(versionsWaitUntil([&] { return !caseModel.mustFetchRevisions(); })) << c.label;
        // An empty list and a list of one are successful replies, yet they are reported through
        // the same field as a failure, and the view takes its placeholder text from there.
        ASSERT_TRUE(caseModel.lastKnownError()) << c.label;
        EXPECT_EQ(*caseModel.lastKnownError(), QString::fromLatin1(c.text)) << c.label;
        EXPECT_EQ(view.shownChild(), view.placeholderView()) << c.label;
        EXPECT_EQ(view.placeholderView()->text(), QString::fromLatin1(c.text)) << c.label;
    }
}

TEST_F(QMXVersionsViewModelTest, a_stale_load_is_dropped_so_the_pane_shows_what_restore_restores)
{
    loadList();
    model->setIndexOfSelectedRevision(1); // r1, answered late
    // Waiting until r1 has been asked for makes sure that its request is blocked at the gate
    // before rA is chosen. Otherwise there might be no late answer to drop.
    ASSERT_TRUE(versionsWaitUntil([&] { return revisions->asked(QStringLiteral("r1")) == 1; }));
    model->setIndexOfSelectedRevision(2); // rA
    ASSERT_TRUE(versionsWaitUntil([&] { return revisions->asked(QStringLiteral("rA")) == 1; }));
    EXPECT_TRUE(model->mustDisplaySpinner());
    EXPECT_TRUE(model->isRestoreDisabled());

    revisions->release(QStringLiteral("rA"), QByteArray("text A"));
    // The spinner must stop on rA's answer alone, although r1 is still unanswered.
    ASSERT_TRUE(versionsWaitUntil([&] { return !model->mustDisplaySpinner(); }));
    revisions->release(QStringLiteral("r1"), QByteArray("text 1"));
    // The late answer for r1 comes back and is dropped.
    model->setIndexOfSelectedRevision(2); // the same position loads once more, from the cache
    ASSERT_TRUE(versionsWaitUntil([&] { return shown.size() == 2; }));
    // Had r1's late answer been taken, "text 1" would stand in this list. Choosing the same
    // position again does show the revision a second time.
    EXPECT_EQ(shown, (QStringList { "text A", "text A" }));
    EXPECT_EQ(model->selectedRevision()->id, QStringLiteral("rA"));
    EXPECT_FALSE(model->isRestoreDisabled());
    // Looking at old revisions must leave the live entry's text as it was.
    EXPECT_EQ(live->markdownText(), QStringLiteral("live"));
}

TEST_F(QMXVersionsViewModelTest, a_failed_load_or_restore_stops_the_spinner_and_says_so)
{
    loadList();
    VersionsSliderView slider(model.get());
    model->setIndexOfSelectedRevision(1);
    // The position is set first, so the load is already wanted when its failure arrives; the gate
    // itself would take either order.
    revisions->release(QStringLiteral("r1"), QMError::fromRecord(QStringLiteral("Test"), 14));
    ASSERT_TRUE(versionsWaitUntil([&] { return !model->mustDisplaySpinner(); }));
    EXPECT_TRUE(model->operationError());
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(slider.errorLabel()->isHidden());
    // A failed load does not block restoring, since the revision is still selected and a restore
    // is a request of its own.
    EXPECT_TRUE(slider.restoreButton()->isEnabled());

    model->restoreSelectedRevision();
    EXPECT_TRUE(model->mustDisplaySpinner());
    EXPECT_FALSE(model->operationError()); // cleared when the next attempt starts
    // Only the restore key is released here, so the spinner stops because of the restore's failure
    // and not the earlier load's.
    revisions->release(QStringLiteral("restore:r1"), QMError::fromRecord(QStringLiteral("Test"), 500));
    ASSERT_TRUE(versionsWaitUntil([&] { return !model->mustDisplaySpinner(); }));
    EXPECT_TRUE(model->operationError());
    // A failed restore must neither report success nor touch the live entry.
    EXPECT_EQ(restored, 0);
    EXPECT_EQ(live->markdownText(), QStringLiteral("live"));
}

TEST_F(QMXVersionsViewModelTest, a_restore_writes_the_live_entry_and_drops_loads_under_way)
{
    loadList();
    model->setIndexOfSelectedRevision(2); // rA, still loading when Restore is pressed
    ASSERT_TRUE(versionsWaitUntil([&] { return revisions->asked(QStringLiteral("rA")) == 1; }));
    model->restoreSelectedRevision();
    // The load of rA stays blocked while its restore is answered, so the restore has to finish
    // without waiting for the load.
    revisions->release(QStringLiteral("restore:rA"), QByteArray("restored A"));
    ASSERT_TRUE(versionsWaitUntil([&] { return restored == 1; }));
    EXPECT_FALSE(model->mustDisplaySpinner());
    EXPECT_EQ(live->markdownText(), QStringLiteral("restored A"));
    // The load's answer is let out only now, after the restore. Of the two holders of the
    // controller waited for below, one is the fixture and the other the model; a third would be
    // the task still running.
    revisions->release(QStringLiteral("rA"), QByteArray("text A"));
    // Once the late load's task is done (it holds the controller), nothing
    // was shown.
    ASSERT_TRUE(versionsWaitUntil([&] { return controller.use_count() == 2; }));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(QMXVersionsViewModelTest, the_slider_view_follows_the_model)
{
    loadList();
    VersionsSliderView slider(model.get());
    EXPECT_EQ(slider.slider()->minimum(), 1);
    EXPECT_EQ(slider.slider()->maximum(), 4);
    EXPECT_EQ(slider.slider()->value(), 4);
    // The view opens on the newest revision, and there restoring is not offered.
    EXPECT_FALSE(slider.restoreButton()->isEnabled());
    EXPECT_TRUE(slider.versionLabel()->text().contains(QStringLiteral("2024")))
        << slider.versionLabel()->text().toStdString();

    // setValue sends the same change signal as a drag, so this goes the other way round: the
    // slider moves the model, which then starts the load and the spinner.
    slider.slider()->setValue(1); // the user drags to the oldest
    EXPECT_EQ(model->indexOfSelectedRevision(), 1.0);
    EXPECT_TRUE(slider.indicator()->isSpinning());
    revisions->release(QStringLiteral("r1"), QByteArray("text 1"));
    ASSERT_TRUE(versionsWaitUntil([&] { return !model->mustDisplaySpinner(); }));
    EXPECT_FALSE(slider.indicator()->isSpinning());
    EXPECT_TRUE(slider.restoreButton()->isEnabled());
    EXPECT_EQ(shown, QStringList { "text 1" });
}

// The history's size follows the desktop's font, so at a large font the
// revision's date and the buttons keep their whole texts.
TEST_F(QMXVersionsViewModelTest, at_a_large_font_the_history_keeps_its_texts_whole)
{
    // The font has to be in force before the view is built, as the view takes its size from it.
    const platform::uitest::DesktopLookScope largeFont({ "large-font", false, 16, 1 });
    // Built on a model that has no list yet, so the view must also adapt when the slider replaces
    // the spinner.
    QMXVersionsView view(model.get());
    loadList();
    view.show();
    ASSERT_TRUE(versionsWaitUntil([&] { return view.shownChild() == view.sliderView(); }));
    // Comparing with an empty list makes a failure print the texts that were cut.
    EXPECT_EQ(platform::uitest::cutTextsIn(&view), QStringList());
    // The busy bar beside the date grows with the texts.
    const QProgressBar* busy = view.findChild<QProgressBar*>();
    ASSERT_TRUE(busy);
    EXPECT_GT(busy->height(), 8);
    EXPECT_GT(busy->width(), 48);
    const platform::uitest::Screenshot shot = platform::uitest::screenshotOfWindow(
        &view, QStringLiteral("panes"), QStringLiteral("version-history-large-font"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
}

TEST(QMXVersionsPopover, a_popover_that_is_gone_drops_its_callbacks)
{
    auto revisions = std::make_shared<GatedRevisions>();
    revisions->list = QList<QMWebEntryRevision> {};
    QMTestStore store;
    auto controller = std::make_shared<VersionHistoryController>(QStringLiteral("E1"), QStringLiteral("J1"), revisions,
        VersionHistoryController::Store { &store.coordinator(), &store.mainContext(), {} },
        std::make_shared<PlainDecryptor>());
    int calls = 0;
    // A plain pointer, as the test itself decides when the popover dies.
    auto* popover = new QMXVersionsPopover(controller);
    ASSERT_NE(popover->versionsView(), nullptr);
    EXPECT_EQ(popover->versionsView()->size(), QSize(340, 90));
    popover->onDidRestoreRevision = [&] { ++calls; };
    // The callback is copied out because the view model goes away with the popover, and calling
    // its member afterwards would read freed memory. The copy plays the part of a restore that
    // finishes late.
    const std::function<void()> forward = popover->viewModel()->onDidRestoreRevision;
    forward(); // passed on while the popover lives
    EXPECT_EQ(calls, 1);
    delete popover;
    // With the popover gone the copied callback has to notice that and do nothing, so the count
    // stays at 1.
    forward();
    EXPECT_EQ(calls, 1);
}

} // namespace versions_model_test
