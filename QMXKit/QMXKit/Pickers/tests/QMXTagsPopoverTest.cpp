// The tag picker: items of the three kinds, search without case or
// diacritics, both orders, choosing (multiple, single, groups of several
// entries), tags made from the search field, reports to the delegate, the
// popover's close refusal, the list heights and the upper list's cells.

#include "QMXKit/Pickers/QMXTagCells.h"
#include "QMXKit/Pickers/QMXTagScrubber.h"
#include "QMXKit/Pickers/QMXTagsPopover.h"
#include "QMXKit/Pickers/QMXTagsPopoverItems.h"
#include "QMXKit/Pickers/QMXTagsPopoverViewController.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/testsupport/TestHome.h"
#include "platform/ui/TouchBar.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/TextFit.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <ostream>

// Runs the picker's items, controller, popover and strip against a test store and compares the
// resulting lists, reports, heights and row widgets. Most tests follow one path: the fixture's
// entryWithTags saves entries, a controller is configured from journals or entries, an action
// changes the selection, and names() turns the items into texts to compare. RecordingDelegate
// writes the controller's reports down in order and can run a callback inside the changed report,
// where applyingTo puts the chosen tags on an entry. Tests that touch the search field or the rows
// ask for the view first. The two PrintTo functions stand outside the anonymous namespace, beside
// the global Qt types, where GoogleTest finds them by argument-dependent lookup.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Prints a list on one line, as in {beta, tag10}. The elements carry no quotes, so a text with a
// comma in it looks like two elements in a message; the comparison itself is not affected.
void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '{' << texts.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace {

// Keeps the order of the items, so comparing the result checks the order as well. Where a test
// does not care about the order, it sorts the names first.
QStringList names(const QList<QMXTagsPopoverItem>& items)
{
    QStringList result;
    for (const auto& item : items)
        result.append(item->popoverTagDisplayName());
    return result;
}

// Keeps one text per report, such as "changed:one,two" with the whole selection, or "select:two"
// and "deselect:one" with the single item. The tests hand its address to a controller, so it is
// declared before the controller and outlives it.
class RecordingDelegate : public QMXTagsPopoverViewControllerDelegate {
public:
    void tagsPopoverViewControllerDidChangeSelectedTags(
        QMXTagsPopoverViewController* controller, const QList<QMXTagsPopoverItem>& items) override
    {
        // The report is written down before the callback runs, so reports that the callback might
        // set off would still be listed after this one.
        events.append(QStringLiteral("changed:") + names(items).join(QLatin1Char(',')));
        refusedCloseDuringReport = controller->popover() && controller->isCommunicatingDidChangeSelectedTags();
        // Calling an empty std::function throws, and several tests leave the callback unset.
        if (onChange)
            onChange(items);
    }
    void tagsPopoverViewControllerDidSelectTag(QMXTagsPopoverViewController*, const QMXTagsPopoverItem& item) override
    {
        events.append(QStringLiteral("select:") + item->popoverTagDisplayName());
    }
    void tagsPopoverViewControllerDidDeselectTag(QMXTagsPopoverViewController*, const QMXTagsPopoverItem& item) override
    {
        events.append(QStringLiteral("deselect:") + item->popoverTagDisplayName());
    }
    QStringList events;
    bool refusedCloseDuringReport = false;
    // Runs inside the changed report, before the select or deselect report of the same action
    // arrives. A test uses it to update an entry or to try closing the popover at that moment.
    std::function<void(const QList<QMXTagsPopoverItem>&)> onChange;
};

// Gives `entry` the chosen tags, as the editor does with the picker's reports.
std::function<void(const QList<QMXTagsPopoverItem>&)> applyingTo(QMEntry* entry)
{
    // The entry is captured as a plain pointer and must live as long as the callback. The old tags
    // are taken off before the chosen ones go on, so the entry ends up with the selection and
    // nothing else.
    return [entry](const QList<QMXTagsPopoverItem>& items) {
        for (QMTag* carried : entry->tags())
            entry->removeTagsObject(carried);
        // The cast is unchecked. It holds because the pickers using this callback list tags; an
        // item for a place or a region represents another type.
        for (const auto& item : items)
            entry->addTagsObject(static_cast<QMTag*>(item->representedObject()));
    };
}

// Gives a test its own store with the journals "Work" and "Home". The store is held by pointer, so
// that SetUp can make it and a test can put another in its place.
class QMXTagsPopoverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<QMTestStore>();
        journal = QMJournal::insertInManagedObjectContext(&context());
        journal->setName(QStringLiteral("Work"));
        other = QMJournal::insertInManagedObjectContext(&context());
        other->setName(QStringLiteral("Home"));
    }

    // Asks the current store each time, so the helpers follow along when a test replaces the
    // store.
    QMManagedObjectContext& context() { return store->mainContext(); }

    // A null `in` stands for the "Work" journal, and an empty list of names makes an entry without
    // tags. An existing tag is used again, so its count grows with every entry that names it.
    QMEntry* entryWithTags(const QStringList& tagNames, QMJournal* in = nullptr)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setJournal(in ? in : journal);
        for (const QString& name : tagNames) {
            QMTag* tag = QMTag::existingTagWithName(name, context());
            entry->addTagsObject(tag ? tag : QMTag::createTagWithName(name, context()));
        }
        // The picker's lists come from fetches of saved rows.
        QMTestStore::save(context());
        return entry;
    }

    // Gives null when no tag has the name. Case matters here: "Work" and "work" are two tags.
    QMTag* tag(const QString& name) { return QMTag::existingTagWithName(name, context()); }

    std::unique_ptr<QMTestStore> store;
    QMJournal* journal = nullptr;
    QMJournal* other = nullptr;
};

TEST_F(QMXTagsPopoverTest, items_are_equal_by_kind_and_represented_object)
{
    QMLocation* location = QMLocation::insertInManagedObjectContext(&context());
    location->setPlaceName(QStringLiteral("Blue Door"));
    location->setLocalityName(QStringLiteral("Lisbon"));
    location->setUserLabel(QStringLiteral("Studio"));

    // The two items differ in their count, 3 against 9, and must still be equal with equal hashes:
    // what an item stands for decides, not the number shown beside it.
    const auto first = QMXTagPickerItem::itemWithLocation(location, 3);
    const auto second = QMXTagPickerItem::itemWithLocation(location, 9);
    EXPECT_TRUE(first->isEqual(*second));
    EXPECT_EQ(first->hash(), second->hash());
    // The same location wrapped in the other item class is a different item, and this is checked
    // from both sides because each class has its say in the comparison.
    const QMXTagsPopoverLocationItem plain(location);
    EXPECT_FALSE(first->isEqual(plain));
    EXPECT_FALSE(plain.isEqual(*first));
    // The user label is ignored: the place text and its context.
    EXPECT_EQ(first->popoverTagDisplayName(), QStringLiteral("Blue Door"));
    EXPECT_EQ(first->popoverTagSubtitle().value_or(QString()), QStringLiteral("Lisbon"));
    EXPECT_EQ(first->popoverTagEntryCount(), 3);
    EXPECT_TRUE(first->description().contains(QStringLiteral("name: Blue Door, count: 3")));

    QMNamedRegion* region = QMNamedRegion::insertInManagedObjectContext(&context());
    region->setName(QStringLiteral("Home"));
    const auto regionItem = QMXTagPickerItem::itemWithNamedRegion(region, 4);
    EXPECT_EQ(regionItem->popoverTagDisplayName(), QStringLiteral("Home"));
    // A region has no subtitle at all, which is not the same as an empty one.
    EXPECT_FALSE(regionItem->popoverTagSubtitle().has_value());
    EXPECT_EQ(regionItem->representedObject(), region);
}

TEST_F(QMXTagsPopoverTest, a_deleted_tag_shows_no_name_and_counts_nothing)
{
    QMEntry* a = entryWithTags({ QStringLiteral("gone") });
    QMEntry* b = entryWithTags({ QStringLiteral("gone") });
    QMTestStore::save(context());
    // The item is made once and kept across the deletion, so the later checks ask the same object
    // about a tag that has gone.
    const auto item = QMXTagsPopoverTagItem::make(tag(QStringLiteral("gone")));
    EXPECT_EQ(item->popoverTagDisplayName(), QStringLiteral("gone"));
    EXPECT_EQ(item->popoverTagEntryCount(), 2);
    // The fallback of -1 tells a missing count from a count of zero. It matters most for the last
    // check, where a deleted tag must answer with a real 0.
    EXPECT_EQ(item->popoverTagEntryCountInEntries({ a }).value_or(-1), 1);
    EXPECT_EQ(item->popoverTagEntryCountInEntries({ a, b }).value_or(-1), 2);
    context().deleteObject(tag(QStringLiteral("gone")));
    EXPECT_EQ(item->popoverTagDisplayName(), QString());
    EXPECT_EQ(item->popoverTagEntryCount(), 0);
    EXPECT_EQ(item->popoverTagEntryCountInEntries({ a, b }).value_or(-1), 0);
}

TEST_F(QMXTagsPopoverTest, search_ignores_case_and_diacritics_and_surrounding_blanks)
{
    // Each name goes on an entry of its own, so the four tags have a count of 1 and differ in
    // nothing but their text.
    for (const char* name : { "Café", "CAFÉ time", "coffee", "cafeteria" })
        entryWithTags({ QString::fromUtf8(name) });
    QMXTagsPopoverViewController controller(&context(), nullptr);
    controller.configureForTagsInJournals(std::nullopt);
    const struct {
        const char* text;
        QStringList expected;
    } cases[] = {
        { "cafe", { "Café", "CAFÉ time", "cafeteria" } },
        { "  cafe  ", { "Café", "CAFÉ time", "cafeteria" } },
        { "TIME", { "CAFÉ time" } },
        { "teri", { "cafeteria" } },
        { "", { "Café", "CAFÉ time", "cafeteria", "coffee" } },
        { "nothing", {} },
    };
    controller.setSort(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Setting the text filters the list and moves the highlight. With matches the first row is
        // highlighted; with no match, or with an empty search that lists everything, the row is
        // -1.
        controller.setSearchText(QString::fromUtf8(c.text));
        EXPECT_EQ(names(controller.filteredTags()), c.expected);
        // The first match is ready for Return.
        EXPECT_EQ(controller.selectedLowerRow(), c.expected.isEmpty() || !*c.text ? -1 : 0);
    }
}

TEST_F(QMXTagsPopoverTest, orders_by_name_with_numbers_by_value_or_by_count_then_name)
{
    // The three entries give beta a count of 3, tag10 of 2, and alpha and tag2 of 1, so the order
    // by count includes a tie that the name has to settle.
    entryWithTags({ QStringLiteral("tag10"), QStringLiteral("beta") });
    entryWithTags({ QStringLiteral("tag2"), QStringLiteral("beta") });
    entryWithTags({ QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("tag10") });
    QMXTagsPopoverViewController controller(&context(), nullptr);
    controller.configureForTagsInJournals(std::nullopt);
    // A new controller starts with the order by count, which is sort 1.
    EXPECT_EQ(controller.sort(), 1);
    // beta 3, tag10 2, then alpha and tag2 with 1 each in name order.
    EXPECT_EQ(names(controller.filteredTags()), (QStringList { "beta", "tag10", "alpha", "tag2" }));
    controller.leftSortButtonClicked();
    // In name order the digits count as a number: tag2 comes before tag10 because 2 is less than
    // 10, whereas a plain comparison of characters would put tag10 first.
    EXPECT_EQ(names(controller.filteredTags()), (QStringList { "alpha", "beta", "tag2", "tag10" }));
    controller.rightSortButtonClicked();
    EXPECT_EQ(names(controller.filteredTags()).first(), QStringLiteral("beta"));
}

TEST_F(QMXTagsPopoverTest, counts_are_limited_to_the_chosen_journals)
{
    entryWithTags({ QStringLiteral("shared"), QStringLiteral("workonly") }, journal);
    entryWithTags({ QStringLiteral("shared") }, other);
    entryWithTags({ QStringLiteral("shared"), QStringLiteral("homeonly") }, other);
    QMTestStore::save(context());
    QMXTagsPopoverViewController controller(&context(), nullptr);
    // With a set of journals, both the list and the counts are limited to them. "homeonly" drops
    // out, and "shared" counts 1 although three entries carry it.
    controller.configureForTagsInJournals(QSet<QMJournal*> { journal });
    EXPECT_EQ(names(controller.filteredTags()), (QStringList { "shared", "workonly" }));
    EXPECT_EQ(controller.countForTag(controller.filteredTags().first()), 1);

    // No value means no limit on the journals, so "shared" counts its one entry in Work and its
    // two in Home, 3 in all. Configuring the same controller again has to replace the earlier
    // counts.
    controller.configureForTagsInJournals(std::nullopt);
    EXPECT_EQ(controller.countForTag(QMXTagsPopoverTagItem::make(tag(QStringLiteral("shared")))), 3);
}

TEST_F(QMXTagsPopoverTest, tags_of_several_entries_split_into_selected_and_partly_selected)
{
    QMEntry* a = entryWithTags({ QStringLiteral("x"), QStringLiteral("y") });
    QMEntry* b = entryWithTags({ QStringLiteral("y"), QStringLiteral("z") });
    QMXTagsPopoverViewController controller(&context(), nullptr);
    // Only y is on both entries and starts as selected; x and z are on one entry each and start as
    // partly selected. The upper list shows the three together, the selected one first.
    controller.configureForTagsFromEntries({ a, b });
    EXPECT_EQ(names(controller.selectedTags()), QStringList { "y" });
    // The order among the partly selected items is not part of what is tested, so the names are
    // sorted before they are compared.
    QStringList partial = names(controller.partiallySelectedTags());
    partial.sort();
    EXPECT_EQ(partial, (QStringList { "x", "z" }));
    EXPECT_EQ(names(controller.upperTableTags()).first(), QStringLiteral("y"));
    EXPECT_EQ(controller.upperTableTags().size(), 3);

    // Choosing a partly selected item selects it for all.
    controller.toggleTag(QMXTagsPopoverTagItem::make(tag(QStringLiteral("x"))));
    // The item x moves from the partly selected ones to the end of the selected ones, while z
    // stays as it was.
    EXPECT_EQ(names(controller.selectedTags()), (QStringList { "y", "x" }));
    EXPECT_EQ(names(controller.partiallySelectedTags()), QStringList { "z" });
}

TEST_F(QMXTagsPopoverTest, choosing_reports_in_order_and_single_selection_replaces)
{
    entryWithTags({ QStringLiteral("one"), QStringLiteral("two") });
    RecordingDelegate delegate;
    QMXTagsPopoverViewController controller(&context(), &delegate);
    int blockRuns = 0;
    controller.selectedTagsChanged = [&](QMXTagsPopoverViewController*) { ++blockRuns; };
    controller.configureForTagsInJournals(std::nullopt);
    const auto one = QMXTagsPopoverTagItem::make(tag(QStringLiteral("one")));
    const auto two = QMXTagsPopoverTagItem::make(tag(QStringLiteral("two")));

    // The selection goes from one, to one and two, to two alone. The changed report comes first
    // and carries the whole new selection, followed by the report about the single item.
    controller.toggleTag(one);
    controller.toggleTag(two);
    controller.toggleTag(one);
    EXPECT_EQ(delegate.events,
        (QStringList { "changed:one", "select:one", "changed:one,two", "select:two", "changed:two", "deselect:one" }));
    // The block runs once per change of the selection, so three toggles make three runs although
    // the delegate heard six reports.
    EXPECT_EQ(blockRuns, 3);

    // The item two is still chosen when multiple selection is turned off. The next choice replaces
    // it, in the selection and in the upper list alike.
    controller.allowsMultipleSelection = false;
    controller.toggleTag(one);
    EXPECT_EQ(names(controller.selectedTags()), QStringList { "one" });
    EXPECT_EQ(names(controller.upperTableTags()), QStringList { "one" });
}

TEST_F(QMXTagsPopoverTest, return_picks_a_tag_ignoring_case_and_the_add_button_makes_an_exact_one)
{
    QMEntry* entry = entryWithTags({});
    entryWithTags({ QStringLiteral("work") });
    RecordingDelegate delegate;
    // The caller gives its entry the chosen tags, so a new tag has an entry.
    delegate.onChange = applyingTo(entry);
    QMXTagsPopoverViewController controller(&context(), &delegate);
    controller.setAllowsCreatingTags(true);
    controller.configureForTagsFromEntries({ entry });
    // The view is asked for before the test works with the search field.
    controller.view();

    controller.searchTextField()->setText(QStringLiteral("Work"));
    // Typing highlights the first match, and Return could then take that row. With the highlight
    // removed, Return has to find the tag from the typed text, where "Work" matches "work"
    // whatever the case.
    controller.selectLowerRow(-1);
    EXPECT_TRUE(controller.handleSearchFieldCommand(QStringLiteral("insertNewline:")));
    EXPECT_EQ(names(controller.selectedTags()), QStringList { "work" });
    EXPECT_EQ(controller.searchTextField()->text(), QString());

    // The blanks around the text do not become part of the name. The add button compares exactly,
    // so the existing "work" does not stand in its way and a second tag, "Work", is made.
    controller.searchTextField()->setText(QStringLiteral("  Work "));
    controller.addTagButtonClicked();
    ASSERT_NE(QMTag::existingTagWithName(QStringLiteral("Work"), context()), nullptr);
    EXPECT_NE(QMTag::existingTagWithName(QStringLiteral("Work"), context()), tag(QStringLiteral("work")));
    // The new tag joins the selection after the one picked earlier instead of replacing it.
    EXPECT_EQ(names(controller.selectedTags()), (QStringList { "work", "Work" }));
    // Made, not saved.
    EXPECT_TRUE(context().hasChanges());
}

TEST_F(QMXTagsPopoverTest, without_creating_tags_return_on_unknown_text_makes_nothing)
{
    entryWithTags({ QStringLiteral("work") });
    QMXTagsPopoverViewController controller(&context(), nullptr);
    controller.configureForTagsInJournals(std::nullopt);
    controller.view();
    controller.searchTextField()->setText(QStringLiteral("holiday"));
    // The command counts as handled even though nothing comes of it: the text matches no tag and
    // creating tags was not allowed.
    EXPECT_TRUE(controller.handleSearchFieldCommand(QStringLiteral("insertNewline:")));
    EXPECT_EQ(QMTag::existingTagWithName(QStringLiteral("holiday"), context()), nullptr);
    EXPECT_TRUE(controller.selectedTags().isEmpty());
    // False means that the picker does not take the command, so a key it has no use for is left to
    // others.
    EXPECT_FALSE(controller.handleSearchFieldCommand(QStringLiteral("insertTab:")));
}

TEST_F(QMXTagsPopoverTest, unselecting_the_only_use_of_a_tag_drops_it_from_every_list)
{
    QMEntry* entry = entryWithTags({ QStringLiteral("once"), QStringLiteral("kept") });
    RecordingDelegate delegate;
    // The caller gives its entry the chosen tags, so a new tag has an entry.
    delegate.onChange = applyingTo(entry);
    QMXTagsPopoverViewController controller(&context(), &delegate);
    controller.configureForTagsFromEntries({ entry });
    ASSERT_EQ(controller.selectedTags().size(), 2);
    // Inside the changed report the callback takes "once" off the entry, and its use falls from 1
    // to 0. Nothing carries the tag any more, so it has to leave the full list, the filtered list
    // and the upper list, while "kept" stays in each.
    controller.unselectTag(QMXTagsPopoverTagItem::make(tag(QStringLiteral("once"))));
    EXPECT_EQ(names(controller.allTags()), QStringList { "kept" });
    EXPECT_EQ(names(controller.filteredTags()), QStringList { "kept" });
    EXPECT_EQ(names(controller.upperTableTags()), QStringList { "kept" });
}

TEST_F(QMXTagsPopoverTest, a_read_only_entry_and_a_declined_question_change_nothing)
{
    QMEntry* entry = entryWithTags({ QStringLiteral("a"), QStringLiteral("b") });
    QMXTagsPopoverViewController controller(&context(), nullptr);
    int asked = 0;
    // The callback returns the question to ask, or no value to go ahead without one. It is called
    // for removing as well as for adding, which is why one of each brings `asked` to 2.
    controller.confirmationForChange = [&](QMXTagsPopoverViewController*, const QMXTagsPopoverItem&, bool adding) {
        ++asked;
        return adding ? std::optional<QString>(QStringLiteral("Really?")) : std::nullopt;
    };
    controller.configureForTagsFromEntries({ entry });
    // Removing needs no question.
    controller.unselectTag(QMXTagsPopoverTagItem::make(tag(QStringLiteral("a"))));
    EXPECT_EQ(names(controller.selectedTags()), QStringList { "b" });
    // Adding waits for the answer to the question.
    controller.selectTag(QMXTagsPopoverTagItem::make(tag(QStringLiteral("a"))));
    EXPECT_EQ(names(controller.selectedTags()), QStringList { "b" });
    EXPECT_EQ(asked, 2);
    // The question is still open as a window of its own. The top-level windows are closed here so
    // that it does not stay behind for the next test.
    for (QWidget* top : QApplication::topLevelWidgets())
        top->close();
    // Processing events in the ordinary way can leave deferred deletions waiting. Asking for that
    // event type by name carries them out now, while the controller and the store still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(QMXTagsPopoverTest, the_popover_refuses_to_close_while_reporting_and_return_on_empty_field_closes_it)
{
    entryWithTags({ QStringLiteral("a") });
    QWidget anchor;
    anchor.resize(200, 40);
    anchor.show();
    RecordingDelegate delegate;
    QMXTagsPopover* popover = QMXTagsPopover::popoverWithControllerContext(&context(), &delegate, &anchor);
    QMXTagsPopoverViewController* controller = popover->tagsController();
    controller->configureForTagsInJournals(std::nullopt);
    // Starts as true, so the check below also fails if the report never arrives and the callback
    // never runs.
    bool closedDuringReport = true;
    // The close is tried from inside the report. The popover has to stay open there, because the
    // controller in it is still in the middle of its work.
    delegate.onChange = [&](const QList<QMXTagsPopoverItem>&) {
        popover->performClose();
        closedDuringReport = !popover->isShown();
    };
    popover->show(QRect(), &anchor, platform::Popover::Edge::Bottom);
    ASSERT_TRUE(popover->isShown());
    controller->toggleTag(QMXTagsPopoverTagItem::make(tag(QStringLiteral("a"))));
    EXPECT_FALSE(closedDuringReport);
    EXPECT_TRUE(popover->isShown());

    // Return closes the popover when there is nothing for it to act on, so the field is emptied
    // and the highlight removed first. No report is running at this point, and the close goes
    // through.
    controller->searchTextField()->clear();
    controller->selectLowerRow(-1);
    EXPECT_TRUE(controller->handleSearchFieldCommand(QStringLiteral("insertNewline:")));
    EXPECT_FALSE(popover->isShown());
}

TEST_F(QMXTagsPopoverTest, list_heights_follow_the_number_of_chosen_items)
{
    // The two lists share a height of 350, and a chosen row takes 35. Two rows give 70 above and
    // 280 below; five give 175 and 175. Eight would need 280, but the upper list stops growing at
    // 175, half of the whole.
    const struct {
        int chosen;
        int upper;
        int lower;
    } cases[] = { { 0, 0, 350 }, { 2, 70, 280 }, { 5, 175, 175 }, { 8, 175, 175 } };
    QStringList all;
    for (int i = 0; i < 8; ++i)
        all.append(QStringLiteral("t%1").arg(i));
    QMEntry* entry = entryWithTags(all);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Each case gets a new controller, so the selection of the case before does not count
        // towards its heights.
        QMXTagsPopoverViewController controller(&context(), nullptr);
        controller.configureForTagsInJournals(std::nullopt);
        QList<QMXTagsPopoverItem> chosen;
        for (QMTag* carried : entry->tags().mid(0, c.chosen))
            chosen.append(QMXTagsPopoverTagItem::make(carried));
        // Configuring from journals starts with nothing chosen, so the number of rows above is
        // exactly what is set here, including none for the first case.
        controller.setSelectedTags(chosen);
        EXPECT_EQ(controller.upperListHeight(), c.upper);
        EXPECT_EQ(controller.lowerListHeight(), c.lower);
    }
}

TEST_F(QMXTagsPopoverTest, upper_rows_show_state_and_remove_from_the_selection)
{
    QMEntry* a = entryWithTags({ QStringLiteral("x"), QStringLiteral("y") });
    QMEntry* b = entryWithTags({ QStringLiteral("y") });
    QMXTagsPopoverViewController controller(&context(), nullptr);
    // Set before the rows exist, since the test reads and clicks the state buttons of the rows
    // built afterwards.
    controller.showStateButton = true;
    controller.configureForTagsFromEntries({ a, b });
    controller.view();
    QCoreApplication::processEvents();
    QListWidget* upper = controller.selectedTagsTableView();
    ASSERT_EQ(upper->count(), 2);
    // Looks the cell up again at every use instead of keeping a pointer, because a change of the
    // selection may fill the list with new row widgets.
    auto cellAt = [&](int row) { return upper->itemWidget(upper->item(row))->findChild<QMXTagCellSelectedView*>(); };
    EXPECT_EQ(cellAt(0)->tagTitleTextField()->text(), QStringLiteral("y"));
    EXPECT_EQ(cellAt(0)->stateImageName(), QStringLiteral("popover-tags-check"));
    // The entry b lacks x, so the second row is in the mixed state; y is on both entries and shows
    // the check.
    EXPECT_EQ(cellAt(1)->state(), QMXTagCellSelectedView::kStateMixed);
    EXPECT_EQ(cellAt(1)->stateImageName(), QStringLiteral("popover-tags-mixed"));

    // The state button makes the partial item chosen for all.
    QTest::mouseClick(cellAt(1)->stateButton(), Qt::LeftButton);
    EXPECT_EQ(names(controller.selectedTags()), (QStringList { "y", "x" }));
    // Lets the list take in the change before the next click, which relies on y still being in the
    // first row.
    QCoreApplication::processEvents();
    QTest::mouseClick(cellAt(0)->deselectButton(), Qt::LeftButton);
    EXPECT_EQ(names(controller.selectedTags()), QStringList { "x" });
}

// Counts a list's layouts: each one measures every row through the delegate.
class RowMeasuringDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A layout of the list asks for the size of its rows, so this number divided by the number
        // of rows tells roughly how many layouts there were.
        ++measured;
        return QStyledItemDelegate::sizeHint(option, index);
    }
    // Changed from a const method, hence mutable.
    mutable int measured = 0;
};

// A picker over thousands of tags opens at once: each list is filled in one
// step, laid out a few times whatever its length, not once per row.
TEST_F(QMXTagsPopoverTest, long_lists_are_laid_out_a_few_times_whatever_their_length)
{
    // Two lengths are tried because the limit grows in step with the rows: 8 measurements per row
    // allow 1280 for 160 rows and 3840 for 480. A layout after every added row would need 1 + 2 +
    // ... + 160 = 12880 for the shorter list already.
    for (const int count : { 160, 480 }) {
        SCOPED_TRACE(count);
        // Replaces the store that SetUp made. The fixture's two journals belong to the old one and
        // must not be used from here on, so the round makes a journal of its own.
        store = std::make_unique<QMTestStore>();
        QMJournal* shelf = QMJournal::insertInManagedObjectContext(&context());
        shelf->setName(QStringLiteral("Shelf"));
        // Every tag on one entry; the picker's two entries carry the first
        // half (a quarter on both, the next quarter on one only).
        QMEntry* everything = QMEntry::insertInManagedObjectContext(&context());
        QMEntry* both = QMEntry::insertInManagedObjectContext(&context());
        QMEntry* quarter = QMEntry::insertInManagedObjectContext(&context());
        for (QMEntry* entry : { everything, both, quarter })
            entry->setJournal(shelf);
        for (int index = 0; index < count; ++index) {
            // The number is padded to four digits, as in "tag 0007". The names then sort the same
            // way as text and as numbers, and the digits begin at position 4, where they are read
            // back below.
            QMTag* tag
                = QMTag::createTagWithName(QStringLiteral("tag %1").arg(index, 4, 10, QLatin1Char('0')), context());
            everything->addTagsObject(tag);
            // With 160 tags this entry carries numbers 0 to 79, and the other one 0 to 39. The
            // chosen list then has 80 rows, 40 of them on both entries and 40 in the mixed state.
            if (index < count / 2)
                both->addTagsObject(tag);
            if (index < count / 4)
                quarter->addTagsObject(tag);
        }
        QMTestStore::save(context());

        QMXTagsPopoverViewController controller(&context(), nullptr);
        controller.showStateButton = true;
        controller.configureForTagsFromEntries({ both, quarter });
        controller.view()->show();
        QCoreApplication::processEvents();
        QListWidget* upper = controller.selectedTagsTableView();
        QListWidget* lower = controller.allTagsTableView();
        // The lists do not take ownership of a delegate set on them, so the two counters can live
        // on the stack and be read after the layouts.
        RowMeasuringDelegate upperRows;
        RowMeasuringDelegate lowerRows;
        // Set after the picker has been filled and shown once, so the measuring done for that
        // first fill is not in the count.
        upper->setItemDelegate(&upperRows);
        lower->setItemDelegate(&lowerRows);
        // Filled again, as the picker does on every change.
        controller.configureForTagsFromEntries({ both, quarter });
        QCoreApplication::processEvents();
        ASSERT_EQ(upper->count(), count / 2);
        ASSERT_EQ(lower->count(), count);
        // The last layout, done now if it is still to come.
        upper->visualRect(upper->model()->index(upper->count() - 1, 0));
        lower->visualRect(lower->model()->index(lower->count() - 1, 0));
        // A few fills of each list follow one change; a row's own layouts
        // would grow with the rows.
        EXPECT_LE(upperRows.measured, 8 * upper->count())
            << "the chosen list was laid out about " << upperRows.measured / upper->count() << " times";
        EXPECT_LE(lowerRows.measured, 8 * lower->count())
            << "the list of all tags was laid out about " << lowerRows.measured / lower->count() << " times";

        // Filling a list in one step must still give every row its own widget, with the text of
        // the item at the same position.
        for (int row = 0; row < lower->count(); ++row) {
            QWidget* shown = lower->itemWidget(lower->item(row));
            auto* cell = shown ? shown->findChild<QMXTagCellView*>() : nullptr;
            ASSERT_TRUE(cell) << "row " << row;
            EXPECT_EQ(cell->tagNameTextField()->text(), controller.filteredTags().at(row)->popoverTagDisplayName());
        }
        // Collects the titles without repeats. Its size has to equal the number of rows, so a tag
        // shown twice in place of another would be noticed.
        QSet<QString> chosen;
        for (int row = 0; row < upper->count(); ++row) {
            QWidget* shown = upper->itemWidget(upper->item(row));
            auto* cell = shown ? shown->findChild<QMXTagCellSelectedView*>() : nullptr;
            ASSERT_TRUE(cell) << "row " << row;
            const QString name = cell->tagTitleTextField()->text();
            chosen.insert(name);
            // In the round with 160 tags, "tag 0039" gives 39, which is below 40, so it is on both
            // entries; "tag 0040" is on one and must be mixed.
            const bool onBoth = name.mid(4).toInt() < count / 4;
            EXPECT_EQ(cell->state() == QMXTagCellSelectedView::kStateMixed, !onBoth) << name.toStdString();
        }
        EXPECT_EQ(chosen.size(), count / 2);
    }
}

// The chosen row titled `title`, or null.
QMXTagCellSelectedView* chosenRowTitled(QListWidget* upper, const QString& title)
{
    // Rows without a cell are passed over, and the first row with the title is taken. The cell
    // belongs to the list, so it should be looked up again after a change rather than kept.
    for (int row = 0; row < upper->count(); ++row) {
        QWidget* shown = upper->itemWidget(upper->item(row));
        auto* cell = shown ? shown->findChild<QMXTagCellSelectedView*>() : nullptr;
        if (cell && cell->tagTitleTextField()->text() == title)
            return cell;
    }
    return nullptr;
}

// The cross of a chosen row takes that row's item away, and the delegate
// hears of that item (the list the row came from has lost it by then).
TEST_F(QMXTagsPopoverTest, the_cross_of_a_chosen_row_reports_that_rows_tag_and_keeps_the_others)
{
    const QStringList carried { QStringLiteral("solo"), QStringLiteral("shared") };
    // Each of the two tags is removed first once, so the cross is tried both on the first chosen
    // row and on the last.
    for (const QString& removed : carried) {
        SCOPED_TRACE(removed.toStdString());
        QMEntry* entry = entryWithTags(carried);
        RecordingDelegate delegate;
        delegate.onChange = applyingTo(entry);
        QMXTagsPopoverViewController controller(&context(), &delegate);
        controller.configureForTagsFromEntries({ entry });
        controller.view();
        QCoreApplication::processEvents();
        QMXTagCellSelectedView* cell = chosenRowTitled(controller.selectedTagsTableView(), removed);
        ASSERT_NE(cell, nullptr);
        QTest::mouseClick(cell->deselectButton(), Qt::LeftButton);

        // The expected rest keeps the original order, so the checks on the selection and on the
        // entry would also catch a removal that shuffles what remains.
        QStringList kept = carried;
        kept.removeOne(removed);
        ASSERT_FALSE(delegate.events.isEmpty());
        // The changed report comes before the report about the single item, so the name of the
        // removed tag is found in the last event.
        EXPECT_EQ(delegate.events.last(), QStringLiteral("deselect:") + removed);
        EXPECT_EQ(names(controller.selectedTags()), kept);
        QStringList onEntry;
        // The names are read from the entry itself, which shows that the changed report carried
        // the right selection to the callback.
        for (QMTag* tag : entry->tags())
            onEntry.append(tag->name());
        EXPECT_EQ(onEntry, kept);
        // The list is given time to show the new selection before its next row is looked up; the
        // cell clicked above may no longer be there.
        QCoreApplication::processEvents();
        // The next cross still works on what is left.
        QMXTagCellSelectedView* next = chosenRowTitled(controller.selectedTagsTableView(), kept.first());
        ASSERT_NE(next, nullptr);
        QTest::mouseClick(next->deselectButton(), Qt::LeftButton);
        EXPECT_EQ(delegate.events.last(), QStringLiteral("deselect:") + kept.first());
        // Removing the last tag has to send a report with an empty selection as well, or the
        // callback would leave that tag on the entry.
        EXPECT_TRUE(entry->tags().isEmpty());
    }
}

TEST_F(QMXTagsPopoverTest, places_list_each_place_and_region_with_its_count)
{
    const QString directory = testsupport::makeScratchDirectory(QStringLiteral("tags-popover-places"));
    // This test works on a store in a file within its own scratch directory; the fixture's store
    // plays no part in it.
    QMTestStore fileStore(QDir(directory).filePath(QStringLiteral("store.sqlite")));
    auto& ctx = fileStore.mainContext();
    QMJournal* places = QMJournal::insertInManagedObjectContext(&ctx);
    // Each call makes a location record of its own, even for a place named before. The two
    // "Market" records must therefore be gathered into one item by what they say, not by being the
    // same object.
    auto placeEntry = [&](const QString& placeName, const QString& label) {
        QMLocation* location = QMLocation::insertInManagedObjectContext(&ctx);
        location->setPlaceName(placeName);
        location->setLocalityName(QStringLiteral("Porto"));
        // An empty label is not set at all, so "Bridge" stays a place without a user label.
        if (!label.isEmpty())
            location->setUserLabel(label);
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&ctx);
        entry->setJournal(places);
        entry->setLocation(location);
        return entry;
    };
    QMEntry* saved = placeEntry(QStringLiteral("Market"), QStringLiteral("Shop"));
    placeEntry(QStringLiteral("Market"), QStringLiteral("Shop"));
    placeEntry(QStringLiteral("Bridge"), QString());
    QMTestStore::save(ctx);

    QMXTagsPopoverViewController controller(&ctx, nullptr);
    // Without entries the picker lists the places of the whole store and starts with nothing
    // chosen.
    controller.configureForPlacesFromEntries(std::nullopt);
    EXPECT_EQ(controller.allTagsTableTitle(), QStringLiteral("All Places"));
    QStringList listed;
    for (const auto& item : controller.allTags())
        listed.append(QStringLiteral("%1:%2").arg(item->popoverTagDisplayName()).arg(item->popoverTagEntryCount()));
    listed.sort();
    // Three entries come down to two items, Market with 2 and Bridge with 1. The names shown are
    // those of the places; the label "Shop" does not appear.
    EXPECT_EQ(listed, (QStringList { "Bridge:1", "Market:2" }));
    EXPECT_TRUE(controller.selectedTags().isEmpty());

    // A saved place of a given entry starts chosen.
    controller.configureForPlacesFromEntries(QList<QMEntry*> { saved });
    ASSERT_EQ(controller.selectedTags().size(), 1);
    // The chosen item stands for the entry's own location record, although another record
    // describes the same place.
    EXPECT_EQ(controller.selectedTags().first()->representedObject(), saved->location());
}

} // namespace

namespace {

TEST_F(QMXTagsPopoverTest, the_strip_row_shows_the_listed_items_and_toggles_them)
{
    QMEntry* a = entryWithTags({ QStringLiteral("x"), QStringLiteral("y") });
    QMEntry* b = entryWithTags({ QStringLiteral("y") });
    QMXTagsPopoverViewController controller(&context(), nullptr);
    controller.configureForTagsFromEntries({ a, b });
    // Name order puts x at position 0 and y at 1, and the strip is addressed by these positions
    // from here on.
    controller.setSort(0);
    const auto bar = controller.touchBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->defaultItemIdentifiers(),
        (QStringList { "com.quillmark.touch-bar.tag-popover.scrubber", platform::TouchBar::OtherItemsProxy }));
    EXPECT_EQ(bar->templateItems().front()->visibilityPriority(), 1000);
    ASSERT_NE(controller.scrubber(), nullptr);
    auto views = controller.scrubber()->itemViews();
    ASSERT_EQ(views.size(), 2);
    EXPECT_EQ(views[0]->text(), QStringLiteral("x"));
    // The strip knows chosen and not chosen and nothing between, so x, which is on one of the two
    // entries, is drawn as chosen.
    EXPECT_TRUE(views[0]->tagSelected());
    EXPECT_EQ(views[0]->backgroundColor(), QColor(0x44, 0xC0, 0xFF));

    // The partly chosen x leaves the upper list from the strip.
    controller.scrubberItemChosen(0);
    EXPECT_EQ(names(controller.upperTableTags()), QStringList { "y" });
    // The items are fetched again because the list taken before the change need not describe the
    // strip any longer.
    views = controller.scrubber()->itemViews();
    EXPECT_FALSE(views[0]->tagSelected());
    EXPECT_EQ(views[0]->backgroundColor(), QColor(0x45, 0x45, 0x45));
    // Choosing x once more selects it for both entries, so it does not return to being partly
    // chosen. toggleTag treats a partly chosen item differently and selects it at the first step.
    controller.scrubberItemChosen(0);
    EXPECT_EQ(names(controller.selectedTags()), (QStringList { "y", "x" }));
    // Position 9 lies beyond the two items and is ignored; the selection keeps its two tags.
    controller.scrubberItemChosen(9);
    EXPECT_EQ(controller.selectedTags().size(), 2);

    // A place without a name is "Unidentified".
    controller.setAllTags({ QMXTagPickerItem::itemWithNamedRegion(nullptr, 1) });
    // The item was made for a null region, so the strip has to supply a text of its own instead of
    // showing an empty tag.
    ASSERT_EQ(controller.scrubber()->itemViews().size(), 1);
    EXPECT_EQ(controller.scrubber()->itemViews().first()->text(), QStringLiteral("Unidentified"));
}

// The sort buttons and the strip's tags are measured in the desktop's font,
// so at a large font their texts stay whole.
TEST_F(QMXTagsPopoverTest, at_a_large_font_the_sort_buttons_and_the_strip_keep_their_texts_whole)
{
    // The large font is set before the controller exists, so widths worked out while its view is
    // built are based on it. It is undone at the end, after the controller is gone.
    const platform::uitest::DesktopLookScope largeFont(platform::uitest::otherLooks[2]);
    QMEntry* entry = entryWithTags({ QStringLiteral("holiday"), QStringLiteral("work") });
    QMXTagsPopoverViewController controller(&context(), nullptr);
    controller.configureForTagsFromEntries({ entry });
    controller.view()->show();
    const QList<QPushButton*> sortButtons = controller.view()->findChildren<QPushButton*>();
    int checked = 0;
    for (const QPushButton* button : sortButtons) {
        // The view may hold other push buttons; the two sort buttons are told apart by their
        // texts.
        if (button->text() != QStringLiteral("A\u2013Z") && button->text() != QStringLiteral("#"))
            continue;
        ++checked;
        // The style's margin is needed on both sides of the text: a text 30 wide with a margin of
        // 6 needs a button at least 42 wide.
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + 2 * margin, button->width())
            << button->text().toStdString();
        EXPECT_LE(button->fontMetrics().height(), button->height()) << button->text().toStdString();
    }
    // If a sort button got another text, the loop would skip it without a word; the count turns
    // that into a failure.
    EXPECT_EQ(checked, 2);

    // Asking for the bar comes before asking for the strip, as in the test of the strip above.
    ASSERT_TRUE(controller.touchBar());
    QMXTagScrubber* strip = controller.scrubber();
    ASSERT_NE(strip, nullptr);
    strip->show();
    const auto items = strip->itemViews();
    ASSERT_EQ(items.size(), 2);
    for (QMXTagScrubberItemView* item : items) {
        EXPECT_LE(item->fontMetrics().horizontalAdvance(item->text()), item->width()) << item->text().toStdString();
        // The item's area is carried over into the strip's visible part. It must lie wholly
        // inside, so a tag cut off at the edge or scrolled out of sight fails even if the item
        // itself is wide enough for its text.
        const QRect shown(item->mapTo(strip->viewport(), QPoint()), item->size());
        EXPECT_TRUE(strip->viewport()->rect().contains(shown)) << item->text().toStdString();
    }
}

} // namespace
