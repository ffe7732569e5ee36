// The core preferences: the bundle's defaults, the "QM" namespace, declared types, Fahrenheit by
// locale and usage metrics.
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Preferences/QMDictionaryDescription.h"
#include "core/foundation/Preferences/QMWebBaseURLs.h"
#include "core/foundation/Preferences/tests/PrefsTestSupport.h"
#include "core/foundation/Support/QMCoreBundle.h"
#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QLocale>

#include <gtest/gtest.h>

using prefs_test::uniqueSuiteName;

namespace {

// Each call makes a new suite name, so two calls with the same label share no stored values. A
// test that must reach its suite by another route as well builds the name itself, as the redaction
// test does. Defaults registered in code are kept apart by namespace instead, hence the second
// parameter. EXPECT is used because GoogleTest's ASSERT macros need a function returning void.
std::shared_ptr<QMPrefs> corePrefs(const char* label, const QString& ns = QStringLiteral("QM"))
{
    auto prefs = QMPrefsAbstract::createWithSuiteName<QMPrefs>(uniqueSuiteName(QString::fromLatin1(label)), ns);
    EXPECT_TRUE(prefs.ok());
    return prefs.ok() ? prefs.value() : nullptr;
}

// Restores the default locale when a test ends.
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(m_saved); }

private:
    // The initializer runs before the constructor body, so QLocale() still yields the previous
    // default here. Saving it in the body after setDefault would capture the new locale, and the
    // destructor would then restore the wrong one.
    QLocale m_saved = QLocale();
};

TEST(QMCoreBundle, is_the_core_frameworks_bundle_with_the_defaults_resource)
{
    platform::Bundle& bundle = QMCoreBundle::bundle();
    // Comparing addresses shows that repeated calls return the same object, not merely an equal
    // one.
    EXPECT_EQ(&bundle, &QMCoreBundle::bundle());
    EXPECT_EQ(bundle.bundleIdentifier(), QStringLiteral("com.fernwright.QMCore"));
    EXPECT_FALSE(bundle.pathForResource(QStringLiteral("QMCorePrefs-Defaults"), QStringLiteral("plist")).isEmpty());
}

TEST(QMPrefs, stored_keys_carry_the_QM_namespace)
{
    auto prefs = corePrefs("keys");
    prefs->setReportUsageMetrics(true);
    prefs->set_deletedMediaFulfillmentsCheckStatus(QStringLiteral("complete"));
    prefs->setCloudKitUserID(QStringLiteral("_abc"));
    prefs->setVideoMaxLengthSeconds(30);
    // The list comparison is sensitive to order. The prefix is followed by the property name with
    // its first letter raised, so cloudKitUserID becomes QMCloudKitUserID. A name starting with an
    // underscore has no letter to raise and is kept as it is, and it comes last because '_' (0x5F)
    // sorts after the capital letters.
    EXPECT_EQ(prefs->storedValues().keys(),
        (QStringList { "QMCloudKitUserID", "QMReportUsageMetrics", "QMVideoMaxLengthSeconds",
            "QM_deletedMediaFulfillmentsCheckStatus" }));
    EXPECT_EQ(prefs->cloudKitUserID(), QStringLiteral("_abc"));
}

TEST(QMPrefs, every_property_is_declared_with_its_type)
{
    auto prefs = corePrefs("declared");
    const std::pair<const char*, QMPrefPropertyType> expected[] = {
        { "optimizeDeviceStorage", QMPrefPropertyType::Bool },
        { "serverURLString", QMPrefPropertyType::String },
        { "_deletedMediaFulfillmentsCheckStatus", QMPrefPropertyType::String },
        { "currentMatchmakingProcessStartDate", QMPrefPropertyType::Date },
        { "currentMatchmakingProcessCount", QMPrefPropertyType::Integer },
        { "fontSize", QMPrefPropertyType::Float },
        { "activityFeedSettings", QMPrefPropertyType::Dictionary },
        { "todayEntriesCountsData", QMPrefPropertyType::Data },
        { "accountsAlreadyLinkedToAppleID", QMPrefPropertyType::Array },
        // The older store of enrolled experiments, which a migration reads.
        { "enrolledExperiments", QMPrefPropertyType::Array },
        { "shouldAutoTitleFirstLine", QMPrefPropertyType::Bool },
        { "shouldDisplayTrashConfirmation", QMPrefPropertyType::Bool },
    };
    for (const auto& [name, type] : expected)
        EXPECT_EQ(prefs->declaredPropertyType(QString::fromLatin1(name)), type) << name;
    // serverURL is an accessor computed from serverURLString, so it is not a declared property and
    // cannot be addressed by name.
    EXPECT_FALSE(prefs->respondsToProperty(QStringLiteral("serverURL")));
}

TEST(QMPrefs, defaults_come_from_the_core_resource)
{
    auto prefs = corePrefs("resource");
    EXPECT_FLOAT_EQ(prefs->fontSize(), 14.0f);
    EXPECT_EQ(prefs->videoMaxLengthSeconds(), -1);
    EXPECT_TRUE(prefs->shouldDisplayTrashConfirmation());
    EXPECT_FALSE(prefs->shouldAutoplayVideo());
    // Neither a stored value nor a default exists for the server string under the QM namespace.
    // The "absent" case of the server table depends on this to reach the production address.
    EXPECT_FALSE(prefs->isAnyValueSetForPropertySelector(QStringLiteral("serverURLString")));
    EXPECT_EQ(prefs->deletedMediaFulfillmentsCheckStatus(), QMPrefs::DeletedMediaFulfillmentsCheckStatus::ready);
    EXPECT_TRUE(prefs->storedValues().isEmpty()) << "defaults are registered, never stored";
}

TEST(QMPrefs, fahrenheit_follows_the_locale_over_the_resource)
{
    {
        // The guard comes before the preferences are created, so the locale is already in place
        // whenever the default is worked out. The inner block restores the old locale before the
        // next guard saves it.
        LocaleGuard metric(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_FALSE(corePrefs("metric")->shouldShowFahrenheit());
    }
    {
        // The resource says false; the code-registered value wins.
        LocaleGuard us(QLocale(QLocale::English, QLocale::UnitedStates));
        auto prefs = corePrefs("imperial");
        EXPECT_TRUE(prefs->shouldShowFahrenheit());
        // With the registered default at true, a stored false still wins. The order of precedence
        // is therefore stored value, then value registered in code, then resource.
        prefs->setShouldShowFahrenheit(false);
        EXPECT_FALSE(prefs->shouldShowFahrenheit());
    }
}

TEST(QMPrefs, usage_metrics_are_off_until_the_user_stores_a_choice)
{
    auto prefs = corePrefs("metrics");
    EXPECT_FALSE(prefs->reportUsageMetrics());
    // This shows that the false above is not a stored choice: nothing has been written for the
    // property yet.
    EXPECT_FALSE(prefs->isNonDefaultValueSetForPropertySelector(QStringLiteral("reportUsageMetrics")));
    prefs->setReportUsageMetrics(true);
    EXPECT_TRUE(prefs->reportUsageMetrics());
}

// An empty optional means the setter is never called, which differs from storing an empty string.
// The name becomes the suffix of the generated test, so it must be unique and made of letters,
// digits or underscores.
struct ServerCase {
    const char* name;
    std::optional<QString> stored;
    QUrl expected;
};

class QMPrefsServerURL : public ::testing::TestWithParam<ServerCase> { };

TEST_P(QMPrefsServerURL, resolves_the_stored_address)
{
    auto prefs = corePrefs("server");
    if (GetParam().stored)
        prefs->setServerURLString(*GetParam().stored);
    EXPECT_EQ(prefs->serverURL(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, QMPrefsServerURL,
    ::testing::Values(ServerCase { "absent", std::nullopt, QMWebBaseURLs::productionURL() },
        ServerCase { "legacyDomain", QMLegacyServerDomain, QMWebBaseURLs::productionURL() },
        ServerCase {
            "legacyDomainWithScheme", "https://" + QMLegacyServerDomain, QUrl("https://" + QMLegacyServerDomain) },
        ServerCase { "otherServer", QStringLiteral("https://staging.example.org:8443/base"),
            QUrl(QStringLiteral("https://staging.example.org:8443/base")) },
        ServerCase { "notAURL", QStringLiteral("not a url"), QMWebBaseURLs::productionURL() },
        ServerCase { "empty", QStringLiteral(""), QMWebBaseURLs::productionURL() }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QMPrefs, production_address_is_a_fixed_valid_url)
{
    EXPECT_TRUE(QMWebBaseURLs::productionURL().isValid());
    EXPECT_EQ(QMWebBaseURLs::productionURL().scheme(), QStringLiteral("https"));
    EXPECT_FALSE(QMWebBaseURLs::legacyServerDomain().contains(QLatin1Char('/')));
}

// A default for serverURLString registered under QM would also reach the other tests in this
// process, and the "absent" server case would no longer yield the production address.
TEST(QMPrefs, setting_no_server_url_removes_the_string_and_the_registered_default_applies_again)
{
    // Its own namespace: registrations last for the whole process.
    auto prefs = corePrefs("serverdefault", QStringLiteral("QMServ"));
    int observed = 0;
    auto handle = prefs->addObserverForProperty(
        QStringLiteral("serverURLString"), nullptr, [&](QMPrefsAbstract*, const QString&) { ++observed; });
    prefs->setServerURL(QUrl(QStringLiteral("https://mine.example.org")));
    EXPECT_EQ(prefs->serverURLString(), QStringLiteral("https://mine.example.org"));
    // The default is registered while a stored string exists, so it only shows once that string is
    // gone.
    prefs->registerDefaultsWithDictionary(
        QVariantMap { { QStringLiteral("serverURLString"), QStringLiteral("https://registered.example.org") } });
    // An empty QUrl removes the stored string instead of storing an empty one. The getter then
    // finds the registered default and does not go on to the production address.
    prefs->setServerURL(QUrl());
    EXPECT_FALSE(prefs->isNonDefaultValueSetForPropertySelector(QStringLiteral("serverURLString")));
    EXPECT_EQ(prefs->serverURL(), QUrl(QStringLiteral("https://registered.example.org")));
    // The two calls are the write of mine.example.org and its removal. Registering the default in
    // between notifies nobody.
    EXPECT_EQ(observed, 2) << "writes of serverURL go through the serverURLString property";
}

// As in the server table, the name becomes the test's suffix. Here, though, an empty optional is
// passed to the setter as a null QString, so the "absent" case also exercises writing null.
struct StatusCase {
    const char* name;
    std::optional<QString> stored;
    QMPrefs::DeletedMediaFulfillmentsCheckStatus expected;
};

class QMPrefsDeletedMediaStatus : public ::testing::TestWithParam<StatusCase> { };

TEST_P(QMPrefsDeletedMediaStatus, reads_the_raw_value_and_anything_else_as_ready)
{
    auto prefs = corePrefs("status");
    if (GetParam().stored)
        prefs->set_deletedMediaFulfillmentsCheckStatus(*GetParam().stored);
    else
        prefs->set_deletedMediaFulfillmentsCheckStatus(QString());
    EXPECT_EQ(prefs->deletedMediaFulfillmentsCheckStatus(), GetParam().expected);
}

using Status = QMPrefs::DeletedMediaFulfillmentsCheckStatus;
// Raw values are matched exactly, including case, so "Complete" reads as ready. The spelling of
// initialFullfillmentsListFetched is part of the stored data: changing it in the enum's raw value
// would make strings already stored read as ready.
INSTANTIATE_TEST_SUITE_P(Table, QMPrefsDeletedMediaStatus,
    ::testing::Values(StatusCase { "complete", QStringLiteral("complete"), Status::complete },
        StatusCase {
            "fetched", QStringLiteral("initialFullfillmentsListFetched"), Status::initialFullfillmentsListFetched },
        StatusCase { "ready", QStringLiteral("ready"), Status::ready },
        StatusCase { "otherCase", QStringLiteral("Complete"), Status::ready },
        StatusCase { "empty", QStringLiteral(""), Status::ready },
        StatusCase { "absent", std::nullopt, Status::ready }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QMPrefs, writing_the_status_stores_its_raw_value)
{
    auto prefs = corePrefs("statuswrite");
    prefs->setDeletedMediaFulfillmentsCheckStatus(Status::initialFullfillmentsListFetched);
    EXPECT_EQ(prefs->storedValues().value(QStringLiteral("QM_deletedMediaFulfillmentsCheckStatus")).toString(),
        QStringLiteral("initialFullfillmentsListFetched"));
    // The conversion itself reports unknown text as no value. Falling back to ready is left to the
    // getter, so callers of the conversion can still tell an unknown string from a real "ready".
    EXPECT_FALSE(QMPrefs::deletedMediaFulfillmentsCheckStatusFromRawValue(QStringLiteral("Ready")).has_value());
}

TEST(QMPrefs, auto_title_is_off_whatever_is_stored)
{
    auto prefs = corePrefs("autotitle");
    // The write by property name does take effect, as reading the object back shows. Only the
    // typed getter ignores it, so code that needs the effective setting must use the getter.
    prefs->setObjectForPropertySelector(true, QStringLiteral("shouldAutoTitleFirstLine"));
    EXPECT_TRUE(prefs->objectForPropertySelector(QStringLiteral("shouldAutoTitleFirstLine")).toBool());
    EXPECT_FALSE(prefs->shouldAutoTitleFirstLine());
}

TEST(QMPrefs, redacting_description_lists_every_stored_key_sorted_and_redacts_the_named_properties)
{
    const QString suite = uniqueSuiteName(QStringLiteral("redact"));
    auto prefs = QMPrefsAbstract::createWithSuiteName<QMPrefs>(suite, QStringLiteral("QM")).value();
    prefs->setFontSize(18.0f);
    prefs->setCloudKitUserID(QStringLiteral("user-1"));
    // This key is written straight to the suite, past the preferences object. It still appears
    // below, so the description works from the stored keys and not from the properties that were
    // set through the object.
    platform::UserDefaults::suite(suite)->setBool(true, QStringLiteral("QMXKitFlag"));

    // Redaction takes the property name, fontSize, and applies it to the stored key QMFontSize.
    // The key itself stays listed, and only its value is replaced.
    EXPECT_EQ(prefs->descriptionRedactingKeys({ QStringLiteral("fontSize") }),
        QStringLiteral("QMCloudKitUserID : user-1\nQMFontSize : (Present but redacted)\nQMXKitFlag : true"));
    EXPECT_EQ(prefs->descriptionRedactingKeys({}),
        QStringLiteral("QMCloudKitUserID : user-1\nQMFontSize : 18.0\nQMXKitFlag : true"));
    // A new suite has defaults but no stored values, and defaults are not listed, so the text is
    // empty.
    EXPECT_TRUE(corePrefs("redactempty")->descriptionRedactingKeys({}).isEmpty());
}

TEST(QMDictionaryDescription, lines_are_sorted_by_code_point_and_joined_without_a_final_line_feed)
{
    EXPECT_EQ(QMDescriptionRedactingKeys(QVariantMap(), {}), QString());
    EXPECT_EQ(QMDescriptionRedactingKeys(QVariantMap { { "only", 1 } }, {}), QStringLiteral("only : 1"));
    // Code point order puts "B" (0x42) before "a" (0x61) and "b" (0x62). Names to redact must
    // match exactly: "a " with its trailing space leaves "a" readable. Strings inside a list are
    // printed in quotes, while a string that is itself the value is not.
    EXPECT_EQ(QMDescriptionRedactingKeys(QVariantMap { { "b", QStringLiteral("x") }, { "B", 2 },
                                             { "a", QVariantList { QStringLiteral("s"), 1 } } },
                  { QStringLiteral("b"), QStringLiteral("a ") }),
        QStringLiteral("B : 2\na : [\"s\", 1]\nb : (Present but redacted)"));
    // A variant that holds something other than a map gives an empty text, not an error.
    EXPECT_EQ(QMDescriptionRedactingKeys(QVariant(QVariantList { 1 }), {}), QString());
    EXPECT_EQ(
        QMDescriptionRedactingKeys(QVariant(QVariantMap { { "k", QVariantMap() } }), {}), QStringLiteral("k : [:]"));
}

TEST(QMPrefs, testing_instance_starts_from_an_empty_standard_domain_with_defaults)
{
    // Both leftovers go into the standard domain, one with the QM prefix and one without, so that
    // there is something to clear. This domain is not unique to the test, unlike the suites used
    // elsewhere, so creating the testing instance affects whatever else the process keeps there.
    platform::UserDefaults::standard().setObjectForKey(QStringLiteral("left over"), QStringLiteral("QMCloudKitUserID"));
    platform::UserDefaults::standard().setObjectForKey(QStringLiteral("other"), QStringLiteral("SomebodyElsesKey"));
    auto prefs = QMPrefs::createForTesting();
    ASSERT_TRUE(prefs.ok());
    EXPECT_FALSE(prefs.value()->suiteName().has_value());
    EXPECT_TRUE(prefs.value()->cloudKitUserID().isNull());
    EXPECT_TRUE(prefs.value()->storedValues().isEmpty());
    EXPECT_FLOAT_EQ(prefs.value()->fontSize(), 14.0f);
}

TEST(QMPrefs, shared_prefs_are_absent_until_installed_and_reads_through_them_are_empty)
{
    // The "threadsafe" style runs the test binary again for the child process, with only this
    // test. The shared object is therefore not yet installed there, whatever ran before, and
    // installing one does not reach the other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Results are gathered in ok and returned as the exit code, because a failed EXPECT in the
    // child would not be reported by the parent. Before installation shared() gives an object
    // without even the resource defaults, so fontSize is 0 and not 14, though serverURL still
    // falls back to production. Later, installed.reset() drops the test's own reference, so
    // earlier stays valid only because setSharedPrefs keeps replaced objects alive.
    EXPECT_EXIT(
        {
            bool ok = QMPrefs::sharedPrefs() == nullptr;
            QMPrefs& inert = QMPrefs::shared();
            inert.setFontSize(20.0f); // dropped
            inert.setCloudKitUserID(QStringLiteral("dropped"));
            ok = ok && inert.fontSize() == 0.0f && inert.cloudKitUserID().isNull() && !inert.dev_shouldShowSyncLogging()
                && inert.serverURL() == QMWebBaseURLs::productionURL() && inert.storedValues().isEmpty();

            auto installed = QMPrefsAbstract::createWithSuiteName<QMPrefs>(
                uniqueSuiteName(QStringLiteral("shared")), QStringLiteral("QM"))
                                 .value();
            QMPrefs::setSharedPrefs(installed);
            ok = ok && QMPrefs::sharedPrefs() == installed.get() && &QMPrefs::shared() == installed.get()
                && QMPrefs::shared().fontSize() == 14.0f;

            // A replaced object stays usable through a pointer taken earlier.
            QMPrefs* earlier = QMPrefs::sharedPrefs();
            QMPrefs::setSharedPrefs(QMPrefsAbstract::createWithSuiteName<QMPrefs>(
                uniqueSuiteName(QStringLiteral("shared")), QStringLiteral("QM"))
                                        .value());
            installed.reset();
            earlier->setCloudKitUserID(QStringLiteral("still alive"));
            ok = ok && earlier->cloudKitUserID() == QStringLiteral("still alive") && QMPrefs::sharedPrefs() != earlier;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(QMPrefs, a_change_posts_the_did_change_notification_with_the_property_name)
{
    auto prefs = corePrefs("didchange");
    std::vector<platform::Notification> received;
    // Passing prefs.get() as the sender limits the observer to changes of this one object.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(QMPrefsPropertyDidChangeNotification,
        prefs.get(), {}, [&](const platform::Notification& n) { received.push_back(n); });
    prefs->setSortAscending(true);
    prefs->setObjectForPropertySelector(false, QStringLiteral("sortAscending"));
    // The setter accounts for the single notification, and the write by property name after it
    // adds none. ASSERT is needed because the next line reads received[0].
    ASSERT_EQ(received.size(), 1u) << "selector writes post nothing";
    EXPECT_EQ(received[0].userInfo.value(QMPrefsChangedPropertyKey).toString(), QStringLiteral("sortAscending"));
}

} // namespace
