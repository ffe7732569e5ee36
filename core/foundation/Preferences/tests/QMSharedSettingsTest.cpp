// Shared settings: loading from either store, setters writing both, the analytics identifier and
// location history sync.
#include "core/foundation/Preferences/QMSharedSettings.h"
#include "core/foundation/Preferences/tests/PrefsTestSupport.h"
#include "platform/defaults/UbiquitousKeyValueStore.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using platform::UbiquitousKeyValueStore;
using platform::UserDefaults;

namespace {

// Every test starts with both stores free of shared-settings keys and an
// empty key-value store.
class QMSharedSettingsTest : public ::testing::Test {
protected:
    // Both stores outlive a single test, so leftovers from one would decide what the next one
    // loads. The key-value store is emptied completely because even one foreign key there makes a
    // new instance ignore the standard defaults. The standard defaults lose only the keys in
    // keyMap(), so unrelated entries stay.
    void SetUp() override
    {
        auto& kvs = UbiquitousKeyValueStore::defaultStore();
        for (const QString& key : kvs.dictionaryRepresentation().keys())
            kvs.removeObjectForKey(key);
        for (const auto& [storedKey, property] : QMSharedSettings::keyMap())
            UserDefaults::standard().removeObjectForKey(storedKey);
    }

    // These read the stores directly, past QMSharedSettings, so a test sees what was really saved
    // and not the value in memory. An absent key comes back as an invalid QVariant, which the
    // isValid() checks rely on.
    static QVariant kvs(const QString& key) { return UbiquitousKeyValueStore::defaultStore().objectForKey(key); }
    static QVariant local(const QString& key) { return UserDefaults::standard().objectForKey(key); }
};

TEST_F(QMSharedSettingsTest, loads_from_the_standard_defaults_when_the_key_value_store_is_empty_and_writes_nothing_back)
{
    // Must come before the constructor, since an instance loads its values when it is built and
    // does not look at the stores again on each read.
    UserDefaults::standard().setObjectForKey(QStringLiteral("user-42"), QStringLiteral("DistinctID"));
    QMSharedSettings settings;
    EXPECT_EQ(settings.distinctID(), QStringLiteral("user-42"));
    EXPECT_TRUE(UbiquitousKeyValueStore::defaultStore().dictionaryRepresentation().isEmpty());
    // Asked of the raw store on purpose: calling settings.pathlogUUID() here would itself create
    // and save an identifier.
    EXPECT_FALSE(local(QStringLiteral("PathlogUUIDKey")).isValid()) << "loading creates no identifier";
    EXPECT_FALSE(settings.saveDisabled());
}

TEST_F(QMSharedSettingsTest, loads_from_the_key_value_store_whenever_it_holds_anything)
{
    UserDefaults::standard().setObjectForKey(QStringLiteral("local"), QStringLiteral("DistinctID"));
    // The choice of store depends on whether the key-value store is empty, not on whether it holds
    // a mapped key. It is made once for all properties, so this one foreign key is enough for
    // DistinctID to read as null although "local" sits in the standard defaults.
    UbiquitousKeyValueStore::defaultStore().setObjectForKey(QStringLiteral("x"), QStringLiteral("SomeoneElsesKey"));
    QMSharedSettings settings;
    EXPECT_TRUE(settings.distinctID().isNull()) << "every mapped property comes from the (empty) cloud keys";
    EXPECT_FALSE(settings.valueForStoredKey(QStringLiteral("EmailAddress")).isValid());
    EXPECT_EQ(local(QStringLiteral("DistinctID")).toString(), QStringLiteral("local"));
}

TEST_F(QMSharedSettingsTest, every_setter_writes_both_stores_and_nothing_removes_the_key_from_both)
{
    QMSharedSettings settings;
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    settings.setEmailAddress(QStringLiteral("a@example.org"));
    settings.setLastPromptedForNewsletter(when);
    settings.setPreferredPromptJournal(QStringLiteral("journal-1"));
    // Whole QVariants are compared, not their text, so the stored type is checked as well: a date
    // saved as a string would not equal a QVariant that holds a QDateTime.
    for (const auto& [key, value] :
        { std::pair { QStringLiteral("EmailAddress"), QVariant(QStringLiteral("a@example.org")) },
            std::pair { QStringLiteral("LastPromptedForNewsletter"), QVariant(when) },
            std::pair { QStringLiteral("PreferredPromptJournal"), QVariant(QStringLiteral("journal-1")) } }) {
        EXPECT_EQ(kvs(key), value) << qPrintable(key);
        EXPECT_EQ(local(key), value) << qPrintable(key);
    }
    // A null QString means "no value": the setter removes the key instead of storing an empty
    // text, so both raw reads turn invalid.
    settings.setEmailAddress(QString());
    EXPECT_FALSE(kvs(QStringLiteral("EmailAddress")).isValid());
    EXPECT_FALSE(local(QStringLiteral("EmailAddress")).isValid());
    EXPECT_TRUE(settings.emailAddress().isNull());
}

TEST_F(QMSharedSettingsTest, analytics_identifier_is_made_once_and_saved_to_both_stores)
{
    QMSharedSettings settings;
    // This getter has a side effect. With no identifier loaded, the first call makes one and
    // writes it to both stores.
    const QString first = settings.pathlogUUID();
    // The form is 8-4-4-4-12 upper-case hex digits without braces. The default text of
    // QUuid::toString() is lower case and in braces, so it would not match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(first)
                    .hasMatch())
        << qPrintable(first);
    EXPECT_EQ(settings.pathlogUUID(), first);
    EXPECT_EQ(kvs(QStringLiteral("PathlogUUIDKey")).toString(), first);
    EXPECT_EQ(local(QStringLiteral("PathlogUUIDKey")).toString(), first);
    // A later instance loads it instead of making a new one.
    QMSharedSettings again;
    EXPECT_EQ(again.pathlogUUID(), first);
}

TEST_F(QMSharedSettingsTest, location_history_sync_reads_false_when_absent_and_stores_a_boolean)
{
    QMSharedSettings settings;
    EXPECT_FALSE(settings.shouldEnableLocationHistorySync());
    settings.setShouldEnableLocationHistorySync(true);
    EXPECT_TRUE(settings.shouldEnableLocationHistorySync());
    for (const QVariant& stored : { kvs(QStringLiteral("ShouldEnableLocationHistorySyncKey")),
             local(QStringLiteral("ShouldEnableLocationHistorySyncKey")) }) {
        // The type is checked separately because toBool() alone would also accept the number 1 or
        // the text "true".
        EXPECT_EQ(stored.typeId(), QMetaType::Bool);
        EXPECT_TRUE(stored.toBool());
    }
}

TEST_F(QMSharedSettingsTest, an_external_change_updates_mapped_keys_in_memory_only_on_the_main_queue)
{
    // Gives the instance a known starting date, one second after the epoch, that can be told apart
    // from the one arriving later.
    UserDefaults::standard().setObjectForKey(
        QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC), QStringLiteral("LastRunOnMac"));
    // Built while the key-value store is still empty. If it were built after the writes below, it
    // would load `arrived` at once and the test would show nothing about the notification.
    QMSharedSettings settings;
    const QDateTime arrived = QDateTime::fromMSecsSinceEpoch(1690000000000, Qt::UTC);
    // What another device wrote (local writes of the store are not announced).
    UbiquitousKeyValueStore::defaultStore().setObjectForKey(arrived, QStringLiteral("LastRunOnMac"));
    // Two entries that must have no effect, for opposite reasons: NotASetting is listed in the
    // notification but is not a mapped key, while DistinctID is mapped but not listed.
    UbiquitousKeyValueStore::defaultStore().setObjectForKey(QStringLiteral("ignored"), QStringLiteral("NotASetting"));
    UbiquitousKeyValueStore::defaultStore().setObjectForKey(QStringLiteral("not listed"), QStringLiteral("DistinctID"));

    int willChange = 0;
    auto subscription = QMSharedSettings::objectWillChange().subscribe([&] { ++willChange; });
    platform::Notification notification { platform::UbiquitousKeyValueStoreDidChangeExternallyNotification,
        &UbiquitousKeyValueStore::defaultStore(),
        { { platform::UbiquitousKeyValueStoreChangedKeysKey, QStringList { "LastRunOnMac", "NotASetting" } },
            { platform::UbiquitousKeyValueStoreChangeReasonKey, 0 } } };
    // The handler is called directly with a hand-made notification. It only queues the update, so
    // the old date must still be there when the call returns.
    settings.ubiquitousStoreDidChange(notification);
    EXPECT_FALSE(settings.lastRunOnMac() == arrived) << "the change is applied later, on the main queue";

    ASSERT_TRUE(prefs_test::waitFor([&] { return settings.lastRunOnMac() == arrived; }));
    // A lower bound, because the test does not fix how many events one notification may cause.
    EXPECT_GE(willChange, 1);
    EXPECT_TRUE(settings.distinctID().isNull()) << "only the keys listed in the notification change";
    EXPECT_EQ(local(QStringLiteral("LastRunOnMac")).toDateTime(), QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC))
        << "values from the cloud are not copied to the standard defaults";
}

TEST_F(QMSharedSettingsTest, a_change_written_by_another_process_reaches_the_instance)
{
    QMSharedSettings settings;
    QString output;
    // Nothing calls ubiquitousStoreDidChange() by hand here. The write is made by a helper
    // program, so the value arrives only if the instance itself observes the store's change
    // notification.
    ASSERT_TRUE(prefs_test::runHelper(
        QStringLiteral("kvs-set"), { { "QM_HELPER_PAIRS", "DistinctID=from-elsewhere" } }, &output))
        << qPrintable(output);
    ASSERT_TRUE(prefs_test::waitFor([&] { return settings.distinctID() == QLatin1String("from-elsewhere"); }));
    EXPECT_FALSE(local(QStringLiteral("DistinctID")).isValid());
}

TEST_F(QMSharedSettingsTest, values_of_an_unexpected_type_are_kept_as_they_come)
{
    // A number under a key whose getter returns text. Loading does not convert or drop it:
    // valueForStoredKey() returns the raw 42, while emailAddress() yields null and not "42".
    UbiquitousKeyValueStore::defaultStore().setObjectForKey(42, QStringLiteral("EmailAddress"));
    QMSharedSettings settings;
    EXPECT_EQ(settings.valueForStoredKey(QStringLiteral("EmailAddress")).toLongLong(), 42);
    EXPECT_TRUE(settings.emailAddress().isNull());
    settings.setFirstiOSVersion(QStringLiteral("17.0")); // saving another key leaves it alone
    // A setter must write its own key only. If saving wrote every property back through its typed
    // getter, the null emailAddress() would erase this 42.
    EXPECT_EQ(kvs(QStringLiteral("EmailAddress")).toLongLong(), 42);
}

TEST_F(QMSharedSettingsTest, clearing_last_run_values_removes_both_keys_from_both_stores)
{
    QMSharedSettings settings;
    settings.setLastRunOnMac(QDateTime::currentDateTimeUtc());
    // LastRunOnIOS goes straight into both stores after the instance has loaded, so the instance
    // never held it. Clearing must therefore remove the key even when the value in memory is
    // already empty.
    UbiquitousKeyValueStore::defaultStore().setObjectForKey(
        QDateTime::currentDateTimeUtc(), QStringLiteral("LastRunOnIOS"));
    UserDefaults::standard().setObjectForKey(QDateTime::currentDateTimeUtc(), QStringLiteral("LastRunOnIOS"));
    settings.clearLastRunValues();
    for (const QString& key : { QStringLiteral("LastRunOnMac"), QStringLiteral("LastRunOnIOS") }) {
        EXPECT_FALSE(kvs(key).isValid()) << qPrintable(key);
        EXPECT_FALSE(local(key).isValid()) << qPrintable(key);
    }
    EXPECT_FALSE(settings.lastRunOnIOS().isValid());
}

// One row of the table below. `stored` is optional so that a key never written (nullopt) stays
// distinct from any text. `name` becomes part of the test's name, so it must be unique and contain
// no spaces or dashes.
struct FirstEntryCase {
    const char* name;
    std::optional<QString> stored;
    bool expected;
};

// Deriving from QMSharedSettingsTest makes SetUp() clear the stores before each row. The "absent"
// row depends on this, as an earlier row may have saved YES.
class QMSharedSettingsFirstEntry : public QMSharedSettingsTest,
                                   public ::testing::WithParamInterface<FirstEntryCase> { };

TEST_P(QMSharedSettingsFirstEntry, is_true_only_for_the_exact_text_YES)
{
    QMSharedSettings settings;
    if (GetParam().stored)
        settings.setFirstEntryCreated(*GetParam().stored);
    // The flag is kept as text and compared exactly, case included, so "yes" counts as false just
    // like "NO" or a missing key.
    EXPECT_EQ(settings.hasCreatedFirstEntry(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, QMSharedSettingsFirstEntry,
    ::testing::Values(FirstEntryCase { "yesUpper", QStringLiteral("YES"), true },
        FirstEntryCase { "yesLower", QStringLiteral("yes"), false },
        FirstEntryCase { "no", QStringLiteral("NO"), false }, FirstEntryCase { "absent", std::nullopt, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QMSharedSettingsTest, first_entry_flag_is_written_as_YES_or_NO)
{
    QMSharedSettings settings;
    // Despite its name, firstEntryCreated(bool) is a setter that turns the flag into YES or NO.
    // setFirstEntryCreated() takes the text itself, and hasCreatedFirstEntry() reads the result.
    settings.firstEntryCreated(true);
    EXPECT_EQ(kvs(QStringLiteral("FirstEntryCreated")).toString(), QStringLiteral("YES"));
    EXPECT_TRUE(settings.hasCreatedFirstEntry());
    settings.firstEntryCreated(false);
    EXPECT_EQ(local(QStringLiteral("FirstEntryCreated")).toString(), QStringLiteral("NO"));
    EXPECT_FALSE(settings.hasCreatedFirstEntry());
}

TEST_F(QMSharedSettingsTest, will_change_is_sent_at_once_on_the_main_thread_and_later_from_others)
{
    QMSharedSettings settings;
    std::atomic<int> events { 0 };
    std::atomic<bool> allOnMain { true };
    auto subscription = QMSharedSettings::objectWillChange().subscribe([&] {
        // Accumulates with &&, so a single event on another thread leaves the flag false for good,
        // whatever follows.
        allOnMain = allOnMain && platform::DispatchQueue::isMainThread();
        ++events;
    });
    // The test runs on the main thread, where the event is sent inside the call, so the count can
    // be checked without waiting.
    settings.publishObjectWillChange();
    EXPECT_EQ(events.load(), 1);

    std::atomic<int> eventsWhenReturned { -1 };
    // The main thread is blocked in join() while the worker runs, so nothing queued for it can be
    // delivered yet. The count the worker sees must still be 1; a 2 would mean the event was sent
    // on the worker itself.
    std::thread([&] {
        settings.setDistinctID(QStringLiteral("from a worker"));
        eventsWhenReturned = events.load();
    }).join();
    EXPECT_EQ(eventsWhenReturned.load(), 1);
    ASSERT_TRUE(prefs_test::waitFor([&] { return events.load() == 2; }));
    EXPECT_TRUE(allOnMain.load());
}

TEST_F(QMSharedSettingsTest, description_lists_the_properties_one_per_line)
{
    QMSharedSettings settings;
    settings.setEmailAddress(QStringLiteral("a@b.c"));
    // Level 1 indents the braces by four spaces, and each property line gets a tab on top of that.
    const QString text = settings.descriptionWithLocale(QLocale(), 1);
    EXPECT_TRUE(text.startsWith(QStringLiteral("    {\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n    }")));
    // Names are padded to the longest one (shouldEnableLocationHistorySyncNumber).
    const int width = QStringLiteral("shouldEnableLocationHistorySyncNumber").size();
    // The longest name has 37 characters, so "emailAddress" with its 12 is followed by 25 spaces
    // of padding before the " : " separator. A new property with a longer name would shift every
    // line and change `width`.
    EXPECT_TRUE(
        text.contains(QStringLiteral("    \t") + QStringLiteral("emailAddress").leftJustified(width) + " : a@b.c\n"))
        << qPrintable(text);
    EXPECT_TRUE(
        text.contains(QStringLiteral("\t") + QStringLiteral("distinctID").leftJustified(width) + " : (null)\n"));
    EXPECT_FALSE(settings.description().startsWith(QLatin1Char(' ')));
    EXPECT_FALSE(local(QStringLiteral("PathlogUUIDKey")).isValid()) << "describing makes no identifier";
}

TEST_F(QMSharedSettingsTest, with_the_cloud_avoided_loading_is_local_and_writes_still_reach_the_cloud)
{
    // This style starts the test program afresh for the child instead of only forking it, which
    // matters because a fork carries over just the calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // avoidUbiquitousKeyStore() affects the whole process, so the body runs in a child that exits
    // and leaves the other tests alone. Only the exit code comes back, hence the checks are
    // gathered in `ok` instead of EXPECT macros. The `drained` block is queued after the
    // notification is posted: once it has run, an update queued earlier by an observer would have
    // been applied too, so a value that is still "local" shows that nothing was observed.
    EXPECT_EXIT(
        {
            QMSharedSettings::avoidUbiquitousKeyStore();
            UbiquitousKeyValueStore::defaultStore().setObjectForKey(
                QStringLiteral("cloud"), QStringLiteral("DistinctID"));
            UserDefaults::standard().setObjectForKey(QStringLiteral("local"), QStringLiteral("DistinctID"));
            QMSharedSettings settings;
            bool ok = settings.distinctID() == QStringLiteral("local");
            // External changes are not observed.
            UbiquitousKeyValueStore::defaultStore().setObjectForKey(
                QStringLiteral("changed"), QStringLiteral("DistinctID"));
            platform::NotificationCenter::defaultCenter().post(
                platform::UbiquitousKeyValueStoreDidChangeExternallyNotification,
                &UbiquitousKeyValueStore::defaultStore(),
                { { platform::UbiquitousKeyValueStoreChangedKeysKey, QStringList { "DistinctID" } } });
            bool drained = false;
            platform::DispatchQueue::main().async([&] { drained = true; });
            ok = ok && prefs_test::waitFor([&] { return drained; }) && settings.distinctID() == QStringLiteral("local");
            settings.setEmailAddress(QStringLiteral("x@y.z"));
            ok = ok
                && UbiquitousKeyValueStore::defaultStore().objectForKey(QStringLiteral("EmailAddress")).toString()
                    == QStringLiteral("x@y.z");
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
