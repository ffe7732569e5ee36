// Confirming an e-mail change with the token of the server's link, against
// the fake sync server on 127.0.0.1: the request, the stored user that
// follows the answer, and the refusals that store nothing.

#include "QMXKit/Account/QMXEmailChangeConfirmation.h"
#include "QMXKit/Account/tests/LoginWindowTestSupport.h"

#include "core/model/SyncRecords/QMSyncError.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace loginwindowtest;
using platform::uitest::waitUntil;

namespace {

// Works both sides of one call: signIn hands server and client the same token, confirm runs the
// asynchronous request to its end, and the two readers then look at the local store and at the
// server's request log.
class QMXEmailChangeConfirmationTest : public ::testing::Test {
protected:
    void signIn()
    {
        fake.server.addToken("held-token");
        const QMWebAuthToken token { QStringLiteral("U1"), QStringLiteral("held-token"),
            QStringLiteral("ada@example.org") };
        fake.trust(token);
        fake.services->setAuthToken(token);
    }
    std::optional<QMResult<QMWebUser>> confirm(const QString& token)
    {
        // Stays empty until the callback runs, so an empty result means no answer came within the
        // wait. That is why the tests check the optional before they look into it.
        std::optional<QMResult<QMWebUser>> outcome;
        QMXEmailChangeConfirmation::confirm(
            fake.services, token, [&](const QMResult<QMWebUser>& result) { outcome = result; });
        waitUntil([&] { return outcome.has_value(); });
        return outcome;
    }
    QString storedEmail()
    {
        QString email;
        std::unique_ptr<QMManagedObjectContext> reader = fake.store->newPrivateContext();
        // The block has finished when performAndWait returns, so email is already filled in.
        // Without a current user it stays empty.
        reader->performAndWait([&] {
            if (QMUser* user = QMUser::currentUserInContext(*reader))
                email = user->email();
        });
        return email;
    }
    int confirmations()
    {
        int count = 0;
        // The log also holds requests to other paths, so only an exact match of the path counts.
        for (const testsupport::QMFakeRequest& request : fake.server.requests())
            count += request.path == "/api/v2/users/confirm-change-email" ? 1 : 0;
        return count;
    }

    SignInServer fake;
};

} // namespace

TEST_F(QMXEmailChangeConfirmationTest, the_token_is_sent_and_the_answered_account_becomes_the_stored_user)
{
    signIn();
    fake.server.setUser(R"({"id": "U1", "email": "ada.new@example.org"})");
    // The space before and the newline after the token stand for a careless paste: " ch-42\n" has
    // to reach the server as "ch-42".
    const std::optional<QMResult<QMWebUser>> outcome = confirm(QStringLiteral(" ch-42\n"));
    ASSERT_TRUE(outcome && outcome->ok()) << (outcome ? outcome->error().description().toStdString() : "no outcome");
    EXPECT_EQ((*outcome)->email, QStringLiteral("ada.new@example.org"));
    // Takes the newest entry of the log, so the confirmation has to be the last request made by
    // now.
    const testsupport::QMFakeRequest sent = fake.server.requests().last();
    EXPECT_EQ(sent.method, QByteArray("POST"));
    EXPECT_EQ(sent.path, QByteArray("/api/v2/users/confirm-change-email"));
    EXPECT_EQ(nlohmann::json::parse(sent.body.toStdString()), (nlohmann::json { { "token", "ch-42" } }));
    EXPECT_EQ(sent.header("Authorization"), "held-token");
    EXPECT_EQ(storedEmail(), QStringLiteral("ada.new@example.org"));
}

TEST_F(QMXEmailChangeConfirmationTest, refusals_store_nothing)
{
    // Signed out: nothing is sent.
    std::optional<QMResult<QMWebUser>> outcome = confirm(QStringLiteral("ch-1"));
    ASSERT_TRUE(outcome && !outcome->ok());
    EXPECT_TRUE(QMSyncErrorIs(outcome->error(), QMSyncError::notSignedIn));
    EXPECT_EQ(confirmations(), 0);

    // The server refuses the token.
    signIn();
    fake.server.injectFault(
        "/api/v2/users/confirm-change-email", testsupport::QMFakeSyncServer::InjectedFault::serverError);
    outcome = confirm(QStringLiteral("ch-2"));
    ASSERT_TRUE(outcome && !outcome->ok());
    EXPECT_FALSE(outcome->error().localizedDescription().isEmpty());
    // The count runs over the whole test: the signed-out attempt added 0 and this one 1.
    EXPECT_EQ(confirmations(), 1);
    EXPECT_TRUE(storedEmail().isEmpty()) << "no user was written";
}
