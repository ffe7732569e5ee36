#pragma once
// The on-this-day mode of a journal window's detail column: the entries of
// one month and day in every year, one section per year (newest first)
// under a header with how long ago it is, the year and the year's colour,
// the entries as cards in flowing columns (the kit's collection view, only
// the cards on screen made), and a map of their places on top; a day without
// entries shows a message and two date links (that day this year and a
// year before) that open the day view.
//
// The view never changes its own date: previous, next and dismiss, and the
// date links, write the window's selection, and the detail column writes
// the date back (setCurrentDate). While on screen it watches the context's
// entries: a change of an entry's date, zone or journal reloads the day.
//
// Main thread only.

#include "Quillmark/OnThisDay/QMXOnThisDayModel.h"
#include "Quillmark/OnThisDay/QMXOnThisDayTopItemsView.h"

#include "QMXKit/CollectionView/QMXCollectionView.h"

#include "core/services/FlowingColumns/QMFlowingColumnsLayout.h"

#include "platform/ui/ViewController.h"

#include <QDateTime>
#include <QPointer>

#include <memory>
#include <optional>

class QLabel;
class QMEntry;
class QMEntryChangeHandler;
class QMEntryObserver;
class QMEditorTextCache;
class QMFilteredEntriesResultsController;
class QMFilteredEntriesSelection;
class QMXMultiEntryHeightGenerator;
class QToolButton;
namespace platform {
class ManagedObjectContext;
}

class QMXOnThisDayViewController : public platform::ViewController,
                                   public QMXCollectionViewDataSource,
                                   public QMXCollectionViewDelegate,
                                   public QMFlowingColumnsLayoutDelegate {
    Q_OBJECT
public:
    // `filter` and `selection` may be null: the date links and the moves
    // then do nothing.
    QMXOnThisDayViewController(platform::ManagedObjectContext* context,
        std::shared_ptr<QMFilteredEntriesResultsController> filter,
        std::shared_ptr<QMFilteredEntriesSelection> selection, QObject* parent = nullptr);
    ~QMXOnThisDayViewController() override;

    const std::optional<QDateTime>& currentDate() const { return m_model.currentDate; }
    // A new date reloads; the same date, or none, changes nothing.
    void setCurrentDate(const std::optional<QDateTime>& date);
    const QMXOnThisDayModel& model() const { return m_model; }
    QString dateLabelText() const;

    void refreshVisibleEntries();
    void previousButtonClicked();
    void nextButtonClicked();
    void dismissButtonClicked();
    // A click on the item of `section` at `item` (index into sections).
    void didSelectItem(qsizetype section, qsizetype item);

    // The kit preference showEntriesInDayView, flipped / read.
    void sectionHeaderToggleEntries();
    void sectionHeaderCreateEntry() { }
    bool sectionHeaderShowsEntries() const;

    // What now is, for titles; the system clock by default.
    std::function<QDateTime()> now;

    // The year sections' cards and headers; the map, message and links
    // are the list's top strip.
    QMXCollectionView* collectionView() const { return m_collectionView; }
    QMFlowingColumnsLayout* layout() const { return m_layout; }
    QMXOnThisDayTopItemsView* topItemsView() const { return m_topItemsView; }
    // The index into the model's sections of a section of the card list.
    qsizetype modelSectionOf(qint64 collectionSection) const;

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
    void viewWillAppear() override;
    void viewWillDisappear() override;

private:
    void loadEntries();
    void moveOnThisDayDate(int days);
    void openOrReveal(QMEntry* entry);
    int selectedJournalsCount() const;
    void reloadCards();
    QMEntry* entryAt(const QMIndexPath& indexPath) const;

    platform::ManagedObjectContext* m_context;
    std::shared_ptr<QMFilteredEntriesResultsController> m_filter;
    std::shared_ptr<QMFilteredEntriesSelection> m_selection;
    QMXOnThisDayModel m_model;
    std::shared_ptr<QMEditorTextCache> m_textCache;
    std::unique_ptr<QMXMultiEntryHeightGenerator> m_heights;
    // The model's Entries sections, in order: the card list's sections.
    QList<qsizetype> m_entrySections;
    std::shared_ptr<QMEntryChangeHandler> m_changeHandler;
    std::unique_ptr<QMEntryObserver> m_entryObserver;
    QPointer<QLabel> m_dismissHeaderLabel;
    QPointer<QWidget> m_dismissHeaderView;
    QPointer<QLabel> m_dateLabel;
    QPointer<QMXCollectionView> m_collectionView;
    QMFlowingColumnsLayout* m_layout = nullptr;
    QPointer<QMXOnThisDayTopItemsView> m_topItemsView;
};
