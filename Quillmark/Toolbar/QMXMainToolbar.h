#pragma once
// The toolbar of every journal window: the sidebar button, the pane
// switcher, the Trash's restore and delete buttons, conceal/reveal, filter
// and search, close-entry, the date label of what is selected, the entry
// menu, new entry and (with a filter, whose context it counts in) the
// notifications of shared journals. Which items show and which are enabled follows the
// window's filter (Trash or not, one concealed journal or not) and its
// selection (nothing, one entry, several, a day, an on-this-day date).
// Entry commands go to the window's root view controller (contentVC) and
// otherwise up the responder chain.
//
// The window controller makes one per window and installs it in the
// window's tool bar (install), after setting contentVC, the filter and the
// split view.
//
// The entry menu button calls presentEntryMenu, which the window
// controller sets to show the entry context menu.
// The date label shows the toolbar metadata formatter's line for the
// selection: one entry's time and date, on this day with its count, the
// day view's day, or several entries' date range and count.
//
// Main thread only.

#include "Quillmark/Toolbar/QMXTimelineMode.h"

#include "QMXKit/Controls/QMXElidingLabel.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Responder.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSplitter>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <memory>

class QLabel;
class QMEntry;
class QMXDatePickerPopover;
class QMFilteredEntriesObserver;
class QMFilteredEntriesResultsController;
class QMFilteredEntriesSelection;
class QMJournalsChangeHandler;
class QMJournalsObserver;
class QMXNotificationsToolbarItem;
class SearchPopoverViewController;

class QMXMainToolbarDelegate {
public:
    virtual ~QMXMainToolbarDelegate() = default;
    // A QMXTimelineMode raw value.
    virtual void setWorkPaneWith(qint64 mode) = 0;
    // Whether the host has a pane for the mode; the switcher offers only those.
    virtual bool offersWorkPaneWith(qint64 mode) const { return mode == qint64(QMXTimelineMode::timeline); }
};

class QMXMainToolbar : public QObject, public platform::Responder {
    Q_OBJECT
public:
    // The item identifiers.
    static const QString sideMenuIdentifier, sidebarTrackingSeparatorIdentifier, timelineSegmentedControlIdentifier,
        flexibleSpaceIdentifier, restoreIdentifier, deleteIdentifier, concealIdentifier, filterIdentifier,
        searchIdentifier, trackingSeparatorIdentifier, entryCloseIdentifier, metadataLabelIdentifier, moreIdentifier,
        newEntryIdentifier, spaceIdentifier, notificationsIdentifier;

    explicit QMXMainToolbar(QObject* parent = nullptr);
    ~QMXMainToolbar() override;

    void setContentVC(QObject* contentVC) { m_contentVC = contentVC; }
    QObject* contentVC() const { return m_contentVC.data(); }
    void setFilter(std::shared_ptr<QMFilteredEntriesResultsController> filter);
    const std::shared_ptr<QMFilteredEntriesResultsController>& filter() const { return m_filter; }
    void setSplitViewController(QSplitter* splitView) { m_splitView = splitView; }
    // Also shows the segments of the modes the delegate offers (the timeline
    // alone without a delegate).
    void setSelectionDelegate(QMXMainToolbarDelegate* delegate);
    QMXTimelineMode timelineMode = QMXTimelineMode::timeline;

    // Builds the items into `bar` (once).
    void install(QToolBar* bar);
    QToolBar* toolBar() const { return m_bar.data(); }

    // ---- Items ----

    // Every identifier the toolbar can show, in order.
    QStringList allowedItemIdentifiers() const { return m_order; }
    // Those, without the ones hidden now.
    QStringList defaultItemIdentifiers() const;
    QSet<QString> hiddenIdentifiers() const;
    // The identifiers of the items shown now, in order.
    QStringList visibleItemIdentifiers() const;
    QAction* itemWithIdentifier(const QString& identifier) const { return m_items.value(identifier); }
    QToolButton* buttonWithIdentifier(const QString& identifier) const;
    // The segments shown, as QMXTimelineMode raw values in order.
    QList<qint64> offeredModes() const;
    // The switcher's checked segment; -1 for none.
    int selectedSegment() const;
    QString metadataLabelText() const;

    // ---- Updates ----

    void refreshItems();
    void validateVisibleItems();
    void trashCheck();
    void updateMetadataLabel();
    void filterCriteriaWasChanged();
    void journalsChanged();

    // ---- Actions (each with the clicked control) ----

    void clickedTimelineSelectionControl(int segment);
    void filterButtonClicked(QWidget* sender);
    void searchButtonClicked(QWidget* sender);
    void newEntryButtonClicked(Qt::KeyboardModifiers modifiers);
    void concealButtonClicked();

    // The Notifications button's count and list; none without a filter.
    QMXNotificationsToolbarItem* notificationsItem() const { return m_notifications; }

    // The popover the search button toggles; made on first use.
    platform::Popover* searchPopover() const { return m_searchPopover.data(); }
    SearchPopoverViewController* searchController() const;
    // The filter menu of the last click.
    QMenu* lastFilterMenu() const { return m_filterMenu.data(); }
    // Made for every search popover (tests give it their index).
    std::function<void(SearchPopoverViewController*)> configureSearchController;

    std::function<void(QWidget* sender)> presentEntryMenu;
    // The date label's popover for the one selected entry; nothing for no
    // entry or several.
    void presentDatePickerPopover(QWidget* sender);
    QMXDatePickerPopover* datePickerPopover() const;
    // The switcher shows `mode` as chosen, without switching panes.
    void showTimelineMode(QMXTimelineMode mode);

private:
    // `iconName` as QMXActionIcon takes it.
    QAction* addButton(const QString& identifier, const QString& title, const QString& comment, const QString& iconName,
        std::function<void(QWidget*)> clicked);
    void buildItems();
    // The groups of items, left to right.
    void addSpaceItem(const QString& identifier, QWidget* widget);
    QWidget* flexibleSpace();
    void addSidebarItems();
    void addPaneSwitcher();
    QToolButton* makeSegment(QMXTimelineMode mode, QWidget* switcher);
    void addTrashItems(bool split);
    // The gap after the Trash buttons without a split view, in the font's scale.
    static int fixedSpaceWidth();
    void addConcealFilterAndSearchButtons();
    void addEntryColumnItems();
    void addMetadataLabel();
    // With a filter: the Notifications button and its count in the filter's context.
    void addNotificationsButton();
    // Icons, their size and the date's font picked again for the palette
    // and font of the moment.
    void followAppearance();
    void selectionChanged();
    void sendToWindow(const QString& action, QWidget* sender);
    bool nothingSelected() const;
    std::shared_ptr<QMFilteredEntriesSelection> selection() const;

    std::shared_ptr<QMFilteredEntriesResultsController> m_filter;
    std::shared_ptr<QMFilteredEntriesObserver> m_selectionObserver;
    platform::ObserverToken m_criteriaObserver;
    // Changes of the context: a new date of the selected entry shows at once.
    platform::ObserverToken m_entryChangesObserver;
    bool m_labelUpdateQueued = false;
    std::shared_ptr<QMJournalsChangeHandler> m_journalsHandler;
    std::unique_ptr<QMJournalsObserver> m_journalsObserver;
    QPointer<QObject> m_contentVC;
    QPointer<QSplitter> m_splitView;
    QMXMainToolbarDelegate* m_selectionDelegate = nullptr;
    QPointer<QToolBar> m_bar;
    QStringList m_order;
    QHash<QString, QAction*> m_items;
    QHash<QString, QString> m_iconNames; // by item identifier
    QList<QPointer<QToolButton>> m_segments;
    QPointer<QMXElidingLabel> m_metadataText;
    QPointer<QWidget> m_fixedSpace;
    QPointer<platform::Popover> m_searchPopover;
    QPointer<QMenu> m_filterMenu;
    QPointer<QMXDatePickerPopover> m_datePicker;
    QMXNotificationsToolbarItem* m_notifications = nullptr; // a child
};
