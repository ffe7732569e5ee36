// The entry pane's Comments button for shared journals: the comment count and the Comments window
// it opens.
#include "Quillmark/EntryDisplay/QMXEntryCommentsButton.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/model/Store/QMChangeNotification.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QKeySequence>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Shows the comment count of the current entry and opens one window with its comments. setEntry
// closes the previous entry's window, watches the new entry's context and calls updateCount, which
// alone decides whether the button shows. Later changes reach updateCount through the event loop,
// after the change has finished. showComments builds the window on first use and reuses it until
// it is closed.
bool isInSharedJournal(QMEntry* entry)
{
    QMJournal* journal = entry ? entry->effectiveJournal() : nullptr;
    return journal && journal->isShared();
}

// Comments marked deleted do not count: three with one deleted give 2. The entry must not be null.
int commentCount(QMEntry* entry)
{
    int count = 0;
    for (QMEntryComment* comment : entry->comments()) {
        if (!comment->isDeleted())
            ++count;
    }
    return count;
}

} // namespace

QMXEntryCommentsButton::QMXEntryCommentsButton(QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("commentsButton"));
    setIcon(QIcon::fromTheme(QStringLiteral("dialog-messages"),
        QIcon::fromTheme(QStringLiteral("mail-message"), style()->standardIcon(QStyle::SP_FileDialogDetailedView))));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QMMainLocalizedString(
        QStringLiteral("Comments"), QStringLiteral("Button of the entry pane that opens the entry's comments")));
    connect(this, &QToolButton::clicked, this, &QMXEntryCommentsButton::showComments);
    setVisible(false);
}

QMXEntryCommentsButton::~QMXEntryCommentsButton()
{
    // Observation ends first, so closing the window cannot call back. The window's parent is the
    // top-level window, not this button, so it has to be closed here.
    m_changes.reset();
    if (m_window)
        m_window->close();
}

void QMXEntryCommentsButton::setEntry(QMEntry* entry)
{
    // Setting the same entry again leaves its open window alone.
    if (entry == m_entry)
        return;
    m_entry = entry;
    m_changes.reset();
    if (m_window)
        m_window->close();
    // A journal that becomes shared while its entry is shown shows the
    // button then.
    if (entry && entry->managedObjectContext()) {
        // Checked twice, when the notification arrives and when the queued call runs, as the
        // button can be destroyed in between.
        QPointer<QMXEntryCommentsButton> self(this);
        m_changes = platform::NotificationCenter::defaultCenter().addObserver(
            platform::ManagedObjectContextObjectsDidChangeNotification, entry->managedObjectContext(), {},
            [self](const platform::Notification& notification) {
                // Comments come and go; the journal may become shared.
                if (self && !managedObjectsOfTypes<QMEntryComment, QMEntry, QMJournal>(notification).isEmpty())
                    QMetaObject::invokeMethod(
                        self,
                        [self] {
                            if (self)
                                self->updateCount();
                        },
                        Qt::QueuedConnection);
            });
    }
    updateCount();
}

void QMXEntryCommentsButton::updateCount()
{
    // A null, detached or deleted entry hides the button; the context and deletion tests come
    // before the journal is looked up.
    const bool shown
        = m_entry && m_entry->managedObjectContext() && !m_entry->isDeleted() && isInSharedJournal(m_entry);
    setVisible(shown);
    if (!shown)
        return;
    const int count = commentCount(m_entry);
    setText(QString::number(count));
    setToolTip(QMMainLocalizedString(QStringLiteral("Comments: %1"),
        QStringLiteral("Tooltip of the entry pane's Comments button; %1 is the number of comments"))
                   .arg(count));
}

void QMXEntryCommentsButton::showComments()
{
    // Callers can reach this while the button is hidden, so the condition is tested again.
    if (!isInSharedJournal(m_entry))
        return;
    // The window deletes itself on closing, which clears this QPointer, so the next call builds a
    // new one.
    if (!m_window) {
        auto* window = new QWidget(this->window(), Qt::Window);
        window->setObjectName(QStringLiteral("entryCommentsWindow"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QMMainLocalizedString(
            QStringLiteral("Comments"), QStringLiteral("Title of the window of an entry's comments")));
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new QMXEntryCommentsView(m_entry, m_server, window);
        view->setAlertWindow(window);
        layout->addWidget(view);
        auto* close = new QShortcut(QKeySequence::Cancel, window);
        connect(close, &QShortcut::activated, window, &QWidget::close);
        // Sized in text lines to follow the font: a line height of 20 gives 520 by 600.
        const int line = fontMetrics().height();
        window->resize(line * 26, line * 30);
        m_window = window;
        m_view = view;
        // Fetched once per window; bringing an open one forward does not ask the server again.
        view->refreshFromServer();
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_view->setFocus();
}
