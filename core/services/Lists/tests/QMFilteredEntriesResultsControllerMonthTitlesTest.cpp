// Month-section titles through the registered month transformer.

#include "core/services/Lists/QMFilteredEntriesResultsControllerMonthTitles.h"

#include "core/services/Lists/QMFetchedResultsSection.h"

#include "platform/testsupport/ProcessTimeZone.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

// Month titles are checked in two ways: directly through QMLongMonthTitle with an explicit locale
// and zone, and through a section that takes its title from the transformer registered under
// QMLongMonthDateTransformerName. On the second path a section key of era, year and month becomes
// a date, and the date becomes text. The last test takes the key-to-date step alone, in a process
// zone where the month has no midnight.
TEST(QMFilteredEntriesResultsControllerMonthTitles, month_title_in_the_locales_own_pattern)
{
    const QDateTime march(QDate(2024, 3, 15), QTime(12, 0), QTimeZone::utc());
    EXPECT_EQ(QMLongMonthTitle(march, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc()),
        QStringLiteral("March 2024"));
    EXPECT_EQ(QMLongMonthTitle(march, QLocale(QLocale::German, QLocale::Germany), QTimeZone::utc()),
        QStringLiteral("März 2024"));
    // Midnight on the first in UTC is still February a zone further west.
    const QDateTime first(QDate(2024, 3, 1), QTime(0, 0), QTimeZone::utc());
    // New York is five hours behind UTC on this date, so the moment reads as 19:00 on 29 February
    // there.
    EXPECT_EQ(QMLongMonthTitle(first, QLocale(QLocale::English), QTimeZone("America/New_York")),
        QStringLiteral("February 2024"));
    EXPECT_TRUE(QMLongMonthTitle(QDateTime()).isEmpty());
}

TEST(QMFilteredEntriesResultsControllerMonthTitles, registered_transformer_titles_month_sections)
{
    // Registration comes first so that the lookup by name below has something to find, even when
    // this test runs alone.
    QMRegisterLongMonthDateTransformer();
    const QMFetchedResultsSection section(QVariant::fromValue(QList<qint64> { 1, 2024, 3 }));
    // The expected text is computed rather than written out, so the check does not depend on the
    // machine's locale or zone.
    EXPECT_EQ(section.entryFilter_localizedSectionTitle(),
        QMLongMonthTitle(QMFetchedResultsSection::monthDateFromSectionKey({ 1, 2024, 3 })));

    const auto transformer = platform::ValueTransformer::valueTransformerForName(QMLongMonthDateTransformerName);
    const auto* dates = dynamic_cast<const QMDateStringTransformer*>(transformer.get());
    // A failed cast gives a null pointer, which the lines below would dereference, so the test has
    // to stop here.
    ASSERT_TRUE(dates);
    EXPECT_FALSE(dates->allowsReverseTransformation());
    EXPECT_TRUE(dates->transformedObject(QVariant()).isNull());
    EXPECT_TRUE(dates->transformedObject(QStringLiteral("March")).isNull()) << "only dates have a title";
}

TEST(QMFilteredEntriesResultsControllerMonthTitles, a_month_whose_first_midnight_the_clocks_skip_has_a_date)
{
    // Asunción's clocks went from 00:00 to 01:00 on 1 October 2017.
    const testsupport::ScopedProcessTimeZone asuncion("America/Asuncion");
    const QDateTime start = QMFetchedResultsSection::monthDateFromSectionKey({ 1, 2017, 10 });
    ASSERT_TRUE(start.isValid());
    EXPECT_EQ(start.date(), QDate(2017, 10, 1));
    // The month starts at the first moment that exists on its first day, not at an invalid time or
    // in the last hour of September.
    EXPECT_EQ(start.time(), QTime(1, 0));
}
