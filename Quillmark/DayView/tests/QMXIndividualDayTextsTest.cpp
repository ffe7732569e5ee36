// The day page's texts: titles by kind (the location row shares "Places"),
// the on-this-day line with its year range, the location row's label.

#include "Quillmark/DayView/QMXIndividualDayTexts.h"

#include "Quillmark/Toolbar/tests/QtTestPrinters.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

using P = QMXIndividualDaySections::PermissionsType;
using F = QMXIndividualDaySections::ActivityFeedType;

// Half past nine in the system's zone, so the local calendar date is the one passed in, well away
// from midnight.
QDateTime at(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(9, 30), QTimeZone::systemTimeZone());
}

TEST(QMXIndividualDayTextsTest, permission_rows_share_the_title_of_the_item_they_ask_for)
{
    // Kinds are compared with kinds, so a permission row and its feed item must resolve to one
    // shared kind and thereby one title.
    EXPECT_EQ(QMXDayItemKindFor(P::media), QMXDayItemKindFor(F::media));
    EXPECT_EQ(QMXDayItemKindFor(P::visits), QMXDayItemKindFor(F::places));
    EXPECT_EQ(QMXDayItemKindFor(P::events), QMXDayItemKindFor(F::events));
    EXPECT_EQ(QMXDayItemTitleFor(QMXDayItemKind::places).title, QStringLiteral("Places"));
    // The measured text is the symbol name, two spaces and the title, so the icon's name counts
    // towards the measured width.
    EXPECT_EQ(
        QMXDayItemTitleFor(QMXDayItemKind::onThisDay).measuredText(), QStringLiteral("calendar.circle  On This Day"));
    EXPECT_EQ(QMXDayItemIconName(QMXDayItemKind::events), QStringLiteral("today-events"));
}

TEST(QMXIndividualDayTextsTest, on_this_day_line_counts_entries_and_names_the_year_range)
{
    // A fixed locale keeps the month name and the order of day and month independent of the
    // machine.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(QMXOnThisDayDescription(at(2024, 6, 3), 4, at(2019, 6, 3), at(2023, 6, 3), english),
        QString::fromUtf8("You have 4 entries on June 3 (2019\u2009\u2013\u20092023)"))
        << QMXOnThisDayDescription(at(2024, 6, 3), 4, at(2019, 6, 3), at(2023, 6, 3), english).toStdString();
}

TEST(QMXIndividualDayTextsTest, on_this_day_line_without_dates_or_day)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // With one end missing the whole parenthesis goes; the known year 2019 is not shown alone.
    EXPECT_EQ(QMXOnThisDayDescription(at(2024, 6, 3), 2, at(2019, 6, 3), std::nullopt, english),
        QStringLiteral("You have 2 entries on June 3"));
    // Without a day the line is empty even though the count and both years are known.
    EXPECT_TRUE(QMXOnThisDayDescription(std::nullopt, 2, at(2019, 6, 3), at(2020, 6, 3), english).isEmpty());
    // One year alone is no range.
    EXPECT_EQ(QMXYearRangeText(at(2021, 6, 3), at(2021, 6, 3), english), QStringLiteral("2021"));
}

TEST(QMXIndividualDayTextsTest, the_location_row_asks_for_always_when_access_is_only_while_in_use)
{
    EXPECT_EQ(QMXDayPermissionEnableText(P::visits, QMXIndividualDaySections::locationWhenInUse),
        QStringLiteral("Enable \"Always\""));
    EXPECT_EQ(
        QMXDayPermissionEnableText(P::visits, QMXIndividualDaySections::locationDenied), QStringLiteral("Enable"));
    // The same status value passed for photos changes nothing: the "Always" wording belongs to the
    // visits row.
    EXPECT_EQ(
        QMXDayPermissionEnableText(P::media, QMXIndividualDaySections::locationWhenInUse), QStringLiteral("Enable"));
}

} // namespace
