// Section keys and names of entry lists, and how each sort order sections.

#include "core/services/Lists/QMFilteredEntriesResultsControllerSections.h"

#include "core/services/Lists/QMFetchedResultsSection.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

namespace {

// The order is era, year, month. The element type counts as well: a variant holding a list of
// another integer type would not compare equal to the keys under test.
QVariant pathKey(qint64 era, qint64 year, qint64 month)
{
    return QVariant::fromValue(QList<qint64> { era, year, month });
}

} // namespace

TEST(QMFilteredEntriesResultsControllerSections, keys_and_names_convert_both_ways)
{
    // The flag belongs to the case because the same key has a different name in a list sectioned
    // by the pin flag.
    struct Case {
        QVariant key;
        bool byPinFlag;
        QString name;
    };
    // Month names pad the year to four digits and the month to two, so 987 becomes 0987 and 3
    // becomes 03. The pinned key is written as its own text among months, but as true when
    // sections follow the pin flag.
    const QList<Case> cases = {
        { pathKey(1, 2024, 3), false, QStringLiteral("1:2024:03") },
        { pathKey(1, 987, 12), false, QStringLiteral("1:0987:12") },
        { QMEntryPinnedSectionKey, false, QStringLiteral("pinnedSectionKey") },
        { QMEntryPinnedSectionKey, true, QStringLiteral("true") },
        { QMEntryRecentSectionKey, true, QStringLiteral("false") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Both directions are checked on the same pair, so a format changed on one side only fails
        // here.
        EXPECT_EQ(QMEntrySectionNameFromKey(c.key, c.byPinFlag), c.name);
        EXPECT_EQ(QMEntrySectionKeyFromName(c.name, c.byPinFlag), c.key);
    }
}

TEST(QMFilteredEntriesResultsControllerSections, unreadable_names_and_keys_give_nothing)
{
    // Two parts, or four, give a null key rather than one built from the parts that could be read.
    EXPECT_TRUE(QMEntrySectionKeyFromName(QStringLiteral("2024:03"), false).isNull());
    EXPECT_TRUE(QMEntrySectionKeyFromName(QStringLiteral("1:2024:03:01"), false).isNull());
    // The recent section exists only beside the pin flag, so among months its key has no name.
    EXPECT_TRUE(QMEntrySectionNameFromKey(QMEntryRecentSectionKey, false).isEmpty());
    EXPECT_TRUE(QMEntrySectionNameFromKey(QVariant(), false).isEmpty());
    // The pin flag as text in either spelling; anything else is recent.
    EXPECT_EQ(QMEntrySectionKeyFromName(QStringLiteral("1"), true), QVariant(QMEntryPinnedSectionKey));
    EXPECT_EQ(QMEntrySectionKeyFromName(QStringLiteral("0"), true), QVariant(QMEntryRecentSectionKey));
    // Even a null name gives a usable key here, whereas an unreadable month name gives none.
    EXPECT_EQ(QMEntrySectionKeyFromName(QString(), true), QVariant(QMEntryRecentSectionKey));
}

TEST(QMFilteredEntriesResultsControllerSections, each_sort_order_sections_its_own_way)
{
    // For sort order 0 the second argument chooses the properties to section by. With true, one
    // property supplies both key and name; with false, each has a property of its own.
    const QMEntryListSectioning byDate = QMEntryListSectioningForSortBy(0, true);
    EXPECT_EQ(byDate.sectionKeyPath, QStringLiteral("gregorianSectionKey"));
    EXPECT_EQ(byDate.sectionNamePath, QStringLiteral("gregorianSectionKey"));
    EXPECT_EQ(byDate.propertiesToFetch, QStringList { QStringLiteral("normalizedGMTDate") });
    EXPECT_FALSE(byDate.sectionedByPinFlag);

    const QMEntryListSectioning otherCalendar = QMEntryListSectioningForSortBy(0, false);
    EXPECT_EQ(otherCalendar.sectionKeyPath, QStringLiteral("indexPathWithEraYearMonthOfCreationDate"));
    EXPECT_EQ(otherCalendar.sectionNamePath, QStringLiteral("nonGregorianSectionName"));

    // Sort order 1 takes key, name and the fetched property all from the pin flag, and
    // sectionedByPinFlag tells which spelling the section names use.
    const QMEntryListSectioning byEdit = QMEntryListSectioningForSortBy(1, true);
    EXPECT_EQ(byEdit.sectionKeyPath, QStringLiteral("isPinned"));
    EXPECT_EQ(byEdit.sectionNamePath, QStringLiteral("isPinned"));
    EXPECT_EQ(byEdit.propertiesToFetch, QStringList { QStringLiteral("isPinned") });
    EXPECT_TRUE(byEdit.sectionedByPinFlag);

    // Empty paths mean no sections at all, so nothing needs fetching on their behalf either.
    const QMEntryListSectioning flat = QMEntryListSectioningForSortBy(2, true);
    EXPECT_TRUE(flat.sectionKeyPath.isEmpty());
    EXPECT_TRUE(flat.sectionNamePath.isEmpty());
    EXPECT_TRUE(flat.propertiesToFetch.isEmpty());
}

TEST(QMFilteredEntriesResultsControllerSections, month_key_of_a_date)
{
    // The date is built in the system zone, so its local month is March wherever the test runs,
    // and noon in mid-month stays clear of both edges.
    EXPECT_EQ(QMEntryMonthSectionKeyForDate(QDateTime(QDate(2024, 3, 15), QTime(12, 0), QTimeZone::systemTimeZone())),
        pathKey(1, 2024, 3));
    EXPECT_TRUE(QMEntryMonthSectionKeyForDate(QDateTime()).isNull());
}
