#pragma once
// The detail pane of a journal window with several entries selected: the
// selected entries as read-only cards in flowing columns, at most 200 of
// them in the order of a list over all journals (with the window's other
// criteria), or, for an on-this-day selection, grouped by year under
// sticky years-ago headers. A click on a card opens its entry in a window
// of its own. It follows the selection only while on screen; hidden, it is
// empty and does no work.
//
// Main thread only.

#include "Quillmark/MultipleEntries/QMXMultipleEntrySections.h"

#include "QMXKit/CollectionView/QMXCollectionView.h"
#include "QMXKit/Extensions/QMXViewController.h"

#include "core/services/FlowingColumns/QMFlowingColumnsLayout.h"

#include <QList>

#include <functional>
#include <memory>

class QM_PFBlockObserver;
class QMEditorTextCache;
class QMEntry;
class QMFilteredEntriesObserver;
class QMFilteredEntriesResultsController;
class QMFilteredEntriesSelection;
class QMXMultiEntryHeightGenerator;

class QMXMultipleEntryViewController : public QMXViewController,
                                       public QMXCollectionViewDataSource,
                                       public QMXCollectionViewDelegate,
                                       public QMFlowingColumnsLayoutDelegate {
    Q_OBJECT
public:
    explicit QMXMultipleEntryViewController(QObject* parent = nullptr);
    ~QMXMultipleEntryViewController() override;
    static QMXMultipleEntryViewController* createFromStoryboard();

    int maximumNumberOfEntriesShownInMultidateMode() const { return m_maximumEntries; }
    const QList<QMXMultipleEntrySection>& sections() const { return m_sections; }
    const std::shared_ptr<QMFilteredEntriesResultsController>& privateFilter() const { return m_privateFilter; }
    const std::shared_ptr<QMFilteredEntriesSelection>& selectionManager() const { return m_selectionManager; }
    const std::shared_ptr<QMEditorTextCache>& textCache() const { return m_textCache; }
    QMXCollectionView* collectionView() const { return m_collectionView; }
    QMFlowingColumnsLayout* layout() const { return m_layout; }
    bool useStickySectionHeaders() const { return m_useStickySectionHeaders; }
    // Headers only when the first section has a title.
    bool useHeaders() const;
    // The number of journals in the window filter's criteria (0 for none).
    int selectedJournalsCount();

    // A click on a card: its entry in its own window (or that window
    // brought forward); cards never stay selected.
    void didSelectEntry(QMEntry* entry);
    // Opens an entry in its own window; the window manager by default.
    void setOpenEntryWindowHandler(std::function<void(QMEntry*)> handler) { m_openEntryWindow = std::move(handler); }

    void updateSections(const QMFilteredEntriesSelection* selection);

    // The cards and headers.
    std::optional<qint64> numberOfSections(QMXCollectionView* collectionView) override;
    qint64 numberOfItemsInSection(QMXCollectionView* collectionView, qint64 section) override;
    QMXCollectionViewItem* itemForRepresentedObjectAtIndexPath(
        QMXCollectionView* collectionView, const QMIndexPath& indexPath) override;
    QWidget* viewForSupplementaryElement(
        QMXCollectionView* collectionView, const QString& kind, const QMIndexPath& indexPath) override;
    void collectionViewDidSelectItems(QMXCollectionView* collectionView, const QSet<QMIndexPath>& indexPaths) override;
    double collectionViewItemHeight(
        QMCollectionViewLayoutHost* collectionView, const QMIndexPath& indexPath, double columnWidth) override;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;

private:
    void setUpPrivateFilter();
    void stopFollowingSelection();
    void reloadEntries();
    void reloadCards();
    void invalidateCardLayout();
    QMEntry* entryAt(const QMIndexPath& indexPath) const;

    std::shared_ptr<QM_PFBlockObserver> m_timezonePrefObserver;
    std::shared_ptr<QM_PFBlockObserver> m_fontSizeObserver;
    std::shared_ptr<QMEditorTextCache> m_textCache;
    std::unique_ptr<QMXMultiEntryHeightGenerator> m_heights;
    QMXCollectionView* m_collectionView = nullptr;
    QMFlowingColumnsLayout* m_layout = nullptr;
    int m_maximumEntries = QMXMultipleEntrySections::maximumNumberOfEntriesShownInMultidateMode;
    std::shared_ptr<QMFilteredEntriesResultsController> m_privateFilter;
    std::shared_ptr<QMFilteredEntriesSelection> m_selectionManager;
    std::shared_ptr<QMFilteredEntriesObserver> m_selectionObserver;
    QList<QMXMultipleEntrySection> m_sections;
    bool m_useStickySectionHeaders = false;
    std::function<void(QMEntry*)> m_openEntryWindow;
};
