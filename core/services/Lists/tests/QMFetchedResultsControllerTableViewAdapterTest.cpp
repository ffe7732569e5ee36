// The change batcher: recorded changes turned into the ordered list a list
// view applies one after another, with flattened and result indexes.

#include "core/services/Lists/QMFetchedResultsControllerTableViewAdapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <random>

namespace {

using Section = QMFetchedResultsControllerTableViewAdapter::Section;

// Gives an adapter, built on the sections of an old list, reports about sections and objects, and
// checks the ordered changes that appliedChanges returns for the new sections. The fixture makes
// sections that have a size but no real objects, and named objects whose names let lines() print a
// change as short text. Deletions are reported with an index path of the old list, insertions and
// updates with one of the new list, and moves with both. The tests with fixed data compare text or
// single fields; the last one replays the changes over a list of row names.
class QMFetchedResultsControllerTableViewAdapterTest : public ::testing::Test {
protected:
    // A section keyed `key` with `count` placeholder objects.
    static Section section(const QString& key, qsizetype count)
    {
        // The objects are null pointers, so a section tells the adapter its key and its size and
        // nothing more. Code that reads an object through a section cannot be tested with these.
        auto s = std::make_shared<QMFetchedResultsSection>(key);
        s->setObjects(QList<platform::ManagedObject*>(count, nullptr));
        return s;
    }
    platform::ManagedObject* object(const QString& name)
    {
        // Makes a new object even for a name used before, so a test that needs the same object
        // twice must keep the pointer.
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
            // A section change prints no key, so two section changes of one kind differ only by
            // their indexes. An object that did not come from object() prints an empty name.
            const QString what = c.isSection ? QStringLiteral("section-") + c.typeDescription()
                                             : c.typeDescription() + QLatin1Char(' ') + names.value(c.object.object());
            if (c.type == QMFetchedResultsChangeMove)
                out.append(
                    QStringLiteral("%1 f%2->f%3 r%4->r%5")
                        .arg(what, index(c.fromPosition->flattenedIndex()), index(c.toPosition->flattenedIndex()),
                            index(c.fromPosition->resultIndex()), index(c.toPosition->resultIndex())));
            else {
                // An insertion has its place in toPosition. Deletions and updates are read from
                // fromPosition, although an update's place is one in the new list.
                const QMResultPosition& p = c.type == QMFetchedResultsChangeInsert ? *c.toPosition : *c.fromPosition;
                out.append(QStringLiteral("%1 f%2 r%3").arg(what, index(p.flattenedIndex()), index(p.resultIndex())));
            }
        }
        return out;
    }

    // A deque leaves its elements where they are when it grows at the end, so the pointers handed
    // out by object() and used as keys in names stay valid. A vector would move them.
    std::deque<platform::ManagedObject> objects;
    QHash<platform::ManagedObject*, QString> names;
};

TEST_F(QMFetchedResultsControllerTableViewAdapterTest, deletion_then_insertion_in_one_section)
{
    const Section before = section("s", 3); // header, a, b, c
    QMFetchedResultsControllerTableViewAdapter adapter({ before });
    // The insertion is reported first but has to come out second. b leaves row 2, below the header
    // and a; in the new section a, c, d the path (0, 2) is row 3, because the header takes row 0.
    adapter.objectInserted(object("d"), at(0, 2));
    adapter.objectDeleted(object("b"), at(0, 1));
    const QList<QMFetchedResultsChange> applied = adapter.appliedChanges(true, { section("s", 3) });
    EXPECT_EQ(lines(applied), (QStringList { "delete b f2 r1", "insert d f3 r2" }));
    // The deletion refers to the section of the old list, the insertion to one with the key of the
    // new list.
    EXPECT_EQ(applied.at(0).fromSection, before);
    EXPECT_EQ(applied.at(1).toSection->sectionKey(), QVariant(QStringLiteral("s")));
}

TEST_F(QMFetchedResultsControllerTableViewAdapterTest, a_move_to_the_end_of_its_section)
{
    QMFetchedResultsControllerTableViewAdapter adapter({ section("s", 3) });
    // The target row counts the list with a already taken out: header, b, c leave 3 as the end.
    // The result indexes leave out the header and so are one lower.
    adapter.objectMoved(object("a"), at(0, 0), at(0, 2));
    EXPECT_EQ(lines(adapter.appliedChanges(true, { section("s", 3) })), (QStringList { "move a f1->f3 r0->r2" }));
}

TEST_F(QMFetchedResultsControllerTableViewAdapterTest, removals_come_in_descending_order)
{
    QMFetchedResultsControllerTableViewAdapter adapter({ section("a", 1), section("b", 1) });
    // The header of b is row 2 and its object row 3. With the object removed first, the header's
    // index still holds; with the header removed first, the object would slide to row 2 and its
    // index 3 would lie past the end.
    adapter.sectionDeleted(section("b", 0), 1);
    adapter.objectDeleted(object("b"), at(1, 0));
    EXPECT_EQ(lines(adapter.appliedChanges(true, { section("a", 1) })),
        (QStringList { "delete b f3 r1", "section-delete f2 r-" }));
}

TEST_F(QMFetchedResultsControllerTableViewAdapterTest, a_new_section_header_comes_before_its_object)
{
    QMFetchedResultsControllerTableViewAdapter adapter({ section("a", 1) });
    // The object is reported before the section that holds it. There are two old rows, so an
    // insertion at row 3 is possible only once the new header stands at row 2.
    adapter.objectInserted(object("b"), at(1, 0));
    adapter.sectionInserted(section("b", 1), 1);
    EXPECT_EQ(lines(adapter.appliedChanges(true, { section("a", 1), section("b", 1) })),
        (QStringList { "section-insert f2 r-", "insert b f3 r1" }));
}

TEST_F(QMFetchedResultsControllerTableViewAdapterTest, without_section_rows_indexes_are_item_indexes)
{
    QMFetchedResultsControllerTableViewAdapter adapter({ section("", 4) }); // a b c d
    adapter.objectDeleted(object("b"), at(0, 1));
    // The flattened target is a row number at this step, the result index the final place: with e
    // in front, a ends at 3, hence f2 but r3.
    adapter.objectMoved(object("a"), at(0, 0), at(0, 3));
    adapter.objectInserted(object("e"), at(0, 0));
    adapter.objectUpdated(object("d"), at(0, 2)); // where d is after the change
    // After the deletion: a c d; the move's destination counts rows before
    // the insertion: c d a; then e c d a, and d is reloaded where it is now.
    EXPECT_EQ(lines(adapter.appliedChanges(false, { section("", 4) })),
        (QStringList { "delete b f1 r1", "move a f0->f2 r0->r3", "insert e f0 r0", "update d f2 r-" }));
}

TEST_F(QMFetchedResultsControllerTableViewAdapterTest, moves_are_made_applicable_one_after_another)
{
    // a b c d → d c b a: each move's indexes count the rows as the earlier
    // moves left them.
    QMFetchedResultsControllerTableViewAdapter adapter({ section("", 4) });
    // The reports use places in the old and the new list. Applied as they stand, 0 to 3 gives b c
    // d a, and the next move, 1 to 2, would take c instead of b.
    adapter.objectMoved(object("a"), at(0, 0), at(0, 3));
    adapter.objectMoved(object("b"), at(0, 1), at(0, 2));
    adapter.objectMoved(object("c"), at(0, 2), at(0, 1));
    adapter.objectMoved(object("d"), at(0, 3), at(0, 0));
    const QList<QMFetchedResultsChange> applied = adapter.appliedChanges(false, { section("", 4) });
    QStringList rows { "a", "b", "c", "d" };
    for (const QMFetchedResultsChange& change : applied) {
        ASSERT_EQ(change.type, QMFetchedResultsChangeMove);
        // QList::move takes the row out and puts it back so that it ends at the second index,
        // which is how the adapter's targets count too.
        rows.move(change.fromPosition->flattenedIndex(), change.toPosition->flattenedIndex());
    }
    EXPECT_EQ(rows, (QStringList { "d", "c", "b", "a" }));
}

TEST_F(QMFetchedResultsControllerTableViewAdapterTest, an_update_is_read_against_the_sizes_after_the_change)
{
    const Section oldSecond = section("b", 3);
    QMFetchedResultsControllerTableViewAdapter adapter({ section("a", 2), oldSecond });
    // The first section takes rows 0 to 2 and the second header row 3, so item 1 of the second
    // section is row 5.
    adapter.objectUpdated(object("x"), at(1, 1));
    const QList<QMFetchedResultsChange> applied = adapter.appliedChanges(true, { section("a", 2), section("b", 4) });
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied.at(0).fromPosition->flattenedIndex(), 5);
    // The row is one of the new list, yet fromSection is the section given to the constructor, not
    // the new one with the same key.
    EXPECT_EQ(applied.at(0).fromSection, oldSecond);
}

TEST_F(QMFetchedResultsControllerTableViewAdapterTest, a_cycle_without_changes_gives_an_empty_list)
{
    QMFetchedResultsControllerTableViewAdapter adapter({ section("a", 2) });
    // The new section is another object with the same key and size. Without a report that must not
    // count as a change.
    EXPECT_TRUE(adapter.appliedChanges(true, { section("a", 2) }).isEmpty());
}

TEST_F(QMFetchedResultsControllerTableViewAdapterTest, without_section_rows_section_changes_take_no_row)
{
    // The first entry of an empty list: the controller reports its section
    // and the entry; only the entry is a row.
    {
        QMFetchedResultsControllerTableViewAdapter adapter({});
        adapter.sectionInserted(section("", 1), 0);
        adapter.objectInserted(object("a"), at(0, 0));
        EXPECT_EQ(lines(adapter.appliedChanges(false, { section("", 1) })),
            (QStringList { "section-insert f- r-", "insert a f0 r0" }));
    }
    // The last entry leaves: one row removed.
    {
        // The deletion can be numbered only from the old section, since the new list passed below
        // is empty.
        QMFetchedResultsControllerTableViewAdapter adapter({ section("", 1) });
        adapter.objectDeleted(object("a"), at(0, 0));
        adapter.sectionDeleted(section("", 0), 0);
        EXPECT_EQ(lines(adapter.appliedChanges(false, {})), (QStringList { "delete a f0 r0", "section-delete f- r-" }));
    }
}

// Random change cycles, each checked by applying its list to the rows
// before the change: every removal and move must find the row it names,
// every reload the row of its object, and the rows must end as the rows
// after the change. With section rows off everything lies in section 0,
// which comes and goes with the first and the last object.
TEST_F(QMFetchedResultsControllerTableViewAdapterTest, random_cycles_turn_the_old_rows_into_the_new)
{
    // The key serves the sort order within a section and is neither a row nor an index.
    struct Item {
        platform::ManagedObject* object;
        int section;
        int key;
    };
    const auto sorted = [](std::vector<Item> items) {
        // Moved and inserted items can draw equal keys, and std::sort then leaves their order
        // open. This does no harm: layout() takes the sorted vector as it stands, and the items
        // that stay have distinct keys among themselves.
        std::sort(items.begin(), items.end(),
            [](const Item& a, const Item& b) { return std::pair(a.section, a.key) < std::pair(b.section, b.key); });
        return items;
    };
    // Section keys in order and each object's index path.
    struct Layout {
        std::vector<int> sectionKeys;
        QList<Section> sections;
        std::map<platform::ManagedObject*, QMIndexPath> paths;
        std::map<platform::ManagedObject*, qint64> resultIndexes;
        QStringList rows;
    };
    // Expects items sorted by section, since a header is added and the item count restarts
    // whenever the section differs from the one before. Items in sections 1, 1, 3 give section
    // keys 1 and 3, paths (0, 0), (0, 1), (1, 0), result indexes 0, 1, 2 and, with headers, five
    // rows. No items give an empty layout.
    const auto layout = [&](const std::vector<Item>& items, bool sectionRows) {
        Layout l;
        std::map<int, qsizetype> counts;
        for (const Item& item : items)
            ++counts[item.section];
        for (const auto& [key, count] : counts) {
            l.sectionKeys.push_back(key);
            l.sections.append(section(QString::number(key), count));
        }
        qint64 result = 0;
        // Section numbers run from 0 to 3, so -1 makes the first item open a section.
        int previous = -1;
        qint64 item = 0;
        for (const Item& it : items) {
            if (it.section != previous) {
                if (sectionRows)
                    l.rows.append(QStringLiteral("H") + QString::number(it.section));
                previous = it.section;
                item = 0;
            }
            const auto s = std::find(l.sectionKeys.begin(), l.sectionKeys.end(), it.section) - l.sectionKeys.begin();
            l.paths[it.object] = at(s, item++);
            l.resultIndexes[it.object] = result++;
            l.rows.append(names.value(it.object));
        }
        return l;
    };

    // The fixed seed repeats the same draws on each run. The standard leaves the algorithm of
    // std::shuffle open, so rounds can still differ between libraries.
    std::mt19937 random(20240611);
    const auto chance = [&](int percent) { return int(random() % 100) < percent; };
    int nextKey = 0;
    for (bool sectionRows : { true, false }) {
        // A failed EXPECT does not leave the test, so HasFailure ends the rounds after the first
        // bad one, and the second mode with them.
        for (int round = 0; round < 400 && !HasFailure(); ++round) {
            SCOPED_TRACE(QStringLiteral("%1, round %2")
                             .arg(sectionRows ? "section rows" : "no section rows")
                             .arg(round)
                             .toStdString());
            const auto randomSection = [&] { return sectionRows ? int(random() % 4) : 0; };
            std::vector<Item> before;
            const int size = int(random() % 7);
            // Braced initialisers are evaluated left to right, so the name and the key get the
            // same number. nextKey is not reset between rounds, so names do not repeat.
            for (int i = 0; i < size; ++i)
                before.push_back({ object(QStringLiteral("o%1").arg(nextKey)), randomSection(), nextKey++ });
            before = sorted(before);

            std::vector<Item> after;
            std::vector<platform::ManagedObject*> deleted, moved, updated, inserted;
            for (const Item& item : before) {
                // Of 100 objects about 25 are deleted, 30% of the other 75 are moved, some 22, and
                // 20% of the rest are updated, some 10. A moved object is not updated as well.
                if (chance(25)) {
                    deleted.push_back(item.object);
                } else if (chance(30)) {
                    moved.push_back(item.object);
                    // A fresh key less 0 to 39 can sort before, between or after the objects that
                    // stay, so a move can cross others, change section or end where it began.
                    after.push_back({ item.object, randomSection(), nextKey++ - int(random() % 40) });
                } else {
                    if (chance(20))
                        updated.push_back(item.object);
                    after.push_back(item);
                }
            }
            const int added = int(random() % 4);
            for (int i = 0; i < added; ++i) {
                Item item { object(QStringLiteral("o%1").arg(nextKey)), randomSection(),
                    nextKey++ - int(random() % 40) };
                inserted.push_back(item.object);
                after.push_back(item);
            }
            after = sorted(after);

            const Layout old = layout(before, sectionRows);
            const Layout now = layout(after, sectionRows);
            QMFetchedResultsControllerTableViewAdapter adapter(old.sections);
            // Reports are kept as closures so that they can be shuffled. They capture s or o by
            // value, because the loop variables are gone when they run; what they capture by
            // reference lives until the end of the round.
            std::vector<std::function<void()>> reports;
            // Sections are matched by key. If keys 1 and 3 become 3 alone, only section 1 is
            // reported, although section 3 slides from index 1 to 0.
            for (size_t s = 0; s < old.sectionKeys.size(); ++s) {
                if (std::find(now.sectionKeys.begin(), now.sectionKeys.end(), old.sectionKeys[s])
                    == now.sectionKeys.end())
                    reports.push_back([&, s] { adapter.sectionDeleted(old.sections.at(qsizetype(s)), qint64(s)); });
            }
            for (size_t s = 0; s < now.sectionKeys.size(); ++s) {
                if (std::find(old.sectionKeys.begin(), old.sectionKeys.end(), now.sectionKeys[s])
                    == old.sectionKeys.end())
                    reports.push_back([&, s] { adapter.sectionInserted(now.sections.at(qsizetype(s)), qint64(s)); });
            }
            for (platform::ManagedObject* o : deleted)
                reports.push_back([&, o] { adapter.objectDeleted(o, old.paths.at(o)); });
            for (platform::ManagedObject* o : moved)
                reports.push_back([&, o] { adapter.objectMoved(o, old.paths.at(o), now.paths.at(o)); });
            for (platform::ManagedObject* o : updated)
                reports.push_back([&, o] { adapter.objectUpdated(o, now.paths.at(o)); });
            for (platform::ManagedObject* o : inserted)
                reports.push_back([&, o] { adapter.objectInserted(o, now.paths.at(o)); });
            // The result must not depend on the order of the reports, so objects may arrive before
            // their sections and insertions before deletions.
            std::shuffle(reports.begin(), reports.end(), random);
            for (const auto& report : reports)
                report();

            QStringList rows = old.rows;
            const auto rowName = [&](const QMFetchedResultsChange& c) {
                return c.isSection ? QStringLiteral("H") + c.object.section()->sectionKey().toString()
                                   : names.value(c.object.object());
            };
            for (const QMFetchedResultsChange& c : adapter.appliedChanges(sectionRows, now.sections)) {
                const QMResultPosition& p = c.type == QMFetchedResultsChangeInsert ? *c.toPosition : *c.fromPosition;
                // Such a change must leave rows untouched; taking or adding a row for it would put
                // the later indexes off by one.
                if (c.isSection && !sectionRows) {
                    EXPECT_EQ(p.flattenedIndex(), QMNotFound) << "a section without a row";
                    continue;
                }
                const qint64 f = p.flattenedIndex();
                // The ASSERT checks leave the test before a bad index reaches the QStringList,
                // while the EXPECT checks let the replay go on.
                ASSERT_GE(f, 0) << lines({ c }).join(' ').toStdString();
                switch (c.type) {
                case QMFetchedResultsChangeDelete:
                    ASSERT_LT(f, rows.size());
                    EXPECT_EQ(rows.at(f), rowName(c));
                    if (!c.isSection) {
                        // The flattened index counts rows as the earlier changes left them, but
                        // the result index stays the one of the old list, so it is compared with
                        // that layout.
                        EXPECT_EQ(p.resultIndex(), old.resultIndexes.at(c.object.object()));
                    }
                    rows.removeAt(f);
                    break;
                case QMFetchedResultsChangeMove: {
                    const qint64 to = c.toPosition->flattenedIndex();
                    ASSERT_LT(f, rows.size());
                    ASSERT_GE(to, 0);
                    // A move leaves the number of rows as it is, so the last valid target is size
                    // - 1.
                    ASSERT_LT(to, rows.size());
                    EXPECT_EQ(rows.at(f), rowName(c));
                    EXPECT_EQ(p.resultIndex(), old.resultIndexes.at(c.object.object()));
                    EXPECT_EQ(c.toPosition->resultIndex(), now.resultIndexes.at(c.object.object()));
                    rows.move(f, to);
                    break;
                }
                case QMFetchedResultsChangeInsert:
                    // An insertion may name the place after the last row, such as 0 in an empty
                    // list.
                    ASSERT_LE(f, rows.size());
                    if (!c.isSection) {
                        EXPECT_EQ(p.resultIndex(), now.resultIndexes.at(c.object.object()));
                    }
                    rows.insert(f, rowName(c));
                    break;
                // An update leaves the row names alone, so what counts is that the index finds its
                // object at this point of the replay.
                case QMFetchedResultsChangeUpdate:
                    ASSERT_LT(f, rows.size());
                    EXPECT_EQ(rows.at(f), rowName(c));
                    break;
                }
            }
            // Finds a change that is absent from the list, which the checks on single changes
            // cannot notice.
            EXPECT_EQ(rows, now.rows) << "before: " << old.rows.join(' ').toStdString();
        }
    }
}

} // namespace
