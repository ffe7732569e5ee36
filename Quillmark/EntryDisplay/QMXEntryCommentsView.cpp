// A shared journal entry's comments: each with author colour, date, text and counts, oldest first.
#include "Quillmark/EntryDisplay/QMXEntryCommentsView.h"
#include "Quillmark/Windows/QMXActionIcons.h"
#include "QMXKit/Layout/QMXTextScale.h"

#include "core/foundation/Appearance/QMParticipantColors.h"
#include "core/entities/Body/QMRichTextJSONDocument.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Entry/QMRichTextJSONScan.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/entities/Sharing/QMEntryCommentReaction.h"
#include "core/entities/Sharing/QMEntryReaction.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/model/Store/QMChangeNotification.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/sync/Sync/Sharing/EntryCommentsRefresh.h"
#include "core/sync/Sync/Sharing/QMReactionsController.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Contrast.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace {

// The style's small icon size grown with the desktop's font, so a large
// font does not leave small pictures beside the buttons' texts.
QSize smallIconSize(const QWidget& button)
{
    const int side = QMXScaled(button.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &button));
    return QSize(side, side);
}

// The reaction types in the order they are shown: like, love, care, …
QList<UserReactionType> typesByPriority()
{
    QList<UserReactionType> types(UserReactionTypeAllCases.begin(), UserReactionTypeAllCases.end());
    std::sort(types.begin(), types.end(),
        [](UserReactionType a, UserReactionType b) { return viewPriority(a) < viewPriority(b); });
    return types;
}

// "Like 2, Love 1": the counts of the given reactions, most shown type
// first; empty for none.
QString reactionCounts(const QList<UserReactionType>& reactions)
{
    // Keyed by priority, so walking the map gives the display order. Two types with equal priority
    // would be counted together under the first one's name, so priorities have to differ.
    std::map<int, std::pair<UserReactionType, int>> counts;
    for (UserReactionType type : reactions) {
        // try_emplace inserts a zero count only for a type not seen yet, then the count goes up
        // either way. Like, Love, Like ends as Like 2 and Love 1.
        auto& slot = counts.try_emplace(viewPriority(type), type, 0).first->second;
        ++slot.second;
    }
    QStringList parts;
    for (const auto& [priority, count] : counts)
        parts << displayName(count.first) + QLatin1Char(' ') + QString::number(count.second);
    return parts.join(QStringLiteral(", "));
}

QList<UserReactionType> reactionTypes(QMEntryComment* comment)
{
    // A reaction without a known type is left out, so the counts can add up to less than the
    // number of reactions.
    QList<UserReactionType> types;
    for (QMEntryCommentReaction* reaction : comment->reactions()) {
        if (const std::optional<UserReactionType> type = reaction->reactionType())
            types << *type;
    }
    return types;
}

// The signed-in user's reaction on the comment; none without one.
std::optional<UserReactionType> myReactionType(QMEntryComment* comment)
{
    platform::ManagedObjectContext* context = comment->managedObjectContext();
    // Without a context, a signed-in user or a user ID there is nothing to look up, and the
    // comment counts as not reacted to.
    QMUser* user = context ? QMUser::currentUserInContext(*context) : nullptr;
    if (!user || user->userID().isNull())
        return std::nullopt;
    QMEntryCommentReaction* reaction = comment->reaction(user->userID());
    return reaction ? reaction->reactionType() : std::nullopt;
}

// The comment's text as the user reads it: the rich text's characters,
// embedded objects left out.
QString commentText(QMEntryComment* comment)
{
    // Text that cannot be read as rich text becomes an empty string rather than an error.
    QString text = QMRichTextJSONPlainText(comment->richTextJSON().toUtf8()).value_or(QString());
    // U+FFFC is the character that stands for an embedded object. It goes before trimming, so a
    // space left beside an object at the end goes too.
    text.remove(QChar(0xFFFC));
    return text.trimmed();
}

QString authorName(QMParticipant* author)
{
    if (author)
        return author->displayName();
    return QMCoreLocalizedString(
        QStringLiteral("Member"), QStringLiteral("Shared Journal participant name placeholder"));
}

bool isGone(QMEntry* entry)
{
    // The null test comes first because the others go through the pointer. Handlers that run
    // later, from a menu, an alert or another queue, ask again, since the entry may have been
    // deleted meanwhile.
    return !entry || !entry->managedObjectContext() || entry->isDeleted();
}

} // namespace

std::optional<QMXEntryCommentsView::Server> QMXEntryCommentsView::sharedServer()
{
    // All three are needed: the services, a signed-in user and the key service that decrypts
    // comments. Without one of them there is no server, which refreshFromServer treats as nothing
    // to fetch.
    const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
    if (!services || !services->signedIn() || !services->cryptoKeyService())
        return std::nullopt;
    return Server { services->createSession(), services->cryptoKeyService() };
}

// Builds the widgets, then observes the entry's context, then fills everything through reload.
// From there on the flow is one way: the buttons hand changes to the controllers, the context
// reports what changed, and a queued reload brings the rows up to date. The view does not own the
// entry, so isGone guards its use.
QMXEntryCommentsView::QMXEntryCommentsView(QMEntry* entry, ServerProvider server, QWidget* parent)
    : QWidget(parent)
    , m_entry(entry)
    , m_server(server ? std::move(server) : ServerProvider(&QMXEntryCommentsView::sharedServer))
{
    setObjectName(QStringLiteral("entryComments"));
    platform::ManagedObjectContext* context = entry ? entry->managedObjectContext() : nullptr;
    // An entry without a context leaves m_controller empty. The handlers test for that, and the
    // Post button and the notifications switch stay disabled.
    if (context) {
        // The lambda holds its own copy of the provider instead of `this`, so it does not depend
        // on the view's lifetime. It asks for the session at each call, so a later sign-in or
        // sign-out is noticed.
        ServerProvider provider = m_server;
        m_controller.emplace(*context, [provider]() -> std::optional<QMWebSession> {
            const std::optional<Server> found = provider();
            return found ? std::optional(found->session) : std::nullopt;
        });
    }

    auto* layout = new QVBoxLayout(this);
    addCommentList(layout);
    addComposer(layout);
    addReactionsAndNotifications(layout);

    // The three add methods must have run by now, as they create the widgets that are put in order
    // here.
    setTabOrder(m_field, m_postButton);
    setTabOrder(m_postButton, m_entryReactionButton);
    setTabOrder(m_entryReactionButton, m_notificationsSwitch);
    // Focus given to the view as a whole, as the Comments window does on opening, lands in the
    // field for a new comment.
    setFocusProxy(m_field);

    if (context)
        observeChanges(context);
    // Touches widgets from all three add methods, so it has to come last.
    reload();
}

void QMXEntryCommentsView::addCommentList(QVBoxLayout* layout)
{
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("commentsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::StyledPanel);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* rows = new QWidget(scroll);
    rows->setObjectName(QStringLiteral("commentsList"));
    rows->setAccessibleName(QMMainLocalizedString(
        QStringLiteral("Comments"), QStringLiteral("Accessible name of the list of an entry's comments")));
    m_rowsLayout = new QVBoxLayout(rows);
    // The stretch keeps a few rows at the top instead of spreading them out. It must remain the
    // last item: reload inserts rows before it, and commentRows skips it because it holds no
    // widget.
    m_rowsLayout->addStretch(1);
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);
    m_emptyLabel = new QLabel(QMMainLocalizedString(QStringLiteral("No comments yet"),
                                  QStringLiteral("Shown in place of the comments of an entry that has none")),
        this);
    m_emptyLabel->setObjectName(QStringLiteral("noCommentsLabel"));
    m_emptyLabel->setForegroundRole(QPalette::PlaceholderText);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_emptyLabel);
}

void QMXEntryCommentsView::addComposer(QVBoxLayout* layout)
{
    auto* composer = new QHBoxLayout;
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("commentField"));
    m_field->setPlaceholderText(QMMainLocalizedString(
        QStringLiteral("Write a comment…"), QStringLiteral("Placeholder of the field for a new comment")));
    m_field->setAccessibleName(QMMainLocalizedString(
        QStringLiteral("New comment"), QStringLiteral("Accessible name of the field for a new comment")));
    m_postButton = new QPushButton(
        QMMainLocalizedString(QStringLiteral("Post"), QStringLiteral("Button that posts a new comment")), this);
    m_postButton->setObjectName(QStringLiteral("postCommentButton"));
    m_postButton->setAccessibleName(QMMainLocalizedString(
        QStringLiteral("Post comment"), QStringLiteral("Accessible name of the button that posts a new comment")));
    m_postButton->setEnabled(false);
    composer->addWidget(m_field, 1);
    composer->addWidget(m_postButton);
    layout->addLayout(composer);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Spaces alone do not enable the button. The condition is worked out again when the text
        // changes, not when the journal does, so postComment repeats the tests.
        m_postButton->setEnabled(!text.trimmed().isEmpty() && m_controller && !journalID().isEmpty());
    });
    // Return does not go through the button and works even while that is disabled; postComment
    // therefore checks its input itself.
    connect(m_field, &QLineEdit::returnPressed, this, &QMXEntryCommentsView::postComment);
    connect(m_postButton, &QPushButton::clicked, this, &QMXEntryCommentsView::postComment);
}

void QMXEntryCommentsView::addReactionsAndNotifications(QVBoxLayout* layout)
{
    auto* footer = new QHBoxLayout;
    m_entryReactionButton = new QToolButton(this);
    m_entryReactionButton->setObjectName(QStringLiteral("entryReactionButton"));
    m_entryReactionButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_entryReactionButton->setIcon(QMXActionIcon(QStringLiteral("favorite-heart-small")));
    m_entryReactionButton->setIconSize(smallIconSize(*m_entryReactionButton));
    m_entryReactionButton->setPopupMode(QToolButton::InstantPopup);
    m_entryReactionButton->setAccessibleName(QMMainLocalizedString(QStringLiteral("Your reaction to the entry"),
        QStringLiteral("Accessible name of the button that sets the user's reaction on an entry")));
    m_entryReactionButton->setFocusPolicy(Qt::TabFocus);
    // The menu has to exist before the first reload, because updateEntryReaction walks its actions
    // without a null test.
    m_entryReactionButton->setMenu(makeReactionMenu(m_entryReactionButton));
    m_entryReactionsLabel = new QLabel(this);
    m_entryReactionsLabel->setObjectName(QStringLiteral("entryReactionsLabel"));
    m_entryReactionsLabel->setForegroundRole(QPalette::PlaceholderText);
    m_notificationsSwitch
        = new QCheckBox(QMMainLocalizedString(QStringLiteral("Notify me of new comments"),
                            QStringLiteral("Switch for notifications about new comments on an entry")),
            this);
    m_notificationsSwitch->setObjectName(QStringLiteral("commentNotificationsSwitch"));
    m_notificationsSwitch->setAccessibleName(m_notificationsSwitch->text());
    // clicked is emitted for the user's own clicks, not for setChecked, so reload can set the box
    // without sending the setting back.
    connect(m_notificationsSwitch, &QCheckBox::clicked, this, [this](bool on) {
        if (!m_controller || isGone(m_entry))
            return;
        // The value passed is the reverse of the box, in line with reload, which reads the entry's
        // setting as "disabled": a ticked box passes false.
        m_controller->updateCommentNotificationsSettings(m_entry->uuid(), journalID(), !on);
    });
    footer->addWidget(m_entryReactionButton);
    footer->addWidget(m_entryReactionsLabel, 1);
    footer->addWidget(m_notificationsSwitch);
    layout->addLayout(footer);
}

QMenu* QMXEntryCommentsView::makeReactionMenu(QWidget* button)
{
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("entryReactionMenu"));
    // An action group is exclusive by default, so checking one type unchecks the one before.
    auto* group = new QActionGroup(menu);
    for (UserReactionType type : typesByPriority()) {
        QAction* action = menu->addAction(displayName(type));
        action->setObjectName(QStringLiteral("entryReaction-") + rawValue(type));
        action->setCheckable(true);
        // updateEntryReaction compares this raw value with the user's reaction to place the check
        // mark.
        action->setData(rawValue(type));
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, type] {
            // The entry may have been deleted while the menu was open.
            if (isGone(m_entry))
                return;
            QMReactionsController().createNewReaction(m_entry, type, *m_entry->managedObjectContext());
        });
    }
    menu->addSeparator();
    // Neither checkable nor in the group. That and its object name are how updateEntryReaction
    // tells it from the reaction types.
    QAction* remove = menu->addAction(QMMainLocalizedString(
        QStringLiteral("Remove Reaction"), QStringLiteral("Menu item that withdraws the user's reaction on an entry")));
    remove->setObjectName(QStringLiteral("entryReaction-remove"));
    connect(remove, &QAction::triggered, this, [this] {
        if (isGone(m_entry))
            return;
        QMReactionsController().removeReaction(m_entry, *m_entry->managedObjectContext());
    });
    return menu;
}

// What the controllers, the feed or a server refresh change shows here.
void QMXEntryCommentsView::observeChanges(platform::ManagedObjectContext* context)
{
    // The observer may be called around the time the view goes away, so it holds a QPointer and
    // not `this`.
    QPointer<QMXEntryCommentsView> self(this);
    m_changes = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ManagedObjectContextObjectsDidChangeNotification, context, {},
        [self](const platform::Notification& notification) {
            if (self)
                self->changesArrived(notification);
        });
}

QMXEntryCommentsView::~QMXEntryCommentsView()
{
    // Ends the observation before the members that changesArrived uses are destroyed.
    m_changes.reset();
}

QString QMXEntryCommentsView::journalID() const
{
    // An empty result covers an entry that is gone, one without a journal and a journal without a
    // sync ID. Callers take it to mean that nothing can be sent, and disable or skip their action.
    QMJournal* journal = isGone(m_entry) ? nullptr : m_entry->journal();
    return journal ? journal->syncJournalID() : QString();
}

void QMXEntryCommentsView::scheduleReload()
{
    // One rebuild for a burst of changes, once the change is done.
    if (m_reloadQueued)
        return;
    // Ten changes in one pass of the event loop queue one reload: the first sets the flag and the
    // other nine return above.
    m_reloadQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before reload, so a change made during the rebuild can queue another one.
            // With `this` as context object, Qt drops the queued call if the view is destroyed
            // first.
            m_reloadQueued = false;
            reload();
        },
        Qt::QueuedConnection);
}

QList<QWidget*> QMXEntryCommentsView::commentRows() const
{
    // The rows come in layout order, which is the order of m_rowComments; reload relies on that to
    // pair a row with its comment by index.
    QList<QWidget*> rows;
    for (int index = 0; index < m_rowsLayout->count(); ++index) {
        if (QWidget* row = m_rowsLayout->itemAt(index)->widget())
            rows << row;
    }
    return rows;
}

// Works in two steps. Rows are built anew only if the list of comments itself changed in members
// or order; then all rows are filled with current values. A new reaction on one of two comments
// keeps both rows and the focus, while a third comment replaces all rows.
void QMXEntryCommentsView::reload()
{
    QList<QMEntryComment*> comments;
    if (!isGone(m_entry)) {
        // A missing list counts as no comments, which shows the empty label.
        for (QMEntryComment* comment : m_entry->commentsByCreationDate().value_or(QList<QMEntryComment*>())) {
            if (!comment->isDeleted())
                comments << comment;
        }
    }
    QList<QWidget*> rows = commentRows();
    if (comments != m_rowComments) {
        // Read before the rows are hidden, since hiding a focused widget moves the focus
        // elsewhere.
        QWidget* previousFocus = focusWidget();
        const bool focusInRows = previousFocus && m_rowsLayout->parentWidget()->isAncestorOf(previousFocus);
        for (QWidget* row : rows) {
            m_rowsLayout->removeWidget(row);
            // deleteLater keeps the old row alive until control is back in the event loop, so it
            // is hidden now to not show beside the new ones.
            row->hide();
            row->deleteLater();
        }
        rows.clear();
        for (qsizetype position = 0; position < comments.size(); ++position) {
            QWidget* row = makeRow(comments[position]);
            // Inserting by position keeps the rows ahead of the trailing stretch.
            m_rowsLayout->insertWidget(int(position), row);
            rows << row;
        }
        // Must match the rows just built: the next reload compares against it to decide whether
        // they can stay.
        m_rowComments = comments;
        // The widget that had the focus went with its row, so keyboard input goes on in the
        // comment field.
        if (focusInRows)
            m_field->setFocus();
    }
    // Both lists have the same length here, either because the comments are unchanged or because a
    // row was just built for each.
    for (qsizetype position = 0; position < rows.size(); ++position)
        fillRow(rows[position], comments[position]);
    m_emptyLabel->setVisible(comments.isEmpty());
    updateEntryReaction();
    // An entry that has no setting yet counts as not disabled, so the box is ticked. An entry that
    // is gone leaves it unticked.
    m_notificationsSwitch->setChecked(!isGone(m_entry) && !m_entry->commentsNotificationsDisabled().value_or(false));
    m_notificationsSwitch->setEnabled(m_controller && !journalID().isEmpty());
}

// Comments, reactions and members match whichever entry they belong to, so a change elsewhere in
// the context can cause a reload too. An entry counts only if it is the one shown.
void QMXEntryCommentsView::changesArrived(const platform::Notification& notification)
{
    // Only what the window shows: the entry (its reactions and switch), its
    // comments, their reactions and the journal's members.
    const bool relevant
        = !managedObjectsOfTypes<QMEntryComment, QMEntryCommentReaction, QMEntryReaction, QMParticipant>(notification)
               .isEmpty()
        || (m_entry && managedObjectsOfType<QMEntry>(notification).contains(m_entry));
    if (relevant)
        scheduleReload();
}

// Builds the widgets and connections of a row, without the comment's own values. fillRow finds the
// widgets again by object name, so a name changed here has to change there as well.
QWidget* QMXEntryCommentsView::makeRow(QMEntryComment* comment)
{
    // Created without a parent; inserting it into the rows' layout gives it one.
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("commentRow"));
    row->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(row);

    auto* header = new QHBoxLayout;
    auto* authorLabel = new QLabel(row);
    authorLabel->setObjectName(QStringLiteral("commentAuthor"));
    QFont bold = authorLabel->font();
    bold.setBold(true);
    authorLabel->setFont(bold);
    auto* dateLabel = new QLabel(row);
    dateLabel->setObjectName(QStringLiteral("commentDate"));
    dateLabel->setForegroundRole(QPalette::PlaceholderText);
    header->addWidget(authorLabel);
    header->addWidget(dateLabel, 1);
    layout->addLayout(header);

    auto* text = new QLabel(row);
    text->setObjectName(QStringLiteral("commentText"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(text);

    auto* actions = new QHBoxLayout;
    auto* like = new QToolButton(row);
    like->setObjectName(QStringLiteral("commentLikeButton"));
    like->setText(displayName(UserReactionType::like));
    // A click flips the button at once, before anything is stored. The next fillRow sets it to the
    // stored state.
    like->setCheckable(true);
    like->setAutoRaise(true);
    like->setFocusPolicy(Qt::TabFocus);
    // Every reaction type: choosing one sets or changes the user's one
    // reaction on the comment; "Remove Reaction" withdraws it.
    auto* react = new QToolButton(row);
    react->setObjectName(QStringLiteral("commentReactionButton"));
    react->setText(QMMainLocalizedString(
        QStringLiteral("React"), QStringLiteral("Button that opens the reactions to choose for a comment")));
    react->setPopupMode(QToolButton::InstantPopup);
    react->setAutoRaise(true);
    react->setFocusPolicy(Qt::TabFocus);
    auto* reactMenu = new QMenu(react);
    reactMenu->setObjectName(QStringLiteral("commentReactionMenu"));
    // These actions are in no group; fillRow sets each check mark from the user's stored reaction.
    for (UserReactionType type : typesByPriority()) {
        QAction* action = reactMenu->addAction(displayName(type));
        action->setObjectName(QStringLiteral("commentReaction-") + rawValue(type));
        action->setCheckable(true);
        action->setData(rawValue(type));
        connect(action, &QAction::triggered, this, [this, comment, type] {
            if (m_controller)
                m_controller->submitCommentReaction(*comment, type);
        });
    }
    reactMenu->addSeparator();
    QAction* withdraw = reactMenu->addAction(QMMainLocalizedString(QStringLiteral("Remove Reaction"),
        QStringLiteral("Menu item that withdraws the user's reaction on a comment")));
    withdraw->setObjectName(QStringLiteral("commentReaction-remove"));
    connect(withdraw, &QAction::triggered, this, [this, comment] {
        if (m_controller)
            m_controller->deleteCommentReaction(*comment);
    });
    react->setMenu(reactMenu);
    auto* counts = new QLabel(row);
    counts->setObjectName(QStringLiteral("commentReactions"));
    counts->setForegroundRole(QPalette::PlaceholderText);
    actions->addWidget(like);
    actions->addWidget(react);
    // The stretch on the counts pushes the Delete button to the far end of the row.
    actions->addWidget(counts, 1);
    // The row lives as long as its comment is in the list.
    connect(like, &QToolButton::clicked, this, [this, comment] {
        if (m_controller)
            m_controller->toggleCommentReaction(UserReactionType::like, *comment);
    });
    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("commentDeleteButton"));
    remove->setText(QMMainLocalizedString(QStringLiteral("Delete"), QStringLiteral("Button that deletes a comment")));
    remove->setIcon(QMXActionIcon(QStringLiteral("edit-delete")));
    remove->setIconSize(smallIconSize(*remove));
    remove->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    remove->setAutoRaise(true);
    remove->setFocusPolicy(Qt::TabFocus);
    // Deleting takes a confirmation first, unlike the reactions, which are sent directly.
    connect(remove, &QToolButton::clicked, this, [this, comment] { confirmDelete(comment); });
    actions->addWidget(remove);
    layout->addLayout(actions);
    return row;
}

// Can run on the same row any number of times, as each value is set afresh. The row must come from
// makeRow, because the widgets found by name are used without a null test.
void QMXEntryCommentsView::fillRow(QWidget* row, QMEntryComment* comment)
{
    QMParticipant* author = comment->author();
    const QString name = authorName(author);
    auto* authorLabel = row->findChild<QLabel*>(QStringLiteral("commentAuthor"));
    authorLabel->setText(name);
    // The contrast is worked out from the member's own colour and the background, not from the
    // label's present text colour, so repeated fills do not drift.
    QPalette authorPalette = authorLabel->palette();
    // The member's colour, made lighter or darker until it reads on the row.
    authorPalette.setColor(QPalette::WindowText,
        platform::readableOn(
            author ? author->color() : defaultParticipantColor(), { authorPalette.color(QPalette::Window) }));
    authorLabel->setPalette(authorPalette);
    // A comment without a valid date shows an empty label instead of a wrong one.
    row->findChild<QLabel*>(QStringLiteral("commentDate"))
        ->setText(comment->creationDate().isValid()
                ? QLocale().toString(comment->creationDate().toLocalTime(), QLocale::ShortFormat)
                : QString());
    auto* text = row->findChild<QLabel*>(QStringLiteral("commentText"));
    text->setText(commentText(comment));
    auto* like = row->findChild<QToolButton*>(QStringLiteral("commentLikeButton"));
    like->setChecked(comment->isLikedByCurrentUser());
    like->setAccessibleName(QMMainLocalizedString(QStringLiteral("Like the comment by %1"),
        QStringLiteral("Accessible name of the button that likes a comment; %1 is its author"))
                                .arg(name));
    // No value means no reaction: the button then reads "React", no type is checked and the remove
    // item is disabled.
    const std::optional<UserReactionType> mine = myReactionType(comment);
    auto* react = row->findChild<QToolButton*>(QStringLiteral("commentReactionButton"));
    react->setText(mine ? displayName(*mine)
                        : QMMainLocalizedString(QStringLiteral("React"),
                            QStringLiteral("Button that opens the reactions to choose for a comment")));
    react->setAccessibleName(QMMainLocalizedString(QStringLiteral("Your reaction to the comment by %1"),
        QStringLiteral("Accessible name of the button that chooses a reaction to a comment; %1 is its author"))
                                 .arg(name));
    // The separator is among these actions too; it is not checkable and has another name, so
    // neither branch touches it.
    for (QAction* action : react->menu()->actions()) {
        if (action->isCheckable())
            action->setChecked(mine && action->data().toString() == rawValue(*mine));
        else if (action->objectName() == QStringLiteral("commentReaction-remove"))
            action->setEnabled(mine.has_value());
    }
    row->findChild<QLabel*>(QStringLiteral("commentReactions"))->setText(reactionCounts(reactionTypes(comment)));
    auto* remove = row->findChild<QToolButton*>(QStringLiteral("commentDeleteButton"));
    // Hidden rather than disabled where the user may not delete the comment.
    remove->setVisible(comment->isDeleteAllowed());
    remove->setAccessibleName(QMMainLocalizedString(QStringLiteral("Delete the comment by %1"),
        QStringLiteral("Accessible name of the button that deletes a comment; %1 is its author"))
                                  .arg(name));
    // A screen reader gets author and text in one name, such as "Member: Hello" for a comment
    // without a known author.
    row->setAccessibleName(name + QStringLiteral(": ") + text->text());
}

void QMXEntryCommentsView::confirmDelete(QMEntryComment* comment)
{
    // The alert belongs to the window given with setAlertWindow, or to the view's own window if
    // none was given or it no longer exists.
    QWidget* window = m_alertWindow ? m_alertWindow.data() : this->window();
    auto* alert = new platform::Alert(window);
    alert->setObjectName(QStringLiteral("deleteCommentConfirmation"));
    alert->setMessageText(QMMainLocalizedString(
        QStringLiteral("Delete this comment?"), QStringLiteral("Title of the alert that confirms deleting a comment")));
    alert->setInformativeText(
        QMMainLocalizedString(QStringLiteral("The comment is removed for every member of the journal."),
            QStringLiteral("Explanation in the alert that confirms deleting a comment")));
    // The order of the buttons carries meaning: Delete is added first, so AlertFirstButtonReturn
    // below stands for it.
    alert->addButton(QMMainLocalizedString(QStringLiteral("Delete"), QStringLiteral("Button that deletes a comment")));
    alert->addButton(platform::Alert::cancelButtonTitle());
    // The comment is found again by its ID: the list may have been rebuilt
    // while the question was open.
    const platform::ManagedObjectID objectID = comment->objectID();
    QPointer<QMXEntryCommentsView> self(this);
    alert->beginSheetModal(window, [self, alert, objectID](platform::ModalResponse response) {
        // The alert is released whatever the answer, and even if the view is gone, so this comes
        // before the return.
        alert->deleteLater();
        // `self` has to be tested first, as the other conditions read through it.
        if (!self || response != platform::AlertFirstButtonReturn || !self->m_controller || isGone(self->m_entry))
            return;
        // A failed lookup or an object of another type ends as null, and nothing is deleted. This
        // covers a comment that went away while the question was open.
        QMResult<platform::ManagedObject*> found
            = self->m_entry->managedObjectContext()->existingObjectWithID(objectID);
        if (auto* stored = found ? dynamic_cast<QMEntryComment*>(*found) : nullptr)
            self->m_controller->deleteComment(*stored);
    });
}

void QMXEntryCommentsView::postComment()
{
    const QString text = m_field->text().trimmed();
    // The same conditions that enable the Post button, and the entry itself, tested at the moment
    // of posting.
    if (text.isEmpty() || !m_controller || isGone(m_entry) || journalID().isEmpty())
        return;
    // The typed line becomes a rich text document with a single text node, the format commentText
    // reads back.
    const QString json = QMRichTextJSONDocument(QList<EditorTextNode> { EditorTextNode::text(text) }).jsonString();
    m_controller->submitNewComment(m_entry->uuid(), journalID(), json);
    // Clearing emits textChanged, which disables the Post button again. It happens as soon as the
    // comment is handed over, without waiting for the server.
    m_field->clear();
}

void QMXEntryCommentsView::updateEntryReaction()
{
    QMEntryReaction* mine = isGone(m_entry) ? nullptr : m_entry->reactionByCurrentUser();
    // A reaction can exist without a known type. The button then reads "React" with no type
    // checked, but the remove item stays enabled because it depends on the reaction and not on its
    // type.
    const std::optional<UserReactionType> type = mine ? mine->type() : std::nullopt;
    m_entryReactionButton->setText(type ? displayName(*type)
                                        : QMMainLocalizedString(QStringLiteral("React"),
                                            QStringLiteral("Button that sets the user's reaction on an entry")));
    for (QAction* action : m_entryReactionButton->menu()->actions()) {
        if (action->isCheckable())
            action->setChecked(type && action->data().toString() == rawValue(*type));
        else if (action->objectName() == QStringLiteral("entryReaction-remove"))
            action->setEnabled(mine != nullptr);
    }
    m_entryReactionButton->setEnabled(!journalID().isEmpty());
    m_entryReactionsLabel->setText(isGone(m_entry) ? QString() : reactionCounts(m_entry->reactionsTypes()));
}

// Fetches and decrypts on a background queue, then stores and shows the result on the main one.
// serverCommentsStored is emitted also when there is nothing to fetch or the entry has gone, so
// whoever waits for it is not left waiting; it stays out only if the view is destroyed first.
void QMXEntryCommentsView::refreshFromServer()
{
    const std::optional<Server> server = m_server();
    const QString journal = journalID();
    if (!server || !server->crypto || journal.isEmpty() || isGone(m_entry)) {
        // Emitted before this method returns, so a receiver has to be connected before the call.
        emit serverCommentsStored();
        return;
    }
    QPointer<QMXEntryCommentsView> self(this);
    // The entry's ID and the journal's are read here, on the main thread, and passed as values;
    // the background work does not touch the entry or the view.
    platform::DispatchQueue::global().async([self, server = *server, entryID = m_entry->uuid(), journal] {
        const std::shared_ptr<QMWebClient> client = QMWebClient::clientForWebSession(server.session);
        QList<QMWebEntryComment> comments
            = EntryCommentsRefresh::fetchDecryptedComments(*client, *server.crypto, entryID, journal);
        // The context is used on the main thread, so the fetched comments are moved back there
        // before they are stored.
        platform::DispatchQueue::main().async([self, comments = std::move(comments)] {
            if (!self)
                return;
            // Both the view and the entry are tested again, because either may have gone during
            // the fetch.
            if (!isGone(self->m_entry)) {
                platform::ManagedObjectContext& context = *self->m_entry->managedObjectContext();
                for (const QMWebEntryComment& comment : comments)
                    EntryCommentsRefresh::storeDecryptedComment(comment, context);
                // One save after all comments are stored, not one for each.
                saveIfPossible(context);
                // Called directly instead of waiting for the queued reload, so the rows are up to
                // date when the signal is emitted.
                self->reload();
            }
            emit self->serverCommentsStored();
        });
    });
}
