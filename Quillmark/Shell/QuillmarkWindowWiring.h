#pragma once
// Connects the journal window to the application at start: the window
// manager's journal-window factory makes QuillmarkJournalWindows, the
// journal windows reach the manager through JournalWindowManaging, the
// sidebar's journal rows get the journal context menu, and the sign-in
// window opens from wherever the kit asks for it.
//
// Main thread only.

class QMXWindowManager;

class QuillmarkWindowWiring {
public:
    static void install(QMXWindowManager& manager);
    // The process-wide openers alone (part of install).
    static void installWindowOpeners();
};
