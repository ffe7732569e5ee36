// Feeding the media grid from a filter's media results: one cell per attachment, rebuilt on
// changes.
#include "Quillmark/Media/QMXMediaDataSource.h"

#include "Quillmark/Windows/QMXManagedJournalWindow.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Entries/Concealment/QMConcealedJournalsManager.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"

#include "_QMEntry.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/ResponderChain.h"

#include <QHash>

namespace {

QMXMediaDataSource::EntryWindowOpener& entryWindowOpener()
{
    static QMXMediaDataSource::EntryWindowOpener opener;
    return opener;
}

void openInEntryWindow(QMAttachment* attachment)
{
    QMEntry* entry = attachment ? attachment->entry() : nullptr;
    if (!entry)
        return;
    QMXManagedEntryWindow* window = QMXWindowManager::shared().showSinglePaneWindowForEntry(entry);
    if (!window)
        return;
    window->showWindow();
    // The entry window's display scrolls its editor to the attachment.
    if (QWidget* widget = window->window())
        platform::ResponderChain::tryToPerform(
            widget, QStringLiteral("scrollToAttachment:"), platform::ActionSender::withValue(attachment));
}

} // namespace

void QMXMediaDataSource::setEntryWindowOpener(EntryWindowOpener opener)
{
    entryWindowOpener() = std::move(opener);
}

QMXMediaDataSource::QMXMediaDataSource(
    std::shared_ptr<QMFilteredEntriesResultsController> filter, QMXMediaCollectionView* collectionView, QObject* parent)
    : QObject(parent)
    , m_collectionView(collectionView)
    , m_mediaController(QMMediaResultsController::create(std::move(filter)))
{
    m_mediaController->setDelegate(this);
    m_mediaController->setNotifyForChangedAttachments(false);
}

QMXMediaDataSource::~QMXMediaDataSource()
{
    m_mediaController->setDelegate(nullptr);
}

void QMXMediaDataSource::setSelectionColor(const QColor& color)
{
    m_selectionColor = color;
    if (!m_collectionView)
        return;
    for (QMXMediaCollectionViewCell* cell : m_collectionView->visibleItems())
        cell->setHighlightColor(color);
}

void QMXMediaDataSource::configureEmptyTimelineViewVisibility()
{
    if (m_emptyTimelineView)
        m_emptyTimelineView->setHidden(m_mediaController->numberOfAttachments() > 0);
}

QMAttachment* QMXMediaDataSource::attachmentForIndexPath(int index) const
{
    if (index < 0 || index >= m_mediaController->numberOfAttachments())
        return nullptr;
    return m_mediaController->attachmentAtIndex(index);
}

std::optional<int> QMXMediaDataSource::indexPathForAttachment(QMAttachment* attachment) const
{
    const qsizetype index = attachment ? m_mediaController->indexOfAttachment(attachment) : -1;
    if (index < 0)
        return std::nullopt;
    return int(index);
}

bool QMXMediaDataSource::isFirstPhotoOfStarredEntry(int index)
{
    QMAttachment* attachment = attachmentForIndexPath(index);
    if (!attachment)
        return false;
    if (!m_firstPhotosOfStarredEntries) {
        QSet<platform::ManagedObjectID> firsts;
        platform::ManagedObjectContext* context
            = m_mediaController->filter() ? m_mediaController->filter()->context() : nullptr;
        if (context) {
            platform::FetchRequest request = QMPhoto::fetchRequest();
            request.predicate = platform::Expression::keyPath(
                QMAttachmentRelationships::entry() + QStringLiteral(".") + QMEntryAttributes::starred())
                                    .equalTo(true);
            const auto fetched = context->executeFetchRequest(request);
            if (fetched.ok()) {
                // The lowest order in each entry, found in memory: no
                // question per starred entry.
                QHash<QMEntry*, QMPhoto*> firstOfEntry;
                for (platform::ManagedObject* object : fetched->objects) {
                    auto* photo = dynamic_cast<QMPhoto*>(object);
                    QMEntry* entry = photo ? photo->entry() : nullptr;
                    if (!entry)
                        continue;
                    QMPhoto*& first = firstOfEntry[entry];
                    if (!first || photo->orderInEntryValue() < first->orderInEntryValue())
                        first = photo;
                }
                for (QMPhoto* photo : std::as_const(firstOfEntry))
                    firsts.insert(photo->objectID());
            }
        }
        m_firstPhotosOfStarredEntries = firsts;
    }
    return m_firstPhotosOfStarredEntries->contains(attachment->objectID());
}

int QMXMediaDataSource::numberOfItems(QMXMediaCollectionView&)
{
    return int(m_mediaController->numberOfAttachments());
}

QMXMediaCollectionViewCell* QMXMediaDataSource::itemForIndex(QMXMediaCollectionView& view, int index)
{
    QMXMediaCollectionViewCell* cell = view.makeItem();
    cell->cellDelegate = this;
    cell->setHighlightColor(m_selectionColor);
    cell->configureForAttachment(attachmentForIndexPath(index));
    return cell;
}

void QMXMediaDataSource::mediaDataSourceDidChange(QMMediaResultsController&)
{
    m_firstPhotosOfStarredEntries.reset();
    configureEmptyTimelineViewVisibility();
    if (!m_collectionView)
        return;
    if (QMXMediaCollectionViewLayout* layout = m_collectionView->collectionViewLayout())
        layout->invalidateLayout();
    m_collectionView->reloadData();
}

void QMXMediaDataSource::didDoubleClickMediaCellWithAttachment(QMAttachment* attachment)
{
    if (entryWindowOpener())
        entryWindowOpener()(attachment);
    else
        openInEntryWindow(attachment);
}

QMXMediaDelegate::QMXMediaDelegate(QMXMediaDataSource* dataSource, Navigator* viewController, QObject* parent)
    : QObject(parent)
    , m_dataSource(dataSource)
    , m_viewController(viewController)
{
}

void QMXMediaDelegate::didSelectItems(QMXMediaCollectionView&, const QSet<int>& items, SelectionTrigger trigger)
{
    if (items.isEmpty() || !m_dataSource)
        return;
    QMAttachment* attachment = m_dataSource->attachmentForIndexPath(*items.begin());
    if (!attachment)
        return;
    QMEntry* entry = attachment->entry();
    QMConcealedJournalsManager& concealed = QMConcealedJournalsManager::shared();
    if (entry && !concealed.shouldRevealEntry(entry)) {
        // Only lifts the veil (the pane reloads the cells on the manager's
        // notice); the next selection navigates.
        concealed.temporarilyRevealEntry(entry);
        return;
    }
    if (!m_viewController)
        return;
    if (trigger == SelectionTrigger::other)
        m_viewController->selectAttachment(attachment);
    else
        m_viewController->readEntryForAttachment(attachment);
}

bool QMXMediaDelegate::preferDoubleSizeForItemAtIndex(int item)
{
    return m_dataSource && m_dataSource->isFirstPhotoOfStarredEntry(item);
}

QList<QUrl> QMXMediaDelegate::quickLookItemsForIndexes(QMXMediaCollectionView&, const QList<int>& items)
{
    QList<QUrl> urls;
    if (!m_dataSource)
        return urls;
    for (int item : items) {
        QMAttachment* attachment = m_dataSource->attachmentForIndexPath(item);
        const QUrl url = attachment ? attachment->dataURL() : QUrl();
        if (!url.isEmpty())
            urls.append(url);
    }
    return urls;
}
