// Localised strings follow the preferred order, skip missing keys and return unknown keys
// unchanged.
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Support/QMCoreBundle.h"

#include "core/foundation/BuildAndDevice/tests/ProductTestSupport.h"

namespace {

// Builds a bundle whose tables overlap and checks which one answers, then checks that keys without
// a translation come back as they are. stringsTable turns a map into the XML property list stored
// in the bundle's files; it uses EXPECT because gtest's fatal assertions need a function returning
// void.
QByteArray stringsTable(const QVariantMap& strings)
{
    const QMResult<QByteArray> data = platform::PropertyList::write(strings, platform::PropertyListFormat::XML);
    EXPECT_TRUE(data.ok());
    return *data;
}

} // namespace

TEST(QMLocalizedString, preferred_localization_follows_the_order_and_skips_missing_keys)
{
    // The bundle has no folder for de-CH itself, so de.lproj must serve for it; Italian is not in
    // the list.
    platform::Bundle::setPreferredLanguages({ QStringLiteral("de-CH"), QStringLiteral("fr"), QStringLiteral("en") });
    platform::Bundle& bundle = producttest::makeBundle(
        { { "CFBundleIdentifier", "com.fernwright.loc" }, { "CFBundleDevelopmentRegion", "en" } },
        { { "de.lproj/Localizable.plist", stringsTable({ { "Only German", "Nur Deutsch" } }) },
            { "fr.lproj/Localizable.plist", stringsTable({ { "Shared", "Partag\u00e9" }, { "Only German", 3 } }) },
            { "en.lproj/Localizable.plist", stringsTable({ { "Shared", "Shared (en)" }, { "English", "English" } }) },
            { "it.lproj/Other.plist", stringsTable({ { "Shared", "Condiviso" } }) } });

    EXPECT_EQ(preferredLocalizationForKey(bundle, QStringLiteral("Only German")), QStringLiteral("Nur Deutsch"));
    // The German table lacks this key, so the search goes on to French and stops before the
    // English text.
    EXPECT_EQ(preferredLocalizationForKey(bundle, QStringLiteral("Shared")), QStringLiteral("Partag\u00e9"));
    EXPECT_EQ(preferredLocalizationForKey(bundle, QStringLiteral("English")), QStringLiteral("English"));
    EXPECT_EQ(preferredLocalizationForKey(bundle, QStringLiteral("Missing")), std::nullopt);
    // The preferred languages are static state of Bundle, so they are reset for tests that run
    // later in the process.
    platform::Bundle::setPreferredLanguages({});
}

TEST(QMLocalizedString, unknown_keys_come_back_unchanged)
{
    EXPECT_EQ(QMCoreLocalizedString(QStringLiteral("No such key \u00e9"), QStringLiteral("comment")),
        QStringLiteral("No such key \u00e9"));
    EXPECT_EQ(QMMainLocalizedString(QStringLiteral("Another missing key")), QStringLiteral("Another missing key"));
    EXPECT_EQ(&coreBundle(), &QMCoreBundle::bundle());
}
