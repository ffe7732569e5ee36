#pragma once
// Stand-in until the application menus and commands: the main menu with the
// commands of the journal window's first slice, each a command of the
// router so that the menu, its shortcut and whoever performs the command
// agree: New Entry, Close, Quit (File), Find (Edit), and Preferences, which
// stays greyed until the preferences window exists.
//
// Main thread only.

class QMenuBar;

class QuillmarkMainMenu {
public:
    // Fills the window's menu bar and keeps its items validated.
    static void populate(QMenuBar* menuBar);
};
