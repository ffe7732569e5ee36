// The detail pane for several selected entries: read-only cards in flowing columns, at most 200.
#include "Quillmark/MultipleEntries/QMXMultipleEntryViewController.h"

#include "Quillmark/MultipleEntries/QMXMultiEntryColors.h"
#include "Quillmark/MultipleEntries/QMXMultiEntryHeaderViews.h"
#include "Quillmark/MultipleEntries/QMXMultiEntryHeightGenerator.h"
#include "Quillmark/MultipleEntries/QMXMultipleEntryViewItem.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/entities/Preview/QMEditorTextCache.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/AppearanceFollower.h"

#include <QLabel>
#include <QVBoxLayout>

QMXMultipleEntryViewController::QMXMultipleEntryViewController(QObject* parent)
    : QMXViewController(parent)
{
}

QMXMultipleEntryViewController::~QMXMultipleEntryViewController()
{
    // The selection manager is shared and may live on after this controller, so the observer is
    // taken off it here.
    stopFollowingSelection();
}

QMXMultipleEntryViewController* QMXMultipleEntryViewController::createFromStoryboard()
{
    return new QMXMultipleEntryViewController;
}

bool QMXMultipleEntryViewController::useHeaders() const
{
    // The first section speaks for all: sectionsFor gives either one untitled section or titled
    // ones, never a mix.
    return !m_sections.isEmpty() && m_sections.front().title.has_value();
}

int QMXMultipleEntryViewController::selectedJournalsCount()
{
    const QMXFilter windowFilter = filter();
    if (!windowFilter)
        return 0;
    // Criteria that name no journals and an empty set both count as 0, and the cards then add the
    // journal's name to their metadata line.
    const auto journals = windowFilter->criteria()->journals();
    return journals ? int(journals->size()) : 0;
}

// ---- Following the window's selection ----

QWidget* QMXMultipleEntryViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("MultipleEntryView"));
    view->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_collectionView = new QMXCollectionView(view);
    m_collectionView->setObjectName(QStringLiteral("collectionView"));
    m_collectionView->setFrameShape(QFrame::NoFrame);
    // The whole view, so that its content widget shows the grey between
    // cards too; again after a palette switch.
    QWidget* cards = m_collectionView;
    platform::followPalette(view, [view, cards] {
        for (QWidget* widget : { view, cards }) {
            QPalette palette = widget->palette();
            const QColor background = QMXMultiEntryColorNamed(QStringLiteral("MultiEntryBackgroundColor"));
            palette.setColor(QPalette::Window, background);
            palette.setColor(QPalette::Base, background);
            widget->setPalette(palette);
        }
    });
    m_collectionView->viewport()->setAutoFillBackground(true);
    layout->addWidget(m_collectionView);
    return view;
}

void QMXMultipleEntryViewController::viewDidLoad()
{
    // The collection view takes over the layout; the plain pointer is kept first, because the
    // header and sticky settings and the invalidations go to the layout through it later.
    auto owned = std::make_unique<QMFlowingColumnsLayout>();
    m_layout = owned.get();
    m_collectionView->setCollectionViewLayout(std::move(owned));
    m_collectionView->setDataSource(this);
    m_collectionView->setDelegate(this);
    m_collectionView->registerItem(
        QMXMultipleEntryViewItem::itemIdentifier(), [] { return new QMXMultipleEntryViewItem; });
    m_collectionView->registerSupplementaryView(QMFlowingColumnsLayout::sectionHeader(),
        QMXMultipleEntryHeaderView::headerIdentifier(), [] { return new QMXMultipleEntryHeaderView; });
    m_layout->setUseHeaders(useHeaders());
    // The handlers below hold only this weak pointer, so a preference change that arrives after
    // the controller is gone does nothing.
    QPointer<QMXMultipleEntryViewController> weakSelf(this);
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    m_timezonePrefObserver
        = prefs.addObserverForProperty(QStringLiteral("showTimezone"), [weakSelf](QMPrefsAbstract*, const QString&) {
              if (weakSelf)
                  weakSelf->reloadCards();
          });
    m_fontSizeObserver
        = prefs.addObserverForProperty(QStringLiteral("fontSize"), [weakSelf](QMPrefsAbstract*, const QString&) {
              if (!weakSelf)
                  return;
              // The cached texts go before the layout is invalidated: the heights are then asked
              // for again, and measuring must not reuse texts built at the former font size.
              if (weakSelf->m_textCache)
                  weakSelf->m_textCache->clearCache();
              weakSelf->invalidateCardLayout();
          });
}

// The cache and the height generator are made before the selection is followed, because
// setUpPrivateFilter ends in a reload that needs both: without a generator
// collectionViewItemHeight answers 0 for each card. Each appearance with a context starts with a
// fresh cache.
void QMXMultipleEntryViewController::viewDidAppear()
{
    const QMXFilter windowFilter = filter();
    if (windowFilter && windowFilter->context()) {
        m_textCache = std::make_shared<QMEditorTextCache>(windowFilter->context());
        m_heights = std::make_unique<QMXMultiEntryHeightGenerator>(
            m_collectionView, m_textCache, QMXMultipleEntryViewItem::itemIdentifier());
    }
    setUpPrivateFilter();
}

// Selection changes travel from the window's selection to a child selection plugged into a private
// results controller, and from its observer to updateSections. Without a window filter or a
// selection for it, nothing is set up and the present sections stay.
void QMXMultipleEntryViewController::setUpPrivateFilter()
{
    const QMXFilter windowFilter = filter();
    if (!windowFilter)
        return;
    const std::shared_ptr<QMFilteredEntriesSelection> windowSelection
        = QMFilteredEntriesSelection::selectionForFilter(*windowFilter);
    if (!windowSelection)
        return;
    // This has to come before m_selectionManager is replaced below, since the observer is removed
    // from whichever manager the member holds at that moment.
    stopFollowingSelection();
    // Over every journal, so the selected entries can be put in one order
    // whatever journals the window shows.
    std::shared_ptr<QMFilteredEntriesCriteria> criteria
        = windowFilter->criteria()->childCriteriaByIgnoringKeyArray({ QStringLiteral("journals") });
    criteria->setJournals(std::nullopt);
    m_privateFilter = QMFilteredEntriesResultsController::create(windowFilter->context(), criteria);
    m_selectionManager = QMFilteredEntriesSelection::createChild(windowSelection);
    m_privateFilter->addServicePlugin(m_selectionManager);
    QPointer<QMXMultipleEntryViewController> weakSelf(this);
    m_selectionObserver = m_selectionManager->observeSelectionChange([weakSelf] {
        if (weakSelf && weakSelf->m_selectionManager)
            weakSelf->updateSections(weakSelf->m_selectionManager.get());
    });
    // The observer serves later changes; the selection as it stands now is read here.
    updateSections(m_selectionManager.get());
}

// May be called again and again: the observer is reset, so a second call finds nothing to remove.
// The private filter and the selection manager stay in place.
void QMXMultipleEntryViewController::stopFollowingSelection()
{
    if (m_selectionManager && m_selectionObserver)
        m_selectionManager->removeSelectionChangeObserver(m_selectionObserver);
    m_selectionObserver.reset();
}

void QMXMultipleEntryViewController::updateSections(const QMFilteredEntriesSelection* selection)
{
    m_sections = QMXMultipleEntrySections::sectionsForSelection(selection, m_maximumEntries);
    // Set before the reload, because reloadEntries hands it on to the layout. A null selection
    // gives no sections and no sticky headers.
    m_useStickySectionHeaders = selection && selection->onThisDayDate().has_value();
    reloadEntries();
}

void QMXMultipleEntryViewController::viewWillDisappear()
{
    // Following stops first, so that no selection change can refill the list once it is emptied.
    // The reload then drops the cards; viewDidAppear builds everything up again.
    stopFollowingSelection();
    m_sections.clear();
    reloadEntries();
}

// ---- Cards ----

void QMXMultipleEntryViewController::didSelectEntry(QMEntry* entry)
{
    if (!entry)
        return;
    // A handler, when set, replaces the window manager altogether.
    if (m_openEntryWindow) {
        m_openEntryWindow(entry);
        return;
    }
    if (QMXManagedEntryWindow* window = QMXWindowManager::shared().showSinglePaneWindowForEntry(entry))
        window->showWindow();
}

// Gives null for a path outside the present sections: in a section of 3 entries, item 2 is the
// last and item 3 gives null. Callers rely on this, as a null entry opens no window and has height
// 0.
QMEntry* QMXMultipleEntryViewController::entryAt(const QMIndexPath& indexPath) const
{
    const qint64 section = indexPath.sectionIndex();
    const qint64 item = indexPath.itemIndex();
    if (section < 0 || section >= m_sections.size() || item < 0 || item >= m_sections.at(section).entries.size())
        return nullptr;
    return m_sections.at(section).entries.at(item);
}

void QMXMultipleEntryViewController::reloadEntries()
{
    // Before the view is loaded there is nothing to reload; the sections are kept in the member
    // all the same.
    if (!m_collectionView)
        return;
    // The layout learns about headers before the reload, so that it does not lay out the new
    // sections by the rules of the old ones.
    m_layout->setUseHeaders(useHeaders());
    m_layout->setUseStickySectionHeaders(m_useStickySectionHeaders);
    m_collectionView->scrollToY(0);
    m_collectionView->reloadData();
    // Scroll bars that always take room change the width once they appear.
    QPointer<QMXMultipleEntryViewController> weakSelf(this);
    platform::DispatchQueue::main().async([weakSelf] {
        if (weakSelf)
            weakSelf->invalidateCardLayout();
    });
}

// Unlike reloadEntries, this leaves the scroll position and the header settings alone, as the
// sections are still the same.
void QMXMultipleEntryViewController::reloadCards()
{
    if (m_collectionView)
        m_collectionView->reloadData();
}

void QMXMultipleEntryViewController::invalidateCardLayout()
{
    if (m_layout)
        m_layout->invalidateLayout();
}

std::optional<qint64> QMXMultipleEntryViewController::numberOfSections(QMXCollectionView*)
{
    return m_sections.size();
}

qint64 QMXMultipleEntryViewController::numberOfItemsInSection(QMXCollectionView*, qint64 section)
{
    return section >= 0 && section < m_sections.size() ? m_sections.at(section).entries.size() : 0;
}

QMXCollectionViewItem* QMXMultipleEntryViewController::itemForRepresentedObjectAtIndexPath(
    QMXCollectionView* collectionView, const QMIndexPath& indexPath)
{
    return QMXMultipleEntryViewItem::dequeueCard(
        collectionView, indexPath, entryAt(indexPath), selectedJournalsCount(), m_textCache);
}

QWidget* QMXMultipleEntryViewController::viewForSupplementaryElement(
    QMXCollectionView* collectionView, const QString& kind, const QMIndexPath& indexPath)
{
    QWidget* made
        = collectionView->makeSupplementaryView(kind, QMXMultipleEntryHeaderView::headerIdentifier(), indexPath);
    // The text is set on every request, to an empty one if need be, so that a header handed out
    // again never keeps the title of another section.
    if (auto* header = dynamic_cast<QMXMultipleEntryHeaderView*>(made)) {
        const qint64 section = indexPath.sectionIndex();
        const bool known = section >= 0 && section < m_sections.size();
        header->label()->setText(known ? m_sections.at(section).title.value_or(QString()) : QString());
    }
    return made;
}

void QMXMultipleEntryViewController::collectionViewDidSelectItems(
    QMXCollectionView* collectionView, const QSet<QMIndexPath>& indexPaths)
{
    // Deselected before anything opens, so that a later click on the same card is again a new
    // selection.
    collectionView->deselectItems(indexPaths);
    if (indexPaths.isEmpty())
        return;
    // A set has no order: if several paths arrive, one of them opens and the others are ignored.
    didSelectEntry(entryAt(*indexPaths.begin()));
}

double QMXMultipleEntryViewController::collectionViewItemHeight(
    QMCollectionViewLayoutHost*, const QMIndexPath& indexPath, double columnWidth)
{
    QMEntry* entry = entryAt(indexPath);
    // A card can't be measured until viewDidAppear has made the generator; until then its height
    // is 0. Below, a negative column width is raised to 0 before it reaches the measuring card.
    if (!entry || !m_heights)
        return 0;
    return m_heights->heightForEntry(entry, std::max(0.0, columnWidth));
}
