#pragma once
// Feeds the media grid from the media results of a filter: one cell per
// attachment, rebuilt rows whenever the results change (attachments
// inserted or deleted, the criteria or the matching entries changed; edits
// of attachments alone leave the grid as it is), the empty view shown
// exactly while there is nothing, the selection colour on every cell, and
// a double-clicked cell's entry opened in a window of its own.
//
// Main thread only.

#include "Quillmark/Media/QMXMediaCollectionView.h"
#include "Quillmark/Media/QMXMediaCollectionViewCell.h"

#include "core/services/Lists/QMMediaResultsController.h"

#include "platform/objectstore/value/ManagedObjectID.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class QMAttachment;
class QMFilteredEntriesResultsController;

class QMXMediaDataSource : public QObject,
                           public QMXMediaCollectionViewDataSource,
                           public QMMediaResultsControllerDelegate,
                           public QMXMediaCollectionViewCellDelegate {
    Q_OBJECT
public:
    // Opens the entry in its own window scrolled to the attachment; by
    // default through the window manager.
    using EntryWindowOpener = std::function<void(QMAttachment* attachment)>;
    static void setEntryWindowOpener(EntryWindowOpener opener);

    QMXMediaDataSource(std::shared_ptr<QMFilteredEntriesResultsController> filter,
        QMXMediaCollectionView* collectionView, QObject* parent = nullptr);
    ~QMXMediaDataSource() override;

    QMXMediaCollectionView* collectionView() const { return m_collectionView; }
    QWidget* emptyTimelineView() const { return m_emptyTimelineView; }
    void setEmptyTimelineView(QWidget* view) { m_emptyTimelineView = view; }
    const std::shared_ptr<QMMediaResultsController>& mediaController() const { return m_mediaController; }
    QColor selectionColor() const { return m_selectionColor; }
    void setSelectionColor(const QColor& color);

    void configureEmptyTimelineViewVisibility();
    QMAttachment* attachmentForIndexPath(int index) const;
    std::optional<int> indexPathForAttachment(QMAttachment* attachment) const;
    // Whether the item is the first photo of a starred entry. Answered from
    // one fetch of the starred entries' photos per change of the results,
    // so laying out many items reads no entry.
    bool isFirstPhotoOfStarredEntry(int index);

    int numberOfItems(QMXMediaCollectionView& view) override;
    QMXMediaCollectionViewCell* itemForIndex(QMXMediaCollectionView& view, int index) override;
    void mediaDataSourceDidChange(QMMediaResultsController& controller) override;
    void didDoubleClickMediaCellWithAttachment(QMAttachment* attachment) override;

private:
    QPointer<QMXMediaCollectionView> m_collectionView;
    QPointer<QWidget> m_emptyTimelineView;
    QColor m_selectionColor;
    std::shared_ptr<QMMediaResultsController> m_mediaController;
    std::optional<QSet<platform::ManagedObjectID>> m_firstPhotosOfStarredEntries;
};

// Selections become navigation, first photos of starred entries take
// double cells, and selected items become the preview's files.
class QMXMediaDelegate : public QObject, public QMXMediaCollectionViewDelegate {
    Q_OBJECT
public:
    // What the pane does with a selected attachment.
    class Navigator {
    public:
        virtual ~Navigator() = default;
        // Opens the attachment's entry in the reading pane.
        virtual void readEntryForAttachment(QMAttachment* attachment) = 0;
        // Shows it while the grid stays in front.
        virtual void selectAttachment(QMAttachment* attachment) = 0;
    };

    QMXMediaDelegate(QMXMediaDataSource* dataSource, Navigator* viewController, QObject* parent = nullptr);

    QMXMediaDataSource* dataSource() const { return m_dataSource; }

    void didSelectItems(QMXMediaCollectionView& view, const QSet<int>& items, SelectionTrigger trigger) override;
    bool preferDoubleSizeForItemAtIndex(int item) override;
    QList<QUrl> quickLookItemsForIndexes(QMXMediaCollectionView& view, const QList<int>& items) override;

private:
    QPointer<QMXMediaDataSource> m_dataSource;
    Navigator* m_viewController;
};
