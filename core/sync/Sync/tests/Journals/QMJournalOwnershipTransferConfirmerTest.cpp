// Taking over a journal offered to the signed-in user: signed only for a
// previous owner's key the trust walk counts, otherwise left for the user.

#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/Encryption/KeyStore/P12Handler.h"
#include "core/sync/Encryption/KeyStore/QMKeyIdentity.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/sync/Encryption/tests/QMTestKeyPairs.h"
#include "core/entities/Users/QMUserIdentifierCache.h"
#include "core/sync/Sync/Journals/QMJournalOwnershipTransferConfirmer.h"
#include "core/sync/Sync/tests/Journals/JournalSyncTestSupport.h"
#include "core/entities/Users/QMUser.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using journal_sync_test::SyncFixture;
using testsupport::QMFakeReply;

namespace qmjournalownershiptransferconfirmer_test {

// Hands out the same pair for whichever ID is asked, so a test decides through one field whether
// the user holds a key. The case without a user key leaves the field as constructed.
class OneKeyManager : public CryptoKeyManager {
public:
    KeyPair pair;
    KeyPair keyPairFor(const QString&) override { return pair; }
};

std::shared_ptr<CryptoKeyPair> newKeyPair()
{
    // release() gives up the test helper's hold on the key, so the CryptoKeyPair built here is
    // what carries it from now on.
    return std::make_shared<CryptoKeyPair>(encryption_test::freshKeyPair().release());
}

struct TransferCase {
    const char* name;
    bool userKeyHeld;
    bool ownerKeyTrusted;
    bool expectSigned; // otherwise nothing is sent and the user is asked
    bool realWalk = false; // the journal-key checker decides
};

const TransferCase kTransferCases[] = {
    { "trusted_owner_key_is_signed", true, true, true },
    { "untrusted_owner_key_waits_for_the_user", true, false, false },
    { "no_user_key_waits_for_the_user", false, true, false },
    // Without an invitation the walk counts only the user's own key.
    { "walk_without_invitation_waits_for_the_user", true, true, false, true },
};

// The current user ID sits in a process-wide cache, so it is set before each case and cleared
// afterwards; otherwise "me" would still be the current user for later tests in the same run.
class QMJournalOwnershipTransferTable : public ::testing::TestWithParam<TransferCase> {
protected:
    void SetUp() override { QMUserIdentifierCache::shared().setCurrentUserID(QStringLiteral("me")); }
    void TearDown() override { QMUserIdentifierCache::shared().setCurrentUserID(std::nullopt); }
};

} // namespace qmjournalownershiptransferconfirmer_test

using namespace qmjournalownershiptransferconfirmer_test;

TEST_P(QMJournalOwnershipTransferTable, signs_only_what_the_walk_counts)
{
    const TransferCase& c = GetParam();
    SyncFixture f;
    // A reply is queued even for the cases that expect no traffic; there the request count has to
    // stay at 0 although an answer would be ready.
    f.server.enqueue(QMFakeReply::empty(200));
    auto keys = std::make_shared<OneKeyManager>();
    if (c.userKeyHeld)
        keys->pair = newKeyPair();
    // Only the public half of this second, unrelated pair is kept. It differs from the user's own
    // key, which is why a walk that counts just the user's key refuses it.
    const QString ownerKey = QString::fromLatin1(*newKeyPair()->publicKeyPEMData());

    QMJournalOwnershipTransferConfirmer confirmer(f.session, keys);
    QString trustedAsked;
    // The real walk case keeps the confirmer's own trust check. Its ownerKeyTrusted value is then
    // never read, because only this replacement looks at it.
    if (!c.realWalk)
        confirmer.setKeyTrust(
            [&](const QMWebJournal&, const QString& userID, const std::shared_ptr<CryptoKeyPair>&, const QString& key) {
                trustedAsked = userID;
                // Comparing the key text as well means a trusted case passes only if the confirmer
                // asks about exactly the PEM stored on the owner participant, not about the user's
                // key.
                return c.ownerKeyTrusted && key == ownerKey;
            });
    QStringList awaiting;
    confirmer.setAwaitingConfirmation([&](const QString& id) { awaiting.append(id); });

    f.onContext([&] {
        QMUser* user = QMUser::insertInManagedObjectContext(f.context.get());
        user->setUserID(QStringLiteral("me"));
        QMJournal* journal = QMJournal::journalWithName(QStringLiteral("Shared"), *f.context);
        journal->setSyncJournalID(QStringLiteral("S1"));
        journal_sync_test::offerJournalToNextOwner(*journal, ownerKey, QStringLiteral("me"));
        // The web journal passed along is empty, so the ID "S1" expected below can only come from
        // the stored journal. The call runs on the context's queue because it reads managed
        // objects.
        confirmer.offerIfPending(*journal, QMWebJournal());
    });

    if (!c.expectSigned) {
        // Comparing the whole list checks that the user is asked exactly once, and for this
        // journal.
        EXPECT_EQ(awaiting, QStringList { QStringLiteral("S1") });
        EXPECT_EQ(f.server.requestCount(), 0);
        return;
    }
    EXPECT_EQ(trustedAsked, QStringLiteral("me"));
    EXPECT_TRUE(awaiting.isEmpty());
    // The request may reach the server after offerIfPending has returned, hence the wait. It is an
    // ASSERT because taking element 0 below needs at least one request.
    ASSERT_TRUE(f.server.waitForRequests(1));
    const testsupport::QMFakeRequest request = f.server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target(), "/api/shares/S1/transfer/confirm");
    const nlohmann::json body = nlohmann::json::parse(request.body.toStdString());
    const QByteArray signature = QByteArray::fromBase64(
        QByteArray::fromStdString(body.at("previous_owner_public_key_signature_by_new_owner").get<std::string>()));
    // The signature is the user key's over the previous owner's key.
    EXPECT_TRUE(RSACryptor::initWithKey(keys->pair->key())->verifySignature(signature, ownerKey.toUtf8()));
}

// The case name becomes part of the test name, and GoogleTest accepts only letters, digits and
// underscores there, without duplicates. New rows in the table have to keep to that.
INSTANTIATE_TEST_SUITE_P(Cases, QMJournalOwnershipTransferTable, ::testing::ValuesIn(kTransferCases),
    [](const ::testing::TestParamInfo<TransferCase>& info) { return std::string(info.param.name); });
