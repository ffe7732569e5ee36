// On an X server: a journal window with nothing selected shows the journal
// summary with its statistics; the version history of a synced entry opens
// under the entry pane, browses to an older revision and shows it in the
// pane. Screenshots go to docs/screenshots/panes/.

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/EntryDisplay/QMXVersionsPopover.h"
#include "Quillmark/EntryDisplay/QMXVersionsViewModel.h"
#include "Quillmark/EntryDisplay/QMXVersionsViews.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/QMXDetailAreaViewController.h"
#include "Quillmark/JournalWindow/QMXJournalSummaryViewController.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/sync/Sync/VersionHistoryController.h"
#include "core/entities/Templates/QMPrompt.h"

#include "platform/ui/Window.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QLabel>
#include <QSlider>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace versions_summary_window_test {

using journalwindowtest::SharedStore;

const QString screenshotArea = QStringLiteral("panes");

// Fills the store's default journal with three entries and saves them. The summary test expects
// exactly these three in its count, and the journal's sync ID "J1" is the one the history test
// gives its VersionHistoryController. The save is checked with EXPECT_TRUE because ASSERT_TRUE
// cannot be used in a function that returns a value.
QMJournal* makeJournalWithEntries(QMManagedObjectContext& context)
{
    QMJournal* journal = QMJournal::defaultJournalInContext(context);
    journal->setName(QStringLiteral("Travels"));
    journal->setJournalDescription(QStringLiteral("Trips, walks and the odd ferry."));
    journal->setSyncJournalID(QStringLiteral("J1"));
    const char* texts[] = { "# Harbour walk\nThe tide was out and the boats lay on the mud.",
        "# Market morning\nFigs, bread and a long talk about boats.", "# Rain\nStayed in and read by the window." };
    // The entries fall on 3, 9 and 15 June. With steps of six days two more texts would fit (21
    // and 27 June); a sixth would ask for 33 June, which is no valid QDate.
    int day = 3;
    for (const char* text : texts) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(journal);
        entry->setMarkdownText(QString::fromUtf8(text));
        entry->setCreationDate(QDateTime(QDate(2024, 6, day), QTime(8, 15), QTimeZone::utc()), QTimeZone::utc());
        day += 6;
    }
    EXPECT_TRUE(context.save().ok());
    return journal;
}

// Opens the window in its constructor and closes it in its destructor, so a test that leaves early
// through a failed ASSERT still closes it. Declare it after the SharedStore: locals are destroyed
// in reverse order, and the window must go before the store whose journals it shows.
struct JournalWindow {
    JournalWindow()
    {
        // The preferences are shared by the whole process, so a selection left by another test is
        // cleared before the controller applies its defaults.
        QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
        controller.applyDefaults();
        controller.window()->resize(1100, 680);
        controller.showWindow();
    }
    ~JournalWindow()
    {
        controller.setSaveDefaultsOnClose(false);
        controller.close();
    }
    MainWindowController controller { nullptr };
};

TEST(QMXJournalSummaryWindow, nothing_selected_shows_the_journal_and_its_statistics)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    makeJournalWithEntries(store.context());
    QMXPrefs::s().setShouldShowDailyPrompt(true);
    QMPrompt* prompt = QMPrompt::insertInManagedObjectContext(&store.context());
    prompt->setId(QStringLiteral("P1"));
    prompt->setContent(QStringLiteral("What is one small thing that went well this week?"));
    ASSERT_TRUE(store.context().save().ok());
    JournalWindow shown;
    ASSERT_TRUE(showAndActivate(shown.controller.window()));
    QMXDetailAreaViewController* detail = shown.controller.rootViewController()->detailController();
    ASSERT_NE(detail, nullptr);
    // Cleared explicitly, so the test does not depend on what the window selects when it opens.
    detail->selectionManager()->clearAllSelection();
    ASSERT_TRUE(waitUntil([&] { return detail->displayMode() == QMXDetailAreaJournalSummary; }));
    QMXJournalSummaryViewController* summary = detail->journalSummaryViewController();
    // The figures may arrive after the summary itself, so both the unhidden stack and the text "3"
    // are awaited. isHidden() only tells whether the stack itself was hidden, while isVisible()
    // would also need its parents to be on screen.
    ASSERT_TRUE(waitUntil([&] {
        return !summary->journalStatsStackView()->isHidden()
            && summary->statsValueLabel(QMXJournalSummaryRow::entries)->text() == QStringLiteral("3");
    }));
    EXPECT_EQ(summary->journalNameLabel()->text(), QStringLiteral("Travels"));
    // Handed over directly, so the test does not depend on which prompt the program would pick.
    summary->setPrompt(prompt);
    ASSERT_TRUE(waitUntil([&] { return summary->promptStackView()->isVisible(); }));
    // A plain delay before the picture: the condition counts its own calls and turns true on the
    // 31st, so the result says nothing about the window and is ignored.
    int turns = 0;
    waitUntil([&] { return ++turns > 30; });
    const Screenshot shot
        = screenshotOfWindow(shown.controller.window(), screenshotArea, QStringLiteral("journal-summary"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
}

// Three revisions of entry "E1", answered at once.
class ServedRevisions : public RevisionFetchable {
public:
    // The list runs from oldest to newest, one revision a day, and is the same for any entry or
    // journal.
    QMResult<QList<QMWebEntryRevision>> fetchRevisionList(const QString&, const QString&) override
    {
        return QList<QMWebEntryRevision> { { QStringLiteral("r1"), QStringLiteral("2024-06-03T08:15:00.000+0000") },
            { QStringLiteral("r2"), QStringLiteral("2024-06-04T19:40:00.000+0000") },
            { QStringLiteral("r3"), QStringLiteral("2024-06-05T07:05:00.000+0000") } };
    }
    // Builds a reply of two JSON lines, the revision's envelope and then the entry. The doubled
    // backslash leaves the two characters \n in the body, which the JSON parser turns into a line
    // break; a real one would split the second line. Only "r1" carries "First draft", which lets
    // the test recognise it. The date, in milliseconds, is 3 June 2024, 08:15 UTC.
    QMResult<QMWebEntryResponseV2> fetchRevision(const QString&, const QString&, const QString& revisionID) override
    {
        const QByteArray body = revisionID == QLatin1String("r1") ? "# Harbour walk\\nFirst draft: the tide was out."
                                                                  : "# Harbour walk\\nThe tide was out.";
        return QMWebEntryResponseV2::fromReplyData(R"({"revision":{"type":"update","entryId":"E1"}})"
                                                   "\n"
                                                   R"({"id":"E1","body":")"
            + body + R"(","date":1717402500000})");
    }
    QMResult<QMWebEntryResponseV2> restoreEntry(const QString& j, const QString& e, const QString& r) override
    {
        return fetchRevision(j, e, r);
    }
};

// Stands where entries are decrypted, but parses the payload as it comes, because ServedRevisions
// sends plain JSON.
class PlainEntries : public QMSyncFeedEntryDecrypting {
public:
    QMResult<QMWebEntry> decryptedEntry(const QByteArray& payload, bool) override
    {
        return QMWebEntry::fromJSONData(payload);
    }
};

TEST(QMXVersionsWindow, the_history_browses_to_an_older_revision_in_the_entry_pane)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    makeJournalWithEntries(store.context());
    JournalWindow shown;
    ASSERT_TRUE(showAndActivate(shown.controller.window()));
    JournalWindowRootViewController* root = shown.controller.rootViewController();
    QMXEntryDisplayViewController* pane = root->entryDisplayController();
    QMJournal* journal = QMJournal::defaultJournalInContext(store.context());
    // value(0) gives a null pointer for an empty list, which the next line catches; an index
    // operator would not allow that.
    QMEntry* first = journal->entries().value(0);
    ASSERT_NE(first, nullptr);
    root->detailController()->selectionManager()->selectEntries({ first });
    ASSERT_TRUE(waitUntil([&] { return pane->entry() != nullptr; }));
    QMEntry* entry = pane->entry();
    // The ID must match the "E1" that the history controller and the served replies use, and it is
    // saved before the controller is built.
    entry->setUuid(QStringLiteral("E1"));
    ASSERT_TRUE(store.context().save().ok());

    std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
    // The Store takes two bare addresses along with the shared pointer to the model, which keeps
    // the model alive while it is held.
    auto controller = std::make_shared<VersionHistoryController>(QStringLiteral("E1"), QStringLiteral("J1"),
        std::make_shared<ServedRevisions>(),
        VersionHistoryController::Store { &model->coordinator(), &model->mainContext(), model },
        std::make_shared<PlainEntries>());
    auto* popover = new QMXVersionsPopover(controller, pane);
    popover->setBehavior(platform::Popover::Behavior::ApplicationDefined);
    // This callback is what brings a chosen revision into the pane. It holds a bare pointer to the
    // pane, so the popover has to be gone before the window is.
    popover->onDidChangeRevision = [pane](QMEntry* revision) { pane->setEntry(revision); };
    popover->show(QRect(), pane->dateField(), platform::Popover::Edge::Bottom);
    QMXVersionsView* view = popover->versionsView();
    // The slider takes the place of the view's other content only when the revisions are there, so
    // it is not touched earlier.
    ASSERT_TRUE(waitUntil([&] { return view->shownChild() == view->sliderView(); }));
    // Position 1 has to bring up "r1", the oldest revision; the wait below recognises it by its
    // text and by an entry object other than the live one.
    view->sliderView()->slider()->setValue(1);
    ASSERT_TRUE(waitUntil([&] {
        return pane->entry() != entry && pane->entry()->markdownText().contains(QStringLiteral("First draft"));
    }));
    ASSERT_TRUE(waitUntil([&] { return !popover->viewModel()->mustDisplaySpinner(); }));
    ASSERT_TRUE(waitUntil([&] { return view->sliderView()->restoreButton()->isVisible(); }));
    // Let the window server draw what the last change showed.
    int turns = 0;
    waitUntil([&] { return ++turns > 30; });

    // The popover is a window of its own and may reach beyond the journal window, so the picture
    // covers the rectangle around both and is taken from the screen.
    const QRect area = shown.controller.window()->frameGeometry().united(popover->popoverWindow()->frameGeometry());
    const Screenshot shot = saveScreenshot(grabScreenImage(area), screenshotArea, QStringLiteral("version-history"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    // The live entry goes back first, so the pane no longer shows a revision when the popover and
    // what it holds go away.
    pane->setEntry(entry);
    popover->close();
    delete popover;
}

} // namespace versions_summary_window_test
