// The key manager: cached listings, one vault key across threads, kept legacy vault keys, and
// encrypted imports by identifier and fingerprint.
#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/Encryption/KeyStore/CryptoKeyManagerObjC.h"
#include "core/sync/Encryption/KeyStore/CryptoKeyManagerSyncStore.h"
#include "core/sync/Encryption/KeyStore/P12Handler.h"
#include "core/sync/Encryption/KeyStore/QMKeyFileCipher.h"
#include "core/sync/Encryption/tests/KeychainTestSupport.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Files/AtomicFile.h"
#include "platform/testsupport/TestHome.h"

#include <QDir>
#include <QFileInfo>

#include <future>
#include <thread>

namespace {

// Key generation is slow: every test shares these containers.
struct Containers {
    QByteArray user; // "Quillmark User(u1)"
    QByteArray journal; // "Quillmark Journal(j1)"
    QByteArray unnamed; // a certificate name that names no usage
    QByteArray escaping; // "Quillmark Journal(../../escape)"
    QByteArray privatePEM; // the journal key as PEM
};

// Built on the first call and shared by later ones; C++ makes the initialisation of a local static
// thread-safe. A container that could not be made is left empty, which SetUp checks for the user
// container.
const Containers& containers()
{
    static const Containers made = [] {
        Containers result;
        // Each call generates its own key pair, so the containers differ in key as well as in
        // name. The pair is freed when the lambda returns, leaving just the encoded container.
        auto make = [](const QString& name) {
            QMPKey key = P12Handler::createNewKeyPair();
            return P12Handler::createNewPKCS12Data(key.get(), name).value_or(QByteArray());
        };
        result.user = make(QStringLiteral("Quillmark User(u1)"));
        result.unnamed = make(QStringLiteral("Somebody Else"));
        result.escaping = make(QStringLiteral("Quillmark Journal(../../escape)"));
        // Made without the lambda because this key is needed twice: once for the container and
        // once as PEM text to compare exports with.
        QMPKey key = P12Handler::createNewKeyPair();
        result.journal = P12Handler::createNewPKCS12Data(key.get(), QStringLiteral("Quillmark Journal(j1)"))
                             .value_or(QByteArray());
        // release() hands the key to the CryptoKeyPair and leaves the local pointer null, so this
        // has to come after the container was made from key.get().
        result.privatePEM = CryptoKeyPair(key.release()).privateKeyPEMData().value_or(QByteArray());
        return result;
    }();
    return made;
}

class CryptoKeyManagerTest : public keychain_test::SharedKeychainTest {
protected:
    // Redirects the key files to a fresh scratch folder for each test. Its parent, m_root, serves
    // for exports and for checking that no file lands outside the key folder.
    void SetUp() override
    {
        SharedKeychainTest::SetUp();
        m_root = testsupport::makeScratchDirectory(QStringLiteral("keymanager"));
        m_folder = QDir(m_root).filePath(QStringLiteral("SyncKeys"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        CryptoKeyManagerObjC::setKeyStoreFolder(m_folder);
        // The first test to get here pays for the key generation; later ones reuse the result.
        ASSERT_FALSE(containers().user.isEmpty());
    }
    void TearDown() override
    {
        // The override is static state, so it is reset before the next fixture or another suite
        // looks for the key folder.
        CryptoKeyManagerObjC::setKeyStoreFolder(QString());
        SharedKeychainTest::TearDown();
    }

    // Subfolders are left out, so a key moved into one counts as gone from this folder. Hidden
    // files are included so that leftovers with a leading dot show up, and sorting by name makes
    // lists comparable.
    QStringList filesIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Builds names such as "Quillmark User(u1)-0a1b.qmkeystorage". Nothing is lowered here, so the
    // caller passes the fingerprint in the case the file is expected to have.
    QString keyFileName(const QString& usage, const QString& fingerprint) const
    {
        return usage + QLatin1Char('-') + fingerprint + QStringLiteral(".qmkeystorage");
    }
    // The content is not a key. That is enough for the tests that use it, because listing and
    // deleting go by file name.
    void touch(const QString& name)
    {
        ASSERT_TRUE(platform::AtomicFile::write(QDir(m_folder).filePath(name), "x").ok());
    }

    CryptoKeyManager m_manager;
    QString m_root;
    QString m_folder;
};

// Turns IDs into lines such as "journal/j2/0a1b" and sorts them, so comparisons do not depend on
// the order of the listing.
QStringList describe(const std::vector<CryptoKeyID>& keyIDs)
{
    QStringList lines;
    for (const CryptoKeyID& keyID : keyIDs)
        lines << CryptoKeyUsage::rawValue(keyID.keyUsage.keyType) + QLatin1Char('/') + keyID.keyUsage.objectID
                + QLatin1Char('/') + keyID.keyFingerprint;
    lines.sort();
    return lines;
}

TEST_F(CryptoKeyManagerTest, the_listing_reads_key_ids_from_file_names_and_is_cached)
{
    EXPECT_TRUE(m_manager.listAvailableKeys().empty());
    // Written after the first listing, so it stays unseen until clearCaches(). The later listing
    // does include it, as user/u1/abcdef: the fingerprint is lowered and the .txt ending does not
    // exclude it.
    touch(QStringLiteral("Quillmark User(u1)-ABCDEF.txt"));
    EXPECT_TRUE(m_manager.listAvailableKeys().empty()) << "the empty listing was cached";

    CryptoKeyManager::clearCaches();
    touch(QStringLiteral("Quillmark Journal(j2)-0a1b.qmkeystorage"));
    touch(QStringLiteral("no hyphen.qmkeystorage"));
    // Each of these must be left out: the name before has no hyphen to split at, this one has a
    // hyphen inside the object ID, the next names no known usage, and the last is a folder with a
    // well-formed name.
    touch(QStringLiteral("Quillmark Journal(a-b)-0a1b.qmkeystorage"));
    touch(QStringLiteral("Somebody(x)-0a1b.qmkeystorage"));
    ASSERT_TRUE(QDir(m_folder).mkpath(QStringLiteral("Quillmark Content(u9)-ff.qmkeystorage")));
    EXPECT_EQ(describe(m_manager.listAvailableKeys()), (QStringList { "journal/j2/0a1b", "user/u1/abcdef" }));
    // The file name carries this fingerprint in upper case and the listing holds it in lower case,
    // so the lookup has to ignore case.
    EXPECT_TRUE(m_manager.containsKeyWithFingerprint(QStringLiteral("ABCDEF")));
    EXPECT_TRUE(m_manager.containsKeyWithFingerprint(QStringLiteral("0a1b"), CryptoKeyUsage::KeyType::journal));
    // The fingerprint exists, but on a journal key. With a type given, both have to match.
    EXPECT_FALSE(m_manager.containsKeyWithFingerprint(QStringLiteral("0a1b"), CryptoKeyUsage::KeyType::user));
    EXPECT_EQ(describe(m_manager.existingKeyIDsForKeyUsage(CryptoKeyUsage::forJournalID(QStringLiteral("j2")))),
        QStringList { "journal/j2/0a1b" });
}

TEST_F(CryptoKeyManagerTest, a_first_listing_makes_the_vault_key)
{
    EXPECT_TRUE(m_manager.listAvailableKeys().empty());
    const QMResult<QByteArray> vaultKey = CryptoKeyManager::vaultKey();
    ASSERT_TRUE(vaultKey.ok());
    EXPECT_EQ(vaultKey->size(), 16);
    // Asking again has to return the stored key; a fresh random one would differ and could not
    // open files written under the first.
    EXPECT_EQ(CryptoKeyManager::vaultKey().valueOr({}), *vaultKey) << "made once";
}

TEST_F(CryptoKeyManagerTest, one_vault_key_is_made_however_many_threads_ask_at_once)
{
    // The vector has its full size before the threads start, so the references into it stay valid.
    // Each thread writes its own element, and the results are read after the joins, so no lock is
    // needed.
    std::vector<QByteArray> keys(8);
    std::vector<std::thread> threads;
    for (QByteArray& key : keys)
        threads.emplace_back([&key] { key = CryptoKeyManager::vaultKey().valueOr({}); });
    for (std::thread& thread : threads)
        thread.join();
    // A failed call leaves an empty array, and eight empty arrays would be equal, so the length is
    // checked before the comparison.
    ASSERT_EQ(keys.front().size(), 16);
    for (const QByteArray& key : keys)
        EXPECT_EQ(key, keys.front());
    platform::KeychainQuery query;
    query.service = CryptoKeyManager::vaultKeyService();
    // Equal results alone would not reveal a duplicate entry, so the keychain itself is counted
    // too.
    EXPECT_EQ(keychain().findAll(query).valueOr({}).size(), 1u);
}

TEST_F(CryptoKeyManagerTest, a_vault_key_saved_without_the_shared_group_is_used_not_replaced)
{
    // The item is stored without naming an access group. Making a new vault key in its place would
    // leave key files encrypted under the old one unreadable.
    platform::KeychainItem old;
    old.service = CryptoKeyManager::vaultKeyService();
    old.account = CryptoKeyManager::vaultKeyAccount();
    old.data = QByteArray(16, 'o');
    ASSERT_TRUE(keychain().add(old).ok());
    EXPECT_EQ(CryptoKeyManager::vaultKey().valueOr({}), old.data);
    platform::KeychainQuery query;
    query.service = CryptoKeyManager::vaultKeyService();
    const auto items = keychain().findAll(query).valueOr({});
    // One item with the old bytes shows that no second key was added beside it in the shared
    // group.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.front().data, old.data);
}

TEST_F(CryptoKeyManagerTest, imported_keys_are_stored_encrypted_and_load_by_id_and_fingerprint)
{
    const QMResult<CryptoKeyManager::KeyPair> imported = m_manager.importKeyPairFromPKCS12Data(containers().user);
    ASSERT_TRUE(imported.ok()) << imported.error().description().toStdString();
    const QString fingerprint = (*imported)->keyFingerprint().value_or(QString());
    ASSERT_EQ(fingerprint.size(), 64);
    const QString name = keyFileName(QStringLiteral("Quillmark User(u1)"), fingerprint);
    // The usage comes from the name inside the container and the fingerprint from the key, so the
    // import needs no other information to name the file.
    EXPECT_EQ(filesIn(m_folder), QStringList { name });

    const QString path = QDir(m_folder).filePath(name);
    const QByteArray stored = platform::AtomicFile::read(path).valueOr({});
    EXPECT_NE(stored, containers().user);
    // Decrypting with the vault key gives back the container byte for byte, which shows that the
    // file is the imported container encrypted, not a re-encoded one.
    EXPECT_EQ(AES128DecryptWithKey(stored, CryptoKeyManager::vaultKey().valueOr({})), containers().user);
    // Both masked bits must be clear: neither the group nor other users may read the file.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // Drops what the import cached, so the lookups below have to read and decrypt the file.
    CryptoKeyManager::clearCaches();
    // Upper case on purpose: the stored name has lower case, and an ID from elsewhere has to find
    // the key regardless.
    const CryptoKeyID keyID = CryptoKeyID::forUserID(QStringLiteral("u1"), fingerprint.toUpper());
    ASSERT_TRUE(m_manager.existingKeyPairForKeyID(keyID));
    ASSERT_TRUE(m_manager.existingKeyPairWithFingerprint(fingerprint.toUpper()));
    ASSERT_TRUE(m_manager.keyPairFor(QStringLiteral("u1")));
    EXPECT_FALSE(m_manager.keyPairFor(QStringLiteral("u2")));

    // The same key gives the same fingerprint and so the same file name, which is why a repeated
    // import rewrites the file and does not add another.
    const QMResult<CryptoKeyManager::KeyPair> again = m_manager.importKeyPairFromPKCS12Data(containers().user);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ((*again)->keyFingerprint(), fingerprint);
    EXPECT_EQ(filesIn(m_folder), QStringList { name });
}

TEST_F(CryptoKeyManagerTest, imports_that_cannot_name_a_key_file_write_nothing)
{
    struct Case {
        const char* name;
        // Taking the manager as an argument lets one table cover three import methods while each
        // call still runs on the fixture's manager.
        std::function<QMResult<CryptoKeyManager::KeyPair>(CryptoKeyManager&)> import;
        CryptoKeyManagerError expected;
    };
    const std::vector<Case> cases {
        { "not a container", [](CryptoKeyManager& m) { return m.importKeyPairFromPKCS12Data("junk"); },
            CryptoKeyManagerError::keyFileUnreadable },
        { "no usage in the name",
            [](CryptoKeyManager& m) { return m.importKeyPairFromPKCS12Data(containers().unnamed); },
            CryptoKeyManagerError::keyFileUnreadable },
        { "path in the container's name",
            [](CryptoKeyManager& m) { return m.importKeyPairFromPKCS12Data(containers().escaping); },
            CryptoKeyManagerError::keyFileUnreadable },
        { "path in the usage",
            [](CryptoKeyManager& m) {
                // The PEM text is valid, so the path in the object ID is the one reason left for
                // refusing the import.
                return m.importKeyPairForKeyUsage(
                    CryptoKeyUsage::forJournalID(QStringLiteral("../x")), containers().privatePEM);
            },
            CryptoKeyManagerError::keyFileUnreadable },
        { "no PEM file",
            [](CryptoKeyManager& m) {
                return m.importKeyPairForKeyUsageWithPEMFile(
                    CryptoKeyUsage::forJournalID(QStringLiteral("j1")), QStringLiteral("/nonexistent/key.pem"));
            },
            CryptoKeyManagerError::keyFileUnreadable },
        { "not a PEM key",
            [](CryptoKeyManager& m) {
                // The reverse of the path case: the usage is fine and the bytes are not a key.
                return m.importKeyPairForKeyUsage(CryptoKeyUsage::forJournalID(QStringLiteral("j1")), "junk");
            },
            CryptoKeyManagerError::keyFileUnreadable },
    };
    for (const Case& c : cases) {
        const QMResult<CryptoKeyManager::KeyPair> result = c.import(m_manager);
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_TRUE(result.error().is(CryptoKeyManagerErrorDomain, c.expected)) << c.name;
    }
    EXPECT_TRUE(filesIn(m_folder).isEmpty());
    // m_root is the parent of the key folder, the place where a name with "../" could end up.
    EXPECT_TRUE(filesIn(m_root).isEmpty()) << "nothing escaped the key directory";
}

TEST_F(CryptoKeyManagerTest, key_ids_become_file_names_only_when_they_stay_in_the_key_directory)
{
    struct Case {
        QString objectID;
        QString fingerprint;
        bool usable;
    };
    // The rejected rows cover a parent path, both kinds of slash, a leading dot, a line break and
    // an empty object ID, then a path inside the fingerprint and an empty fingerprint. Either part
    // of the ID can spoil the name.
    const std::vector<Case> cases {
        { QStringLiteral("j1"), QStringLiteral("0a1b"), true },
        { QStringLiteral("A1B2-C3"), QStringLiteral("FF"), true }, // lowered
        { QStringLiteral("../j1"), QStringLiteral("0a"), false },
        { QStringLiteral("a/b"), QStringLiteral("0a"), false },
        { QStringLiteral("a\\b"), QStringLiteral("0a"), false },
        { QStringLiteral(".hidden"), QStringLiteral("0a"), false },
        { QStringLiteral("line\nbreak"), QStringLiteral("0a"), false },
        { QString(), QStringLiteral("0a"), false },
        { QStringLiteral("j1"), QStringLiteral("0a/../x"), false },
        { QStringLiteral("j1"), QString(), false },
    };
    for (const Case& c : cases) {
        const CryptoKeyID keyID = CryptoKeyID::forJournalID(c.objectID, c.fingerprint);
        const std::optional<QString> path = CryptoKeyManager::keyFileURL(keyID);
        EXPECT_EQ(path.has_value(), c.usable) << c.objectID.toStdString() << " " << c.fingerprint.toStdString();
        if (path) {
            // Comparing the parent folder proves containment; a returned path alone would not show
            // where the file lies.
            EXPECT_EQ(QFileInfo(*path).absolutePath(), QFileInfo(m_folder).absoluteFilePath());
        }
        if (!c.usable) {
            // An ID that gives no path must also load nothing, quietly and without failing in some
            // other way.
            EXPECT_FALSE(m_manager.existingKeyPairForKeyID(keyID));
        }
    }
}

TEST_F(CryptoKeyManagerTest, keys_under_another_vault_key_are_reported_and_kept_aside)
{
    const QMResult<CryptoKeyManager::KeyPair> imported = m_manager.importKeyPairFromPKCS12Data(containers().user);
    ASSERT_TRUE(imported.ok());
    const QString fingerprint = *(*imported)->keyFingerprint();
    const QString name = keyFileName(QStringLiteral("Quillmark User(u1)"), fingerprint);
    // The encrypted bytes are kept so that the file set aside can be compared with what was
    // stored.
    const QByteArray bytes = platform::AtomicFile::read(QDir(m_folder).filePath(name)).valueOr({});

    // The key file was encrypted under the previous vault key, so replacing that key makes the
    // file undecryptable while leaving it intact.
    ASSERT_TRUE(CryptoKeyManager::saveVaultKey(QByteArray(16, 'z')).ok());
    CryptoKeyManager::clearCaches();
    // This lookup has to come first. Loading by ID leaves the file where it is, while the
    // fingerprint lookup after it moves the file, and then there would be nothing left to check
    // here.
    EXPECT_FALSE(m_manager.existingKeyPairForKeyID(CryptoKeyID::forUserID(QStringLiteral("u1"), fingerprint)));
    EXPECT_EQ(filesIn(m_folder), QStringList { name }) << "a failed load by ID changes nothing";

    EXPECT_FALSE(m_manager.existingKeyPairWithFingerprint(fingerprint));
    EXPECT_TRUE(filesIn(m_folder).isEmpty()) << "out of the listing, so it can be downloaded again";
    const QString aside = QDir(m_folder).filePath(QStringLiteral("Unreadable"));
    // filesIn() skips folders, so the main folder counts as empty although it now contains the
    // "Unreadable" folder.
    EXPECT_EQ(filesIn(aside), QStringList { name });
    EXPECT_EQ(platform::AtomicFile::read(QDir(aside).filePath(name)).valueOr({}), bytes) << "kept as it was";
    EXPECT_EQ(linesWith(QStringLiteral("A key claimed to be available")).size(), 1);
    // After the move the fingerprint must not be reported as present, or callers would believe
    // there is no need to fetch the key again.
    EXPECT_FALSE(m_manager.containsKeyWithFingerprint(fingerprint));
}

// A keychain that cannot be read must not cost the user a key.
TEST_F(CryptoKeyManagerTest, an_unavailable_keychain_leaves_the_vault_key_and_key_files_alone)
{
    const QMResult<CryptoKeyManager::KeyPair> imported = m_manager.importKeyPairFromPKCS12Data(containers().user);
    ASSERT_TRUE(imported.ok());
    const QString fingerprint = *(*imported)->keyFingerprint();
    const QStringList files = filesIn(m_folder);
    // Without this the imported pair could be answered from memory and the keychain would not be
    // consulted.
    CryptoKeyManager::clearCaches();

    // The replacement comes after the import, so there is a real key file at stake. The returned
    // backend counts attempted changes, including ones that fail.
    const auto backend = makeKeychainUnavailable();
    EXPECT_FALSE(CryptoKeyManager::vaultKey().ok());
    EXPECT_TRUE(m_manager.listAvailableKeys().empty());
    EXPECT_FALSE(m_manager.existingKeyPairWithFingerprint(fingerprint));
    EXPECT_FALSE(m_manager.existingKeyPairForKeyID(CryptoKeyID::forUserID(QStringLiteral("u1"), fingerprint)));
    const QMResult<CryptoKeyManager::KeyPair> refused = m_manager.importKeyPairFromPKCS12Data(containers().journal);
    ASSERT_FALSE(refused.ok());
    // The container is valid, so the failure is an importError; keyFileUnreadable is kept for
    // input that cannot be used.
    EXPECT_TRUE(refused.error().is(CryptoKeyManagerErrorDomain, CryptoKeyManagerError::importError));

    EXPECT_EQ(backend->changeAttempts(), 0) << "no vault key was made or replaced";
    EXPECT_EQ(filesIn(m_folder), files);
    // The log line belongs to keys that turned out to be broken, and a key that is out of reach
    // for now must not be reported as one.
    EXPECT_TRUE(linesWith(QStringLiteral("A key claimed to be available")).isEmpty());
}

// A listing cached while the keychain answered, then a keychain that does
// not: the key cannot be read now, but it is not broken.
TEST_F(CryptoKeyManagerTest, a_listed_key_out_of_reach_is_not_set_aside)
{
    const QMResult<CryptoKeyManager::KeyPair> imported = m_manager.importKeyPairFromPKCS12Data(containers().user);
    ASSERT_TRUE(imported.ok());
    const QString fingerprint = *(*imported)->keyFingerprint();
    const QStringList files = filesIn(m_folder);
    CryptoKeyManager::clearCaches();
    // Fills the listing cache while the keychain still answers. The lookup below therefore knows
    // of the key and fails at the later step, when it needs the vault key.
    ASSERT_EQ(m_manager.listAvailableKeys().size(), 1u);

    const auto backend = makeKeychainUnavailable();
    EXPECT_FALSE(m_manager.existingKeyPairWithFingerprint(fingerprint));
    // Under a wrong vault key the same lookup moves the file aside; with no answer from the
    // keychain the file must stay, since it may be readable later.
    EXPECT_EQ(filesIn(m_folder), files);
    EXPECT_EQ(backend->changeAttempts(), 0);
    EXPECT_TRUE(linesWith(QStringLiteral("A key claimed to be available")).isEmpty());
}

TEST_F(CryptoKeyManagerTest, generation_completes_on_the_given_queue_with_exactly_one_value)
{
    const platform::DispatchQueue queue = platform::DispatchQueue::serial(QStringLiteral("generation-test"));
    // The promise carries the result out of the queue. A second call of the completion would make
    // set_value throw, so the test also notices a repeated callback.
    std::promise<std::tuple<bool, bool, QString>> done;
    // The handler captures the promise by reference. That works because get() below blocks until
    // the value is set, keeping the promise alive while generation runs.
    m_manager.generateKeyPairForKeyUsage(CryptoKeyUsage::forContentUserID(QStringLiteral("u1")), queue,
        [&](CryptoKeyManager::KeyPair pair, std::optional<QMError> error) {
            done.set_value({ bool(pair), error.has_value(), platform::DispatchQueue::currentLabel() });
        });
    const auto [hasPair, hasError, label] = done.get_future().get();
    EXPECT_TRUE(hasPair);
    EXPECT_FALSE(hasError);
    EXPECT_EQ(label, QStringLiteral("generation-test"));
    // The new key has to be in the listing by the time the completion has run, without clearing
    // caches in between.
    EXPECT_EQ(
        describe(m_manager.existingKeyIDsForKeyUsage(CryptoKeyUsage::forContentUserID(QStringLiteral("u1")))).size(),
        1);
}

TEST_F(CryptoKeyManagerTest, exports_write_the_container_and_pem_and_report_missing_keys)
{
    const QMResult<CryptoKeyManager::KeyPair> imported = m_manager.importKeyPairFromPKCS12Data(containers().journal);
    ASSERT_TRUE(imported.ok());
    const CryptoKeyID keyID = *(*imported)->keyID();
    // Well-formed but without a file, so the exports fail for want of a key and not because of a
    // bad name.
    const CryptoKeyID missing = CryptoKeyID::forJournalID(QStringLiteral("nope"), QStringLiteral("00"));
    const QString target = QDir(m_root).filePath(QStringLiteral("export"));

    ASSERT_TRUE(m_manager.exportPKCS12FileForKeyID(keyID, target));
    // The export is the plain container as it was imported, not the encrypted form kept in the key
    // folder.
    EXPECT_EQ(platform::AtomicFile::read(target).valueOr({}), containers().journal);
    // The same target is used again, so each export has to replace the earlier content; appended
    // output would fail the comparison.
    ASSERT_TRUE(m_manager.exportKeysForKeyID(keyID, target));
    EXPECT_EQ(platform::AtomicFile::read(target).valueOr({}), containers().privatePEM);
    ASSERT_TRUE(m_manager.exportPublicKeyForKeyID(keyID, target));
    EXPECT_TRUE(platform::AtomicFile::read(target).valueOr({}).startsWith("-----BEGIN PUBLIC KEY-----"));

    EXPECT_FALSE(m_manager.exportPKCS12FileForKeyID(missing, target));
    EXPECT_FALSE(m_manager.exportKeysForKeyID(missing, target));
    EXPECT_FALSE(m_manager.exportPublicKeyForKeyID(missing, target));
    // One line for each of the three refused exports, so none of them fails silently.
    EXPECT_EQ(linesWith(QStringLiteral("Attempted to export a")).size(), 3);
}

TEST_F(CryptoKeyManagerTest, a_failed_write_keeps_the_old_key_file_whole)
{
    const QMResult<CryptoKeyManager::KeyPair> imported = m_manager.importKeyPairFromPKCS12Data(containers().user);
    ASSERT_TRUE(imported.ok());
    const QStringList files = filesIn(m_folder);
    const QByteArray before = platform::AtomicFile::read(QDir(m_folder).filePath(files.front())).valueOr({});
    ASSERT_TRUE(CryptoKeyManager::saveVaultKey(QByteArray(16, 'n')).ok()); // so the import rewrites the file
    failWrites();
    const QMResult<CryptoKeyManager::KeyPair> failed = m_manager.importKeyPairFromPKCS12Data(containers().user);
    // The write hooks are process-wide, so they are removed right after the import, before a
    // failed check could end the test.
    platform::AtomicFile::setHooks({});
    EXPECT_FALSE(failed.ok());
    // The comparison includes hidden files, so a partly written dot file left behind would show as
    // well.
    EXPECT_EQ(filesIn(m_folder), files);
    // The old file stays encrypted under the earlier vault key. Identical bytes show that the new
    // version is written elsewhere first and does not truncate the old one.
    EXPECT_EQ(platform::AtomicFile::read(QDir(m_folder).filePath(files.front())).valueOr({}), before);
    EXPECT_EQ(linesWith(QStringLiteral("There was an error saving the p12 file to disk.")).size(), 1);
}

TEST_F(CryptoKeyManagerTest, key_files_the_user_opens_are_imported_or_refused)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool imported;
    };
    // The "unnamed" row is a well-formed container whose name gives no usage, so it tests the
    // naming rule separately from the parsing that "junk" fails.
    const std::vector<Case> cases {
        { "container", containers().journal, true },
        { "junk", "not a container", false },
        { "unnamed", containers().unnamed, false },
    };
    for (const Case& c : cases) {
        const QString path = QDir(m_root).filePath(QString::fromLatin1(c.name) + QStringLiteral(".p12"));
        ASSERT_TRUE(platform::AtomicFile::write(path, c.bytes).ok());
        const QMStatus status = CryptoKeyManagerObjC::importPKCS12File(path);
        EXPECT_EQ(status.ok(), c.imported) << c.name;
        if (!c.imported) {
            // The status must carry the key manager's own error domain, not that of a lower layer
            // such as the container parser.
            EXPECT_EQ(status.error().domain(), CryptoKeyManagerErrorDomain) << c.name;
        }
    }
    // Three files were opened and one was accepted, so one key file exists; the refused ones must
    // leave nothing behind.
    EXPECT_EQ(filesIn(m_folder).size(), 1);
    const std::vector<CryptoKeyID> listed = m_manager.listAvailableKeys();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(CryptoKeyManagerObjC::hasKeyWithFingerprint(listed.front().keyFingerprint.toUpper()));
    // A path without a file reports the same error as unusable content, so the caller can handle
    // both alike.
    const QMStatus missing = CryptoKeyManagerObjC::importPKCS12File(QDir(m_root).filePath(QStringLiteral("absent")));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().is(CryptoKeyManagerErrorDomain, CryptoKeyManagerError::keyFileUnreadable));
}

TEST_F(CryptoKeyManagerTest, journal_keys_and_all_keys_are_deleted_by_listing)
{
    // The names are near misses: J10 begins with J1, the user key has the same ID under another
    // type, and notes.txt is no key file. Matching by prefix or by ID alone would delete too much.
    for (const char* name : { "Quillmark Journal(J1)-aa.qmkeystorage", "Quillmark Journal(J1)-bb.qmkeystorage",
             "Quillmark Journal(J10)-aa.qmkeystorage", "Quillmark User(J1)-aa.qmkeystorage", "notes.txt" })
        touch(QString::fromLatin1(name));
    CryptoKeyManagerObjC::deleteKeysForJournalID(QStringLiteral("J1"));
    EXPECT_EQ(filesIn(m_folder),
        (QStringList { "Quillmark Journal(J10)-aa.qmkeystorage", "Quillmark User(J1)-aa.qmkeystorage", "notes.txt" }));
    // Two lines, one for each of the fingerprints aa and bb, so deletion does not stop at the
    // first match.
    EXPECT_EQ(linesWith(QStringLiteral("Deleting crypto key for Quillmark Journal(J1)")).size(), 2);

    // This version deletes what the listing names, so notes.txt stays.
    // CryptoKeyManager::deleteAllKeys() differs in that it empties the whole folder.
    CryptoKeyManagerObjC::deleteAllKeys();
    EXPECT_EQ(filesIn(m_folder), QStringList { "notes.txt" });
    EXPECT_TRUE(m_manager.listAvailableKeys().empty());
}

TEST_F(CryptoKeyManagerTest, the_crypto_service_store_answers_from_the_same_key_files)
{
    // The store is created apart from m_manager, and both work on the folder set in SetUp. A key
    // imported through one has to be visible through the other.
    CryptoKeyManagerSyncStore store;
    const QMSyncCryptoKeyStore::KeyPairResult imported
        = store.importKeyPairForKeyUsage(CryptoKeyUsage::forJournalID(QStringLiteral("j1")), containers().privatePEM);
    ASSERT_TRUE(imported.ok());
    const QString fingerprint = (*imported)->keyFingerprint().value_or(QString());
    ASSERT_EQ(store.listAvailableKeys().size(), 1);
    EXPECT_EQ(store.listAvailableKeys().front(), CryptoKeyID::forJournalID(QStringLiteral("j1"), fingerprint));
    EXPECT_TRUE(store.existingKeyPairWithFingerprint(fingerprint.toUpper()));
    EXPECT_EQ(store.existingKeyIDsForKeyUsage(CryptoKeyUsage::forJournalID(QStringLiteral("j1"))).size(), 1);
    EXPECT_TRUE(m_manager.containsKeyWithFingerprint(fingerprint, CryptoKeyUsage::KeyType::journal));

    std::promise<bool> generated;
    // The lambda refers to the local promise, so the get() below has to wait before the test may
    // end. The result counts as good only if it holds a pair, not merely no error.
    store.generateKeyPairForKeyUsage(CryptoKeyUsage::forUserID(QStringLiteral("u7")),
        platform::DispatchQueue::serial(QStringLiteral("store-test")),
        [&](QMSyncCryptoKeyStore::KeyPairResult result) { generated.set_value(result.ok() && *result); });
    EXPECT_TRUE(generated.get_future().get());
    // Looked up through the manager, which had no part in generating the key, to show that it was
    // stored in the shared folder.
    EXPECT_TRUE(m_manager.keyPairFor(QStringLiteral("u7")));
}

TEST_F(CryptoKeyManagerTest, the_current_users_key_and_the_owner_key_of_its_own_journals)
{
    QMTestStore store;
    // Checked before signIn(), while there is no current user to take an ID from.
    EXPECT_FALSE(m_manager.keyPairForCurrentUser(store.mainContext())) << "nobody signed in";
    const QMResult<CryptoKeyManager::KeyPair> imported = m_manager.importKeyPairFromPKCS12Data(containers().user);
    ASSERT_TRUE(imported.ok());
    crypto_test::signIn(store, QStringLiteral("u1"));

    const CryptoKeyManager::KeyPair own = m_manager.keyPairForCurrentUser(store.mainContext());
    ASSERT_TRUE(own);
    // The key is found by way of the signed-in user's ID, u1, which is also the ID in the
    // container's name.
    EXPECT_EQ(own->keyFingerprint(), (*imported)->keyFingerprint());

    struct Case {
        std::optional<QString> ownerID;
        bool hasKey;
    };
    // The current user's key exists throughout, so the two negative rows show that ownership
    // decides the answer and not whether a key is available.
    const std::vector<Case> cases {
        { QStringLiteral("u1"), true }, { QStringLiteral("u2"), false }, // somebody else's journal
        { std::nullopt, false }, // no owner named
    };
    for (const Case& c : cases) {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        // Without an owner ID the setter is not called at all, so the journal keeps its initial
        // state instead of receiving an empty string.
        if (c.ownerID)
            journal->setOwnerID(*c.ownerID);
        EXPECT_EQ(bool(m_manager.ownerKeyPairIfOwnedByMe(*journal)), c.hasKey)
            << c.ownerID.value_or("none").toStdString();
    }
}

TEST(CryptoKeyManagerListingTest, diagnostics_lines_pad_or_cut_type_and_object_id)
{
    struct Case {
        CryptoKeyID keyID;
        QString expected;
    };
    // After five spaces the type fills ten columns and the object ID six, followed by a space and
    // the fingerprint in lower case. So "abcdefgh" is cut to "abcdef", while "u1" gets four spaces
    // of padding plus the separator.
    const std::vector<Case> cases {
        { CryptoKeyID::forJournalID(QStringLiteral("abcdefgh"), QStringLiteral("FF")), "     journal   abcdef ff" },
        { CryptoKeyID::forUserID(QStringLiteral("u1"), QStringLiteral("0a")), "     user      u1     0a" },
        { CryptoKeyID(CryptoKeyUsage::forContentUserID(QStringLiteral("u")), QStringLiteral("1")),
            "     content   u      1" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CryptoKeyManager::listingLine(c.keyID), c.expected);
}

} // namespace
