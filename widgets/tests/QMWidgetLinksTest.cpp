// The widgets' links: the source item goes last, the forms of the table.

#include "widgets/QMWidgetLinks.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

// The tests compare finished links as text, since the order of the query items and the presence of
// an equals sign are part of what is checked. They start with the two functions that append a
// source, one taking a QUrl and one a string, then cover links that cannot be parsed, and end with
// the builders for the separate widgets, whose expected links all end in a source item.
TEST(QMWidgetLinksTest, add_source_appends_after_the_links_own_items)
{
    struct Case {
        const char* link;
        QString source;
        const char* expected;
    };
    // An item without a value, such as entryId, must stay without an equals sign when the source
    // is added. In the last case the ampersand and equals sign of the source are percent-encoded,
    // so it remains a single value.
    const Case cases[] = {
        { "quillmark://open?day=12-15&entryId=ABC", QMWidgetSourceOnThisDay,
            "quillmark://open?day=12-15&entryId=ABC&source=otdWidget" },
        { "quillmark://new/daily-prompt", QMWidgetSourceDailyPrompt,
            "quillmark://new/daily-prompt?source=dailyPromptWidget" },
        { "quillmark://open?day=12-15&entryId", QMWidgetSourceOnThisDay,
            "quillmark://open?day=12-15&entryId&source=otdWidget" },
        // A source cannot add items of its own.
        { "quillmark://open", QStringLiteral("a&b=c"), "quillmark://open?source=a%26b%3Dc" },
    };
    for (const Case& c : cases) {
        // FullyEncoded keeps the percent escapes in the text; a decoded form could hide whether
        // the source was escaped.
        EXPECT_EQ(QMURLAddSource(QUrl(QString::fromUtf8(c.link)), c.source).toString(QUrl::FullyEncoded),
            QString::fromUtf8(c.expected))
            << c.link;
    }
}

TEST(QMWidgetLinksTest, an_invalid_link_comes_back_unchanged)
{
    // Strict parsing matters: %zz is no valid escape, and the tolerant mode would repair it and
    // yield a valid URL.
    const QUrl invalid(QStringLiteral("quillmark://open?x=%zz"), QUrl::StrictMode);
    ASSERT_FALSE(invalid.isValid());
    EXPECT_EQ(QMURLAddSource(invalid, QMWidgetSourceToday), invalid);
    EXPECT_EQ(QMLinkAddSource(QStringLiteral("quillmark://open?x=%zz"), QMWidgetSourceToday),
        QStringLiteral("quillmark://open?x=%zz"));
    // The action stands where a URL has its host, and QUrl lowercases hosts, so recentPrompts
    // survives only if the string form does not take its text from the parsed URL.
    EXPECT_EQ(QMLinkAddSource(QStringLiteral("quillmark://recentPrompts"), QMWidgetSourceDailyPrompt),
        QStringLiteral("quillmark://recentPrompts?source=dailyPromptWidget"))
        << "the action keeps its letter case";
}

TEST(QMWidgetLinksTest, each_widget_link_has_its_form)
{
    const QTimeZone zone(-5 * 3600);
    const QDateTime now(QDate(2024, 5, 3), QTime(23, 30), zone); // 04:30 GMT on the 4th
    EXPECT_EQ(QMTodayWidgetLink(), QStringLiteral("quillmark://open?date=today&source=todayWidget"));
    // Without a date the link falls back to the day of now. At 23:30 five hours behind GMT that is
    // still 3 May, while reading it in GMT would give 4 May.
    EXPECT_EQ(QMStreakWidgetDayLink(std::nullopt, now, zone),
        QStringLiteral("quillmark://open?date=2024-05-03&source=streakWidget"))
        << "the day is read in the given zone";
    EXPECT_EQ(QMStreakWidgetDayLink(QDateTime(QDate(2024, 4, 30), QTime(12, 0), zone), now, zone),
        QStringLiteral("quillmark://open?date=2024-04-30&source=streakWidget"));
    EXPECT_EQ(QMOnThisDayWidgetLink(QDate(2020, 12, 15), QStringLiteral("E1")),
        QStringLiteral("quillmark://open?day=12-15&entryId=E1&source=otdWidget"));
    // A missing entry leaves the bare key entryId, and the month and day are padded to two digits.
    // The prompt link below differs: a missing prompt is written as promptId= with an empty value.
    EXPECT_EQ(QMOnThisDayWidgetLink(QDate(2020, 1, 5), std::nullopt),
        QStringLiteral("quillmark://open?day=01-05&entryId&source=otdWidget"));
    EXPECT_EQ(QMDailyPromptWidgetLink(), QStringLiteral("quillmark://new/daily-prompt?source=dailyPromptWidget"));
    // When the first argument is true the link goes to the recent prompts and the given identifier
    // is left out.
    EXPECT_EQ(QMDailyPromptRowLink(true, QStringLiteral("P1")).value(),
        QStringLiteral("quillmark://recentPrompts?source=dailyPromptWidget"));
    EXPECT_EQ(QMDailyPromptRowLink(false, QStringLiteral("P1")).value(),
        QStringLiteral("quillmark://new/daily-prompt?promptId=P1&source=dailyPromptWidget"));
    EXPECT_EQ(QMDailyPromptRowLink(false, std::nullopt).value(),
        QStringLiteral("quillmark://new/daily-prompt?promptId=&source=dailyPromptWidget"));
    EXPECT_FALSE(QMDailyPromptRowLink(false, QStringLiteral("bad id%")).has_value())
        << "an identifier a link cannot carry leaves the row without a link";
}

} // namespace
