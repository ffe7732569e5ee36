// The lock screen quotes: random picks from the list, missing or unusable resources, shipped
// quotes, empty lists.
#include "QMXKit/Locking/Messages.h"

#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace {

// An XML property list as the resource is written, with a non-text item that
// is not a quote.
const QByteArray kFixture = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<array>
	<string>Write it down before it fades.</string>
	<string>Une page par jour — ça suffit.</string>
	<integer>7</integer>
	<string>Today is worth remembering.</string>
</array>
</plist>
)";

// Writes the bytes to a file in the temporary directory and returns its path, or a null string
// when the file cannot be opened. The QFile closes on return, so the content is on disk before the
// caller reads it.
QString writeFixture(const QTemporaryDir& directory, const QString& name, const QByteArray& content)
{
    const QString path = directory.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(content);
    return path;
}

// Counts only lines with the missing-resource text, so other log output does not disturb the
// expected number.
int warningsAbout(const testsupport::RecordingLogger& logger)
{
    int count = 0;
    for (const QString& line : logger.lines())
        count += line.contains(QStringLiteral("Unable to find messages resource file")) ? 1 : 0;
    return count;
}

} // namespace

TEST(Messages, quotes_come_from_the_property_list_at_random)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    Messages messages(writeFixture(directory, QStringLiteral("QuoteMessages.plist"), kFixture));
    const QStringList expected { QStringLiteral("Write it down before it fades."),
        QStringLiteral("Une page par jour — ça suffit."), QStringLiteral("Today is worth remembering.") };
    // The list keeps the file's order and skips the integer 7, so four array items give three
    // quotes.
    EXPECT_EQ(messages.messages(), expected);
    // Reading the list draws nothing: there is no current message until the first nextMessage().
    EXPECT_EQ(messages.currentMessage(), std::nullopt);

    QSet<QString> seen;
    for (int i = 0; i < 300; ++i) {
        const std::optional<QString> next = messages.nextMessage();
        ASSERT_TRUE(next);
        EXPECT_TRUE(expected.contains(*next)) << next->toStdString();
        // Each draw also becomes the current message, so the two must agree after every call.
        EXPECT_EQ(messages.currentMessage(), next);
        seen.insert(*next);
    }
    // 300 draws missing one of three quotes: about 1 in 10^52.
    EXPECT_EQ(seen.size(), 3);

    const QByteArray single
        = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><array><string>Only one.</string></array></plist>)";
    Messages one(writeFixture(directory, QStringLiteral("One.plist"), single));
    // With a single quote every draw must repeat it; a picker that refused to give the same quote
    // twice would fail here.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(one.nextMessage(), QStringLiteral("Only one."));
}

// Four kinds of unusable resource must end alike: no quote, no current message and one warning.
// The label names the failing case in the output.
TEST(Messages, a_missing_or_unusable_resource_warns_once_and_gives_nothing)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const struct {
        const char* label;
        QString path;
    } cases[] = {
        { "missing", directory.filePath(QStringLiteral("absent.plist")) },
        { "no path", QString() },
        { "not a list",
            writeFixture(directory, QStringLiteral("dict.plist"),
                R"(<?xml version="1.0"?><plist version="1.0"><dict><key>a</key><string>b</string></dict></plist>)") },
        { "garbage", writeFixture(directory, QStringLiteral("garbage.plist"), "not a property list") },
    };
    for (const auto& c : cases) {
        // A new logger for each case starts the count at zero, so warnings from an earlier case
        // are not counted again.
        auto logger = std::make_shared<testsupport::RecordingLogger>();
        platform::Log::addLogger(logger);
        Messages messages(c.path);
        EXPECT_EQ(messages.nextMessage(), std::nullopt) << c.label;
        EXPECT_EQ(messages.currentMessage(), std::nullopt) << c.label;
        // The flush comes before the logger is removed and read, so that lines still pending reach
        // it and are counted.
        platform::Log::flush();
        platform::Log::removeLogger(logger);
        // Exactly one warning is expected, so both a silent failure and a repeated warning fail
        // the test.
        EXPECT_EQ(warningsAbout(*logger), 1) << c.label;
    }
}

// A Messages made without a path uses the resource that comes with the kit. This catches a build
// in which that file is absent or cannot be read.
TEST(Messages, the_kit_ships_its_quotes)
{
    Messages messages;
    EXPECT_FALSE(Messages::kitResourcePath().isEmpty());
    EXPECT_FALSE(messages.messages().isEmpty());
    ASSERT_TRUE(messages.nextMessage());
}

TEST(Messages, an_empty_list_keeps_the_last_message)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString path = writeFixture(directory, QStringLiteral("Q.plist"),
        R"(<?xml version="1.0"?><plist version="1.0"><array><string>First.</string></array></plist>)");
    Messages messages(path);
    ASSERT_EQ(messages.nextMessage(), QStringLiteral("First."));
    // The file goes first and the reset second, so that the next read has to go to disk and finds
    // nothing.
    QFile::remove(path);
    messages.resetMessagesArray();
    EXPECT_TRUE(messages.messages().isEmpty());
    EXPECT_EQ(messages.nextMessage(), std::nullopt);
    // The current message is kept apart from the list: a failed draw returns nothing but leaves
    // the earlier "First." in place.
    EXPECT_EQ(messages.currentMessage(), QStringLiteral("First."));
}
