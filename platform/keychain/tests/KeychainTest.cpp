// The keychain: items round-trip, queries, duplicates, replace and update, removal, private files,
// unreadable or damaged stores, concurrent writers.
#include "platform/keychain/Keychain.h"
#include "platform/keychain/KeychainFileStore.h"
#include "platform/testsupport/FilePermissions.h"

#include "platform/foundation/Files/AtomicFile.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <thread>

using namespace platform;

namespace {

// Exercises the keychain through its public calls and, where the file format matters, by writing
// the store and key files directly. The small helpers build items and queries that share one
// service name, so tests differ only in account, group, synchronizable flag and data. The fixture
// gives each test its own scratch directory, and several tests open a second Keychain on it to
// prove that state lives in the files and not in the object. Failures are checked by error code,
// because "not found", "duplicate" and "unavailable" ask for different reactions from a caller.
KeychainItem makeItem(const QString& account, bool synchronizable = false, const QString& group = {},
    const QByteArray& data = QByteArrayLiteral("secret"))
{
    KeychainItem item;
    item.service = QStringLiteral("Test Service");
    item.account = account;
    item.accessGroup = group;
    item.synchronizable = synchronizable;
    item.data = data;
    return item;
}

// Group and synchronizable flag stay at their defaults, which do not narrow the search: an account
// stored both as synchronizable and as local matches twice.
KeychainQuery accountQuery(const QString& account)
{
    KeychainQuery query;
    query.service = QStringLiteral("Test Service");
    query.account = account;
    return query;
}

bool isError(const QMError& error, KeychainErrorCode code)
{
    return error.is(KeychainErrorDomain, code);
}

// A failed read is recorded as a test failure and yields empty bytes, so the calling test goes on.
// Call it only for files that are expected to exist.
QByteArray readFile(const QString& path)
{
    QMResult<QByteArray> bytes = AtomicFile::read(path);
    EXPECT_TRUE(bytes.ok()) << path.toStdString();
    return bytes.valueOr({});
}

class KeychainTest : public ::testing::Test {
protected:
    // Names a child of the scratch directory that does not exist yet, so tests can see whether and
    // with what permissions the keychain creates it. It must stay declared before m_keychain,
    // which is initialized from it.
    QString m_directory
        = QDir(testsupport::makeScratchDirectory(QStringLiteral("keychain"))).filePath(QStringLiteral("Keychains"));
    Keychain m_keychain { m_directory };
};

TEST_F(KeychainTest, items_round_trip_with_every_attribute_and_survive_a_new_instance)
{
    // The data starts with a zero byte, so its length of 9 is given explicitly; taken as a C
    // string it would be empty. The bytes also are not valid UTF-8, which shows that data is not
    // handled as text.
    KeychainItem item
        = makeItem(QStringLiteral("alice"), true, QStringLiteral("team.group"), QByteArray("\x00\xff binary", 9));
    item.accessibility = KeychainAccessibility::AfterFirstUnlockThisDeviceOnly;
    item.label = QStringLiteral("Label ü");
    item.comment = QStringLiteral("A comment");
    ASSERT_TRUE(m_keychain.add(item).ok());

    // A second instance on the same directory can know the item only from the files. It stays open
    // below and has to see the later update and removal made through m_keychain.
    const Keychain reopened(m_directory);
    const QMResult<KeychainItem> found = reopened.find(accountQuery(QStringLiteral("alice")));
    ASSERT_TRUE(found.ok()) << found.error().description().toStdString();
    KeychainItem expected = item;
    // The item was added without dates, so the stored ones are copied over and the comparison
    // covers all the other attributes at once.
    expected.creationDate = found->creationDate;
    expected.modificationDate = found->modificationDate;
    EXPECT_EQ(*found, expected);
    EXPECT_TRUE(found->creationDate.isValid());

    // Fields left unset in the changes keep their stored value, as the label shows. Changing the
    // synchronizable flag changes the item's identity too, and the account query still finds it
    // because it does not filter on the flag.
    KeychainItemChanges changes;
    changes.data = QByteArrayLiteral("new secret");
    changes.synchronizable = false;
    ASSERT_TRUE(m_keychain.update(accountQuery(QStringLiteral("alice")), changes).ok());
    const QMResult<KeychainItem> updated = reopened.find(accountQuery(QStringLiteral("alice")));
    ASSERT_TRUE(updated.ok());
    EXPECT_EQ(updated->data, QByteArrayLiteral("new secret"));
    EXPECT_FALSE(updated->synchronizable);
    EXPECT_EQ(updated->label, item.label);

    ASSERT_TRUE(m_keychain.remove(accountQuery(QStringLiteral("alice"))).ok());
    const QMResult<KeychainItem> gone = reopened.find(accountQuery(QStringLiteral("alice")));
    ASSERT_FALSE(gone.ok());
    EXPECT_TRUE(isError(gone.error(), KeychainErrorItemNotFound));
}

TEST_F(KeychainTest, queries_select_by_service_account_group_and_synchronizable_flag)
{
    // The first two items differ only in the synchronizable flag, and both adds succeed: the flag
    // is part of the identity.
    ASSERT_TRUE(m_keychain.add(makeItem(QStringLiteral("a"), false)).ok());
    ASSERT_TRUE(m_keychain.add(makeItem(QStringLiteral("a"), true)).ok());
    ASSERT_TRUE(m_keychain.add(makeItem(QStringLiteral("b"), false, QStringLiteral("g"))).ok());
    KeychainItem other = makeItem(QStringLiteral("a"));
    other.service = QStringLiteral("Other Service");
    ASSERT_TRUE(m_keychain.add(other).ok());

    // An absent optional means "do not filter", while an empty string is a value to match.
    struct Case {
        std::optional<QString> service, account, group;
        KeychainSynchronizable sync;
        QStringList expected; // "<account>/<sync>/<group>" in order of adding
    };
    const QString service = QStringLiteral("Test Service");
    // The two meanings of "no group" show in the rows for the service alone: with no group given,
    // all three items match, but with the group "" the item b in group g drops out. The row
    // without a service gives "a/0/" twice, once from each service.
    const std::vector<Case> cases {
        { service, std::nullopt, std::nullopt, KeychainSynchronizable::Any, { "a/0/", "a/1/", "b/0/g" } },
        { service, QStringLiteral("a"), std::nullopt, KeychainSynchronizable::Yes, { "a/1/" } },
        { service, QStringLiteral("a"), std::nullopt, KeychainSynchronizable::No, { "a/0/" } },
        { service, std::nullopt, QStringLiteral(""), KeychainSynchronizable::Any, { "a/0/", "a/1/" } },
        { service, std::nullopt, QStringLiteral("g"), KeychainSynchronizable::Any, { "b/0/g" } },
        { std::nullopt, QStringLiteral("a"), std::nullopt, KeychainSynchronizable::No, { "a/0/", "a/0/" } },
        { service, QStringLiteral("c"), std::nullopt, KeychainSynchronizable::Any, {} },
        { service, QStringLiteral("b"), std::nullopt, KeychainSynchronizable::Yes, {} },
    };
    for (const Case& c : cases) {
        const QMResult<std::vector<KeychainItem>> found
            = m_keychain.findAll({ c.service, c.account, c.group, c.sync, std::nullopt });
        // A search without a match is an error and not an empty list, so for the rows that expect
        // nothing this list stays empty and the error code is checked instead.
        QStringList got;
        if (found) {
            for (const KeychainItem& item : *found)
                got << QStringLiteral("%1/%2/%3").arg(item.account).arg(int(item.synchronizable)).arg(item.accessGroup);
        } else {
            EXPECT_TRUE(isError(found.error(), KeychainErrorItemNotFound));
        }
        EXPECT_EQ(got, c.expected) << "account " << c.account.value_or("*").toStdString();
    }
}

TEST_F(KeychainTest, adding_an_item_of_the_same_identity_fails_and_keeps_the_first)
{
    ASSERT_TRUE(m_keychain.add(makeItem(QStringLiteral("a"), false, {}, "one")).ok());
    // Data is not part of the identity: "two" collides with "one" although the contents differ,
    // and the stored item keeps its first value.
    const QMStatus again = m_keychain.add(makeItem(QStringLiteral("a"), false, {}, "two"));
    ASSERT_FALSE(again.ok());
    EXPECT_TRUE(isError(again.error(), KeychainErrorDuplicateItem));
    EXPECT_EQ(m_keychain.find(accountQuery(QStringLiteral("a")))->data, QByteArrayLiteral("one"));

    // An item without a service is refused as a bad parameter before it can be stored.
    KeychainItem noService = makeItem(QStringLiteral("x"));
    noService.service.clear();
    const QMStatus invalid = m_keychain.add(noService);
    ASSERT_FALSE(invalid.ok());
    EXPECT_TRUE(isError(invalid.error(), KeychainErrorParameter));
}

TEST_F(KeychainTest, replace_removes_and_adds_in_one_change_or_not_at_all)
{
    ASSERT_TRUE(m_keychain.add(makeItem(QStringLiteral("a"), true, {}, "sync")).ok());
    ASSERT_TRUE(m_keychain.add(makeItem(QStringLiteral("a"), false, {}, "local")).ok());

    // A new item that would collide with one the query leaves in place:
    // nothing is removed.
    KeychainQuery onlySync = accountQuery(QStringLiteral("a"));
    // The query takes out only the synchronizable item, while the new item is local. The local one
    // stays in place and has the same identity, so the whole replace must fail.
    onlySync.synchronizable = KeychainSynchronizable::Yes;
    const QMStatus clash = m_keychain.replace(onlySync, makeItem(QStringLiteral("a"), false, {}, "new"));
    ASSERT_FALSE(clash.ok());
    EXPECT_TRUE(isError(clash.error(), KeychainErrorDuplicateItem));
    // Two items left means that the synchronizable one was not lost on the way to the error.
    EXPECT_EQ(m_keychain.findAll(accountQuery(QStringLiteral("a")))->size(), 2u);

    // Here the query matches both items, so neither is left to collide with the new one. Two go,
    // one comes, and the count drops from 2 to 1.
    ASSERT_TRUE(
        m_keychain.replace(accountQuery(QStringLiteral("a")), makeItem(QStringLiteral("a"), true, {}, "new")).ok());
    const QMResult<std::vector<KeychainItem>> after = m_keychain.findAll(accountQuery(QStringLiteral("a")));
    ASSERT_TRUE(after.ok());
    ASSERT_EQ(after->size(), 1u);
    EXPECT_EQ(after->front().data, QByteArrayLiteral("new"));

    // Replacing where nothing matches simply adds.
    ASSERT_TRUE(m_keychain.replace(accountQuery(QStringLiteral("b")), makeItem(QStringLiteral("b"))).ok());
    EXPECT_TRUE(m_keychain.find(accountQuery(QStringLiteral("b"))).ok());
}

TEST_F(KeychainTest, update_that_would_merge_two_items_changes_nothing)
{
    ASSERT_TRUE(m_keychain.add(makeItem(QStringLiteral("a"), true, {}, "sync")).ok());
    ASSERT_TRUE(m_keychain.add(makeItem(QStringLiteral("a"), false, {}, "local")).ok());
    // Both items match the query, and setting the flag on both would give the local one the
    // identity of the synchronizable one.
    KeychainItemChanges changes;
    changes.synchronizable = true;
    changes.data = QByteArrayLiteral("changed");
    const QMStatus updated = m_keychain.update(accountQuery(QStringLiteral("a")), changes);
    ASSERT_FALSE(updated.ok());
    EXPECT_TRUE(isError(updated.error(), KeychainErrorDuplicateItem));
    // Looks at the local item by itself: its data still reads "local", so the new data was not
    // applied ahead of the failed identity change.
    KeychainQuery local = accountQuery(QStringLiteral("a"));
    local.synchronizable = KeychainSynchronizable::No;
    EXPECT_EQ(m_keychain.find(local)->data, QByteArrayLiteral("local"));

    const QMStatus missing = m_keychain.update(accountQuery(QStringLiteral("zz")), changes);
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(isError(missing.error(), KeychainErrorItemNotFound));
}

TEST_F(KeychainTest, remove_reports_not_found_and_an_empty_query_removes_everything)
{
    // A keychain that was never written to counts as empty, so the answer is "not found". Compare
    // the damaged stores below, which must answer "unavailable".
    const QMResult<KeychainItem> fresh = m_keychain.find({});
    ASSERT_FALSE(fresh.ok());
    EXPECT_TRUE(isError(fresh.error(), KeychainErrorItemNotFound));
    EXPECT_FALSE(QFileInfo::exists(m_directory)) << "reading creates nothing";
    const QMStatus nothing = m_keychain.remove(accountQuery(QStringLiteral("a")));
    ASSERT_FALSE(nothing.ok());
    EXPECT_TRUE(isError(nothing.error(), KeychainErrorItemNotFound));

    ASSERT_TRUE(m_keychain.add(makeItem(QStringLiteral("a"))).ok());
    ASSERT_TRUE(m_keychain.add(makeItem(QStringLiteral("b"))).ok());
    // A default query has no filter and therefore matches every item. Code that builds a query for
    // removal must make sure that it sets the fields it means to filter on.
    ASSERT_TRUE(m_keychain.remove({}).ok());
    const QMResult<std::vector<KeychainItem>> all = m_keychain.findAll({});
    ASSERT_FALSE(all.ok());
    EXPECT_TRUE(isError(all.error(), KeychainErrorItemNotFound));
}

TEST_F(KeychainTest, files_are_private_to_the_user_and_hold_no_secret_in_the_clear)
{
    // With a umask of 0 the system strips no permission bits, so the 0700 and 0600 expected below
    // have to come from the keychain itself. The umask belongs to the whole process and is put
    // back before the first assertion, which could leave the test early.
    const mode_t previous = ::umask(0);
    const QMStatus added = m_keychain.add(
        makeItem(QStringLiteral("alice@example.com"), false, {}, QByteArrayLiteral("correct horse battery staple")));
    ::umask(previous);
    ASSERT_TRUE(added.ok());
    EXPECT_EQ(testsupport::filePermissions(m_directory), mode_t(0700));
    EXPECT_EQ(testsupport::filePermissions(m_keychain.storePath()), mode_t(0600));
    EXPECT_EQ(testsupport::filePermissions(m_keychain.keyPath()), mode_t(0600));
    const QByteArray stored = readFile(m_keychain.storePath());
    EXPECT_FALSE(stored.contains("correct horse"));
    // Item data is written as base64 inside the item list, so a search for the plain text alone
    // would miss a store that was left unencrypted.
    EXPECT_FALSE(stored.contains(QByteArrayLiteral("correct horse battery staple").toBase64()));
    // The account name has to be hidden as well, not only the secret.
    EXPECT_FALSE(stored.contains("alice@example.com"));
    EXPECT_EQ(readFile(m_keychain.keyPath()).size(), 32);
}

// Every way the store can be unreadable: reads say "unavailable", never "not
// found", and writes leave the damaged files exactly as they were.
TEST_F(KeychainTest, an_unreadable_store_is_unavailable_not_empty_and_is_never_overwritten)
{
    // Each damage function gets a keychain that already holds one item and alters its files behind
    // its back. An ASSERT that fails inside one ends only that function, not the test around it.
    struct Case {
        const char* name;
        std::function<void(const Keychain&)> damage;
    };
    const std::vector<Case> cases {
        { "garbage store",
            [](const Keychain& k) { ASSERT_TRUE(AtomicFile::write(k.storePath(), "not a store", 0600).ok()); } },
        { "empty store", [](const Keychain& k) { ASSERT_TRUE(AtomicFile::write(k.storePath(), {}, 0600).ok()); } },
        { "truncated store",
            [](const Keychain& k) {
                // Cutting three bytes off the end leaves the start of the file intact, so the
                // damage shows only when the whole store is checked.
                const QByteArray bytes = readFile(k.storePath());
                ASSERT_TRUE(AtomicFile::write(k.storePath(), bytes.left(bytes.size() - 3), 0600).ok());
            } },
        { "missing key", [](const Keychain& k) { ASSERT_TRUE(QFile::remove(k.keyPath())); } },
        { "other key",
            [](const Keychain& k) { ASSERT_TRUE(AtomicFile::write(k.keyPath(), QByteArray(32, 'k'), 0600).ok()); } },
        { "short key",
            [](const Keychain& k) { ASSERT_TRUE(AtomicFile::write(k.keyPath(), QByteArray(31, 'k'), 0600).ok()); } },
        { "store is a folder",
            [](const Keychain& k) {
                // The path exists but cannot be read as a file, which must not be mistaken for a
                // store that was never created.
                ASSERT_TRUE(QFile::remove(k.storePath()));
                ASSERT_TRUE(QDir().mkdir(k.storePath()));
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory for each case keeps one kind of damage from affecting the next.
        const QString directory = QDir(testsupport::makeScratchDirectory(QStringLiteral("damaged"))).filePath("kc");
        Keychain keychain(directory);
        ASSERT_TRUE(keychain.add(makeItem(QStringLiteral("a"))).ok());
        c.damage(keychain);
        // Snapshots are taken after the damage, since it is the damaged bytes that must survive.
        // The checks before reading avoid false failures from readFile() where the store is a
        // folder or the key is missing.
        const QByteArray storeBefore
            = QFileInfo(keychain.storePath()).isFile() ? readFile(keychain.storePath()) : QByteArray();
        const QByteArray keyBefore
            = QFileInfo::exists(keychain.keyPath()) ? readFile(keychain.keyPath()) : QByteArray();

        const QMResult<KeychainItem> found = keychain.find(accountQuery(QStringLiteral("a")));
        ASSERT_FALSE(found.ok());
        EXPECT_TRUE(isError(found.error(), KeychainErrorUnavailable)) << found.error().description().toStdString();
        EXPECT_TRUE(found.error().underlyingError().has_value());
        // This account was never stored, yet "not found" would be a claim that nobody can make
        // about an unreadable store.
        const QMResult<KeychainItem> other = keychain.find(accountQuery(QStringLiteral("nobody")));
        ASSERT_FALSE(other.ok());
        EXPECT_TRUE(isError(other.error(), KeychainErrorUnavailable));

        // An add that took the damaged store for an empty one would write a new file over it and
        // destroy what might still be recovered.
        const QMStatus added = keychain.add(makeItem(QStringLiteral("b")));
        ASSERT_FALSE(added.ok());
        EXPECT_TRUE(isError(added.error(), KeychainErrorUnavailable));
        // Even removing everything is refused, although it would not need to know the old items.
        const QMStatus removed = keychain.remove({});
        ASSERT_FALSE(removed.ok());
        EXPECT_TRUE(isError(removed.error(), KeychainErrorUnavailable));
        if (QFileInfo(keychain.storePath()).isFile()) {
            EXPECT_EQ(readFile(keychain.storePath()), storeBefore);
        }
        // Empty only in the missing key case; the short key still has 31 bytes and is compared
        // like the others.
        if (!keyBefore.isEmpty()) {
            EXPECT_EQ(readFile(keychain.keyPath()), keyBefore);
        } else {
            EXPECT_FALSE(QFileInfo::exists(keychain.keyPath())) << "no new key may orphan the old store";
        }
    }
}

TEST_F(KeychainTest, a_keychain_without_a_place_is_unavailable)
{
    // A regular file stands where a parent directory is needed, so the keychain's directory cannot
    // be created below it.
    const QString file = QDir(testsupport::makeScratchDirectory(QStringLiteral("blocked"))).filePath("file");
    ASSERT_TRUE(AtomicFile::write(file, "x").ok());
    Keychain keychain(QDir(file).filePath(QStringLiteral("Keychains")));
    const QMStatus added = keychain.add(makeItem(QStringLiteral("a")));
    ASSERT_FALSE(added.ok());
    EXPECT_TRUE(isError(added.error(), KeychainErrorUnavailable));
    // An empty path is no place at all, so even a read reports "unavailable", unlike a read in a
    // directory that merely does not exist yet.
    Keychain nowhere { QString() };
    const QMResult<KeychainItem> found = nowhere.find({});
    ASSERT_FALSE(found.ok());
    EXPECT_TRUE(isError(found.error(), KeychainErrorUnavailable));
}

// Flipping any byte or cutting the file anywhere gives "unavailable" without
// a crash (the sanitizer build catches out-of-bounds reads).
TEST_F(KeychainTest, damaged_bytes_anywhere_in_the_store_are_reported_and_never_crash)
{
    ASSERT_TRUE(m_keychain.add(makeItem(QStringLiteral("a"))).ok());
    const QByteArray original = readFile(m_keychain.storePath());
    // Makes sure that the loop gets past the first 40 bytes and into the sealed part.
    ASSERT_GT(original.size(), 40);
    std::vector<QByteArray> variants;
    // Every byte of the header and nonce, then a sample of the sealed part.
    for (qsizetype i = 0; i < original.size(); i += (i < 40 ? 1 : 7)) {
        QByteArray flipped = original;
        // XOR with a nonzero value changes the byte whatever it was, so no variant equals the
        // original by chance.
        flipped[i] = char(flipped[i] ^ 0x41);
        variants.push_back(flipped);
        // Cuts at the same positions. The first one, at 0, is an empty file, which has to count as
        // damage and not as an empty keychain.
        variants.push_back(original.left(i));
    }
    // Extra bytes after a complete store are damage too.
    variants.push_back(original + "trailing");
    for (const QByteArray& bytes : variants) {
        // Only the store is replaced and the key stays the right one, so the error can come only
        // from the changed bytes.
        ASSERT_TRUE(AtomicFile::write(m_keychain.storePath(), bytes, 0600).ok());
        const QMResult<std::vector<KeychainItem>> all = m_keychain.findAll({});
        ASSERT_FALSE(all.ok());
        ASSERT_TRUE(isError(all.error(), KeychainErrorUnavailable)) << bytes.size();
    }
}

TEST(KeychainFileStoreTest, item_lists_that_are_not_exactly_well_formed_are_rejected)
{
    // Checks first that the encoder's own output is accepted; otherwise the rejections below would
    // prove nothing.
    const QByteArray valid = KeychainFileStore::encodeItems({ makeItem(QStringLiteral("a")) });
    ASSERT_TRUE(KeychainFileStore::decodeItems(valid).has_value());
    // A minimal valid item written by hand, so the test pins the format on disk and not just
    // agreement between encoder and decoder. The variants below copy it and swap one piece of
    // text, so each of those pieces must occur exactly once here.
    const QByteArray item
        = R"({"service":"s","account":"a","accessGroup":"","synchronizable":false,)"
          R"("accessibility":"whenUnlocked","label":"","comment":"","data":"AA==","created":0,"modified":0})";
    // A store written before the legacy flag existed reads as modern items.
    const auto older = KeychainFileStore::decodeItems(R"({"version":1,"items":[)" + item + "]}");
    ASSERT_TRUE(older.has_value());
    EXPECT_FALSE(older->front().legacy);
    // The flag is slipped in before "created", with the rest of the item unchanged.
    const auto legacy = KeychainFileStore::decodeItems(
        R"({"version":1,"items":[)" + QByteArray(item).replace(R"("created")", R"("legacy":true,"created")") + "]}");
    ASSERT_TRUE(legacy.has_value());
    EXPECT_TRUE(legacy->front().legacy);
    // Earlier versions wrote the dates as floating-point milliseconds.
    const auto floating = KeychainFileStore::decodeItems(R"({"version":1,"items":[)"
        + QByteArray(item).replace(R"("created":0)", R"("created":1700000000123.0)") + "]}");
    ASSERT_TRUE(floating.has_value());
    // The value is too large for 32 bits but far below 2^53, so a double holds it exactly and not
    // one millisecond may be lost.
    EXPECT_EQ(floating->front().creationDate.toMSecsSinceEpoch(), 1700000000123);
    // Each entry breaks one rule: a field of the wrong type, a missing date, an unknown version or
    // accessibility name, data that is not base64, a wrong container, or text that is empty or
    // ends too soon. One bad item rejects the whole list; it is not skipped.
    const std::vector<QByteArray> invalid {
        R"({"version":1,"items":[)" + QByteArray(item).replace(R"("created")", R"("legacy":"yes","created")") + "]}",
        "",
        "[]",
        "{}",
        R"({"version":2,"items":[]})",
        R"({"version":1,"items":{}})",
        R"({"version":1,"items":[1]})",
        R"({"version":1,"items":[)" + QByteArray(item).replace("\"s\"", "5") + "]}",
        R"({"version":1,"items":[)" + QByteArray(item).replace("false", "\"no\"") + "]}",
        R"({"version":1,"items":[)" + QByteArray(item).replace("whenUnlocked", "always") + "]}",
        R"({"version":1,"items":[)" + QByteArray(item).replace("AA==", "!!") + "]}",
        R"({"version":1,"items":[)" + QByteArray(item).replace(R"("created":0,)", "") + "]}",
        R"({"version":1,"items":[)" + QByteArray(item).replace(R"("created":0)", R"("created":"0")") + "]}",
        R"({"version":1,"items":[)" + item,
    };
    for (const QByteArray& json : invalid)
        EXPECT_FALSE(KeychainFileStore::decodeItems(json).has_value()) << json.toStdString();
}

// Two threads, each with its own Keychain on the same directory (as two
// processes would be), add items at the same time: no change is lost.
TEST_F(KeychainTest, concurrent_writers_lose_no_change)
{
    constexpr int kPerThread = 20;
    // A separate object shares nothing with m_keychain but the directory, so the two can only be
    // coordinated through the file system.
    Keychain second(m_directory);
    // The prefix keeps the accounts apart, a0 to a19, b0 to b19 and so on, so no add may fail as a
    // duplicate.
    auto writer = [](Keychain* keychain, const QString& prefix) {
        for (int i = 0; i < kPerThread; ++i)
            EXPECT_TRUE(keychain->add(makeItem(prefix + QString::number(i))).ok());
    };
    std::thread a(writer, &m_keychain, QStringLiteral("a"));
    // This thread and the next share one Keychain, while the first uses its own. That covers
    // threads within one object as well as separate objects on one directory.
    std::thread b(writer, &second, QStringLiteral("b"));
    std::thread c(writer, &second, QStringLiteral("c"));
    // All writers must be done before the count, and the local objects they point to have to
    // outlive them.
    a.join();
    b.join();
    c.join();
    const QMResult<std::vector<KeychainItem>> all = m_keychain.findAll({});
    ASSERT_TRUE(all.ok());
    // 3 threads with 20 items each make 60. If two writers started from the same old list, the
    // later one would erase the other's item and the count would fall short.
    EXPECT_EQ(all->size(), std::size_t(3 * kPerThread));
}

} // namespace
