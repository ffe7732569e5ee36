// The device identifier's sources in order, unwritable keychains keeping the old file, and the
// process identifier kept in the keychain.
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/BuildAndDevice/QMDeviceIdentifier.h"
#include "core/foundation/BuildAndDevice/QMKeychain.h"
#include "core/foundation/BuildAndDevice/QMSystemInfo.h"

#include "ProductTestSupport.h"

#include "platform/foundation/Process/Container.h"
#include "platform/keychain/Keychain.h"

#include <QRegularExpression>

#include <optional>

namespace {

using platform::KeychainAccessibility;
using platform::KeychainItem;

const QString kGroup = QStringLiteral("TEAM.quillmark-access-group");
const QString kOlder = QStringLiteral("11111111-1111-4111-8111-111111111111");
const QString kNewer = QStringLiteral("22222222-2222-4222-8222-222222222222");
// This one contains letters, unlike the two above, so a lower-case copy of it in a file can show
// that the identifier is brought to upper case.
const QString kFromFile = QStringLiteral("6F1C0B4E-0000-4000-8000-00000000ABCD");

// Lower-case hex digits fail the match, so this checks the letter case as well as the shape.
bool isUpperCaseUUID(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    return pattern.match(text).hasMatch();
}

// Items in a list, returned in the order they were put there, with the
// dates the test gives them; writes can be made to fail.
class ListedKeychain : public platform::KeychainBackend {
public:
    QString name() const override { return QStringLiteral("listed"); }
    // Appends without looking for duplicates and does not touch `writes`. Just replace() counts,
    // so a test that expects one write also expects the save to go through replace().
    QMStatus add(const KeychainItem& item) override
    {
        if (failWrites)
            return unavailable();
        items.push_back(item);
        return {};
    }
    // Finding nothing is an error with its own code and not an empty list, and it differs from the
    // code for a locked keyring. Matches keep the order of `items`, so a caller that wants the
    // latest must compare dates itself.
    QMResult<std::vector<KeychainItem>> findAll(const platform::KeychainQuery& query) const override
    {
        if (failReads)
            return unavailable();
        std::vector<KeychainItem> found;
        for (const KeychainItem& item : items)
            if (query.matches(item))
                found.push_back(item);
        if (found.empty())
            return QMError(platform::KeychainErrorDomain, platform::KeychainErrorItemNotFound);
        return found;
    }
    // Fails in every state of the fake, so code that saved by updating an item in place could not
    // pass these tests.
    QMStatus update(const platform::KeychainQuery&, const platform::KeychainItemChanges&) override
    {
        return unavailable();
    }
    QMStatus remove(const platform::KeychainQuery& query) override
    {
        if (failWrites)
            return unavailable();
        // Removing succeeds even when no item matched.
        std::erase_if(items, [&](const KeychainItem& item) { return query.matches(item); });
        return {};
    }
    QMStatus replace(const platform::KeychainQuery& existing, const KeychainItem& item) override
    {
        // Counted before the failure check, so a refused attempt shows up too; the locked keychain
        // test relies on seeing exactly one.
        ++writes;
        if (failWrites)
            return unavailable();
        // Every item that matches `existing` goes, not just the first, and the new one is put at
        // the end.
        std::erase_if(items, [&](const KeychainItem& stored) { return existing.matches(stored); });
        items.push_back(item);
        // As a store does: the saved item is the latest changed.
        items.back().modificationDate = QDateTime(QDate(2024, 3, 1), QTime(11, 0), Qt::UTC);
        return {};
    }

    std::vector<KeychainItem> items;
    bool failReads = false;
    bool failWrites = false;
    int writes = 0;

private:
    // The locked keychain test looks for this description word for word in the logged message.
    static QMError unavailable()
    {
        return QMError::withDescription(platform::KeychainErrorDomain, platform::KeychainErrorUnavailable,
            QStringLiteral("The keyring is locked."));
    }
};

// The identifier is carried in the account name. Data and the synchronizable flag keep their
// defaults.
KeychainItem udidItem(const QString& account, KeychainAccessibility accessibility, const QDateTime& modified)
{
    KeychainItem item;
    item.service = QMDeviceIdentifierKeychainService;
    item.account = account;
    item.accessGroup = kGroup;
    item.accessibility = accessibility;
    item.modificationDate = modified;
    return item;
}

// Minutes within the hour from 10:00, so each dated fixture item is older than one saved by
// replace(), which is stamped 11:00. A saved item is thereby the latest when the identifier is
// asked for again.
QDateTime at(int minute)
{
    return QDateTime(QDate(2024, 3, 1), QTime(10, minute), Qt::UTC);
}

} // namespace

// Each row sets up the three sources and states which one wins and whether the keychain is
// written. A write is expected even when the keychain already has the right identifier if the
// fallback lacks its copy or the item has another accessibility. The closing checks are the same
// for all rows, since whatever the source, the stored state must end up alike.
TEST(QMDeviceIdentifier, comes_from_the_keychain_then_the_fallback_then_the_old_file_else_is_new)
{
    constexpr auto thisDevice = KeychainAccessibility::AfterFirstUnlockThisDeviceOnly;
    constexpr auto whenUnlocked = KeychainAccessibility::WhenUnlocked;
    const struct {
        const char* name;
        std::vector<KeychainItem> items;
        QString fallback;
        std::optional<QByteArray> file;
        QString expected; // empty: a new one
        bool written; // the item was saved (again)
    } cases[] = {
        { "nothing anywhere", {}, {}, std::nullopt, {}, true },
        { "the item as it should be", { udidItem(kOlder, thisDevice, at(1)) }, kOlder, std::nullopt, kOlder, false },
        { "the item without the fallback's copy", { udidItem(kOlder, thisDevice, at(1)) }, {}, std::nullopt, kOlder,
            true },
        { "the item in another accessibility", { udidItem(kOlder, whenUnlocked, at(1)) }, kOlder, std::nullopt, kOlder,
            true },
        { "the later of two items", { udidItem(kOlder, thisDevice, at(1)), udidItem(kNewer, thisDevice, at(2)) },
            kNewer, std::nullopt, kNewer, false },
        { "a later item listed first", { udidItem(kNewer, thisDevice, at(2)), udidItem(kOlder, thisDevice, at(1)) },
            kNewer, std::nullopt, kNewer, false },
        { "an item without a date never wins",
            { udidItem(kOlder, thisDevice, at(1)), udidItem(kNewer, thisDevice, QDateTime()) }, kOlder, std::nullopt,
            kOlder, false },
        { "an item without an account", { udidItem(QString(), thisDevice, at(1)) }, kNewer, std::nullopt, kNewer,
            true },
        { "the fallback's copy", {}, kNewer, kFromFile.toLatin1(), kNewer, true },
        { "the old file's", {}, {}, kFromFile.toLower().toLatin1() + "\n", kFromFile, true },
        { "an old file without an identifier", {}, {}, QByteArray("not a uuid"), {}, true },
        { "the item wins over the old file", { udidItem(kOlder, thisDevice, at(1)) }, kOlder, kFromFile.toLatin1(),
            kOlder, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Backend, preferences and scratch directory are new for each row, so nothing saved by one
        // case can answer the next.
        auto backend = std::make_shared<ListedKeychain>();
        backend->items = c.items;
        platform::Keychain keychain(backend);
        QMResult<std::shared_ptr<QMPrefs>> prefs = QMPrefs::createForTesting();
        ASSERT_TRUE(prefs.ok());
        if (!c.fallback.isEmpty())
            prefs.value()->setFallbackCurrentDeviceIdentifier(c.fallback);
        // Just the path is chosen here; in rows without file contents nothing exists at it.
        const QString file = testsupport::makeScratchDirectory(QStringLiteral("device")) + QStringLiteral("/id");
        if (c.file) {
            QFile written(file);
            ASSERT_TRUE(written.open(QIODevice::WriteOnly));
            written.write(*c.file);
        }

        const QMDeviceIdentifierStorage storage { &keychain, kGroup, prefs.value().get(), file };
        const QString identifier = QMDeviceIdentifierFrom(storage);
        EXPECT_TRUE(isUpperCaseUUID(identifier)) << qPrintable(identifier);
        // A new identifier cannot be predicted, so the test accepts any that differs from the
        // three fixture values. That also shows the text "not a uuid" was not replaced by some
        // other known source.
        if (!c.expected.isEmpty())
            EXPECT_EQ(identifier, c.expected);
        else
            EXPECT_TRUE(identifier != kOlder && identifier != kNewer && identifier != kFromFile);
        EXPECT_EQ(backend->writes, c.written ? 1 : 0);

        // The keychain holds it, as this device's item, and the fallback a copy.
        const auto held = std::find_if(backend->items.cbegin(), backend->items.cend(),
            [&](const KeychainItem& item) { return item.account == identifier; });
        // Has to be an ASSERT, because the checks below dereference the iterator.
        ASSERT_NE(held, backend->items.cend());
        EXPECT_EQ(held->service, QStringLiteral("Quillmark UDID"));
        EXPECT_EQ(held->accessGroup, kGroup);
        EXPECT_EQ(held->accessibility, thisDevice);
        EXPECT_FALSE(held->synchronizable);
        // The account name alone carries the identifier, so nothing is stored as the secret.
        EXPECT_TRUE(held->data.isEmpty());
        // A second save must replace the item and not add another. In the row with the other
        // accessibility, the WhenUnlocked item has to be gone once the corrected one is stored.
        EXPECT_EQ(std::count_if(backend->items.cbegin(), backend->items.cend(),
                      [&](const KeychainItem& item) { return item.account == identifier; }),
            1);
        EXPECT_EQ(prefs.value()->fallbackCurrentDeviceIdentifier(), identifier);
        // This holds in every row: when the file was used, when the keychain won over it, when its
        // text was no identifier and when it never existed.
        EXPECT_FALSE(QFile::exists(file)) << "the old file stayed";

        // The next run finds the same one without writing.
        EXPECT_EQ(QMDeviceIdentifierFrom(storage), identifier);
        EXPECT_EQ(backend->writes, c.written ? 1 : 0);
    }
}

TEST(QMDeviceIdentifier, a_keychain_that_cannot_be_written_still_gives_one_and_keeps_the_old_file)
{
    auto backend = std::make_shared<ListedKeychain>();
    // Failing reads as well as writes models a locked keyring: the lookup reports it as
    // unavailable, not as having no item.
    backend->failReads = true;
    backend->failWrites = true;
    platform::Keychain keychain(backend);
    QMResult<std::shared_ptr<QMPrefs>> prefs = QMPrefs::createForTesting();
    ASSERT_TRUE(prefs.ok());
    const QString file = testsupport::makeScratchDirectory(QStringLiteral("device-locked")) + QStringLiteral("/id");
    {
        // The inner block closes the file, so its bytes are on disk before the identifier is
        // looked up.
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.write(kFromFile.toLatin1());
    }
    producttest::LogCapture log;
    const QMDeviceIdentifierStorage storage { &keychain, kGroup, prefs.value().get(), file };
    EXPECT_EQ(QMDeviceIdentifierFrom(storage), kFromFile);
    // One attempt is made and refused; it is not retried within the call.
    EXPECT_EQ(backend->writes, 1);
    // Read before the second lookup further down, so the count covers the messages of one call.
    ASSERT_EQ(log.messages().size(), 1);
    EXPECT_EQ(log.messages().first(), QStringLiteral("Error saving to keychain: The keyring is locked."));
    // Nothing else holds it yet: the file stays for the next run, which
    // gives the same identifier.
    EXPECT_TRUE(QFile::exists(file));
    // The fallback copy is not written when the keychain save fails, which leaves the old file as
    // the one place that holds the identifier.
    EXPECT_TRUE(prefs.value()->fallbackCurrentDeviceIdentifier().isEmpty());
    EXPECT_EQ(QMDeviceIdentifierFrom(storage), kFromFile);

    // Without the file, a locked keychain still yields an identifier.
    const QMDeviceIdentifierStorage bare { &keychain, kGroup, nullptr, QString() };
    EXPECT_TRUE(isUpperCaseUUID(QMDeviceIdentifierFrom(bare)));
}

TEST(QMDeviceIdentifier, current_identifier_is_kept_in_the_users_keychain_for_the_process)
{
    // QMDeviceIdentifier() forwards to QMCurrentDeviceIdentifier(), so all three calls have to
    // agree within one process.
    const QString identifier = QMCurrentDeviceIdentifier();
    EXPECT_TRUE(isUpperCaseUUID(identifier));
    EXPECT_EQ(QMCurrentDeviceIdentifier(), identifier);
    EXPECT_EQ(QMDeviceIdentifier(), identifier);

    const QMDeviceIdentifierStorage storage = QMCurrentDeviceIdentifierStorage();
    // Addresses are compared: the storage must point at the shared keychain and the shared
    // preferences themselves, not at equal copies.
    EXPECT_EQ(storage.keychain, &platform::Keychain::shared());
    EXPECT_EQ(storage.accessGroup, QMKeychain::accessGroup());
    EXPECT_EQ(storage.prefs, QMPrefs::sharedPrefs());
    const QMResult<QString> root = platform::Container::root();
    ASSERT_TRUE(root.ok());
    EXPECT_EQ(storage.legacyFilePath, *root + QStringLiteral("/device-identifier"));

    // Asked again, the user's keychain gives an identifier it then holds as
    // this device's item (the process keeps the one it chose first).
    const QString again = QMDeviceIdentifierFrom(storage);
    // Service, account and access group together pick out the item, so the lookup fails if the
    // identifier was saved under another group or service.
    platform::KeychainQuery query;
    query.service = QMDeviceIdentifierKeychainService;
    query.account = again;
    query.accessGroup = QMKeychain::accessGroup();
    const QMResult<KeychainItem> held = platform::Keychain::shared().find(query);
    ASSERT_TRUE(held.ok()) << qPrintable(held.error().description());
    EXPECT_EQ(held->accessibility, KeychainAccessibility::AfterFirstUnlockThisDeviceOnly);
    EXPECT_EQ(QMDeviceIdentifierFrom(storage), again);
    // Once the keychain holds the identifier, the old file in the container must not remain.
    EXPECT_FALSE(QFile::exists(storage.legacyFilePath));
}
