#pragma once
// The toolbar's filter menu: one item per filter of the window's entry list
// (media kinds, region, place, favourites, tags, untagged, year, checklist,
// published, activity, music, on this day) and "Clear All Filters". Every
// choice writes the window filter's criteria directly; the list and the
// other panes follow the criteria's notifications. The checkmarks are read
// from the criteria once, while the menu is built. A new menu is made for
// every click of the filter button; the place and tags popovers it opens
// outlive it and keep writing the criteria.
//
// Main thread only.

#include "Quillmark/Toolbar/YearPickerMenu.h"

#include "QMXKit/Pickers/QMXTagsPopover.h"

#include "core/services/Analytics/QMAnalyticsVocabulary.h"

#include "platform/ui/Responder.h"

#include <QHash>
#include <QMenu>
#include <QPointer>

#include <memory>
#include <optional>

class QMFilteredEntriesCriteria;
class QMFilteredEntriesResultsController;
class QMFilteredEntriesYearCounts;

// The menu's cases; the raw value is the case name.
enum class FilterMenuItems {
    search,
    photo,
    audio,
    video,
    pdf,
    region,
    place,
    favorite,
    tag,
    untagged,
    publish,
    date,
    checklist,
    send,
    music,
    onThisDay,
    activity,
};
QString filterMenuItemsRawValue(FilterMenuItems item);
// None for a string that is no case name.
std::optional<FilterMenuItems> filterMenuItemsFromRawValue(const QString& rawValue);
inline size_t qHash(FilterMenuItems item, size_t seed = 0)
{
    return ::qHash(filterMenuItemsRawValue(item), seed);
}

class QMXFilterMenu : public QMenu, public platform::Responder, public YearPickerMenuDataSource {
    Q_OBJECT
public:
    // `filter` is the window's own list; `view` anchors the popovers.
    QMXFilterMenu(std::shared_ptr<QMFilteredEntriesResultsController> filter, QWidget* view);
    ~QMXFilterMenu() override;

    const std::shared_ptr<QMFilteredEntriesResultsController>& filter() const { return m_filter; }
    const std::shared_ptr<QMFilteredEntriesResultsController>& filterWithOnlyJournal() const
    {
        return m_filterWithOnlyJournal;
    }
    const std::shared_ptr<QMFilteredEntriesResultsController>& filterWithAllButDates() const
    {
        return m_filterWithAllButDates;
    }
    const std::shared_ptr<QMFilteredEntriesYearCounts>& yearCounter() const { return m_yearCounter; }
    // The item of each shown case (fifteen; not the header or "Clear All Filters").
    const QHash<FilterMenuItems, QAction*>& filterMenuItems() const { return m_filterMenuItems; }
    QAction* clearAllFiltersItem() const { return m_clearAllItem; }
    QMenu* activitySubmenu() const { return m_activitySubmenu; }
    YearPickerMenu* yearPicker() const { return m_yearPicker; }
    QMXTagsPopover* placePopover() const { return m_placePopover.data(); }
    QMXTagsPopover* tagsPopover() const { return m_tagsPopover.data(); }

    // Years of the window's journals, newest first, each counted over every
    // other filter of the window but the date range.
    QList<YearPickerEntryModel> dataInYearPickerMenu(YearPickerMenu* menu) override;

    void updateItemStates();

private:
    void buildItems();
    QAction* addItem(FilterMenuItems item, const QString& title, const QString& selector);
    QMenu* makeActivitySubmenu();
    void setUpYearCounter();
    void updateActivityItemStates();
    // `type`: what turning the filter on reports to usage analytics.
    void registerToggle(const QString& selector, bool (QMFilteredEntriesCriteria::*read)() const,
        void (QMFilteredEntriesCriteria::*write)(bool), std::optional<QMFilterType> type);
    void datePickerChangedSelectionWithItem(QAction* item);
    void activityFilterSubmenuActionWithItem(QAction* item);
    void placeFilterMenuItemAction();
    void tagsFilterMenuItemAction();
    QMXTagsPopover* makePopover(QPointer<QMXTagsPopover>& slot);

    std::shared_ptr<QMFilteredEntriesYearCounts> m_yearCounter;
    std::shared_ptr<QMFilteredEntriesResultsController> m_filter;
    std::shared_ptr<QMFilteredEntriesResultsController> m_filterWithOnlyJournal;
    std::shared_ptr<QMFilteredEntriesResultsController> m_filterWithAllButDates;
    QHash<FilterMenuItems, QAction*> m_filterMenuItems;
    QPointer<QAction> m_clearAllItem;
    QPointer<QMenu> m_activitySubmenu;
    QPointer<YearPickerMenu> m_yearPicker;
    QPointer<QMXTagsPopover> m_placePopover;
    QPointer<QMXTagsPopover> m_tagsPopover;
    QPointer<QWidget> m_view;
};
