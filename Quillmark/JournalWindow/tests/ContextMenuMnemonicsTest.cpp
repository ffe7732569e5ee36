// Every context menu, once open, gives each of its items (and those of the
// submenus it opens) an underlined letter of its own, while the items read
// as they did: a timeline row's menu (a live and a trashed entry), the
// sidebar's journal menus, a calendar day's, a tag chip's and the editor's.

#include "Quillmark/Timeline/tests/TimelineFixture.h"

#include "Quillmark/Calendar/QMXCalendarDayContextualMenu.h"
#include "Quillmark/EntryMenus/QMXEntryContextMenus.h"
#include "Quillmark/JournalWindow/QMXContextualJournalMenu.h"

#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/EntryActions/ContextualEntryMenu.h"
#include "QMXKit/Pickers/QMXRoundedTagsPopupMenu.h"

#include "core/entities/Journals/QMJournal.h"

#include "platform/ui/text/Mnemonics.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

// Opens `menu` as the user would and lists, per menu and submenu, what is
// wrong with its letters ("" when nothing is); the shown titles go to `shown`.
void checkLetters(QMenu* menu, const QString& path, QStringList& faults, QStringList& shown, int depth = 0)
{
    // popup returns at once, unlike exec, so the checks can run while the menu is open. Each level
    // opens 40 pixels further right: x is 20 for the menu itself and 60 for its first submenu.
    menu->popup(QPoint(20 + 40 * depth, 20));
    if (!QTest::qWaitFor([&] { return menu->isVisible(); }, 5000)) {
        faults.append(path + QStringLiteral(": never showed"));
        return;
    }
    // The letters are collected per menu, so a submenu may use a letter again that its parent
    // already uses.
    QHash<QChar, QString> letters;
    int items = 0;
    for (QAction* item : menu->actions()) {
        // Separators, hidden items and items without text need no letter and do not count as
        // items.
        if (item->isSeparator() || !item->isVisible() || item->text().isEmpty())
            continue;
        ++items;
        // Messages and expected titles use the text as the user reads it, while the letter is
        // taken from the raw text, which still holds the mnemonic mark.
        const QString title = platform::titleAsShown(item->text());
        shown.append(path + QStringLiteral(" > ") + title);
        // The first item with a letter keeps it and a later one is reported: if Cut and Copy both
        // had C, the fault would end in "Copy: C as Cut".
        const QChar letter = platform::mnemonicOf(item->text());
        if (letter.isNull())
            faults.append(path + QStringLiteral(" > ") + title + QStringLiteral(": no letter"));
        else if (letters.contains(letter))
            faults.append(path + QStringLiteral(" > ") + title + QStringLiteral(": ") + letter + QStringLiteral(" as ")
                + letters.value(letter));
        else
            letters.insert(letter, title);
    }
    // A submenu may be empty here (no application opens a file type).
    if (items == 0 && depth == 0)
        faults.append(path + QStringLiteral(": no items"));
    // Submenus are opened in a second pass, after this menu's own letters are complete and while
    // it is still showing. A disabled submenu is not opened, though its title was checked above.
    for (QAction* item : menu->actions()) {
        if (item->menu() && item->isVisible() && item->isEnabled())
            checkLetters(item->menu(), path + QStringLiteral(" > ") + platform::titleAsShown(item->text()), faults,
                shown, depth + 1);
    }
    menu->hide();
}

// Adds a visible owner widget to the timeline fixture, to serve as the parent of the menus under
// test.
class ContextMenuMnemonicsTest : public TimelineFixture {
protected:
    void SetUp() override
    {
        TimelineFixture::SetUp();
        owner = std::make_unique<QWidget>();
        owner->resize(300, 300);
        owner->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
    }
    void TearDown() override
    {
        // The owner goes first, together with any menu a failed test left under it. Pending
        // deleteLater calls are then carried out while the fixture's entries and journals still
        // exist.
        owner.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TimelineFixture::TearDown();
    }
    std::unique_ptr<QWidget> owner;
};

TEST_F(ContextMenuMnemonicsTest, every_item_of_each_context_menu_has_a_letter_of_its_own)
{
    QMEntry* live = entries.value(QStringLiteral("MAR15"));
    QMEntry* trashed = entries.value(QStringLiteral("JAN10"));
    ASSERT_TRUE(live && trashed);
    // Moving the entry to the trash journal is what makes it the trashed case; the other entry
    // stays in its own journal.
    trashed->setJournal(QMJournal::trashJournalInContext(context()));
    save();

    QMXEntryEditorView editor;
    editor.resize(400, 300);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));

    // Each row holds a function rather than a menu, so that a menu is created only when its turn
    // comes. The expected titles are paths below the menu, so "Edit > Favorite" stands for an item
    // in the Edit submenu.
    const struct {
        const char* name;
        std::function<QMenu*()> make;
        // Titles that must still read as they did before the letters.
        QStringList reads;
    } menus[] = {
        { "timeline row", [&]() -> QMenu* { return QMXMakeEntryContextMenu(live, { live }, owner.get()); },
            { QStringLiteral("Edit"), QStringLiteral("Trash"), QStringLiteral("Edit > Favorite") } },
        { "trashed row", [&]() -> QMenu* { return QMXMakeEntryContextMenu(trashed, { trashed }, owner.get()); },
            { QStringLiteral("Restore"), QStringLiteral("Delete Permanently") } },
        { "one journal", [&]() -> QMenu* { return new QMXContextualJournalMenu({ work }, owner.get()); },
            { QStringLiteral("New Entry"), QStringLiteral("Journal Settings") } },
        { "all journals",
            [&]() -> QMenu* {
                // Kept in a local variable because both iterators must come from the same list.
                const QList<QMJournal*> all = QMJournal::allVisibleJournals(context());
                return new QMXContextualJournalMenu(QSet<QMJournal*>(all.begin(), all.end()), owner.get());
            },
            { QStringLiteral("Open in New Window") } },
        { "calendar day",
            [&]() -> QMenu* {
                return new QMXCalendarDayContextualMenu(QDate(2024, 3, 15), nullptr, nullptr, filter, owner.get());
            },
            { QStringLiteral("Create New Entry") } },
        { "tag chip",
            [&]() -> QMenu* {
                auto* menu = new QMXRoundedTagsPopupMenu(owner.get());
                // Empty handlers are enough, since the test opens the menu but triggers none of
                // its items.
                menu->deleteTagHandler = [](QMXRoundedTagsPopupMenu*) {};
                menu->addTagToFilterHandler = [](QMXRoundedTagsPopupMenu*) {};
                return menu;
            },
            { QStringLiteral("Remove Tag"), QStringLiteral("Add Tag To Filter") } },
        { "editor", [&]() -> QMenu* { return editor.textView()->menuForEvent(QPoint(5, 5)); },
            { QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("Paste"), QStringLiteral("Link"),
                QStringLiteral("Format > Bold") } },
    };
    for (const auto& c : menus) {
        QMenu* menu = c.make();
        ASSERT_TRUE(menu) << c.name;
        QStringList faults;
        QStringList shown;
        // The row's name starts the path, so a submenu item is recorded as "timeline row > Edit >
        // Favorite", the form that the check of the expected titles builds again.
        checkLetters(menu, QString::fromLatin1(c.name), faults, shown);
        // Faults are collected over the whole menu tree and reported together, so one run shows
        // every bad letter rather than the first one.
        EXPECT_TRUE(faults.isEmpty()) << c.name << ":\n" << faults.join(u'\n').toStdString();
        for (const QString& title : c.reads)
            EXPECT_TRUE(shown.contains(QString::fromLatin1(c.name) + QStringLiteral(" > ") + title))
                << c.name << " has no item reading " << title.toStdString() << ":\n"
                << shown.join(u'\n').toStdString();
        // Each menu is deleted before the next is made, so only one exists at a time and none is
        // left for the owner to delete.
        delete menu;
    }
}

} // namespace
