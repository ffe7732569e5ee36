#pragma once
// The search popover's content: the user types, the full-text index is
// searched at once (one search at a time on the popover's own serial queue,
// the previous ones cancelled and their reports dropped), and the list shows
// the matching tags and places, then the entries of the window's
// journal under a group row, then a group of all journals' matches. The
// first page of entries is shown as soon as it is known, its excerpts as
// soon as the search has read them; the count and the other entries
// follow, and entry rows are made as the list scrolls. Moving through the entries
// previews each in the window; opening one reads it; a group row's "Apply
// Filter" makes the matches the window's search filter.
//
// Commands go to the popover's own responder chain and then to the
// secondary responder (the window's root view controller):
// "handleReadForEntry:" and "handleReadWithoutDismissalForEntry:", each with
// the entry as the sender's value (QMEntry*).
//
// Main thread only; the searches run on the serial queue, read the store
// through a reading context of their own (never the popover's), and report
// back to the main queue, where a report for a popover that is gone is
// dropped. A popover may go, and its context with it, while its search
// runs.

#include "Quillmark/Toolbar/SearchPopoverResult.h"

#include "core/services/Search/QMSearchIndex.h"

#include "platform/dispatch/OperationQueue.h"
#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ViewController.h"

#include <QLineEdit>
#include <QHash>
#include <QSet>
#include <QList>
#include <QListView>
#include <QPointer>
#include <QToolButton>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QMEntry;
class QMEntrySearchOperation;
class QMFilteredEntriesCriteria;
class QMImageCache;
class QMLocation;
class QMSearchIndexQueue;
class QMTag;
class QMXSearchResultsModel;
namespace platform {
class ManagedObject;
class ManagedObjectContext;
}

class SearchPopoverViewController : public platform::ViewController {
    Q_OBJECT
public:
    // Row heights by kind and the table's greatest height at the design's
    // font; heightOfRow and the popover's sizing grow them with the
    // desktop's font.
    static constexpr int kEntryRowHeight = 64;
    static constexpr int kTagRowHeight = 43;
    static constexpr int kGroupRowHeight = 25;
    static constexpr int kOtherRowHeight = 64;
    static constexpr int kMaximumTableHeight = 500;
    // The excerpt's length in tokens, as the index counts them.
    static constexpr int kExcerptLength = -15;
    // How long a search waits for the window to take its first page before
    // it reads the rest of its matches.
    static constexpr std::chrono::milliseconds kFirstPageHandOver { 1000 };

    explicit SearchPopoverViewController(QObject* parent = nullptr);
    ~SearchPopoverViewController() override;

    // ---- Set by the toolbar ----

    void setCriteria(std::shared_ptr<QMFilteredEntriesCriteria> criteria);
    const std::shared_ptr<QMFilteredEntriesCriteria>& criteria() const { return m_criteria; }
    void setSecondaryResponder(QObject* responder) { m_secondaryResponder = responder; }
    QObject* secondaryResponder() const { return m_secondaryResponder.data(); }
    void setPopover(platform::Popover* popover) { m_popover = popover; }
    platform::Popover* popover() const { return m_popover.data(); }

    // ---- What a search works on; the shared data model's when not set ----

    void setSearchContext(platform::ManagedObjectContext* context) { m_context = context; }
    platform::ManagedObjectContext* searchContext() const;
    // The index queue; the default index file's, opened on first use, when not set.
    void setSearchIndexQueue(std::shared_ptr<QMSearchIndexQueue> queue) { m_searchIndexQueue = std::move(queue); }
    QMSearchIndexQueue* searchIndexQueue();
    // Whether the index is being rebuilt; the shared search maintainer's when not set.
    std::function<bool()> indexIsRebuilding;
    void setImageCache(std::shared_ptr<QMImageCache> cache) { m_imageCache = std::move(cache); }

    // ---- State ----

    const QString& searchText() const { return m_searchText; }
    const QString& lastRawSearchTFValue() const { return m_lastRawSearchTFValue; }
    // The rows made so far (entries beyond them wait in the model).
    const QList<SearchPopoverResult>& searchResults() const;
    QMXSearchResultsModel* resultsModel() const { return m_model; }
    // Entries made into rows at a time (the first page, and each page the list fetches).
    void setPageSize(int size) { m_pageSize = std::max(1, size); }
    platform::OperationQueue& searchQueue() { return m_searchQueue; }
    // Searches added to the queue so far (each text change that searched).
    int searchesStarted() const { return m_searchesStarted; }

    // ---- Steps ----

    void clearSearchField();
    void searchTextDidChange();
    void updateSearchFieldState();
    void updateSearchTextFromLastRaw();
    void updateSearchText(const QString& text, qsizetype currentPosition);
    // A search's first page and metadata; then all of its matches. Reports
    // of any search but the newest are dropped.
    void searchFirstPageArrived(const std::shared_ptr<QMEntrySearchOperation>& operation, int generation);
    // The excerpts of a search's first page, by entry identifier, read on
    // the search's thread after the page was shown; until then its rows
    // draw without one rather than read the index themselves.
    void searchExcerptsArrived(const std::shared_ptr<QMEntrySearchOperation>& operation, int generation,
        const QHash<QString, QMSearchSnippet>& excerpts);
    void searchCompleted(const std::shared_ptr<QMEntrySearchOperation>& operation, int generation);
    std::shared_ptr<QMXSearchPopoverGroupResult> firstGroupResult() const;
    void applyFilterForGroupResult(const std::shared_ptr<QMXSearchPopoverGroupResult>& group);
    void openEntryAtRowIndex(int row);
    bool tryToPerformForPrimaryAndSecondaryWithSelector(const QString& selector, QMEntry* entry);
    void handleTableSelectionChanged();
    void updatePopoverSize();
    // The Down arrow in the field.
    void moveDown();
    // The Up arrow on the table's first selectable row.
    void moveUpFromFirstRow();
    // The excerpt of an entry for the current search text, with its matched
    // runs (start, length), read through the index queue together with
    // those of the next rows (up to a page) that have none yet.
    QString excerptForEntry(QMEntry* entry, QList<std::pair<int, int>>* highlights);
    // "long date   short time" in the entry's own zone.
    static QString dateTextForEntry(QMEntry* entry);
    QImage thumbnailForEntry(QMEntry* entry);

    static int heightOfRow(const SearchPopoverResult& result);
    static bool isSelectableRow(const SearchPopoverResult& result) { return !result.isGroup(); }

    // The widgets; null before the view loads.
    QLineEdit* searchField() const { return m_searchField; }
    QToolButton* clearSearchStrBtn() const { return m_clearButton; }
    QListView* tableView() const { return m_tableView; }
    // The table's height as last sized.
    int tableHeight() const { return m_tableHeight; }

    QWidget* initialFirstResponder() override;

signals:
    // A search's results were taken into the list.
    void searchResultsChanged();

protected:
    QWidget* loadView() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Each group row's "Apply Filter (n)" as a button in the row, so the keys
    // reach it with Tab; its words follow the group's count.
    void placeApplyFilterButtons();
    // The steps of a search, in order.
    bool searchIndexRebuilding() const;
    // A search typed before the index's catch-up waits for it; true when it waits.
    bool deferUntilCatchUp(const QString& text, qsizetype currentPosition);
    void reportSearchToMainQueue(const std::shared_ptr<QMEntrySearchOperation>& operation, int generation);
    // On the search's thread: hands the first page to the main queue, waits
    // a while for it to be shown, then reads and hands over its excerpts.
    // It reaches the popover only through the main queue's reports.
    static void handOverFirstPage(const QPointer<SearchPopoverViewController>& self,
        const std::shared_ptr<QMEntrySearchOperation>& running, const std::shared_ptr<QMSearchIndexQueue>& keepIndex,
        const QString& searchText, int generation);
    void selectRow(int row);
    int selectedRow() const;

    std::shared_ptr<QMFilteredEntriesCriteria> m_criteria;
    QPointer<QObject> m_secondaryResponder;
    QPointer<platform::Popover> m_popover;
    platform::ManagedObjectContext* m_context = nullptr;
    std::shared_ptr<QMSearchIndexQueue> m_searchIndexQueue;
    std::shared_ptr<QMImageCache> m_imageCache;
    QString m_searchText;
    QString m_lastRawSearchTFValue;
    // The newest search; older ones' reports are dropped.
    int m_searchGeneration = 0;
    int m_pageSize = 50;
    // The row of the journal's group of the newest search, or -1.
    int m_entryGroupRow = -1;
    // A group applied before its search had every match: applied on completion.
    std::shared_ptr<QMXSearchPopoverGroupResult> m_pendingApply;
    // Excerpts of the first page and of the rows drawn since the last
    // results, for repaints.
    struct Excerpt {
        QString text;
        QList<std::pair<int, int>> highlights;
    };
    // The index's snippet as the row shows it; empty for none.
    static Excerpt excerptFromSnippet(const QMSearchSnippet* snippet);
    QHash<QMEntry*, Excerpt> m_excerpts;
    // The first page's entries whose excerpts the search is reading.
    QSet<QMEntry*> m_excerptsComing;
    platform::OperationQueue m_searchQueue;
    platform::ObserverToken m_criteriaObserver;
    int m_searchesStarted = 0;
    int m_tableHeight = 0;
    // A search typed before the index caught up with the start's store
    // waits for it, then searches the text typed last.
    bool m_waitingForCatchUp = false;
    QString m_textAfterCatchUp;
    qsizetype m_positionAfterCatchUp = 0;

    QPointer<QLineEdit> m_searchField;
    QPointer<QToolButton> m_clearButton;
    QPointer<QListView> m_tableView;
    QMXSearchResultsModel* m_model;
};
