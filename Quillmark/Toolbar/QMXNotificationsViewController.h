#pragma once
// The list of the user's notifications (the activity of shared journals),
// newest first: each row shows the notification's title and text, who
// acted (name and colour) and how long ago; unread rows are marked. When
// the list appears its notifications count as seen. Choosing a row marks
// that notification read (which tells the server) and, when it names an
// entry this device has, shows the entry in the window.
//
// Main thread only; the context is the window's main-queue context.

#include "platform/ui/ViewController.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

class QLabel;
class QListWidget;
class QStackedLayout;
class QMEntry;
class QMUserNotification;
namespace platform {
class ManagedObjectContext;
}

class QMXNotificationsViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit QMXNotificationsViewController(platform::ManagedObjectContext& context, QObject* parent = nullptr);

    // Shows the entry a chosen notification names.
    std::function<void(QMEntry*)> showEntry;
    // A row was chosen: the host closes the list.
    std::function<void()> chosen;

    // Reads the notifications again.
    void reload();
    // The shown notifications, in row order.
    const QList<QMUserNotification*>& notifications() const { return m_notifications; }
    QListWidget* listWidget() const { return m_list.data(); }
    QLabel* emptyLabel() const { return m_empty.data(); }
    // What choosing the row does (a click, Return or Enter).
    void activateRow(int row);

    QWidget* initialFirstResponder() override;

protected:
    QWidget* loadView() override;
    void viewWillAppear() override;

private:
    QWidget* rowWidget(QMUserNotification* notification, QWidget* parent);

    platform::ManagedObjectContext& m_context;
    QPointer<QListWidget> m_list;
    QPointer<QLabel> m_empty;
    QStackedLayout* m_stack = nullptr;
    QList<QMUserNotification*> m_notifications;
    QStringList m_ids; // by row
    // A double click reports the row twice; it is chosen once.
    int m_rowBeingChosen = -1;
};
