#pragma once
// The timeline: the work pane (tag 4) that lists the entries of the
// window's filter, each section introduced by a header row, in a
// virtualised list. Choosing rows selects the entries in the filter's
// selection and a selection made elsewhere selects the rows; the filter's
// change batches move the rows (QMXTimelineModel); a criteria change
// reloads them. Double click, Return and a click on an entry hand the entry
// to the window through handlers (the single-entry window and the detail
// area are the window's business). The scroll offset and the selected
// entries are kept in the preferences between appearances.
//
// Main thread only.

#include "Quillmark/Timeline/QMXMainTimelineHeaderAlertView.h"
#include "Quillmark/Timeline/QMXTrashHeaderView.h"
#include "Quillmark/WorkPanes/WorkPaneViewController.h"

#include "QMXKit/Controls/InteractionTableView.h"

#include "core/entities/Preview/QMEntryPreviewCache.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Popover.h"

#include <QList>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <optional>
#include <memory>
#include <vector>

class QLabel;
class QMEntry;
class QMXTimeLineDateButton;
class QMXTimeLineEntryView;
class QMXTimelineItemDelegate;
class QMXTimelineDropTarget;
class QMXTimelineModel;
class QMXTimelineScrubberDataSource;
class QMXWorkPaneSelection;

namespace platform {
class ScrubberTouchBarItem;
class TouchBar;
}

class QMXTimeLineViewController : public WorkPaneViewController, public InteractionTableViewDelegate {
    Q_OBJECT
public:
    explicit QMXTimeLineViewController(QObject* parent = nullptr);
    ~QMXTimeLineViewController() override;

    static QMXTimeLineViewController* controllerWithFilter(const QMXFilter& filter, QObject* parent = nullptr);

    void setFilter(const QMXFilter& filter) override;

    InteractionTableView* table();
    QMXTimelineModel* model() const { return m_model; }
    QMXTimelineItemDelegate* cellDelegate() const { return m_delegate; }
    // Takes media dropped on an entry's row into that entry.
    QMXTimelineDropTarget* dropTarget() const { return m_dropTarget.get(); }
    QMEntryPreviewCache& entryTextCache() { return m_entryTextCache; }
    bool doNotChangeSelection() const { return m_doNotChangeSelection; }

    // ---- The window's part ----
    // Shows the selected entry in the detail area (`onlyIfNotExpanded`: a
    // click, which leaves an expanded detail area alone).
    void setDisplayEntryPaneHandler(std::function<void(bool onlyIfNotExpanded)> handler)
    {
        m_displayEntryPane = std::move(handler);
    }
    // Opens the entry in a window of its own.
    void setOpenEntryWindowHandler(std::function<void(QMEntry*)> handler) { m_openEntryWindow = std::move(handler); }

    // ---- Work pane ----
    QWidget* initialFirstResponder() override;
    void didBecomeActiveWorkPane(QMXWorkPaneHost* host) override;
    void didBecomeSecondaryWorkPane(QMXWorkPaneHost* host) override;
    void workPaneReselected(QMXWorkPaneHost* host) override;
    void setContentInsets(const QMarginsF& insets) override;

    // ---- Rows and selection ----
    // The selected entries in row order.
    QList<QMEntry*> currentlySelectedEntriesInTable() const;
    // Selects exactly the rows of the selection's entries (entries not
    // listed are skipped) and scrolls the lowest one into view.
    void syncSelectionWithSelectionInFilter();
    // Reloads every row and scrolls to the top.
    void reloadDataAndScrollToTop();
    // Puts the entry's row top at the middle of the pane; nothing for an
    // entry that is not listed.
    void handleScrollToEntry(QMEntry* entry);
    // Selects every entry of the header row's section.
    void groupViewClicked(int row);

    // ---- Dragging (QMXTimeLineDragging.cpp) ----
    // What a drag of the selected rows carries: one item per selected entry,
    // in row order, so that a journal of the sidebar can take them.
    QList<platform::PasteboardItem> pasteboardItemsForDraggedRows() const;

    // ---- What the cells ask ----
    // The number of entries of the entry's day in its month section; 0 when
    // the list has no such section.
    int willHoverDaySummaryWithEntry(QMEntry* entry);
    // While the pointer rests on an entry's date: that day's date and count
    // in a popover beside it (QMXTimeLineDaySummary.cpp).
    platform::Popover* daySummaryPopover() const { return m_daySummaryPopover.data(); }
    class QMXDaySummaryPopover* daySummaryView() const;
    void updateDaySummaryHover(const std::optional<QPoint>& pointInViewport);
    // The date block under the pointer as a button of its own, laid over
    // the painted date (which shows through): read aloud as "05 TUE", it
    // puts the entry's day into the detail column when clicked. Hidden
    // while the pointer is over no date.
    QMXTimeLineDateButton* dateButton() const;
    // Puts the entry's day into the detail column.
    void timelineEntryViewCalendarDateClicked(QMEntry* entry);

    // ---- Above and instead of the list (QMXTimeLineHeader.cpp) ----
    QMXTrashHeaderView* trashHeaderView() const { return m_trashHeaderView; }
    QMXMainTimelineHeaderAlertView* alertView() const { return m_alertView; }
    QWidget* emptyTimelineView() const { return m_emptyTimelineView; }
    QLabel* placeholderTitleTextField() const { return m_placeholderTitleTextField; }
    QLabel* placeholderMessageTextField() const { return m_placeholderMessageTextField; }
    // The Trash header shows only while the Trash is the journal; its
    // button is enabled while the list holds an entry.
    void refreshTableHeaderView();
    // The empty state instead of the list while it holds nothing.
    void displayPlaceholderIfNeeded();
    // Asks the review prompt policy whether a question is due.
    void showAlertViewIfNeeded();
    void showReviewPromptAlert();
    void showFeedbackPromptAlert();
    // Deletes every entry of the Trash for good, after the window's
    // confirmation; nothing unless the Trash is the journal.
    void emptyTrashWasClicked();

    // ---- InteractionTableViewDelegate ----
    bool interactionTableViewDidClickRowAtIndex(InteractionTableView& table, int row) override;
    bool interactionTableViewDidDoubleClickRowAtIndex(InteractionTableView& table, int row) override;
    bool interactionTableViewDidPressEnterOnRowAtIndex(InteractionTableView& table, int row) override;
    bool interactionTableViewStartDrag(InteractionTableView& table, Qt::DropActions supportedActions) override;

    // The command strip's row of entry tiles ("com.quillmark.touch-bar.
    // timeline-scrubber"); it follows the table's scrolling.
    std::shared_ptr<platform::TouchBar> makeTouchBar() override;
    // Scrolls the strip to the tile of the entry in the middle of the table.
    void syncScrubberToTable();
    QMXTimelineScrubberDataSource* touchBarScrubberDataSource() const { return m_scrubberDataSource.get(); }
    std::shared_ptr<platform::ScrubberTouchBarItem> touchBarScrubberItem() const { return m_scrubberItem.lock(); }

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;
    void filteredResultsProcessedCriteriaChangesNotification(const platform::Notification& notification) override;
    void filteredResultsHaveChangesNotification(const platform::Notification& notification) override;
    void selectionStateHasChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<QMXWorkPaneSelection> selection() const;
    void makeModel();
    // A long list shows its first rows before the filter reads the others:
    // read once the table has painted them.
    void queueReadRestAfterPaint();
    // End and Page Down move past the first rows: the rest is read first.
    void readRestBeforeKey(const QEvent& event);
    void filterReadRest(const platform::Notification& notification);
    void tableViewSelectionDidChange();
    void storeOpenEntryIDs();
    void queueSyncSelection();
    QWidget* makeTableHeaderStack(QWidget* parent);
    QWidget* makeEmptyTimelineView(QWidget* parent);
    void setAlertViewHidden(bool hidden);
    QMXMainTimelineHeaderAlert feedbackPromptAlert();
    void emptyCachesAndReload();

    QPointer<InteractionTableView> m_table;
    std::unique_ptr<QMXTimelineDropTarget> m_dropTarget;
    QPointer<QObject> m_dropRegistration;
    QPointer<QWidget> m_emptyTimelineView;
    QPointer<QLabel> m_placeholderTitleTextField;
    QPointer<QLabel> m_placeholderMessageTextField;
    QPointer<QMXTrashHeaderView> m_trashHeaderView;
    QPointer<QMXMainTimelineHeaderAlertView> m_alertView;
    QPointer<platform::Popover> m_daySummaryPopover;
    int m_daySummaryRow = -1;
    QPointer<QWidget> m_dateButton;
    void placeDateButton(int row, const QRect& dateRect, const QMXTimeLineEntryView& cell);
    void dateButtonClicked();
    bool dateButtonEvent(QEvent* event);
    bool pointerIsOnDateButton() const;
    QMXTimelineModel* m_model = nullptr;
    QMXTimelineItemDelegate* m_delegate = nullptr;
    QMEntryPreviewCache m_entryTextCache;
    bool m_doNotChangeSelection = false;
    bool m_syncQueued = false;
    bool m_readRestQueued = false;
    platform::ObserverToken m_readRestObserver;
    std::function<void(bool)> m_displayEntryPane;
    std::function<void(QMEntry*)> m_openEntryWindow;
    std::vector<platform::ObserverToken> m_observers;
    std::shared_ptr<QMXTimelineScrubberDataSource> m_scrubberDataSource;
    std::weak_ptr<platform::ScrubberTouchBarItem> m_scrubberItem;
};
