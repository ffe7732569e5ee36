#pragma once
// The photos and videos of one media group of an entry, inline, as one
// justified gallery: items placed by the core's media group layout, the
// height told back to the text layout, per-item download progress, Quick
// Look on a click, a context menu per item, items dragged out, and drops
// that the editor performs through four closures (the view never edits the
// entry). Videos are video placeholders the editor's autoplay manager
// drives (playerItems()).
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Controls/QMXEmbeddedContentView.h"
#include "QMXKit/MediaViews/QMMQuickLookProvider.h"
#include "QMXKit/MediaViews/QMXQuickLookDelegate.h"
#include "QMXKit/Pasteboard/QMXPasteboardResult.h"

#include "core/entities/Entries/Media/QMAttachmentDataObserver.h"
#include "core/entities/Attachments/ImageCache/QMImageCacheTypes.h"
#include "core/entities/Attachments/Video/QMVideoAutoplayManager.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/sync/NetServices/Sessions/QMNSProgress.h"
#include "core/services/PDFContext/QMVisualMediaCollectionViewLayout.h"

#include "platform/ui/Dragging.h"
#include "platform/ui/QuickLookPanel.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QMXVideoPlaceholderView;
namespace platform {
class ManagedObjectContext;
}

class QMXKIT_TESTING_EXPORT QMXVisualMediaGroupView : public QMXEmbeddedContentView,
                                                      public QMXQuickLookDelegate,
                                                      public platform::QuickLookPanelController,
                                                      public platform::DraggingDestination {
    Q_OBJECT
public:
    using MenuGenerator = std::function<QMenu*(const QMEmbeddedURLRef& url)>;
    using ResultsHandler = std::function<void(const QList<QMXPasteboardResult>& results, unsigned index)>;
    using MoveHandler = std::function<void(const QList<QMEmbeddedURLRef>& urls, unsigned index)>;

    explicit QMXVisualMediaGroupView(platform::ManagedObjectContext* context, QWidget* parent = nullptr);
    ~QMXVisualMediaGroupView() override;

    // The editor's closures.
    MenuGenerator menuGeneratorForItem = [](const QMEmbeddedURLRef&) -> QMenu* { return nullptr; };
    ResultsHandler embedAdditionalPhotosHandler = [](const QList<QMXPasteboardResult>&, unsigned) {};
    ResultsHandler embedAdditionalNonGroupableContentHandler = [](const QList<QMXPasteboardResult>&, unsigned) {};
    MoveHandler movePhotosHandler = [](const QList<QMEmbeddedURLRef>&, unsigned) {};

    QMCacheImageType imageVariant = QMCacheImageTypeOriginal;
    double textInset() const { return m_textInset; }
    void setTextInset(double inset);
    QMVisualMediaCollectionViewLayout& mediaCollectionViewLayout() { return m_layout; }

    // ---- QMEmbeddedContentHandler (the rest in QMXEmbeddedContentView) ----
    void updateStyle() override;

    // The group's attachments in the content's order (moments without an
    // attachment left out).
    QList<QMAttachment*> attachments();
    // The entry of the first attachment that has one.
    QMEntry* entry();
    bool containsVideo();
    bool containsAttachment(QMAttachment* attachment);
    // Each attachment's file when it has its data, else its thumbnail's.
    QList<QUrl> dataURLs();
    // The cell of the attachment in the gallery's coordinates; empty when
    // it is not in the group.
    QRectF frameOf(QMAttachment* attachment);
    QList<QMPlayerItem*> playerItems();
    QSize sizeHint() const override;

    // The overall download progress; each item follows its own child.
    void setMediaDownloadProgress(std::shared_ptr<QMNSProgress> progress);
    void reload(const QMEmbeddedURLRef& url);
    // Lays out now when something asked for it.
    void layoutIfNeeded();
    bool needUpdateVisualMediaLayout() const { return m_needUpdateLayout; }

    // The item widget shown for attachment index `index`; null when none.
    QWidget* itemView(int index) const;
    // What the item shows now (photos); null for none or videos.
    QImage itemImage(int index) const;
    // The fraction an item's download indicator shows; none when hidden.
    std::optional<double> itemProgress(int index) const;

    // QMXQuickLookDelegate and the panel's controller.
    void presentQuickLookForMediaURL(const QUrl& url) override;
    bool acceptsPreviewPanelControl(platform::QuickLookPanel*) override { return true; }
    void beginPreviewPanelControl(platform::QuickLookPanel* panel) override;
    void endPreviewPanelControl(platform::QuickLookPanel*) override { }
    const std::shared_ptr<QMMQuickLookProvider>& quickLookProvider() const { return m_qlProvider; }

    // Drops.
    Qt::DropAction draggingEntered(platform::DraggingInfo& info) override;
    bool performDragOperation(platform::DraggingInfo& info) override;
    // Where a drop at `location` (gallery coordinates) lands: before the
    // item under it, or after it on its right half; the end when it lies
    // below or beside every item.
    unsigned dropIndexForLocation(const QPointF& location);
    // Takes retrieved results: photos and videos within the length limit
    // join the group, other media become content of their own; a video
    // too long is left out and named in the alert when `alertTooLong`.
    void takeDroppedResults(
        const QList<QMXPasteboardResult>& results, unsigned index, bool movesWithinWindow, bool alertTooLong);
    // The pasteboard item a dragged cell carries.
    platform::PasteboardItem pasteboardItemForAttachment(QMAttachment* attachment);

protected:
    // A content with other moments reloads the items.
    void embeddedContentDidChange(const std::shared_ptr<const QMTextEmbeddedContent>& previous) override;
    // The items are placed again for the new width.
    void preferredMaxLayoutWidthDidChange() override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class DataHandler;
    class ItemView;
    friend class ItemView;
    void contentChanged();
    void updateVisualMediaLayout();
    void rebuildItems();
    void placeItems();
    void loadImage(int index, QMAttachment* attachment, bool reload);
    void entryAttachmentDataLoaded(QMEntry* entry, QMAttachment* attachment);
    void observeItemProgress(int index);
    void startDrag(int index);

    platform::ManagedObjectContext* m_context;
    double m_textInset = 0;
    bool m_needUpdateLayout = true;
    bool m_needReload = false;
    std::optional<QList<QMAttachment*>> m_attachments;
    QHash<QString, QImage> m_imagesByIdentifier;
    QMVisualMediaCollectionViewLayout m_layout;
    QList<QPointer<QWidget>> m_items;
    std::shared_ptr<QMNSProgress> m_mediaDownloadProgress;
    std::shared_ptr<DataHandler> m_dataHandler;
    std::unique_ptr<QMAttachmentDataObserver> m_attachmentObserver;
    std::shared_ptr<QMMQuickLookProvider> m_qlProvider;
    platform::DropTarget* m_dropTarget = nullptr;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
