// Namespaced defaults: how keys are formed, absent namespaces and refused suites, typed reads and
// writes, registered defaults.
#include "core/foundation/Preferences/QMNamespacedUserDefaults.h"
#include "core/foundation/Preferences/tests/PrefsTestSupport.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: a namespace (or none), the key as a caller writes it, and the key expected
// in the store.
struct DefaultsKeyCase {
    std::optional<QString> ns;
    QString key;
    QString stored;
};

class NamespacedKey : public ::testing::TestWithParam<DefaultsKeyCase> { };

TEST_P(NamespacedKey, is_the_namespace_then_the_key_with_its_first_letter_upper_cased)
{
    auto defaults = QMNamespacedUserDefaults::create(prefs_test::uniqueSuiteName("ns"), GetParam().ns);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->namespacedKeyName(GetParam().key), GetParam().stored);
}

// Only the first character may change, and only if it has an upper-case form: "fontSize" under
// "QMX" becomes "QMXFontSize", while "_deleted…" and "URLCache" are merely prefixed. The "élan"
// row shows that the rule is not limited to ASCII, and the row without a namespace that
// capitalising still happens when there is no prefix.
INSTANTIATE_TEST_SUITE_P(Table, NamespacedKey,
    ::testing::Values(DefaultsKeyCase { QStringLiteral("QM"), QStringLiteral("reportUsageMetrics"),
                          QStringLiteral("QMReportUsageMetrics") },
        DefaultsKeyCase { QStringLiteral("QM"), QStringLiteral("_deletedMediaFulfillmentsCheckStatus"),
            QStringLiteral("QM_deletedMediaFulfillmentsCheckStatus") },
        DefaultsKeyCase { std::nullopt, QStringLiteral("reportUsageMetrics"), QStringLiteral("ReportUsageMetrics") },
        DefaultsKeyCase { QStringLiteral("QMX"), QStringLiteral("fontSize"), QStringLiteral("QMXFontSize") },
        DefaultsKeyCase { QStringLiteral("QM"), QStringLiteral("URLCache"), QStringLiteral("QMURLCache") },
        DefaultsKeyCase { QStringLiteral("QM"), QStringLiteral("élan"), QStringLiteral("QMÉlan") },
        DefaultsKeyCase { QStringLiteral("QM"), QStringLiteral("x"), QStringLiteral("QMX") }));

TEST(QMNamespacedUserDefaults, absent_namespace_is_the_empty_string_and_refused_suite_gives_nothing)
{
    auto defaults = QMNamespacedUserDefaults::create(prefs_test::uniqueSuiteName("empty"), std::nullopt);
    ASSERT_TRUE(defaults);
    EXPECT_TRUE(defaults->keyNamespace().isEmpty());
    // Null and empty strings compare equal in Qt, so the difference needs a check of its own.
    EXPECT_FALSE(defaults->keyNamespace().isNull());
    EXPECT_EQ(QMNamespacedUserDefaults::create(QStringLiteral("bad/suite"), QStringLiteral("QM")), nullptr);
    // An empty suite name is refused as well; it does not count as leaving the suite out.
    EXPECT_EQ(QMNamespacedUserDefaults::create(QStringLiteral(""), QStringLiteral("QM")), nullptr);
}

TEST(QMNamespacedUserDefaults, every_typed_read_and_write_uses_the_namespaced_key)
{
    const QString suite = prefs_test::uniqueSuiteName("typed");
    auto defaults = QMNamespacedUserDefaults::create(suite, QStringLiteral("QM"));
    defaults->setBool(true, QStringLiteral("flag"));
    defaults->setInteger(-5, QStringLiteral("count"));
    defaults->setFloat(2.5f, QStringLiteral("size"));
    defaults->setDouble(0.25, QStringLiteral("ratio"));
    defaults->setObjectForKey(QStringLiteral("t"), QStringLiteral("title"));

    // Opens the same suite without a namespace, to see the keys as they are really stored.
    auto raw = platform::UserDefaults::suite(suite);
    // The map keeps its keys sorted, so the expected list is alphabetical and not in the order of
    // the writes.
    EXPECT_EQ(raw->persistentDomainForName(suite).keys(),
        (QStringList { "QMCount", "QMFlag", "QMRatio", "QMSize", "QMTitle" }));
    EXPECT_TRUE(defaults->boolForKey(QStringLiteral("flag")));
    EXPECT_EQ(defaults->integerForKey(QStringLiteral("count")), -5);
    EXPECT_FLOAT_EQ(defaults->floatForKey(QStringLiteral("size")), 2.5f);
    EXPECT_EQ(defaults->doubleForKey(QStringLiteral("ratio")), 0.25);
    EXPECT_EQ(defaults->stringForKey(QStringLiteral("title")), QStringLiteral("t"));
    // A full stored name is prefixed again: this read looks for "QMQMTitle", which nobody wrote.
    EXPECT_FALSE(defaults->objectForKey(QStringLiteral("QMTitle")).isValid());

    // Removal by key is not namespaced; a null write through the namespaced
    // entry point is.
    defaults->removeObjectForKey(QStringLiteral("title"));
    // The removal above looked for the bare key "title", so the value under "QMTitle" is still
    // there.
    EXPECT_EQ(defaults->stringForKey(QStringLiteral("title")), QStringLiteral("t"));
    defaults->setObjectForKey(QVariant(), QStringLiteral("title"));
    EXPECT_TRUE(defaults->stringForKey(QStringLiteral("title")).isNull());
    // Removal needs the full stored name. Once "QMFlag" is gone, the flag reads as false, the
    // value of an absent boolean.
    defaults->removeObjectForKey(QStringLiteral("QMFlag"));
    EXPECT_FALSE(defaults->boolForKey(QStringLiteral("flag")));
}

TEST(QMNamespacedUserDefaults, registered_defaults_get_the_namespace_and_an_empty_dictionary_registers_nothing)
{
    // The test has a namespace of its own because the 14 registered below stays visible to the
    // whole process.
    auto defaults
        = QMNamespacedUserDefaults::create(prefs_test::uniqueSuiteName("register"), QStringLiteral("QMNsReg"));
    // Other tests may have registered defaults already, so the domain is compared with its earlier
    // content and not with an empty map.
    const QVariantMap before = defaults->volatileDomainForName(QMRegistrationDomain);
    defaults->registerDefaults({});
    EXPECT_EQ(defaults->volatileDomainForName(QMRegistrationDomain), before);

    defaults->registerDefaults({ { QStringLiteral("fontSize"), 14 } });
    const QVariantMap after = defaults->volatileDomainForName(QMRegistrationDomain);
    EXPECT_EQ(after.value(QStringLiteral("QMNsRegFontSize")).toInt(), 14);
    EXPECT_FALSE(after.contains(QStringLiteral("fontSize")));
    // Nothing was stored in this suite, so the read falls through to the registered 14.
    EXPECT_EQ(defaults->integerForKey(QStringLiteral("fontSize")), 14);
}

} // namespace
