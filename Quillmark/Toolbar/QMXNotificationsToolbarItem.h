#pragma once
// The journal window's Notifications button (the toolbar makes the button
// and sends its clicks to togglePopover): it shows how many of the
// user's notifications are unread (kept up to date as the store changes)
// and toggles the popover with their list. A notification chosen there
// that names an entry shows it through showEntry.
//
// Main thread only; the context is the window's main-queue context.

#include "platform/foundation/Notifications/ObserverToken.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QMEntry;
class QMXNotificationsViewController;
class QMXPopover;
class QToolButton;
namespace platform {
class ManagedObjectContext;
}

class QMXNotificationsToolbarItem : public QObject {
    Q_OBJECT
public:
    QMXNotificationsToolbarItem(
        QToolButton* button, platform::ManagedObjectContext& context, QObject* parent = nullptr);
    ~QMXNotificationsToolbarItem() override;

    std::function<void(QMEntry*)> showEntry;

    // Opens the list under the button, or closes it when it is open.
    void togglePopover();
    QMXPopover* popover() const { return m_popover.data(); }
    QMXNotificationsViewController* listController() const;
    // The unread count as the button shows it.
    qint64 unreadCount() const { return m_unread; }
    // Counts again now (changes of the store do it by themselves).
    void updateCount();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QToolButton> m_button;
    platform::ManagedObjectContext& m_context;
    platform::ObserverToken m_changes;
    QPointer<QMXPopover> m_popover;
    qint64 m_unread = 0;
    bool m_countQueued = false;
    // The open list closes on the press of a click on the button; that
    // click must not open it again.
    bool m_closedJustNow = false;
    bool m_pressClosedList = false;
};
