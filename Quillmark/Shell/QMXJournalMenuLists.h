#pragma once
// The journal and window lists of the main menu, refilled each time their
// menu opens: the journals (choosing one shows its window), the journals of
// the File menu's "New Entry In Journal" (choosing one writes a new entry
// there in a window of its own), and the open journal windows (choosing
// one brings it forward; the key window's item is checked). Journal items
// carry the tag 1000 and window items 1001, so a refill replaces only its
// own items.
//
// Main thread only.

class QAction;
class QMenu;
class QMEntry;
class QMJournal;
class QMXWindowManager;

namespace platform {
class ManagedObjectContext;
}

class QMXJournalMenuLists {
public:
    // False when no journal was placed (no store yet, or none visible).
    static bool placeJournalItemsInMenu(
        QMenu* menu, QAction* afterItem, platform::ManagedObjectContext* context, QMXWindowManager& manager);
    static bool placeJournalsInMenu(
        QMenu* menu, QAction* afterItem, platform::ManagedObjectContext* context, QMXWindowManager& manager);
    // False when no journal window is open.
    static bool placeJournalWindowsInMenu(QMenu* menu, QAction* afterItem, QMXWindowManager& manager);

    // What the items do.
    static void openJournal(QMJournal* journal, QMXWindowManager& manager);
    static QMEntry* openEntryInJournal(
        QMJournal* journal, platform::ManagedObjectContext& context, QMXWindowManager& manager);
};
