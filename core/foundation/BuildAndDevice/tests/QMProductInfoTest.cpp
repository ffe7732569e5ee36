// Product facts: first values from the bundle with fallbacks, setters replacing them, and the core
// bundle's build number.
#include "core/foundation/BuildAndDevice/QMProductInfo.h"
#include "core/foundation/BuildAndDevice/QMRequestHeaders.h"
#include "core/foundation/Support/QMCoreBundle.h"

#include "ProductTestSupport.h"

#include "platform/foundation/Process/ProcessInfo.h"

namespace {

// Restores the process-wide product facts a test changes.
class ProductFactsGuard {
public:
    // Reading through the getters also triggers the first-use loading, so the saved values are the
    // real ones and not something a test has set.
    ProductFactsGuard()
        : m_name(QMProductName())
        , m_version(QMProductVersion())
        , m_build(QMProductBuildNumber())
    {
    }
    // Runs on each way out of the test, including an early return from a failed ASSERT, so later
    // tests in the process see the earlier facts.
    ~ProductFactsGuard()
    {
        QMSetProductName(m_name);
        QMSetProductVersion(m_version);
        QMSetProductBuildNumber(m_build);
    }

private:
    QString m_name, m_version, m_build;
};

} // namespace

// An empty value must be treated like a missing key: the name falls back to the process name,
// version and build to "0", the identifier to "?". The facts are independent of each other, so a
// bundle with build "7" but no short version still has version "0".
TEST(QMProductInfo, first_use_values_come_from_the_bundle_with_fallbacks)
{
    const QString processName = platform::ProcessInfo::processInfo().processName();
    const struct {
        const char* name;
        QVariantMap info;
        QString productName, version, build, identifier;
    } cases[] = {
        { "complete",
            { { "CFBundleName", "Quillmark" }, { "CFBundleShortVersionString", "2.4" }, { "CFBundleVersion", "2400" },
                { "CFBundleIdentifier", "com.fernwright.quillmark" } },
            "Quillmark", "2.4", "2400", "com.fernwright.quillmark" },
        { "no short version", { { "CFBundleName", "Q" }, { "CFBundleVersion", "7" }, { "CFBundleIdentifier", "a.b" } },
            "Q", "0", "7", "a.b" },
        { "no identifier", { { "CFBundleName", "Q" } }, "Q", "0", "0", "?" },
        { "empty values",
            { { "CFBundleName", "" }, { "CFBundleShortVersionString", "" }, { "CFBundleIdentifier", "" } }, processName,
            "0", "0", "?" },
        { "nothing", {}, processName, "0", "0", "?" },
    };
    for (const auto& c : cases) {
        const QMProductFacts facts = QMProductFactsOfBundle(producttest::makeBundle(c.info));
        EXPECT_EQ(facts.name, c.productName) << c.name;
        EXPECT_EQ(facts.version, c.version) << c.name;
        EXPECT_EQ(facts.buildNumber, c.build) << c.name;
        EXPECT_EQ(facts.bundleIdentifier, c.identifier) << c.name;
    }
}

TEST(QMProductInfo, setters_replace_the_kept_values)
{
    // Must come before the first setter, or it would save the changed values and restore those.
    ProductFactsGuard guard;
    QMSetProductName(QStringLiteral("Quillmark Mac"));
    QMSetProductVersion(QStringLiteral("8.1"));
    EXPECT_EQ(QMProductName(), QStringLiteral("Quillmark Mac"));
    EXPECT_EQ(QMProductVersion(), QStringLiteral("8.1"));
    // The User-Agent is put together on each call, so it shows the new name and version at once,
    // with the space in the name removed.
    EXPECT_TRUE(QMUserAgent().startsWith(QStringLiteral("QuillmarkMac/8.1 ("))) << QMUserAgent().toStdString();

    const struct {
        const char* build;
        qint64 number;
    } builds[] = { { "1234", 1234 }, { "12abc", 12 }, { "  77", 77 }, { "-3x", -3 }, { "abc", 0 }, { "", 0 } };
    // The text is kept exactly as set, and the number is read from its start: leading spaces are
    // skipped, a minus sign counts, and reading stops at the first other character. "12abc" gives
    // 12 and "-3x" gives -3, while "abc" and the empty string give 0.
    for (const auto& b : builds) {
        QMSetProductBuildNumber(QString::fromLatin1(b.build));
        EXPECT_EQ(QMProductBuildNumber(), QString::fromLatin1(b.build));
        EXPECT_EQ(QMProductBuildNumberAsInteger(), b.number) << b.build;
    }
}

TEST(QMProductInfo, core_build_number_is_the_core_bundle_version)
{
    // Computes the expected value from the bundle itself, so the test does not need changing with
    // each build. A missing key converts to an empty string, for which "0" is expected.
    const QString version
        = QMCoreBundle::bundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).toString();
    EXPECT_EQ(QMCoreBuildNumber(), version.isEmpty() ? QStringLiteral("0") : version);
    EXPECT_FALSE(QMProductBundleIdentifier().isEmpty());
}
