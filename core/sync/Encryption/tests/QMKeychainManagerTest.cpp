// The keychain manager: single items, legacy fallback and copying, non-UTF-8 text, deletion from
// both and unavailable keychains.
#include "core/sync/Encryption/Keychain/QMKeychainManager.h"
#include "core/foundation/BuildAndDevice/QMKeychain.h"
#include "core/sync/Encryption/tests/KeychainTestSupport.h"

using platform::KeychainItem;
using platform::KeychainQuery;

namespace {

const QString kService = QStringLiteral("Manager Test");

WardlockQuery makeQuery(const QString& account, bool modern = true)
{
    WardlockQuery query;
    query.setService(kService);
    query.setAccount(account);
    query.setUseModernKeychain(modern);
    return query;
}

KeychainItem storedItem(const QString& account, bool legacy, const QByteArray& data)
{
    KeychainItem item;
    item.service = kService;
    item.account = account;
    item.legacy = legacy;
    item.data = data;
    return item;
}

// "modern=<data>" / "legacy=<data>" for every item of kService and `account`.
QStringList stored(const QString& account)
{
    KeychainQuery query;
    query.service = kService;
    query.account = account;
    const QMResult<std::vector<KeychainItem>> items = platform::Keychain::shared().findAll(query);
    QStringList lines;
    if (items) {
        for (const KeychainItem& item : *items)
            lines << (item.legacy ? QStringLiteral("legacy=") : QStringLiteral("modern="))
                    + QString::fromLatin1(item.data);
    }
    lines.sort();
    return lines;
}

class QMKeychainManagerTest : public keychain_test::SharedKeychainTest { };

TEST_F(QMKeychainManagerTest, saving_twice_keeps_one_item_with_the_second_data)
{
    WardlockQuery query = makeQuery(QStringLiteral("a"));
    query.setPasswordData(QByteArrayLiteral("one"));
    ASSERT_TRUE(query.save().ok());
    query.setPasswordData(QByteArrayLiteral("two"));
    ASSERT_TRUE(query.save().ok());
    EXPECT_EQ(stored(QStringLiteral("a")), QStringList { "modern=two" });

    WardlockQuery missingData = makeQuery(QStringLiteral("a"));
    const QMStatus refused = missingData.save();
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().is(WardlockErrorDomain, WardlockErrorBadArguments));
    EXPECT_EQ(stored(QStringLiteral("a")), QStringList { "modern=two" });
}

TEST_F(QMKeychainManagerTest, reads_fall_back_to_the_legacy_keychain_and_copy_the_item_over)
{
    struct Case {
        const char* name;
        std::vector<KeychainItem> before;
        QString expectedData; // empty: not found
        QStringList after;
        int fallbackLines;
    };
    const QString account = QStringLiteral("acc");
    const std::vector<Case> cases {
        { "modern only", { storedItem(account, false, "m") }, "m", { "modern=m" }, 0 },
        { "legacy only", { storedItem(account, true, "l") }, "l", { "legacy=l", "modern=l" }, 1 },
        { "both", { storedItem(account, false, "m"), storedItem(account, true, "l") }, "m", { "legacy=l", "modern=m" },
            0 },
        { "modern empty", { storedItem(account, false, ""), storedItem(account, true, "l") }, "l",
            { "legacy=l", "modern=l" }, 1 },
        { "neither", {}, "", {}, 1 },
    };
    for (const Case& c : cases) {
        reset();
        for (const KeychainItem& item : c.before)
            ASSERT_TRUE(keychain().add(item).ok()) << c.name;
        const qsizetype linesBefore = linesWith(QStringLiteral("[Keychain] Error Fetching Item: ")).size();
        const QMResult<QByteArray> data = QMKeychainManager::fetchItemData(makeQuery(account));
        if (c.expectedData.isEmpty()) {
            ASSERT_FALSE(data.ok()) << c.name;
            EXPECT_TRUE(data.error().is(QMKeychainErrorDomain, QMKeychainErrorItemNotFound)) << c.name;
        } else {
            ASSERT_TRUE(data.ok()) << c.name;
            EXPECT_EQ(QString::fromLatin1(*data), c.expectedData) << c.name;
        }
        EXPECT_EQ(stored(account), c.after) << c.name;
        EXPECT_EQ(linesWith(QStringLiteral("[Keychain] Error Fetching Item: ")).size() - linesBefore, c.fallbackLines)
            << c.name;
    }
}

TEST_F(QMKeychainManagerTest, text_that_is_not_utf8_is_not_found)
{
    ASSERT_TRUE(keychain().add(storedItem(QStringLiteral("t"), false, QByteArray("\xff\xfe", 2))).ok());
    ASSERT_TRUE(keychain().add(storedItem(QStringLiteral("u"), false, "Grüße")).ok());
    const QMResult<QString> bad = QMKeychainManager::fetchItem(makeQuery(QStringLiteral("t")));
    ASSERT_FALSE(bad.ok());
    EXPECT_TRUE(bad.error().is(QMKeychainErrorDomain, QMKeychainErrorItemNotFound));
    const QMResult<QString> good = QMKeychainManager::fetchItem(makeQuery(QStringLiteral("u")));
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*good, QStringLiteral("Grüße"));
}

TEST_F(QMKeychainManagerTest, fetch_all_moves_legacy_items_into_the_shared_group)
{
    WardlockQuery none;
    none.setService(QStringLiteral("Nothing Here"));
    const QMResult<std::vector<KeychainItem>> empty = QMKeychainManager::fetchAll(none);
    ASSERT_FALSE(empty.ok());
    EXPECT_TRUE(empty.error().is(QMKeychainErrorDomain, QMKeychainErrorItemNotFound));

    // The legacy keychain has no groups: whatever group a legacy item was
    // saved with, it moves into the shared one.
    KeychainItem legacy = storedItem(QStringLiteral("x"), true, "secret");
    legacy.accessGroup = QMKeychain::accessGroup();
    ASSERT_TRUE(keychain().add(legacy).ok());
    ASSERT_TRUE(keychain().add(storedItem(QStringLiteral("y"), true, "ungrouped")).ok());
    WardlockQuery all;
    all.setService(kService);
    const QMResult<std::vector<KeychainItem>> listed = QMKeychainManager::fetchAll(all);
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_TRUE(listed->front().data.isEmpty()) << "attributes only";
    EXPECT_EQ(stored(QStringLiteral("x")), (QStringList { "legacy=secret", "modern=secret" }));
    EXPECT_EQ(stored(QStringLiteral("y")), (QStringList { "legacy=ungrouped", "modern=ungrouped" }));
    KeychainQuery moved;
    moved.service = kService;
    moved.legacy = false;
    for (const KeychainItem& item : keychain().findAll(moved).valueOr({}))
        EXPECT_EQ(item.accessGroup, QMKeychain::accessGroup()) << item.account.toStdString();
    EXPECT_TRUE(linesWith(QStringLiteral("[Keychain] Error Copying Item: ")).isEmpty());
}

TEST_F(QMKeychainManagerTest, deleting_removes_the_item_from_both_keychains)
{
    ASSERT_TRUE(keychain().add(storedItem(QStringLiteral("d"), false, "m")).ok());
    ASSERT_TRUE(keychain().add(storedItem(QStringLiteral("d"), true, "l")).ok());
    ASSERT_TRUE(QMKeychainManager::deleteItem(makeQuery(QStringLiteral("d"))).ok());
    EXPECT_EQ(stored(QStringLiteral("d")), QStringList());

    const QMStatus again = QMKeychainManager::deleteItem(makeQuery(QStringLiteral("d")));
    ASSERT_FALSE(again.ok());
    EXPECT_TRUE(again.error().is(WardlockErrorDomain, platform::KeychainErrorItemNotFound));
}

// A keychain that cannot be read is never reported as missing an item.
TEST_F(QMKeychainManagerTest, an_unavailable_keychain_is_not_an_empty_one)
{
    const auto backend = makeKeychainUnavailable();
    WardlockQuery all;
    all.setService(kService);
    const std::vector<std::pair<const char*, QMError>> outcomes {
        { "fetchItemData", QMKeychainManager::fetchItemData(makeQuery(QStringLiteral("a"))).error() },
        { "fetchItem", QMKeychainManager::fetchItem(makeQuery(QStringLiteral("a"))).error() },
        { "fetchAll", QMKeychainManager::fetchAll(all).error() },
    };
    for (const auto& [what, error] : outcomes) {
        EXPECT_TRUE(error.is(QMKeychainErrorDomain, QMKeychainErrorUnavailable)) << what;
        EXPECT_FALSE(error.is(QMKeychainErrorDomain, QMKeychainErrorItemNotFound)) << what;
    }
    EXPECT_EQ(backend->changeAttempts(), 0) << "a failed read writes nothing";

    const QMStatus deleted = QMKeychainManager::deleteItem(makeQuery(QStringLiteral("a")));
    ASSERT_FALSE(deleted.ok());
    EXPECT_TRUE(deleted.error().is(WardlockErrorDomain, platform::KeychainErrorUnavailable));
}

TEST_F(QMKeychainManagerTest, the_password_facade_saves_reads_lists_and_deletes_text)
{
    ASSERT_TRUE(QMWardlock::setPassword(QStringLiteral("pässword"), kService, QStringLiteral("p")).ok());
    ASSERT_TRUE(QMWardlock::setPassword(QStringLiteral("other"), kService, QStringLiteral("q")).ok());
    EXPECT_EQ(QMWardlock::passwordForService(kService, QStringLiteral("p")),
        std::optional<QString>(QStringLiteral("pässword")));
    EXPECT_EQ(QMWardlock::accountsForService(kService).size(), 2u);
    EXPECT_TRUE(QMWardlock::accountsForService(kService).front().data.isEmpty()) << "attributes only";
    ASSERT_TRUE(QMWardlock::deletePasswordForService(kService, QStringLiteral("p")).ok());
    EXPECT_FALSE(QMWardlock::passwordForService(kService, QStringLiteral("p")).has_value());
    const QMResult<QString> missing = QMWardlock::passwordForServiceWithError(kService, QStringLiteral("p"));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().is(WardlockErrorDomain, platform::KeychainErrorItemNotFound));
    EXPECT_TRUE(QMWardlock::accountsForService(QStringLiteral("No Such Service")).empty());

    QMWardlock::setAccessibilityType(platform::KeychainAccessibility::AfterFirstUnlock);
    ASSERT_TRUE(QMWardlock::setPassword(QStringLiteral("x"), kService, QStringLiteral("r")).ok());
    QMWardlock::setAccessibilityType(std::nullopt);
    KeychainQuery r;
    r.service = kService;
    r.account = QStringLiteral("r");
    EXPECT_EQ(keychain().find(r).valueOr({}).accessibility, platform::KeychainAccessibility::AfterFirstUnlock);
}

TEST(WardlockQueryTest, debug_description_names_what_is_set)
{
    struct Case {
        std::optional<QString> account, service, group;
        QString expected;
    };
    const std::vector<Case> cases {
        { {}, {}, {}, "WardlockQuery" },
        { {}, QStringLiteral("S"), {}, "WardlockQuery Service [S]" },
        { QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("G"),
            "WardlockQuery Account [A] Service [S] AccessGroup [G]" },
    };
    for (const Case& c : cases) {
        WardlockQuery query;
        query.setAccount(c.account);
        query.setService(c.service);
        query.setAccessGroup(c.group);
        EXPECT_EQ(query.debugDescription(), c.expected);
    }
}

TEST(WardlockQueryTest, the_store_query_follows_the_keychain_kind_and_synchronization_mode)
{
    struct Case {
        bool modern;
        int mode;
        platform::KeychainSynchronizable expected;
    };
    const std::vector<Case> cases {
        { true, 0, platform::KeychainSynchronizable::Any },
        { false, 1, platform::KeychainSynchronizable::No },
        { true, 2, platform::KeychainSynchronizable::Yes },
        { true, 7, platform::KeychainSynchronizable::Any },
    };
    for (const Case& c : cases) {
        WardlockQuery query = makeQuery(QStringLiteral("a"), c.modern);
        query.setSynchronizationMode(c.mode);
        const KeychainQuery storeQuery = query.query();
        EXPECT_EQ(storeQuery.synchronizable, c.expected) << c.mode;
        EXPECT_EQ(storeQuery.legacy, std::optional<bool>(!c.modern));
        EXPECT_EQ(storeQuery.service, std::optional<QString>(kService));
        EXPECT_FALSE(storeQuery.accessGroup.has_value());
    }
    EXPECT_FALSE(WardlockQuery::errorWithCode(0).has_value());
    EXPECT_EQ(WardlockQuery::errorWithCode(-25300)->code(), -25300);
}

} // namespace
