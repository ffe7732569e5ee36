// The behaviour every keychain backend shares, run against the file store and
// against the Secret Service of a private keyring.

// GLib before Qt (see KeychainSecretService.cpp).
#include <libsecret/secret.h>

#include "platform/keychain/Keychain.h"
#include "platform/keychain/KeychainFileBackend.h"
#include "platform/keychain/KeychainSecretService.h"
#include "platform/keychain/tests/KeychainSessionKeyring.h"
#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace platform;

namespace {

keychain_test::SessionKeyring& sessionKeyring()
{
    static keychain_test::SessionKeyring keyring;
    return keyring;
}

// Stops the private keyring while the test program still runs normally.
class KeyringEnvironment : public ::testing::Environment {
public:
    void TearDown() override { sessionKeyring().stop(); }
};
[[maybe_unused]] const ::testing::Environment* const keyringEnvironment
    = ::testing::AddGlobalTestEnvironment(new KeyringEnvironment);

// Why the private keyring is not there; empty when it runs.
const QString& keyringProblem()
{
    static const QString problem = sessionKeyring().start();
    return problem;
}

KeychainItem makeItem(const QString& account, const QByteArray& data = "secret")
{
    KeychainItem item;
    item.service = QStringLiteral("Backend Test");
    item.account = account;
    item.data = data;
    return item;
}

KeychainQuery accountQuery(const QString& account)
{
    KeychainQuery query;
    query.service = QStringLiteral("Backend Test");
    query.account = account;
    return query;
}

QStringList describe(const QMResult<std::vector<KeychainItem>>& found)
{
    QStringList lines;
    if (!found)
        return { found.error().is(KeychainErrorDomain, KeychainErrorItemNotFound) ? QStringLiteral("not found")
                                                                                  : QStringLiteral("error") };
    for (const KeychainItem& item : *found)
        lines << QStringLiteral("%1/%2/%3/%4=%5")
                     .arg(item.account)
                     .arg(int(item.synchronizable))
                     .arg(int(item.legacy))
                     .arg(item.accessGroup, QString::fromLatin1(item.data));
    return lines;
}

class KeychainBackendTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (QLatin1String(GetParam()) == QLatin1String("file")) {
            m_backend = std::make_shared<KeychainFileBackend>(
                QDir(testsupport::makeScratchDirectory(QStringLiteral("keychain"))).filePath(QStringLiteral("K")));
        } else {
            if (!keyringProblem().isEmpty())
                GTEST_SKIP() << keyringProblem().toStdString();
            QMResult<std::unique_ptr<KeychainSecretService>> service = KeychainSecretService::connect();
            ASSERT_TRUE(service.ok()) << service.error().description().toStdString();
            m_backend = std::move(*service);
            (void)m_backend->remove({});
        }
        m_keychain = std::make_unique<Keychain>(m_backend);
    }
    void TearDown() override
    {
        if (m_keychain)
            (void)m_keychain->remove({});
    }

    std::shared_ptr<KeychainBackend> m_backend;
    std::unique_ptr<Keychain> m_keychain;
};

TEST_P(KeychainBackendTest, items_round_trip_with_every_attribute)
{
    KeychainItem item = makeItem(QStringLiteral("alice"), QByteArray("\x00\xff binary", 9));
    item.accessGroup = QStringLiteral("team.group");
    item.synchronizable = true;
    item.accessibility = KeychainAccessibility::AfterFirstUnlockThisDeviceOnly;
    item.label = QStringLiteral("Label ü");
    item.comment = QStringLiteral("someone@example.com");
    ASSERT_TRUE(m_keychain->add(item).ok());

    const QMResult<KeychainItem> found = m_keychain->find(accountQuery(QStringLiteral("alice")));
    ASSERT_TRUE(found.ok()) << found.error().description().toStdString();
    KeychainItem expected = item;
    expected.creationDate = found->creationDate;
    expected.modificationDate = found->modificationDate;
    EXPECT_EQ(*found, expected);
    EXPECT_TRUE(found->creationDate.isValid());
}

TEST_P(KeychainBackendTest, queries_select_by_every_identity_attribute_in_order_of_adding)
{
    KeychainItem synced = makeItem(QStringLiteral("a"), "2");
    synced.synchronizable = true;
    KeychainItem legacy = makeItem(QStringLiteral("a"), "3");
    legacy.legacy = true;
    KeychainItem grouped = makeItem(QStringLiteral("b"), "4");
    grouped.accessGroup = QStringLiteral("g");
    for (const KeychainItem& item : { makeItem(QStringLiteral("a"), "1"), synced, legacy, grouped })
        ASSERT_TRUE(m_keychain->add(item).ok());

    struct Case {
        KeychainQuery query;
        QStringList expected;
    };
    const std::optional<QString> service = QStringLiteral("Backend Test");
    const std::vector<Case> cases {
        { { service, {}, {}, KeychainSynchronizable::Any, {} }, { "a/0/0/=1", "a/1/0/=2", "a/0/1/=3", "b/0/0/g=4" } },
        { { service, QStringLiteral("a"), {}, KeychainSynchronizable::Yes, {} }, { "a/1/0/=2" } },
        { { service, QStringLiteral("a"), {}, KeychainSynchronizable::No, false }, { "a/0/0/=1" } },
        { { service, QStringLiteral("a"), {}, KeychainSynchronizable::Any, true }, { "a/0/1/=3" } },
        { { service, {}, QStringLiteral(""), KeychainSynchronizable::Any, {} },
            { "a/0/0/=1", "a/1/0/=2", "a/0/1/=3" } },
        { { service, {}, QStringLiteral("g"), KeychainSynchronizable::Any, {} }, { "b/0/0/g=4" } },
        { { service, QStringLiteral("c"), {}, KeychainSynchronizable::Any, {} }, { "not found" } },
        { { QStringLiteral("Other"), {}, {}, KeychainSynchronizable::Any, {} }, { "not found" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(m_keychain->findAll(c.query)), c.expected) << c.expected.join(' ').toStdString();
}

TEST_P(KeychainBackendTest, changes_keep_one_item_per_identity)
{
    KeychainItem synced = makeItem(QStringLiteral("a"), "2");
    synced.synchronizable = true;
    ASSERT_TRUE(m_keychain->add(makeItem(QStringLiteral("a"), "1")).ok());
    ASSERT_TRUE(m_keychain->add(synced).ok());
    ASSERT_TRUE(m_keychain->add(makeItem(QStringLiteral("b"), "3")).ok());
    KeychainQuery all;
    all.service = QStringLiteral("Backend Test");
    auto sortedItems = [&] {
        QStringList lines = describe(m_keychain->findAll(all));
        lines.sort();
        return lines;
    };

    const QMStatus duplicate = m_keychain->add(makeItem(QStringLiteral("a"), "again"));
    ASSERT_FALSE(duplicate.ok());
    EXPECT_TRUE(duplicate.error().is(KeychainErrorDomain, KeychainErrorDuplicateItem));

    // Making the device-only "a" synchronizable would merge it into the
    // other "a": refused, nothing changes.
    KeychainItemChanges sync;
    sync.synchronizable = true;
    KeychainQuery deviceA = accountQuery(QStringLiteral("a"));
    deviceA.synchronizable = KeychainSynchronizable::No;
    const QMStatus merge = m_keychain->update(deviceA, sync);
    ASSERT_FALSE(merge.ok());
    EXPECT_TRUE(merge.error().is(KeychainErrorDomain, KeychainErrorDuplicateItem));
    const QStringList untouched { "a/0/0/=1", "a/1/0/=2", "b/0/0/=3" };
    EXPECT_EQ(sortedItems(), untouched);

    KeychainItemChanges data;
    data.data = QByteArrayLiteral("x");
    ASSERT_TRUE(m_keychain->update(accountQuery(QStringLiteral("a")), data).ok());
    EXPECT_EQ(sortedItems(), (QStringList { "a/0/0/=x", "a/1/0/=x", "b/0/0/=3" }));

    // Replacing every "a" by one item leaves exactly that one.
    ASSERT_TRUE(m_keychain->replace(accountQuery(QStringLiteral("a")), makeItem(QStringLiteral("a"), "new")).ok());
    EXPECT_EQ(sortedItems(), (QStringList { "a/0/0/=new", "b/0/0/=3" }));
    // Replacing with an item of a new identity adds it and removes the old.
    ASSERT_TRUE(m_keychain->replace(accountQuery(QStringLiteral("a")), synced).ok());
    EXPECT_EQ(sortedItems(), (QStringList { "a/1/0/=2", "b/0/0/=3" }));

    ASSERT_TRUE(m_keychain->remove(accountQuery(QStringLiteral("a"))).ok());
    const QMStatus again = m_keychain->remove(accountQuery(QStringLiteral("a")));
    ASSERT_FALSE(again.ok());
    EXPECT_TRUE(again.error().is(KeychainErrorDomain, KeychainErrorItemNotFound));
    EXPECT_EQ(sortedItems(), (QStringList { "b/0/0/=3" }));
}

INSTANTIATE_TEST_SUITE_P(Backends, KeychainBackendTest, ::testing::Values("file", "secret-service"));

// A locked keyring is unavailable, never "no such item".
TEST(KeychainSecretServiceTest, a_locked_keyring_is_unavailable_not_empty)
{
    if (!keyringProblem().isEmpty())
        GTEST_SKIP() << keyringProblem().toStdString();
    QMResult<std::unique_ptr<KeychainSecretService>> connected = KeychainSecretService::connect();
    ASSERT_TRUE(connected.ok());
    Keychain keychain(std::shared_ptr<KeychainBackend>(std::move(*connected)));
    (void)keychain.remove({});
    ASSERT_TRUE(keychain.add(makeItem(QStringLiteral("kept"))).ok());

    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    ASSERT_NE(service, nullptr);
    SecretCollection* collection
        = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    ASSERT_NE(collection, nullptr);
    GList* objects = g_list_append(nullptr, collection);
    const gint locked = secret_service_lock_sync(service, objects, nullptr, nullptr, &error);
    g_list_free(objects);
    g_object_unref(collection);
    g_object_unref(service);
    ASSERT_EQ(locked, 1);

    const std::vector<std::pair<const char*, QMError>> outcomes {
        { "find existing", keychain.find(accountQuery(QStringLiteral("kept"))).error() },
        { "find missing", keychain.find(accountQuery(QStringLiteral("missing"))).error() },
        { "add", keychain.add(makeItem(QStringLiteral("new"))).error() },
        { "remove", keychain.remove(accountQuery(QStringLiteral("kept"))).error() },
    };
    for (const auto& [what, outcome] : outcomes)
        EXPECT_TRUE(outcome.is(KeychainErrorDomain, KeychainErrorUnavailable)) << what;

    // A fresh daemon unlocks the same keyring again: the item survived.
    ASSERT_EQ(sessionKeyring().restart(), QString());
    QMResult<std::unique_ptr<KeychainSecretService>> reconnected = KeychainSecretService::connect();
    ASSERT_TRUE(reconnected.ok());
    const QMResult<std::vector<KeychainItem>> kept = (*reconnected)->findAll(accountQuery(QStringLiteral("kept")));
    EXPECT_EQ(describe(kept), (QStringList { "kept/0/0/=secret" }));
    (void)(*reconnected)->remove({});
}

// The shared keychain chooses its backend at first use and says so once.
TEST(KeychainSelectionTest, the_shared_keychain_uses_the_keyring_when_one_answers)
{
    auto logger = std::make_shared<testsupport::RecordingLogger>();
    Log::addLogger(logger);
    struct Case {
        const char* override;
        bool needsKeyring;
        const char* backend;
        int fileWarnings;
    };
    const std::vector<Case> cases {
        { "file", false, "file", 1 },
        { "", true, "secret-service", 0 },
    };
    for (const Case& c : cases) {
        if (c.needsKeyring && !keyringProblem().isEmpty())
            continue;
        Log::flush();
        const qsizetype before = logger->lines().filter(QStringLiteral("protected by file permissions only")).size();
        qputenv("QM_KEYCHAIN_STORE", c.override);
        Keychain::setSharedBackend(nullptr);
        const QMResult<std::vector<KeychainItem>> first
            = Keychain::shared().findAll(accountQuery(QStringLiteral("none")));
        (void)Keychain::shared().findAll(accountQuery(QStringLiteral("none")));
        EXPECT_EQ(Keychain::shared().backend()->name(), QLatin1String(c.backend));
        EXPECT_TRUE(first.error().is(KeychainErrorDomain, KeychainErrorItemNotFound)) << c.backend;
        Log::flush();
        EXPECT_EQ(logger->lines().filter(QStringLiteral("protected by file permissions only")).size() - before,
            c.fileWarnings)
            << c.backend;
    }
    Log::removeLogger(logger);
    qunsetenv("QM_KEYCHAIN_STORE");
    Keychain::setSharedBackend(nullptr);
}

} // namespace
