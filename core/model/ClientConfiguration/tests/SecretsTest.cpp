// Secrets: empty without a settings file, each key from its setting, bad settings not logged,
// values kept until reload.
#include "core/model/ClientConfiguration/Secrets.h"

#include "platform/foundation/Files/AtomicFile.h"
#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

using platform::Log;
using testsupport::RecordingLogger;

namespace {

// The tests put a settings file in place or remove it, call Secrets::reload() and check what the
// getters then return. The table pairs a JSON setting name with its getter so that two tests can
// loop over the keys; brazeMacBaseURL is compared as a QUrl and is therefore checked apart. The
// loaded values outlive a single test, so the fixture resets them together with the file.
const struct {
    const char* name;
    // Holds the getter, not its value: the table is built once, and each call must see what the
    // latest reload loaded.
    std::function<QString()> read;
} kMembers[] = {
    { "appsFlyerAppID", Secrets::appsFlyerAppID },
    { "appsFlyerDevKey", Secrets::appsFlyerDevKey },
    { "brazeAPIKey", Secrets::brazeAPIKey },
    { "brazeSDKEndpoint", Secrets::brazeSDKEndpoint },
    { "brazeMacAppID", Secrets::brazeMacAppID },
    { "brazeMacAPIKey", Secrets::brazeMacAPIKey },
    { "gooogleDriveClientID", Secrets::gooogleDriveClientID },
    { "googleTranscriptAPIKey", Secrets::googleTranscriptAPIKey },
    { "speechServiceURL", Secrets::speechServiceURL },
    { "audioStorageServiceURL", Secrets::audioStorageServiceURL },
    { "mapBoxLegacyAccessToken", Secrets::mapBoxLegacyAccessToken },
    { "mapBoxAccessToken", Secrets::mapBoxAccessToken },
    { "mapBoxServiceURL", Secrets::mapBoxServiceURL },
    { "statsUnauthenticatedToken", Secrets::statsUnauthenticatedToken },
    { "stripeLiveKey", Secrets::stripeLiveKey },
    { "stripeTestingKey", Secrets::stripeTestingKey },
    { "stripeMerchantID", Secrets::stripeMerchantID },
    { "diagnosticsLoggingEncryptionKey", Secrets::diagnosticsLoggingEncryptionKey },
    { "diagnosticsLoggingAuthenticationToken", Secrets::diagnosticsLoggingAuthenticationToken },
    { "feedbackFormAirTableAccessToken", Secrets::feedbackFormAirTableAccessToken },
    { "feedbackFormAirTableBaseID", Secrets::feedbackFormAirTableBaseID },
    { "feedbackFormAirTableTableID", Secrets::feedbackFormAirTableTableID },
    { "cloudKitEncryptionKey", Secrets::cloudKitEncryptionKey },
    { "crashReportingDSN", Secrets::crashReportingDSN },
    { "musicStoreServiceURL", Secrets::musicStoreServiceURL },
    { "musicStoreAffiliateSiteID", Secrets::musicStoreAffiliateSiteID },
    { "placeSearchServiceURL", Secrets::placeSearchServiceURL },
};

class SecretsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_logger = std::make_shared<RecordingLogger>();
        Log::addLogger(m_logger);
    }
    void TearDown() override
    {
        Log::removeLogger(m_logger);
        // The file goes before the reload, so that the reload finds none and the next test doesn't
        // start with this one's values.
        QFile::remove(Secrets::settingsFilePath());
        Secrets::reload();
    }
    // On a failed write ASSERT_TRUE leaves only this helper, before the reload; the calling test
    // records the failure and runs on.
    void useSettings(const QByteArray& content)
    {
        ASSERT_TRUE(platform::AtomicFile::write(Secrets::settingsFilePath(), content, 0600).ok());
        Secrets::reload();
    }
    QString loggedText()
    {
        // Flushed before reading, so that checks for absent text judge lines that have already
        // been delivered.
        Log::flush();
        return m_logger->lines().join('\n');
    }

    std::shared_ptr<RecordingLogger> m_logger;
};

} // namespace

TEST_F(SecretsTest, without_a_settings_file_every_key_is_empty_and_unavailable)
{
    QFile::remove(Secrets::settingsFilePath());
    Secrets::reload();
    for (const auto& member : kMembers) {
        EXPECT_TRUE(member.read().isEmpty()) << member.name;
        EXPECT_FALSE(Secrets::isAvailable(member.read())) << member.name;
    }
    EXPECT_FALSE(Secrets::isAvailable(Secrets::brazeMacBaseURL()));
    // A missing file counts as a normal state, so neither the reload nor the reads may log
    // anything.
    EXPECT_TRUE(loggedText().isEmpty()) << qPrintable(loggedText());
}

TEST_F(SecretsTest, each_key_reads_its_own_setting)
{
    // Every value contains its own key's name, so a getter that reads another key's setting fails.
    // Each looped entry ends in a comma, which stays valid JSON only because the brazeMacBaseURL
    // entry follows and closes the object.
    QByteArray json = "{";
    for (const auto& member : kMembers)
        json += QByteArray("\"") + member.name + "\": \"value-of-" + member.name + "\",";
    json += "\"brazeMacBaseURL\": \"https://rest.example.com/api\"}";
    useSettings(json);
    for (const auto& member : kMembers) {
        EXPECT_EQ(member.read(), QStringLiteral("value-of-") + QLatin1String(member.name));
        EXPECT_TRUE(Secrets::isAvailable(member.read())) << member.name;
    }
    EXPECT_EQ(Secrets::brazeMacBaseURL(), QUrl(QStringLiteral("https://rest.example.com/api")));
    EXPECT_TRUE(Secrets::isAvailable(Secrets::brazeMacBaseURL()));
    // The expected path is built from the environment at run time, so the check holds for
    // whichever directory the variable names.
    EXPECT_EQ(
        Secrets::settingsFilePath(), qEnvironmentVariable("QUILLMARK_HOME") + QStringLiteral("/service-keys.json"));
}

TEST_F(SecretsTest, bad_settings_leave_keys_empty_without_logging_values)
{
    // The rows are a number where a string belongs, an unusable URL, an array at the top level and
    // an object without its closing brace. A null member selects the URL check; any other value
    // leads to mapBoxAccessToken, so a row for a different key needs its own branch.
    const struct {
        QByteArray content;
        const char* member;
    } cases[] = {
        { R"({"mapBoxAccessToken": 12345678901234})", "mapBoxAccessToken" },
        { R"({"brazeMacBaseURL": "not a url with spaces"})", nullptr },
        { R"(["mapBoxAccessToken", "pk.secret-in-array"])", "mapBoxAccessToken" },
        { R"({"mapBoxAccessToken": "pk.secret-in-broken-json")", "mapBoxAccessToken" },
    };
    // Each pass overwrites the file and reloads, while the recorder keeps collecting, so the log
    // checks after the loop cover all four rows.
    for (const auto& c : cases) {
        useSettings(c.content);
        if (c.member) {
            EXPECT_TRUE(Secrets::mapBoxAccessToken().isEmpty()) << c.content.constData();
        } else {
            EXPECT_FALSE(Secrets::isAvailable(Secrets::brazeMacBaseURL())) << c.content.constData();
        }
    }
    const QString logged = loggedText();
    // The comparison is case-sensitive: "secret" matches the token texts in the rows, but not a
    // log line that merely names "Secrets".
    EXPECT_FALSE(logged.contains(QStringLiteral("secret"))) << qPrintable(logged);
    EXPECT_FALSE(logged.contains(QStringLiteral("12345678901234"))) << qPrintable(logged);
    // Shows that the bad files were reported at all; without it, the two checks above would also
    // pass on an empty log.
    EXPECT_TRUE(logged.contains(QStringLiteral("service keys file"))) << qPrintable(logged);
}

TEST_F(SecretsTest, values_are_kept_until_reload)
{
    useSettings(R"({"stripeMerchantID": "merchant.com.example.first"})");
    ASSERT_EQ(Secrets::stripeMerchantID(), QStringLiteral("merchant.com.example.first"));
    // Written directly because useSettings would reload at once, and the next check needs a
    // changed file with the old value still loaded.
    ASSERT_TRUE(
        platform::AtomicFile::write(Secrets::settingsFilePath(), R"({"stripeMerchantID": "merchant.second"})", 0600)
            .ok());
    EXPECT_EQ(Secrets::stripeMerchantID(), QStringLiteral("merchant.com.example.first"));
    Secrets::reload();
    EXPECT_EQ(Secrets::stripeMerchantID(), QStringLiteral("merchant.second"));
}
