#pragma once
// The comments of an entry of a shared journal, as the entry pane's
// Comments window shows them: each stored comment (oldest first) with its
// author in the author's participant colour, its date, its text and the
// counts of its reactions, a Like toggle, a menu of every reaction and,
// where the user may, Delete
// (after a confirmation); under them a field and "Post" to write a comment,
// the user's own reaction on the entry, and the switch for notifications
// about new comments. Every action goes through the entry comment
// controller (comments) or the reactions controller (the entry), which
// change the store at once and queue the change for the server; the list
// follows the store.
//
// refreshFromServer brings the server's comments of the entry into the
// store off the main thread when someone is signed in; the list follows
// when they arrive.
//
// Main thread only; the entry's context must be a main-queue context.

#include "core/sync/Sync/Sharing/EntryCommentController.h"
#include "core/sync/WebClient/QMWebSession.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/foundation/Notifications/ObserverToken.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QMEntry;
class QMEntryComment;
class QMSyncEncrypting;

class QMXEntryCommentsView : public QWidget {
    Q_OBJECT
public:
    // Where the server's comments come from and how they are opened.
    struct Server {
        QMWebSession session;
        std::shared_ptr<QMSyncEncrypting> crypto;
    };
    // None when nobody is signed in.
    using ServerProvider = std::function<std::optional<Server>()>;
    // The shared net services' session and crypto service.
    static std::optional<Server> sharedServer();

    // Without a provider, sharedServer.
    explicit QMXEntryCommentsView(QMEntry* entry, ServerProvider server = {}, QWidget* parent = nullptr);
    ~QMXEntryCommentsView() override;

    QMEntry* entry() const { return m_entry; }
    // The list and the controls from the store: rows are made for a new
    // set of comments, and refilled in place when the comments are the
    // same (so a click on a row is never lost to a rebuild).
    void reload();
    // Fetches the entry's comments from the server (when signed in) and
    // stores them; serverCommentsStored follows, also when nothing came.
    void refreshFromServer();

    // The rows, oldest comment first (object name "commentRow").
    QList<QWidget*> commentRows() const;
    QLineEdit* commentField() const { return m_field; }
    QPushButton* postButton() const { return m_postButton; }
    QToolButton* entryReactionButton() const { return m_entryReactionButton; }
    QLabel* entryReactionsLabel() const { return m_entryReactionsLabel; }
    QCheckBox* notificationsSwitch() const { return m_notificationsSwitch; }
    // The window the delete confirmation is a sheet on; the view's own
    // window by default.
    void setAlertWindow(QWidget* window) { m_alertWindow = window; }

    // The text of the field as a comment, cleared; nothing for blank text.
    void postComment();

signals:
    void serverCommentsStored();

private:
    // The window's parts, top to bottom.
    void addCommentList(QVBoxLayout* layout);
    void addComposer(QVBoxLayout* layout);
    void addReactionsAndNotifications(QVBoxLayout* layout);
    QMenu* makeReactionMenu(QWidget* button);
    void observeChanges(platform::ManagedObjectContext* context);
    QWidget* makeRow(QMEntryComment* comment);
    // The row's texts, colour and states from its comment.
    void fillRow(QWidget* row, QMEntryComment* comment);
    void changesArrived(const platform::Notification& notification);
    void confirmDelete(QMEntryComment* comment);
    void updateEntryReaction();
    void scheduleReload();
    QString journalID() const;

    QMEntry* m_entry = nullptr;
    ServerProvider m_server;
    std::optional<EntryCommentController> m_controller;
    QVBoxLayout* m_rowsLayout = nullptr;
    QLabel* m_emptyLabel = nullptr;
    QLineEdit* m_field = nullptr;
    QPushButton* m_postButton = nullptr;
    QToolButton* m_entryReactionButton = nullptr;
    QLabel* m_entryReactionsLabel = nullptr;
    QCheckBox* m_notificationsSwitch = nullptr;
    QPointer<QWidget> m_alertWindow;
    platform::ObserverToken m_changes;
    bool m_reloadQueued = false;
    // The comments the rows show, in order.
    QList<QMEntryComment*> m_rowComments;
};
