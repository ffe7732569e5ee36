// The command strip's timeline tiles: oldest first, each with a photo or journal colour and a day
// label, and selecting a tile's entry.
#include "Quillmark/Timeline/QMXTimelineScrubberDataSource.h"

#include "QMXKit/Foundation/QMXExportedIdentifiers.h"

#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/services/Lists/QMResultPosition.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <algorithm>

// Feeds the scrubber's tiles from the entry results in reverse: tile i shows result count - 1 - i,
// with section headers left out of the count. When the controller posts that changes were applied,
// the observer has the scrubber reload at once and queues m_afterReload on the main queue.
// tileAt() and didSelectItem() work out the result index from the current count, so no index is
// kept between calls. Selecting leads from a tile to an entry's ID and, through the main queue, to
// the list's selection object.
QMXTimelineScrubberDataSource::QMXTimelineScrubberDataSource(
    std::shared_ptr<QMFilteredEntriesResultsController> entries, std::shared_ptr<QMImageCache> images,
    std::function<void()> afterReload)
    : m_entries(std::move(entries))
    , m_images(std::move(images))
    , m_afterReload(std::move(afterReload))
{
    // The queued call may run after this object is gone, so both callbacks check this handle
    // before they touch a member.
    std::weak_ptr<bool> alive = m_alive;
    m_changesObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QMFilteredEntriesAppliedChangesNotification, m_entries.get(), {}, [this, alive](const platform::Notification&) {
            if (alive.expired())
                return;
            if (const auto scrubber = m_scrubber.lock())
                scrubber->reloadData();
            platform::DispatchQueue::main().async([this, alive] {
                if (!alive.expired() && m_afterReload)
                    m_afterReload();
            });
        });
}

QMXTimelineScrubberDataSource::~QMXTimelineScrubberDataSource()
{
    *m_alive = false;
}

int QMXTimelineScrubberDataSource::numberOfItems()
{
    return m_entries ? static_cast<int>(m_entries->countOfResultsWithSections(false)) : 0;
}

int QMXTimelineScrubberDataSource::itemIndexForEntryIndex(qint64 entryIndex)
{
    const qint64 count = numberOfItems();
    if (count == 0)
        return 0;
    // With 10 entries, entry 0 is item 9 and entry 9 is item 0; entry 12 would give -3 and is held
    // at 0. The empty list has returned already, as clamp needs an upper bound that is not below
    // the lower one.
    return static_cast<int>(std::clamp<qint64>(count - 1 - entryIndex, 0, count - 1));
}

QMEntry* QMXTimelineScrubberDataSource::entryAtResultIndex(qint64 resultIndex)
{
    if (!m_entries || resultIndex < 0)
        return nullptr;
    const QMFetchedResultsItem item
        = m_entries->objectAtPosition(QMResultPosition::resultPositionWithResultIndex(resultIndex));
    return dynamic_cast<QMEntry*>(item.object());
}

// An index outside the list, or a result that is not an entry, gets a default tile.
platform::ScrubberTouchBarItem::Tile QMXTimelineScrubberDataSource::tileAt(int index)
{
    platform::ScrubberTouchBarItem::Tile tile;
    const qint64 count = numberOfItems();
    if (index < 0 || index >= count)
        return tile;
    const qint64 resultIndex = count - 1 - index;
    QMEntry* entry = entryAtResultIndex(resultIndex);
    if (!entry)
        return tile;
    // Only the rightmost tile of a run of one day of the month names it.
    QMEntry* neighbour = resultIndex > 0 ? entryAtResultIndex(resultIndex - 1) : nullptr;
    const std::optional<qint64> day = entry->dayOfMonthOfCreationDate();
    // Results of days 7, 7, 6, 5 make tiles 5, 6, 7, 7 from left to right. Tile 2 is result 1,
    // whose neighbour, result 0, is also a 7, so it stays blank; tile 3 has no neighbour and shows
    // 7.
    if (day && !(neighbour && neighbour->dayOfMonthOfCreationDate() == day))
        tile.label = QString::number(*day);
    if (QMJournal* journal = entry->journal())
        tile.background = journal->color();
    if (QMPhoto* photo = entry->firstPhoto(); photo && m_images)
        tile.image = m_images->imageOrPlaceholderForAttachment(photo, QMCacheImageTypeTimelineThumbnail);
    return tile;
}

void QMXTimelineScrubberDataSource::didSelectItem(int index)
{
    const qint64 count = numberOfItems();
    if (count == 0 || !m_entries)
        return;
    // An index past either end selects the nearest tile's entry, where tileAt() would answer with
    // a default tile.
    const qint64 resultIndex = std::clamp<qint64>(count - 1 - index, 0, count - 1);
    const std::optional<QMResultPosition> position = m_entries->positionForResultIndex(resultIndex, false);
    if (!position)
        return;
    auto* entry = dynamic_cast<QMEntry*>(m_entries->objectAtPosition(*position).object());
    if (!entry)
        return;
    // After the click is done, as any selection change from a control.
    // The entry is found again then: it may have gone in between.
    std::weak_ptr<QMFilteredEntriesServicePlugin> plugin = m_entries->selectionManager();
    std::weak_ptr<QMFilteredEntriesResultsController> entries = m_entries;
    // Only weak handles and the entry's ID are captured, so the queued call keeps neither the list
    // nor the selection alive and holds no entry pointer that could go stale.
    platform::DispatchQueue::main().async([plugin, entries, id = entry->objectID()] {
        const auto list = entries.lock();
        auto selection = std::dynamic_pointer_cast<QMFilteredEntriesSelection>(plugin.lock());
        if (!list || !selection || !list->context())
            return;
        // An entry no longer registered in the context leaves the selection as it is.
        if (auto* chosen = dynamic_cast<QMEntry*>(list->context()->objectRegisteredForID(id)))
            selection->selectEntry(chosen);
    });
}
