// The Notifications button: the unread count kept up to date from the store, and the popover of the
// list toggled.
#include "Quillmark/Toolbar/QMXNotificationsToolbarItem.h"

#include "Quillmark/Toolbar/QMXNotificationsViewController.h"

#include "QMXKit/Popovers/QMXPopover.h"
#include "QMXKit/Popovers/QMXPopoverAppearance.h"

#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Sharing/QMUserNotification.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QEvent>
#include <QTimer>
#include <QToolButton>

namespace {

// Differs from its base only in asking for the keyboard, so the list's key handling works as soon
// as the popover shows.
class NotificationsPopover final : public QMXPopover {
public:
    using QMXPopover::QMXPopover;
    // The list takes the keyboard: arrows move, Return chooses.
    bool wantsKeyboardFocus() const override { return true; }
};

} // namespace

QMXNotificationsToolbarItem::QMXNotificationsToolbarItem(
    QToolButton* button, platform::ManagedObjectContext& context, QObject* parent)
    : QObject(parent)
    , m_button(button)
    , m_context(context)
{
    if (m_button)
        m_button->installEventFilter(this);
    // The subscription is limited to m_context, so changes in other contexts don't trigger a
    // count. The token is kept in m_changes, and the guarded pointer covers a call that arrives
    // after this object is gone.
    m_changes = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ManagedObjectContextObjectsDidChangeNotification, &m_context, {},
        [self = QPointer<QMXNotificationsToolbarItem>(this)](const platform::Notification&) {
            if (!self || self->m_countQueued)
                return;
            // One count for a burst of changes, once the change is over.
            self->m_countQueued = true;
            // Queued, so a pass that posts ten change notifications before the event loop runs
            // again leads to one count, not ten.
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (!self)
                        return;
                    // Cleared before counting, so a change posted while the count runs can queue
                    // another one.
                    self->m_countQueued = false;
                    self->updateCount();
                },
                Qt::QueuedConnection);
        });
    // The observer reports later changes only, so the button needs this first count for what the
    // store already holds.
    updateCount();
}

QMXNotificationsToolbarItem::~QMXNotificationsToolbarItem() = default;

// Remembers at the press whether that same press closed the list, because m_closedJustNow may be
// reset by the time the click arrives on release. Each press overwrites the answer. The event is
// passed on, so the button still gets its press.
bool QMXNotificationsToolbarItem::eventFilter(QObject* watched, QEvent* event)
{
    // The popover's own watch sees the press first and closes the list.
    if (watched == m_button && event->type() == QEvent::MouseButtonPress)
        m_pressClosedList = m_closedJustNow;
    return QObject::eventFilter(watched, event);
}

void QMXNotificationsToolbarItem::updateCount()
{
    // Stored before the button check, so unreadCount() stays current even once the button is
    // destroyed.
    m_unread = QMUserNotification::unreadNotificationCount(m_context);
    if (!m_button)
        return;
    const QString name = QMMainLocalizedString(
        QStringLiteral("Notifications"), QStringLiteral("Button that shows the shared-journal notifications"));
    // With 3 unread the button reads "3" beside its icon and the tool tip "Notifications (3
    // unread)"; at zero both the number and the space for it go.
    if (m_unread > 0) {
        m_button->setText(QString::number(m_unread));
        m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        const QString unread
            = QMMainLocalizedString(QStringLiteral("%1 unread"), QStringLiteral("How many notifications are unread"))
                  .arg(m_unread);
        m_button->setAccessibleName(name + QStringLiteral(", ") + unread);
        m_button->setToolTip(name + QStringLiteral(" (") + unread + QStringLiteral(")"));
    } else {
        m_button->setText(QString());
        m_button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        m_button->setAccessibleName(name);
        m_button->setToolTip(name);
    }
}

QMXNotificationsViewController* QMXNotificationsToolbarItem::listController() const
{
    return m_popover ? qobject_cast<QMXNotificationsViewController*>(m_popover->contentViewController()) : nullptr;
}

// Builds the popover and its list on the first click and reuses them afterwards. A click whose
// press has just closed the list ends here without showing it again.
void QMXNotificationsToolbarItem::togglePopover()
{
    if (!m_popover) {
        auto* popover = new NotificationsPopover(this);
        popover->setBehavior(platform::Popover::Behavior::Transient);
        QMXSetPopoverDisableVibrancy(popover, true);
        auto* controller = new QMXNotificationsViewController(m_context, popover);
        controller->chosen = [self = QPointer<QMXNotificationsToolbarItem>(this)] {
            if (self && self->m_popover)
                self->m_popover->performClose();
        };
        // The outer showEntry is looked up when an entry is chosen, so it can be set or replaced
        // after the popover is made.
        controller->showEntry = [self = QPointer<QMXNotificationsToolbarItem>(this)](QMEntry* entry) {
            if (self && self->showEntry)
                self->showEntry(entry);
        };
        popover->didCloseBlock = [self = QPointer<QMXNotificationsToolbarItem>(this)](QMXPopover*) {
            if (!self)
                return;
            self->m_closedJustNow = true;
            // The flag lasts until the event loop next runs timers: long enough for the button's
            // filter to see it during the closing press, too short to affect a later click.
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->m_closedJustNow = false;
            });
        };
        popover->setContentViewController(controller);
        m_popover = popover;
    }
    if (m_pressClosedList) {
        m_pressClosedList = false;
        return;
    }
    if (m_popover->isShown()) {
        m_popover->close();
        return;
    }
    if (m_button)
        m_popover->show(QRect(), m_button, platform::Popover::Edge::Bottom);
}
