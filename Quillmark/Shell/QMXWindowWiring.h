#pragma once
// Connects the journal window to the application at start: the window
// manager's journal-window factory makes QMXJournalWindows, the
// journal windows reach the manager through QMXJournalWindowManaging, the
// sidebar's journal rows get the journal context menu, and the sign-in
// window opens from wherever the kit asks for it.
//
// Main thread only.

class QMXWindowManager;

class QMXWindowWiring {
public:
    static void install(QMXWindowManager& manager);
    // The process-wide openers alone (part of install).
    static void installWindowOpeners();
};
