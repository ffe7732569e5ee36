// The user defaults: typed round-trips, absent keys, removal, refused values, registered defaults
// and the shared registration domain.
#include "platform/defaults/UserDefaults.h"
#include "platform/defaults/tests/HelperProcess.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/testsupport/CallRecorder.h"

#include <QDateTime>
#include <QPoint>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

using namespace platform;
using defaults_test::uniqueSuiteName;

namespace {

// Exercises the UserDefaults store through its public calls, often writing through one accessor
// and reading back through another, so that conversions show as well as values. Tests that store
// keys do so in a suite with a unique name, which keeps them from seeing each other's values.
// Registered defaults are shared by the whole process instead, so tests that use them put the
// suite's domain name into the key. Later tests watch change notifications and key observers, and
// a small subclass shows which calls pass through the virtual entry points.
std::shared_ptr<UserDefaults> freshSuite(const char* label)
{
    auto suite = UserDefaults::suite(uniqueSuiteName(QString::fromLatin1(label)));
    EXPECT_TRUE(suite);
    return suite;
}

// One row of the table: how to store a value under a key and how to verify it. check runs twice
// per case, before and after synchronize(), so it must only read.
struct RoundTripCase {
    const char* name;
    std::function<void(UserDefaults&, const QString&)> write;
    std::function<void(UserDefaults&, const QString&)> check;
};

class UserDefaultsRoundTrip : public ::testing::TestWithParam<RoundTripCase> { };

TEST_P(UserDefaultsRoundTrip, typed_write_reads_back_typed_and_survives_a_reload)
{
    auto suite = freshSuite("roundtrip");
    const RoundTripCase& c = GetParam();
    c.write(*suite, QStringLiteral("key"));
    c.check(*suite, QStringLiteral("key"));
    // What the file holds reads back the same.
    ASSERT_TRUE(suite->synchronize());
    c.check(*suite, QStringLiteral("key"));
}

// The 250 milliseconds matter: a store that kept whole seconds would read back 1700000000000 and
// fail the equality checks.
const QDateTime kDate = QDateTime::fromMSecsSinceEpoch(1700000000250, Qt::UTC);

// Values are picked to expose lossy storage. -(1LL << 53) - 3 is -9007199254740995, an odd number
// too large for a double to hold exactly, so a detour through double would change it. 0.1 + 0.2 is
// 0.30000000000000004 and is compared exactly, so writing it with fewer than 17 digits would fail.
// The last lambda turns the name field into the test's name, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, UserDefaultsRoundTrip,
    ::testing::Values(RoundTripCase { "boolTrue", [](UserDefaults& d, const QString& k) { d.setBool(true, k); },
                          [](UserDefaults& d, const QString& k) {
                              EXPECT_TRUE(d.boolForKey(k));
                              EXPECT_EQ(d.integerForKey(k), 1);
                              // The raw object must still be a Bool: a stored integer 1 could
                              // satisfy both checks above and yet have lost the type.
                              EXPECT_EQ(d.objectForKey(k).typeId(), QMetaType::Bool);
                          } },
        RoundTripCase { "integerLarge", [](UserDefaults& d, const QString& k) { d.setInteger(-(1LL << 53) - 3, k); },
            [](UserDefaults& d, const QString& k) { EXPECT_EQ(d.integerForKey(k), -(1LL << 53) - 3); } },
        RoundTripCase { "float", [](UserDefaults& d, const QString& k) { d.setFloat(14.5f, k); },
            [](UserDefaults& d, const QString& k) {
                EXPECT_FLOAT_EQ(d.floatForKey(k), 14.5f);
                // An integer read of a fraction truncates: 14.5 gives 14, where rounding half up
                // would give 15.
                EXPECT_EQ(d.integerForKey(k), 14);
            } },
        RoundTripCase { "double", [](UserDefaults& d, const QString& k) { d.setDouble(0.1 + 0.2, k); },
            [](UserDefaults& d, const QString& k) { EXPECT_EQ(d.doubleForKey(k), 0.1 + 0.2); } },
        RoundTripCase { "string",
            [](UserDefaults& d, const QString& k) { d.setObjectForKey(QStringLiteral("héllo ✓"), k); },
            [](UserDefaults& d, const QString& k) {
                EXPECT_EQ(d.stringForKey(k), QStringLiteral("héllo ✓"));
                EXPECT_FALSE(d.boolForKey(k));
            } },
        RoundTripCase { "data",
            [](UserDefaults& d, const QString& k) { d.setObjectForKey(QByteArray("\0\1\2", 3), k); },
            [](UserDefaults& d, const QString& k) {
                // The length 3 is given explicitly because the first byte is zero; without it
                // QByteArray would stop there and hold nothing.
                EXPECT_EQ(d.dataForKey(k), QByteArray("\0\1\2", 3));
                EXPECT_TRUE(d.stringForKey(k).isNull());
            } },
        RoundTripCase { "array",
            [](UserDefaults& d, const QString& k) {
                d.setObjectForKey(QVariantList { QStringLiteral("a"), 2, QVariantList {} }, k);
            },
            [](UserDefaults& d, const QString& k) {
                const QVariantList list = d.arrayForKey(k);
                // ASSERT_EQ leaves only this lambda, which is enough to keep the indexing below
                // off a shorter list.
                ASSERT_EQ(list.size(), 3);
                EXPECT_EQ(list[0].toString(), QStringLiteral("a"));
                EXPECT_EQ(list[1].toLongLong(), 2);
                EXPECT_TRUE(d.dictionaryForKey(k).isEmpty());
            } },
        RoundTripCase { "dictionary",
            [](UserDefaults& d, const QString& k) {
                d.setObjectForKey(QVariantMap { { "when", kDate }, { "n", QVariantMap { { "x", true } } } }, k);
            },
            [](UserDefaults& d, const QString& k) {
                const QVariantMap map = d.dictionaryForKey(k);
                EXPECT_EQ(map.value("when").toDateTime(), kDate);
                EXPECT_TRUE(map.value("n").toMap().value("x").toBool());
            } },
        RoundTripCase { "date", [](UserDefaults& d, const QString& k) { d.setObjectForKey(kDate, k); },
            [](UserDefaults& d, const QString& k) { EXPECT_EQ(d.objectForKey(k).toDateTime(), kDate); } },
        RoundTripCase { "url",
            [](UserDefaults& d, const QString& k) { d.setURL(QUrl("https://example.org/x?y=1"), k); },
            [](UserDefaults& d, const QString& k) { EXPECT_EQ(d.urlForKey(k), QUrl("https://example.org/x?y=1")); } },
        RoundTripCase { "fileUrl",
            [](UserDefaults& d, const QString& k) { d.setURL(QUrl::fromLocalFile("/var/a b"), k); },
            [](UserDefaults& d, const QString& k) {
                // A file URL is stored as its plain path, with the space unescaped, and urlForKey
                // turns such a path back into a file URL.
                EXPECT_EQ(d.stringForKey(k), QStringLiteral("/var/a b"));
                EXPECT_EQ(d.urlForKey(k), QUrl::fromLocalFile("/var/a b"));
            } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UserDefaults, absent_keys_read_as_empty_values)
{
    auto suite = freshSuite("absent");
    const QString key = QStringLiteral("missing");
    // An invalid variant tells a missing key from a stored zero or false, which the boolean and
    // numeric reads below cannot do.
    EXPECT_FALSE(suite->objectForKey(key).isValid());
    EXPECT_FALSE(suite->boolForKey(key));
    EXPECT_EQ(suite->integerForKey(key), 0);
    EXPECT_EQ(suite->doubleForKey(key), 0.0);
    EXPECT_TRUE(suite->stringForKey(key).isNull());
    EXPECT_TRUE(suite->dataForKey(key).isNull());
    EXPECT_TRUE(suite->arrayForKey(key).isEmpty());
    EXPECT_TRUE(suite->urlForKey(key).isEmpty());
}

TEST(UserDefaults, null_value_and_removal_delete_the_stored_key)
{
    auto suite = freshSuite("remove");
    suite->setObjectForKey(QStringLiteral("v"), QStringLiteral("a"));
    suite->setObjectForKey(QStringLiteral("v"), QStringLiteral("b"));
    // An invalid QVariant as the value deletes the key, just as removeObjectForKey does.
    suite->setObjectForKey(QVariant(), QStringLiteral("a"));
    suite->removeObjectForKey(QStringLiteral("b"));
    EXPECT_TRUE(suite->persistentDomainForName(suite->domainName()).isEmpty());
    // An empty string is a value, not a removal.
    suite->setObjectForKey(QString(), QStringLiteral("c"));
    EXPECT_TRUE(suite->persistentDomainForName(suite->domainName()).contains(QStringLiteral("c")));
}

TEST(UserDefaults, value_a_property_list_cannot_hold_is_refused_and_changes_nothing)
{
    auto suite = freshSuite("refuse");
    suite->setObjectForKey(QStringLiteral("kept"), QStringLiteral("k"));
    suite->setObjectForKey(QPoint(1, 2), QStringLiteral("k"));
    suite->setObjectForKey(QVariantMap { { "bad", QPoint() } }, QStringLiteral("k"));
    // Both refused writes aimed at a key that already had a value, so this also rules out a
    // refusal that clears the old one. The second hid its point inside a map: the whole map is
    // refused, not stored without the bad entry.
    EXPECT_EQ(suite->stringForKey(QStringLiteral("k")), QStringLiteral("kept"));
}

TEST(UserDefaults, stored_value_wins_over_registered_default_and_removal_reveals_it)
{
    auto suite = freshSuite("registration");
    // The registration domain is visible to every object of the process, so the key carries the
    // unique domain name to stay clear of other tests.
    const QString key = QStringLiteral("registrationTestKey-") + suite->domainName();
    suite->registerDefaults({ { key, 14 } });
    EXPECT_EQ(suite->integerForKey(key), 14);
    EXPECT_EQ(suite->volatileDomainForName(QMRegistrationDomain).value(key).toInt(), 14);
    EXPECT_FALSE(suite->persistentDomainForName(suite->domainName()).contains(key));

    // From here the layers show in turn: 20 is stored over the registered 14 and wins, then
    // removing the stored key brings 14 back, in single reads and in the merged dictionary alike.
    suite->setInteger(20, key);
    EXPECT_EQ(suite->integerForKey(key), 20);
    EXPECT_EQ(suite->dictionaryRepresentation().value(key).toInt(), 20);
    suite->removeObjectForKey(key);
    EXPECT_EQ(suite->integerForKey(key), 14);
    EXPECT_EQ(suite->dictionaryRepresentation().value(key).toInt(), 14);
    EXPECT_TRUE(suite->volatileDomainForName(QStringLiteral("SomeOtherDomain")).isEmpty());
}

TEST(UserDefaults, registration_domain_is_shared_by_every_object_of_the_process)
{
    auto first = freshSuite("regA");
    auto second = freshSuite("regB");
    const QString key = QStringLiteral("sharedRegistration-") + first->domainName();
    first->registerDefaults({ { key, QStringLiteral("from first") } });
    EXPECT_EQ(second->stringForKey(key), QStringLiteral("from first"));
    EXPECT_EQ(UserDefaults::standard().stringForKey(key), QStringLiteral("from first"));
    // Registered defaults are never written to a suite.
    EXPECT_FALSE(second->persistentDomainForName(second->domainName()).contains(key));
}

TEST(UserDefaults, suites_of_the_same_name_are_one_object_and_the_standard_name_is_the_standard_object)
{
    const QString name = uniqueSuiteName(QStringLiteral("identity"));
    // Both temporaries live until the comparison is done, so equal pointers mean one object and
    // not an address used again.
    EXPECT_EQ(UserDefaults::suite(name).get(), UserDefaults::suite(name).get());
    EXPECT_NE(UserDefaults::suite(name).get(), UserDefaults::suite(name + "x").get());
    EXPECT_FALSE(UserDefaults::standardDomainName().isEmpty());
    EXPECT_EQ(UserDefaults::suite(UserDefaults::standardDomainName()).get(), &UserDefaults::standard());
    EXPECT_EQ(UserDefaults::standard().domainName(), UserDefaults::standardDomainName());
}

class InvalidSuiteName : public ::testing::TestWithParam<QString> { };

TEST_P(InvalidSuiteName, is_refused_with_nullptr)
{
    EXPECT_FALSE(UserDefaults::isValidSuiteName(GetParam()));
    EXPECT_EQ(UserDefaults::suite(GetParam()), nullptr);
    // The domain operations refuse it too, without touching any file.
    EXPECT_TRUE(UserDefaults::standard().persistentDomainForName(GetParam()).isEmpty());
}

// Refused are null and empty names, path separators, two dots in a row, a leading dot and the name
// NSGlobalDomain. The last case has a zero character inside: QStringLiteral takes its length from
// the literal, so all eight characters reach the check and not just the first three.
INSTANTIATE_TEST_SUITE_P(Table, InvalidSuiteName,
    ::testing::Values(QString(), QStringLiteral(""), QStringLiteral("a/b"), QStringLiteral("../escape"),
        QStringLiteral(".."), QStringLiteral("a..b"), QStringLiteral(".hidden"), QStringLiteral("NSGlobalDomain"),
        QStringLiteral("nul\0byte")));

TEST(UserDefaults, valid_suite_names_are_accepted)
{
    // Single dots inside a name, spaces, hyphens and underscores are accepted; compare a..b and
    // .hidden among the refused names.
    for (const QString& name : { QStringLiteral("group.com.fernwright.quillmark"), QStringLiteral("a"),
             QStringLiteral("with space.and-dash_1") })
        EXPECT_TRUE(UserDefaults::isValidSuiteName(name)) << qPrintable(name);
}

TEST(UserDefaults, set_persistent_domain_replaces_every_key_and_remove_empties_it)
{
    auto suite = freshSuite("domain");
    suite->setObjectForKey(1, QStringLiteral("old"));
    // The write goes through the standard object but names this suite's domain, so the reads below
    // also prove that a suite already in use sees the change.
    UserDefaults::standard().setPersistentDomain(
        { { "new", 2 }, { "other", QStringLiteral("x") } }, suite->domainName());
    const QVariantMap domain = suite->persistentDomainForName(suite->domainName());
    // QMap returns its keys sorted, which makes this exact comparison stable. The key old is gone
    // because the new map replaces the domain and is not merged into it.
    EXPECT_EQ(domain.keys(), (QStringList { "new", "other" }));
    EXPECT_EQ(suite->integerForKey(QStringLiteral("new")), 2);

    UserDefaults::standard().removePersistentDomainForName(suite->domainName());
    EXPECT_TRUE(suite->persistentDomainForName(suite->domainName()).isEmpty());
    EXPECT_FALSE(suite->objectForKey(QStringLiteral("new")).isValid());
}

// Collects the notifications an observer receives. take() hands over what has come in since the
// previous take(), so a test can count the effect of one step at a time.
struct Received {
    testsupport::CallRecorder<Notification> notifications;
    void add(const Notification& n) { notifications.record(n); }
    std::vector<Notification> take()
    {
        const QList<Notification> taken = notifications.take();
        return { taken.begin(), taken.end() };
    }
};

TEST(UserDefaults, local_change_is_announced_synchronously_with_its_keys)
{
    auto suite = freshSuite("announce");
    Received received;
    auto token = NotificationCenter::defaultCenter().addObserver(
        UserDefaultsDidChangeNotification, suite.get(), {}, [&](const Notification& n) { received.add(n); });

    suite->setBool(true, QStringLiteral("flag"));
    // No event loop runs between the write and this line, so the notification must have been
    // delivered before setBool returned.
    auto got = received.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].userInfo.value(UserDefaultsChangedKeysKey).toStringList(), QStringList { "flag" });
    EXPECT_EQ(got[0].userInfo.value(UserDefaultsDomainNameKey).toString(), suite->domainName());
    EXPECT_FALSE(got[0].userInfo.value(UserDefaultsChangeIsExternalKey).toBool());

    suite->removeObjectForKey(QStringLiteral("flag"));
    EXPECT_EQ(received.take().size(), 1u);
}

TEST(UserDefaults, key_observer_gets_each_new_value_until_its_token_goes)
{
    auto suite = freshSuite("observe");
    const QString key = QStringLiteral("watched");
    std::vector<QVariant> seen;
    // With an empty executor the callback runs directly, within the call that makes the change.
    auto token = suite->observeKey(key, {}, [&](const QVariant& v) { seen.push_back(v); });

    suite->setObjectForKey(QStringLiteral("one"), key);
    suite->setObjectForKey(QStringLiteral("two"), QStringLiteral("unrelated"));
    suite->removeObjectForKey(key);
    // Two calls, not three: the write to another key is filtered out, and the removal arrives as
    // an invalid variant.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].toString(), QStringLiteral("one"));
    EXPECT_FALSE(seen[1].isValid());

    token.reset();
    suite->setObjectForKey(QStringLiteral("three"), key);
    EXPECT_EQ(seen.size(), 2u);
}

TEST(UserDefaults, key_observer_runs_through_its_executor)
{
    auto suite = freshSuite("executor");
    std::vector<std::function<void()>> queued;
    QVariant seen;
    auto token = suite->observeKey(
        QStringLiteral("k"), [&](std::function<void()> f) { queued.push_back(std::move(f)); },
        [&](const QVariant& v) { seen = v; });
    suite->setInteger(5, QStringLiteral("k"));
    // The write has queued the callback but not run it; seen changes only when the test calls the
    // stored closure, which delivers 5.
    EXPECT_FALSE(seen.isValid());
    ASSERT_EQ(queued.size(), 1u);
    queued[0]();
    EXPECT_EQ(seen.toLongLong(), 5);
}

// A subclass in the way the namespaced preferences store refines the base:
// the two virtual entry points add a prefix, removal by key stays raw.
class PrefixedDefaults : public UserDefaults {
public:
    // The constructor is private, so std::make_shared cannot reach it and new is used. A name that
    // resolves to no domain gives nullptr in place of an object.
    static std::shared_ptr<PrefixedDefaults> create(const QString& suite)
    {
        auto domain = resolveDomain(suite);
        return domain ? std::shared_ptr<PrefixedDefaults>(new PrefixedDefaults(*domain)) : nullptr;
    }
    QVariant objectForKey(const QString& key) const override { return UserDefaults::objectForKey("P" + key); }
    void setObjectForKey(const QVariant& value, const QString& key) override
    {
        UserDefaults::setObjectForKey(value, "P" + key);
    }

private:
    explicit PrefixedDefaults(Domain domain)
        : UserDefaults(std::move(domain))
    {
    }
};

TEST(UserDefaults, subclass_refinement_reaches_every_typed_read_and_write)
{
    const QString name = uniqueSuiteName(QStringLiteral("subclass"));
    auto prefixed = PrefixedDefaults::create(name);
    ASSERT_TRUE(prefixed);
    EXPECT_EQ(PrefixedDefaults::create(QStringLiteral("a/b")), nullptr);
    prefixed->setBool(true, QStringLiteral("b"));
    prefixed->setInteger(3, QStringLiteral("i"));
    prefixed->setDouble(1.5, QStringLiteral("d"));
    prefixed->setURL(QUrl("https://x.org"), QStringLiteral("u"));
    auto plain = UserDefaults::suite(name);
    // One P per key shows that each typed setter passes through the virtual setObjectForKey
    // exactly once; two passes would give PPb. The keys come back sorted, not in the order of the
    // writes.
    EXPECT_EQ(plain->persistentDomainForName(name).keys(), (QStringList { "Pb", "Pd", "Pi", "Pu" }));
    EXPECT_TRUE(prefixed->boolForKey(QStringLiteral("b")));
    EXPECT_EQ(prefixed->integerForKey(QStringLiteral("i")), 3);
    EXPECT_EQ(prefixed->urlForKey(QStringLiteral("u")), QUrl("https://x.org"));
    // Both objects share the suite's state.
    EXPECT_EQ(plain->integerForKey(QStringLiteral("Pi")), 3);
    // Removal by key works on the raw key.
    prefixed->removeObjectForKey(QStringLiteral("i"));
    // The store has Pi but no i, so the removal above found nothing to delete. Only removing Pi
    // takes the value away, and the read then falls back to 0.
    EXPECT_EQ(prefixed->integerForKey(QStringLiteral("i")), 3);
    prefixed->removeObjectForKey(QStringLiteral("Pi"));
    EXPECT_EQ(prefixed->integerForKey(QStringLiteral("i")), 0);
}

} // namespace
