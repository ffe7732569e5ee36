#pragma once
// The media grid view: a virtualised scroll area over the media grid layout
// that keeps cell widgets only for the items in view (reused as it
// scrolls), with a selection (click, Ctrl-click, Shift-click, arrow keys),
// double clicks, a muted hover video in the cell under the pointer, and
// the shared preview panel for the selected items.
//
// Keys go to the kit's key handler first (Return opens, Space previews);
// only what it leaves is handled here.
//
// Main thread only.

#include "Quillmark/Media/QMXMediaCollectionViewLayout.h"

#include "QMXKit/MediaViews/QMMQuickLookProvider.h"

#include "platform/ui/QuickLookPanel.h"
#include "platform/ui/Responder.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class QMXMediaCollectionView;
class QMXMediaCollectionViewCell;
class QVariantAnimation;

class QMXMediaCollectionViewDataSource {
public:
    virtual ~QMXMediaCollectionViewDataSource() = default;
    virtual int numberOfItems(QMXMediaCollectionView& view) = 0;
    // A configured cell for the item (QMXMediaCollectionView::makeItem).
    virtual QMXMediaCollectionViewCell* itemForIndex(QMXMediaCollectionView& view, int index) = 0;
};

class QMXMediaCollectionViewDelegate : public QMXMediaCollectionViewLayoutDelegate {
public:
    // What made a selection: a click released, Return or Enter, or anything
    // else (arrows, a selection set in code).
    enum class SelectionTrigger { mouseUp, enterKey, other };
    virtual void didSelectItems(QMXMediaCollectionView& view, const QSet<int>& items, SelectionTrigger trigger) = 0;
    // The files to preview for the items, in their order.
    virtual QList<QUrl> quickLookItemsForIndexes(QMXMediaCollectionView& view, const QList<int>& items) = 0;
};

class QMXMediaCollectionView : public QAbstractScrollArea,
                               public platform::Responder,
                               public platform::QuickLookPanelController,
                               public QMXMediaCollectionViewLayoutHost {
    Q_OBJECT
public:
    explicit QMXMediaCollectionView(QWidget* parent = nullptr);
    ~QMXMediaCollectionView() override;

    // Not owned.
    void setDataSource(QMXMediaCollectionViewDataSource* dataSource) { m_dataSource = dataSource; }
    void setDelegate(QMXMediaCollectionViewDelegate* delegate) { m_delegate = delegate; }
    QMXMediaCollectionViewDelegate* delegate() const { return m_delegate; }
    void setCollectionViewLayout(std::unique_ptr<QMXMediaCollectionViewLayout> layout);
    QMXMediaCollectionViewLayout* collectionViewLayout() const { return m_layout.get(); }

    // A cell to configure: one put aside by scrolling, or a new one.
    QMXMediaCollectionViewCell* makeItem();
    // Asks the data source again for every item; clears the selection.
    void reloadData();
    // Configures the shown cells of these items again.
    void reloadItems(const QSet<int>& items);
    int numberOfItems() const { return m_itemCount; }
    // The cells now shown, by item.
    const QHash<int, QMXMediaCollectionViewCell*>& visibleItems() const { return m_visible; }
    QMXMediaCollectionViewCell* itemAtIndex(int index) const { return m_visible.value(index); }
    QSet<int> indexPathsForVisibleItems() const;
    // The rectangle of the content now in view.
    QRectF visibleRect() const;

    bool isSelectable() const { return m_selectable; }
    void setSelectable(bool selectable) { m_selectable = selectable; }
    const QSet<int>& selectionIndexPaths() const { return m_selection; }
    // Replaces the selection without telling the delegate.
    void setSelectionIndexPaths(const QSet<int>& items);
    // Selects as a user would: the delegate hears of the newly selected items.
    void selectItems(const QSet<int>& items, QMXMediaCollectionViewDelegate::SelectionTrigger trigger);

    // Scrolls so that the item's frame is centred vertically; with
    // `duration` above 0 animated, `completion` running at the end.
    void scrollToItemCentered(int item, int durationMs = 0, std::function<void()> completion = {});
    // Scrolls just enough to show the item at the nearer vertical edge.
    void scrollToItemAtNearestEdge(int item);
    void scrollToTop();
    int scrollOffset() const;

    // The item under the top-left corner of the view, 8 points in.
    std::optional<int> indexPathForFirstItem() const;
    // The item under a point of the viewport.
    std::optional<int> itemAtViewportPoint(const QPoint& point) const;
    // The item whose hover video plays now.
    std::optional<int> hoveredItem() const { return m_hovered; }

    // The preview panel for the selected items, from the lowest index on.
    void quickLookPreviewItems();
    const std::shared_ptr<QMMQuickLookProvider>& qlProvider() const { return m_qlProvider; }
    bool acceptsPreviewPanelControl(platform::QuickLookPanel* panel) override;
    void beginPreviewPanelControl(platform::QuickLookPanel* panel) override;
    void endPreviewPanelControl(platform::QuickLookPanel* panel) override;

    // The layout's view of the grid.
    qreal layoutBoundsWidth() const override;
    int layoutNumberOfItems() const override;
    QMXMediaCollectionViewLayoutDelegate* layoutDelegate() const override { return m_delegate; }

signals:
    // Scrolling moved the shown content.
    void visibleRectChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void prepareAndTile(bool reconfigure);
    void tile(bool reconfigure);
    void updateScrollRange();
    void recycle(int item);
    void applySelectionToCells();
    void moveSelection(int dx, int dy);
    void setHovered(std::optional<int> item);
    QRect viewportFrameOfItem(int item);

    std::unique_ptr<QMXMediaCollectionViewLayout> m_layout;
    QMXMediaCollectionViewDataSource* m_dataSource = nullptr;
    QMXMediaCollectionViewDelegate* m_delegate = nullptr;
    int m_itemCount = 0;
    QHash<int, QMXMediaCollectionViewCell*> m_visible;
    QList<QMXMediaCollectionViewCell*> m_reusable;
    QSet<int> m_selection;
    std::optional<int> m_anchor;
    std::optional<int> m_pressedItem;
    std::optional<int> m_hovered;
    bool m_selectable = false;
    std::shared_ptr<QMMQuickLookProvider> m_qlProvider;
    QPointer<QVariantAnimation> m_scrollAnimation;
};
