// The change batcher: recorded changes turned into the ordered list a list
// view applies one after another, with flattened and result indexes.

#include "QMCore/Lists/QMFetchedResultsControllerTableViewAdapter.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

using Section = QMFetchedResultsControllerTableViewAdapter::Section;

class QMFetchedResultsControllerTableViewAdapterTest : public ::testing::Test {
protected:
    // A section keyed `key` with `count` placeholder objects.
    static Section section(const QString& key, qsizetype count)
    {
        auto s = std::make_shared<QMFetchedResultsSection>(key);
        s->setObjects(QList<platform::ManagedObject*>(count, nullptr));
        return s;
    }
    platform::ManagedObject* object(const QString& name)
    {
        names.insert(&objects.emplace_back(), name);
        return &objects.back();
    }
    static QMIndexPath at(qint64 s, qint64 i) { return QMIndexPath::indexPathWithSection(s, i); }

    // "delete b f2 r1", "section-delete f2", "move a f1->f3 r0->r2"; absent
    // indexes as "-".
    QStringList lines(const QList<QMFetchedResultsChange>& changes) const
    {
        const auto index = [](qint64 i) { return i == QMNotFound ? QStringLiteral("-") : QString::number(i); };
        QStringList out;
        for (const QMFetchedResultsChange& c : changes) {
            const QString what = c.isSection ? QStringLiteral("section-") + c.typeDescription()
                                             : c.typeDescription() + QLatin1Char(' ') + names.value(c.object.object());
            if (c.type == QMFetchedResultsChangeMove)
                out.append(QStringLiteral("%1 f%2->f%3 r%4->r%5")
                               .arg(what, index(c.fromPosition->flattenedIndex()), index(c.toPosition->flattenedIndex()),
                                    index(c.fromPosition->resultIndex()), index(c.toPosition->resultIndex())));
            else {
                const QMResultPosition& p = c.type == QMFetchedResultsChangeInsert ? *c.toPosition : *c.fromPosition;
                out.append(QStringLiteral("%1 f%2 r%3").arg(what, index(p.flattenedIndex()), index(p.resultIndex())));
            }
        }
        return out;
    }

    std::deque<platform::ManagedObject> objects;
    QHash<platform::ManagedObject*, QString> names;
};

TEST_F(QMFetchedResultsControllerTableViewAdapterTest, deletion_then_insertion_in_one_section)
{
    const Section before = section("s", 3); // header, a, b, c
    QMFetchedResultsControllerTableViewAdapter adapter({before});
    adapter.objectInserted(object("d"), at(0, 2));
    adapter.objectDeleted(object("b"), at(0, 1));
    const QList<QMFetchedResultsChange> applied = adapter.appliedChanges(true, {section("s", 3)});
    EXPECT_EQ(lines(applied), (QStringList{"delete b f2 r1", "insert d f3 r2"}));
    EXPECT_EQ(applied.at(0).fromSection, before);
    EXPECT_EQ(applied.at(1).toSection->sectionKey(), QVariant(QStringLiteral("s")));
}

TEST_F(QMFetchedResultsControllerTableViewAdapterTest, a_move_to_the_end_of_its_section)
{
    QMFetchedResultsControllerTableViewAdapter adapter({section("s", 3)});
    adapter.objectMoved(object("a"), at(0, 0), at(0, 2));
    EXPECT_EQ(lines(adapter.appliedChanges(true, {section("s", 3)})), (QStringList{"move a f1->f3 r0->r2"}));
}

TEST_F(QMFetchedResultsControllerTableViewAdapterTest, removals_come_in_descending_order)
{
    QMFetchedResultsControllerTableViewAdapter adapter({section("a", 1), section("b", 1)});
    adapter.sectionDeleted(section("b", 0), 1);
    adapter.objectDeleted(object("b"), at(1, 0));
    EXPECT_EQ(lines(adapter.appliedChanges(true, {section("a", 1)})),
              (QStringList{"delete b f3 r1", "section-delete f2 r-"}));
}

TEST_F(QMFetchedResultsControllerTableViewAdapterTest, a_new_section_header_comes_before_its_object)
{
    QMFetchedResultsControllerTableViewAdapter adapter({section("a", 1)});
    adapter.objectInserted(object("b"), at(1, 0));
    adapter.sectionInserted(section("b", 1), 1);
    EXPECT_EQ(lines(adapter.appliedChanges(true, {section("a", 1), section("b", 1)})),
              (QStringList{"section-insert f2 r-", "insert b f3 r1"}));
}

TEST_F(QMFetchedResultsControllerTableViewAdapterTest, without_section_rows_indexes_are_item_indexes)
{
    QMFetchedResultsControllerTableViewAdapter adapter({section("", 4)}); // a b c d
    adapter.objectDeleted(object("b"), at(0, 1));
    adapter.objectMoved(object("a"), at(0, 0), at(0, 3));
    adapter.objectInserted(object("e"), at(0, 0));
    adapter.objectUpdated(object("d"), at(0, 2)); // where d is after the change
    // After the deletion: a c d; the move's destination counts rows before
    // the insertion: c d a; then e c d a, and d is reloaded where it is now.
    EXPECT_EQ(lines(adapter.appliedChanges(false, {section("", 4)})),
              (QStringList{"delete b f1 r1", "move a f0->f2 r0->r3", "insert e f0 r0", "update d f2 r-"}));
}

TEST_F(QMFetchedResultsControllerTableViewAdapterTest, moves_are_made_applicable_one_after_another)
{
    // a b c d → d c b a: each move's indexes count the rows as the earlier
    // moves left them.
    QMFetchedResultsControllerTableViewAdapter adapter({section("", 4)});
    adapter.objectMoved(object("a"), at(0, 0), at(0, 3));
    adapter.objectMoved(object("b"), at(0, 1), at(0, 2));
    adapter.objectMoved(object("c"), at(0, 2), at(0, 1));
    adapter.objectMoved(object("d"), at(0, 3), at(0, 0));
    const QList<QMFetchedResultsChange> applied = adapter.appliedChanges(false, {section("", 4)});
    QStringList rows{"a", "b", "c", "d"};
    for (const QMFetchedResultsChange& change : applied) {
        ASSERT_EQ(change.type, QMFetchedResultsChangeMove);
        rows.move(change.fromPosition->flattenedIndex(), change.toPosition->flattenedIndex());
    }
    EXPECT_EQ(rows, (QStringList{"d", "c", "b", "a"}));
}

TEST_F(QMFetchedResultsControllerTableViewAdapterTest, an_update_is_read_against_the_sizes_after_the_change)
{
    const Section oldSecond = section("b", 3);
    QMFetchedResultsControllerTableViewAdapter adapter({section("a", 2), oldSecond});
    adapter.objectUpdated(object("x"), at(1, 1));
    const QList<QMFetchedResultsChange> applied = adapter.appliedChanges(true, {section("a", 2), section("b", 4)});
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied.at(0).fromPosition->flattenedIndex(), 5);
    EXPECT_EQ(applied.at(0).fromSection, oldSecond);
}

TEST_F(QMFetchedResultsControllerTableViewAdapterTest, a_cycle_without_changes_gives_an_empty_list)
{
    QMFetchedResultsControllerTableViewAdapter adapter({section("a", 2)});
    EXPECT_TRUE(adapter.appliedChanges(true, {section("a", 2)}).isEmpty());
}

} // namespace
