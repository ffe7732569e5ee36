// The one table of the program's non-standard keyboard shortcuts: menu commands by selector and
// window keys.
#include "Quillmark/Shell/QMXKeyboardShortcuts.h"

#include "core/foundation/Localization/QMLocalizedString.h"

namespace {

QString windowKey(const char* title)
{
    return QMMainLocalizedString(
        QString::fromLatin1(title), QStringLiteral("Keyboard Shortcuts window: what a key does"));
}

} // namespace

const QList<QMXKeyboardShortcut>& QMXKeyboardShortcutTable()
{
    static const QList<QMXKeyboardShortcut> table {
        // File
        { QStringLiteral("handleNewEntryInNewWindow:"), {}, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N) },
        // Edit (Qt has no standard Preferences key on Linux)
        { QStringLiteral("showPreferences:"), {}, QKeySequence(Qt::CTRL | Qt::Key_Comma) },
        { QStringLiteral("toggleEditingEntry:"), {}, QKeySequence(Qt::CTRL | Qt::Key_Return) },
        // Format (the editor's)
        { QStringLiteral("doHighlight:"), {}, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H) },
        { QStringLiteral("doCodeSpan:"), {}, QKeySequence(Qt::CTRL | Qt::Key_E) },
        { QStringLiteral("doHeader1:"), {}, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1) },
        { QStringLiteral("doHeader2:"), {}, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_2) },
        { QStringLiteral("doHeader3:"), {}, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_3) },
        { QStringLiteral("doHeader4:"), {}, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_4) },
        { QStringLiteral("doHeader5:"), {}, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_5) },
        { QStringLiteral("doHeader6:"), {}, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_6) },
        { QStringLiteral("doList:"), {}, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_8) },
        { QStringLiteral("doNumberedList:"), {}, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_7) },
        { QStringLiteral("doTask:"), {}, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_9) },
        { QStringLiteral("doCodeBlock:"), {}, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C) },
        { QStringLiteral("doIndent:"), {}, QKeySequence(Qt::CTRL | Qt::Key_BracketRight) },
        { QStringLiteral("doOutdent:"), {}, QKeySequence(Qt::CTRL | Qt::Key_BracketLeft) },
        { QStringLiteral("removeFormatting:"), {}, QKeySequence(Qt::CTRL | Qt::Key_Backslash) },
        // View
        { QStringLiteral("toggleSidebar:"), {}, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S) },
        { QStringLiteral("defaultFontSize:"), {}, QKeySequence(Qt::CTRL | Qt::Key_0) },
        // Journal
        { QStringLiteral("showMainWindow:"), {}, QKeySequence(Qt::CTRL | Qt::Key_1) },
        { QStringLiteral("sync:"), {}, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R) },
        { QStringLiteral("lockJournal:"), {}, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L) },
        // The windows' own keys.
        { {}, windowKey("Next area (sidebar, toolbar, list, entry)"), QKeySequence(Qt::Key_F6) },
        { {}, windowKey("Previous area"), QKeySequence(Qt::SHIFT | Qt::Key_F6) },
        { {}, windowKey("Next control"), QKeySequence(Qt::Key_Tab) },
        { {}, windowKey("Previous control"), QKeySequence(Qt::SHIFT | Qt::Key_Tab) },
        // Tab indents in the entry's text; these leave it.
        { {}, windowKey("Next control from the entry's text, where Tab indents"),
            QKeySequence(Qt::CTRL | Qt::Key_Tab) },
        { {}, windowKey("Previous control from the entry's text"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab) },
        { {}, windowKey("Previous row of a list"), QKeySequence(Qt::Key_Up) },
        { {}, windowKey("Next row of a list (the first when none is selected)"), QKeySequence(Qt::Key_Down) },
        { {}, windowKey("First row of a list"), QKeySequence(Qt::Key_Home) },
        { {}, windowKey("Last row of a list"), QKeySequence(Qt::Key_End) },
        { {}, windowKey("Open the selected entry or day"), QKeySequence(Qt::Key_Return) },
        { {}, windowKey("Move the selected entries to the Trash"), QKeySequence(Qt::Key_Delete) },
        { {}, windowKey("Next day of the calendar, next photo (the other arrows likewise)"),
            QKeySequence(Qt::Key_Right) },
        { {}, windowKey("Next pane of Preferences (also Ctrl+Tab)"), QKeySequence(Qt::CTRL | Qt::Key_PageDown) },
        { {}, windowKey("Previous pane of Preferences (also Ctrl+Shift+Tab)"),
            QKeySequence(Qt::CTRL | Qt::Key_PageUp) },
        { {}, windowKey("Close a popover, a menu, a dialog or Preferences (Preferences also Ctrl+W)"),
            QKeySequence(Qt::Key_Escape) },
        { {}, windowKey("Menu of the focused item"), QKeySequence(Qt::SHIFT | Qt::Key_F10) },
        { {}, windowKey("Menu of the focused item"), QKeySequence(Qt::Key_Menu) },
    };
    return table;
}

QKeySequence QMXShortcutFor(const QString& selector)
{
    for (const QMXKeyboardShortcut& shortcut : QMXKeyboardShortcutTable()) {
        if (!selector.isEmpty() && shortcut.selector == selector)
            return shortcut.keys;
    }
    return {};
}
