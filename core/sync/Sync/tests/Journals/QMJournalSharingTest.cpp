// The owner key signature, syncing one journal now, pending uploads to
// shared journals and the removal of shared journals.

#include "core/entities/Journals/QMJournal.h"

#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/tests/JournalTestSupport.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/entities/Sharing/JournalNameDecryption.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/entities/Journals/QMEntryTombstone.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/entities/Users/QMUser.h"

#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <QThread>

#include <string_view>

using journaltest::JournalSpec;
using journaltest::makeJournal;
using journaltest::namesOf;
using journaltest::SharedModelScope;
using platform::ManagedObjectContext;

namespace {

// Copies the contents of a memory BIO. The pointer obtained from OpenSSL refers to the BIO's own
// buffer, so the copy is what stays valid after the caller frees the BIO; freeing remains the
// caller's job.
QByteArray bioBytes(BIO* bio)
{
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return QByteArray(data, qsizetype(length));
}

// A fresh key pair as PEM (private key PKCS#8, public key SPKI).
QMKeyPairData generateKeyPair(const char* type)
{
    // The string_view makes this a comparison of text rather than of pointers. Any type other than
    // "RSA" yields a P-256 key.
    EVP_PKEY* key = std::string_view(type) == "RSA" ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256");
    EXPECT_NE(key, nullptr);
    BIO* privateBio = BIO_new(BIO_s_mem());
    BIO* publicBio = BIO_new(BIO_s_mem());
    // No cipher and no passphrase are given, so the private key is written unencrypted and can be
    // loaded without a password prompt.
    PEM_write_bio_PrivateKey(privateBio, key, nullptr, nullptr, 0, nullptr, nullptr);
    PEM_write_bio_PUBKEY(publicBio, key);
    // The bytes have to be copied out before the BIOs are freed below.
    QMKeyPairData pair { bioBytes(privateBio), bioBytes(publicBio) };
    BIO_free(privateBio);
    BIO_free(publicBio);
    EVP_PKEY_free(key);
    return pair;
}

// Verifies with the public key alone, independently of RSACryptor.
bool verifyWithPublicKey(const QByteArray& publicPEM, const QByteArray& signature, const QByteArray& data)
{
    // The BIO reads directly from publicPEM without copying it, so the array must stay alive until
    // the key has been parsed.
    BIO* bio = BIO_new_mem_buf(publicPEM.constData(), int(publicPEM.size()));
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key)
        return false;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_PKEY_CTX* keyContext = nullptr;
    // The steps depend on their order: the init call supplies keyContext, and only then can the
    // padding be set on it. EVP_DigestVerify returns 1 for a match, 0 for a mismatch and possibly
    // a negative value for an error, so the result is compared with 1 instead of being used as a
    // truth value.
    const bool ok = EVP_DigestVerifyInit(context, &keyContext, EVP_sha256(), nullptr, key) == 1
        && EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING) > 0
        && EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.constData()),
               size_t(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()))
            == 1;
    // keyContext belongs to this context and goes away with it, so it must not be freed
    // separately.
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return ok;
}

// Serves key pairs from a table keyed by user ID. The signature tests need nothing else from the
// interface, so the cryptors are null and no current user is reported; the tests insert a QMUser
// into the store instead.
class KeyServices : public QMJournalNameDecryptionServices {
public:
    QHash<QString, QMKeyPairData> pairs;

    std::optional<QString> currentUserID() const override { return std::nullopt; }
    std::optional<QMKeyPairData> keyPair(const QString& userID) const override
    {
        // An unknown ID has to give nullopt rather than the empty pair that value() would return,
        // since the case "no key pair stored" is about a missing pair and not an unreadable one.
        if (!pairs.contains(userID))
            return std::nullopt;
        return pairs.value(userID);
    }
    std::unique_ptr<QMDataDecryptor> rsaCryptor(const QMKeyPairData&) const override { return nullptr; }
    std::unique_ptr<QMDataDecryptor> symmetricCryptor(const QByteArray&) const override { return nullptr; }
};

// Installs key services for the length of a scope. The destructor puts the previous ones back,
// also when a failed ASSERT leaves the test early, so the shared instance does not leak into other
// tests.
class KeyServicesScope {
public:
    // The previous services are read in the initializer list, before the body replaces them; the
    // other way round the destructor would restore the replacement.
    explicit KeyServicesScope(std::shared_ptr<KeyServices> services)
        : m_previous(QMJournalNameDecryptionServices::shared())
    {
        QMJournalNameDecryptionServices::setShared(std::move(services));
    }
    ~KeyServicesScope() { QMJournalNameDecryptionServices::setShared(m_previous); }

private:
    std::shared_ptr<QMJournalNameDecryptionServices> m_previous;
};

// Stands in for a sync run: it notes the force flag, lets the test change data, then reports
// success. Everything happens inside the call, so a test can look at the results as soon as the
// call returns.
class RecordingEngine : public QMSyncEngine {
public:
    std::vector<bool> forceFlags;
    std::function<void()> beforeCompletion;

    void syncJournalsNowAndWait(bool forceSync, std::function<void(bool)> completion) override
    {
        forceFlags.push_back(forceSync);
        // The hook runs before the completion so that its changes are already stored when the
        // caller hears the sync is done. It is optional, and calling an empty std::function would
        // throw.
        if (beforeCompletion)
            beforeCompletion();
        completion(true);
    }
};

// Does for the shared net services what KeyServicesScope does for the key services. The pointer
// may be null, which stands for an app without net services.
class NetServicesScope {
public:
    explicit NetServicesScope(std::shared_ptr<QMBaseNetServices> services)
        : m_previous(QMBaseNetServices::sharedNetServices())
    {
        QMBaseNetServices::setSharedNetServices(std::move(services));
    }
    ~NetServicesScope() { QMBaseNetServices::setSharedNetServices(m_previous); }

private:
    std::shared_ptr<QMBaseNetServices> m_previous;
};

} // namespace

TEST(QMJournalSignature, owner_key_signature_verifies_with_the_owners_public_key)
{
    auto services = std::make_shared<KeyServices>();
    services->pairs.insert(QStringLiteral("u-1"), generateKeyPair("RSA"));
    services->pairs.insert(QStringLiteral("u-ec"), generateKeyPair("EC"));
    KeyServicesScope scope(services);

    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMUser::insertInManagedObjectContext(&context)->setUserID(QStringLiteral("u-1"));
    QMJournal* owned = makeJournal(context, { .name = "Owned" });
    owned->setOwnerID(QStringLiteral("u-1"));
    QMTestStore::save(context);

    const std::optional<QByteArray> signature = owned->ownerKeyRSASignature();
    ASSERT_TRUE(signature.has_value());
    // 2048 bits divided by 8 give 256 bytes; an RSA signature is as long as the modulus.
    ASSERT_EQ(signature->size(), 256) << "a 2048-bit RSA signature";
    const QByteArray publicPEM = services->pairs.value("u-1").publicKey;
    // The signed data is the owner's own public key in PEM form, so the same key serves here both
    // as the verifying key and as the message.
    EXPECT_TRUE(
        verifyWithPublicKey(publicPEM, *signature, *CryptoKeyManager::publicKeyPEMData(services->pairs["u-1"])));
    EXPECT_EQ(*CryptoKeyManager::publicKeyPEMData(services->pairs["u-1"]), publicPEM);
    // The counter-check: the same signature must fail for other data, which shows that the helper
    // does not simply accept everything.
    EXPECT_FALSE(verifyWithPublicKey(publicPEM, *signature, QByteArray("something else")));
}

TEST(QMJournalSignature, absent_without_ownership_owner_key_pair_or_rsa_key)
{
    auto services = std::make_shared<KeyServices>();
    services->pairs.insert(QStringLiteral("u-ec"), generateKeyPair("EC"));
    services->pairs.insert(QStringLiteral("u-bad"), QMKeyPairData { QByteArray("not a key"), QByteArray("nor this") });
    KeyServicesScope scope(services);

    struct Case {
        const char* label;
        QString userID;
        QString ownerID;
    };
    // Each row breaks a different condition. In "no key pair stored" user and owner are both
    // "u-1", but the table above holds only "u-ec" and "u-bad"; in the last two rows a pair is
    // found and its key is what prevents signing.
    const QList<Case> cases = {
        { "owned by another user", "u-1", "u-2" },
        { "no owner", "u-1", QString() },
        { "no key pair stored", "u-1", "u-1" },
        { "not an RSA key", "u-ec", "u-ec" },
        { "unreadable key", "u-bad", "u-bad" },
    };
    for (const Case& c : cases) {
        // A new store per row keeps the user of an earlier row from being found in a later one.
        QMTestStore store;
        ManagedObjectContext& context = store.mainContext();
        QMUser::insertInManagedObjectContext(&context)->setUserID(c.userID);
        QMJournal* journal = makeJournal(context, { .name = "J" });
        // A null owner ID means the setter is not called at all, so the journal keeps the state it
        // was created with.
        if (!c.ownerID.isNull())
            journal->setOwnerID(c.ownerID);
        QMTestStore::save(context);
        EXPECT_FALSE(journal->ownerKeyRSASignature().has_value()) << c.label;
    }
}

TEST(QMJournalSignature, rsa_cryptor_accepts_only_rsa_private_keys)
{
    const QMKeyPairData rsa = generateKeyPair("RSA");
    EXPECT_TRUE(RSACryptor::initWithKey(rsa.privateKey).has_value());
    EXPECT_FALSE(RSACryptor::initWithKey(rsa.publicKey).has_value()) << "a public key cannot sign";
    EXPECT_FALSE(RSACryptor::initWithKey(generateKeyPair("EC").privateKey).has_value());
    EXPECT_FALSE(RSACryptor::initWithKey(QByteArray()).has_value());

    const std::optional<RSACryptor> signer = RSACryptor::initWithKey(rsa.privateKey);
    const QByteArray signature = signer->signData("payload");
    EXPECT_TRUE(signer->verifySignature(signature, "payload"));
    EXPECT_FALSE(signer->verifySignature(signature, "payloaD"));
    // PKCS#1 v1.5 is deterministic: the same data gives the same signature.
    EXPECT_EQ(signer->signData("payload"), signature);
}

// The main context holds "Before" while the store already has "After", so the name read at the end
// shows whether syncNow refreshed the journal once the engine was done.
TEST(QMJournalSyncNow, refreshes_the_journal_after_the_engine_ran_with_force_off)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* journal = makeJournal(context, { .name = "Before" });
    QMTestStore::save(context);
    // The ID lets the second context find the same journal; managed objects themselves must not be
    // passed between contexts.
    const platform::ManagedObjectID id = journal->objectID();

    auto engine = std::make_shared<RecordingEngine>();
    auto other = store.newPrivateContext();
    engine->beforeCompletion = [&] {
        // The sync stores a new name through another context; the main
        // context has not merged it.
        other->performAndWait([&] {
            static_cast<QMJournal*>(other->objectWithID(id))->setName(QStringLiteral("After"));
            QMTestStore::save(*other);
        });
    };
    auto syncer = std::make_shared<QMSyncer>(store.coordinator());
    syncer->setEngine(engine);
    auto services = QMNetServices::create(store.coordinator(), QUrl(QStringLiteral("https://sync.example.com")));
    services->setSyncer(syncer);
    // The engine is reached through the shared services, so they must be installed before syncNow
    // is called.
    NetServicesScope scope(services);

    bool completed = false;
    journal->syncNow([&] { completed = true; });
    EXPECT_TRUE(completed);
    // Comparing the whole vector checks two things: the engine ran exactly once, and force was
    // off.
    EXPECT_EQ(engine->forceFlags, std::vector<bool> { false });
    EXPECT_EQ(journal->name(), QStringLiteral("After"));
}

TEST(QMJournalSyncNow, without_engine_only_refreshes_keeping_local_changes)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* journal = makeJournal(context, { .name = "Name" });
    QMTestStore::save(context);
    // Left unsaved on purpose: a refresh that threw away pending changes would lose this value. It
    // stays pending through all the rounds below.
    journal->setSortMode(QStringLiteral("editDate")); // pending local change

    // Three ways to have no engine: no services at all, base services, and QMNetServices on which
    // no syncer was set. The explicit shared_ptr types are needed because all elements of the
    // braced list must have one type.
    for (std::shared_ptr<QMBaseNetServices> services : { std::shared_ptr<QMBaseNetServices>(),
             QMBaseNetServices::create(store.coordinator(), QUrl(QStringLiteral("https://sync.example.com"))),
             std::shared_ptr<QMBaseNetServices>(
                 QMNetServices::create(store.coordinator(), QUrl(QStringLiteral("https://sync.example.com")))) }) {
        NetServicesScope scope(services);
        bool completed = false;
        journal->syncNow([&] { completed = true; });
        EXPECT_TRUE(completed);
        EXPECT_EQ(journal->sortMode(), QStringLiteral("editDate")) << "the refresh merges pending changes";
    }
}

TEST(QMJournalSharing, pending_uploads_only_for_shared_synced_journals)
{
    // This has to come before any SharedModelScope exists, as the scope provides the data model
    // whose absence is checked here.
    EXPECT_FALSE(QMJournal::hasPendingUploadsToSharedJournals()) << "no data model";

    struct Case {
        const char* label;
        qint16 type;
        QString syncJournalID;
        enum { DirtyEntry, NeverSyncedEntry, SyncedEntry, DraftEntry, Tombstone } content;
        bool pending;
    };
    // The last two rows use a dirty entry on purpose. The entry alone would count as pending, so
    // the false result comes from the journal: type 0 in one, no sync ID in the other.
    const QList<Case> cases = {
        { "dirty entry", 1, "s-1", Case::DirtyEntry, true },
        { "entry never synced", 1, "s-1", Case::NeverSyncedEntry, true },
        { "synced entry", 1, "s-1", Case::SyncedEntry, false },
        { "draft", 1, "s-1", Case::DraftEntry, false },
        { "tombstone", 1, "s-1", Case::Tombstone, true },
        { "personal journal", 0, "s-1", Case::DirtyEntry, false },
        { "shared journal never uploaded", 1, QString(), Case::DirtyEntry, false },
    };
    for (const Case& c : cases) {
        // The call under test takes no context and finds its data through the shared model, so
        // each row gets a model of its own, without journals left from the row before.
        SharedModelScope model;
        ManagedObjectContext& context = model.context();
        setMakesAutomatedChanges(context, true); // keeps the change identifiers as set here
        QMJournal* journal = makeJournal(context, { .name = "J", .type = c.type, .syncJournalID = c.syncJournalID });
        if (c.content == Case::Tombstone) {
            QMEntryTombstone* tombstone = QMEntryTombstone::insertInManagedObjectContext(&context);
            tombstone->setJournal(journal);
            tombstone->setUuid(QStringLiteral("E-1")); // a tombstone names the entry it stands for
        } else {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
            entry->setJournal(journal);
            // An entry is dirty when its change ID differs from that of its remote entry. With
            // "c-2" here, a remote "c-1" makes it dirty and a remote "c-2" makes it synced;
            // without a remote entry it was never synced.
            entry->setChangeID(QStringLiteral("c-2"));
            entry->setIsDraftValue(c.content == Case::DraftEntry);
            if (c.content != Case::NeverSyncedEntry) {
                QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&context);
                remote->setChangeID(c.content == Case::DirtyEntry ? QStringLiteral("c-1") : QStringLiteral("c-2"));
                entry->setRemoteEntry(remote);
            }
        }
        QMTestStore::save(context);
        // The mark is needed only while the rows are built and saved, so it is taken off again
        // before the query.
        setMakesAutomatedChanges(context, false);
        EXPECT_EQ(QMJournal::hasPendingUploadsToSharedJournals(), c.pending) << c.label;
    }
}

TEST(QMJournalSharing, remove_shared_journals_deletes_saves_and_calls_back_on_the_main_queue)
{
    bool calledAtOnce = false;
    QMJournal::removeSharedJournals([&] { calledAtOnce = true; });
    EXPECT_TRUE(calledAtOnce) << "without a data model the callback runs at once";
    QMJournal::removeSharedJournals(); // no callback: nothing to call

    SharedModelScope model;
    ManagedObjectContext& context = model.context();
    makeJournal(context, { .name = "Mine", .sortOrder = 0 });
    makeJournal(context, { .name = "Ours", .sortOrder = 1, .type = 1 });
    // A hidden shared journal has to go too, so removal must not be limited to the journals a user
    // can see.
    makeJournal(context, { .name = "HiddenOurs", .sortOrder = 2, .type = 1, .hidden = true });
    QMTestStore::save(context);

    bool called = false;
    bool onMainThread = false;
    QMJournal::removeSharedJournals([&] {
        called = true;
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    // With a data model the callback arrives later, so the test has to wait for it. Waiting also
    // keeps the flags captured by reference alive until the callback has written to them.
    journaltest::waitUntil([&] { return called; });
    EXPECT_TRUE(onMainThread);
    EXPECT_FALSE(context.hasChanges()) << "the deletion is saved";
    EXPECT_EQ(namesOf(QMJournal::allJournalsInContext(context)), QStringList { "Mine" });
    // A second context does not see unsaved changes of the first, so finding only "Mine" here
    // shows that the deletion reached the store. It has a private queue, hence performAndWait.
    auto reader = model.model().contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    reader->performAndWait(
        [&] { EXPECT_EQ(namesOf(QMJournal::allJournalsInContext(*reader)), QStringList { "Mine" }); });
}
