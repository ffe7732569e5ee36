// Result positions, change records and section titles: equality, order,
// descriptions.

#include "core/services/Lists/QMFetchedResultsChange.h"
#include "core/services/Lists/QMFetchedResultsSection.h"
#include "core/services/Lists/QMResultPosition.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// Checks plain values: positions, change records and sections are built by hand, without a
// controller or store, and their equality, hashes, order and text are compared with expected
// results. A position carries an optional index path, a flattened index and a result index, with
// QMNotFound standing for an index that is not set. A change record holds two optional positions
// and relies on their equality, so the rule that the path does not count shows again in the tests
// of changes. The tests share no state and can run in any order.
TEST(QMResultPositionTest, equality_ignores_the_index_path)
{
    const QMResultPosition byResult = QMResultPosition::resultPositionWithResultIndex(4);
    EXPECT_EQ(byResult.sectionIndex(), QMNotFound);
    EXPECT_EQ(byResult.itemIndex(), QMNotFound);
    EXPECT_EQ(byResult.flattenedIndex(), QMNotFound);
    EXPECT_EQ(byResult, QMResultPosition(QMIndexPath::indexPathWithSection(2, 1), QMNotFound, 4));
    EXPECT_EQ(byResult, QMResultPosition(std::nullopt, QMNotFound, 4));
    // The result index is 4 on both sides, so the flattened index, 7 against QMNotFound, is what
    // makes these two differ.
    EXPECT_FALSE(byResult == QMResultPosition(QMIndexPath::indexPathWithSection(2, 1), 7, 4));
    EXPECT_FALSE(byResult == QMResultPosition::resultPositionWithResultIndex(5));
    // Pins the exact number, 1982 + 1 + 2946243 = 2948226, so a new hash formula needs a new
    // expectation here even if it still agrees with equality.
    EXPECT_EQ(qHash(QMResultPosition::resultPositionWithFlattenedIndex(2, 1)), size_t(2 * 991 + 1 + 2946243));
}

TEST(QMResultPositionTest, constructors_set_what_they_name)
{
    const QMResultPosition plain;
    EXPECT_FALSE(plain.indexPath());
    EXPECT_EQ(plain.flattenedIndex(), QMNotFound);
    EXPECT_EQ(plain.resultIndex(), QMNotFound);

    // The item comes first in this factory and the section second, the reverse of the index path's
    // own order.
    const QMResultPosition item = QMResultPosition::resultPositionForItem(3, 1);
    EXPECT_EQ(item.sectionIndex(), 1);
    EXPECT_EQ(item.itemIndex(), 3);

    const QMResultPosition header = QMResultPosition::resultPositionWithSectionIndex(2);
    EXPECT_EQ(header.sectionIndex(), 2);
    EXPECT_EQ(header.itemIndex(), QMNotFound) << "a one-index path has no item";

    // A flattened index alone gives no path; with section 1 the path has that one component and no
    // item.
    EXPECT_FALSE(QMResultPosition::resultPositionWithFlattenedIndexAndSectionIndex(5, QMNotFound).indexPath());
    EXPECT_EQ(QMResultPosition::resultPositionWithFlattenedIndexAndSectionIndex(5, 1).indexPath(),
        QMIndexPath::indexPathWithSection(1));
    EXPECT_FALSE(QMResultPosition(QMNotFound, 2, 6, 4).indexPath()) << "no path without a section index";
    // A section without an item still gives a path here, with QMNotFound kept in the item's place.
    EXPECT_EQ(QMResultPosition(1, QMNotFound, 6, 4).indexPath(), QMIndexPath::indexPathWithSection(1, QMNotFound));
}

TEST(QMResultPositionTest, order_is_by_flattened_index_then_index_path_then_result_index)
{
    struct Case {
        const char* name;
        QMResultPosition a;
        QMResultPosition b;
        bool less;
    };
    // The first pair has flattened indexes 1 and 2, so it is less although its section 5 comes
    // after section 0. The fourth compares [0,9] with [1,0], where the section decides before the
    // item is looked at. In the fifth only one side has a path, so the result indexes 5 and 2
    // decide.
    const QList<Case> cases {
        { "flattened indexes decide when both are set", QMResultPosition(QMIndexPath::indexPathWithSection(5, 0), 1, 0),
            QMResultPosition(QMIndexPath::indexPathWithSection(0, 0), 2, 0), true },
        { "a header path comes before its objects", QMResultPosition::resultPositionWithSectionIndex(1),
            QMResultPosition::resultPositionForItem(0, 1), true },
        { "an object path comes after its header", QMResultPosition::resultPositionForItem(0, 1),
            QMResultPosition::resultPositionWithSectionIndex(1), false },
        { "paths compare component by component", QMResultPosition::resultPositionForItem(9, 0),
            QMResultPosition::resultPositionForItem(0, 1), true },
        { "result indexes decide without both paths", QMResultPosition::resultPositionWithResultIndex(5),
            QMResultPosition(QMIndexPath::indexPathWithSection(0, 0), QMNotFound, 2), false },
        { "an absent result index sorts last", QMResultPosition::resultPositionWithResultIndex(3),
            QMResultPosition::resultPositionForItem(0, 0), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a < c.b, c.less);
        // The mirrored and the negated operator must agree with operator<, whichever way the case
        // goes.
        EXPECT_EQ(c.b > c.a, c.less);
        EXPECT_EQ(c.a >= c.b, !c.less);
    }
}

TEST(QMResultPositionTest, change_descriptions_name_type_and_positions)
{
    QMFetchedResultsChange insertion;
    insertion.type = QMFetchedResultsChangeInsert;
    insertion.toPosition = QMResultPosition::resultPositionWithFlattenedIndex(3);
    EXPECT_EQ(insertion.description(),
        QStringLiteral("<QMFetchedResultsChange type:(insert) fromPosition:(-) toPosition:(3)>"));

    QMFetchedResultsChange move;
    move.type = QMFetchedResultsChangeMove;
    // Item 2 of section 1 is written [1,2], section first; a header path has one component, and a
    // flattened index stands without brackets as in the insertion above.
    move.fromPosition = QMResultPosition::resultPositionForItem(2, 1);
    move.toPosition = QMResultPosition::resultPositionWithSectionIndex(4);
    EXPECT_EQ(move.description(),
        QStringLiteral("<QMFetchedResultsChange type:(move) fromPosition:([1,2]) toPosition:([4])>"));

    // Values that name no change type, here 7 and 0, must give a question mark.
    const QList<std::pair<quint64, QString>> types { { 1, "insert" }, { 2, "delete" }, { 3, "move" }, { 4, "update" },
        { 7, "?" }, { 0, "?" } };
    for (const auto& [type, text] : types) {
        QMFetchedResultsChange change;
        change.type = QMFetchedResultsChangeType(type);
        EXPECT_EQ(change.typeDescription(), text) << type;
    }
}

TEST(QMResultPositionTest, changes_are_equal_by_object_type_kind_and_positions)
{
    platform::ManagedObject a;
    platform::ManagedObject b;
    QMFetchedResultsChange one;
    one.object = &a;
    one.type = QMFetchedResultsChangeDelete;
    one.fromPosition = QMResultPosition::resultPositionWithFlattenedIndex(2, 1);
    QMFetchedResultsChange same = one;
    // Only the copy's path changes. Positions ignore it, so the records stay equal and their
    // hashes must match too.
    same.fromPosition->setIndexPath(QMIndexPath::indexPathWithSection(0, 1));
    EXPECT_EQ(one, same);
    EXPECT_EQ(qHash(one), qHash(same));
    // Each variant starts again from the first record, so a single differing field has to account
    // for each inequality.
    QMFetchedResultsChange other = one;
    other.object = &b;
    EXPECT_FALSE(one == other);
    other = one;
    other.isSection = true;
    EXPECT_FALSE(one == other);
    other = one;
    other.toPosition = QMResultPosition::resultPositionWithFlattenedIndex(4);
    EXPECT_FALSE(one == other);
}

TEST(QMResultPositionTest, sections_are_equal_by_key_and_titled_by_it)
{
    const QMFetchedResultsSection march(QVariant::fromValue(QList<qint64> { 1, 2024, 3 }));
    EXPECT_EQ(march, QMFetchedResultsSection(QVariant::fromValue(QList<qint64> { 1, 2024, 3 })));
    EXPECT_FALSE(march == QMFetchedResultsSection(QVariant::fromValue(QList<qint64> { 1, 2024, 4 })));
    EXPECT_EQ(march.hash(), QMFetchedResultsSection(QVariant::fromValue(QList<qint64> { 1, 2024, 3 })).hash());

    // The second and third numbers of the key are the year and the month; the date is the first of
    // that month at midnight.
    EXPECT_EQ(QMFetchedResultsSection::monthDateFromSectionKey({ 1, 2024, 3 }).date(), QDate(2024, 3, 1));
    EXPECT_EQ(QMFetchedResultsSection::monthDateFromSectionKey({ 1, 2024, 3 }).time(), QTime(0, 0));
    // A key with two numbers lacks the month and gives an invalid date rather than a default one.
    EXPECT_FALSE(QMFetchedResultsSection::monthDateFromSectionKey({ 1, 2024 }).isValid());
    EXPECT_EQ(
        march.entryFilter_localizedSectionTitle(), QLocale().toString(QDate(2024, 3, 1), QStringLiteral("MMMM yyyy")));
    // The check above formats with the current locale and holds in any language; the literal
    // English text can be expected only under these two.
    if (QLocale().language() == QLocale::English || QLocale().language() == QLocale::C) {
        EXPECT_EQ(march.name(), QStringLiteral("March 2024"));
    }
    EXPECT_EQ(
        QMFetchedResultsSection(QMEntryRecentSectionKey).entryFilter_localizedSectionTitle(), QStringLiteral("Recent"));
    EXPECT_EQ(QMFetchedResultsSection(QMEntryPinnedSectionKey).name(), QStringLiteral("Pinned"));
    EXPECT_TRUE(QMFetchedResultsSection(QMEntryPinnedSectionKey)
                    .description()
                    .endsWith(QStringLiteral("(sectionKey: pinnedSectionKey, count: 0)")));
}

} // namespace
