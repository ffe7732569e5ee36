#pragma once
// The "Members" page of a shared journal's settings: who takes part
// (name, role, profile colour, member since, entries written and reactions
// given), for the
// owner the users waiting to join with Approve and Decline, and for anyone
// else "Leave Journal…".
//
// It works in the store's main context, not in the settings sheet's own:
// an answer to a requester and leaving take effect at once, whatever the
// sheet's Cancel does later. Approve and Decline mark the requester as
// processing (it leaves the list) and queue the answer for the
// sync-request processor; approving stays off while the journal is full.
// The lists follow the main context's changes.
//
// Main thread only.

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QWidget>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTreeWidget;
class QMJournal;
class QMSharedJournalInfo;

namespace platform {
class ManagedObjectContext;
}

class QMXJournalMembersView : public QWidget {
    Q_OBJECT
public:
    // Leaves `journal` (of the main context) and reports the server's
    // refusal, if any, on the main queue.
    using LeaveJournal = std::function<void(QMJournal& journal, std::function<void(std::optional<QMError>)> done)>;

    // Columns of participantsList().
    enum ParticipantColumn { NameColumn = 0, RoleColumn, MemberSinceColumn, EntriesColumn, ReactionsColumn };

    // `journal` must be a shared journal of `mainContext`, which outlives
    // the view. The page has no title of its own: its tab names it.
    QMXJournalMembersView(
        QMJournal& journal, platform::ManagedObjectContext& mainContext, LeaveJournal leave, QWidget* parent = nullptr);
    ~QMXJournalMembersView() override;

    // Fills the lists from the store again.
    void reload();

    // Actions on the selected requester.
    void approveSelected();
    void declineSelected();
    // Asks for confirmation over the window, then leaves.
    void clickedLeave();

    QTreeWidget* participantsList() const { return m_participants; }
    QTreeWidget* requestsList() const { return m_requests; }
    QPushButton* approveButton() const { return m_approveButton; }
    QPushButton* declineButton() const { return m_declineButton; }
    QLabel* fullNote() const { return m_fullNote; }
    QPushButton* leaveButton() const { return m_leaveButton; }
    QLabel* errorLabel() const { return m_errorLabel; }

signals:
    // The server let the user go and the journal left the store.
    void journalLeft();

private:
    // The page's parts, made in Tab order.
    void makeParticipantsList();
    void makeRequestsList();
    void makeRequestButtons();
    void makeNotesAndLeaveButton();
    void layOutAndOrderTabs();
    void observeChanges();
    QMJournal* journal() const;
    void fillParticipants(QMSharedJournalInfo& info);
    void fillRequests(QMJournal& journal, bool owner);
    void updateRequestButtons();
    void answerSelected(bool approve);
    void leaveConfirmed();
    void showError(const QString& text);

    platform::ManagedObjectContext& m_context;
    platform::ManagedObjectID m_journalID;
    LeaveJournal m_leave;
    platform::ObserverToken m_changes;
    bool m_reloadQueued = false;
    bool m_leaving = false;

    QTreeWidget* m_participants = nullptr;
    QLabel* m_requestsTitle = nullptr;
    QTreeWidget* m_requests = nullptr;
    QPushButton* m_approveButton = nullptr;
    QPushButton* m_declineButton = nullptr;
    QLabel* m_fullNote = nullptr;
    QPushButton* m_leaveButton = nullptr;
    QLabel* m_errorLabel = nullptr;
};
