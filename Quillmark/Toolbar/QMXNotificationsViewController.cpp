// The notifications list: rows newest first with who acted and when, all seen on appearing, and a
// chosen one marked read and shown.
#include "Quillmark/Toolbar/QMXNotificationsViewController.h"

#include "core/foundation/Dates/QMCalendar.h"
#include "core/foundation/Dates/QMRelativeDateFormatting.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Sharing/QMUserNotification.h"
#include "core/entities/Sharing/UserNotificationFormatter.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The unread mark: a dot of `side` pixels (also the ground of a badge).
QPixmap unreadDot(const QColor& colour, int side, qreal scale)
{
    // The pixmap is allocated in device pixels but painted in logical ones: side 8 at scale 2
    // gives 16 by 16 pixels, and the ellipse is still drawn as 8 by 8.
    QPixmap dot(QSize(side, side) * scale);
    dot.setDevicePixelRatio(scale);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0, 0, side, side));
    return dot;
}

// A filled circle in the participant's colour with their initials.
QPixmap authorBadge(const QColor& colour, const QString& initials, int side, qreal scale)
{
    QPixmap pixmap = unreadDot(colour, side, scale);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = QApplication::font();
    // Two fifths of the circle leaves room for two letters: a side of 32 gives 12 pixels. Below a
    // side of 20 the minimum of 8 takes over.
    font.setPixelSize(qMax(8, side * 2 / 5));
    font.setBold(true);
    painter.setFont(font);
    // Light text on the saturated participant colours.
    painter.setPen(colour.lightnessF() > 0.7 ? Qt::black : Qt::white);
    painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, initials.left(2));
    return pixmap;
}

// A row's texts and unread mark in the colours of its state: on the
// selection they take its text colour, as the list's own items do.
void showRowSelected(QWidget* row, bool selected)
{
    // The labels are found by the object names rowWidget gives them, so a name changed there must
    // change here too.
    for (const char* name : { "notificationTitle", "notificationBody" }) {
        if (auto* label = row->findChild<QLabel*>(QString::fromLatin1(name)))
            label->setForegroundRole(selected ? QPalette::HighlightedText : QPalette::WindowText);
    }
    if (auto* byline = row->findChild<QLabel*>(QStringLiteral("notificationByline")))
        byline->setForegroundRole(selected ? QPalette::HighlightedText : QPalette::PlaceholderText);
    auto* marker = row->findChild<QLabel*>(QStringLiteral("unreadMarker"));
    // The dot is a painted pixmap and doesn't follow a palette role as the texts do, so it is
    // painted again in the new colour. Rows that were read when built have no dot and are left
    // alone.
    if (marker && marker->property("unread").toBool()) {
        const QColor colour = row->palette().color(selected ? QPalette::HighlightedText : QPalette::Highlight);
        marker->setPixmap(unreadDot(colour, marker->width(), row->devicePixelRatioF()));
    }
}

} // namespace

QMXNotificationsViewController::QMXNotificationsViewController(platform::ManagedObjectContext& context, QObject* parent)
    : platform::ViewController(parent)
    , m_context(context)
{
}

// Builds the heading above a stack of two pages, the list and the empty message, then fills it.
// The reload comes last because it uses m_list and m_stack, and rowWidget measures against the
// list's minimum width.
QWidget* QMXNotificationsViewController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("QMXNotificationsViewController"));
    auto* column = new QVBoxLayout(root);
    // Margins in the user's font, so a large font keeps the proportions.
    const int unit = QFontMetrics(root->font()).height();
    // With a font 16 pixels high this gives 8 above the heading, 4 between heading and list, and
    // 12 at the heading's sides.
    column->setContentsMargins(0, unit / 2, 0, 0);
    column->setSpacing(unit / 4);
    auto* heading = new QLabel(QMMainLocalizedString(QStringLiteral("Notifications"),
                                   QStringLiteral("Title of the list of shared-journal notifications")),
        root);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setContentsMargins(unit * 3 / 4, 0, unit * 3 / 4, 0);
    column->addWidget(heading);

    auto* stack = new QStackedLayout;
    m_stack = stack;
    m_list = new QListWidget(root);
    m_list->setObjectName(QStringLiteral("notificationsList"));
    m_list->setAccessibleName(QMMainLocalizedString(
        QStringLiteral("Notifications"), QStringLiteral("Screen reader name of the notifications list")));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    const QFontMetrics metrics(m_list->font());
    // Room for about 48 average characters by 16 lines. The width matters beyond the first layout:
    // rowWidget derives every row's fixed width from it.
    m_list->setMinimumSize(metrics.averageCharWidth() * 48, metrics.height() * 16);
    // A click can raise both itemClicked and itemActivated where the platform activates on a
    // single click, while Return raises only the second. Both are connected, and activateRow drops
    // the repeat.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { activateRow(m_list->row(item)); });
    connect(
        m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { activateRow(m_list->row(item)); });
    // The list paints the selection behind a row widget but doesn't recolour the labels inside it,
    // so each change goes over all rows, restoring the one left and highlighting the one entered.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        for (int row = 0; row < m_list->count(); ++row) {
            if (QWidget* shown = m_list->itemWidget(m_list->item(row)))
                showRowSelected(shown, m_list->item(row)->isSelected());
        }
    });
    stack->addWidget(m_list);

    m_empty = new QLabel(
        QMMainLocalizedString(QStringLiteral("No notifications yet. Activity in your shared journals shows here."),
            QStringLiteral("Shown when there are no shared-journal notifications")),
        root);
    m_empty->setObjectName(QStringLiteral("notificationsEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(unit, unit, unit, unit);
    m_empty->setForegroundRole(QPalette::PlaceholderText);
    // Same minimum as the list, so switching pages doesn't ask for a different popover size.
    m_empty->setMinimumSize(m_list->minimumSize());
    // With nothing in the list, the words saying so take the keys: a reader
    // hears why the popover is empty.
    m_empty->setFocusPolicy(Qt::StrongFocus);
    m_empty->setAccessibleName(m_empty->text());
    stack->addWidget(m_empty);
    column->addLayout(stack, 1);
    reload();
    return root;
}

// Asks for the view first, since m_list, m_empty and the fetched notifications that decide between
// them are set up by loadView.
QWidget* QMXNotificationsViewController::initialFirstResponder()
{
    view();
    return m_notifications.isEmpty() ? static_cast<QWidget*>(m_empty) : m_list;
}

// Fetches again on each appearance, as the controller is kept between openings and the store may
// have changed meanwhile. Seen is not the same as read: a notification is marked read in
// activateRow, when it is chosen.
void QMXNotificationsViewController::viewWillAppear()
{
    reload();
    // What the list shows now has been seen.
    const QStringList unseen = QMUserNotification::allUnseenNotificationIDs(m_context);
    if (!unseen.isEmpty())
        QMUserNotification::markNotificationsAsSeen(unseen, m_context);
}

// Rebuilds everything from the store. Entry n of m_notifications, entry n of m_ids and row n of
// the list must describe the same notification, because activateRow gets nothing but a row number.
// If the fetch fails, both lists stay empty and the empty message shows.
void QMXNotificationsViewController::reload()
{
    m_notifications.clear();
    m_ids.clear();
    platform::FetchRequest request = QMUserNotification::fetchRequest();
    // False sorts descending by creation date, which puts the newest in row 0.
    request.sortDescriptors = { platform::SortDescriptor { QMUserNotificationAttributes::creationDate(), false } };
    if (const QMResult<platform::FetchRequestResult> result = m_context.executeFetchRequest(request)) {
        for (platform::ManagedObject* object : result->objects) {
            auto* notification = dynamic_cast<QMUserNotification*>(object);
            // A kind this version does not know has no text to show.
            if (notification && notification->eventType()) {
                m_notifications.append(notification);
                // Appended under the same condition as the notification, so a skipped kind leaves
                // no gap between the two lists.
                m_ids.append(notification->notificationID());
            }
        }
    }
    // Without a loaded view there are no rows to build, and the fetched lists alone are refreshed.
    if (!m_list)
        return;
    m_list->clear();
    for (QMUserNotification* notification : std::as_const(m_notifications)) {
        // Giving the list as parent appends the item at once, so rows follow the order of
        // m_notifications.
        auto* item = new QListWidgetItem(m_list);
        QWidget* row = rowWidget(notification, m_list->viewport());
        // The list sizes rows by the item's hint and doesn't measure the widget placed on it. The
        // accessible text is set for a like reason: the item has no text of its own to be read
        // out.
        item->setSizeHint(row->sizeHint());
        item->setData(Qt::AccessibleTextRole, row->accessibleName());
        m_list->setItemWidget(item, row);
    }
    m_stack->setCurrentWidget(m_notifications.isEmpty() ? static_cast<QWidget*>(m_empty) : m_list);
    // Gives the arrow keys and Return a starting row. It runs after the row widgets are in place,
    // so the selection handler finds the first one and can colour it.
    if (!m_notifications.isEmpty())
        m_list->setCurrentRow(0);
}

// Builds one row: unread dot, author badge, then title, body and byline. It needs m_list to exist,
// for the width, and leaves the colours of a selected row to showRowSelected. The texts are a
// snapshot, so a relative time stays as it was until the next reload.
QWidget* QMXNotificationsViewController::rowWidget(QMUserNotification* notification, QWidget* parent)
{
    const UserNotificationFormatter formatter(*notification, true, m_context, false);
    const QString title = formatter.titleStringValue().value_or(QString());
    const QString body = formatter.bodyStringValue().value_or(QString());
    QMJournal* journal = notification->journalID()
        ? QMJournal::journalWithSyncJournalID(*notification->journalID(), &m_context)
        : nullptr;
    // When no participant is found, the name stored with the notification stands in, and an empty
    // string if there is none.
    QMParticipant* author = notification->lookUpParticipant(journal);
    const QString authorName
        = author ? author->displayName() : notification->participantDisplayName().value_or(QString());
    const QString when = notification->creationDate().isValid()
        ? relativeDateTimePhrase(QMCalendar::current(), notification->creationDate(), QMClock::currentDateLocal())
        : QString();
    const bool unread = notification->isUnread();

    auto* row = new QWidget(parent);
    // Clicks must pass through to the list beneath; otherwise the row widget would take them and
    // itemClicked would not fire.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* line = new QHBoxLayout(row);
    const int unit = QFontMetrics(row->font()).height();
    line->setContentsMargins(unit / 2, unit / 3, unit / 2, unit / 3);
    line->setSpacing(unit / 2);

    // Unread rows carry a dot in the selection colour.
    auto* marker = new QLabel(row);
    marker->setObjectName(QStringLiteral("unreadMarker"));
    // The width is reserved for read rows too, so badges and titles line up whether or not there
    // is a dot.
    marker->setFixedWidth(unit / 2);
    marker->setProperty("unread", unread);
    if (unread)
        marker->setPixmap(unreadDot(row->palette().color(QPalette::Highlight), unit / 2, row->devicePixelRatioF()));
    line->addWidget(marker, 0, Qt::AlignTop);

    auto* badge = new QLabel(row);
    badge->setObjectName(QStringLiteral("authorBadge"));
    const int side = unit * 2;
    // Without a participant the badge falls back to a neutral palette colour and the first letter
    // of the name, so "anna" gives "A". With no name at all the circle stays blank.
    const QColor colour = author ? author->color() : row->palette().color(QPalette::Mid);
    const QString initials = author ? author->displayInitials() : authorName.left(1).toUpper();
    badge->setPixmap(authorBadge(colour, initials, side, row->devicePixelRatioF()));
    badge->setFixedSize(side, side);
    line->addWidget(badge, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(unit / 8);
    auto* titleLabel = new QLabel(title, row);
    titleLabel->setObjectName(QStringLiteral("notificationTitle"));
    QFont titleFont = titleLabel->font();
    titleFont.setBold(unread);
    titleLabel->setFont(titleFont);
    texts->addWidget(titleLabel);
    auto* bodyLabel = new QLabel(body, row);
    bodyLabel->setObjectName(QStringLiteral("notificationBody"));
    bodyLabel->setWordWrap(true);
    // Characters that look like markup in the body are shown as written instead of being
    // interpreted as rich text.
    bodyLabel->setTextFormat(Qt::PlainText);
    texts->addWidget(bodyLabel);
    // The separator appears only between two parts that are both there; a missing name or date
    // leaves the other alone, and with neither the byline is empty.
    const QString byline
        = authorName.isEmpty() ? when : (when.isEmpty() ? authorName : authorName + QStringLiteral(" · ") + when);
    auto* bylineLabel = new QLabel(byline, row);
    bylineLabel->setObjectName(QStringLiteral("notificationByline"));
    bylineLabel->setForegroundRole(QPalette::PlaceholderText);
    QFont small = bylineLabel->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    bylineLabel->setFont(small);
    texts->addWidget(bylineLabel);
    line->addLayout(texts, 1);

    const QString state = unread ? QMMainLocalizedString(
                              QStringLiteral("Unread"), QStringLiteral("Screen reader word for an unread notification"))
                                 : QString();
    // The row is spoken as one phrase, state first. Empty parts are dropped so no stray full stops
    // are read: an unread row without a body becomes "Unread", title and byline joined by ". ".
    QStringList spoken;
    for (const QString& part : { state, title, body, byline }) {
        if (!part.isEmpty())
            spoken.append(part);
    }
    row->setAccessibleName(spoken.join(QStringLiteral(". ")));
    // Wrapped text needs the list's width to know its height.
    row->setFixedWidth(m_list->minimumWidth() - m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    row->adjustSize();
    return row;
}

// Marks the notification read, saves, closes the popover and shows the entry, in that order. A row
// out of range is ignored, and so is a second signal for the row being handled.
void QMXNotificationsViewController::activateRow(int row)
{
    if (row < 0 || row >= m_notifications.size() || row == m_rowBeingChosen)
        return;
    m_rowBeingChosen = row;
    // The guard is lifted on the next turn of the event loop, after both signals of one click have
    // been delivered, so the same row can be chosen again later.
    QTimer::singleShot(0, this, [self = QPointer<QMXNotificationsViewController>(this)] {
        if (self)
            self->m_rowBeingChosen = -1;
    });
    // Looked up again: a sync pass may have deleted it while the list was open.
    QMUserNotification* notification = QMUserNotification::fetchNotification(m_ids.at(row), m_context);
    if (!notification)
        return;
    notification->markAsReadIfNeeded(QMClock::currentDateUtc());
    saveIfPossible(m_context);
    QMEntry* entry = nullptr;
    // The journal narrows the lookup when the notification names one; otherwise the entry ID alone
    // is used. Without an entry ID, or when no entry is found, entry stays null and choosing the
    // row just marks it read and closes the list.
    if (const std::optional<QString> entryID = notification->entryID()) {
        const std::optional<QString> journalID = notification->journalID();
        entry = journalID ? QMEntryQueries::entryForUUID(*entryID, *journalID, m_context)
                          : QMEntryQueries::entryForUUID(*entryID, m_context);
    }
    // The popover is told to close before the entry is shown, so the window changes its content
    // after the list has been dismissed.
    if (chosen)
        chosen();
    if (entry && showEntry)
        showEntry(entry);
}
