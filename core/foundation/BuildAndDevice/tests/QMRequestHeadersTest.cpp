// Request headers: the User-Agent shape, Device-Info pairs, escapes and absent values, live values,
// and build configuration headers.
#include "core/foundation/BuildAndDevice/QMRequestHeaders.h"
#include "core/foundation/BuildAndDevice/QMBuildConfiguration.h"
#include "core/foundation/BuildAndDevice/QMPushEnvironment.h"
#include "core/foundation/BuildAndDevice/QMSystemInfo.h"

#include "ProductTestSupport.h"

namespace {

// Checks the text of the outgoing request headers, first from fixed facts and then from the
// running machine. The two fact builders supply complete sample values, and each test changes only
// the fields it is about, so an expected string differs from the base in just those places. The
// live tests cannot know the machine's values, so they compare the headers with what the system
// and push environment functions report. The last test ties the parts together by checking the
// default header set against the same User-Agent function.
QMUserAgentFacts userAgentFacts()
{
    return { QStringLiteral("Quillmark Mac"), QStringLiteral("8.1"), QStringLiteral("en_US"),
        QStringLiteral("Debian GNU/Linux"), QStringLiteral("12.8"), QStringLiteral("Laptop"),
        QStringLiteral("ThinkPad X1"), QStringLiteral("1234"), QStringLiteral("1000") };
}

QMDeviceInfoFacts deviceFacts()
{
    // The CloudKit and AppsFlyer identifiers stay unset here, which is why the base header ends at
    // app_id.
    QMDeviceInfoFacts facts;
    facts.deviceIdentifier = QStringLiteral("6F1C0B4E-0000-4000-8000-00000000ABCD");
    facts.deviceModel = QStringLiteral("ThinkPad X1");
    facts.hostName = QStringLiteral("Robin's laptop");
    facts.pushEnvironment = QStringLiteral("production");
    facts.language = QStringLiteral("en-US");
    facts.country = QStringLiteral("US");
    facts.bundleIdentifier = QStringLiteral("com.fernwright.quillmark");
    return facts;
}

} // namespace

TEST(QMRequestHeaders, user_agent_shape)
{
    EXPECT_EQ(QMUserAgentFromFacts(userAgentFacts()),
        QStringLiteral(
            "QuillmarkMac/8.1 (en_US; Debian GNU/Linux/12.8; Laptop; ThinkPad X1; Release/1234; Core/1000)"));
    QMUserAgentFacts absent = userAgentFacts();
    // Absent facts leave their separators in place: the version leaves "Linux/" with nothing after
    // the slash and the model leaves "; ;", so later fields keep their position.
    absent.deviceModel = QString();
    absent.operatingSystemVersion = QString();
    // Every space is dropped from the product name, leading, trailing and doubled ones included,
    // giving QuillmarkMac again.
    absent.productName = QStringLiteral(" Quill mark  Mac ");
    EXPECT_EQ(QMUserAgentFromFacts(absent),
        QStringLiteral("QuillmarkMac/8.1 (en_US; Debian GNU/Linux/; Laptop; ; Release/1234; Core/1000)"));
}

TEST(QMRequestHeaders, device_info_pairs)
{
    const QString base = QStringLiteral(
        R"(Id="6F1C0B4E-0000-4000-8000-00000000ABCD"; Model="ThinkPad X1"; Name="Robin's laptop"; )"
        R"(Environment="production"; Language="en-US"; Country="US"; app_id="com.fernwright.quillmark")");
    QMDeviceInfoFacts facts = deviceFacts();
    EXPECT_EQ(QMDeviceInfoHeaderStringFromFacts(facts), base);
    // Splitting on "; " counts pairs correctly only while no sample value contains that sequence.
    EXPECT_EQ(QMDeviceInfoHeaderStringFromFacts(facts).split(QStringLiteral("; ")).size(), 7);

    facts.cloudKitUserID = QStringLiteral("_ck42");
    const QStringList withCloudKit = QMDeviceInfoHeaderStringFromFacts(facts).split(QStringLiteral("; "));
    ASSERT_EQ(withCloudKit.size(), 8);
    EXPECT_EQ(withCloudKit.last(), QStringLiteral(R"(CloudKit_ID="_ck42")"));

    // Set after the CloudKit identifier but expected before it: the order of pairs is fixed by the
    // header, not by the order of assignment.
    facts.appsFlyerID = QStringLiteral("af-1");
    EXPECT_EQ(QMDeviceInfoHeaderStringFromFacts(facts),
        base + QStringLiteral(R"(; appsflyer_id="af-1"; CloudKit_ID="_ck42")"));
}

TEST(QMRequestHeaders, device_info_escapes_and_absent_values)
{
    QMDeviceInfoFacts facts = deviceFacts();
    // Two characters outside ASCII and a pair of double quotes, which would otherwise end the
    // quoted value early.
    facts.hostName = QStringLiteral("\u00c5sa\u2019s \"Mac\"");
    facts.deviceModel.reset();
    facts.bundleIdentifier.reset();
    // Empty is not the same as absent: an empty language is written as a quoted empty value, while
    // the reset fields lose their quotes too.
    facts.language = QStringLiteral("");
    const QStringList pairs = QMDeviceInfoHeaderStringFromFacts(facts).split(QStringLiteral("; "));
    // Absent values still take up a pair, so the count stays at seven and the indexes below hold.
    // The optional identifiers differ: they are left out entirely when unset.
    ASSERT_EQ(pairs.size(), 7);
    EXPECT_EQ(pairs[1], QStringLiteral("Model="));
    EXPECT_EQ(pairs[2], QStringLiteral(R"(Name="\u00c5sa\u2019s \"Mac\"")"));
    EXPECT_EQ(pairs[4], QStringLiteral(R"(Language="")"));
    EXPECT_EQ(pairs[6], QStringLiteral("app_id="));
}

TEST(QMRequestHeaders, live_values_use_this_process_facts)
{
    const QString header = QMDeviceInfoHeaderString();
    EXPECT_TRUE(header.startsWith(QStringLiteral("Id=\"%1\"; Model=").arg(QMDeviceIdentifier())))
        << header.toStdString();
    // The environment is fixed by the first call in the process, so the header and this line agree
    // even if another test asked first.
    const QString environment = QMStringFromAPNsEnvironment(qm_APNsEnvironment(platform::Bundle::main()));
    EXPECT_TRUE(header.contains(QStringLiteral("; Environment=\"%1\"; Language=").arg(environment)))
        << header.toStdString();
    // The host name may hold any characters, so this checks that escaping leaves only ASCII in the
    // header on whatever machine runs the test.
    for (const QChar c : header)
        EXPECT_LT(c.unicode(), 0x80);

    const QString agent = QMUserAgent();
    EXPECT_TRUE(agent.contains(QStringLiteral("; %1/%2; ").arg(QMOpSystemName(), QMOpSystemVersion())))
        << agent.toStdString();
    EXPECT_TRUE(agent.contains(QStringLiteral("; Release/")));
}

TEST(QMBuildConfiguration, raw_values_and_default_headers)
{
    // Raw values match by exact case. The text "unknown" parses to a real configuration, whereas
    // an unrecognised text such as "Release" gives no value at all.
    const struct {
        const char* raw;
        std::optional<QMBuildConfiguration> configuration;
    } cases[] = {
        { "debug", QMBuildConfiguration::debug },
        { "release", QMBuildConfiguration::release },
        { "retailDemo", QMBuildConfiguration::retailDemo },
        { "unknown", QMBuildConfiguration::unknown },
        { "Release", std::nullopt },
        { "", std::nullopt },
        { "retaildemo", std::nullopt },
    };
    for (const auto& c : cases) {
        const auto parsed = QMBuildConfiguration::fromRawValue(QString::fromLatin1(c.raw));
        EXPECT_EQ(parsed, c.configuration) << c.raw;
        if (parsed) {
            // Texts that parse must come back unchanged, so the mapping holds in both directions.
            EXPECT_EQ(parsed->rawValue(), QString::fromLatin1(c.raw));
            EXPECT_EQ(parsed->description(), QString::fromLatin1(c.raw));
        }
    }
    EXPECT_EQ(QMBuildConfiguration::current(), QMBuildConfiguration::release);
    EXPECT_NE(qHash(QMBuildConfiguration(QMBuildConfiguration::debug)),
        qHash(QMBuildConfiguration(QMBuildConfiguration::release)));

    const QMap<QString, QString> headers = QMBuildConfiguration::defaultHTTPHeaders();
    // QMap returns its keys sorted, so this list is alphabetical whatever order the headers were
    // inserted in.
    EXPECT_EQ(headers.keys(), (QStringList { "Accept", "Device-Info", "User-Agent" }));
    EXPECT_EQ(headers.value("Accept"), QStringLiteral("vnd.quillmark+json; version=2.0"));
    EXPECT_EQ(headers.value("User-Agent"), QMUserAgent());
    EXPECT_TRUE(headers.value("Device-Info").startsWith(QStringLiteral("Id=\"")));
}
