// The tag editor of the entry menus: in a store with no tags, a word typed
// in its popover and Return make the tag and give it to the entry; the same
// word in other case later picks that tag instead of making a second one.
// With several entries: common tags chosen, others partly chosen, each change
// written to every entry and saved, removals confirmed first, and the
// editor alive exactly while its popover shows.

#include "QMXKit/EntryActions/QMXMultipleEntryTagEditingController.h"
#include "QMXKit/Pickers/QMXTagsPopover.h"
#include "QMXKit/Pickers/QMXTagsPopoverItems.h"
#include "QMXKit/Pickers/QMXTagsPopoverViewController.h"

#include "platform/ui/Alert.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Tags/QMTag.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The names come out in the list's own order, so a test that expects more than one name sorts
// first.
QStringList tagNames(const QList<QMTag*>& tags)
{
    QStringList names;
    for (QMTag* tag : tags)
        names.append(tag->name());
    return names;
}

TEST(QMXMultipleEntryTagEditingController, return_in_the_search_field_makes_a_first_tag_and_then_picks_it)
{
    QMTestStore store;
    QMManagedObjectContext& context = store.mainContext();
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
    journal->setName(QStringLiteral("Walks"));
    QMTestStore::save(context);
    QWidget anchor;
    anchor.resize(300, 200);
    anchor.show();
    // The second spelling differs in case and has spaces around it, so picking "river" for it
    // shows that neither counts in the match. Both passes share one store: the tag made in the
    // first is there for the second.
    const char* const typed[] = { "river", "  River " };
    for (const char* text : typed) {
        SCOPED_TRACE(text);
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(journal);
        QMTestStore::save(context);
        // A new entry without tags each time, so a tag found on it later can only come from this
        // editor.
        auto editor = std::make_shared<QMXMultipleEntryTagEditingController>(QSet<QMEntry*> { entry });
        editor->presentEditorRelativeToRect(QRect(10, 10, 1, 1), &anchor, platform::Popover::Edge::Right);
        ASSERT_NE(editor->popover(), nullptr);
        QMXTagsPopoverViewController* controller = editor->popover()->tagsController();
        EXPECT_TRUE(controller->showStateButton);
        QLineEdit* field = controller->searchTextField();
        ASSERT_NE(field, nullptr);
        // Key events are sent to the field itself, so the word goes through the same input path as
        // real typing, and Return acts on the whole word.
        QTest::keyClicks(field, QString::fromUtf8(text));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(tagNames(entry->tags()), QStringList { "river" });
        // The entry and the popover's own list are checked apart: a tag could reach the entry and
        // still not show as chosen.
        QStringList chosen;
        for (const QMXTagsPopoverItem& item : controller->selectedTags())
            chosen.append(item->popoverTagDisplayName());
        EXPECT_EQ(chosen, QStringList { "river" });
        editor->popover()->close();
        QMTestStore::save(context);
    }
    // This asks the whole store. Two tags both named "river", one on each entry, would pass the
    // checks in the loop but give two names here.
    EXPECT_EQ(tagNames(QMTag::tagsSortedByNameInContext(context)), QStringList { "river" })
        << "one tag, not one per entry";
}

// Sorting lets expected lists be written alphabetically, whatever order the entry gives its tags
// in.
QStringList sortedTagNames(QMEntry* entry)
{
    QStringList names = tagNames(entry->tags());
    names.sort();
    return names;
}

QStringList itemNames(const QList<QMXTagsPopoverItem>& items)
{
    QStringList names;
    for (const QMXTagsPopoverItem& item : items)
        names.append(item->popoverTagDisplayName());
    names.sort();
    return names;
}

// The match is exact, case included. The result is null when no item has the name, and callers
// pass it straight on, so they must ask for a name that is in the list.
QMXTagsPopoverItem itemNamed(const QList<QMXTagsPopoverItem>& items, const QString& name)
{
    for (const QMXTagsPopoverItem& item : items) {
        if (item->popoverTagDisplayName() == name)
            return item;
    }
    return nullptr;
}

// The open "Confirm Change" question, if any.
platform::Alert* shownAlert()
{
    // The alert is looked for among all widgets of the application. Hidden ones are skipped, so an
    // answered alert that still exists is not taken for an open one.
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* alert = qobject_cast<platform::Alert*>(widget);
        if (alert && alert->isVisible())
            return alert;
    }
    return nullptr;
}

// Entries A {x, y} and B {y}, saved, and an editor shown for both.
struct TwoEntries {
    // Members are destroyed in reverse order, so the editor pointer is dropped before the anchor
    // and the store that it works with.
    QMTestStore store;
    QWidget anchor;
    QMEntry* a = nullptr;
    QMEntry* b = nullptr;
    std::shared_ptr<QMXMultipleEntryTagEditingController> editor;

    TwoEntries()
    {
        QMManagedObjectContext& context = store.mainContext();
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
        journal->setName(QStringLiteral("Walks"));
        a = QMEntry::insertInManagedObjectContext(&context);
        a->setJournal(journal);
        a->addTagsWithTagNames({ QStringLiteral("x"), QStringLiteral("y") });
        b = QMEntry::insertInManagedObjectContext(&context);
        b->setJournal(journal);
        // Tag y is now on two of two entries and x on one of two, which gives one common and one
        // partial tag.
        b->addTagsWithTagNames({ QStringLiteral("y") });
        // With everything saved before the editor opens, unsaved changes found later can only come
        // from the editor.
        QMTestStore::save(context);
        anchor.resize(400, 300);
        anchor.show();
        editor = std::make_shared<QMXMultipleEntryTagEditingController>(QSet<QMEntry*> { a, b });
        editor->presentEditorRelativeToRect(QRect(10, 10, 1, 1), &anchor, platform::Popover::Edge::Right);
    }
    // Needs an editor with a popover: neither pointer is checked, so this must not be called after
    // the editor is reset.
    QMXTagsPopoverViewController* controller() const { return editor->popover()->tagsController(); }
};

TEST(QMXMultipleEntryTagEditingController, common_tags_are_chosen_and_the_others_partly_chosen)
{
    TwoEntries fixture;
    ASSERT_NE(fixture.editor->popover(), nullptr);
    EXPECT_EQ(itemNames(fixture.controller()->selectedTags()), QStringList { "y" });
    EXPECT_EQ(itemNames(fixture.controller()->partiallySelectedTags()), QStringList { "x" });
    // Only the entries were handed over, so the editor has to get its context from them.
    EXPECT_EQ(fixture.editor->context(), &fixture.store.mainContext());
}

TEST(QMXMultipleEntryTagEditingController, each_change_reaches_every_entry_and_is_saved)
{
    enum class Action { RemovePartial, ChoosePartial, TypeNew, RemoveCommon };
    struct Case {
        const char* name;
        Action action;
        // The answer to the confirmation: true OK, false Cancel.
        bool confirm;
        // Where this is false no alert appears, and the confirm value of that row is never read.
        bool asks;
        QStringList a;
        QStringList b;
    };
    // Each row starts from A {x, y} and B {y}. In the last one, taking y off leaves A {x} and B
    // {}. Writing one common list to both entries would either lose x from A or add it to B.
    const Case cases[] = {
        { "removing x after OK takes it off A", Action::RemovePartial, true, true, { "y" }, { "y" } },
        { "removing x refused changes nothing", Action::RemovePartial, false, true, { "x", "y" }, { "y" } },
        { "choosing x puts it on both without asking", Action::ChoosePartial, true, false, { "x", "y" }, { "x", "y" } },
        { "a typed new tag goes on both", Action::TypeNew, true, false, { "x", "y", "z" }, { "y", "z" } },
        { "removing common y keeps partial x on A only", Action::RemoveCommon, true, true, { "x" }, {} },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A new store and editor for each row, so no row sees the changes of the one before.
        TwoEntries fixture;
        QMXTagsPopoverViewController* controller = fixture.controller();
        switch (test.action) {
        case Action::RemovePartial:
            controller->unselectTag(itemNamed(controller->partiallySelectedTags(), QStringLiteral("x")));
            break;
        case Action::ChoosePartial:
            controller->selectTag(itemNamed(controller->partiallySelectedTags(), QStringLiteral("x")));
            break;
        case Action::TypeNew:
            QTest::keyClicks(controller->searchTextField(), QStringLiteral("z"));
            QTest::keyClick(controller->searchTextField(), Qt::Key_Return);
            break;
        case Action::RemoveCommon:
            controller->unselectTag(itemNamed(controller->selectedTags(), QStringLiteral("y")));
            break;
        }
        // An alert shown from the event loop would be missed without this, and the rows that
        // expect none would then prove little.
        QCoreApplication::processEvents();
        platform::Alert* alert = shownAlert();
        EXPECT_EQ(alert != nullptr, test.asks);
        if (alert) {
            // Only the removing rows ask, so the tag is y for the common one and x otherwise.
            const QString name = test.action == Action::RemoveCommon ? QStringLiteral("y") : QStringLiteral("x");
            EXPECT_EQ(alert->informativeText(),
                QStringLiteral("Are you sure you want to remove the tag '%1' from all selected entries?").arg(name));
            // Index 1 is read below for a refusal, so there must be at least two buttons.
            ASSERT_GE(alert->buttons().size(), 2);
            alert->buttons().at(test.confirm ? 0 : 1)->click();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(sortedTagNames(fixture.a), test.a);
        EXPECT_EQ(sortedTagNames(fixture.b), test.b);
        // This holds for the refused removal too: nothing was changed since the fixture's own
        // save.
        EXPECT_FALSE(fixture.store.mainContext().hasChanges()) << "saved at once";
        // A shown popover keeps its editor alive, so without closing, the editor would outlast the
        // fixture and its store.
        fixture.editor->popover()->close();
    }
}

TEST(QMXMultipleEntryTagEditingController, keeps_itself_alive_while_its_popover_shows)
{
    auto fixture = std::make_unique<TwoEntries>();
    std::weak_ptr<QMXMultipleEntryTagEditingController> weak = fixture->editor;
    QStringList blocks;
    fixture->editor->didCloseBlock = [&](QMXPopover*) { blocks.append(QStringLiteral("closed")); };
    EXPECT_TRUE(fixture->editor->isKeptAlive());
    // This drops the last owner outside the editor, so from here only its own hold keeps it.
    fixture->editor.reset();
    ASSERT_FALSE(weak.expired()) << "the shown popover holds the editor";
    // The pointer from lock() lasts to the end of the statement, so the editor cannot vanish in
    // the middle of close().
    weak.lock()->popover()->close();
    // Two passes, so that work queued during the first still gets its turn before the checks.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(blocks, QStringList { "closed" });
    EXPECT_TRUE(weak.expired()) << "let go after closing";
}

TEST(QMXMultipleEntryTagEditingController, will_show_block_runs_before_the_popover_shows)
{
    QMTestStore store;
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    QMTestStore::save(store.mainContext());
    QWidget anchor;
    anchor.resize(300, 200);
    anchor.show();
    auto editor = std::make_shared<QMXMultipleEntryTagEditingController>(QSet<QMEntry*> { entry });
    // Starts as true, so the test also fails if the block is never called.
    bool visibleAtBlock = true;
    editor->willShowBlock = [&](QMXPopover* popover) { visibleAtBlock = popover->isShown(); };
    editor->presentEditorRelativeToRect(QRect(10, 10, 1, 1), &anchor, platform::Popover::Edge::Right);
    EXPECT_FALSE(visibleAtBlock);
    EXPECT_TRUE(editor->popover()->isShown());
    editor->popover()->close();
}

TEST(QMXMultipleEntryTagEditingController, without_entries_there_is_nothing_to_show)
{
    auto editor = std::make_shared<QMXMultipleEntryTagEditingController>(QSet<QMEntry*> {});
    // With an empty set there is no popover at all. Presenting must then do nothing, and above all
    // must not start the hold that only a closing popover would end.
    EXPECT_EQ(editor->popover(), nullptr);
    QWidget anchor;
    editor->presentEditorRelativeToRect(QRect(0, 0, 1, 1), &anchor, platform::Popover::Edge::Right);
    EXPECT_FALSE(editor->isKeptAlive());
}

} // namespace
