#pragma once
// A virtualised collection of item views in a scroll area: a layout
// (QMCollectionViewLayout, from the core) gives the frames, a data source
// the items and supplementary views (headers), and only what meets the
// visible area exists as widgets. Items and headers that scroll away are
// kept for reuse under the identifier they were registered with.
//
// Every scroll and resize asks the layout again for the visible rectangle,
// so pinned headers follow the scroll position; a new width (the layout's
// bounds test) or an invalidation makes the layout prepare afresh. A click
// on an item selects it and tells the delegate; wheel events over items
// scroll the collection. Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/CollectionView/QMXCollectionViewItem.h"

#include "core/services/FlowingColumns/QMCollectionViewLayout.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>

class QMXCollectionView;

class QMXKIT_EXPORT QMXCollectionViewDataSource {
public:
    virtual ~QMXCollectionViewDataSource() = default;
    // None: the data source does not tell (no sections are shown by layouts that need the count).
    virtual std::optional<qint64> numberOfSections(QMXCollectionView* collectionView)
    {
        Q_UNUSED(collectionView);
        return std::nullopt;
    }
    virtual qint64 numberOfItemsInSection(QMXCollectionView* collectionView, qint64 section) = 0;
    // Usually collectionView->makeItem(identifier, indexPath) configured for the path.
    virtual QMXCollectionViewItem* itemForRepresentedObjectAtIndexPath(
        QMXCollectionView* collectionView, const QMIndexPath& indexPath)
        = 0;
    virtual QWidget* viewForSupplementaryElement(
        QMXCollectionView* collectionView, const QString& kind, const QMIndexPath& indexPath)
    {
        Q_UNUSED(collectionView);
        Q_UNUSED(kind);
        Q_UNUSED(indexPath);
        return nullptr;
    }
};

class QMXKIT_EXPORT QMXCollectionViewDelegate : public virtual QMCollectionViewDelegateBase {
public:
    virtual void collectionViewDidSelectItems(QMXCollectionView* collectionView, const QSet<QMIndexPath>& indexPaths)
    {
        Q_UNUSED(collectionView);
        Q_UNUSED(indexPaths);
    }
};

class QMXKIT_EXPORT QMXCollectionView : public QAbstractScrollArea, public QMCollectionViewLayoutHost {
    Q_OBJECT
public:
    explicit QMXCollectionView(QWidget* parent = nullptr);
    ~QMXCollectionView() override;

    // The view owns its layout.
    void setCollectionViewLayout(std::unique_ptr<QMCollectionViewLayout> layout);
    QMCollectionViewLayout* collectionViewLayout() const { return m_layout.get(); }

    // Neither is owned; clear them before they go.
    void setDataSource(QMXCollectionViewDataSource* dataSource) { m_dataSource = dataSource; }
    QMXCollectionViewDataSource* dataSource() const { return m_dataSource; }
    void setDelegate(QMXCollectionViewDelegate* delegate) { m_delegate = delegate; }
    QMXCollectionViewDelegate* delegate() const { return m_delegate; }

    using ItemFactory = std::function<QMXCollectionViewItem*()>;
    using ViewFactory = std::function<QWidget*()>;
    void registerItem(const QString& identifier, ItemFactory factory);
    void registerSupplementaryView(const QString& kind, const QString& identifier, ViewFactory factory);
    // A reused or new item of the identifier (null for an unregistered one).
    QMXCollectionViewItem* makeItem(const QString& identifier, const QMIndexPath& indexPath);
    QWidget* makeSupplementaryView(const QString& kind, const QString& identifier, const QMIndexPath& indexPath);

    // Drops every shown item and header and lays out from the data source again.
    void reloadData();
    // Lays out now when something asked for it (reload, invalidation, scroll, resize).
    void layoutIfNeeded();

    // The shown item at a path; null when it is not on screen.
    QMXCollectionViewItem* itemAtIndexPath(const QMIndexPath& indexPath) const;
    std::optional<QMIndexPath> indexPathForItem(const QMXCollectionViewItem* item) const;
    QList<QMIndexPath> indexPathsForVisibleItems() const;
    QWidget* supplementaryViewAt(const QString& kind, const QMIndexPath& indexPath) const;

    QSet<QMIndexPath> selectionIndexPaths() const { return m_selection; }
    void selectItems(const QSet<QMIndexPath>& indexPaths);
    void deselectItems(const QSet<QMIndexPath>& indexPaths);

    QSizeF contentSize() const { return m_contentSize; }
    // Scrolls so that content point `y` is at the top (clamped to the content).
    void scrollToY(double y);
    void setContentInsetTop(double inset) { m_contentInsetTop = inset; }

    // QMCollectionViewLayoutHost
    QRectF bounds() const override;
    std::optional<qint64> numberOfSections() const override;
    qint64 numberOfItemsInSection(qint64 section) const override;
    QMCollectionViewDelegateBase* layoutDelegate() const override { return m_delegate; }
    std::optional<QRectF> documentVisibleRect() const override { return bounds(); }
    double contentInsetTop() const override { return m_contentInsetTop; }
    void layoutWasInvalidated(const QMCollectionViewLayoutInvalidationContext* context) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    using SupplementaryKey = std::pair<QString, QMIndexPath>;

    void setNeedsLayout();
    void boundsDidChange();
    void watchForClicks(QWidget* widget);
    QMXCollectionViewItem* itemOwning(QObject* object) const;
    void enqueueItem(QMXCollectionViewItem* item);
    void enqueueSupplementary(const SupplementaryKey& key, QWidget* view);
    void updateScrollRange();

    std::unique_ptr<QMCollectionViewLayout> m_layout;
    QMXCollectionViewDataSource* m_dataSource = nullptr;
    QMXCollectionViewDelegate* m_delegate = nullptr;
    QHash<QString, ItemFactory> m_itemFactories;
    QHash<QString, ViewFactory> m_viewFactories; // by kind + "\n" + identifier
    QHash<QString, QList<QMXCollectionViewItem*>> m_reusableItems;
    QHash<QString, QList<QWidget*>> m_reusableViews;
    QHash<QWidget*, QString> m_viewReuseKeys;
    QMap<QMIndexPath, QMXCollectionViewItem*> m_visibleItems;
    std::map<SupplementaryKey, QWidget*> m_visibleSupplementary;
    QSet<QMIndexPath> m_selection;
    QSet<QObject*> m_watched;
    QPointer<QMXCollectionViewItem> m_pressedItem;
    std::optional<quint64> m_handledRelease;
    QSizeF m_contentSize;
    QRectF m_lastBounds;
    double m_contentInsetTop = 0;
    bool m_needsLayout = true;
    bool m_layoutQueued = false;
    bool m_inLayout = false;
};
