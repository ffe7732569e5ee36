/*
 * Hosts a bare quick-entry view and keeps a journal and a new entry in step with it, in a context
 * supplied by the caller. setContext has to come before setupForNewEntry, since without a context
 * no entry is made and updateEntry does nothing. Typed text stays in the view and shared media in
 * m_attachments until updateEntry copies them into the entry, which both saving and opening rely
 * on. Save clicks are passed out through userRequestsToCreateEntry, while open clicks are handled
 * here and, when they succeed, end in didOpenEntry.
 */
#include "share-extension/QMXShareQuickEntryView.h"

#include "share-extension/QMXShareQuickEntryFactory.h"

#include "QMXKit/Logging/QMXLog.h"

#include "QMCore/Attachments/QMAttachment.h"
#include "QMCore/Entries/QMEntry.h"
#include "QMCore/HTTP/QMHTTPClient.h"
#include "QMCore/Journals/QMJournal.h"
#include "QMCore/Store/QMContextSaving.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QDesktopServices>
#include <QPushButton>

std::unique_ptr<QMXShareQuickEntry> QMXMakeShareQuickEntry()
{
    return std::make_unique<QMXShareQuickEntryView>();
}

QMXShareQuickEntryView::Links QMXShareQuickEntryView::applicationLinks()
{
    Links links;
    links.openEntryInNewWindow = [](QMEntry* entry) {
        QUrl url(QStringLiteral("quillmark://edit"));
        QMSetQueryItems(url, { { QStringLiteral("entryId"), entry->uuid() } });
        QDesktopServices::openUrl(url);
    };
    links.openNewEntryLink = [](const QString& journalName) {
        QUrl url(QStringLiteral("quillmark://post"));
        if (!journalName.isEmpty())
            QMSetQueryItems(url, { { QStringLiteral("journal"), journalName } });
        QDesktopServices::openUrl(url);
    };
    return links;
}

QMXShareQuickEntryView::QMXShareQuickEntryView(Links links)
    : m_links(std::move(links))
    , m_view(new QMXQuickEntryView)
{
    m_view->setDelegate(this);
    QObject::connect(m_view, &QMXQuickEntryView::saveClicked, m_view, [this] {
        if (userRequestsToCreateEntry)
            userRequestsToCreateEntry();
    });
    QObject::connect(m_view, &QMXQuickEntryView::openClicked, m_view, [this] { openEntry(); });
}

QMXShareQuickEntryView::~QMXShareQuickEntryView()
{
    // The window holding the view deletes it when it was shown.
    if (m_view && !m_view->parent())
        delete m_view;
}

QWidget* QMXShareQuickEntryView::view()
{
    return m_view;
}

void QMXShareQuickEntryView::setContext(platform::ManagedObjectContext* context)
{
    m_context = context;
    // The default journal only fills a gap: one chosen earlier through setJournal is kept.
    if (m_context && !m_journal)
        m_journal = QMJournal::defaultJournalInContext(*m_context);
    if (m_view)
        m_view->setJournalPickerWithJournal(m_journal, m_context);
    refresh();
}

void QMXShareQuickEntryView::setMinTextViewHeight(double height)
{
    if (m_view)
        m_view->setTextViewHeightBounds(height, m_view->maxTextViewHeight());
}

void QMXShareQuickEntryView::setShouldAllowDragging(bool allow)
{
    if (m_view)
        m_view->setShouldAllowDragging(allow);
}

void QMXShareQuickEntryView::setupForNewEntry(const QList<QMXQuickEntryAttachment>& attachments,
    const std::optional<QString>& text)
{
    m_attachments = attachments;
    if (m_context) {
        m_entry = QMEntry::insertInManagedObjectContext(m_context);
        m_entry->setJournal(m_journal);
        // The entry takes the day of its earliest medium.
        for (const QMXQuickEntryAttachment& attachment : attachments) {
            if (attachment.attachment && attachment.attachment->date().isValid()) {
                m_entry->setCreationDate(attachment.attachment->date());
                break;
            }
        }
    }
    if (m_view) {
        // Cleared first, so absent or empty text leaves a blank view and not the previous text.
        m_view->clearEntryText();
        if (text && !text->isEmpty())
            m_view->setEntryText(*text);
    }
    refresh();
}

void QMXShareQuickEntryView::updateEntry()
{
    if (!m_entry || !m_context)
        return;
    m_entry->setMarkdownText(m_view ? m_view->entryText() : QString());
    m_entry->setJournal(m_journal ? m_journal : QMJournal::defaultJournalInContext(*m_context));
    QList<QMAttachment*> attachments;
    // What the entry held before this call. With A and B shared, the first update appends both; a
    // second one, say after a failed save in openEntry, finds both present and appends nothing.
    const QList<QMAttachment*> present = m_entry->attachments();
    for (const QMXQuickEntryAttachment& shared : m_attachments) {
        const QMResult<platform::ManagedObject*> found
            = shared.attachment ? m_context->existingObjectWithID(shared.attachment->objectID()) : QMResult<platform::ManagedObject*>(nullptr);
        // The attachment is looked up by its id so that the entry is given m_context's own object.
        // A failed lookup or an object of another type is left out.
        auto* attachment = found ? dynamic_cast<QMAttachment*>(*found) : nullptr;
        if (attachment && !present.contains(attachment))
            attachments.append(attachment);
    }
    if (!attachments.isEmpty())
        m_entry->appendAttachments(attachments);
}

void QMXShareQuickEntryView::setJournal(QMJournal* journal)
{
    m_journal = journal;
    if (m_entry)
        m_entry->setJournal(journal);
    if (m_view)
        m_view->setJournalPickerWithJournal(m_journal, m_context);
    refresh();
}

void QMXShareQuickEntryView::quickEntryViewSelectedJournal(QMXQuickEntryView&, QMJournal* journal)
{
    setJournal(journal);
}

void QMXShareQuickEntryView::openEntry()
{
    // Shared media alone count as content, so an entry without text but with a picture is still
    // saved and opened.
    const bool empty = !m_view || (!m_view->hasText() && m_attachments.isEmpty());
    if (empty || !m_entry || !m_context) {
        if (m_links.openNewEntryLink)
            m_links.openNewEntryLink(m_journal ? m_journal->name() : QString());
    } else {
        updateEntry();
        if (const QMStatus saved = m_context->save(); !saved) {
            QMXLogError("Could not save the shared entry before opening it: %@", saved.error().description());
            // Leaves before didOpenEntry, so the request stays unanswered and the sheet stays open
            // with what was written.
            return;
        }
        if (m_links.openEntryInNewWindow)
            m_links.openEntryInNewWindow(m_entry);
    }
    if (didOpenEntry)
        didOpenEntry();
}

void QMXShareQuickEntryView::refresh()
{
    if (!m_view)
        return;
    QMXQuickEntryViewModel model = m_entry ? QMXQuickEntryViewModel(*m_entry) : QMXQuickEntryViewModel();
    // The picked journal overrides the entry's, and the media come from m_attachments because the
    // entry has none until updateEntry runs.
    if (m_journal) {
        model.journalName = m_journal->name();
        model.journalColor = m_journal->color();
    }
    model.attachments = m_attachments;
    m_view->updateWithViewModel(model);
}
