// The push environment: embedded, missing and malformed profiles, profile location, plist
// extraction, texts and the fixed process value.
#include "core/foundation/BuildAndDevice/QMPushEnvironment.h"

#include "ProductTestSupport.h"

using producttest::LogCapture;
using producttest::makeBundle;

namespace {

// Checks how a bundle's signing profile decides between the production (0) and development (1)
// push environment. The helpers build profile bytes in memory, makeBundle places them at this path
// inside a test bundle, and the tests read them back through the bundle lookup or straight from a
// file. Failures are checked at both levels: the reader returns an error, while the bundle lookup
// turns it into production plus one log line. Only the last test uses the process-wide value,
// which keeps its first answer, so the other tests ask for a given bundle's environment instead.
const QString kProfile = QStringLiteral("Contents/embedded.provisionprofile");

// A profile as signing tools write it: binary signature data around the
// property list.
QByteArray profileWithEntitlements(const QVariantMap& entitlements)
{
    const QVariantMap plist { { QStringLiteral("Name"), QStringLiteral("Quillmark Development") },
        { QStringLiteral("Entitlements"), entitlements } };
    // The list is written as XML because the reader looks for the textual plist tag among the
    // surrounding bytes.
    const QMResult<QByteArray> xml = platform::PropertyList::write(plist, platform::PropertyListFormat::XML);
    // A non-fatal check, since the ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(xml.ok());
    // Both lengths are given explicitly: the trailing bytes begin with a zero, and without a
    // length QByteArray would stop there and append nothing.
    return QByteArray("0\x82\x1f\x9a\x06\t*\x86H\x86\xf7\r\x01\x07\x02", 15) + *xml + QByteArray("\x00\xa0\x82\x0c", 4);
}

QVariantMap identified()
{
    return { { QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.fernwright.quillmark.test") } };
}

} // namespace

TEST(QMPushEnvironment, environment_from_the_embedded_profile)
{
    const QString aps = QStringLiteral("aps-environment");
    const QString developerAps = QStringLiteral("com.apple.developer.aps-environment");
    // The plain key is consulted first and the developer key counts only when it is absent, so
    // production beside a developer value of development still gives 0. Values match by exact
    // case, and the number 1 is not taken for a text, so it gives 0 as well.
    const struct {
        const char* name;
        QByteArray profile;
        unsigned expected;
    } cases[] = {
        { "aps-environment development", profileWithEntitlements({ { aps, QStringLiteral("development") } }), 1 },
        { "only the developer key", profileWithEntitlements({ { developerAps, QStringLiteral("development") } }), 1 },
        { "other capitalisation", profileWithEntitlements({ { aps, QStringLiteral("Development") } }), 0 },
        { "production", profileWithEntitlements({ { aps, QStringLiteral("production") } }), 0 },
        { "aps-environment wins",
            profileWithEntitlements(
                { { aps, QStringLiteral("production") }, { developerAps, QStringLiteral("development") } }),
            0 },
        { "no key", profileWithEntitlements({ { QStringLiteral("other"), QStringLiteral("development") } }), 0 },
        { "not a text", profileWithEntitlements({ { aps, 1 } }), 0 },
    };
    for (const auto& c : cases) {
        platform::Bundle& bundle = makeBundle(identified(), { { kProfile, c.profile } });
        EXPECT_EQ(QMAPNsEnvironmentOfBundle(bundle), c.expected) << c.name;
    }
}

TEST(QMPushEnvironment, missing_profile_is_production_and_silent)
{
    // Capturing starts before the lookups so that the final check covers both bundles: one with an
    // identifier but no profile, one with a profile but no identifier.
    LogCapture log;
    EXPECT_EQ(QMAPNsEnvironmentOfBundle(makeBundle(identified())), QMAPNsEnvironmentProduction);
    // Without an identifier there is no profile location at all.
    platform::Bundle& anonymous = makeBundle({},
        { { kProfile,
            profileWithEntitlements({ { QStringLiteral("aps-environment"), QStringLiteral("development") } }) } });
    // The profile file is there and says development, yet the empty location keeps it from being
    // read, so the next line still expects production.
    EXPECT_TRUE(qm_provisioningProfileURL(anonymous).isEmpty());
    EXPECT_EQ(QMAPNsEnvironmentOfBundle(anonymous), QMAPNsEnvironmentProduction);
    EXPECT_TRUE(log.messages().isEmpty());
}

TEST(QMPushEnvironment, malformed_profile_is_production_and_logged)
{
    // A tag at the very start of the data counts as not found, so something must precede it; data
    // with no tag at all is reported as invalid. In the third case the tag is found but the XML is
    // broken, and the empty message leaves only the common prefix and the number of log lines to
    // check.
    const struct {
        QByteArray profile;
        const char* message;
    } cases[] = {
        { QByteArray("<plist version=\"1.0\"><dict/></plist>"), "Unable to find plist inside provisioning profile " },
        { QByteArray("signature bytes only"), "Invalid plist inside provisioning profile " },
        { QByteArray("junk <plist version=\"1.0\"><dict><key>a</key></plist>"), "" },
    };
    for (const auto& c : cases) {
        // A fresh capture for each case, so the count of one below belongs to this profile alone.
        LogCapture log;
        platform::Bundle& bundle = makeBundle(identified(), { { kProfile, c.profile } });
        EXPECT_EQ(QMAPNsEnvironmentOfBundle(bundle), QMAPNsEnvironmentProduction);
        const QStringList messages = log.messages();
        // Fatal, because first() on an empty list is not allowed.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().startsWith(QLatin1String("Error detecting APNs environment - ")));
        EXPECT_TRUE(messages.first().contains(QString::fromLatin1(c.message))) << messages.first().toStdString();
    }
}

TEST(QMPushEnvironment, profile_location_and_plist_extraction)
{
    platform::Bundle& bundle = makeBundle(identified());
    const QUrl url = qm_provisioningProfileURL(bundle);
    EXPECT_EQ(url, QUrl::fromLocalFile(bundle.path() + QStringLiteral("/Contents/embedded.provisionprofile")));

    // The bundle was made without a profile, so the location is well formed but nothing exists
    // there. The reader returns this as a file error, whereas the environment lookup stays silent
    // about it.
    const QMResult<QVariantMap> missing = QMProvisioningProfileAtPath(url);
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().is(QMCocoaErrorDomain, QMFileReadNoSuchFileError));

    const QString dir = testsupport::makeScratchDirectory(QStringLiteral("profiles"));
    // White space before the tag counts as nothing before it, and empty content gives the same
    // message. A list whose top level is an array parses but is refused as corrupt, because the
    // result has to be a dictionary.
    const struct {
        QByteArray content;
        int code; // 0: success
        const char* message;
    } cases[] = {
        { profileWithEntitlements({ { QStringLiteral("k"), QStringLiteral("v") } }), 0, "" },
        { QByteArray("<plist><dict/></plist>"), 259, "Unable to find plist inside provisioning profile " },
        { QByteArray(" \n\t<plist><dict/></plist>"), 259, "Unable to find plist inside provisioning profile " },
        { QByteArray(""), 259, "Unable to find plist inside provisioning profile " },
        { QByteArray("no property list here"), 259, "Invalid plist inside provisioning profile " },
        // The closing tag is supplied when the file ends early.
        { QByteArray("x<plist version=\"1.0\"><dict><key>k</key><string>v</string></dict>"), 0, "" },
        { QByteArray("x<plist version=\"1.0\"><array/></plist>"), QMPropertyListReadCorruptError, "" },
    };
    int index = 0;
    for (const auto& c : cases) {
        // Each case gets a file of its own, p0 to p6, so no content is left over from the case
        // before.
        const QString path = dir + QStringLiteral("/p%1").arg(index++);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        // Closing flushes QFile's buffer; the reader opens the path separately and could otherwise
        // see an empty file.
        file.close();
        const QMResult<QVariantMap> result = QMProvisioningProfileAtPath(QUrl::fromLocalFile(path));
        if (c.code == 0) {
            ASSERT_TRUE(result.ok()) << index;
            // One expectation serves both successful cases: the generated profile has k nested
            // below Entitlements, while the one without a closing tag has k at the top level.
            EXPECT_TRUE(result->contains(QStringLiteral("Entitlements")) || result->value("k") == QStringLiteral("v"));
            continue;
        }
        ASSERT_FALSE(result.ok()) << index;
        EXPECT_EQ(result.error().domain(), QMCocoaErrorDomain);
        EXPECT_EQ(result.error().code(), c.code) << index;
        if (*c.message) {
            // The whole description is compared, so it must end with the path of the file that
            // failed.
            EXPECT_EQ(result.error().localizedDescription(), QString::fromLatin1(c.message) + path);
        }
    }
}

TEST(QMPushEnvironment, environment_texts)
{
    EXPECT_EQ(QMStringFromAPNsEnvironment(0), QStringLiteral("production"));
    EXPECT_EQ(QMStringFromAPNsEnvironment(1), QStringLiteral("development"));
    // Values outside the two known ones give a null string, not an empty one or a default of
    // production.
    EXPECT_TRUE(QMStringFromAPNsEnvironment(2).isNull());
    EXPECT_TRUE(QMStringFromAPNsEnvironment(99).isNull());
}

TEST(QMPushEnvironment, first_call_fixes_the_process_value)
{
    platform::Bundle& development = makeBundle(identified(),
        { { kProfile,
            profileWithEntitlements({ { QStringLiteral("aps-environment"), QStringLiteral("development") } }) } });
    platform::Bundle& production = makeBundle(identified());
    // The value is not compared with development, since an earlier caller in this process may
    // already have fixed it. The two bundles differ when read afresh, 1 and 0, so a lookup that
    // did not keep its first answer would fail one of the comparisons below.
    const unsigned first = qm_APNsEnvironment(development);
    EXPECT_EQ(qm_APNsEnvironment(production), first);
    EXPECT_EQ(qm_APNsEnvironment(development), first);
}
