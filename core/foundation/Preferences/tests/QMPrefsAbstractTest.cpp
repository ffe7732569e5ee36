// The preferences base: absent values, round trips, wrong types, shared suites, capitalised names
// and observers.
#include "core/foundation/Preferences/QMPrefsAbstract.h"
#include "core/foundation/Preferences/tests/PrefsTestSupport.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/OperationQueue.h"
#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/foundation/Archives/PropertyList.h"
#include "platform/testsupport/TestHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using prefs_test::makeTestPrefs;
using prefs_test::uniqueSuiteName;

namespace {

// "QMT": the registration domain is per process, and the core preferences
// register defaults under "QM".
std::shared_ptr<TestPrefs> freshPrefs(const char* label, const std::optional<QString>& ns = QStringLiteral("QMT"))
{
    auto prefs = makeTestPrefs(uniqueSuiteName(QString::fromLatin1(label)), ns);
    // ASSERT_TRUE only works in functions that return void, so a failed creation is recorded here
    // and the null pointer is passed on.
    EXPECT_TRUE(prefs);
    return prefs;
}

TEST(QMPrefsAbstract, properties_read_empty_when_absent_and_round_trip_under_the_namespaced_key)
{
    // The suite is new and the tests here register nothing under "QMT", so each read below shows
    // the property's empty value and not a stored or registered one.
    auto prefs = freshPrefs("roundtrip");
    EXPECT_FALSE(prefs->isEnabled());
    EXPECT_EQ(prefs->count(), 0);
    EXPECT_EQ(prefs->fontSize(), 0.0f);
    EXPECT_EQ(prefs->ratio(), 0.0);
    EXPECT_TRUE(prefs->title().isNull());
    EXPECT_FALSE(prefs->lastSeen().isValid());
    EXPECT_TRUE(prefs->blob().isNull());
    EXPECT_TRUE(prefs->tags().isEmpty());
    EXPECT_TRUE(prefs->settings().isEmpty());

    // A whole number of seconds in UTC, so the comparison after the round trip depends neither on
    // fractions of a second nor on the local time zone.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    prefs->setIsEnabled(true);
    // This is -1099511627776, which needs more than 32 bits; its low 32 bits are all zero, so a
    // truncated round trip would read back as 0.
    prefs->setCount(-(1LL << 40));
    prefs->setFontSize(14.5f);
    // One third has no exact binary form, and a detour through float would lose enough digits to
    // fail the comparison below.
    prefs->setRatio(1.0 / 3.0);
    prefs->setTitle(QStringLiteral("Journal"));
    prefs->setLastSeen(when);
    prefs->setBlob(QByteArray("\x01\x02", 2));
    prefs->setTags(QVariantList { QStringLiteral("a"), QStringLiteral("b") });
    prefs->setSettings(QVariantMap { { QStringLiteral("k"), 1 } });
    prefs->set_hidden(QStringLiteral("h"));

    EXPECT_TRUE(prefs->isEnabled());
    EXPECT_EQ(prefs->count(), -(1LL << 40));
    EXPECT_FLOAT_EQ(prefs->fontSize(), 14.5f);
    EXPECT_DOUBLE_EQ(prefs->ratio(), 1.0 / 3.0);
    EXPECT_EQ(prefs->title(), QStringLiteral("Journal"));
    EXPECT_EQ(prefs->lastSeen(), when);
    EXPECT_EQ(prefs->blob(), QByteArray("\x01\x02", 2));
    EXPECT_EQ(prefs->tags().size(), 2);
    EXPECT_EQ(prefs->settings().value(QStringLiteral("k")).toInt(), 1);

    const QVariantMap stored = prefs->storedValues();
    // The keys come sorted. '_' sorts after the capital letters, which puts "QMT_hidden" last; its
    // name has no first letter to capitalise.
    EXPECT_EQ(stored.keys(),
        (QStringList { "QMTBlob", "QMTCount", "QMTFontSize", "QMTIsEnabled", "QMTLastSeen", "QMTRatio", "QMTSettings",
            "QMTTags", "QMTTitle", "QMT_hidden" }));
    // A value written through a property is found by the selector reads.
    EXPECT_EQ(prefs->objectForPropertySelector(QStringLiteral("title")).toString(), QStringLiteral("Journal"));

    // Writing nothing removes the stored value.
    prefs->setTitle(QString());
    prefs->setLastSeen(QDateTime());
    prefs->setBlob(QByteArray());
    prefs->setTags(std::nullopt);
    prefs->setSettings(std::nullopt);
    // The five properties written with nothing are gone from the store, and the five that were
    // left alone keep their values.
    EXPECT_EQ(prefs->storedValues().keys(),
        (QStringList { "QMTCount", "QMTFontSize", "QMTIsEnabled", "QMTRatio", "QMT_hidden" }));
    // An empty string is a value.
    prefs->setTitle(QStringLiteral(""));
    // The stored key is checked instead of the value read back, because a null and an empty
    // QString compare equal.
    EXPECT_TRUE(prefs->storedValues().contains(QStringLiteral("QMTTitle")));
}

TEST(QMPrefsAbstract, a_value_of_another_type_reads_as_the_empty_value_of_the_property_type)
{
    auto prefs = freshPrefs("mistyped");
    // The write by selector takes any variant, so it can place a number under a string property,
    // which the typed setter would not allow.
    prefs->setObjectForPropertySelector(42, QStringLiteral("title"));
    prefs->setObjectForPropertySelector(QStringLiteral("soon"), QStringLiteral("lastSeen"));
    prefs->setObjectForPropertySelector(QStringLiteral("x"), QStringLiteral("tags"));
    // No conversion takes place: 42 does not become "42", "soon" is no date, and the string "x" is
    // not wrapped in a list.
    EXPECT_TRUE(prefs->title().isNull());
    EXPECT_FALSE(prefs->lastSeen().isValid());
    EXPECT_TRUE(prefs->tags().isEmpty());
}

TEST(QMPrefsAbstract, two_namespaces_on_one_suite_keep_separate_values)
{
    const QString suite = uniqueSuiteName(QStringLiteral("namespaces"));
    // One namespace is the beginning of the other, the closest case: the keys are "QMTCount" and
    // "QMTXCount", and neither object may pick up the other's.
    auto core = makeTestPrefs(suite, QStringLiteral("QMT"));
    auto kit = makeTestPrefs(suite, QStringLiteral("QMTX"));
    core->setCount(1);
    kit->setCount(2);
    EXPECT_EQ(core->count(), 1);
    EXPECT_EQ(kit->count(), 2);
    // storedValues shows every namespace of the suite.
    EXPECT_EQ(core->storedValues().keys(), (QStringList { "QMTCount", "QMTXCount" }));
    EXPECT_EQ(core->rawDefaultsKeyForKey(QStringLiteral("count")), QStringLiteral("QMTCount"));
}

TEST(QMPrefsAbstract, absent_namespace_stores_the_capitalised_property_name)
{
    // An explicit nullopt is needed here, since leaving the argument out would select "QMT".
    auto prefs = freshPrefs("nonamespace", std::nullopt);
    prefs->setReportUsageMetrics(true);
    EXPECT_EQ(prefs->storedValues().keys(), QStringList { "ReportUsageMetrics" });
    // The preferences object reports an absent namespace as no value, although the defaults object
    // beneath it uses the empty string.
    EXPECT_FALSE(prefs->namespaceName().has_value());
}

TEST(QMPrefsAbstract, selector_write_runs_no_observer_but_the_property_setter_runs_observers_and_will_change)
{
    auto prefs = freshPrefs("selectorwrite");
    int observerCalls = 0;
    QString observedSelector;
    QMPrefsAbstract* observedPrefs = nullptr;
    auto handle = prefs->addObserverForProperty(
        QStringLiteral("count"), nullptr, [&](QMPrefsAbstract* p, const QString& selector) {
            ++observerCalls;
            observedPrefs = p;
            observedSelector = selector;
        });
    int willChange = 0;
    auto subscription = QMPrefsAbstract::objectWillChange().subscribe([&] { ++willChange; });

    // The value reaches the store, as the next read shows, but neither the observer nor the
    // publisher hears of it. Code that writes this way must not count on anyone being told.
    prefs->setObjectForPropertySelector(5, QStringLiteral("count"));
    EXPECT_EQ(prefs->count(), 5);
    EXPECT_EQ(observerCalls, 0);
    EXPECT_EQ(willChange, 0);

    // On the main thread both run before the setter returns. The publisher is
    // shared by every live preferences object of the process and each of them
    // publishes once per change, so other tests' objects may add to the count.
    prefs->setCount(6);
    EXPECT_EQ(observerCalls, 1);
    EXPECT_EQ(observedPrefs, prefs.get());
    EXPECT_EQ(observedSelector, QStringLiteral("count"));
    // The number of events for one change is measured here and then used as the unit. With three
    // live preferences objects the first change gives 3, so the second must bring the total to 6.
    const int perChange = willChange;
    EXPECT_GE(perChange, 1);

    // Another property's change reaches the publisher only.
    prefs->setRatio(2.0);
    // The observer was registered for "count" only, so a change of "ratio" leaves its number of
    // calls at 1.
    EXPECT_EQ(observerCalls, 1);
    EXPECT_EQ(willChange, 2 * perChange);
}

TEST(QMPrefsAbstract, dropped_observer_handle_is_not_called_again)
{
    auto prefs = freshPrefs("dropped");
    int calls = 0;
    auto handle = prefs->addObserverForProperty(
        QStringLiteral("isEnabled"), nullptr, [&](QMPrefsAbstract*, const QString&) { ++calls; });
    prefs->setIsEnabled(true);
    // Dropping the handle is the whole of unregistering; there is no separate call. The first
    // write was counted, and the second must leave the count at 1.
    handle.reset();
    prefs->setIsEnabled(false);
    EXPECT_EQ(calls, 1);
}

TEST(QMPrefsAbstract, a_change_through_one_object_notifies_observers_of_the_same_property_on_every_object)
{
    // The two objects use different suites, so the write below does not change the title that the
    // other object reads. Its observer is told all the same.
    auto writer = freshPrefs("writer");
    auto other = freshPrefs("other");
    std::vector<QMPrefsAbstract*> notified;
    auto handle = other->addObserverForProperty(
        QStringLiteral("title"), nullptr, [&](QMPrefsAbstract* p, const QString&) { notified.push_back(p); });
    writer->setTitle(QStringLiteral("x"));
    ASSERT_EQ(notified.size(), 1u);
    // The block receives the object it was registered on, not the one through which the write was
    // made.
    EXPECT_EQ(notified[0], other.get());
}

TEST(QMPrefsAbstract, an_observer_without_queue_may_add_observers_while_it_runs)
{
    auto prefs = freshPrefs("reentrant");
    // Declared outside the block so that the handle, and with it the inner observation, outlives
    // the call that creates it.
    std::shared_ptr<QM_PFBlockObserver> added;
    int innerCalls = 0;
    auto outer
        = prefs->addObserverForProperty(QStringLiteral("count"), nullptr, [&](QMPrefsAbstract* p, const QString&) {
              if (!added)
                  added = p->addObserverForProperty(
                      QStringLiteral("count"), nullptr, [&](QMPrefsAbstract*, const QString&) { ++innerCalls; });
          });
    // The outer observer registers the inner one while this change is being delivered. A notifier
    // that held a non-recursive lock while running observers would get stuck here.
    prefs->setCount(1);
    EXPECT_TRUE(added);
    EXPECT_EQ(innerCalls, 0) << "an observer added during a change hears of the next one";
    // The inner observer now exists, so the outer one adds no second, and the inner count goes
    // from 0 to exactly 1.
    prefs->setCount(2);
    EXPECT_EQ(innerCalls, 1);
}

TEST(QMPrefsAbstract, a_background_write_reaches_main_queue_observers_and_the_publisher_later_on_the_main_thread)
{
    auto prefs = freshPrefs("background");
    // These are written on one thread and read on another while both may be running, hence the
    // atomics.
    std::atomic<int> observerCalls { 0 };
    std::atomic<bool> observerOnMain { false };
    std::atomic<bool> writerThreadObserverRanInline { false };
    // Without a queue argument the observer is delivered on the main queue. This differs from
    // passing nullptr, as the inline observer below does, which means the writing thread.
    auto mainHandle = prefs->addObserverForProperty(QStringLiteral("count"), [&](QMPrefsAbstract*, const QString&) {
        observerOnMain = platform::DispatchQueue::isMainThread();
        ++observerCalls;
    });
    // A plain variable is enough: the writing thread sets it during the setter, and it is read
    // only after join().
    std::thread::id inlineThread;
    auto inlineHandle = prefs->addObserverForProperty(QStringLiteral("count"), nullptr,
        [&](QMPrefsAbstract*, const QString&) { inlineThread = std::this_thread::get_id(); });
    std::atomic<int> willChange { 0 };
    // Starts as true and is combined with each delivery, so a single event off the main thread
    // leaves it false for good.
    std::atomic<bool> willChangeOnMain { true };
    auto subscription = QMPrefsAbstract::objectWillChange().subscribe([&] {
        willChangeOnMain = willChangeOnMain && platform::DispatchQueue::isMainThread();
        ++willChange;
    });

    std::thread::id writerThread;
    std::thread writer([&] {
        writerThread = std::this_thread::get_id();
        prefs->setCount(9);
        // The main thread is waiting in join() and cannot run its queue, so both counters must
        // still be zero. The flag records exactly that, not the inline observer's call.
        writerThreadObserverRanInline = observerCalls.load() == 0 && willChange.load() == 0;
    });
    // The join must come before the checks, since it makes both thread IDs written on the other
    // thread visible here.
    writer.join();
    EXPECT_TRUE(writerThreadObserverRanInline.load()) << "main-queue work must wait for the main thread";
    EXPECT_EQ(inlineThread, writerThread) << "an observer without queue runs on the writing thread";
    // Waiting runs the main queue, which lets the pending observer call and the will-change events
    // through at last.
    ASSERT_TRUE(prefs_test::waitFor([&] { return observerCalls.load() == 1 && willChange.load() >= 1; }));
    EXPECT_TRUE(observerOnMain.load());
    EXPECT_TRUE(willChangeOnMain.load());
}

TEST(QMPrefsAbstract, registered_default_counts_as_any_value_but_not_as_a_non_default_value)
{
    // Registered defaults cannot be left behind in a fixed namespace: on a repeated run in the
    // same process the first check would already find 0.5.
    auto prefs = freshPrefs("registered", prefs_test::uniqueNamespace(QStringLiteral("Reg")));
    EXPECT_FALSE(prefs->isAnyValueSetForPropertySelector(QStringLiteral("ratio")));
    prefs->registerDefaultsWithDictionary(QVariantMap { { QStringLiteral("ratio"), 0.5 } });
    // Registering no dictionary is allowed and leaves the earlier registration in place.
    prefs->registerDefaultsWithDictionary(std::nullopt);
    EXPECT_TRUE(prefs->isAnyValueSetForPropertySelector(QStringLiteral("ratio")));
    // The two questions look at different layers. A registered 0.5 answers the first with yes and
    // this one with no, until the setter stores 0.75 in the suite.
    EXPECT_FALSE(prefs->isNonDefaultValueSetForPropertySelector(QStringLiteral("ratio")));
    EXPECT_EQ(prefs->ratio(), 0.5);
    prefs->setRatio(0.75);
    EXPECT_TRUE(prefs->isNonDefaultValueSetForPropertySelector(QStringLiteral("ratio")));
}

// The first request for a default value fixes the snapshot, here with count 3. Registering count 4
// and ratio 1.5 afterwards does not reach it: the default of count stays 3 and ratio has none,
// while count() itself follows the live registration and reads 4. The child reports a mismatch
// through exit code 1.
TEST(QMPrefsAbstract, defaults_snapshot_is_taken_once_per_process)
{
    // The "threadsafe" style starts the program anew for the child. A plain fork would inherit a
    // snapshot already taken by an earlier test in this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a child process, so that this test makes the first call.
    EXPECT_EXIT(
        {
            auto prefs = makeTestPrefs(uniqueSuiteName(QStringLiteral("snapshot")), QStringLiteral("QMSnap"));
            prefs->registerDefaultsWithDictionary(QVariantMap { { QStringLiteral("count"), 3 } });
            const bool first = prefs->defaultValueForPropertySelector(QStringLiteral("count")).toInt() == 3;
            prefs->registerDefaultsWithDictionary(
                QVariantMap { { QStringLiteral("count"), 4 }, { QStringLiteral("ratio"), 1.5 } });
            const bool kept = prefs->defaultValueForPropertySelector(QStringLiteral("count")).toInt() == 3
                && !prefs->defaultValueForPropertySelector(QStringLiteral("ratio")).isValid() && prefs->count() == 4;
            std::exit(first && kept ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(QMPrefsAbstract, delete_stored_values_without_a_suite_empties_the_whole_standard_domain)
{
    // Without a suite name the object works on the process's standard domain, which other code
    // shares.
    auto prefs = makeTestPrefs(std::nullopt, QStringLiteral("QMStd"));
    ASSERT_TRUE(prefs);
    // The value comes first and the key second. "NotMine" carries no namespace and stands for an
    // entry that does not belong to this object.
    platform::UserDefaults::standard().setObjectForKey(QStringLiteral("foreign"), QStringLiteral("NotMine"));
    prefs->setCount(3);
    EXPECT_TRUE(prefs->storedValues().contains(QStringLiteral("NotMine")));
    // The whole domain is emptied, not just the keys under "QMStd", so calling this without a
    // suite also discards what other code stored there.
    prefs->deleteStoredValues();
    EXPECT_TRUE(prefs->storedValues().isEmpty());
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(QStringLiteral("NotMine")).isValid());
}

TEST(QMPrefsAbstract, delete_stored_values_with_a_suite_removes_every_namespace_of_that_suite_only)
{
    const QString suite = uniqueSuiteName(QStringLiteral("deletesuite"));
    auto core = makeTestPrefs(suite, QStringLiteral("QMT"));
    auto kit = makeTestPrefs(suite, QStringLiteral("QMTX"));
    // Has the same namespace as core but a suite of its own, which shows that deletion goes by
    // suite and not by namespace.
    auto elsewhere = freshPrefs("elsewhere");
    core->setCount(1);
    kit->setCount(2);
    elsewhere->setCount(3);
    core->deleteStoredValues();
    // The value written under the other namespace is gone too, so its count reads as 0.
    EXPECT_EQ(kit->count(), 0);
    EXPECT_EQ(elsewhere->count(), 3);
}

TEST(QMPrefsAbstract, property_name_of_an_unknown_selector_is_still_returned)
{
    auto prefs = freshPrefs("unknown");
    EXPECT_TRUE(prefs->respondsToProperty(QStringLiteral("count")));
    EXPECT_FALSE(prefs->respondsToProperty(QStringLiteral("noSuchProperty")));
    // The name comes back unchanged even though no such property exists, so a caller that must
    // know has to ask respondsToProperty.
    EXPECT_EQ(
        prefs->propertyNameFromSelector(QStringLiteral("noSuchProperty"), "test"), QStringLiteral("noSuchProperty"));
    // The types come from the property table in PrefsTestSupport.h, where tags is listed as Array
    // and fontSize as Float.
    EXPECT_EQ(prefs->declaredPropertyType(QStringLiteral("tags")), QMPrefPropertyType::Array);
    EXPECT_EQ(prefs->declaredPropertyType(QStringLiteral("fontSize")), QMPrefPropertyType::Float);
}

// Defaults files ---------------------------------------------------------------

QString writePlist(const QString& directory, const QString& name, const QVariant& value)
{
    const QString path = QDir(directory).filePath(name);
    EXPECT_TRUE(platform::PropertyList::writeFile(path, value, platform::PropertyListFormat::XML).ok());
    return path;
}

TEST(QMPrefsAbstract, defaults_file_registers_namespaced_values_and_bad_files_register_nothing)
{
    const QString dir = testsupport::makeScratchDirectory(QStringLiteral("prefs-defaults"));
    // A namespace of its own keeps the registered count of 12 away from the other tests, and their
    // defaults away from the check on ratio below.
    auto prefs = freshPrefs("plist", prefs_test::uniqueNamespace(QStringLiteral("Plist")));
    prefs->registerDefaultsWithPlistURL(QUrl::fromLocalFile(
        writePlist(dir, QStringLiteral("good.plist"), QVariantMap { { QStringLiteral("count"), 12 } })));
    EXPECT_EQ(prefs->count(), 12);
    // Reads the registration domain directly, to show that the 12 was registered as a default and
    // not stored in the suite.
    EXPECT_EQ(prefs->defaults()
                  ->volatileDomainForName(QMRegistrationDomain)
                  .value(prefs->rawDefaultsKeyForKey(QStringLiteral("count")))
                  .toInt(),
        12);

    // Missing file, a list instead of a dictionary, garbage: logged, nothing registered.
    prefs->registerDefaultsWithPlistURL(QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("missing.plist"))));
    // The list holds the name of a real property, so the check on "ratio" below would notice if
    // its content were taken for a key.
    prefs->registerDefaultsWithPlistURL(
        QUrl::fromLocalFile(writePlist(dir, QStringLiteral("list.plist"), QVariantList { QStringLiteral("ratio") })));
    QFile garbage(QDir(dir).filePath(QStringLiteral("garbage.plist")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // The text breaks off inside a key, so it is not a well-formed property list.
    garbage.write("<plist><dict><key>ratio");
    // Closing writes out the buffered bytes, so the file is complete on disk before it is read.
    garbage.close();
    prefs->registerDefaultsWithPlistURL(QUrl::fromLocalFile(garbage.fileName()));
    EXPECT_FALSE(prefs->isAnyValueSetForPropertySelector(QStringLiteral("ratio")));
    // The failed loads leave the defaults of the good file in place.
    EXPECT_EQ(prefs->count(), 12);
}

TEST(QMPrefsAbstract, defaults_resource_is_found_in_a_bundle_and_a_missing_one_changes_nothing)
{
    const QString dir = testsupport::makeScratchDirectory(QStringLiteral("prefs-bundle"));
    writePlist(dir, QStringLiteral("Extra-Defaults.plist"),
        QVariantMap { { QStringLiteral("title"), QStringLiteral("from bundle") } });
    // A plain directory serves as the bundle, with the property list lying directly inside it.
    platform::Bundle* bundle = platform::Bundle::atPath(dir);
    ASSERT_NE(bundle, nullptr);
    auto prefs = freshPrefs("bundle", prefs_test::uniqueNamespace(QStringLiteral("Bundle")));
    // Resources are named without their extension: "Extra-Defaults" below finds the file
    // "Extra-Defaults.plist".
    prefs->loadDefaultsWithBundle(*bundle, QStringLiteral("Missing-Defaults"));
    EXPECT_TRUE(prefs->title().isNull());
    prefs->loadDefaultsWithBundle(*bundle, QStringLiteral("Extra-Defaults"));
    EXPECT_EQ(prefs->title(), QStringLiteral("from bundle"));
}

// A subclass whose class hooks name a bundle: creation loads
// "<namespace>Prefs-Defaults" from it by itself.
class BundlePrefs : public TestPrefs {
public:
    explicit BundlePrefs(CreationKey key)
        : TestPrefs(key)
    {
    }
    // Static because creation both constructs the object and asks the hook for the bundle, which
    // leaves a test no moment to set a field on the instance.
    static inline platform::Bundle* bundle = nullptr;
    platform::Bundle* defaultBundle() const override { return bundle; }
    // Names the resource only when creation is given no namespace; it does not become the
    // namespace of the store.
    QString defaultNamespace() const override { return QStringLiteral("QMAuto"); }
};

TEST(QMPrefsAbstract, creation_loads_the_namespace_resource_of_the_default_bundle)
{
    const QString dir = testsupport::makeScratchDirectory(QStringLiteral("prefs-autobundle"));
    writePlist(dir, QStringLiteral("QMAutoPrefs-Defaults.plist"), QVariantMap { { QStringLiteral("count"), 77 } });
    // The two files hold different counts, so the value read shows which one was loaded: 88 for
    // the given namespace, 77 for the default one.
    writePlist(dir, QStringLiteral("QMGivenPrefs-Defaults.plist"), QVariantMap { { QStringLiteral("count"), 88 } });
    BundlePrefs::bundle = platform::Bundle::atPath(dir);
    ASSERT_NE(BundlePrefs::bundle, nullptr);

    // The given namespace names the resource...
    auto given = QMPrefsAbstract::createWithSuiteName<BundlePrefs>(
        uniqueSuiteName(QStringLiteral("auto")), QStringLiteral("QMGiven"));
    ASSERT_TRUE(given.ok());
    EXPECT_EQ(given.value()->count(), 88);
    // ...and without one the class's default namespace does (the store then
    // has no namespace, so the registered key is the bare capitalised name).
    auto fallback
        = QMPrefsAbstract::createWithSuiteName<BundlePrefs>(uniqueSuiteName(QStringLiteral("auto")), std::nullopt);
    ASSERT_TRUE(fallback.ok());
    // The 77 is registered as plain "Count" for the whole process, so any later object without a
    // namespace would read it as well.
    EXPECT_EQ(fallback.value()->count(), 77);
    // The pointer is shared by all objects of the class; clearing it keeps later ones from loading
    // this test's files.
    BundlePrefs::bundle = nullptr;
}

TEST(QMPrefsAbstract, creation_with_a_refused_suite_is_an_error_with_the_reason)
{
    auto prefs = QMPrefsAbstract::createWithSuiteName<TestPrefs>(QStringLiteral("../escape"), QStringLiteral("QMT"));
    ASSERT_FALSE(prefs.ok());
    // Domain and code are what callers can test for; the text checked next adds the refused suite
    // and the namespace.
    EXPECT_TRUE(prefs.error().is(QMPrefsErrorDomain, QMPrefsInternalInconsistencyError));
    EXPECT_EQ(prefs.error().localizedDescription(),
        QStringLiteral("Could not allocate QMNamespacedUserDefaults with suiteName(../escape), namespace(QMT)."));
}

// In the child the first creation must fail with the long message, because no default suite name
// is set. After setDefaultSuiteName the same call must succeed with that suite and the namespace
// "QM". The name holds for the whole process, so setting it in the child leaves the other tests
// unaffected.
TEST(QMPrefsAbstract, creation_from_the_default_suite_name_needs_one)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process has no default suite name yet.
    EXPECT_EXIT(
        {
            auto missing = QMPrefsAbstract::create<TestPrefs>();
            const bool refused = !missing.ok()
                && missing.error().localizedDescription()
                    == QStringLiteral("Either +setDefaultSuiteName: needs to be called with a non-nil default or "
                                      "subclass +defaultSuiteName needs to be overriden to provide non-nil default or "
                                      "subclass needs to override the init method in order to use it (default "
                                      "suiteName).");
            const QString suite = uniqueSuiteName(QStringLiteral("defaultsuite"));
            QMPrefsAbstract::setDefaultSuiteName(suite);
            auto created = QMPrefsAbstract::create<TestPrefs>();
            const bool made = created.ok() && created.value()->suiteName() == suite
                && created.value()->namespaceName() == QStringLiteral("QM");
            std::exit(refused && made ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The test framework runs suites whose names end in "DeathTest" before the others. Each statement
// below must end a child process, and its error output must match the pattern.
TEST(QMPrefsAbstractDeathTest, programming_errors_end_the_process_with_their_reason)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto prefs = freshPrefs("death");
    EXPECT_DEATH(
        prefs->registerDefaultsWithPlistURL(QUrl()), "registerDefaultsWithPlistURL: was provided with a nil object\\.");
    // The empty braces make a std::function without a target, which is what counts as a nil block
    // here.
    EXPECT_DEATH(
        prefs->addObserverForProperty(QStringLiteral("count"), nullptr, {}), "Passed in block was nil for observer\\.");
    EXPECT_DEATH(prefs->addObserverForProperty(QString(), nullptr, [](QMPrefsAbstract*, const QString&) {}),
        "Passed in selector was nil for observer\\.");
    // The message names the object by className() and its address, which differs between runs, so
    // the pattern accepts any hexadecimal number. Parentheses, brackets and dots are escaped
    // because the text is a regular expression.
    EXPECT_DEATH(prefs->objectForPropertySelector(QString()),
        "Property selector was nil while calling \\(<TestPrefs: 0x[0-9a-f]+>\\) "
        "\\(-\\[QMPrefsAbstract objectForPropertySelector:\\]\\)\\.");
}

} // namespace
