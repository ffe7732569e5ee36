#pragma once
// Which commands may change an entry's body: each menu item or control that
// edits the text, its formatting or its media says so where it is made. For
// the command walk, the program can write down what every menu item it shows
// (by its path of titles, as a screen reader reads them) and every marked
// control declares; writing that table changes nothing else.
//
// Main thread only.

#include "platform_ui_export.h"

#include <QString>

class QObject;

namespace platform {

// Marks a QAction (a menu item, a toolbar's action) or a control as one that
// edits an entry's body; returns it for chaining.
template <typename Command> Command* editingEntryBody(Command* command);
PLATFORM_UI_EXPORT void markEditsEntryBody(QObject* command);
PLATFORM_UI_EXPORT bool editsEntryBody(const QObject* command);

// The environment variable naming the file the table is written to.
PLATFORM_UI_EXPORT extern const char* const commandTableVariable;
// Starts writing the table when the environment names a file (call once the
// application exists); does nothing otherwise.
PLATFORM_UI_EXPORT void writeCommandTableWhenAsked();
// Starts writing the table to `path`: a line "menu<TAB>path<TAB>0|1" for each
// item of a menu when it shows (its path's titles joined by " ▸ "), and
// "control<TAB>name<TAB>1" for each marked control when it shows. Each line
// is written once.
PLATFORM_UI_EXPORT void writeCommandTable(const QString& path);

template <typename Command> Command* editingEntryBody(Command* command)
{
    markEditsEntryBody(command);
    return command;
}

} // namespace platform
