// Error reporting: levels with names, no client or no error, valid levels, dictionary helpers and
// the log reporter's line.
#include "core/foundation/Logging/QMErrorReporter.h"
#include "core/services/CrashReporting/QMLogErrorReporter.h"
#include "core/foundation/Collections/QMDictionaryUtilities.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

// A recording client stands in for the error service and keeps what QMErrorReporter hands it, so
// the tests can compare error and dictionary afterwards. The fixture clears the shared reporter
// after each of its tests, since that reporter is global. The other tests call plain functions
// with tables of inputs and expected results: level conversion, dictionary merging, key lookup and
// the log line.
class RecordingClient : public QMErrorReporterClient {
public:
    struct Call {
        QMError error;
        QVariantMap additional;
    };
    QList<Call> calls;
    void recordError(const QMError& error, const QVariantMap& additionalUserInfo) override
    {
        calls.append({ error, additionalUserInfo });
    }
};

class QMErrorReporterTest : public ::testing::Test {
protected:
    // Also releases the reporter's hold on the client, and lets the test without a client start
    // from a null reporter.
    void TearDown() override { QMErrorReporter::setSharedReporter(nullptr); }
};

// Builds an equal error on every call, so one call can be reported and another used as the
// expected value. Its description is what ends up under "message" when an error is reported.
QMError sampleError()
{
    return QMError::fromRecord(
        QStringLiteral("TestDomain"), 17, { { QMLocalizedDescriptionKey, QStringLiteral("The fetch failed.") } });
}

} // namespace

TEST_F(QMErrorReporterTest, each_level_travels_with_its_name_and_the_description)
{
    auto client = std::make_shared<RecordingClient>();
    QMErrorReporter::setSharedReporter(client);
    EXPECT_EQ(QMErrorReporter::sharedReporter(), client);
    // Pairs each level with the exact text expected under "level"; a new level needs a row here to
    // be covered.
    const struct {
        QMErrorReporterLevel level;
        const char* name;
    } levels[] = {
        { QMErrorReporterLevel::low, "low" },
        { QMErrorReporterLevel::medium, "medium" },
        { QMErrorReporterLevel::high, "high" },
        { QMErrorReporterLevel::veryhigh, "veryhigh" },
        { QMErrorReporterLevel::emergency, "emergency" },
    };
    for (const auto& row : levels) {
        // Emptying the list first makes a count of 1 prove that this level was reported exactly
        // once.
        client->calls.clear();
        QMErrorReporter::reportError(sampleError(), row.level);
        ASSERT_EQ(client->calls.size(), 1) << row.name;
        EXPECT_EQ(client->calls[0].error, sampleError());
        EXPECT_EQ(client->calls[0].additional,
            (QVariantMap { { QStringLiteral("level"), QString::fromLatin1(row.name) },
                { QStringLiteral("message"), QStringLiteral("The fetch failed.") } }))
            << row.name;
    }
}

TEST_F(QMErrorReporterTest, nothing_reaches_a_client_without_an_error_and_nothing_fails_without_a_client)
{
    // No client is set at this point, so the call has nowhere to deliver the error and must simply
    // return.
    QMErrorReporter::reportError(sampleError(), QMErrorReporterLevel::high);
    EXPECT_EQ(QMErrorReporter::sharedReporter(), nullptr);

    auto client = std::make_shared<RecordingClient>();
    QMErrorReporter::setSharedReporter(client);
    // An empty optional is dropped whatever the level, even emergency; the same call with an error
    // gets through below.
    QMErrorReporter::reportErrorIfNecessary(std::nullopt, QMErrorReporterLevel::emergency);
    EXPECT_TRUE(client->calls.isEmpty());
    QMErrorReporter::reportErrorIfNecessary(sampleError(), QMErrorReporterLevel::low);
    EXPECT_EQ(client->calls.size(), 1);
}

// Checks both ends of the range and the first number beyond each: 0 and 4 convert, while -1 and 5
// give no value instead of being clamped.
TEST(QMErrorReporterLevel, only_zero_to_four_make_a_level)
{
    EXPECT_EQ(QMErrorReporterLevelFromInteger(4), QMErrorReporterLevel::emergency);
    EXPECT_EQ(QMErrorReporterLevelFromInteger(0), QMErrorReporterLevel::low);
    EXPECT_EQ(QMErrorReporterLevelFromInteger(5), std::nullopt);
    EXPECT_EQ(QMErrorReporterLevelFromInteger(-1), std::nullopt);
}

TEST(QMDictionaryUtilities, nested_dictionaries_merge_and_other_values_are_replaced)
{
    // Gives nested literals one type: an inner map becomes a QVariant value of the outer one,
    // which keeps the table below readable.
    const auto map = [](std::initializer_list<std::pair<QString, QVariant>> entries) {
        QVariantMap result;
        for (const auto& [key, value] : entries)
            result.insert(key, value);
        return result;
    };
    const QString k = QStringLiteral("k");
    const QString x = QStringLiteral("x");
    const QString y = QStringLiteral("y");
    const QString z = QStringLiteral("z");
    // Merging goes deeper only where both sides hold a dictionary under the same key. In the first
    // row, k keeps x = 1, y changes from 2 to 3, and z = 4 is added. In the next two rows only one
    // side has a dictionary, so the other's value replaces the receiver's outright. The fourth row
    // merges two levels down, and the last two have an empty side.
    const struct {
        QVariantMap receiver;
        QVariantMap other;
        QVariantMap expected;
    } cases[] = {
        { map({ { k, map({ { x, 1 }, { y, 2 } }) } }), map({ { k, map({ { y, 3 } }) }, { z, 4 } }),
            map({ { k, map({ { x, 1 }, { y, 3 } }) }, { z, 4 } }) },
        { map({ { k, 1 } }), map({ { k, map({ { y, 3 } }) } }), map({ { k, map({ { y, 3 } }) } }) },
        { map({ { k, map({ { x, 1 } }) } }), map({ { k, 5 } }), map({ { k, 5 } }) },
        { map({ { k, map({ { x, map({ { y, 1 } }) } }) } }), map({ { k, map({ { x, map({ { z, 2 } }) } }) } }),
            map({ { k, map({ { x, map({ { y, 1 }, { z, 2 } }) } }) } }) },
        { {}, map({ { z, 4 } }), map({ { z, 4 } }) },
        { map({ { z, 4 } }), {}, map({ { z, 4 } }) },
    };
    for (const auto& c : cases) {
        // Copies made before the call show that the merge returns a new map and leaves both
        // arguments as they were.
        const QVariantMap receiver = c.receiver;
        const QVariantMap other = c.other;
        EXPECT_EQ(dictionaryByRecursivelyMergingEntriesFromDictionary(c.receiver, c.other), c.expected);
        EXPECT_EQ(c.receiver, receiver);
        EXPECT_EQ(c.other, other);
    }
}

TEST(QMDictionaryUtilities, the_key_of_a_value)
{
    // QMap iterates in key order, not in the order written here, so "a" comes before "b" and is
    // the answer for the shared value 2.
    const QMap<QString, int> dictionary { { QStringLiteral("b"), 2 }, { QStringLiteral("a"), 2 },
        { QStringLiteral("c"), 3 } };
    EXPECT_EQ(keyMatchingValue(dictionary, 3), QStringLiteral("c"));
    EXPECT_EQ(keyMatchingValue(dictionary, 2), QStringLiteral("a")) << "the first in iteration order";
    // A value that is not found gives nullopt, which stays distinct from a key that is an empty
    // string.
    EXPECT_EQ(keyMatchingValue(dictionary, 9), std::nullopt);
    EXPECT_EQ(keyMatchingValue(QMap<QString, int>(), 1), std::nullopt);
}

TEST_F(QMErrorReporterTest, the_log_reporter_writes_level_domain_code_and_message_on_one_line)
{
    // The third row has no message, so its line falls back on the error's own description.
    const struct {
        QMErrorReporterLevel level;
        QString message;
        QString expected;
    } cases[] = {
        { QMErrorReporterLevel::high, QStringLiteral("The fetch failed."),
            QStringLiteral("Reported error (high): TestDomain 17: The fetch failed.") },
        { QMErrorReporterLevel::emergency, QStringLiteral("Another text"),
            QStringLiteral("Reported error (emergency): TestDomain 17: Another text") },
        { QMErrorReporterLevel::low, QString(),
            QStringLiteral("Reported error (low): TestDomain 17: The fetch failed.") },
    };
    for (const auto& c : cases) {
        QVariantMap additional { { QStringLiteral("level"), QMErrorReporterLevelName(c.level) } };
        // An empty message is left out altogether, so the fallback is tested with a missing key,
        // not with an empty string.
        if (!c.message.isEmpty())
            additional.insert(QStringLiteral("message"), c.message);
        EXPECT_EQ(QMLogErrorReporter::lineFor(sampleError(), additional), c.expected);
    }
}
