#pragma once
// Connects the journal window to the application at start: the window
// manager's journal-window factory makes QuillmarkJournalWindows, and the
// journal windows reach the manager through JournalWindowManaging.
//
// Main thread only.

class QMXWindowManager;

class QuillmarkWindowWiring {
public:
    static void install(QMXWindowManager& manager);
};
