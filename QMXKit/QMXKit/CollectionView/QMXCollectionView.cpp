// The virtualised collection view: layout frames, registered items and headers, and widgets only
// for what is visible.
#include "QMXKit/CollectionView/QMXCollectionView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace {

// The line break keeps the two parts apart: without it kind "a" with identifier "bc" and kind "ab"
// with identifier "c" would share the key "abc". Kinds must not contain a line break themselves.
QString viewFactoryKey(const QString& kind, const QString& identifier)
{
    return kind + QLatin1Char('\n') + identifier;
}

// Position and size are rounded separately, halves away from zero: x 10.5 with width 20.5 becomes
// 11 and 21. Equal frame sizes thus give equal widget sizes wherever they lie.
QRect pixelRect(const QRectF& frame)
{
    return QRect(int(std::lround(frame.x())), int(std::lround(frame.y())), int(std::lround(frame.width())),
        int(std::lround(frame.height())));
}

} // namespace

QMXCollectionView::QMXCollectionView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always shown: a bar that comes and goes changes the width, and with it
    // the columns, which changes the height that decides whether it shows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setSingleStep(24);
}

QMXCollectionView::~QMXCollectionView()
{
    // The layout points back at this view and is destroyed along with the members, so the pointer
    // is cleared while the view is still whole.
    if (m_layout)
        m_layout->setCollectionView(nullptr);
    // The children go after these members, in the base's destructor: their
    // destruction must not reach back into the sets.
    for (QObject* watched : std::as_const(m_watched)) {
        watched->removeEventFilter(this);
        disconnect(watched, nullptr, this, nullptr);
    }
    for (auto it = m_viewReuseKeys.cbegin(); it != m_viewReuseKeys.cend(); ++it)
        disconnect(it.key(), nullptr, this, nullptr);
}

// Takes ownership; the old layout is detached before the assignment destroys it. Null is accepted:
// layoutIfNeeded then returns at once, and widgets already shown stay where they are.
void QMXCollectionView::setCollectionViewLayout(std::unique_ptr<QMCollectionViewLayout> layout)
{
    if (m_layout)
        m_layout->setCollectionView(nullptr);
    m_layout = std::move(layout);
    if (m_layout) {
        m_layout->setCollectionView(this);
        m_layout->invalidateLayout();
    }
    setNeedsLayout();
}

// Registering an identifier again replaces the factory for items made from then on; items already
// shown or pooled stay in use.
void QMXCollectionView::registerItem(const QString& identifier, ItemFactory factory)
{
    m_itemFactories.insert(identifier, std::move(factory));
}

void QMXCollectionView::registerSupplementaryView(const QString& kind, const QString& identifier, ViewFactory factory)
{
    m_viewFactories.insert(viewFactoryKey(kind, identifier), std::move(factory));
}

// Takes a pooled item if there is one, otherwise runs the factory. The result is null when the
// identifier is unknown or the factory is empty or answers null. A pooled item still carries what
// it last showed, and the index path is not used here, so the data source has to set all content
// anew.
QMXCollectionViewItem* QMXCollectionView::makeItem(const QString& identifier, const QMIndexPath& indexPath)
{
    Q_UNUSED(indexPath);
    auto& pool = m_reusableItems[identifier];
    while (!pool.isEmpty()) {
        if (QMXCollectionViewItem* item = pool.takeLast())
            return item;
    }
    const auto factory = m_itemFactories.constFind(identifier);
    if (factory == m_itemFactories.constEnd() || !*factory)
        return nullptr;
    QMXCollectionViewItem* item = (*factory)();
    if (!item)
        return nullptr;
    // An item without a parent is given this view, which then deletes it; a parent chosen by the
    // factory is kept.
    if (!item->parent())
        item->setParent(this);
    // enqueueItem pools the item under this identifier, and itemOwning matches the collection
    // pointer to tell this view's items from others.
    item->m_identifier = identifier;
    item->m_collectionView = this;
    QWidget* view = item->view();
    view->setParent(viewport());
    // Stays hidden until layoutIfNeeded has given it its place, so it never appears at a default
    // position.
    view->hide();
    return item;
}

// Works like makeItem, but a plain widget cannot carry its identifier, so the reuse key is kept
// beside it in m_viewReuseKeys for enqueueSupplementary.
QWidget* QMXCollectionView::makeSupplementaryView(
    const QString& kind, const QString& identifier, const QMIndexPath& indexPath)
{
    Q_UNUSED(indexPath);
    const QString key = viewFactoryKey(kind, identifier);
    auto& pool = m_reusableViews[key];
    if (!pool.isEmpty())
        return pool.takeLast();
    const auto factory = m_viewFactories.constFind(key);
    if (factory == m_viewFactories.constEnd() || !*factory)
        return nullptr;
    QWidget* view = (*factory)();
    if (!view)
        return nullptr;
    view->setParent(viewport());
    view->hide();
    m_viewReuseKeys.insert(view, key);
    // The widget is already being destroyed when this runs, so its address serves only as the key
    // to remove.
    connect(view, &QObject::destroyed, this, [this, view] { m_viewReuseKeys.remove(view); });
    return view;
}

// Sends every visible item and header to its pool and asks the data source for all of them again,
// at once and not through the queue. This is how changed content reaches items already on screen,
// since an ordinary layout pass keeps those.
void QMXCollectionView::reloadData()
{
    // Copied and cleared first, so the visible map never lists an item that is already back in a
    // pool.
    const auto items = m_visibleItems;
    m_visibleItems.clear();
    for (QMXCollectionViewItem* item : items)
        enqueueItem(item);
    const auto supplementary = m_visibleSupplementary;
    m_visibleSupplementary.clear();
    for (const auto& [key, view] : supplementary)
        enqueueSupplementary(key, view);
    // Index paths may name other data after a reload, so the selection is dropped. The delegate is
    // not told.
    m_selection.clear();
    if (m_layout)
        m_layout->invalidateLayout();
    m_needsLayout = true;
    layoutIfNeeded();
}

// Requests are gathered: ten calls before the event loop runs lead to one queued pass. A pass run
// directly in the meantime clears m_needsLayout, and the queued one then finds nothing to do. With
// this view as the context object, the call is dropped if the view is destroyed first.
void QMXCollectionView::setNeedsLayout()
{
    m_needsLayout = true;
    if (m_layoutQueued)
        return;
    m_layoutQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the pass, so that a request made during it can queue another.
            m_layoutQueued = false;
            layoutIfNeeded();
        },
        Qt::QueuedConnection);
}

void QMXCollectionView::layoutWasInvalidated(const QMCollectionViewLayoutInvalidationContext* context)
{
    Q_UNUSED(context);
    setNeedsLayout();
}

// Content 1000.2 high in a viewport of 400 gives a maximum of 1001 - 400 = 601; rounding up keeps
// the last fraction of a pixel reachable. Content shorter than the viewport gives 0.
void QMXCollectionView::updateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    const int page = viewport()->height();
    const int maximum = std::max(0, int(std::ceil(m_contentSize.height())) - page);
    bar->setPageStep(std::max(page, 1));
    // Lowering the maximum can move the scroll value, which comes back through scrollContentsBy.
    // During a pass its layoutIfNeeded call returns at once, but m_needsLayout stays set and the
    // loop there runs again.
    if (bar->maximum() != maximum || bar->minimum() != 0)
        bar->setRange(0, maximum);
}

// Each pass lets the layout compute its frames, asks which elements meet the visible rectangle,
// pools the widgets no longer needed, and then places the rest, fetching missing ones from the
// data source. Nested calls return immediately; the running pass picks up their request through
// m_needsLayout.
void QMXCollectionView::layoutIfNeeded()
{
    if (m_inLayout || !m_layout)
        return;
    // A pass can move the scroll position (a shorter content clamps it),
    // which asks for one more pass; a few are enough to settle.
    for (int pass = 0; pass < 4 && m_needsLayout; ++pass) {
        m_inLayout = true;
        // Cleared before the layout works, not after, so that a request raised anywhere in the
        // pass survives and causes the next one.
        m_needsLayout = false;
        m_layout->prepare();
        m_contentSize = m_layout->collectionViewContentSize();
        updateScrollRange();

        // Read after the range update, which may have moved the scroll position. boundsDidChange
        // compares against the kept copy to ignore events that change nothing.
        const QRectF visible = bounds();
        m_lastBounds = visible;
        const auto attributes = m_layout->layoutAttributesForElementsInRect(visible);

        QSet<QMIndexPath> neededItems;
        std::set<SupplementaryKey> neededSupplementary;
        for (const auto& attrs : attributes) {
            if (attrs.isHidden)
                continue;
            if (attrs.category == QMCollectionViewLayoutAttributes::Category::Item)
                neededItems.insert(attrs.indexPath);
            else
                neededSupplementary.insert({ attrs.representedElementKind, attrs.indexPath });
        }
        // Pooling comes before placing, so a row scrolled out at the top can be reused in this
        // same pass for the one coming in at the bottom.
        for (auto it = m_visibleItems.begin(); it != m_visibleItems.end();) {
            if (neededItems.contains(it.key())) {
                ++it;
                continue;
            }
            enqueueItem(it.value());
            it = m_visibleItems.erase(it);
        }
        for (auto it = m_visibleSupplementary.begin(); it != m_visibleSupplementary.end();) {
            if (neededSupplementary.count(it->first)) {
                ++it;
                continue;
            }
            enqueueSupplementary(it->first, it->second);
            it = m_visibleSupplementary.erase(it);
        }

        QList<QWidget*> raised;
        for (const auto& attrs : attributes) {
            if (attrs.isHidden)
                continue;
            // Frames are in content coordinates and widgets in viewport ones: a frame at y 1030
            // with the view scrolled to 1000 is placed at y 30. There is no horizontal scrolling
            // to subtract.
            const QRect geometry = pixelRect(attrs.frame.translated(0, -visible.y()));
            if (attrs.category == QMCollectionViewLayoutAttributes::Category::Item) {
                // An item already visible at this index path is kept as it is; the data source is
                // asked only for missing ones. If it answers null the place stays empty and it is
                // asked again in the next pass.
                QMXCollectionViewItem* item = m_visibleItems.value(attrs.indexPath);
                if (!item && m_dataSource) {
                    item = m_dataSource->itemForRepresentedObjectAtIndexPath(this, attrs.indexPath);
                    if (item)
                        m_visibleItems.insert(attrs.indexPath, item);
                }
                if (!item)
                    continue;
                QWidget* view = item->view();
                if (view->parentWidget() != viewport())
                    view->setParent(viewport());
                watchForClicks(view);
                // The selection is kept by index path, not in the items, so it survives scrolling
                // out of view and is put back on whichever item now stands there.
                item->setSelected(m_selection.contains(attrs.indexPath));
                view->setGeometry(geometry);
                view->show();
            } else {
                const SupplementaryKey key { attrs.representedElementKind, attrs.indexPath };
                auto found = m_visibleSupplementary.find(key);
                QWidget* view = found != m_visibleSupplementary.end() ? found->second : nullptr;
                if (!view && m_dataSource) {
                    view = m_dataSource->viewForSupplementaryElement(
                        this, attrs.representedElementKind, attrs.indexPath);
                    if (view)
                        m_visibleSupplementary[key] = view;
                }
                if (!view)
                    continue;
                if (view->parentWidget() != viewport())
                    view->setParent(viewport());
                view->setGeometry(geometry);
                view->show();
                // Only a zIndex above zero matters here, not its size. Raising waits until
                // everything is placed, because widgets added later in the pass would otherwise
                // cover a header raised early; of the raised ones, the last listed ends on top.
                if (attrs.zIndex > 0)
                    raised.append(view);
            }
        }
        for (QWidget* view : std::as_const(raised))
            view->raise();

        // Measuring replaced estimates: the content height may have changed.
        m_contentSize = m_layout->collectionViewContentSize();
        updateScrollRange();
        // Still set during the range update above, so a scroll caused there is left to the loop
        // and does not start a pass inside this one.
        m_inLayout = false;
    }
}

void QMXCollectionView::enqueueItem(QMXCollectionViewItem* item)
{
    if (!item)
        return;
    item->setSelected(false);
    // Uses viewIfLoaded so that pooling does not create a view merely to hide it.
    if (QWidget* view = item->viewIfLoaded())
        view->hide();
    m_reusableItems[item->identifier()].append(item);
}

void QMXCollectionView::enqueueSupplementary(const SupplementaryKey& key, QWidget* view)
{
    Q_UNUSED(key);
    if (!view)
        return;
    view->hide();
    // A view that did not come from makeSupplementaryView has no key; it is hidden but not pooled.
    const QString reuseKey = m_viewReuseKeys.value(view);
    if (!reuseKey.isEmpty())
        m_reusableViews[reuseKey].append(view);
}

QMXCollectionViewItem* QMXCollectionView::itemAtIndexPath(const QMIndexPath& indexPath) const
{
    return m_visibleItems.value(indexPath);
}

// Searches the visible items only, so an item that is in a pool has no index path.
std::optional<QMIndexPath> QMXCollectionView::indexPathForItem(const QMXCollectionViewItem* item) const
{
    for (auto it = m_visibleItems.cbegin(); it != m_visibleItems.cend(); ++it) {
        if (it.value() == item)
            return it.key();
    }
    return std::nullopt;
}

QList<QMIndexPath> QMXCollectionView::indexPathsForVisibleItems() const
{
    return m_visibleItems.keys();
}

QWidget* QMXCollectionView::supplementaryViewAt(const QString& kind, const QMIndexPath& indexPath) const
{
    const auto found = m_visibleSupplementary.find({ kind, indexPath });
    return found != m_visibleSupplementary.end() ? found->second : nullptr;
}

// Adds to the selection. Paths that are off screen are remembered, and layoutIfNeeded marks their
// items when they appear. The delegate hears of clicks only, not of this call.
void QMXCollectionView::selectItems(const QSet<QMIndexPath>& indexPaths)
{
    m_selection.unite(indexPaths);
    for (const auto& indexPath : indexPaths) {
        if (auto* item = m_visibleItems.value(indexPath))
            item->setSelected(true);
    }
}

void QMXCollectionView::deselectItems(const QSet<QMIndexPath>& indexPaths)
{
    m_selection.subtract(indexPaths);
    for (const auto& indexPath : indexPaths) {
        if (auto* item = m_visibleItems.value(indexPath))
            item->setSelected(false);
    }
}

// Negative values become 0, and the scroll bar cuts larger ones at its maximum. That maximum dates
// from the last layout pass, so content added since cannot be scrolled to before the next one.
void QMXCollectionView::scrollToY(double y)
{
    verticalScrollBar()->setValue(int(std::lround(std::max(0.0, y))));
}

// The visible rectangle in content coordinates: an 800 by 600 viewport scrolled to 300 gives (0,
// 300, 800, 600).
QRectF QMXCollectionView::bounds() const
{
    return QRectF(0, verticalScrollBar()->value(), viewport()->width(), viewport()->height());
}

// Nullopt means that there is no data source, which differs from a source answering 0 sections.
// The cast is needed because the data source takes a non-const view.
std::optional<qint64> QMXCollectionView::numberOfSections() const
{
    if (!m_dataSource)
        return std::nullopt;
    return m_dataSource->numberOfSections(const_cast<QMXCollectionView*>(this));
}

qint64 QMXCollectionView::numberOfItemsInSection(qint64 section) const
{
    return m_dataSource ? m_dataSource->numberOfItemsInSection(const_cast<QMXCollectionView*>(this), section) : 0;
}

// The layout is invalidated only if it says its frames depend on the bounds, but a pass is
// requested either way, since other elements may now be visible. Callers run layoutIfNeeded
// themselves afterwards.
void QMXCollectionView::boundsDidChange()
{
    const QRectF newBounds = bounds();
    if (newBounds == m_lastBounds)
        return;
    if (m_layout && m_layout->shouldInvalidateLayoutForBoundsChange(newBounds))
        m_layout->invalidateLayout();
    m_needsLayout = true;
}

void QMXCollectionView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    boundsDidChange();
    layoutIfNeeded();
}

// The distances are not needed: the pass places every visible widget anew from the scroll bar's
// value instead of shifting the viewport's content.
void QMXCollectionView::scrollContentsBy(int dx, int dy)
{
    Q_UNUSED(dx);
    Q_UNUSED(dy);
    boundsDidChange();
    layoutIfNeeded();
    viewport()->update();
}

void QMXCollectionView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    m_needsLayout = true;
    layoutIfNeeded();
}

// Filters the widget and all its descendants, because a mouse event goes first to the innermost
// child. The set keeps repeated calls, one per layout pass, from connecting twice; children added
// later come in through ChildAdded in eventFilter.
void QMXCollectionView::watchForClicks(QWidget* widget)
{
    if (!widget || m_watched.contains(widget))
        return;
    m_watched.insert(widget);
    widget->installEventFilter(this);
    connect(widget, &QObject::destroyed, this, [this, widget] { m_watched.remove(widget); });
    for (QObject* child : widget->children()) {
        if (auto* childWidget = qobject_cast<QWidget*>(child))
            watchForClicks(childWidget);
    }
}

// Walks up from the widget to the viewport and takes the first item belonging to this view. An
// item of another collection view nested inside is passed over and the walk goes on to the outer
// one.
QMXCollectionViewItem* QMXCollectionView::itemOwning(QObject* object) const
{
    for (auto* widget = qobject_cast<QWidget*>(object); widget && widget != viewport();
         widget = widget->parentWidget()) {
        auto* item = qobject_cast<QMXCollectionViewItem*>(platform::ViewController::forView(widget));
        if (item && item->collectionView() == this)
            return item;
    }
    return nullptr;
}

// A left press remembers the item under it, and a left release that finds the same item selects
// it. Wheel events over items are handed to the scroll bar.
bool QMXCollectionView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            watchForClicks(child);
        break;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_pressedItem = itemOwning(watched);
        break;
    case QEvent::MouseButtonRelease: {
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        // A release a child ignores reaches its parents' filters as well
        // (as a copy with the same time stamp): the selection is told once.
        const quint64 stamp = static_cast<QMouseEvent*>(event)->timestamp();
        if (m_handledRelease && *m_handledRelease == stamp)
            break;
        QMXCollectionViewItem* item = itemOwning(watched);
        const bool sameItem = item && item == m_pressedItem;
        // Forgotten whether or not the release matched, and before the delegate runs, so a release
        // without its own press selects nothing.
        m_pressedItem = nullptr;
        if (!sameItem)
            break;
        m_handledRelease = stamp;
        // The item may have gone back to a pool since the press, for instance through reloadData;
        // it then has no index path and nothing is selected.
        if (const auto indexPath = indexPathForItem(item)) {
            // A click replaces the whole selection: with A and B selected, clicking C leaves only
            // C. Clicking an item that is already selected tells the delegate again.
            m_selection = { *indexPath };
            for (auto it = m_visibleItems.cbegin(); it != m_visibleItems.cend(); ++it)
                it.value()->setSelected(it.key() == *indexPath);
            if (m_delegate)
                m_delegate->collectionViewDidSelectItems(this, { *indexPath });
        }
        // The release still goes on to the widget, so controls inside an item keep working.
        return false;
    }
    case QEvent::Wheel:
        // Items never scroll themselves; the collection does.
        if (itemOwning(watched)) {
            QCoreApplication::sendEvent(verticalScrollBar(), event);
            return true;
        }
        break;
    default:
        break;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}
