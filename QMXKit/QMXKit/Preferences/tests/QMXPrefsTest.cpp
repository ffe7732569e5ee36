// The kit's preferences: the installed shared object in the group suite, the wrong kind refused,
// the shipped resource.
#include "QMXKit/Preferences/QMXPrefs.h"

#include "QMXKit/Configuration/QuillmarkConfig.h"

#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/SharedObjects.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QUuid>

namespace {

// A fresh suite keeps stored values apart; registered defaults are
// process-wide, so a fresh namespace keeps them apart too.
std::shared_ptr<QMXPrefs> makePrefsOnFreshSuite()
{
    // One id serves both names, so two calls share neither a suite nor a namespace.
    const QString unique = QUuid::createUuid().toString(QUuid::Id128);
    QMResult<std::shared_ptr<QMXPrefs>> prefs = QMPrefsAbstract::createWithSuiteName<QMXPrefs>(
        QStringLiteral("kit-prefs-") + unique, QStringLiteral("QMT") + unique);
    // ASSERT cannot be used in a function that returns a value, so a failure is recorded here and
    // the caller stops on the null pointer.
    EXPECT_TRUE(prefs.ok());
    return prefs ? *prefs : nullptr;
}

QUrl kitDefaultsResource()
{
    // The same lookup as in configureDefaults(), so the tests read the file the program would.
    // Without the bundle the URL is empty.
    platform::Bundle* kit = QM_OWN_BUNDLE(QStringLiteral("QMXKit"));
    return kit ? kit->urlForResource(QMXPrefsDefaultsResourceName, QStringLiteral("plist")) : QUrl();
}

// Spelled out instead of built from the header's constants, so a change to one of those fails the
// test.
const QVariantMap kDefaultShortcut { { "characters", "D" }, { "keyCode", 2 }, { "modifierFlags", 4608 } };

} // namespace

TEST(QMXPrefs, the_shared_object_is_the_installed_core_preferences_and_lives_in_the_group_suite)
{
    QMResult<std::shared_ptr<QMXPrefs>> made = QMXPrefs::createAndRegisterDefaults(true);
    ASSERT_TRUE(made.ok());
    // Installing has to come before QMXPrefs::sharedPrefs(), which otherwise answers with its
    // fallback. The object stays installed after this test.
    QMPrefs::setSharedPrefs(*made);
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    EXPECT_EQ(&prefs, made->get());
    EXPECT_EQ(&prefs, &QMXPrefs::s());
    EXPECT_EQ(QMPrefs::sharedPrefs(), &prefs);
    EXPECT_EQ(prefs.suiteName(), std::optional<QString>(QuillmarkConfig::groupIdentifier()));
    EXPECT_EQ(prefs.namespaceName(), std::optional<QString>(QStringLiteral("QM")));
    // The key is the namespace followed by the property name with its first letter raised: "QM"
    // and "remindersEnabled" give "QMRemindersEnabled".
    EXPECT_EQ(prefs.rawDefaultsKeyForKey(QStringLiteral("remindersEnabled")), QStringLiteral("QMRemindersEnabled"));
}

TEST(QMXPrefs, reached_over_core_preferences_of_another_kind_it_is_reported_and_installs_nothing)
{
    // Kept so that the last line can put it back; it is null when nothing was installed.
    QMPrefs* previous = QMPrefs::sharedPrefs();
    QMResult<std::shared_ptr<QMPrefs>> core = QMPrefs::createForTesting();
    ASSERT_TRUE(core.ok());
    QMPrefs::setSharedPrefs(*core);
    {
        // Collects the reports made while it is in scope, so it must exist before the first call
        // below.
        platform::MissingSharedObjects missing;
        QMXPrefs& fallback = QMXPrefs::sharedPrefs();
        // The cast brings both sides to the same pointer type for the comparison.
        EXPECT_NE(static_cast<QMPrefs*>(&fallback), core->get());
        EXPECT_EQ(&QMXPrefs::sharedPrefs(), &fallback) << "one object answers each time";
        // Two calls took the fallback path, yet the name is expected once.
        EXPECT_EQ(missing.names(), QStringList({ "QMXPrefs::sharedPrefs()" }));
    }
    EXPECT_EQ(QMPrefs::sharedPrefs(), core->get()) << "the installed preferences stay";
    // shared_from_this() recovers the shared ownership that the raw pointer lacks; null returns to
    // the state with nothing installed.
    QMPrefs::setSharedPrefs(previous ? std::static_pointer_cast<QMPrefs>(previous->shared_from_this()) : nullptr);
}

TEST(QMXPrefs, the_kit_resource_ships_with_the_library)
{
    const QUrl resource = kitDefaultsResource();
    // An empty URL has no local file to look for, so the test stops here.
    ASSERT_FALSE(resource.isEmpty());
    EXPECT_TRUE(QFile::exists(resource.toLocalFile()));
}

TEST(QMXPrefs, a_fresh_suite_answers_the_registered_defaults)
{
    auto prefs = makePrefsOnFreshSuite();
    ASSERT_TRUE(prefs);
    prefs->configureDefaultsFromURL(kitDefaultsResource(), QStringLiteral("en"));

    // The shortcut and the text style are set in code on top of the file; the table below covers
    // the values that come from the file.
    EXPECT_EQ(prefs->menuEntryGlobalShortcut(), kDefaultShortcut);
    EXPECT_EQ(prefs->textStyle(), QStringLiteral("Lato"));
    // Values of the resource file.
    const struct {
        const char* property;
        QVariant expected;
    } cases[] = {
        { "autoBoldFirstLine", true },
        { "showWordCount", true },
        { "embedMediaEnabled", true },
        { "editorSpellCheckEnabled", true },
        { "securityPasswordEnabled", false },
        { "startAgentAtLogin", false },
        { "securityIdleLockTime", 15 },
        { "remindersEnabled", false },
        { "sessionCount", 0 },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.property);
        // Both sides are compared as text, so the integer type the plist reader chose for 15 does
        // not matter.
        EXPECT_EQ(prefs->objectForPropertySelector(QString::fromLatin1(entry.property)).toString(),
            entry.expected.toString());
    }
    // The core's defaults are registered too.
    EXPECT_FALSE(prefs->reportUsageMetrics());
}

TEST(QMXPrefs, the_daily_prompt_defaults_on_only_for_english_first)
{
    // Only the exact text "en" counts, so the regional "en-GB" gives false. The empty row is what
    // configureDefaults() passes when there are no preferred localisations.
    const struct {
        const char* localization;
        bool expected;
    } cases[] = { { "en", true }, { "de", false }, { "en-GB", false }, { "", false } };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.localization);
        // A new object for each row: registered defaults are process-wide, so under a shared
        // namespace the "en" row could colour the ones after it.
        auto prefs = makePrefsOnFreshSuite();
        ASSERT_TRUE(prefs);
        prefs->configureDefaultsFromURL(kitDefaultsResource(), QString::fromLatin1(entry.localization));
        EXPECT_EQ(prefs->shouldShowDailyPrompt(), entry.expected);
    }
}

TEST(QMXPrefs, stored_values_win_over_defaults)
{
    auto prefs = makePrefsOnFreshSuite();
    ASSERT_TRUE(prefs);
    // Stored before the defaults are registered, to show that registering does not overwrite a
    // value already there.
    prefs->setTextStyle(QStringLiteral("Georgia"));
    // An empty map is a stored value and not a missing one, so an emptied shortcut must not turn
    // back into the default.
    prefs->setMenuEntryGlobalShortcut(QVariantMap {});
    prefs->configureDefaultsFromURL(kitDefaultsResource(), QStringLiteral("en"));
    EXPECT_EQ(prefs->textStyle(), QStringLiteral("Georgia"));
    EXPECT_EQ(prefs->menuEntryGlobalShortcut(), QVariantMap {});
}

TEST(QMXPrefs, a_missing_or_unreadable_resource_registers_nothing)
{
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("kit-prefs"));
    const QString broken = folder + QStringLiteral("/broken.plist");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a plist");
    // Closing flushes the text to disk; before that the reader could find an empty file.
    file.close();

    // The first two URLs stop at the existence check; the third passes it and fails when the file
    // is parsed.
    for (const QUrl& resource :
        { QUrl(), QUrl::fromLocalFile(folder + "/missing.plist"), QUrl::fromLocalFile(broken) }) {
        SCOPED_TRACE(resource.toString().toStdString());
        auto prefs = makePrefsOnFreshSuite();
        ASSERT_TRUE(prefs);
        prefs->configureDefaultsFromURL(resource, QStringLiteral("en"));
        // "Lato" is set in code and not read from the file, so its absence shows that a failed
        // load skips those values too.
        EXPECT_EQ(prefs->textStyle(), QString());
        EXPECT_TRUE(prefs->menuEntryGlobalShortcut().isEmpty());
        // With "en" passed in, a registered default would be true here.
        EXPECT_FALSE(prefs->shouldShowDailyPrompt());
        EXPECT_FALSE(prefs->autoBoldFirstLine());
    }
}

TEST(QMXPrefs, fixed_and_derived_getters)
{
    auto prefs = makePrefsOnFreshSuite();
    ASSERT_TRUE(prefs);
    prefs->setDev_forceEditorToUseMarkdown(true);
    // The switch is stored and can be read by name, while its getter ignores the stored value.
    EXPECT_TRUE(prefs->objectForPropertySelector(QStringLiteral("dev_forceEditorToUseMarkdown")).toBool());
    EXPECT_FALSE(prefs->dev_forceEditorToUseMarkdown());

    for (const bool bold : { true, false }) {
        prefs->setAutoBoldFirstLine(bold);
        EXPECT_EQ(prefs->shouldAutoTitleFirstLine(), bold);
    }

    // The URL is stored as text, so this checks that it survives the trip there and back.
    const QUrl journal(QStringLiteral("x-objectstore://STORE/Journal/p3"));
    prefs->setShareExtLastSelectedJournal(journal);
    EXPECT_EQ(prefs->shareExtLastSelectedJournal(), journal);
    // The two extensions have separate keys. The unset one reads as empty text, which becomes an
    // empty URL.
    EXPECT_EQ(prefs->safariExtLastSelectedJournal(), QUrl());
    prefs->setShareExtLastSelectedJournal(QUrl());
    // Setting an empty URL has to clear the choice, leaving no non-default value behind.
    EXPECT_FALSE(prefs->isNonDefaultValueSetForPropertySelector(QStringLiteral("shareExtLastSelectedJournal")));
}

TEST(QMXPrefs, verbose_logging_is_not_stored)
{
    auto first = makePrefsOnFreshSuite();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->verboseLogging());
    first->setVerboseLogging(true);
    EXPECT_TRUE(first->verboseLogging());
    // Another object over the same suite, as another process would make.
    QMResult<std::shared_ptr<QMXPrefs>> second
        = QMPrefsAbstract::createWithSuiteName<QMXPrefs>(first->suiteName(), first->namespaceName());
    ASSERT_TRUE(second.ok());
    // The flag is a member of the object, so a second object over the same suite starts at false
    // although the first one is true.
    EXPECT_FALSE((*second)->verboseLogging());
    // It is missing from the property lists, so it cannot be reached by name either.
    EXPECT_FALSE((*second)->respondsToProperty(QStringLiteral("verboseLogging")));
}

TEST(QMXPrefs, every_kit_property_is_declared_and_stored_under_its_namespaced_key)
{
    auto prefs = makePrefsOnFreshSuite();
    ASSERT_TRUE(prefs);
// Turns each row of the list into its getter's name as a string; the trailing comma separates the
// entries of the initialiser below.
#define QMX_PREFS_TEST_NAME(Type, getter, setter) QStringLiteral(#getter),
    const QStringList names { QMX_PREF_DECLARED_PROPERTIES(QMX_PREFS_TEST_NAME) };
#undef QMX_PREFS_TEST_NAME
    // 58 stored properties and the three declared besides. Adding or removing a row means changing
    // this number.
    EXPECT_EQ(names.size(), 61);
    for (const QString& name : names)
        EXPECT_TRUE(prefs->respondsToProperty(name)) << name.toStdString();
    prefs->setSessionCount(3);
    // storedValues() is keyed by the raw key, so the name is translated first.
    EXPECT_EQ(prefs->storedValues().value(prefs->rawDefaultsKeyForKey(QStringLiteral("sessionCount"))).toLongLong(), 3);
    // The shared object is asked because the fresh one has a random namespace, whose key could not
    // be written out here.
    EXPECT_EQ(
        QMXPrefs::sharedPrefs().rawDefaultsKeyForKey(QStringLiteral("sessionCount")), QStringLiteral("QMSessionCount"));
}
