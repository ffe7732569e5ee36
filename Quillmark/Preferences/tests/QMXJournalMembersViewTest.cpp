// The members of a shared journal in its settings sheet: the list shows
// the store's participants, the owner's Approve and Decline queue the
// answers the sync-request processor carries (a sync pass sends the grant
// to the fake server), approving stays off in a full journal, and a member
// leaves through the sheet.

#include "Quillmark/Preferences/QMXEditJournalViewController.h"
#include "Quillmark/Preferences/QMXJournalMembersView.h"

#include "JournalSettingsTestSupport.h"

#include "core/foundation/Appearance/QMParticipantColors.h"
#include "core/entities/Sharing/QMEntryReaction.h"
#include "core/entities/Sharing/QMPendingParticipant.h"
#include "core/entities/Sharing/tests/SharingTestFixtures.h"
#include "core/sync/Sync/Requests/QMSyncRequest.h"
#include "core/sync/Sync/Sharing/SharedJournalController.h"
#include "core/sync/Sync/tests/QMFakeSyncServerTestSupport.h"
#include "core/sync/Sync/tests/QMSyncRequestsServerFixture.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/entities/Users/QMUserIdentifierCache.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeZone>
#include <QTreeWidget>

namespace journalmembersviewtest {

using journalsettingstest::attachedAlert;
using journalsettingstest::settle;

// Clicks the row of `list` whose first column reads `text`.
void clickRow(QTreeWidget* list, const QString& text)
{
    // findItems() looks in column 0 unless told otherwise, which is the name in both lists of the
    // page. The ASSERT returns from this helper alone, so the calling test runs on after a missing
    // row; callers check the button state or the stored requests next, which shows the row was not
    // chosen.
    const QList<QTreeWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    // visualItemRect() is in the coordinates of the viewport, so the click has to go to the
    // viewport and not to the list itself, whose header and frame would shift the point.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    settle();
}

// The sheet's Members tab, chosen with a click; null when the sheet has none.
QMXJournalMembersView* showMembers(QMXEditJournalViewController& sheet)
{
    // The search starts at the window because the tab widget is found by its object name, not
    // through the controller. A journal that is not shared has no tab widget, which ends in null
    // below.
    auto* tabs = sheet.window()->findChild<QTabWidget*>(QStringLiteral("journalSettingsTabs"));
    // The count and the title are checked before the click so that tab 1 is known to exist and to
    // be the Members page; tabRect(1) of a missing tab would be an empty rectangle and the click
    // would land elsewhere.
    if (!tabs || tabs->count() != 2 || tabs->tabText(1) != QStringLiteral("Members"))
        return nullptr;
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    settle();
    // The view is returned only when the click really brought it to the front. A caller's
    // ASSERT_TRUE(members) therefore covers both that the tab exists and that it can be chosen.
    return tabs->currentWidget() == sheet.membersView() ? sheet.membersView() : nullptr;
}

// Reads one column from the top row down, so comparing the result with a list checks the order and
// the number of rows as well as their texts. A cell without text gives an empty string and still
// counts as a row.
QStringList column(QTreeWidget* list, int index)
{
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts.append(list->topLevelItem(row)->text(index));
    return texts;
}

// Runs the sheet over the local store of the base fixture. The fake server and the device beside
// it are there for leaving a journal, which borrows the device's session; answers to requests stay
// queued in the store, where storedRequests() reads them.
class QMXJournalMembersViewTest : public journalsettingstest::JournalStoreFixture {
protected:
    void TearDown() override
    {
        // The sheet works on contexts of the store and hangs on the parent window, so it has to go
        // before the base fixture tears its own things down.
        sheet.reset();
        JournalStoreFixture::TearDown();
        // The cache is one object for the whole process. Without this the user signed in by
        // family() would still be the current user in the next test.
        QMUserIdentifierCache::shared().setCurrentUserID(std::nullopt);
    }

    // "Family" (S1), shared: Ada (the signed-in user, in the role
    // `myRole`), Ben a member, Cy a removed member; Dee (with a key) and
    // Eve (without) wait to join.
    QMJournal* family(const QString& myRole, qint32 maximum = 10)
    {
        sharingtest::signIn(context(), QStringLiteral("me"));
        // The maximum is the number of places in the journal. With the default of 10 there is room
        // to approve; the test of a full journal passes 2, which Ada and Ben already take up.
        QMJournal* journal = sharingtest::sharedJournal(context(), QStringLiteral("S1"), maximum);
        journal->setName(QStringLiteral("Family"));
        journal->setJournalType(QMJournalType::shared);
        QMParticipant* me = sharingtest::participant(journal, QStringLiteral("me"), myRole, QStringLiteral("Ada"));
        me->setProfileColorName(QStringLiteral("SharedJournalColor5"));
        me->setMemberSince(QDateTime(QDate(2024, 3, 5), QTime(9, 0), QTimeZone::utc()));
        sharingtest::participant(journal, QStringLiteral("u2"), QStringLiteral("participant"), QStringLiteral("Ben"))
            ->setProfileColorName(QStringLiteral("SharedJournalColor8"));
        // Cy gets no profile colour, unlike Ada and Ben, so his row is the one that has to fall
        // back to the default colour. He also gets no entry, which gives the list a row with a
        // zero count.
        sharingtest::participant(journal, QStringLiteral("u3"), QStringLiteral("previous"), QStringLiteral("Cy"));
        // The authors give the Entries column its numbers: E1 is Ada's, E2 and E3 are Ben's, so
        // the rows read 1, 2 and 0.
        sharingtest::entryBy(journal, QStringLiteral("me"), QStringLiteral("E1"));
        sharingtest::entryBy(journal, QStringLiteral("u2"), QStringLiteral("E2"));
        // Ben wrote this entry but Ada and Cy react to it. The Reactions column counts what a
        // member gave, not what he received, so it reads 1 for Ada, 0 for Ben and 1 for Cy.
        // Counting by the author of the entry would give Ben 2.
        QMEntry* liked = sharingtest::entryBy(journal, QStringLiteral("u2"), QStringLiteral("E3"));
        for (const QString& reacting : { QStringLiteral("me"), QStringLiteral("u3") }) {
            QMEntryReaction* reaction = QMEntryReaction::insertInManagedObjectContext(&context());
            reaction->setUserID(reacting);
            reaction->setType(UserReactionType::love);
            reaction->setEntry(liked);
        }
        requester(QStringLiteral("u7"), QStringLiteral("Dee"), QStringLiteral("PEM-7"));
        requester(QStringLiteral("u8"), QStringLiteral("Eve"), QString());
        // Saved here in one go, so that contexts other than context(), such as those of the sheet,
        // find the journal, its members and the requesters.
        QMTestStore::save(context());
        return journal;
    }
    // Inserts a waiting user without saving; the caller saves. The record names its journal by the
    // sync ID S1 and not by a relationship, so it outlives the journal's sharing information and
    // turns up again when the journal is shared anew. An empty key leaves the public key unset.
    void requester(const QString& userID, const QString& name, const QString& key)
    {
        QMPendingParticipant* waiting = QMPendingParticipant::insertInManagedObjectContext(&context());
        waiting->setUserID(userID);
        waiting->setJournalID(QStringLiteral("S1"));
        waiting->setUserName(name);
        if (!key.isEmpty())
            waiting->setUserPublicKey(key);
    }

    // Opens the sheet on `journal`, which must be saved first. The reference is good until `sheet`
    // is reset or opened again. A test that opens a second sheet resets the first one beforehand,
    // because make_unique would build the new controller while the old one is still alive.
    QMXEditJournalViewController& open(QMJournal* journal)
    {
        QMXEditJournalViewController::Environment environment = editEnvironment();
        // Leaving goes through the real controller with the session of the fake server's device,
        // so a refusal by the server travels back through `done` just as the sheet would receive
        // it.
        environment.leaveSharedJournal = [this](QMJournal& left, std::function<void(std::optional<QMError>)> done) {
            SharedJournalController::leave(left, std::move(done), [this] { return std::optional(device.session); });
        };
        sheet = std::make_unique<QMXEditJournalViewController>(environment);
        sheet->setJournal(journal);
        EXPECT_TRUE(
            sheet->beginSheet(&parentWindow, [this](platform::ModalResponse response) { responses.append(response); }));
        settle();
        return *sheet;
    }

    // The stored requests as (kind, metadata), read by a context of their own.
    QList<std::pair<QString, QJsonObject>> storedRequests()
    {
        // performAndWait() returns after the block has run, so capturing `found` by reference is
        // fine. The kind and the metadata are copied out as plain values, since the request
        // objects belong to `reader` and it ends with this function. A fresh context sees saved
        // requests only, which is how the tests tell a saved answer from one still pending in the
        // sheet.
        QList<std::pair<QString, QJsonObject>> found;
        std::unique_ptr<QMManagedObjectContext> reader = store->newPrivateContext();
        reader->performAndWait([&] {
            for (QMSyncRequest* request : QMSyncRequest::fetchRequests(std::nullopt, std::nullopt, *reader))
                found.append({ request->kind(), QJsonDocument::fromJson(request->metadata().toUtf8()).object() });
        });
        return found;
    }

    // Declared before `device`, which is built with it: members are constructed in this order and
    // destroyed in the reverse one, so the server outlives the device.
    testsupport::QMFakeSyncServer server;
    fake_sync_server_test::Device device { server };
    std::unique_ptr<QMXEditJournalViewController> sheet;
    // Filled by the callback given to beginSheet(), so it stays empty for as long as the sheet is
    // open.
    QList<platform::ModalResponse> responses;
};

TEST_F(QMXJournalMembersViewTest, the_list_shows_the_stores_participants_and_a_personal_journal_has_no_members)
{
    QMJournal* journal = family(QStringLiteral("owner"));
    // This journal has a sync ID like the shared one but no sharing information, so the missing
    // Members tab further down cannot be put down to a journal that does not sync.
    QMJournal* personal = makeJournal(QStringLiteral("Notes"), 1, QStringLiteral("S2"));
    QMTestStore::save(context());

    QMXEditJournalViewController& s = open(journal);
    QMXJournalMembersView* members = showMembers(s);
    ASSERT_TRUE(members);
    EXPECT_TRUE(members->isVisibleTo(s.window()));
    QTreeWidget* list = members->participantsList();
    EXPECT_EQ(column(list, QMXJournalMembersView::NameColumn), (QStringList { "Ada", "Ben", "Cy" }))
        << "the owner first";
    EXPECT_EQ(column(list, QMXJournalMembersView::RoleColumn), (QStringList { "Owner", "Member", "Removed Member" }));
    EXPECT_EQ(column(list, QMXJournalMembersView::EntriesColumn), (QStringList { "1", "2", "0" }));
    EXPECT_EQ(column(list, QMXJournalMembersView::ReactionsColumn), (QStringList { "1", "0", "1" }));
    // The expected date comes from the participant's own formatting, so the test does not depend
    // on the locale. The check for 2024 that follows keeps the comparison from passing with two
    // empty strings.
    QMParticipant* ada = journal->sharedJournalInfo()->lookUpParticipant(QStringLiteral("me"));
    EXPECT_EQ(list->topLevelItem(0)->text(QMXJournalMembersView::MemberSinceColumn), ada->memberSinceString());
    EXPECT_TRUE(ada->memberSinceString().contains(QStringLiteral("2024")));
    EXPECT_EQ(list->topLevelItem(1)->text(QMXJournalMembersView::MemberSinceColumn), QString())
        << "Ben's joining date is unknown";
    // Each row's swatch is the member's profile colour.
    const QList<std::pair<int, QString>> swatches
        = { { 0, "SharedJournalColor5" }, { 1, "SharedJournalColor8" }, { 2, defaultParticipantColorName() } };
    for (const auto& [row, name] : swatches) {
        // The colour is taken from the middle of the swatch, away from edges that may be blended
        // with the background. The middle is worked out from the image's own size, since an icon
        // may hand back a pixmap of another size than the 16 by 16 asked for.
        const QImage swatch = list->topLevelItem(row)->icon(0).pixmap(16, 16).toImage();
        EXPECT_EQ(swatch.pixelColor(swatch.width() / 2, swatch.height() / 2).rgb(), participantColor(name)->rgb())
            << name.toStdString();
    }
    EXPECT_EQ(column(members->requestsList(), 0), (QStringList { "Dee", "Eve" }));
    EXPECT_TRUE(members->leaveButton()->isHidden()) << "the owner cannot leave from here";

    // Another participant arriving by sync shows without reopening.
    sharingtest::participant(journal, QStringLiteral("u4"), QStringLiteral("participant"), QStringLiteral("Dan"));
    QMTestStore::save(context());
    settle();
    EXPECT_EQ(column(list, QMXJournalMembersView::NameColumn), (QStringList { "Ada", "Ben", "Cy", "Dan" }));

    s.clickedCancel();
    settle();
    sheet.reset();
    QMXEditJournalViewController& notes = open(personal);
    // The accessor and the widget search are both checked: a page that was built but not handed
    // out by membersView() would still be found in the window.
    EXPECT_EQ(notes.membersView(), nullptr);
    EXPECT_FALSE(notes.window()->findChild<QMXJournalMembersView*>());
    EXPECT_FALSE(notes.window()->findChild<QTabWidget*>()) << "one page, as before";
}

TEST_F(QMXJournalMembersViewTest, approve_and_decline_queue_the_answer_for_that_requester_and_hide_it)
{
    // An approval carries the requester's public key, a refusal just the user and the journal. The
    // whole metadata object is compared below, so a missing or an extra member fails the test. Eve
    // has no key, and declining her has to work without one.
    const struct {
        const char* requester;
        const char* userID;
        bool approve;
        QString kind;
        QJsonObject metadata;
    } cases[] = {
        { "Dee", "u7", true, "pendingParticipantApproval",
            { { "userID", "u7" }, { "journalID", "S1" }, { "publicKey", "PEM-7" } } },
        { "Eve", "u8", false, "pendingParticipantDeletion", { { "userID", "u8" }, { "journalID", "S1" } } },
    };
    QMXEditJournalViewController& s = open(family(QStringLiteral("owner")));
    QMXJournalMembersView* members = showMembers(s);
    ASSERT_TRUE(members);
    EXPECT_FALSE(members->approveButton()->isEnabled()) << "nothing chosen yet";
    EXPECT_FALSE(members->declineButton()->isEnabled());
    EXPECT_TRUE(members->fullNote()->isHidden());
    // Nothing sends the requests in this test, so they pile up: one after Dee is approved, two
    // after Eve is declined. The macro evaluates ++queued once, so the count moves by one for each
    // case.
    int queued = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requester);
        clickRow(members->requestsList(), QString::fromLatin1(c.requester));
        QPushButton* button = c.approve ? members->approveButton() : members->declineButton();
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        const QList<std::pair<QString, QJsonObject>> requests = storedRequests();
        ASSERT_EQ(requests.size(), ++queued) << "saved at once, without the sheet's Update";
        EXPECT_TRUE(requests.contains(std::pair(c.kind, c.metadata)));
        // Answering does not delete the waiting user. The record stays in the store, marked as
        // processing, while its row leaves the list at once; the two checks below hold both halves
        // together.
        QMPendingParticipant* waiting
            = QMPendingParticipant::pendingParticipant(QString::fromLatin1(c.userID), QStringLiteral("S1"), context());
        ASSERT_TRUE(waiting);
        EXPECT_TRUE(waiting->isProcessingValue());
        EXPECT_TRUE(members->requestsList()->findItems(QString::fromLatin1(c.requester), Qt::MatchExactly).isEmpty());
    }
    EXPECT_EQ(members->requestsList()->topLevelItemCount(), 0);
}

TEST_F(QMXJournalMembersViewTest, the_chosen_request_stays_chosen_when_sync_brings_another)
{
    QMXEditJournalViewController& s = open(family(QStringLiteral("owner")));
    QMXJournalMembersView* members = showMembers(s);
    ASSERT_TRUE(members);
    clickRow(members->requestsList(), QStringLiteral("Eve"));
    // Abe sorts before the others, so Eve moves from row 1 to row 2. A page that remembered the
    // row number would now have Dee chosen, and Decline would turn away the wrong user; the ID u8
    // in the stored request rules that out.
    requester(QStringLiteral("u9"), QStringLiteral("Abe"), QStringLiteral("PEM-9"));
    QMTestStore::save(context());
    settle();
    EXPECT_EQ(column(members->requestsList(), 0), (QStringList { "Abe", "Dee", "Eve" }));
    ASSERT_TRUE(members->requestsList()->currentItem());
    EXPECT_EQ(members->requestsList()->currentItem()->text(0), QStringLiteral("Eve"));
    QTest::mouseClick(members->declineButton(), Qt::LeftButton);
    settle();
    const QList<std::pair<QString, QJsonObject>> requests = storedRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().second.value("userID").toString(), QStringLiteral("u8")) << "the one the user chose";
}

TEST_F(QMXJournalMembersViewTest, a_journal_no_longer_shared_greys_the_page_until_it_is_shared_again)
{
    QMJournal* journal = family(QStringLiteral("owner"));
    QMXEditJournalViewController& s = open(journal);
    QMXJournalMembersView* members = showMembers(s);
    ASSERT_TRUE(members);
    // Deleting the sharing information is what makes the journal personal again while the sheet is
    // open. Dee and Eve are still in the store at this point, so their list is empty because the
    // journal is not shared, not because they are gone.
    context().deleteObject(journal->sharedJournalInfo());
    QMTestStore::save(context());
    settle();
    EXPECT_FALSE(members->isEnabled());
    EXPECT_EQ(members->participantsList()->topLevelItemCount(), 0);
    EXPECT_EQ(members->requestsList()->topLevelItemCount(), 0);

    // New sharing information replaces the deleted one, and Ada alone is added to it. The members
    // list must therefore show one row, without Ben and Cy from before, while the requesters, tied
    // to the journal by its ID, come back unaided.
    QMSharedJournalInfo* info = QMSharedJournalInfo::insertInManagedObjectContext(&context());
    info->setMaxParticipantsValue(10);
    journal->setSharedJournalInfo(info);
    sharingtest::participant(journal, QStringLiteral("me"), QStringLiteral("owner"), QStringLiteral("Ada"));
    QMTestStore::save(context());
    settle();
    EXPECT_TRUE(members->isEnabled());
    EXPECT_EQ(column(members->participantsList(), QMXJournalMembersView::NameColumn), QStringList { "Ada" });
    EXPECT_EQ(column(members->requestsList(), 0), (QStringList { "Dee", "Eve" }));
}

TEST_F(QMXJournalMembersViewTest, tab_walks_the_page_as_it_reads)
{
    QMXEditJournalViewController& s = open(family(QStringLiteral("owner")));
    QMXJournalMembersView* members = showMembers(s);
    ASSERT_TRUE(members);
    // A request has to be chosen first: Approve and Decline are disabled without one, and Tab
    // passes over disabled widgets.
    clickRow(members->requestsList(), QStringLiteral("Dee"));
    // QApplication::focusWidget() reports the focus of the active window, so the sheet has to be
    // active before the walk begins.
    s.window()->activateWindow();
    members->participantsList()->setFocus(Qt::TabFocusReason);
    settle();
    const QList<QWidget*> expected = { members->requestsList(), members->declineButton(), members->approveButton() };
    for (QWidget* next : expected) {
        // The key goes to the widget that has the focus now, not to the one expected, so each step
        // starts where the last one really ended. Decline comes before Approve in this order.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        EXPECT_EQ(QApplication::focusWidget(), next)
            << next->objectName().toStdString() << " got "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    }
}

TEST_F(QMXJournalMembersViewTest, a_full_journal_keeps_approve_off_and_says_why)
{
    // Ada and Ben are active; Cy, removed, does not count.
    for (const qint32 maximum : { 2, 3 }) {
        SCOPED_TRACE(maximum);
        QMXEditJournalViewController& s = open(family(QStringLiteral("owner"), maximum));
        QMXJournalMembersView* members = showMembers(s);
        ASSERT_TRUE(members);
        clickRow(members->requestsList(), QStringLiteral("Dee"));
        // Two members are active, so a maximum of 2 leaves no place and a maximum of 3 leaves one.
        // If Cy were counted, 3 would be full as well and the second round would fail.
        const bool full = maximum == 2;
        EXPECT_EQ(members->approveButton()->isEnabled(), !full);
        EXPECT_TRUE(members->declineButton()->isEnabled()) << "declining is always possible";
        EXPECT_EQ(members->fullNote()->isHidden(), !full);
        // Clicked in both rounds on purpose. A disabled button ignores the click, so the full
        // journal must end with no stored request, while the other one ends with exactly one.
        QTest::mouseClick(members->approveButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(storedRequests().size(), full ? 0 : 1);
        s.clickedCancel();
        settle();
        sheet.reset();
        // family() inserts the same users and the same journal ID each time, so the next round
        // needs an empty store. The sheet is gone by now, as its contexts belong to the store
        // being replaced.
        store = std::make_unique<QMTestStore>();
    }
}

TEST_F(QMXJournalMembersViewTest, a_member_leaves_through_the_sheet_only_when_the_server_agrees)
{
    // The refusal first: the server keeps what it removed.
    for (const int refusal : { 403, 0 }) {
        SCOPED_TRACE(refusal);
        server.clearRequests();
        QMJournal* journal = family(QStringLiteral("participant"));
        // The last argument asks for the record to be made when there is none. With it in place,
        // `remoteKept` below can tell a record that was removed from one that never existed.
        QMRemoteJournal::journalWithID(QStringLiteral("S1"), context(), true);
        QMTestStore::save(context());
        // One request is to fail, with HTTP status 403 for a refusal by the server. In the second
        // round the value is 0, no failure is set up, and the same steps have to succeed.
        if (refusal)
            server.failNextRequests("/api/shares/S1/participants/me", 1, refusal);
        // Closing the sheet at the end of the first round may add a response of its own, and the
        // wait below would take it for the end of this round.
        responses.clear();
        QMXEditJournalViewController& s = open(journal);
        QMXJournalMembersView* members = showMembers(s);
        ASSERT_TRUE(members);
        EXPECT_TRUE(members->requestsList()->isHidden()) << "only the owner answers requests";
        EXPECT_TRUE(members->approveButton()->isHidden());
        ASSERT_FALSE(members->leaveButton()->isHidden());

        QTest::mouseClick(members->leaveButton(), Qt::LeftButton);
        platform::Alert* confirmation = attachedAlert(s.window());
        ASSERT_TRUE(confirmation);
        EXPECT_EQ(confirmation->messageText(), QStringLiteral("Leave “Family”?"));
        QTest::mouseClick(confirmation->buttons().at(0), Qt::LeftButton);
        // The request runs in the background and ends in one of two ways: the sheet closes and
        // adds a response, or the error label appears. Waiting for either lets both rounds share
        // this code, and a failed request does not use up the 30 seconds.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                settle();
                return !responses.isEmpty() || !members->errorLabel()->isHidden();
            },
            30000));

        // Read through a new context, so the answer is what was saved and not what context() still
        // holds in memory. The results leave the block as booleans because the objects belong to
        // the reader.
        std::unique_ptr<QMManagedObjectContext> reader = store->newPrivateContext();
        bool journalKept = false;
        bool remoteKept = false;
        reader->performAndWait([&] {
            journalKept = QMJournal::journalWithSyncJournalID(QStringLiteral("S1"), reader.get()) != nullptr;
            remoteKept = QMRemoteJournal::journalWithID(QStringLiteral("S1"), *reader, false) != nullptr;
        });
        // When the server has received no shares there is no value, and the empty bytes parse to
        // an empty array. The refused round can then check for emptiness without a case of its
        // own.
        const QJsonArray removed = QJsonDocument::fromJson(server.sharesAsReceived().value_or(QByteArray()))
                                       .object()
                                       .value("removed")
                                       .toArray();
        if (!refusal) {
            // The entry joins the journal's ID and the user's ID, so this also shows that the user
            // who left was the signed-in one.
            EXPECT_EQ(removed, QJsonArray { "S1/me" });
            EXPECT_EQ(responses, QList<platform::ModalResponse> { platform::ModalResponseAbort }) << "the sheet closes";
            EXPECT_FALSE(journalKept);
            EXPECT_FALSE(remoteKept);
        } else {
            // A refusal must leave everything as it was: the sheet open, the journal and its
            // remote record stored, and the button ready for another attempt. Removing the local
            // copies before the server's answer would break this.
            EXPECT_TRUE(removed.isEmpty());
            EXPECT_TRUE(responses.isEmpty()) << "the sheet stays with the reason";
            EXPECT_TRUE(members->errorLabel()->text().startsWith(QStringLiteral("The journal could not be left: ")))
                << members->errorLabel()->text().toStdString();
            EXPECT_TRUE(members->leaveButton()->isEnabled()) << "the user may try again";
            EXPECT_TRUE(journalKept);
            EXPECT_TRUE(remoteKept);
            s.clickedCancel();
            settle();
        }
        sheet.reset();
        store = std::make_unique<QMTestStore>();
    }
}

// The owner's device with its engine against the fake server: the approval
// the sheet queues goes out with the next sync pass.
class QMXJournalMembersSyncTest : public sync_requests_server_test::QMSyncRequestsServerFixture {
protected:
    void TearDown() override
    {
        // The sheet uses the device's store through the contexts made in its environment, so it
        // goes first, and the events it leaves behind are handled before the fixture takes the
        // device down.
        sheet.reset();
        settle();
        QMSyncRequestsServerFixture::TearDown();
    }

    // Declared before `sheet`, so that it is destroyed after it.
    platform::Window parentWindow;
    std::unique_ptr<QMXEditJournalViewController> sheet;
};

TEST_F(QMXJournalMembersSyncTest, an_approval_from_the_sheet_reaches_the_server_as_a_grant_with_the_next_pass)
{
    using sync_requests_server_test::Requester;
    const QString journalID = syncedEncryptedJournal(QStringLiteral("Family"));
    ASSERT_FALSE(journalID.isEmpty());
    // The server lists the journal as shared by this user, with one user
    // waiting whose key the invitation binds.
    const QByteArray invitationKey = *randomBytesOfLength(32);
    // The same key is used twice for the requester below and once more for the expected
    // fingerprint at the end, so it is kept here in one variable.
    const QByteArray pem = *crypto_test::newPair()->publicKeyPEMData();
    const QString owner = engine_device_test::kDeviceUserID;
    // The values are raw JSON text, not strings to be quoted by the server. That is why the
    // owner's ID below brings its own quotation marks while `true` and `10` do without.
    ASSERT_TRUE(server.setJournalMember(journalID, "is_shared", "true"));
    ASSERT_TRUE(server.setJournalMember(journalID, "owner_id", "\"" + owner.toUtf8() + "\""));
    ASSERT_TRUE(server.setJournalMember(journalID, "max_participants", "10"));
    ASSERT_TRUE(server.setJournalMember(journalID, "participants",
        QJsonDocument(QJsonArray { QJsonObject { { "id", owner }, { "role", "owner" }, { "name", "Ada" } } })
            .toJson(QJsonDocument::Compact)));
    ASSERT_TRUE(server.setJournalMember(journalID, "invite_list",
        sync_requests_server_test::pendingApprovals(
            { Requester { "U2", pem, pem, invitationKey } }, journalID, invitationKey, *userKey)));
    // The pull brings the members and the request into the store.
    device->syncUntilQuiet();
    // The engine may still be saving when the sync has gone quiet. Reading before its changes are
    // stored would find the journal without its members or the request.
    ASSERT_TRUE(engine_device_test::Device::waitUntil([this] { return !device->engineHasUnsavedChanges(); }));
    // main() may hold the journal as it was before the pull. Refreshing drops those values, so the
    // next read fetches what the engine has saved.
    main().refreshAllObjects();
    QMJournal* journal = QMJournal::journalWithSyncJournalID(journalID, &main());
    ASSERT_TRUE(journal);
    ASSERT_TRUE(journal->sharedJournalInfo()) << "the pull made the journal shared";

    parentWindow.resize(700, 600);
    parentWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parentWindow));
    QMXEditJournalViewController::Environment environment;
    // The sheet's contexts sit on the coordinator of the device's own store. That is the link this
    // test depends on: an approval saved by the sheet is then in the store from which the engine
    // takes its requests.
    environment.makeContext = [this]() -> std::unique_ptr<platform::ManagedObjectContext> {
        auto made = std::make_unique<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::MainQueue);
        made->setPersistentStoreCoordinator(&device->store.coordinator());
        return made;
    };
    environment.mainContext = [this]() -> platform::ManagedObjectContext* { return &main(); };
    environment.masterKeyAvailable = [] { return true; };
    environment.journalCounts = [](QMJournal*, std::function<void(quint64, quint64)> report) { report(0, 0); };
    sheet = std::make_unique<QMXEditJournalViewController>(environment);
    sheet->setJournal(journal);
    ASSERT_TRUE(sheet->beginSheet(&parentWindow, {}));
    settle();
    QMXJournalMembersView* members = showMembers(*sheet);
    ASSERT_TRUE(members);
    EXPECT_EQ(column(members->participantsList(), QMXJournalMembersView::RoleColumn), QStringList { "Owner" });
    clickRow(members->requestsList(), QStringLiteral("U2"));
    ASSERT_TRUE(members->approveButton()->isEnabled());
    QTest::mouseClick(members->approveButton(), Qt::LeftButton);
    settle();

    // Runs the processing until no stored request is left, so the approval has been dealt with
    // before the server's data is read.
    ASSERT_TRUE(processUntil(0)) << storedRequests() << " requests left";
    // The grants are filed by journal and then by user: grants, journal ID, user ID, grant. A
    // missing level gives an empty object, so a grant that never arrived shows up as an empty list
    // of keys below.
    const QJsonObject grants = sync_requests_server_test::jsonObject(server.sharesAsReceived())
                                   .value("grants")
                                   .toObject()
                                   .value(journalID)
                                   .toObject();
    ASSERT_EQ(grants.keys(), QStringList { "U2" });
    const QJsonObject grant = grants.value("U2").toObject().value("grant").toObject();
    // The fingerprint is worked out from the key the requester sent, so the grant is shown to have
    // been made for that key and not merely filed under the right user.
    EXPECT_EQ(grant.value("user_fingerprint").toString(),
        RSACryptor::initWithPublicKeyString(QString::fromUtf8(pem))->keyFingerprint());
    EXPECT_EQ(storedProcessing("U2", journalID), std::nullopt) << "the approved requester is no longer pending";
}

} // namespace journalmembersviewtest
