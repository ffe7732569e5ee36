// The keyboard shortcuts: the table's keys are unique and none of them is a
// standard key (that one would be used instead); every shortcut of the main
// menu is either a standard key or the table's key for its command, and no
// two items share one; the Keyboard Shortcuts window lists the menus' items
// and the windows' own keys in the desktop's notation.

#include "Quillmark/Shell/QMXKeyboardShortcuts.h"
#include "Quillmark/Shell/QMXKeyboardShortcutsWindow.h"
#include "Quillmark/Shell/QMXMainMenu.h"

#include "platform/ui/CommandRouter.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMetaEnum>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Collects what each standard key is bound to on the running platform. One standard key may have
// several bindings or none, so the list's length differs from the enum's and its content depends
// on the desktop.
QList<QKeySequence> standardBindings()
{
    QList<QKeySequence> bindings;
    const QMetaEnum keys = QMetaEnum::fromType<QKeySequence::StandardKey>();
    for (int i = 0; i < keys.keyCount(); ++i)
        bindings.append(QKeySequence::keyBindings(QKeySequence::StandardKey(keys.value(i))));
    return bindings;
}

// Walks the menu depth first and appends its items in menu order. An action that opens a submenu
// is replaced by that submenu's items, and separators are dropped. The actions still belong to
// their menus, so the list is valid only as long as those are.
void collect(const QMenu* menu, QList<QAction*>& items)
{
    for (QAction* action : menu->actions()) {
        if (action->menu())
            collect(action->menu(), items);
        else if (!action->isSeparator())
            items.append(action);
    }
}

} // namespace

TEST(QMXKeyboardShortcuts, the_table_keys_are_unique_and_none_is_a_standard_key)
{
    const QList<QKeySequence> standard = standardBindings();
    ASSERT_FALSE(standard.isEmpty());
    QList<QKeySequence> seen;
    for (const QMXKeyboardShortcut& shortcut : QMXKeyboardShortcutTable()) {
        // Names the row in failure messages. Rows for a window's own keys have no selector and go
        // by their title.
        const std::string name = (shortcut.selector.isEmpty() ? shortcut.title : shortcut.selector).toStdString();
        EXPECT_FALSE(shortcut.keys.isEmpty()) << name;
        EXPECT_FALSE(seen.contains(shortcut.keys)) << name << " shares its keys";
        seen.append(shortcut.keys);
        // Only rows with a selector are held against the standard keys. A row without one is a
        // window's own key and needs a title instead, as nothing else describes it.
        if (!shortcut.selector.isEmpty())
            EXPECT_FALSE(standard.contains(shortcut.keys)) << name << " has a standard key";
        else
            EXPECT_FALSE(shortcut.title.isEmpty()) << "a window's key says what it does";
    }
    EXPECT_EQ(QMXShortcutFor(QStringLiteral("sync:")), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    EXPECT_TRUE(QMXShortcutFor(QStringLiteral("noSuchCommand:")).isEmpty());
    // The table has rows whose selector is empty, so a plain comparison would match one of them.
    // An empty selector must find nothing.
    EXPECT_TRUE(QMXShortcutFor(QString()).isEmpty()) << "windows' keys are no command's";
}

TEST(QMXKeyboardShortcuts, every_menu_shortcut_is_standard_or_from_the_table_and_none_is_shared)
{
    QMenuBar bar;
    QMXMainMenu::populate(&bar);
    QList<QAction*> items;
    for (QAction* menuAction : bar.actions()) {
        if (menuAction->menu())
            collect(menuAction->menu(), items);
    }
    const QList<QKeySequence> standard = standardBindings();
    // Maps a key's portable text to the selector that first used it, so that a clash can name both
    // commands.
    QMap<QString, QString> owners;
    int withKeys = 0;
    for (QAction* item : items) {
        const QString selector = platform::CommandRouter::selectorOf(item);
        // Reads all shortcuts of an item and not just the first, since a standard key can bring
        // several bindings and any of them may clash.
        for (const QKeySequence& keys : item->shortcuts()) {
            ++withKeys;
            const QString text = keys.toString(QKeySequence::PortableText);
            EXPECT_TRUE(standard.contains(keys) || QMXShortcutFor(selector) == keys)
                << selector.toStdString() << " " << text.toStdString() << " is neither standard nor in the table";
            EXPECT_FALSE(owners.contains(text)) << text.toStdString() << " on " << selector.toStdString() << " and "
                                                << owners.value(text).toStdString();
            owners.insert(text, selector);
        }
    }
    // Without this floor the test would pass on a menu with no shortcuts, as the checks in the
    // loop would never run.
    EXPECT_GE(withKeys, 10);
    for (const QMXKeyboardShortcut& shortcut : QMXKeyboardShortcutTable()) {
        if (shortcut.selector.isEmpty()) {
            // A window's own key must stay clear of the menus, or one key press would have two
            // meanings in that window.
            EXPECT_FALSE(owners.contains(shortcut.keys.toString(QKeySequence::PortableText)))
                << shortcut.title.toStdString() << " is also a menu item's key";
        }
    }
}

TEST(QMXKeyboardShortcuts, the_window_lists_menu_items_and_window_keys_under_their_groups)
{
    QMenuBar bar;
    QMXMainMenu::populate(&bar);
    // The window is given the populated bar, which is declared first and therefore outlives it.
    QMXKeyboardShortcutsWindow window(&bar);
    QMap<QString, QStringList> rows;
    for (int group = 0; group < window.list()->topLevelItemCount(); ++group) {
        const QTreeWidgetItem* item = window.list()->topLevelItem(group);
        // Joins the two columns into one text per row, title then keys, as in "Next area (sidebar,
        // toolbar, list, entry)=F6", and files it under the group's name.
        for (int row = 0; row < item->childCount(); ++row)
            rows[item->text(0)].append(item->child(row)->text(0) + QLatin1Char('=') + item->child(row)->text(1));
    }
    // The desktop's own full-screen keys, F11 where its theme names none.
    QStringList fullScreenTexts;
    for (const QKeySequence& keys : QKeySequence::keyBindings(QKeySequence::FullScreen))
        fullScreenTexts.append(keys.toString(QKeySequence::NativeText));
    // Several bindings are joined with a comma and a space, the form the row is expected to have.
    // With no binding at all the expectation is F11 alone.
    const QString fullScreenKeys
        = fullScreenTexts.isEmpty() ? QStringLiteral("F11") : fullScreenTexts.join(QStringLiteral(", "));
    ASSERT_TRUE(fullScreenKeys.contains(QStringLiteral("F11")));
    struct Case {
        const char* group;
        QString row;
    };
    const Case cases[] = {
        { "Journal",
            QStringLiteral("Sync Now=")
                + QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R).toString(QKeySequence::NativeText) },
        { "Edit", QStringLiteral("Find…=") + QKeySequence(QKeySequence::Find).toString(QKeySequence::NativeText) },
        { "File", QStringLiteral("New Entry=") + QKeySequence(QKeySequence::New).toString(QKeySequence::NativeText) },
        { "Windows", QStringLiteral("Next area (sidebar, toolbar, list, entry)=F6") },
        { "Windows",
            QStringLiteral("Next control from the entry's text, where Tab indents=")
                + QKeySequence(Qt::CTRL | Qt::Key_Tab).toString(QKeySequence::NativeText) },
        { "Windows",
            QStringLiteral("Previous control from the entry's text=")
                + QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab).toString(QKeySequence::NativeText) },
        { "View", QStringLiteral("Full Screen=") + fullScreenKeys },
        { "File", QStringLiteral("Close=") + QKeySequence(QKeySequence::Close).toString(QKeySequence::NativeText) },
    };
    // Looks for each row anywhere in its group, so further rows and their order do not matter. A
    // missing group yields an empty list and fails with its name in the message.
    for (const Case& c : cases)
        EXPECT_TRUE(rows.value(QString::fromLatin1(c.group)).contains(c.row))
            << c.group << ": " << rows.value(QString::fromLatin1(c.group)).join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(rows.contains(QStringLiteral("&File"))) << "group names without their mnemonic";
    for (const QStringList& list : rows) {
        for (const QString& row : list)
            EXPECT_FALSE(row.endsWith(QLatin1Char('='))) << row.toStdString() << " lists no keys";
    }
}
