// The Journals pane: drops reordering and renumbering journals, hidden journals keeping their
// place.
#include "Quillmark/Preferences/QMXPrefsJournalsViewController.h"

#include "Quillmark/Preferences/QMXDeleteJournalConfirmationAlert.h"
#include "Quillmark/Preferences/QMXPrefsSelectiveSyncViewController.h"

#include "JournalSettingsTestSupport.h"

#include "QMXKit/Account/QMXEncryptionKeyScreens.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/entities/Users/QMUser.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace journalsettingstest {

// Keeps the order of `journals`, so comparing the names checks the order too.
QStringList namesOf(const QList<QMJournal*>& journals)
{
    QStringList names;
    for (QMJournal* journal : journals)
        names.append(journal->name());
    return names;
}

// Builds the Journals pane or the selective sync sheet over the base fixture's store, with the
// outside world replaced by the fields below. The environments read those fields when they are
// called, not when they are made, so a test can change `masterKey` under an open pane.
class QMXPrefsJournalsTest : public JournalStoreFixture {
protected:
    void TearDown() override
    {
        // Both controllers work on contexts of the store and use the parent window, so they go
        // before the base fixture's teardown.
        selective.reset();
        pane.reset();
        JournalStoreFixture::TearDown();
    }
    // Builds the pane over what is saved in the store at this moment; journals must be saved
    // before the call. Tests that build several panes reset the old one first, since the new one
    // is constructed before the assignment lets go of the old.
    QMXPrefsJournalsViewController& makePane()
    {
        QMXPrefsJournalsViewController::Environment environment;
        environment.makeContext = [this] { return makeContext(); };
        environment.syncEnabled = [this] { return syncEnabled; };
        environment.masterKeyAvailable = [this] { return masterKey; };
        // The screens are not opened, just noted in `shown`. The different words for showing a key
        // and asking for one let a test tell which way the button went.
        environment.showEncryptionKey = [this](QWidget*) { shown.append(QStringLiteral("key")); };
        environment.showEncryptionKeyImportPrompt = [this](QWidget*) { shown.append(QStringLiteral("key entry")); };
        environment.openJournalWindow
            = [this](QMJournal* journal, QWidget*) { shown.append(QStringLiteral("window ") + journal->name()); };
        environment.editSheet = editEnvironment();
        environment.selectiveSyncSheet = selectiveEnvironment();
        pane = std::make_unique<QMXPrefsJournalsViewController>(environment);
        // The pane has to be in parentWindow, because the tests look there for the questions it
        // asks.
        parentWindow.setCentralWidget(pane->view());
        settle();
        return *pane;
    }
    QMXPrefsSelectiveSyncViewController::Environment selectiveEnvironment()
    {
        QMXPrefsSelectiveSyncViewController::Environment environment;
        environment.makeContext = [this] { return makeContext(); };
        // Both counts are looked up by the journal's name. A name that is not in the table gives
        // 0, so a test sets up just the journals that have something waiting.
        environment.dirtyEntryCount = [this](QMJournal* journal, platform::ManagedObjectContext&) {
            return qsizetype(dirtyEntries.value(journal->name()));
        };
        environment.mediaNeedingUpload = [this](QMJournal* journal, platform::ManagedObjectContext&) {
            return mediaWaiting.value(journal->name());
        };
        return environment;
    }
    QMXPrefsSelectiveSyncViewController& openSelective()
    {
        selective = std::make_unique<QMXPrefsSelectiveSyncViewController>(selectiveEnvironment());
        EXPECT_TRUE(selective->beginSheet(&parentWindow, {}));
        settle();
        return *selective;
    }
    // A journal counts as uploaded when a remote record carries its sync ID, so `journal` must
    // have one. Nothing is saved here; the caller saves.
    void markUploaded(QMJournal* journal)
    {
        QMRemoteJournal* remote = QMRemoteJournal::insertInManagedObjectContext(&context());
        remote->setJournalID(journal->syncJournalID());
    }
    // Inserts an entry that is otherwise empty, without saving it. It is there to be counted.
    QMEntry* addEntry(QMJournal* journal)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setJournal(journal);
        return entry;
    }

    std::unique_ptr<QMXPrefsJournalsViewController> pane;
    std::unique_ptr<QMXPrefsSelectiveSyncViewController> selective;
    bool syncEnabled = true;
    QStringList shown;
    QHash<QString, int> dirtyEntries;
    QHash<QString, int> mediaWaiting;
};

TEST_F(QMXPrefsJournalsTest, a_drop_moves_the_journal_between_rows_and_renumbers_every_syncing_journal)
{
    // `dropRow` is the gap a drop falls into, counted before the dragged row is taken out, so with
    // four rows it runs from 0 to 4.
    struct Case {
        int from;
        int dropRow;
        QStringList order;
    };
    // Moving A from row 0 to gap 3 puts it between C and D; once A is taken out, that is index 2.
    // Gaps 1 and 2 both touch row 1, so B stays where it is in either case. Gap 4 lies after the
    // last row and puts C at the end.
    const QList<Case> cases {
        { 0, 3, { QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("D") } },
        { 3, 0, { QStringLiteral("D"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") } },
        { 1, 1, { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D") } },
        { 1, 2, { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D") } },
        { 2, 4, { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("C") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " to drop row " << c.dropRow);
        // Each case starts from its own store, as the journals of the case before would otherwise
        // be listed as well. The pane on the old store was reset at the end of the last round.
        store = std::make_unique<QMTestStore>();
        // Spaced orders: every drop renumbers them from 0.
        for (int index = 0; index < 4; ++index)
            makeJournal(QString(QChar(u'A' + index)), 10 * (index + 1));
        QMTestStore::save(context());
        QMXPrefsJournalsViewController& p = makePane();
        ASSERT_EQ(namesOf(p.journals()),
            (QStringList { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D") }));
        // The row is named by the URI a drag would carry, so this also checks that the pane finds
        // the journal again from its URI. A drop that changes nothing is still accepted.
        ASSERT_TRUE(p.acceptDrop(p.draggedURIForRow(c.from), c.dropRow));
        settle();
        EXPECT_EQ(namesOf(p.journals()), c.order);
        // The names in the pane could be right in memory alone, so the order is read again from
        // the store. The numbers must run 0, 1, 2, 3 in place of 10, 20, 30, 40, even in the two
        // cases where no journal moved.
        const QList<QMJournal*> stored = storedJournals();
        EXPECT_EQ(namesOf(stored), c.order) << "the order is saved";
        for (int index = 0; index < stored.size(); ++index)
            EXPECT_EQ(stored.at(index)->sortOrderValue(), index);
        pane.reset();
    }
}

TEST_F(QMXPrefsJournalsTest, a_hidden_journal_keeps_its_place_when_the_visible_ones_are_reordered)
{
    makeJournal(QStringLiteral("A"), 0);
    makeJournal(QStringLiteral("Hidden"), 1)->setHiddenValue(true);
    makeJournal(QStringLiteral("B"), 2);
    makeJournal(QStringLiteral("C"), 3);
    QMTestStore::save(context());
    QMXPrefsJournalsViewController& p = makePane();
    ASSERT_EQ(namesOf(p.journals()), (QStringList { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }));
    // Rows count the visible journals, so row 2 is C although its order is 3. The visible ones
    // become C, A, B and fill the places 0, 2 and 3, while Hidden keeps place 1. Numbering the
    // visible journals alone would have moved it.
    ASSERT_TRUE(p.acceptDrop(p.draggedURIForRow(2), 0));
    settle();
    EXPECT_EQ(namesOf(storedJournals()),
        (QStringList { QStringLiteral("C"), QStringLiteral("Hidden"), QStringLiteral("A"), QStringLiteral("B") }));
}

TEST_F(QMXPrefsJournalsTest, drops_from_elsewhere_or_of_unknown_journals_are_refused)
{
    makeJournal(QStringLiteral("A"), 0);
    QMTestStore::save(context());
    QMXPrefsJournalsViewController& p = makePane();
    // Stands for any other widget of the program. Qt reports a null source for a drag that comes
    // from another application, which is why null is tried as well.
    QWidget elsewhere;
    EXPECT_TRUE(p.validateDrop(p.tableView()));
    EXPECT_FALSE(p.validateDrop(&elsewhere));
    EXPECT_FALSE(p.validateDrop(nullptr));
    // An empty URI and one that names no journal in this store must both be turned down, and
    // without the pane failing on the lookup.
    EXPECT_FALSE(p.acceptDrop(QUrl(), 0));
    EXPECT_FALSE(p.acceptDrop(QUrl(QStringLiteral("x-store://elsewhere/Journal/p99")), 0));
}

TEST_F(QMXPrefsJournalsTest, the_status_line_counts_the_syncing_journals_or_says_sync_is_off)
{
    makeJournal(QStringLiteral("A"), 0);
    makeJournal(QStringLiteral("B"), 1);
    // Hidden journals count towards the total but not towards those that sync, which makes it 2 of
    // 3.
    makeJournal(QStringLiteral("C"), 2)->setHiddenValue(true);
    QMTestStore::save(context());
    for (const bool sync : { true, false }) {
        SCOPED_TRACE(sync ? "sync on" : "sync off");
        // Set before the pane is made, because the pane reads it while it fills in the status
        // line.
        syncEnabled = sync;
        QMXPrefsJournalsViewController& p = makePane();
        EXPECT_EQ(p.visibleJournalCountTF()->text(),
            sync ? QStringLiteral("Syncing 2 of 3 journals.") : QStringLiteral("Sync is currently disabled."));
        EXPECT_EQ(p.selectiveSyncButton()->isHidden(), !sync);
        pane.reset();
    }
}

TEST_F(QMXPrefsJournalsTest, the_list_is_as_tall_as_its_rows_up_to_a_limit)
{
    // With no journals the height is 0 and not that of one empty row.
    QMXPrefsJournalsViewController& empty = makePane();
    EXPECT_EQ(empty.dynamicHeight(), 0);
    pane.reset();
    makeJournal(QStringLiteral("A"), 0);
    makeJournal(QStringLiteral("B"), 1);
    QMTestStore::save(context());
    QMXPrefsJournalsViewController& two = makePane();
    // Measured against the table's own row height, so the test holds for other fonts and styles;
    // the least height of a row is checked apart from it.
    EXPECT_EQ(two.dynamicHeight(), 2 * two.tableView()->sizeHintForRow(0));
    EXPECT_GE(two.tableView()->sizeHintForRow(0), 36);
    pane.reset();
    for (int index = 0; index < 30; ++index)
        makeJournal(QStringLiteral("Journal %1").arg(index), 2 + index);
    QMTestStore::save(context());
    // There are 32 journals now. At 36 or more for a row they would need at least 1152, and the
    // list stops at its limit instead.
    EXPECT_EQ(makePane().dynamicHeight(), QMXPrefsJournalsViewController::MaximumListHeight);
}

TEST_F(QMXPrefsJournalsTest, the_key_button_shows_the_key_or_asks_for_it_and_follows_an_import)
{
    struct Case {
        bool key;
        bool encryptedJournal;
        bool userKey;
        bool shown;
        QString title;
        QString click;
    };
    // With the key at hand the button shows it, whatever the rest says. Without the key it asks
    // for one, but just when there is an encrypted journal and the user has a key to enter; the
    // last two cases each lack one of the two and leave the button hidden.
    const QList<Case> cases {
        { true, false, false, true, QStringLiteral("Show Encryption Key"), QStringLiteral("key") },
        { false, true, true, true, QStringLiteral("Enter Encryption Key"), QStringLiteral("key entry") },
        { false, true, false, false, QStringLiteral("Enter Encryption Key"), {} },
        { false, false, true, false, QStringLiteral("Enter Encryption Key"), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString() + (c.shown ? " shown" : " hidden"));
        store = std::make_unique<QMTestStore>();
        makeJournal(QStringLiteral("A"), 0)->setWantsEncryptionValue(c.encryptedJournal);
        QMUser* user = QMUser::insertInManagedObjectContext(&context());
        user->setUserID(QStringLiteral("42"));
        // The fingerprint is what tells the pane that this user has a key somewhere, even when it
        // is not on this device.
        if (c.userKey)
            user->setUserKeyFingerprint(QStringLiteral("ab12"));
        QMTestStore::save(context());
        masterKey = c.key;
        shown.clear();
        QMXPrefsJournalsViewController& p = makePane();
        EXPECT_EQ(!p.showEncryptionKeyButton()->isHidden(), c.shown);
        EXPECT_EQ(p.showEncryptionKeyButton()->text(), c.title);
        if (c.shown) {
            p.clickedShowEncryptionKey();
            EXPECT_EQ(shown, QStringList { c.click });
        }
        // A key imported elsewhere changes the button at once.
        masterKey = true;
        // Changing the field tells the pane nothing; the notification makes it ask again. In the
        // cases where the button was hidden it has to appear as well as change its title.
        platform::NotificationCenter::defaultCenter().post(QMXImportedMasterKeyNotification);
        settle();
        EXPECT_FALSE(p.showEncryptionKeyButton()->isHidden());
        EXPECT_EQ(p.showEncryptionKeyButton()->text(), QStringLiteral("Show Encryption Key"));
        pane.reset();
    }
}

TEST_F(QMXPrefsJournalsTest, a_journal_made_or_changed_in_the_sheet_reaches_the_list)
{
    makeJournal(QStringLiteral("Journal"), 0);
    QMTestStore::save(context());
    QMXPrefsJournalsViewController& p = makePane();
    p.createNewJournal();
    settle();
    ASSERT_TRUE(p.editSheet());
    QMXEditJournalViewController* sheet = p.editSheet();
    // isInserted() is true for an object that has not been saved yet, which tells a new journal
    // from the existing one opened for editing.
    EXPECT_TRUE(sheet->journal()->isInserted()) << "with no selection the sheet makes a new journal";
    sheet->journalNameField()->setText(QStringLiteral("Travel"));
    sheet->clickedCreateJournal();
    settle();
    EXPECT_EQ(namesOf(p.journals()), (QStringList { QStringLiteral("Journal"), QStringLiteral("Travel") }));

    p.selectJournal(p.journals().at(1));
    ASSERT_EQ(p.selectedJournal(), p.journals().at(1));
    EXPECT_TRUE(p.interactionTableViewDidDoubleClickRowAtIndex(*p.tableView(), 1));
    settle();
    ASSERT_TRUE(p.editSheet());
    // The sheet may hold the journal in a context of its own, where the same record is a different
    // object. The object IDs are therefore compared, not the pointers.
    EXPECT_EQ(p.editSheet()->journal()->objectID(), p.journals().at(1)->objectID()) << "the selected journal is edited";
    p.editSheet()->journalNameField()->setText(QStringLiteral("Trips"));
    p.editSheet()->clickedCreateJournal();
    settle();
    EXPECT_EQ(namesOf(p.journals()), (QStringList { QStringLiteral("Journal"), QStringLiteral("Trips") }));
}

TEST_F(QMXPrefsJournalsTest, removing_an_empty_journal_deletes_it_at_once_and_a_full_one_after_the_question)
{
    QMJournal* empty = makeJournal(QStringLiteral("Empty"), 0);
    QMJournal* travel = makeJournal(QStringLiteral("Travel"), 1);
    // The 12 entries are the number the question has to name; they also make Travel the journal
    // that is not deleted without asking.
    for (int index = 0; index < 12; ++index)
        addEntry(travel);
    makeJournal(QStringLiteral("Home"), 2);
    QMTemplate* trips = QMTemplate::createUserCreatedTemplateWithOrder(context());
    trips->setTitle(QStringLiteral("Trips"));
    trips->setJournal(travel);
    QMTestStore::save(context());
    Q_UNUSED(empty);
    QMXPrefsJournalsViewController& p = makePane();

    p.selectJournal(p.journals().at(0));
    p.removeJournalAction();
    EXPECT_FALSE(attachedAlert(&parentWindow)) << "no question for a journal without entries";
    // The deletion saves on a queue of its own; the list follows its save.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        settle();
        return p.journals().size() == 2;
    }));
    EXPECT_EQ(namesOf(p.journals()), (QStringList { QStringLiteral("Travel"), QStringLiteral("Home") }));

    // Travel has moved up to row 0 now that Empty is gone, and the pane's journals are asked for
    // again because the earlier list is out of date.
    p.selectJournal(p.journals().at(0));
    p.removeJournalAction();
    platform::Alert* question = attachedAlert(&parentWindow);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->messageText(), QStringLiteral("Are you sure you want to delete 12 entries in 'Travel'?"));
    EXPECT_EQ(question->informativeText(), QStringLiteral("This operation cannot be undone."));
    // Return would press a default button, and here that must not delete 12 entries; the same
    // alert has to be still open afterwards. Escape is the key that closes it, leaving both
    // journals in the list.
    QTest::keyClick(question, Qt::Key_Return);
    EXPECT_EQ(attachedAlert(&parentWindow), question) << "Return does not delete";
    QTest::keyClick(question, Qt::Key_Escape);
    EXPECT_FALSE(attachedAlert(&parentWindow));
    EXPECT_EQ(namesOf(p.journals()), (QStringList { QStringLiteral("Travel"), QStringLiteral("Home") }));

    // The journal is not selected again, so this also needs the selection to have survived the
    // cancelled question.
    p.removeJournalAction();
    question = attachedAlert(&parentWindow);
    ASSERT_TRUE(question);
    question->buttons().first()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        settle();
        return p.journals().size() == 1;
    }));
    EXPECT_EQ(namesOf(p.journals()), (QStringList { QStringLiteral("Home") }));
    EXPECT_EQ(namesOf(storedJournals()), (QStringList { QStringLiteral("Home") }));
    // The deletion was saved through another context, so the template in context() could still
    // point to the deleted journal. Refreshing makes the lookup below read the stored state. The
    // template itself has to survive and just lose its journal.
    context().refreshAllObjects();
    QMTemplate* stored = QMTemplate::templateWith(trips->uuid(), context());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->journal(), nullptr) << "the template no longer names the deleted journal";
}

TEST_F(QMXPrefsJournalsTest, the_confirmation_reports_whether_the_journal_went)
{
    QMJournal* travel = makeJournal(QStringLiteral("Travel"), 0);
    addEntry(travel);
    QMJournal* empty = makeJournal(QStringLiteral("Empty"), 1);
    QMTestStore::save(context());
    // Takes one entry for each alert: true when the journal was deleted, false when the user
    // backed out.
    QList<bool> outcomes;
    (new QMXDeleteJournalConfirmationAlert(empty))->presentConfirmationInWindow(&parentWindow, [&](bool deleted) {
        outcomes.append(deleted);
    });
    // The empty journal is deleted without a question, but its report comes later. Waiting for it
    // here fixes the order of the outcomes before the second alert can add its own.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        settle();
        return outcomes.size() == 1;
    }));
    auto* alert = new QMXDeleteJournalConfirmationAlert(travel);
    alert->presentConfirmationInWindow(&parentWindow, [&](bool deleted) { outcomes.append(deleted); });
    platform::Alert* question = attachedAlert(&parentWindow);
    ASSERT_EQ(question, alert);
    EXPECT_EQ(question->buttons().first()->text(), QStringLiteral("Delete Journal"));
    // The second button backs out, so the report is false and comes without a deletion to wait
    // for.
    question->endSheet(platform::AlertSecondButtonReturn);
    settle();
    EXPECT_EQ(outcomes, (QList<bool> { true, false }));
}

TEST_F(QMXPrefsJournalsTest, sync_one_hides_all_but_the_first_journal_and_sync_all_shows_them_again)
{
    // The order is taken from the letter's code, 65, 66 and 67, which keeps A first; A is the
    // journal that Sync One leaves visible.
    for (const QString& name : { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") })
        makeJournal(name, int(name.at(0).unicode()), QStringLiteral("SYNC-") + name);
    QMTestStore::save(context());
    // Three entries of B are still waiting, and none of the journals is marked as uploaded.
    // Clicking a single box would be refused for either reason, but Sync One hides the journal all
    // the same.
    dirtyEntries[QStringLiteral("B")] = 3;
    QMXPrefsSelectiveSyncViewController& s = openSelective();
    ASSERT_EQ(s.journals().size(), 3);
    EXPECT_EQ(s.syncAllButton()->text(), QStringLiteral("Sync One"));
    s.syncAllButton()->click();
    settle();
    // The button names what the next click does, so it changes as soon as journals are hidden and
    // changes back once all are shown.
    EXPECT_EQ(s.syncAllButton()->text(), QStringLiteral("Sync All"));
    QList<bool> checked;
    for (int row = 0; row < 3; ++row)
        checked.append(s.cellAtRow(row)->checkbox()->isChecked());
    EXPECT_EQ(checked, (QList<bool> { true, false, false })) << "even a journal with uploads waiting";
    s.syncAllButton()->click();
    settle();
    EXPECT_EQ(s.syncAllButton()->text(), QStringLiteral("Sync One"));
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(s.cellAtRow(row)->checkbox()->isChecked());
}

TEST_F(QMXPrefsJournalsTest, a_journal_is_hidden_by_its_box_only_when_all_of_it_is_on_the_server)
{
    struct Case {
        const char* name;
        bool uploaded;
        int entries;
        int media;
        bool otherVisible;
        QString refusal;
    };
    // Some cases meet two refusals at once and so fix their order. The first journal is both not
    // uploaded and the last visible one, and the upload is named; the second has 2 entries and 1
    // attachment waiting, and the entries are named.
    const QList<Case> cases {
        { "never uploaded, even when last", false, 0, 0, false, QStringLiteral("Journal has not been uploaded.") },
        { "entries uploading", true, 2, 1, true,
            QStringLiteral(
                "2 entry(s) in this journal are currently uploading. Please try again once sync finishes.") },
        { "attachments uploading", true, 0, 1, true,
            QStringLiteral(
                "1 attachment(s) in this journal are currently uploading. Please try again once sync finishes.") },
        { "last visible", true, 0, 0, false, QStringLiteral("You must have at least one visible journal.") },
        { "allowed", true, 0, 0, true, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store = std::make_unique<QMTestStore>();
        QMJournal* travel = makeJournal(QStringLiteral("Travel"), 0, QStringLiteral("SYNC-TRAVEL"));
        QMJournal* home = makeJournal(QStringLiteral("Home"), 1, QStringLiteral("SYNC-HOME"));
        // Hiding Home leaves Travel as the one visible journal, which is what the "last visible"
        // case needs.
        home->setHiddenValue(!c.otherVisible);
        if (c.uploaded)
            markUploaded(travel);
        QMTestStore::save(context());
        // Assigning a whole table drops the counts of the case before, which would otherwise cause
        // a refusal here.
        dirtyEntries = { { QStringLiteral("Travel"), c.entries } };
        mediaWaiting = { { QStringLiteral("Travel"), c.media } };
        QMXPrefsSelectiveSyncViewController& s = openSelective();
        ASSERT_EQ(s.journals().first()->name(), QStringLiteral("Travel"));
        QCheckBox* box = s.cellAtRow(0)->checkbox();
        // The click itself takes the tick off the box before the sheet decides. A refusal
        // therefore has to put the tick back, and the checks after the alert look at the box as
        // well as at the journal.
        QTest::mouseClick(box, Qt::LeftButton);
        platform::Alert* alert = attachedAlert(s.window());
        if (c.refusal.isEmpty()) {
            EXPECT_FALSE(alert);
            EXPECT_TRUE(s.journals().first()->hiddenValue());
            EXPECT_FALSE(s.cellAtRow(0)->checkbox()->isChecked());
        } else {
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->messageText(), QStringLiteral("Can't hide Travel."));
            EXPECT_EQ(alert->informativeText(), c.refusal);
            // The refusal has to be dismissed before the sheet is looked at again, since it is
            // attached to the sheet's window.
            alert->endSheet(platform::AlertFirstButtonReturn);
            settle();
            EXPECT_FALSE(s.journals().first()->hiddenValue());
            EXPECT_TRUE(s.cellAtRow(0)->checkbox()->isChecked());
        }
        selective.reset();
    }
}

TEST_F(QMXPrefsJournalsTest, nothing_of_the_selective_sync_sheet_is_stored_before_update)
{
    makeJournal(QStringLiteral("A"), 0, QStringLiteral("SYNC-A"));
    makeJournal(QStringLiteral("B"), 1, QStringLiteral("SYNC-B"))->setHiddenValue(true);
    QMTestStore::save(context());
    // Cancel comes first on purpose: it must leave the store untouched, so the update round starts
    // from the same state without a new store.
    for (const bool update : { false, true }) {
        SCOPED_TRACE(update ? "update" : "cancel");
        QMXPrefsSelectiveSyncViewController& s = openSelective();
        QTest::mouseClick(s.cellAtRow(1)->checkbox(), Qt::LeftButton);
        EXPECT_FALSE(s.journals().at(1)->hiddenValue()) << "showing a journal always succeeds";
        if (update)
            s.updateButton()->click();
        else
            s.cancelButton()->click();
        settle();
        selective.reset();
        // Read from the store, not from the sheet, where B was visible in both rounds. After
        // Cancel it is still hidden; after Update it is not.
        EXPECT_EQ(storedJournals().at(1)->hiddenValue(), !update);
    }
}

} // namespace journalsettingstest
