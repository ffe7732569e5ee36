#pragma once
// The tiles of the timeline's strip in the command strip: one per entry of
// the window's results, oldest at the left (tile i is the entry at result
// index n - 1 - i), showing the entry's first photo or its journal's colour
// and, on the rightmost tile of a run of one day of the month, that day.
// A click selects the tile's entry; the results' changes reload the strip,
// which then follows the timeline again.
//
// Main thread only.

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/ui/ScrubberTouchBarItem.h"

#include <QPointer>

#include <functional>
#include <memory>

class QMEntry;
class QMFilteredEntriesResultsController;
class QMImageCache;

class QMXTimelineScrubberDataSource : public platform::ScrubberTouchBarItem::DataSource {
public:
    // `afterReload` runs (queued) after a batch of changes reloaded the strip.
    QMXTimelineScrubberDataSource(std::shared_ptr<QMFilteredEntriesResultsController> entries,
        std::shared_ptr<QMImageCache> images, std::function<void()> afterReload);
    ~QMXTimelineScrubberDataSource() override;

    void setScrubber(const std::shared_ptr<platform::ScrubberTouchBarItem>& scrubber) { m_scrubber = scrubber; }

    // The tile of result index `entryIndex`, within the tiles; 0 without any.
    int itemIndexForEntryIndex(qint64 entryIndex);

    int numberOfItems() override;
    platform::ScrubberTouchBarItem::Tile tileAt(int index) override;
    void didSelectItem(int index) override;

private:
    QMEntry* entryAtResultIndex(qint64 resultIndex);

    std::shared_ptr<QMFilteredEntriesResultsController> m_entries;
    std::shared_ptr<QMImageCache> m_images;
    std::function<void()> m_afterReload;
    std::weak_ptr<platform::ScrubberTouchBarItem> m_scrubber;
    platform::ObserverToken m_changesObserver;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
