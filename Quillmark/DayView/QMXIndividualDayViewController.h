#pragma once
// The individual-day page: one day in a single scrolling column of cards —
// the day's entries under their header, then the activity feed (photos,
// places, calendar events, the same day in earlier years), then rows that
// ask for the authorisations still missing. Every section flows its items
// into as many columns as the width allows. The page rebuilds its day from
// the day-summary source whenever its date, the window's journals, an
// entry of the day or an authorisation changes; a build replaced before it
// began never delivers, a late one is dropped once the page is gone.
//
// New entries from the day (its header, an event, a visit) come from the
// day page's entry maker; a photo picker is installed through the creator
// hooks.
//
// Main thread only.

#include "Quillmark/DayView/QMXDayPagePermissionPrompts.h"
#include "Quillmark/DayView/QMXDayViewSectionHeaderView.h"
#include "Quillmark/DayView/QMXIndividualDayData.h"
#include "Quillmark/DayView/QMXIndividualDaySections.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ViewController.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QMEntry;
class QMEditorTextCache;
class QMEntryChangeHandler;
class QMEntryObserver;
class QMFilteredEntriesResultsController;
class QMJournal;
class QM_PFBlockObserver;
class QMXDayPageAuthorizations;
class QMXDayPageEntryCreator;
class QMXDayViewItem;
class QMXMultiEntryHeightGenerator;
class QMXMultipleEntryViewItem;
class QScrollArea;

namespace platform {
class ManagedObjectContext;
}

class QMXIndividualDayViewController : public platform::ViewController, public QMXDayViewSectionHeaderDelegate {
    Q_OBJECT
public:
    using SectionType = QMXIndividualDaySections::SectionType;
    using ActivityFeedType = QMXIndividualDaySections::ActivityFeedType;
    using PermissionsType = QMXIndividualDaySections::PermissionsType;

    explicit QMXIndividualDayViewController(QObject* parent = nullptr);
    ~QMXIndividualDayViewController() override;

    const std::optional<QDateTime>& date() const { return m_date; }
    // A different day (or none) rebuilds the page.
    void setDate(const std::optional<QDateTime>& date);
    QMJournal* journal() const { return m_journal; }
    void setJournal(QMJournal* journal) { m_journal = journal; }

    // The window's list: its journals limit the day, its selection takes
    // the on-this-day switch.
    const std::shared_ptr<QMFilteredEntriesResultsController>& filter() const { return m_filter; }
    void setFilter(std::shared_ptr<QMFilteredEntriesResultsController> filter);
    platform::ManagedObjectContext* context() const { return m_context; }
    void setContext(platform::ManagedObjectContext* context);

    // Defaults: the day-summary builder and the platform's authorisations.
    void setSource(std::shared_ptr<QMXIndividualDaySource> source) { m_source = std::move(source); }
    void setAuthorizations(std::shared_ptr<QMXDayPageAuthorizations> authorizations);
    QMXDayPageAuthorizations* authorizations() const { return m_authorizations.get(); }

    const std::shared_ptr<const QMXIndividualDayData>& daySummary() const { return m_daySummary; }
    const QMXIndividualDaySections& sections() const { return m_sections; }
    int numberOfSections() const { return int(m_sections.sections.size()); }
    int numberOfItemsInSection(int section) const;
    // Heights for the flowing columns (0 once nothing is known of the item).
    double heightForItem(int section, int item, double width) const;
    // The markers of the places item: visits first, then located entries.
    QMXDayViewAnnotations mapAnnotations() const;
    QString onThisDayDescription() const;

    void resetDaySummaryBuilder();
    void refreshDaySummary();
    void reloadData();
    void reloadVisibleCells();
    // A click on the item (what a click on its card does).
    void didSelectItem(int section, int item);

    // The items as laid out now (section, item) → widget; for the window's
    // own reuse and for tests.
    QWidget* itemWidget(int section, int item) const;
    QMXDayViewSectionHeaderView* sectionHeader() const { return m_header; }
    QWidget* contentView() const { return m_content; }
    QScrollArea* scrollArea() const { return m_scrollArea; }
    // How many builds delivered so far (what a test waits for).
    int deliveredSummaryCount() const { return m_deliveredCount; }

    // ---- Header delegate ----
    void sectionHeaderToggleEntries() override;
    void sectionHeaderCreateEntry() override;
    bool sectionHeaderShowsEntries() override;

    // The maker of the day's new entries, set up for the page's day and
    // summary as they are now.
    QMXDayPageEntryCreator& entryCreator();

    // ---- Creators: replace the entry maker's answers (tests) ----
    struct Creators {
        std::function<void(QMXIndividualDayViewController& page)> newEntryForDay;
        std::function<void(QMXIndividualDayViewController& page, QWidget* anchor)> showEventsMenu;
        std::function<void(QMXIndividualDayViewController& page, QWidget* anchor)> showVisitsMenu;
        std::function<void(QMXIndividualDayViewController& page, QWidget* anchor)> showPhotoPicker;
        std::function<void(QMEntry* entry)> openEntry;
    };
    static Creators& creators();
    // The photo-library picker of the day's photos and videos beside
    // `anchor`: the one chosen becomes a new entry. The installed creator
    // replaces it.
    void showDayPhotoPicker(QWidget* anchor);
    // The picker shown now, if any.
    platform::Popover* photoPicker() const { return m_photoPicker; }

    // The permission rows' texts and requests.
    QMXDayPagePermissionPrompts& permissionPrompts() { return m_permissionPrompts; }

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void deliver(std::shared_ptr<const QMXIndividualDayData> data);
    void updateSections();
    void rebuildItems();
    void relayout();
    QWidget* makeItem(int section, int item);
    // makeItem's parts, by section and by kind of feed cell; null where the
    // day has nothing to show.
    QWidget* makeEntryCard(int item);
    QWidget* makePermissionRow(int section, int item);
    QWidget* makeFeedCell(int section, int item);
    QMXDayViewItem* makeMediaCell();
    QMXDayViewItem* makePlacesCell();
    QMXDayViewItem* makeEventsCell();
    void entryChanged(QMEntry* entry);
    QWidget* window() const;

    std::optional<QDateTime> m_date;
    QMJournal* m_journal = nullptr;
    std::shared_ptr<QMFilteredEntriesResultsController> m_filter;
    platform::ManagedObjectContext* m_context = nullptr;
    std::shared_ptr<QMXIndividualDaySource> m_source;
    std::shared_ptr<QMXDayPageAuthorizations> m_authorizations;
    // The builder's inputs: present once a date has been set.
    bool m_hasBuilder = false;
    std::optional<QSet<QMJournal*>> m_pendingJournals;
    std::shared_ptr<void> m_daySummaryOperation;
    std::shared_ptr<const QMXIndividualDayData> m_daySummary;
    QPointer<platform::Popover> m_photoPicker;
    QMXIndividualDaySections m_sections;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::shared_ptr<QMEntryChangeHandler> m_changeHandler;
    std::unique_ptr<QMEntryObserver> m_entryObserver;
    std::shared_ptr<QM_PFBlockObserver> m_prefObserver;
    platform::ObserverToken m_criteriaObserver;
    platform::ObserverToken m_revealObserver;
    int m_deliveredCount = 0;
    QMXDayPagePermissionPrompts m_permissionPrompts;

    std::unique_ptr<QMXDayPageEntryCreator> m_entryCreator;
    std::shared_ptr<QMEditorTextCache> m_textCache;
    std::unique_ptr<QMXMultiEntryHeightGenerator> m_heightGenerator;
    // The entry cards of the entries section (their views are in m_items).
    QList<QMXMultipleEntryViewItem*> m_entryCards;

    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_content = nullptr;
    QPointer<QMXDayViewSectionHeaderView> m_header;
    // Per section, the items in order.
    QList<QList<QWidget*>> m_items;
};
