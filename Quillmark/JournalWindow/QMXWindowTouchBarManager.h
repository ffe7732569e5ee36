#pragma once
// The bar a journal window shows in its command strip: New Entry, Edit or
// Done while one entry is selected, the items of the responders inside the
// window, the journal switcher (All Entries, each named journal, Trash) and
// the work-pane switcher.
// It never changes a bar it made: whenever what the bar shows changes (the
// journals, the shown journals, a photo, "ReloadTouchBar") it drops the root
// view controller's bar, which asks for a fresh one.
//
// Main thread only.

#include "platform/foundation/Notifications/ObserverToken.h"

#include <QPointer>
#include <QString>

#include <memory>

class JournalWindowRootViewController;
class QMJournal;

namespace platform {
class ManagedObjectContext;
class TouchBar;
}

inline const QString QMXReloadTouchBarNotification = QStringLiteral("ReloadTouchBar");

class QMXWindowTouchBarManager {
public:
    QMXWindowTouchBarManager(platform::ManagedObjectContext* context, JournalWindowRootViewController* rootController);
    ~QMXWindowTouchBarManager();
    QMXWindowTouchBarManager(const QMXWindowTouchBarManager&) = delete;
    QMXWindowTouchBarManager& operator=(const QMXWindowTouchBarManager&) = delete;

    // Null when the window is gone or has no work-pane host yet.
    std::shared_ptr<platform::TouchBar> makeTouchBar();

    // The journal button's choice: that journal, or all entries for null.
    void switchToJournal(QMJournal* journal);

    // The switcher's short label: the first characters of the name's first
    // two words ("MP" for "Morning Pages"), "J" when nothing is left.
    static QString journalInitials(const QString& name);

private:
    void dropBar();
    std::shared_ptr<platform::TouchBar> makeJournalPopoverBar();

    platform::ManagedObjectContext* m_context;
    QPointer<JournalWindowRootViewController> m_root;
    std::weak_ptr<platform::TouchBar> m_touchBar;
    platform::ObserverToken m_journalObserver;
    platform::ObserverToken m_reloadObserver;
    platform::ObserverToken m_criteriaObserver;
};
