// Leaving a shared journal against the fake sync server: the journal and
// its remote record go only once the server has let the user go; a journal
// the user is no member of asks no server at all.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"
#include "core/sync/Sync/Sharing/SharedJournalController.h"
#include "core/sync/Sync/tests/QMFakeSyncServerTestSupport.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <future>

namespace sharedjournalcontroller_test {

using fake_sync_server_test::Device;
using testsupport::QMFakeSyncServer;

// One way of leaving a journal: the first fields describe the local data, refusal and signedIn the
// conditions of the call, and the last three the result. The test builds the data from them, calls
// SharedJournalController::leave once, and compares the server's requests, the reported error and
// the store. userIsParticipant has an effect only together with shared, since participants hang on
// the sharing information.
struct LeaveCase {
    const char* name;
    bool shared; // the journal has sharing information
    bool userIsParticipant; // ... with a participant for the signed-in user
    bool remoteRecord;
    int refusal; // the server's status for the call; 0: it agrees
    bool signedIn;
    bool asksServer;
    bool reportsError;
    // Expected for the remote record too: where the journal goes, its record goes with it.
    bool journalGone;
};

// The names become part of the test names, so they may hold only letters, digits and underscores.
// Asking nobody is not an error: in those two cases the call completes without one and the journal
// stays, while the signed-out case also asks nobody but reports an error.
const LeaveCase kLeaveCases[] = {
    { "left", true, true, true, 0, true, true, false, true },
    { "left_without_a_remote_record", true, true, false, 0, true, true, false, true },
    { "refused_keeps_everything", true, true, true, 403, true, true, true, false },
    { "server_error_keeps_everything", true, true, true, 500, true, true, true, false },
    { "not_shared_asks_nobody", false, false, true, 0, true, false, false, false },
    { "not_a_participant_asks_nobody", true, false, true, 0, true, false, false, false },
    { "signed_out_reports_it", true, true, true, 0, false, false, true, false },
};

// Runs every row of kLeaveCases with a store, a server and a device of its own.
class SharedJournalControllerTest : public ::testing::TestWithParam<LeaveCase> {
protected:
    // Whether the store holds the journal S1 and its remote record, read by
    // a context of its own.
    std::pair<bool, bool> stored()
    {
        std::pair<bool, bool> found;
        std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
        reader->performAndWait([&] {
            found.first = QMJournal::journalWithSyncJournalID(QStringLiteral("S1"), reader.get()) != nullptr;
            // With false a missing record stays missing. The test's set-up passes true instead to
            // have the record made.
            found.second = QMRemoteJournal::journalWithID(QStringLiteral("S1"), *reader, false) != nullptr;
        });
        return found;
    }

    // device is built from server, so server has to be declared before it.
    QMTestStore store;
    QMFakeSyncServer server;
    Device device { server };
};

} // namespace sharedjournalcontroller_test

using namespace sharedjournalcontroller_test;

TEST_P(SharedJournalControllerTest, the_journal_goes_only_when_the_server_lets_the_user_go)
{
    const LeaveCase& c = GetParam();
    // The user ID has to match the participant added below and the S1/me that the server is
    // expected to record.
    crypto_test::signIn(store, QStringLiteral("me"));
    // This context owns the journal object that is handed to leave(), so it has to stay alive
    // until the outcome has arrived.
    std::unique_ptr<QMManagedObjectContext> context = store.newPrivateContext();
    QMJournal* journal = nullptr;
    context->performAndWait([&] {
        journal = QMJournal::journalWithName(QStringLiteral("Family"), *context);
        journal->setSyncJournalID(QStringLiteral("S1"));
        if (c.shared) {
            journal->setJournalType(QMJournalType::shared);
            QMSharedJournalInfo* info = QMSharedJournalInfo::insertInManagedObjectContext(context.get());
            journal->setSharedJournalInfo(info);
            // The owner is added to every shared journal. In not_a_participant_asks_nobody the
            // list is therefore not empty; it just lacks the signed-in user.
            QMParticipant* owner = QMParticipant::insertInManagedObjectContext(context.get());
            owner->setUserID(QStringLiteral("owner"));
            owner->setRole(QStringLiteral("owner"));
            owner->setSharedJournalInfo(info);
            if (c.userIsParticipant) {
                QMParticipant* me = QMParticipant::insertInManagedObjectContext(context.get());
                me->setUserID(QStringLiteral("me"));
                me->setRole(QStringLiteral("participant"));
                me->setSharedJournalInfo(info);
            }
        }
        if (c.remoteRecord)
            QMRemoteJournal::journalWithID(QStringLiteral("S1"), *context, true);
        QMTestStore::save(*context);
    });
    // The failure is tied to the path for leaving S1 as the current user and is used up by one
    // request.
    if (c.refusal)
        server.failNextRequests("/api/shares/S1/participants/me", 1, c.refusal);

    // Carries the result from the completion callback back to the test. The callback must run no
    // more than once, since a second set_value() would throw.
    std::promise<std::optional<QMError>> reported;
    std::future<std::optional<QMError>> outcome = reported.get_future();
    const QMWebSession session = device.session;
    context->performAndWait([&] {
        SharedJournalController::leave(
            *journal, [&reported](std::optional<QMError> error) { reported.set_value(std::move(error)); },
            [&c, session]() -> std::optional<QMWebSession> {
                return c.signedIn ? std::optional(session) : std::nullopt;
            });
    });
    // Two levels of optional: the outer one is empty when no outcome arrived, the inner one when
    // leaving ended without an error. The assertion below checks the outer level.
    const std::optional<std::optional<QMError>> error = fake_sync_server_test::await(outcome);
    ASSERT_TRUE(error);

    EXPECT_EQ(error->has_value(), c.reportsError) << (*error ? (*error)->description().toStdString() : "");
    if (c.refusal && *error) {
        EXPECT_EQ((*error)->code(), c.refusal) << "the server's error comes back unchanged";
    }
    if (!c.signedIn && *error) {
        EXPECT_EQ((*error)->code(), int(QMSyncError::notSignedIn));
    }
    // Looks for requests to any shares path, so a call other than the leave request would also
    // count as asking the server.
    bool asked = false;
    for (const testsupport::QMFakeRequest& request : server.requests())
        asked = asked || request.path.startsWith("/api/shares/");
    EXPECT_EQ(asked, c.asksServer);
    // If the server received nothing about shares, the empty bytes parse to an empty document and
    // so to an empty array. The cases that ask nobody can then be compared in the same way.
    const QJsonArray removed
        = QJsonDocument::fromJson(server.sharesAsReceived().value_or(QByteArray())).object().value("removed").toArray();
    // A refused call reaches the server but must not appear here: with 403 the server was asked
    // and the removed list is still empty.
    EXPECT_EQ(removed, c.asksServer && !c.refusal ? QJsonArray { "S1/me" } : QJsonArray());

    const auto [journalKept, remoteKept] = stored();
    EXPECT_EQ(journalKept, !c.journalGone);
    // Without a remote record at the start none may turn up later, so left_without_a_remote_record
    // expects false for a different reason than left does.
    EXPECT_EQ(remoteKept, c.remoteRecord && !c.journalGone);
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedJournalControllerTest, ::testing::ValuesIn(kLeaveCases),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });
