// A shared journal's "Members" page: participants with their details, and pending users to approve
// or decline.
#include "Quillmark/Preferences/QMXJournalMembersView.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Sharing/ParticipantRole.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Sharing/QMPendingParticipant.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/sync/Sync/Requests/QMSyncRequestMetadata.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/Alert.h"

#include <QCollator>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QLocale>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A filled disc of the participant's colour, outlined in the text colour so
// a pale colour still shows on a pale list.
QIcon participantSwatch(const QColor& color, const QWidget& widget)
{
    // The swatch is as high as a line of text. With a side of 16 and a ratio of 2 the pixmap has
    // 32 by 32 real pixels, while painting still counts in 16 by 16 units, because the ratio is
    // set before the painter begins.
    const int side = widget.fontMetrics().height();
    const qreal ratio = widget.devicePixelRatioF();
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, so the corners around the disc have to be cleared.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = widget.palette().color(QPalette::Text);
    outline.setAlphaF(0.35);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(color);
    // The inset leaves room for the outline: with a side of 16 the circle runs from 1.5 to 14.5,
    // and half of the one-unit pen on either side takes it from 1 to 15, inside the pixmap.
    painter.drawEllipse(QRectF(1.5, 1.5, side - 3, side - 3));
    return QIcon(pixmap);
}

// The name a request is both shown and sorted by, so order and text agree. A user name of nothing
// but spaces counts as missing, and the user ID takes its place.
QString requesterName(QMPendingParticipant& requester)
{
    const QString name = requester.userName().trimmed();
    return name.isEmpty() ? requester.userID() : name;
}

// Custom item roles start at Qt::UserRole, so these two do not collide with the text, icon and
// alignment kept on the same items.
const int MemberUserIDRole = Qt::UserRole + 1;
// A request row's identity across reloads: "userID/journalID".
const int RequestIdentityRole = Qt::UserRole + 2;

} // namespace

// Keeps the journal's ID, not the object, since the journal can be deleted while the page is open;
// journal() looks it up again each time. The context is kept by reference and must outlive the
// view. The widgets must exist before layOutAndOrderTabs uses them, and reload comes last because
// it fills, shows and hides them all.
QMXJournalMembersView::QMXJournalMembersView(
    QMJournal& journal, platform::ManagedObjectContext& mainContext, LeaveJournal leave, QWidget* parent)
    : QWidget(parent)
    , m_context(mainContext)
    , m_journalID(journal.objectID())
    , m_leave(std::move(leave))
{
    setObjectName(QStringLiteral("journalMembersView"));
    makeParticipantsList();
    makeRequestsList();
    makeRequestButtons();
    makeNotesAndLeaveButton();
    layOutAndOrderTabs();
    observeChanges();
    reload();
}

void QMXJournalMembersView::makeParticipantsList()
{
    m_participants = new QTreeWidget(this);
    m_participants->setObjectName(QStringLiteral("participantsList"));
    m_participants->setAccessibleName(QMMainLocalizedString(QStringLiteral("Members of the journal"),
        QStringLiteral("Accessible name of the list of a shared journal's members")));
    m_participants->setRootIsDecorated(false);
    // With tab navigation on, Tab would walk through the rows instead of leaving for the next
    // control set in layOutAndOrderTabs.
    m_participants->setTabKeyNavigation(false);
    m_participants->setSelectionMode(QAbstractItemView::SingleSelection);
    // The labels stand in the order of the ParticipantColumn values: fillParticipants writes cells
    // by those values, so a new column has to be added in both places.
    m_participants->setHeaderLabels({
        QMMainLocalizedString(
            QStringLiteral("Name"), QStringLiteral("Column of a shared journal's members: the member's name")),
        QMMainLocalizedString(QStringLiteral("Role"),
            QStringLiteral("Column of a shared journal's members: owner, member or removed member")),
        QMMainLocalizedString(QStringLiteral("Member Since"),
            QStringLiteral("Column of a shared journal's members: the date they joined")),
        QMMainLocalizedString(QStringLiteral("Entries"),
            QStringLiteral("Column of a shared journal's members: how many entries they wrote")),
        QMMainLocalizedString(QStringLiteral("Reactions"),
            QStringLiteral("Column of a shared journal's members: how many reactions they gave to entries")),
    });
    m_participants->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    // Otherwise the last column would stretch too and share the spare width meant for the names.
    m_participants->header()->setStretchLastSection(false);
    m_participants->setMinimumHeight(m_participants->fontMetrics().lineSpacing() * 6);
}

void QMXJournalMembersView::makeRequestsList()
{
    m_requestsTitle = new QLabel(QMMainLocalizedString(QStringLiteral("Waiting to join:"),
                                     QStringLiteral("Label of the list of users who asked to join a shared journal")),
        this);
    m_requests = new QTreeWidget(this);
    m_requests->setObjectName(QStringLiteral("requestsList"));
    m_requests->setAccessibleName(QMMainLocalizedString(QStringLiteral("Requests to join"),
        QStringLiteral("Accessible name of the list of users who asked to join a shared journal")));
    m_requests->setHeaderHidden(true);
    m_requests->setRootIsDecorated(false);
    m_requests->setTabKeyNavigation(false);
    m_requests->setSelectionMode(QAbstractItemView::SingleSelection);
    m_requests->setFixedHeight(m_requests->fontMetrics().lineSpacing() * 4);
    m_requestsTitle->setBuddy(m_requests);
    // Covers the user's own selection changes; reload calls updateRequestButtons itself, since the
    // buttons also depend on how many members there are.
    connect(m_requests, &QTreeWidget::itemSelectionChanged, this, [this] { updateRequestButtons(); });
}

void QMXJournalMembersView::makeRequestButtons()
{
    m_approveButton
        = new QPushButton(QMMainLocalizedString(QStringLiteral("Approve"),
                              QStringLiteral("Button that lets a user who asked to join a shared journal in")),
            this);
    m_approveButton->setObjectName(QStringLiteral("approveButton"));
    m_approveButton->setAccessibleName(QMMainLocalizedString(QStringLiteral("Approve the request to join"),
        QStringLiteral("Accessible name of the Approve button of a shared journal's join requests")));
    // None of this page's buttons may become the dialog's default, or Return could answer a
    // request or leave the journal instead of saving the sheet.
    m_approveButton->setAutoDefault(false);
    connect(m_approveButton, &QPushButton::clicked, this, &QMXJournalMembersView::approveSelected);
    m_declineButton
        = new QPushButton(QMMainLocalizedString(QStringLiteral("Decline"),
                              QStringLiteral("Button that turns down a user who asked to join a shared journal")),
            this);
    m_declineButton->setObjectName(QStringLiteral("declineButton"));
    m_declineButton->setAccessibleName(QMMainLocalizedString(QStringLiteral("Decline the request to join"),
        QStringLiteral("Accessible name of the Decline button of a shared journal's join requests")));
    m_declineButton->setAutoDefault(false);
    connect(m_declineButton, &QPushButton::clicked, this, &QMXJournalMembersView::declineSelected);
}

void QMXJournalMembersView::makeNotesAndLeaveButton()
{
    m_fullNote
        = new QLabel(QMMainLocalizedString(QStringLiteral("This journal has reached its maximum number of members, so "
                                                          "a request can only be approved once a member leaves."),
                         QStringLiteral("Why the Approve button of a shared journal's join requests is off")),
            this);
    m_fullNote->setObjectName(QStringLiteral("fullNote"));
    m_fullNote->setWordWrap(true);
    m_fullNote->setForegroundRole(QPalette::PlaceholderText);

    m_leaveButton = new QPushButton(QMMainLocalizedString(QStringLiteral("Leave Journal…"),
                                        QStringLiteral("Button that leaves a shared journal the user does not own")),
        this);
    m_leaveButton->setObjectName(QStringLiteral("leaveButton"));
    m_leaveButton->setAccessibleName(QMMainLocalizedString(
        QStringLiteral("Leave Journal"), QStringLiteral("Accessible name of the button that leaves a shared journal")));
    m_leaveButton->setAutoDefault(false);
    connect(m_leaveButton, &QPushButton::clicked, this, &QMXJournalMembersView::clickedLeave);

    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("membersErrorLabel"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Hidden until showError fills it, so an empty label takes no space in the layout.
    m_errorLabel->hide();
}

// Places decline to the left of approve, and the leave button on a row of its own. Tab skips
// hidden and disabled controls, so one chain serves both kinds of user: an owner goes through the
// lists and answer buttons, while another member goes from the participants straight to the leave
// button.
void QMXJournalMembersView::layOutAndOrderTabs()
{
    auto* answers = new QHBoxLayout;
    answers->addStretch();
    answers->addWidget(m_declineButton);
    answers->addWidget(m_approveButton);
    auto* leaveRow = new QHBoxLayout;
    leaveRow->addWidget(m_leaveButton);
    leaveRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_participants);
    layout->addWidget(m_requestsTitle);
    layout->addWidget(m_requests);
    layout->addLayout(answers);
    layout->addWidget(m_fullNote);
    layout->addLayout(leaveRow);
    layout->addWidget(m_errorLabel);

    // Tab follows the page as it reads: the lists, then the buttons from left to right.
    setTabOrder(m_participants, m_requests);
    // Each call links one pair, and the pairs have to be given in sequence. Without them Tab would
    // follow creation order, in which approve comes before decline.
    setTabOrder(m_requests, m_declineButton);
    setTabOrder(m_declineButton, m_approveButton);
    setTabOrder(m_approveButton, m_leaveButton);
}

void QMXJournalMembersView::observeChanges()
{
    // Sync merges, our own answers and other windows' saves all reach the
    // main context; one reload per burst.
    m_changes = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ManagedObjectContextObjectsDidChangeNotification, &m_context, {},
        [this](const platform::Notification&) {
            // The first change of a burst queues a reload for the next pass of the event loop and
            // later ones return here: three changes in a row give one reload. Waiting also means
            // the lists are not rebuilt in the middle of a change notification.
            if (m_reloadQueued)
                return;
            m_reloadQueued = true;
            // The view is the timer's context object, so a reload still queued when the view is
            // destroyed does not run.
            QTimer::singleShot(0, this, [this] {
                // Cleared before reloading, so that a change arriving during the reload queues
                // another one instead of being lost.
                m_reloadQueued = false;
                reload();
            });
        });
}

QMXJournalMembersView::~QMXJournalMembersView() = default;

// Returns the journal as the main context has it now, or null when the lookup fails, the object is
// of another class or it is marked deleted. Callers must test for null on each use and should not
// keep the pointer across a return to the event loop.
QMJournal* QMXJournalMembersView::journal() const
{
    QMResult<platform::ManagedObject*> found = m_context.existingObjectWithID(m_journalID);
    auto* journal = found ? dynamic_cast<QMJournal*>(*found) : nullptr;
    return journal && !journal->isDeleted() ? journal : nullptr;
}

// Rebuilds the whole page from the store. It depends on nothing shown before except the current
// request, which fillRequests carries over, so it can run at any time and repeatedly.
void QMXJournalMembersView::reload()
{
    QMJournal* shown = journal();
    QMSharedJournalInfo* info = shown ? shown->sharedJournalInfo() : nullptr;
    // The journal is gone or no longer shared: the page is emptied and switched off as a whole. A
    // later reload that finds the sharing details switches it on again.
    if (!info) {
        m_participants->clear();
        m_requests->clear();
        setEnabled(false);
        return;
    }
    // Enabling the page does not enable a child that was disabled on its own, so the leave button
    // stays off while a leave request is running.
    setEnabled(true);
    const bool owner = info->currentUserIsOwner();
    fillParticipants(*info);
    fillRequests(*shown, owner);
    // Only an owner can answer requests, and only someone who is not the owner can leave, so the
    // two sets of controls exclude each other.
    m_requestsTitle->setVisible(owner);
    m_requests->setVisible(owner);
    m_approveButton->setVisible(owner);
    m_declineButton->setVisible(owner);
    m_fullNote->setVisible(owner && info->hasReachedMaximumParticipants());
    m_leaveButton->setVisible(!owner);
    updateRequestButtons();
}

void QMXJournalMembersView::fillParticipants(QMSharedJournalInfo& info)
{
    QList<QMParticipant*> participants = info.allParticipants();
    // The set has no order: the owner first, then by name as the user's
    // language sorts.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(participants.begin(), participants.end(), [&collator](QMParticipant* a, QMParticipant* b) {
        // The names are compared only when both or neither are the owner. An owner "Zoe" with
        // members "Ben" and "anna" gives Zoe, anna, Ben: case does not count. The stable sort
        // keeps members with equal names in the order they came.
        if (a->isOwner() != b->isOwner())
            return a->isOwner();
        return collator.compare(a->displayName(), b->displayName()) < 0;
    });
    m_participants->clear();
    for (QMParticipant* participant : participants) {
        auto* item = new QTreeWidgetItem(m_participants);
        item->setText(NameColumn, participant->displayName());
        item->setIcon(NameColumn, participantSwatch(participant->color(), *m_participants));
        item->setText(RoleColumn, description(participant->roleType()));
        // A member whose joining date the server never sent shows none, not
        // the earliest date the calendar knows.
        item->setText(
            MemberSinceColumn, participant->memberSince().isValid() ? participant->memberSinceString() : QString());
        // A count is optional: an unknown one leaves the cell empty, whereas a known zero is shown
        // as 0. Numbers follow the user's locale, so 1234 reads 1,234 in US English.
        const std::pair<ParticipantColumn, std::optional<qint64>> counts[] = {
            { EntriesColumn, participant->numberOfEntries() },
            { ReactionsColumn, participant->numberOfReactions() },
        };
        for (const auto& [countColumn, count] : counts) {
            item->setText(countColumn, count ? QLocale().toString(*count) : QString());
            item->setTextAlignment(countColumn, Qt::AlignRight | Qt::AlignVCenter);
        }
        item->setData(NameColumn, MemberUserIDRole, participant->userID());
    }
    // Done after the rows are in, since the widths come from their contents. The name column is
    // left out, as it stretches over what remains.
    for (int column = RoleColumn; column <= ReactionsColumn; ++column)
        m_participants->resizeColumnToContents(column);
}

void QMXJournalMembersView::fillRequests(QMJournal& journal, bool owner)
{
    // Read before the list is cleared, because clearing deletes the items. The identity outlives
    // the rows, so the user's choice survives a reload caused by a sync.
    const QVariant selected
        = m_requests->currentItem() ? m_requests->currentItem()->data(0, RequestIdentityRole) : QVariant();
    m_requests->clear();
    const QString journalID = journal.syncJournalID();
    // Returns with the list already empty: others than the owner see no requests, and a journal
    // without a sync ID has nothing to look them up by.
    if (!owner || journalID.isEmpty())
        return;
    QList<QMPendingParticipant*> waiting
        = QMPendingParticipant::visiblePendingParticipantsForJournals({ journalID }, m_context);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(waiting.begin(), waiting.end(), [&collator](QMPendingParticipant* a, QMPendingParticipant* b) {
        return collator.compare(requesterName(*a), requesterName(*b)) < 0;
    });
    for (QMPendingParticipant* requester : waiting) {
        auto* item = new QTreeWidgetItem(m_requests);
        item->setText(0, requesterName(*requester));
        item->setData(0, MemberUserIDRole, requester->userID());
        const std::optional<QString> identity = requester->computedUniqueID();
        if (identity)
            item->setData(0, RequestIdentityRole, *identity);
        // If the chosen request has gone, no row matches and none is selected, so the choice does
        // not slip to a neighbour. A request without an identity cannot be chosen again after a
        // reload either.
        if (identity && selected.isValid() && *identity == selected.toString())
            m_requests->setCurrentItem(item);
    }
}

// Sets both answer buttons from the selection and the number of members. Declining remains
// possible in a full journal, approving does not.
void QMXJournalMembersView::updateRequestButtons()
{
    QMJournal* shown = journal();
    QMSharedJournalInfo* info = shown ? shown->sharedJournalInfo() : nullptr;
    // The current item alone is not enough: a row can be current, and have the keyboard focus,
    // without being selected.
    const bool chosen = m_requests->currentItem() && m_requests->currentItem()->isSelected();
    m_declineButton->setEnabled(chosen);
    m_approveButton->setEnabled(chosen && info && !info->hasReachedMaximumParticipants());
}

void QMXJournalMembersView::approveSelected()
{
    answerSelected(true);
}

void QMXJournalMembersView::declineSelected()
{
    answerSelected(false);
}

// Queues the owner's answer for the server, marks the request as being processed, saves and
// rebuilds the lists. The request is fetched again by user and journal ID, because the row holds
// only IDs and the record may have gone since it was drawn.
void QMXJournalMembersView::answerSelected(bool approve)
{
    QMJournal* shown = journal();
    QTreeWidgetItem* item = m_requests->currentItem();
    if (!shown || !item)
        return;
    const QString journalID = shown->syncJournalID();
    QMPendingParticipant* requester
        = QMPendingParticipant::pendingParticipant(item->data(0, MemberUserIDRole).toString(), journalID, m_context);
    // The mark set further down stops a second answer to the same request, for instance from a
    // quick double click.
    if (!requester || requester->isProcessingValue())
        return;
    if (approve) {
        // The request's own check holds too; this one keeps the button honest.
        if (requester->requestedJournalIsFull())
            return;
        // A null public key is passed on as no key at all, so the request can tell a missing key
        // from a present one.
        PendingParticipantApprovalRequest::enqueueRequest(requester->userID(), journalID,
            requester->userPublicKey().isNull() ? std::nullopt : std::optional(requester->userPublicKey()), m_context);
    } else {
        PendingParticipantDeletionRequest::enqueueRequest(requester->userID(), journalID, m_context);
    }
    // Set before the save, so the mark is stored with it and not left as an unsaved change.
    requester->setIsProcessingValue(true);
    saveIfPossible(m_context);
    // Reloads at once instead of waiting for the queued reload, so the buttons match the new state
    // as soon as the click has been handled. The item read above is deleted by this and must not
    // be used afterwards.
    reload();
}

// Asks first; the leaving itself starts in leaveConfirmed. Nothing happens when the journal is
// gone or a leave request is already running.
void QMXJournalMembersView::clickedLeave()
{
    QMJournal* shown = journal();
    if (!shown || m_leaving)
        return;
    QWidget* over = window();
    auto* alert = new platform::Alert(over);
    alert->setObjectName(QStringLiteral("leaveJournalConfirmation"));
    alert->setMessageText(QMMainLocalizedString(
        QStringLiteral("Leave “%1”?"), QStringLiteral("Title of the alert that confirms leaving a shared journal"))
                              .arg(shown->name()));
    alert->setInformativeText(
        QMMainLocalizedString(QStringLiteral("The journal and its entries will be removed from this computer. To take "
                                             "part again, you will need a new invitation."),
            QStringLiteral("Message of the alert that confirms leaving a shared journal")));
    // The order of the buttons matters: the callback takes the first button's response as consent,
    // so the leave button has to be added before the cancel button.
    alert->addButton(QMMainLocalizedString(
        QStringLiteral("Leave Journal"), QStringLiteral("Button of the alert that confirms leaving a shared journal")));
    alert->addButton(platform::Alert::cancelButtonTitle());
    // The alert belongs to the window, not to this view, so the view may be gone when the answer
    // comes; the pointer is then null and the answer is ignored.
    QPointer<QMXJournalMembersView> self(this);
    alert->beginSheetModal(over, [self, alert](platform::ModalResponse response) {
        // Deleted later rather than at once, since this callback is run by the alert itself.
        alert->deleteLater();
        if (self && response == platform::AlertFirstButtonReturn)
            self->leaveConfirmed();
    });
}

void QMXJournalMembersView::leaveConfirmed()
{
    QMJournal* shown = journal();
    // Checked again because the journal may have vanished while the alert was open. An empty leave
    // function must not be called, as std::function throws in that case.
    if (!shown || !m_leave || m_leaving)
        return;
    // Set before the call, so that a second click or confirmation is turned away until the answer
    // arrives. The message of an earlier failed attempt is hidden at the same time.
    m_leaving = true;
    m_leaveButton->setEnabled(false);
    m_errorLabel->hide();
    QPointer<QMXJournalMembersView> self(this);
    m_leave(*shown, [self](std::optional<QMError> error) {
        if (!self)
            return;
        // Reset for success and failure alike, so after an error the user can try again from the
        // same page.
        self->m_leaving = false;
        self->m_leaveButton->setEnabled(true);
        if (error) {
            self->showError(QMMainLocalizedString(QStringLiteral("The journal could not be left: %1"),
                QStringLiteral("Shown in a shared journal's settings when the server refuses to let the user leave"))
                                .arg(error->localizedDescription()));
            return;
        }
        // Success alone does not close the sheet; the journal must also have disappeared from the
        // main context. The signal comes last because its receiver ends the sheet, so nothing
        // after it should touch the view.
        if (!self->journal())
            emit self->journalLeft();
    });
}

void QMXJournalMembersView::showError(const QString& text)
{
    m_errorLabel->setText(text);
    // The accessible name follows the text, so a screen reader announces the current message and
    // not an earlier one.
    m_errorLabel->setAccessibleName(text);
    m_errorLabel->show();
}
