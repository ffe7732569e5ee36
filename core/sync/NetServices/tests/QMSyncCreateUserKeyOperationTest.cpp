// Creating the user key: new and stored master keys, recorded fingerprints, and the early endings
// with 23 and 5.
#include "core/sync/NetServices/Account/QMSyncCreateUserKeyOperation.h"

#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/sync/Encryption/tests/KeychainTestSupport.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/Sync/tests/QMFakeSyncServer.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"
#include "core/sync/WebClient/QMWebClient.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using testsupport::QMFakeReply;
using testsupport::QMFakeSyncServer;

namespace create_user_key_test {

using json = nlohmann::json;

// Used by the two constants below. Within one source file such constants are initialised in the
// order they are written, so this one has to stay first.
const QString kUserID = QString::fromLatin1(QMFakeSyncServer::defaultUserID);
// The user and token are the fake server's own defaults, so requests sent with this token belong
// to the account the server knows.
const QMWebAuthToken kToken { kUserID, QString::fromLatin1(QMFakeSyncServer::defaultToken), {} };
// A fixed master key of 31 characters, the length the first test expects of a generated one. Tests
// save it to the keychain when the operation should find a key there and not make one.
const UserMasterKey kStoredMasterKey(kUserID, QByteArrayLiteral("ABCDEFGHJKLMNPQRTUVWXYZ23467898"));

// The pair is fetched on the first call and then kept for the whole process, so the returned
// reference stays valid and the fingerprint is the same in each test that uses it.
const std::shared_ptr<CryptoKeyPair>& storedUserKey()
{
    static const std::shared_ptr<CryptoKeyPair> pair = crypto_test::processWidePair();
    return pair;
}

// Sets the service and the account and leaves the other fields at their defaults, so the search
// can return both the synchronizable and the device item of this user.
platform::KeychainQuery masterKeyQuery()
{
    platform::KeychainQuery query;
    query.service = UserMasterKey::keychainService();
    query.account = kUserID;
    return query;
}

// The parts of an upload body, decoded.
struct Upload {
    // The public key is kept as the text that was sent. The other three fields travel as Base64
    // and are held here as raw bytes.
    QByteArray publicKey;
    QByteArray sealedPrivateKey;
    QByteArray nonce;
    QByteArray signature;

    static Upload of(const testsupport::QMFakeRequest& request)
    {
        // With exceptions turned off, a body that is not JSON gives a discarded value. That is no
        // object, so each field comes out empty and the comparisons in the test fail without a
        // throw.
        const json body = json::parse(request.body.toStdString(), nullptr, false);
        // The key is looked up with contains() before it is indexed, because indexing a const json
        // object with a missing key is undefined. A missing field or one that is not a string
        // gives an empty array.
        const auto bytes = [&](const char* key) {
            return body.is_object() && body.contains(key) && body[key].is_string()
                ? QByteArray::fromStdString(body[key].get<std::string>())
                : QByteArray();
        };
        return { bytes("publicKey"), QByteArray::fromBase64(bytes("encryptedPrivateKey")),
            QByteArray::fromBase64(bytes("nonce")), QByteArray::fromBase64(bytes("signature")) };
    }
};

// Each test runs the real operation against a fake server, a test store and an in-memory key
// store, on top of the keychain set up by the base class. Tests prepare these members, call run(),
// then look at the error, the saved fingerprint, the keychain, the uploads and the log.
class QMSyncCreateUserKeyOperationTest : public keychain_test::SharedKeychainTest {
protected:
    void SetUp() override
    {
        SharedKeychainTest::SetUp();
        // The shared services are process-wide, so the previous ones are kept here and put back in
        // TearDown().
        m_previousServices = QMBaseNetServices::sharedNetServices();
        services = QMBaseNetServices::create(store.coordinator(), server.baseURL());
        services->setAuthToken(kToken);
        QMBaseNetServices::setSharedNetServices(services);
        // The client is requested for the same address and token that the services hold. It is
        // given the fake server's certificate before the first request, since the connection would
        // otherwise have no authority to check it against.
        client = QMWebClient::clientForWebSession(QMWebSession { server.baseURL(), kToken });
        client->addCertificateAuthorities({ QMFakeSyncServer::certificate() });
    }
    void TearDown() override
    {
        // The shared pointer is put back before this fixture lets go of its own services, so the
        // shared slot does not go on holding them.
        QMBaseNetServices::setSharedNetServices(m_previousServices);
        services.reset();
        // The provider is static and would otherwise still be set when a later test runs.
        UserMasterKey::setSignedInUserIDProvider({});
        QMWebClient::forgetClient(client);
        SharedKeychainTest::TearDown();
    }

    // An empty fingerprint leaves the user without a key. A given one is written and saved in the
    // main context, which makes the user one that already names a key.
    void signIn(const QString& userID = kUserID, const QString& fingerprint = {})
    {
        QMUser* user = crypto_test::signIn(store, userID);
        if (!fingerprint.isEmpty()) {
            user->setUserKeyFingerprint(fingerprint);
            QMTestStore::save(store.mainContext());
        }
    }

    // Clears the saved fingerprint and gives the next operation a fresh
    // context, so no object of an earlier run is reused.
    void forgetUserKey()
    {
        // The change goes through a context of its own and is saved before the new operation
        // context is created, so that context starts from the cleared value.
        auto writer = store.newPrivateContext();
        writer->performAndWait([&] {
            if (QMUser* user = QMUser::currentUserInContext(*writer))
                user->setUserKeyFingerprint(QString());
        });
        QMTestStore::save(*writer);
        context = store.newPrivateContext();
    }

    // Takes `context` and `keys` as they are at the moment of the call. A test that replaces
    // either of them must do so before it makes the operation.
    std::shared_ptr<QMSyncCreateUserKeyOperation> makeOperation()
    {
        return std::make_shared<QMSyncCreateUserKeyOperation>(context, keys);
    }
    // Starts an operation and waits until it has finished.
    std::shared_ptr<QMSyncCreateUserKeyOperation> run()
    {
        // Blocks the test's thread until the end, so error() and the stored results can be read
        // right after the call.
        auto operation = makeOperation();
        operation->start();
        operation->waitUntilFinished();
        return operation;
    }

    // The current user's fingerprint as saved in the store.
    QString savedFingerprint()
    {
        // Reads through a new context, so a fingerprint that was set but not saved does not count.
        // Without a user the result is empty, the same as for a user without a key.
        QString fingerprint;
        auto reader = store.newPrivateContext();
        reader->performAndWait([&] {
            if (QMUser* user = QMUser::currentUserInContext(*reader))
                fingerprint = user->userKeyFingerprint();
        });
        return fingerprint;
    }
    std::optional<UserMasterKey> keychainMasterKey() const { return UserMasterKey::fromKeychain(kUserID); }
    QList<testsupport::QMFakeRequest> uploads() const
    {
        // Picks the uploads of the user key out of the recorded requests. Tests that expect no
        // traffic at all check requestCount() instead.
        QList<testsupport::QMFakeRequest> puts;
        for (const testsupport::QMFakeRequest& request : server.requests()) {
            if (request.method == "PUT" && request.path == "/api/users/key")
                puts.append(request);
        }
        return puts;
    }

    QMFakeSyncServer server;
    // The context below is created from this store. Members are destroyed in reverse order, so the
    // store outlives it.
    QMTestStore store;
    std::shared_ptr<platform::ManagedObjectContext> context { store.newPrivateContext() };
    // Holds key pairs in memory and counts the generations asked for, which lets tests tell a
    // reused pair from a new one.
    std::shared_ptr<crypto_test::MemoryKeyStore> keys = std::make_shared<crypto_test::MemoryKeyStore>();
    std::shared_ptr<QMBaseNetServices> services;
    std::shared_ptr<QMWebClient> client;
    // Null except in the case that makes the keychain unreadable. The last test uses that to
    // decide whether to check for write attempts.
    std::shared_ptr<keychain_test::UnavailableKeychainBackend> unavailableKeychain;

private:
    std::shared_ptr<QMBaseNetServices> m_previousServices;
};

// The store has a user without a key, and both the key store and the keychain are empty, so the
// operation has to make a key pair and a master key. No reply is queued; the fake server answers
// by its own rules.
TEST_F(QMSyncCreateUserKeyOperationTest, a_first_key_gets_a_new_master_key_and_the_confirmed_fingerprint_is_recorded)
{
    // The capture has to exist before the run to see the lines that the run writes.
    const QMSyncLogCapture log;
    signIn();
    const auto operation = run();

    // The text after << is evaluated when the assertion fails, which is when there is an error to
    // dereference.
    ASSERT_FALSE(operation->error()) << operation->error()->description().toStdString();
    EXPECT_EQ(operation->userID(), kUserID);
    EXPECT_EQ(keys->generations(), 1);
    const QList<CryptoKeyID> stored = keys->existingKeyIDsForKeyUsage(CryptoKeyUsage::forUserID(kUserID));
    ASSERT_EQ(stored.size(), 1);
    // The pair is taken from the key store and used below as the reference for the upload, so the
    // test needs no key known beforehand.
    const std::shared_ptr<CryptoKeyPair> generated = keys->existingKeyPairForKeyID(stored.front());

    const std::optional<UserMasterKey> masterKey = keychainMasterKey();
    ASSERT_TRUE(masterKey);
    EXPECT_EQ(masterKey->keyBytes().size(), 31);
    // A character outside the alphabet is printed on its own, so one bad character can be found
    // among the 31.
    for (char character : masterKey->keyBytes())
        EXPECT_TRUE(UserMasterKey::alphabet().contains(QLatin1Char(character))) << character;
    const auto items = keychain().findAll(masterKeyQuery());
    ASSERT_TRUE(items.ok());
    EXPECT_EQ(items->size(), 2u) << "a synchronizable and a device item";

    ASSERT_EQ(uploads().size(), 1);
    const Upload upload = Upload::of(uploads().front());
    EXPECT_EQ(upload.publicKey, *generated->publicKeyPEMData());
    // Decrypting with the master key read from the keychain shows that the key that was saved is
    // also the one that sealed the upload.
    const std::optional<QByteArray> opened = masterKey->cryptor()->decryptData(upload.sealedPrivateKey);
    ASSERT_TRUE(opened) << "the private key travels locked with the new master key";
    EXPECT_EQ(*opened, *generated->privateKeyPEMData());
    EXPECT_EQ(upload.nonce.size(), 16);
    // The signature over the nonce verifies with the generated pair, so the sender holds the
    // private half that belongs to the uploaded public key.
    EXPECT_TRUE(QMRSACryptorForKeyPair(*generated)->verifySignature(upload.signature, upload.nonce));

    // The saved value must be the fingerprint of the generated pair, which ties the user record to
    // the key that was uploaded.
    EXPECT_EQ(savedFingerprint(), *generated->keyFingerprint());
    for (const QString& line :
        { QStringLiteral("Generating new master key"),
            QStringLiteral("Generated user master key for user ID: ") + kUserID, QStringLiteral("Generated user key") })
        EXPECT_TRUE(log.logged(line)) << line.toStdString();
}

// With a key pair and a master key already present, the operation has to use both. This is the
// path taken when a key exists on the device but the user record names none.
TEST_F(QMSyncCreateUserKeyOperationTest, a_stored_user_key_pair_is_registered_again_with_the_stored_master_key)
{
    signIn();
    ASSERT_TRUE(kStoredMasterKey.saveToKeychain().ok());
    // Keys of other owners and purposes are listed first and passed over.
    keys->addNew(CryptoKeyUsage::forJournalID(kUserID));
    // The first extra key shares the user's ID but has another purpose; this one has the right
    // purpose but another user. The lookup must match both to reach the stored pair.
    keys->addNew(CryptoKeyUsage::forUserID(QStringLiteral("U2")));
    keys->add(CryptoKeyUsage::forUserID(kUserID), storedUserKey());
    const auto operation = run();

    ASSERT_FALSE(operation->error()) << operation->error()->description().toStdString();
    // Zero although addNew() was called twice above: the counter does not include keys that the
    // test puts in itself.
    EXPECT_EQ(keys->generations(), 0);
    EXPECT_EQ(keychainMasterKey(), kStoredMasterKey) << "the stored master key stays";
    ASSERT_EQ(uploads().size(), 1);
    const Upload upload = Upload::of(uploads().front());
    EXPECT_EQ(upload.publicKey, *storedUserKey()->publicKeyPEMData());
    // Opening the upload with the fixed master key shows that the stored key did the sealing,
    // beyond merely staying in the keychain.
    EXPECT_EQ(kStoredMasterKey.cryptor()->decryptData(upload.sealedPrivateKey), storedUserKey()->privateKeyPEMData());
    EXPECT_EQ(savedFingerprint(), *storedUserKey()->keyFingerprint());
}

// The check of the user record comes first, so an early ending must leave no trace: no key pair,
// no master key, no request and an unchanged fingerprint.
TEST_F(QMSyncCreateUserKeyOperationTest, a_user_that_already_names_a_key_ends_with_23_before_anything_is_made_or_sent)
{
    const QMSyncLogCapture log;
    signIn(kUserID, QStringLiteral("ab12"));
    const auto operation = run();

    ASSERT_TRUE(operation->error());
    EXPECT_TRUE(QMSyncErrorIs(*operation->error(), QMSyncError::userKeyAlreadyExists));
    EXPECT_EQ(keys->generations(), 0);
    EXPECT_FALSE(keychainMasterKey());
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(savedFingerprint(), QStringLiteral("ab12"));
    EXPECT_TRUE(
        log.logged(QStringLiteral("Attempted to generate user key, but there's already a key on the user account!")));
    EXPECT_TRUE(log.logged(QStringLiteral("Error adding crypto key to server: ") + operation->error()->description()));
}

// Being signed in takes a user in the store as well as services with a token. Each case lacks one
// of the three and must end in the same way.
TEST_F(QMSyncCreateUserKeyOperationTest, without_a_signed_in_user_it_ends_with_5_and_makes_nothing)
{
    // `userInStore` tells the loop whether to sign in first; `arrange` then removes what the case
    // is about.
    struct Case {
        const char* name;
        bool userInStore;
        std::function<void()> arrange;
    };
    // The cases without a user in the store come first.
    const Case cases[] = {
        { "no current user", false, [] {} },
        { "no net services", true, [] { QMBaseNetServices::setSharedNetServices(nullptr); } },
        { "net services without token", true, [this] { services->setAuthToken(std::nullopt); } },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The user is added once and stays for the later cases, since nothing in the loop removes
        // it. That is why a case without a user could not follow one with a user.
        if (testCase.userInStore && !QMUser::currentUserInContext(store.mainContext()))
            signIn();
        // Created after the sign-in, so the operation's context starts from a store that already
        // has the user.
        context = store.newPrivateContext();
        // Undoes the previous case, which may have removed the shared services or their token. It
        // must come before arrange(), or it would undo the current case too.
        QMBaseNetServices::setSharedNetServices(services);
        services->setAuthToken(kToken);
        testCase.arrange();

        const auto operation = run();
        ASSERT_TRUE(operation->error());
        EXPECT_TRUE(QMSyncErrorIs(*operation->error(), QMSyncError::notSignedIn));
        EXPECT_EQ(keys->generations(), 0);
        EXPECT_FALSE(keychainMasterKey());
        EXPECT_EQ(server.requestCount(), 0);
    }
}

// One stored key pair is registered again under different replies. A fingerprint is saved when the
// server accepts the key and also returns one; an accepted reply without it is a success that
// records nothing.
TEST_F(QMSyncCreateUserKeyOperationTest, replies_decide_the_outcome_and_only_a_confirmed_fingerprint_is_recorded)
{
    // A case expects a sync error, an error of another domain, or success when both are unset. The
    // loop's branches follow that order.
    struct Case {
        const char* name;
        QMFakeReply reply;
        std::optional<QMSyncError> error; // none: success
        QString otherErrorDomain; // a failure that is no sync error
        QString recorded;
        QString logLine;
    };
    // The accepting reply must name the fingerprint of the very pair that is uploaded, so it is
    // taken from that pair and not written out.
    const QString fingerprint = *storedUserKey()->keyFingerprint();
    const Case cases[] = {
        { "accepted with its fingerprint",
            QMFakeReply::json(200,
                QByteArray::fromStdString(
                    json { { "accepted", true }, { "fingerprint", fingerprint.toStdString() } }.dump())),
            std::nullopt, {}, fingerprint, QStringLiteral("Generated user key") },
        { "accepted without a fingerprint", QMFakeReply::json(200, R"({"accepted":true})"), std::nullopt, {}, {},
            QStringLiteral("Added crypto key to server with response: {\"accepted\":true}") },
        { "not accepted", QMFakeReply::json(200, R"({"accepted":false,"fingerprint":"ab12"})"),
            QMSyncError::userKeyAlreadyExists, {}, {}, QStringLiteral("Unable to add key to account: ") },
        { "a server failure", QMFakeReply::errorDocument(500, 1234, "Broken"), std::nullopt, QMWebErrorDomain, {},
            QStringLiteral("Error adding key to account: ") },
    };
    // User, key pair and master key are set up once for all cases, so the cases differ in the
    // server's reply and not in the keys.
    signIn();
    keys->add(CryptoKeyUsage::forUserID(kUserID), storedUserKey());
    ASSERT_TRUE(kStoredMasterKey.saveToKeychain().ok());
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A new capture for each case, so a line logged by an earlier case cannot satisfy a later
        // one.
        const QMSyncLogCapture log;
        // The first case saves a fingerprint. Without this call the second would end at once
        // because the user already names a key, and its queued reply would not be used.
        forgetUserKey();
        // The reply has to be queued before the run, or the fake server would answer by its own
        // rules.
        server.http().enqueue(testCase.reply);

        const auto operation = run();
        if (testCase.error) {
            ASSERT_TRUE(operation->error());
            EXPECT_TRUE(QMSyncErrorIs(*operation->error(), *testCase.error))
                << operation->error()->description().toStdString();
        } else if (!testCase.otherErrorDomain.isEmpty()) {
            ASSERT_TRUE(operation->error());
            EXPECT_EQ(operation->error()->domain(), testCase.otherErrorDomain);
        } else {
            EXPECT_FALSE(operation->error()) << operation->error()->description().toStdString();
        }
        // In the refused case the reply carries the fingerprint ab12 and the expected value is
        // still empty, so a fingerprint in a refusal must be ignored.
        EXPECT_EQ(savedFingerprint(), testCase.recorded);
        // filter() finds lines that contain the text, which is needed because several of the lines
        // go on with a reply or an error description.
        EXPECT_FALSE(log.messages().filter(testCase.logLine).isEmpty()) << testCase.logLine.toStdString();
    }
}

TEST_F(QMSyncCreateUserKeyOperationTest, a_second_device_key_for_an_account_that_has_one_is_refused_with_23)
{
    signIn();
    // The first run goes through completely, so the fake server now holds a key for this account.
    ASSERT_FALSE(run()->error());
    const QString registered = savedFingerprint();
    ASSERT_FALSE(registered.isEmpty());

    // Another device of the account, which never got the first key.
    keys = std::make_shared<crypto_test::MemoryKeyStore>();
    // Without clearing the local fingerprint the operation would stop at its own check. Here the
    // refusal has to come from the server, which gives the same error by a different path.
    forgetUserKey();
    const auto operation = run();

    ASSERT_TRUE(operation->error());
    EXPECT_TRUE(QMSyncErrorIs(*operation->error(), QMSyncError::userKeyAlreadyExists));
    // The new pair is generated before the server is asked, so a refusal comes too late to prevent
    // it, and the operation does not remove the pair.
    EXPECT_EQ(keys->generations(), 1) << "the new pair stays stored";
    EXPECT_TRUE(savedFingerprint().isEmpty());
    // One upload from the first device and one from the second, which proves that the refused key
    // was really sent.
    EXPECT_EQ(uploads().size(), 2);
}

TEST_F(QMSyncCreateUserKeyOperationTest, when_another_user_signs_in_before_the_reply_nothing_is_recorded)
{
    signIn();
    keys->add(CryptoKeyUsage::forUserID(kUserID), storedUserKey());
    ASSERT_TRUE(kStoredMasterKey.saveToKeychain().ok());
    // Started without run(), because the user must be switched while the operation is still under
    // way.
    auto operation = makeOperation();
    operation->start();
    // Queued behind the run, which sends the request: the reply's record
    // step has to wait on this context until the switch is saved.
    context->perform([&] {
        // Holds the context's queue until the request has arrived, so the upload belongs to the
        // first user. If the wait fails, ASSERT leaves this block alone and not the test.
        ASSERT_TRUE(server.http().waitForRequests(1));
        // The old user is deleted and a new one inserted in the same save, so the operation's next
        // look at the store finds U2 as the current user.
        context->deleteObject(QMUser::currentUserInContext(*context));
        QMUser::insertInManagedObjectContext(context.get())->setUserID(QStringLiteral("U2"));
        QMTestStore::save(*context);
    });
    operation->waitUntilFinished();

    // The switch is no failure: the server accepted the key, so the operation ends without an
    // error and still reports the user it was started for.
    EXPECT_FALSE(operation->error()) << operation->error()->description().toStdString();
    EXPECT_EQ(operation->userID(), kUserID);
    EXPECT_EQ(uploads().size(), 1);
    auto reader = store.newPrivateContext();
    reader->performAndWait([&] {
        QMUser* current = QMUser::currentUserInContext(*reader);
        ASSERT_TRUE(current);
        EXPECT_EQ(current->userID(), QStringLiteral("U2"));
        // Writing the fingerprint to whoever is current would give U2 a key that belongs to the
        // first user.
        EXPECT_TRUE(current->userKeyFingerprint().isEmpty());
    });
}

// A key that exists but cannot be used must not be treated as missing. Making a new one in its
// place could leave data that was locked with the old key unreadable.
TEST_F(QMSyncCreateUserKeyOperationTest, keys_out_of_reach_fail_the_operation_and_are_never_replaced)
{
    signIn();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString errorDomain;
        // The last case expects 1 because the failed attempt is counted too. The other two expect
        // 0: the operation must not even try to make a new pair.
        int generations;
        QString logLine;
    };
    // The cases fail at different steps: loading the stored pair, reading the master key once the
    // pair has loaded, and generating a pair when there is none. The error domain and log line
    // show which step it was.
    const Case cases[] = {
        { "a stored user key that does not load", [this] { keys->addUnloadable(CryptoKeyUsage::forUserID(kUserID)); },
            CryptoKeyManagerErrorDomain, 0, QStringLiteral("Error generating a keypair: ") },
        { "a keychain that cannot be read",
            [this] {
                keys->add(CryptoKeyUsage::forUserID(kUserID), storedUserKey());
                unavailableKeychain = makeKeychainUnavailable();
            },
            platform::KeychainErrorDomain, 0, QStringLiteral("Error adding key to account: ") },
        { "a key pair that cannot be generated", [this] { keys->failGenerations(); }, QStringLiteral("MemoryKeyStore"),
            1, QStringLiteral("Error generating a keypair: ") },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QMSyncLogCapture log;
        // Each case starts with an empty key store. This has to come before arrange(), which fills
        // or changes the store held in `keys` at that time.
        keys = std::make_shared<crypto_test::MemoryKeyStore>();
        // Cleared so that the check for write attempts below runs for the keychain case alone.
        unavailableKeychain.reset();
        testCase.arrange();
        const auto operation = run();
        // Takes the unavailable backend out again before the keychain is read below. Otherwise
        // that read would fail as well and could not show that no master key was made.
        platform::Keychain::setSharedBackend(nullptr);

        ASSERT_TRUE(operation->error());
        EXPECT_EQ(operation->error()->domain(), testCase.errorDomain)
            << operation->error()->description().toStdString();
        EXPECT_EQ(keys->generations(), testCase.generations);
        EXPECT_FALSE(keychainMasterKey()) << "no master key is made";
        if (unavailableKeychain) {
            // Counts attempts and not results, so a write that the unavailable keychain rejected
            // would be noticed too.
            EXPECT_EQ(unavailableKeychain->changeAttempts(), 0) << "nothing is written over a key out of reach";
        }
        // All three failures happen before the upload, so the server must not have seen a request
        // after any of the cases.
        EXPECT_EQ(server.requestCount(), 0);
        EXPECT_FALSE(log.messages().filter(testCase.logLine).isEmpty()) << testCase.logLine.toStdString();
    }
}

} // namespace create_user_key_test
