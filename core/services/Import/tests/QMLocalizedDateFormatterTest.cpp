// The date formatter keeps its ICU formatter between calls: a change of
// zone, locale, pattern or styles must still show in the next text, also
// for copies that share what it keeps.

#include "core/services/Import/QMLocalizedDateFormatter.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTimeZone>

namespace {

TEST(QMLocalizedDateFormatter, every_setting_change_shows_in_the_next_text)
{
    const QDateTime instant(QDate(2024, 2, 29), QTime(23, 30), QTimeZone::utc());
    QMLocalizedDateFormatter formatter;
    formatter.setLocale(QLocale(QStringLiteral("en_US")));
    formatter.setTimeZone(QTimeZone::utc());
    formatter.setDateStyle(QMLocalizedDateFormatter::Style::longStyle);
    EXPECT_EQ(formatter.stringFromDate(instant), QStringLiteral("February 29, 2024"));
    formatter.setTimeZone(QTimeZone("Asia/Tokyo"));
    EXPECT_EQ(formatter.stringFromDate(instant), QStringLiteral("March 1, 2024"));

    // A copy shares the kept formatter but not the settings.
    QMLocalizedDateFormatter copy = formatter;
    copy.setTimeZone(QTimeZone::utc());
    copy.setLocale(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(copy.stringFromDate(instant), QStringLiteral("29. Februar 2024"));
    EXPECT_EQ(formatter.stringFromDate(instant), QStringLiteral("March 1, 2024"));

    formatter.setDateStyle(QMLocalizedDateFormatter::Style::shortStyle);
    EXPECT_EQ(formatter.stringFromDate(instant), QStringLiteral("3/1/24"));
    formatter.setLocalizedDateFormatFromTemplate(QStringLiteral("yMMMd"));
    EXPECT_EQ(formatter.stringFromDate(instant), QStringLiteral("Mar 1, 2024"));
    EXPECT_EQ(formatter.stringFromDate(QDateTime()), QString());
}

} // namespace
