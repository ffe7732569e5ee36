#pragma once
// The main menu of every window of the application: File, Edit, Format,
// View, Journal, Window and Help, each item a command of the router, so the menu,
// its shortcut and whoever performs the command agree. The application
// delegate's commands (QMXAppCommands) validate most of them; the standard
// Edit items and the Format items go to whatever has the focus (the entry
// editor, a text field), which validates them.
//
// Each time the File menu opens, its two new-entry items swap titles and
// commands as the "open entries in a new window" preference says (their
// shortcuts stay), the template submenu is rebuilt from the user's
// templates, and the Import and Export submenus are usable only while the
// application is unlocked. Each time the View menu opens, the sidebar item
// reads "Show Journals" or "Hide Journals". The journal lists (the Journal
// menu's journals, File > New Entry In Journal) and the Window menu's open
// journal windows are refilled each time their menu opens. Print and Print
// Preview act on the entries selected in the journal window or shown in an
// entry's window.
//
// The Import and Export submenus start empty; their builders fill each
// one as it is made (and the ones already made when a builder is set).
//
// Main thread only.

#include <functional>

class QMenu;
class QMenuBar;

class QMXMainMenu {
public:
    using SubmenuBuilder = std::function<void(QMenu* submenu)>;

    // Fills the window's menu bar and keeps its items validated.
    static void populate(QMenuBar* menuBar);

    // The File menu's Import and Export submenus of a populated menu bar;
    // null for any other.
    static QMenu* importMenu(const QMenuBar* menuBar);
    static QMenu* exportMenu(const QMenuBar* menuBar);
    static void setImportMenuBuilder(SubmenuBuilder builder);
    static void setExportMenuBuilder(SubmenuBuilder builder);
};
