// The media work pane: the filter's photos, videos, recordings and PDFs in the grid under a kinds
// control.
#include "Quillmark/Media/QMXMediaViewController.h"

#include "Quillmark/Media/QMXMediaCollectionView.h"
#include "Quillmark/Media/QMXMediaContextMenu.h"
#include "Quillmark/Media/QMXMediaKindsControl.h"
#include "Quillmark/WorkPanes/QMXWorkPaneSelection.h"

#include "QMXKit/Extensions/QMXResponderActions.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Concealment/QMConcealedJournalsManager.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/ui/ResponderChain.h"

#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

namespace {

// The criteria keys that the pane's own child criteria does not take over from the window's, used
// once in viewDidLoad. They have to stay the same four kinds that updateChildCriteria and
// didClickMediaSegmentedControl set on the child: a kind left out here would follow the window
// again and undo the choice made in the pane.
const QStringList& mediaKindKeys()
{
    static const QStringList keys = { QStringLiteral("hasVideo"), QStringLiteral("hasAudio"), QStringLiteral("hasPDF"),
        QStringLiteral("hasPhoto") };
    return keys;
}

} // namespace

QMXMediaViewController::QMXMediaViewController(QObject* parent)
    : WorkPaneViewController(parent)
{
    registerAction(QStringLiteral("pressedEnter:"), [this](const platform::ActionSender&) { pressedEnter(); });
}

// The observers go first, since their callbacks capture this pane. The data source and delegate
// are its children and are destroyed with it, so a grid that still exists is detached from both
// beforehand.
QMXMediaViewController::~QMXMediaViewController()
{
    m_criteriaObserver.reset();
    m_revealedObserver.reset();
    if (m_collectionView) {
        m_collectionView->setDelegate(nullptr);
        m_collectionView->setDataSource(nullptr);
    }
}

// The filter is set before anything can load the view, because viewDidLoad reads it to build the
// pane's media list.
QMXMediaViewController* QMXMediaViewController::controllerWithFilter(const QMXFilter& filter, QObject* parent)
{
    auto* pane = new QMXMediaViewController(parent);
    pane->setFilter(filter);
    pane->setTag(WorkPaneViewController::photos);
    return pane;
}

// Null until viewDidLoad has made the child results, and for good in a pane without a filter, so
// callers test it.
std::shared_ptr<QMFilteredEntriesCriteria> QMXMediaViewController::mediaCriteria() const
{
    return m_mediaTimelineFilter ? m_mediaTimelineFilter->criteria() : nullptr;
}

QWidget* QMXMediaViewController::initialFirstResponder()
{
    // Asked for its side effect: loading the view is what creates the grid, and without it a pane
    // not yet shown would return null.
    view();
    return m_collectionView;
}

// Builds the widgets without a layout on the root. Their places depend on the top inset, so
// layOutView sets them by hand, on each resize seen by the event filter installed at the end.
QWidget* QMXMediaViewController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("QMXMediaView"));
    m_kindsBar = new QWidget(root);
    m_kindsBar->setAutoFillBackground(true);
    auto* barRow = new QHBoxLayout(m_kindsBar);
    barRow->setContentsMargins(8, 6, 8, 6);
    m_mediaSegmentedControl = new QMXMediaKindsControl(m_kindsBar);
    m_mediaSegmentedControl->setSegmentCount(5);
    const QStringList labels
        = { QMMainLocalizedString(QStringLiteral("All"), QStringLiteral("Media kinds: every kind")),
              QMMainLocalizedString(QStringLiteral("Photos"), QStringLiteral("Media kinds: photos")),
              QMMainLocalizedString(QStringLiteral("Videos"), QStringLiteral("Media kinds: videos")),
              QMMainLocalizedString(QStringLiteral("Audio"), QStringLiteral("Media kinds: audio")),
              QMMainLocalizedString(QStringLiteral("PDFs"), QStringLiteral("Media kinds: PDFs")) };
    // Index and tag are the same number, so the order of the labels must follow the Segment enum:
    // "Audio" is fourth and gets tag 3, which is audioSegment.
    for (int segment = 0; segment < labels.size(); ++segment) {
        m_mediaSegmentedControl->setLabel(labels.at(segment), segment);
        m_mediaSegmentedControl->setTag(segment, segment);
    }
    barRow->addStretch();
    barRow->addWidget(m_mediaSegmentedControl);
    barRow->addStretch();
    connect(m_mediaSegmentedControl, &QMXMediaKindsControl::activated, this,
        &QMXMediaViewController::didClickMediaSegmentedControl);

    m_collectionView = new QMXMediaCollectionView(root);
    // The grid takes the keys when the pane shows; a reader names it so.
    m_collectionView->setAccessibleName(QMMainLocalizedString(
        QStringLiteral("Media"), QStringLiteral("The media pane's grid, as a screen reader names it")));
    QMXInstallMediaContextMenu(*this);
    m_emptyTimelineView = new QLabel(
        QMMainLocalizedString(QStringLiteral("No Media"), QStringLiteral("The media pane when nothing matches")), root);
    m_emptyTimelineView->setAlignment(Qt::AlignCenter);
    QFont font = m_emptyTimelineView->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    m_emptyTimelineView->setFont(font);
    m_emptyTimelineView->setForegroundRole(QPalette::PlaceholderText);
    // The label is raised over the grid and covers the same rectangle, so it must let the mouse
    // through to the grid.
    m_emptyTimelineView->setAttribute(Qt::WA_TransparentForMouseEvents);
    root->installEventFilter(this);
    return root;
}

// Makes the child results, data source and delegate before attaching them to the grid and loading
// it; the observers come last, when all they touch exists. Without a filter both pointers stay
// null, the grid is given nulls and the empty label is shown directly.
void QMXMediaViewController::viewDidLoad()
{
    m_segmentedControlBackgroundTopConstraint = int(contentInsets().top());
    QPalette ground = m_collectionView->viewport()->palette();
    ground.setColor(QPalette::Window, ground.color(QPalette::Base));
    m_collectionView->viewport()->setPalette(ground);
    m_collectionView->setSelectable(true);

    const QMXFilter& window = filter();
    if (window && window->criteria()) {
        const std::shared_ptr<QMFilteredEntriesCriteria> child
            = window->criteria()->childCriteriaByIgnoringKeyArray(mediaKindKeys());
        m_mediaTimelineFilter = QMFilteredEntriesResultsController::create(window->context(), child);
        // Fetched once, so that it reports its entries' changes to the media.
        m_mediaTimelineFilter->countOfResultsWithSections(false);
        m_mediaDataSource = new QMXMediaDataSource(m_mediaTimelineFilter, m_collectionView, this);
        m_mediaDataSource->setEmptyTimelineView(m_emptyTimelineView);
        m_mediaDelegate = new QMXMediaDelegate(m_mediaDataSource, this, this);
    }
    m_collectionView->setCollectionViewLayout(std::make_unique<QMXMediaCollectionViewLayout>());
    m_collectionView->setDataSource(m_mediaDataSource);
    m_collectionView->setDelegate(m_mediaDelegate);

    setSegmentAndSelectionColor();
    if (m_mediaDataSource)
        m_mediaDataSource->configureEmptyTimelineViewVisibility();
    else
        m_emptyTimelineView->show();
    m_collectionView->reloadData();
    layOutView();

    auto& center = platform::NotificationCenter::defaultCenter();
    // No sender is named, so changes of the window's criteria and of the pane's own both arrive
    // here. The handler works everything out again from the current criteria and does not depend
    // on which one changed.
    m_criteriaObserver = center.addObserver(QMFilteredEntriesCriteriaChangedNotification, nullptr, {},
        [this](const platform::Notification&) { setSegmentAndSelectionColor(); });
    m_revealedObserver = center.addObserver(
        revealedEntriesUpdated, nullptr, {}, [this](const platform::Notification&) { reloadVisibleItems(); });
}

bool QMXMediaViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewIfLoaded() && event->type() == QEvent::Resize)
        layOutView();
    // The resize is only observed, never consumed: the root still gets it.
    return WorkPaneViewController::eventFilter(watched, event);
}

// Stacks the bar and the grid below the top inset. With an inset of 52 and a root of 800 by 600,
// the bar covers y 52 to 88 and the grid gets the remaining 512. In a root only 60 high the
// remainder would be -28, so it is held at 0. Does nothing before the view is loaded.
void QMXMediaViewController::layOutView()
{
    QWidget* root = viewIfLoaded();
    if (!root || !m_kindsBar)
        return;
    const int top = m_segmentedControlBackgroundTopConstraint;
    m_kindsBar->setGeometry(0, top, root->width(), kindsBarHeight);
    const QRect grid(0, top + kindsBarHeight, root->width(), std::max(0, root->height() - top - kindsBarHeight));
    m_collectionView->setGeometry(grid);
    m_emptyTimelineView->setGeometry(grid);
    m_emptyTimelineView->raise();
}

// May run before the view is loaded: layOutView then returns at once, and viewDidLoad reads the
// inset again.
void QMXMediaViewController::setContentInsets(const QMarginsF& insets)
{
    WorkPaneViewController::setContentInsets(insets);
    m_segmentedControlBackgroundTopConstraint = int(insets.top());
    layOutView();
}

void QMXMediaViewController::workPaneReselected(QMXWorkPaneHost*)
{
    if (m_collectionView)
        m_collectionView->scrollToTop();
}

void QMXMediaViewController::reloadVisibleItems()
{
    if (m_collectionView)
        m_collectionView->reloadItems(m_collectionView->indexPathsForVisibleItems());
}

void QMXMediaViewController::setSegmentAndSelectionColor()
{
    configureSegmentedControl();
    updateSelectionColor();
}

// A journal's own colour is used only when the criteria names exactly one and it is not null. No
// journal set, an empty one or two journals all give the default colour.
void QMXMediaViewController::updateSelectionColor()
{
    if (!m_mediaDataSource)
        return;
    const std::shared_ptr<QMFilteredEntriesCriteria> criteria = mediaCriteria();
    const auto journals = criteria ? criteria->journals() : std::nullopt;
    QColor color = defaultSelectionColor();
    if (journals && journals->size() == 1 && *journals->begin())
        color = (*journals->begin())->color();
    m_mediaDataSource->setSelectionColor(color);
}

// Only the colour is refreshed here; the segments follow the criteria notification observed in
// viewDidLoad.
void QMXMediaViewController::filteredResultsProcessedCriteriaChangesNotification(
    const platform::Notification& notification)
{
    WorkPaneViewController::filteredResultsProcessedCriteriaChangesNotification(notification);
    updateSelectionColor();
}

// Starts from five enabled segments, which clears a "Multiple" left by an earlier pass, then lets
// the window's kinds disable the control again. What is selected at the end is read from the
// pane's own criteria, after updateChildCriteria has brought it in line.
void QMXMediaViewController::configureSegmentedControl()
{
    if (!m_mediaSegmentedControl)
        return;
    m_mediaSegmentedControl->setEnabled(true);
    m_mediaSegmentedControl->setSegmentCount(5);
    const std::shared_ptr<QMFilteredEntriesCriteria> window = filter() ? filter()->criteria() : nullptr;
    if (window && (window->hasPDF() || window->hasAudio() || window->hasVideo() || window->hasPhoto()))
        updateChildCriteria();
    // Six segments mean updateChildCriteria has just selected "Multiple". Going on would replace
    // it with a single kind: for photos and videos together, the tests below would pick Videos.
    if (m_mediaSegmentedControl->segmentCount() == 6)
        return;
    const std::shared_ptr<QMFilteredEntriesCriteria> media = mediaCriteria();
    int tag = allSegment;
    if (media) {
        // The order matters only while several kinds are set: PDF wins over audio, audio over
        // video, video over photo. With none set, "All" stays selected.
        if (media->hasPDF())
            tag = pdfSegment;
        else if (media->hasAudio())
            tag = audioSegment;
        else if (media->hasVideo())
            tag = videosSegment;
        else if (media->hasPhoto())
            tag = photosSegment;
    }
    m_mediaSegmentedControl->selectSegmentWithTag(tag);
}

// Copies the window's kinds to the pane's criteria and locks the control meanwhile. Photos and
// PDFs count as 2 and add the sixth segment; photos alone count as 1, keep five segments and leave
// the selection to configureSegmentedControl; 0 enables the control again. The setters can lead
// back into this method through the criteria observer, which comes to rest because an unchanged
// value posts nothing.
void QMXMediaViewController::updateChildCriteria()
{
    const std::shared_ptr<QMFilteredEntriesCriteria> window = filter() ? filter()->criteria() : nullptr;
    const std::shared_ptr<QMFilteredEntriesCriteria> media = mediaCriteria();
    if (!window || !m_mediaSegmentedControl)
        return;
    const int kinds
        = int(window->hasPhoto()) + int(window->hasVideo()) + int(window->hasAudio()) + int(window->hasPDF());
    m_mediaSegmentedControl->setEnabled(false);
    if (kinds >= 2) {
        m_mediaSegmentedControl->setSegmentCount(6);
        m_mediaSegmentedControl->setLabel(
            QMMainLocalizedString(QStringLiteral("Multiple"), QStringLiteral("Title for segmented control option")),
            multipleSegment);
        m_mediaSegmentedControl->setTag(multipleSegment, multipleSegment);
        m_mediaSegmentedControl->setSelectedSegment(multipleSegment);
    } else if (kinds == 0) {
        m_mediaSegmentedControl->setEnabled(true);
    }
    if (!media)
        return;
    // Each setter posts its own change when the value really changes; the
    // results refresh on it and the control is configured again.
    media->setHasAudio(window->hasAudio());
    media->setHasVideo(window->hasVideo());
    media->setHasPDF(window->hasPDF());
    media->setHasPhoto(window->hasPhoto());
}

// Sets at most one kind, and "All" clears all four. "Multiple" (5) lies above pdfSegment and is
// refused, as it stands for no single kind. Going from PDFs to Photos, the photo flag is set
// before the PDF flag is cleared, so a pass of configureSegmentedControl in between still finds
// PDF; the last real change settles the selection.
void QMXMediaViewController::didClickMediaSegmentedControl(int segment)
{
    const std::shared_ptr<QMFilteredEntriesCriteria> media = mediaCriteria();
    if (!media || segment < allSegment || segment > pdfSegment)
        return;
    media->setHasPhoto(segment == photosSegment);
    media->setHasVideo(segment == videosSegment);
    media->setHasAudio(segment == audioSegment);
    media->setHasPDF(segment == pdfSegment);
}

void QMXMediaViewController::sendUpChain(const QString& action, QMAttachment* attachment)
{
    // The action starts at the grid and travels up from there; before the grid exists the root
    // view is used, and without either nothing is sent.
    QObject* start = m_collectionView ? static_cast<QObject*>(m_collectionView.data()) : viewIfLoaded();
    if (start)
        platform::ResponderChain::tryToPerform(start, action, platform::ActionSender::withValue(attachment, this));
}

// The flag stays up while the action runs, because showing the entry can change the window's
// selection and so call selectionStateHasChanged. Without it, picking an entry's third photo could
// move the selection to its first. The test at the top stops the opposite echo, when
// selectionStateHasChanged itself selects a cell.
void QMXMediaViewController::selectAttachment(QMAttachment* attachment)
{
    if (m_ignoreSelectionChange)
        return;
    m_ignoreSelectionChange = true;
    sendUpChain(QMXResponderActions::handleReadWithoutDismissalForAttachment, attachment);
    m_ignoreSelectionChange = false;
}

// Unlike selectAttachment this does not test the flag, so an explicit request to open is sent even
// during a selection change.
void QMXMediaViewController::readEntryForAttachment(QMAttachment* attachment)
{
    m_ignoreSelectionChange = true;
    sendUpChain(QMXResponderActions::handleReadForAttachment, attachment);
    m_ignoreSelectionChange = false;
}

// With several cells selected only the first one the selection yields is opened. An empty
// selection, or an item without an attachment, does nothing.
void QMXMediaViewController::pressedEnter()
{
    if (!m_collectionView || !m_mediaDataSource || m_collectionView->selectionIndexPaths().isEmpty())
        return;
    QMAttachment* attachment
        = m_mediaDataSource->attachmentForIndexPath(*m_collectionView->selectionIndexPaths().begin());
    if (attachment)
        readEntryForAttachment(attachment);
}

void QMXMediaViewController::scrollToAttachment(QMAttachment* attachment)
{
    if (m_isProgrammaticallyScrolling || !m_mediaDataSource || !m_collectionView)
        return;
    const std::optional<int> item = m_mediaDataSource->indexPathForAttachment(attachment);
    if (!item)
        return;
    m_isProgrammaticallyScrolling = true;
    // The animation ends after this call has returned, and the pane may be gone by then. Until
    // that callback clears the flag, further scroll requests are dropped.
    const QPointer<QMXMediaViewController> self(this);
    m_collectionView->scrollToItemCentered(*item, scrollAnimationMs, [self] {
        if (self)
            self->m_isProgrammaticallyScrolling = false;
    });
}

// Follows the window's selection only when it holds exactly one entry. An entry without a photo,
// or whose first photo is not in the grid, for example while Videos is chosen, leaves the grid's
// selection as it was.
void QMXMediaViewController::selectionStateHasChanged()
{
    if (!m_collectionView || !m_mediaDataSource || m_ignoreSelectionChange)
        return;
    const auto selection = QMXWorkPaneSelection::selectionForFilter(filter().get());
    const QSet<QMEntry*> selected = selection ? selection->selected() : QSet<QMEntry*>();
    if (selected.size() != 1 || !*selected.begin())
        return;
    QMPhoto* photo = (*selected.begin())->firstPhoto();
    const std::optional<int> item = photo ? m_mediaDataSource->indexPathForAttachment(photo) : std::nullopt;
    if (!item)
        return;
    // Keeps the cell selected here from being sent back to the window by selectAttachment as if
    // the user had picked it.
    m_ignoreSelectionChange = true;
    m_collectionView->setSelectionIndexPaths({ *item });
    m_collectionView->scrollToItemAtNearestEdge(*item);
    m_ignoreSelectionChange = false;
}
