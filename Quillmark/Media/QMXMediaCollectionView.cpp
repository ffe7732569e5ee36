// The media grid view: virtualised cells, selection by click and keys, previews and menus.
#include "Quillmark/Media/QMXMediaCollectionView.h"

#include "Quillmark/Media/QMXMediaCollectionViewCell.h"
#include "Quillmark/Media/QMXMediaContentView.h"
#include "Quillmark/Media/QMXMediaTimelineVideoPlayerView.h"

#include "QMXKit/KeyCommands/QMXKeyCommandHandler.h"
#include "QMXKit/Controls/QMXFocusRing.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

QMXMediaCollectionView::QMXMediaCollectionView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    QMXFocusRing::attach(this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(40);
    setCollectionViewLayout(std::make_unique<QMXMediaCollectionViewLayout>());
    registerAction(
        QStringLiteral("quickLookPreviewItems:"), [this](const platform::ActionSender&) { quickLookPreviewItems(); });
    registerAction(QStringLiteral("moveUp:"), [this](const platform::ActionSender&) { moveSelection(0, -1); });
    registerAction(QStringLiteral("moveDown:"), [this](const platform::ActionSender&) { moveSelection(0, 1); });
    registerAction(QStringLiteral("moveLeft:"), [this](const platform::ActionSender&) { moveSelection(-1, 0); });
    registerAction(QStringLiteral("moveRight:"), [this](const platform::ActionSender&) { moveSelection(1, 0); });
}

QMXMediaCollectionView::~QMXMediaCollectionView()
{
    if (platform::QuickLookPanel::sharedExists()
        && platform::QuickLookPanel::shared()->currentController() == static_cast<QObject*>(this))
        platform::QuickLookPanel::shared()->setDataSource(nullptr);
    qDeleteAll(m_visible);
    qDeleteAll(m_reusable);
}

void QMXMediaCollectionView::setCollectionViewLayout(std::unique_ptr<QMXMediaCollectionViewLayout> layout)
{
    if (m_layout)
        m_layout->setHost(nullptr);
    m_layout = std::move(layout);
    if (m_layout)
        m_layout->setHost(this);
}

qreal QMXMediaCollectionView::layoutBoundsWidth() const
{
    return viewport()->width();
}

int QMXMediaCollectionView::layoutNumberOfItems() const
{
    return m_itemCount;
}

QMXMediaCollectionViewCell* QMXMediaCollectionView::makeItem()
{
    if (!m_reusable.isEmpty())
        return m_reusable.takeLast();
    auto* cell = new QMXMediaCollectionViewCell(viewport(), this);
    cell->mediaContentView()->hide();
    return cell;
}

void QMXMediaCollectionView::recycle(int item)
{
    QMXMediaCollectionViewCell* cell = m_visible.take(item);
    if (!cell)
        return;
    if (m_hovered == item)
        setHovered(std::nullopt);
    cell->prepareForReuse();
    cell->mediaContentView()->hide();
    m_reusable.append(cell);
}

void QMXMediaCollectionView::reloadData()
{
    const QList<int> shown = m_visible.keys();
    for (int item : shown)
        recycle(item);
    m_selection.clear();
    m_anchor.reset();
    m_itemCount = m_dataSource ? std::max(0, m_dataSource->numberOfItems(*this)) : 0;
    if (m_layout)
        m_layout->invalidateLayout();
    prepareAndTile(false);
}

void QMXMediaCollectionView::reloadItems(const QSet<int>& items)
{
    for (int item : items) {
        QMXMediaCollectionViewCell* cell = m_visible.value(item);
        if (!cell || !m_dataSource)
            continue;
        recycle(item);
        QMXMediaCollectionViewCell* fresh = m_dataSource->itemForIndex(*this, item);
        if (!fresh)
            continue;
        m_visible.insert(item, fresh);
        fresh->mediaContentView()->setGeometry(viewportFrameOfItem(item));
        fresh->mediaContentView()->show();
        fresh->setSelected(m_selection.contains(item));
    }
}

void QMXMediaCollectionView::prepareAndTile(bool reconfigure)
{
    if (!m_layout)
        return;
    m_layout->prepareLayout();
    updateScrollRange();
    tile(reconfigure);
}

void QMXMediaCollectionView::updateScrollRange()
{
    const int content = int(std::ceil(m_layout ? m_layout->preparedLayoutHeight() : 0));
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, content - viewport()->height()));
}

int QMXMediaCollectionView::scrollOffset() const
{
    return verticalScrollBar()->value();
}

QRectF QMXMediaCollectionView::visibleRect() const
{
    return QRectF(0, scrollOffset(), viewport()->width(), viewport()->height());
}

QRect QMXMediaCollectionView::viewportFrameOfItem(int item)
{
    const QRectF frame = m_layout->layoutAttributesForItemAtIndex(item).frame;
    return frame.translated(0, -scrollOffset()).toAlignedRect();
}

void QMXMediaCollectionView::tile(bool reconfigure)
{
    if (!m_layout || !m_dataSource)
        return;
    const QList<int> wanted = m_itemCount > 0 ? m_layout->indexPathsForItemsInRect(visibleRect()) : QList<int>();
    const QSet<int> wantedSet(wanted.begin(), wanted.end());
    const QList<int> shown = m_visible.keys();
    for (int item : shown) {
        if (!wantedSet.contains(item))
            recycle(item);
    }
    for (int item : wanted) {
        QMXMediaCollectionViewCell* cell = m_visible.value(item);
        if (!cell || reconfigure) {
            if (cell)
                recycle(item);
            cell = m_dataSource->itemForIndex(*this, item);
            if (!cell)
                continue;
            m_visible.insert(item, cell);
        }
        cell->mediaContentView()->setGeometry(viewportFrameOfItem(item));
        cell->setSelected(m_selection.contains(item));
        cell->mediaContentView()->show();
    }
    emit visibleRectChanged();
}

QSet<int> QMXMediaCollectionView::indexPathsForVisibleItems() const
{
    const QList<int> keys = m_visible.keys();
    return QSet<int>(keys.begin(), keys.end());
}

void QMXMediaCollectionView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (!m_layout)
        return;
    // A new width moves every frame; the rows stay unless the columns change.
    prepareAndTile(false);
}

void QMXMediaCollectionView::scrollContentsBy(int, int)
{
    tile(false);
}

std::optional<int> QMXMediaCollectionView::itemAtViewportPoint(const QPoint& point) const
{
    if (!m_layout)
        return std::nullopt;
    const std::optional<int> item = m_layout->indexPathOfItemAtPoint(QPointF(point.x(), point.y() + scrollOffset()));
    if (item && *item >= m_itemCount)
        return std::nullopt;
    return item;
}

std::optional<int> QMXMediaCollectionView::indexPathForFirstItem() const
{
    if (!m_layout)
        return std::nullopt;
    const QRectF visible = visibleRect();
    const QRectF probe(visible.x() + 8, visible.y() + viewportMargins().top() + 8, 1, 1);
    const QList<int> items = m_layout->indexPathsForItemsInRect(probe);
    if (items.isEmpty())
        return std::nullopt;
    return items.first();
}

void QMXMediaCollectionView::setSelectionIndexPaths(const QSet<int>& items)
{
    m_selection = items;
    applySelectionToCells();
}

void QMXMediaCollectionView::applySelectionToCells()
{
    for (auto it = m_visible.constBegin(); it != m_visible.constEnd(); ++it)
        it.value()->setSelected(m_selection.contains(it.key()));
}

void QMXMediaCollectionView::selectItems(
    const QSet<int>& items, QMXMediaCollectionViewDelegate::SelectionTrigger trigger)
{
    const QSet<int> added = items - m_selection;
    m_selection = items;
    applySelectionToCells();
    if (m_delegate && !added.isEmpty())
        m_delegate->didSelectItems(*this, added, trigger);
}

void QMXMediaCollectionView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    m_pressedItem = event->button() == Qt::LeftButton ? itemAtViewportPoint(event->position().toPoint()) : std::nullopt;
    QAbstractScrollArea::mousePressEvent(event);
}

void QMXMediaCollectionView::mouseReleaseEvent(QMouseEvent* event)
{
    const std::optional<int> pressed = std::exchange(m_pressedItem, std::nullopt);
    if (event->button() != Qt::LeftButton || !m_selectable)
        return;
    const std::optional<int> item = itemAtViewportPoint(event->position().toPoint());
    if (!item || item != pressed) {
        if (!item && !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
            selectItems({}, QMXMediaCollectionViewDelegate::SelectionTrigger::mouseUp);
        return;
    }
    QSet<int> next;
    if (event->modifiers() & Qt::ControlModifier) {
        next = m_selection;
        if (next.contains(*item))
            next.remove(*item);
        else
            next.insert(*item);
        m_anchor = item;
    } else if ((event->modifiers() & Qt::ShiftModifier) && m_anchor) {
        for (int index = std::min(*m_anchor, *item); index <= std::max(*m_anchor, *item); ++index)
            next.insert(index);
    } else {
        next = { *item };
        m_anchor = item;
    }
    // A click on the only selected cell selects it again (a concealed
    // entry revealed by the first click is opened by the second).
    if (next == m_selection && next.size() == 1 && !(event->modifiers() & Qt::ControlModifier))
        m_selection.clear();
    selectItems(next, QMXMediaCollectionViewDelegate::SelectionTrigger::mouseUp);
}

void QMXMediaCollectionView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const std::optional<int> item = itemAtViewportPoint(event->position().toPoint());
    if (QMXMediaCollectionViewCell* cell = item ? m_visible.value(*item) : nullptr)
        cell->viewDoubleClickRecog();
}

void QMXMediaCollectionView::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(itemAtViewportPoint(event->position().toPoint()));
    QAbstractScrollArea::mouseMoveEvent(event);
}

void QMXMediaCollectionView::leaveEvent(QEvent* event)
{
    setHovered(std::nullopt);
    QAbstractScrollArea::leaveEvent(event);
}

void QMXMediaCollectionView::setHovered(std::optional<int> item)
{
    if (item == m_hovered)
        return;
    if (m_hovered) {
        if (QMXMediaCollectionViewCell* cell = m_visible.value(*m_hovered))
            cell->videoPlayerView()->mouseExited();
    }
    m_hovered = item;
    if (m_hovered) {
        if (QMXMediaCollectionViewCell* cell = m_visible.value(*m_hovered))
            cell->videoPlayerView()->mouseEntered();
    }
}

void QMXMediaCollectionView::keyPressEvent(QKeyEvent* event)
{
    if (QMXKeyCommandHandler::sharedHandler().handleKeyDownEvent(*event, this))
        return;
    switch (event->key()) {
    case Qt::Key_Left:
        moveSelection(-1, 0);
        return;
    case Qt::Key_Right:
        moveSelection(1, 0);
        return;
    case Qt::Key_Up:
        moveSelection(0, -1);
        return;
    case Qt::Key_Down:
        moveSelection(0, 1);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void QMXMediaCollectionView::moveSelection(int dx, int dy)
{
    if (!m_selectable || m_itemCount == 0 || !m_layout)
        return;
    std::optional<int> next;
    if (m_selection.isEmpty()) {
        next = indexPathForFirstItem().value_or(0);
    } else {
        const int current = dx < 0 || dy < 0 ? *std::min_element(m_selection.begin(), m_selection.end())
                                             : *std::max_element(m_selection.begin(), m_selection.end());
        if (dx != 0) {
            next = std::clamp(current + dx, 0, m_itemCount - 1);
        } else {
            // The item one row up or down at the same horizontal place.
            const QRectF frame = m_layout->layoutAttributesForItemAtIndex(current).frame;
            const qreal pitch = m_layout->actualCellSize() + QMXMediaCollectionViewLayout::gap;
            const qreal y = dy < 0 ? frame.top() - pitch / 2 : frame.bottom() + pitch / 2;
            next = m_layout->indexPathOfItemAtPoint(QPointF(frame.left() + 1, y));
            if (!next)
                next = dy < 0 ? std::max(0, current - m_layout->columnCount())
                              : std::min(m_itemCount - 1, current + m_layout->columnCount());
        }
    }
    if (!next)
        return;
    m_anchor = next;
    if (m_selection == QSet<int> { *next })
        return;
    selectItems({ *next }, QMXMediaCollectionViewDelegate::SelectionTrigger::other);
    scrollToItemAtNearestEdge(*next);
}

void QMXMediaCollectionView::scrollToItemCentered(int item, int durationMs, std::function<void()> completion)
{
    const QRectF frame = m_layout ? m_layout->layoutAttributesForItemAtIndex(item).frame : QRectF();
    if (frame.isEmpty()) {
        if (completion)
            completion();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    const int target
        = std::clamp(int(std::lround(frame.center().y() - viewport()->height() / 2.0)), bar->minimum(), bar->maximum());
    if (durationMs <= 0) {
        bar->setValue(target);
        if (completion)
            completion();
        return;
    }
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(durationMs);
    animation->setEasingCurve(QEasingCurve::Linear);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    connect(animation, &QVariantAnimation::valueChanged, this,
        [bar](const QVariant& value) { bar->setValue(value.toInt()); });
    connect(animation, &QVariantAnimation::finished, this, [completion = std::move(completion)] {
        if (completion)
            completion();
    });
    m_scrollAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void QMXMediaCollectionView::scrollToItemAtNearestEdge(int item)
{
    const QRectF frame = m_layout ? m_layout->layoutAttributesForItemAtIndex(item).frame : QRectF();
    if (frame.isEmpty())
        return;
    const QRectF visible = visibleRect();
    QScrollBar* bar = verticalScrollBar();
    if (frame.top() < visible.top())
        bar->setValue(int(std::floor(frame.top() - QMXMediaCollectionViewLayout::gap)));
    else if (frame.bottom() > visible.bottom())
        bar->setValue(int(std::ceil(frame.bottom() + QMXMediaCollectionViewLayout::gap - visible.height())));
}

void QMXMediaCollectionView::scrollToTop()
{
    verticalScrollBar()->setValue(0);
}

void QMXMediaCollectionView::quickLookPreviewItems()
{
    if (m_selection.isEmpty() || !m_delegate)
        return;
    QList<int> sorted(m_selection.begin(), m_selection.end());
    std::sort(sorted.begin(), sorted.end());
    const QRect firstFrame = viewportFrameOfItem(sorted.first());
    const QList<QUrl> urls = m_delegate->quickLookItemsForIndexes(*this, sorted);
    std::shared_ptr<QMMQuickLookProvider> provider = QMMQuickLookProvider::providerForURLs(urls, viewport());
    provider->sourceFrameWithinView = firstFrame;
    platform::QuickLookPanel* panel = platform::QuickLookPanel::shared();
    // The panel holds the provider by pointer: hand it the new one before
    // the old one goes, when it already asks this grid.
    const std::shared_ptr<QMMQuickLookProvider> previous = std::exchange(m_qlProvider, std::move(provider));
    if (panel->currentController() == static_cast<QObject*>(this))
        panel->setDataSource(m_qlProvider.get());
    panel->makeKeyAndOrderFront();
}

bool QMXMediaCollectionView::acceptsPreviewPanelControl(platform::QuickLookPanel*)
{
    return true;
}

void QMXMediaCollectionView::beginPreviewPanelControl(platform::QuickLookPanel* panel)
{
    panel->setDataSource(m_qlProvider.get());
}

void QMXMediaCollectionView::endPreviewPanelControl(platform::QuickLookPanel*) { }
