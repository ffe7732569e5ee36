// The log formatter: nine-wide context labels, registered names, level letters, mask filtering,
// full lines and date form.
#include "core/foundation/Logging/QMLogFormatter.h"

#include <gtest/gtest.h>

using platform::LogMessage;

namespace {

LogMessage message(unsigned long flag, long context, const QString& queueLabel = QStringLiteral("q"))
{
    LogMessage m;
    m.message = QStringLiteral("text");
    m.flag = flag;
    // The same in every message, so the outcome of the filter tests depends on flag alone.
    m.level = 31;
    m.context = context;
    m.queueLabel = queueLabel;
    // Shows up in a line only when the queue label is empty.
    m.threadID = QStringLiteral("99");
    // 08:05:02.041 in UTC; tests that expect a fixed text choose a zone to shift it by a known
    // amount.
    m.timestamp = QDateTime(QDate(2024, 3, 7), QTime(8, 5, 2, 41), Qt::UTC);
    return m;
}

} // namespace

TEST(QMLogFormatter, context_labels_are_nine_wide)
{
    // The registry belongs to the process, so these names stay for tests that run later; 777 and
    // 778 are used by no other test here.
    QMLogFormatter::registerName(QStringLiteral("Seventh"), 777);
    QMLogFormatter::registerName(QStringLiteral("First"), 778);
    QMLogFormatter::registerName(QStringLiteral("Second"), 778); // replaces
    // The rows cover both sides of the width limit. "Seventh" has exactly 7 characters and is
    // neither cut nor padded, "Location" loses its last letter, and a number is cut like a name:
    // 123456789 keeps its first seven digits. A minus sign counts as a character.
    const struct {
        long context;
        const char* label;
    } cases[] = {
        { 100, "<Core>   " },
        { 101, "<Sync>   " },
        { 102, "<Sync2>  " },
        { 104, "<Locatio>" },
        { 7, "<7>      " },
        { -12, "<-12>    " },
        { 777, "<Seventh>" },
        { 778, "<Second> " },
        { 123456789, "<1234567>" },
    };
    for (const auto& c : cases) {
        const QString label = QMLogFormatter::contextLabelForLogMessage(message(1, c.context));
        EXPECT_EQ(label, QString::fromLatin1(c.label)) << c.context;
        EXPECT_EQ(label.size(), 9) << c.context;
    }
}

TEST(QMLogFormatter, registered_names_start_with_the_core_contexts)
{
    // Looks up single entries rather than the size of the map, since other tests may have added
    // names to the same registry.
    const auto names = QMLogFormatter::registeredNames();
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(names->value(100), QStringLiteral("Core"));
    EXPECT_EQ(names->value(101), QStringLiteral("Sync"));
    EXPECT_EQ(names->value(102), QStringLiteral("Sync2"));
    EXPECT_EQ(names->value(104), QStringLiteral("Location"));
    // 103 is the gap between the built-in contexts, so the number itself comes back.
    EXPECT_EQ(QMLogFormatter::registeredNameForContext(103), QStringLiteral("103"));
}

TEST(QMLogFormatter, level_letter_is_that_of_the_lowest_bit)
{
    // Mixed flags show that the lowest bit wins: 6 is 4 + 2 and gives "W", 24 is 16 + 8 and gives
    // "D". Bit 40 lies outside the 32 bits that are looked at, so alone it gives "?", and together
    // with 4 it gives "I".
    const struct {
        unsigned long flag;
        const char* letter;
    } cases[] = {
        { 1, "E" },
        { 2, "W" },
        { 4, "I" },
        { 8, "D" },
        { 16, "V" },
        { 6, "W" },
        { 24, "D" },
        { 31, "E" },
        { 32, "?" },
        { 64, "?" },
        { 1UL << 31, "?" },
        { 0, "?" },
        { 1UL << 40, "?" },
        { (1UL << 40) | 4, "I" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMLogFormatter::levelStringForLogMessage(message(c.flag, 100)), QString::fromLatin1(c.letter))
            << c.flag;
}

TEST(QMLogFormatter, level_mask_filters_messages)
{
    QMLogFormatter formatter;
    // The default 7 is 1 + 2 + 4, so a warning (2) passes while 8 and 16 share no bit with it.
    EXPECT_EQ(formatter.logLevel(), 7u);
    EXPECT_TRUE(formatter.formatLogMessage(message(2, 100)).has_value());
    EXPECT_FALSE(formatter.formatLogMessage(message(8, 100)).has_value());
    EXPECT_FALSE(formatter.formatLogMessage(message(16, 100)).has_value());
    formatter.setLogLevel(31);
    EXPECT_TRUE(formatter.formatLogMessage(message(8, 100)).has_value());
    // A mask of 0 shares a bit with no flag, so even errors yield no line.
    formatter.setLogLevel(0);
    EXPECT_FALSE(formatter.formatLogMessage(message(1, 100)).has_value());
}

TEST(QMLogFormatter, full_line_with_fixed_time_zone)
{
    // An offset of 3600 seconds turns the helper's 08:05 UTC into 09:05 whatever the machine's own
    // zone is.
    const QMLogFormatter formatter(QTimeZone(3600));
    // The three rows show the three ways to a 16-character label: the main thread's label becomes
    // "main" and is padded, a long label is cut, and an empty one gives way to the thread ID 99.
    const struct {
        QString queueLabel;
        unsigned long flag;
        long context;
        const char* line;
    } cases[] = {
        { QStringLiteral("com.apple.main-thread"), 2, 100,
            "2024-03-07 09:05:02:041 [main            ] W <Core>    text" },
        { QStringLiteral("com.quillmark.sync.q"), 4, 104,
            "2024-03-07 09:05:02:041 [com.quillmark.sy] I <Locatio> text" },
        { QString(), 1, 7, "2024-03-07 09:05:02:041 [99              ] E <7>       text" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatter.formatLogMessage(message(c.flag, c.context, c.queueLabel)), QString::fromLatin1(c.line));
}

TEST(QMLogFormatter, date_has_year_without_padding_and_milliseconds_after_a_colon)
{
    // Seven hours west of UTC, so 03:04 on 2 January falls on 1 January at 20:04: the zone must be
    // applied before the date is written, not just to the hours.
    const QMLogFormatter formatter(QTimeZone(-7 * 3600));
    EXPECT_EQ(formatter.formattedDate(QDateTime(QDate(987, 1, 2), QTime(3, 4, 5, 6), Qt::UTC)),
        QStringLiteral("987-01-01 20:04:05:006"));
    EXPECT_EQ(formatter.formattedDate(QDateTime(QDate(2024, 11, 30), QTime(23, 59, 59, 999), Qt::UTC)),
        QStringLiteral("2024-11-30 16:59:59:999"));
}

TEST(QMLogFormatter, default_formatter_is_shared_and_local)
{
    const auto& formatter = QMLogFormatter::defaultFormatter();
    ASSERT_TRUE(formatter);
    // Compares addresses, since loggers must share one object and with it one log level.
    EXPECT_EQ(formatter.get(), QMLogFormatter::defaultFormatter().get());
    EXPECT_EQ(QMLogFormatter::defaultLevel(), 7u);

    LogMessage m = message(1, 100);
    m.timestamp = QDateTime::currentDateTimeUtc();
    const QDateTime local = m.timestamp.toLocalTime();
    // The year is added as a plain number because Qt's own format has "yy" and "yyyy" but no
    // unpadded year. The rest uses local time, as the default formatter is given no zone.
    const QString expected
        = QString::number(local.date().year()) + local.toString(QStringLiteral("-MM-dd HH:mm:ss:zzz"));
    EXPECT_EQ(formatter->formattedDate(m.timestamp), expected);
}
