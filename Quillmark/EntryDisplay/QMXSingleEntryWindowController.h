#pragma once
// An entry in a window of its own: the entry pane with the entry's date and
// time in the toolbar, titled with the first words of the entry's first
// line. Every such window stores its frame under the one name
// "SingleEntryWindowName" (unless told not to), so the next one opens at the
// size the user last gave one. The window closes when its entry is deleted,
// and when an entry that was in the Trash when the window opened is put
// back into a journal; an entry moved into the Trash keeps its window.
//
// Main thread only.

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/EntryDisplay/QMXSingleEntryRootViewController.h"

#include "QMXKit/Locking/QMXLockingWindowController.h"

#include "platform/ui/UiClock.h"

#include <QPointer>
#include <QStringList>

#include <chrono>
#include <memory>

class Debouncer;
class QMAttachment;
class QMEntry;
class QMEntryChangeHandler;
class QMEntryObserver;
class QMXSingleEntryToolbar;

namespace platform {
class ManagedObjectContext;
}

inline constexpr int QMXSingleEntryWindowMinimumWidth = 180;
inline constexpr int QMXSingleEntryWindowMinimumHeight = 220;

class QMXSingleEntryWindowController : public QMXLockingWindowController {
    Q_OBJECT
public:
    // Title updates after a change wait this long; each change restarts it.
    static constexpr std::chrono::milliseconds titleUpdateDelay { 1000 };

    QMXSingleEntryWindowController(QMXAppLockingManager* appLockingManager, QMEntry* entry,
        platform::UiClock& clock = platform::UiClock::system(), QObject* parent = nullptr);
    ~QMXSingleEntryWindowController() override;

    QMEntry* entry() const { return m_entry; }
    platform::ManagedObjectContext* context() const { return m_context; }
    QMXSingleEntryRootViewController* rootViewController() const { return m_rootViewController.data(); }
    QMXSingleEntryToolbar* toolbar() const { return m_toolbar; }
    bool entryWasInTrash() const { return m_entryWasInTrash; }

    bool shouldSaveFrame() const { return m_shouldSaveFrame; }
    void setShouldSaveFrame(bool save) { m_shouldSaveFrame = save; }

    // The entry pane's mode.
    QMXEntryDisplayMode displayMode() const;
    void setDisplayMode(QMXEntryDisplayMode mode);

    void updateWindowTitle();
    // Delays title updates after entry changes (titleUpdateDelay on the main
    // queue, waiting on the window's clock); made on first use.
    Debouncer& saveDebouncer();
    // A new entry in this entry's journal, opened in a window of its own.
    void handleNewEntry();
    // The version history of the entry pane, anchored to `anchor` (the pane
    // itself for none); "handleShowVersions:" is enabled only for an entry
    // that has a history.
    void showVersions(QWidget* anchor);
    // "scrollToAttachment:" (the media grid sends it after a double click
    // opens this window): the pane's editor scrolls to the attachment.
    void scrollToAttachment(QMAttachment* attachment);

protected:
    platform::Window* loadWindow() override;
    void windowWillClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMXEntryDisplayViewController* entryDisplayController() const;
    void observeEntry();
    void entryWasChanged();
    void entryWasDeleted();
    void saveFrameIfNeeded();

    QMEntry* m_entry;
    platform::ManagedObjectContext* m_context;
    platform::UiClock& m_clock;
    QPointer<QMXSingleEntryRootViewController> m_rootViewController;
    QMXSingleEntryToolbar* m_toolbar = nullptr;
    bool m_shouldSaveFrame = true;
    bool m_entryWasInTrash = false;
    std::shared_ptr<QMEntryChangeHandler> m_changeHandler;
    std::unique_ptr<QMEntryObserver> m_entryObserver;
    std::shared_ptr<Debouncer> m_saveDebouncer;
};
