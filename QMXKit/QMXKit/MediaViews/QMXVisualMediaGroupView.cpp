// An entry's inline photo and video gallery: justified layout, download progress, preview on click
// and a menu.
#include "QMXKit/MediaViews/QMXVisualMediaGroupView.h"

#include "QMXKit/Alerts/QMXAlert.h"
#include "QMXKit/MediaViews/QMXAttachmentLimitAlerts.h"
#include "QMXKit/MediaViews/QMXMediaViewArt.h"
#include "QMXKit/MediaViews/QMXVideoPlaceholderView.h"
#include "QMXKit/Pasteboard/QMXPasteboardContentRetriever.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Records/QMAttachmentLookup.h"
#include "core/entities/Attachments/Records/QMAttachmentSizeRepair.h"
#include "core/entities/Attachments/Records/QMAttachmentType.h"
#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/services/PDFContext/QMEditorMediaGroupLayout.h"
#include "core/services/PDFContext/QMPDFContext.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

// Tells the gallery of data arriving, without keeping it alive.
class QMXVisualMediaGroupView::DataHandler : public QMAttachmentDataChangeHandler {
public:
    // The handler keeps a QPointer, which turns null when the view is deleted, so news that
    // arrives late is dropped instead of reaching a dead gallery.
    explicit DataHandler(QMXVisualMediaGroupView* view)
        : m_view(view)
    {
    }
    void entryAttachmentDataLoaded(QMEntry* entry, QMAttachment* attachment) override
    {
        if (m_view)
            m_view->entryAttachmentDataLoaded(entry, attachment);
    }

private:
    QPointer<QMXVisualMediaGroupView> m_view;
};

// One photo of the gallery: the picture filling its cell, a click for the
// preview, control-click or right click for the menu, a drag out; and the
// download indicator of its attachment in the bottom-right corner.
class QMXVisualMediaGroupView::ItemView : public QWidget {
public:
    // The index is the item's place in attachments() and stays fixed for the item's life; a
    // changed gallery gets new items from rebuildItems(). The picture is not loaded here but
    // delivered later through setImage().
    ItemView(QMXVisualMediaGroupView* gallery, int index, QMAttachment* attachment)
        : QWidget(gallery)
        , attachment(attachment)
        , m_gallery(gallery)
        , m_index(index)
    {
        setCursor(Qt::PointingHandCursor);
        // Without a focus policy the widget could not take the focus on a click, and Space and
        // Return in keyPressEvent() would not reach it.
        setFocusPolicy(Qt::ClickFocus);
    }

    void setImage(const QImage& image)
    {
        this->image = image;
        update();
    }
    // Takes the fraction from 0 to 1. No value, or 1 and above, paints without the badge, so a
    // finished download needs no separate reset.
    void setProgress(std::optional<double> fraction)
    {
        progress = fraction;
        update();
    }

    QImage image;
    QUrl dataURL;
    std::optional<double> progress;
    // Not owned. reload() may point it at another object, which is why loadImage() compares it
    // before handing over a picture.
    QMAttachment* attachment;
    std::shared_ptr<QMNSProgress> downloadProgress;
    std::shared_ptr<void> progressObservation;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The gallery's outer corners are rounded (not while printing).
        if (m_gallery && !QMPDFContext::isActive()) {
            QPainterPath rounded;
            // The gallery's rectangle is shifted into the item's own coordinates: for an item at
            // (100, 0) it starts at x = -100. The clip therefore cuts just the cells that touch an
            // outer corner of the gallery, and inner edges stay square.
            rounded.addRoundedRect(QRectF(m_gallery->rect()).translated(-QPointF(pos())), 6, 6);
            painter.setClipPath(rounded);
        }
        painter.fillRect(rect(), QMXMediaViewArt::mediaBackgroundColor());
        if (!image.isNull()) {
            // Aspect fill: the largest centred part with the cell's shape.
            const QSizeF cell = size();
            // The cell is scaled up or down to fit inside the image, which gives the part to show.
            // A 200 x 100 cell and a 1000 x 1000 image give a part of 1000 x 500, taken from y =
            // 250, so the top and bottom quarters are left out and nothing is distorted.
            QSizeF part = cell.scaled(image.size(), Qt::KeepAspectRatio);
            QRectF source(QPointF((image.width() - part.width()) / 2, (image.height() - part.height()) / 2), part);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(QPointF(0, 0), cell), image, source);
        }
        if (hasFocus()) {
            painter.setPen(QPen(palette().highlight().color(), 3));
            painter.drawRect(rect().adjusted(1, 1, -2, -2));
        }
        if (progress && *progress < 1) {
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF badge(width() - 8 - 16, height() - 8 - 16, 16, 16);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 140));
            painter.drawEllipse(badge);
            painter.setBrush(Qt::white);
            // Qt counts pie angles in sixteenths of a degree, counterclockwise from three o'clock.
            // 90 * 16 starts at the top and the minus sign turns clockwise: a fraction of 0.25
            // gives -1440, a quarter pie from twelve to three o'clock.
            painter.drawPie(badge.adjusted(2, 2, -2, -2), 90 * 16, -int(std::lround(360 * 16 * *progress)));
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressPosition = event->position().toPoint();
        m_dragged = false;
        if (event->button() == Qt::RightButton || (event->modifiers() & Qt::ControlModifier)) {
            popUpMenu(event->globalPosition().toPoint());
            // Forgetting the press keeps the following release from opening the preview and the
            // following moves from starting a drag, both of which need a press position.
            m_pressPosition.reset();
        }
        // Accepting the press makes this widget the receiver of the moves and the release, and
        // keeps the press from travelling on to the gallery.
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_pressPosition && !m_dragged
            && (event->position().toPoint() - *m_pressPosition).manhattanLength() > QApplication::startDragDistance()) {
            // Set before the drag begins, so that further moves of the same press do not start a
            // second drag and the release does not count as a click.
            m_dragged = true;
            if (m_gallery)
                m_gallery->startDrag(m_index);
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A click is a left release whose press did not open the menu and did not become a drag.
        if (event->button() == Qt::LeftButton && m_pressPosition && !m_dragged && m_gallery) {
            setFocus(Qt::MouseFocusReason);
            m_gallery->presentQuickLookForMediaURL(dataURL);
        }
        m_pressPosition.reset();
    }
    // The right press has opened the mouse's menu already; this is the
    // keyboard's (the Menu key or Shift+F10).
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // Accepted for mouse and keyboard alike; otherwise the event would go on to the parent
        // widget, which could show a menu of its own.
        event->accept();
        if (event->reason() == QContextMenuEvent::Keyboard)
            popUpMenu(mapToGlobal(rect().center()));
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && m_gallery)
            m_gallery->presentQuickLookForMediaURL(dataURL);
        else
            QWidget::keyPressEvent(event);
    }

private:
    void popUpMenu(const QPoint& at)
    {
        if (!m_gallery || !attachment)
            return;
        // Nothing opens when the attachment's address gives no embedded URL or the gallery has no
        // menu for it. popup() returns at once, so the press handler goes on while the menu is
        // open.
        if (const QMEmbeddedURLRef url = QMEmbeddedURL::createWithMomentURL(attachment->momentURL()))
            if (QMenu* menu = m_gallery->menuGeneratorForItem(url))
                menu->popup(at);
    }

    QPointer<QMXVisualMediaGroupView> m_gallery;
    int m_index;
    std::optional<QPoint> m_pressPosition;
    bool m_dragged = false;
};

QMXVisualMediaGroupView::QMXVisualMediaGroupView(platform::ManagedObjectContext* context, QWidget* parent)
    : QMXEmbeddedContentView(600, true, false, parent)
    , m_context(context)
{
    resize(200, 200);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_dataHandler = std::make_shared<DataHandler>(this);
    QPointer<QMXVisualMediaGroupView> weak(this);
    // A change of the layout that calls this handler moves the existing items to their new frames;
    // it neither makes items nor loads pictures.
    m_layout.invalidationHandler = [weak] {
        if (weak)
            weak->placeItems();
    };
    m_dropTarget = platform::DropTarget::registerForDraggedTypes(
        this, this, QMXPasteboardContentRetriever::retrievableAttachmentDataTypes());
}

QMXVisualMediaGroupView::~QMXVisualMediaGroupView()
{
    // The QPointer in the handler does not help during destruction: it is cleared by the base
    // class destructors, which run after this class's members are gone. Without this line a late
    // call from the layout could run placeItems() on a half-destroyed view.
    m_layout.invalidationHandler = nullptr;
}

// Content that names the same moments as before is ignored, even in a new object, so the items and
// loaded pictures stay. Going from no content to some, or from some to none, counts as a change.
void QMXVisualMediaGroupView::embeddedContentDidChange(const std::shared_ptr<const QMTextEmbeddedContent>& previous)
{
    const std::shared_ptr<const QMTextEmbeddedContent> content = embeddedContent();
    if (!previous && !content)
        return;
    if (previous && content && (previous == content || previous->momentsAreEqual(content.get())))
        return;
    contentChanged();
}

void QMXVisualMediaGroupView::contentChanged()
{
    // This reset has to come before attachments() is called for the observer below; otherwise the
    // cached list would be returned and the observer would watch the attachments of the previous
    // content.
    m_attachments.reset();
    m_imagesByIdentifier.clear();
    m_needReload = true;
    m_needUpdateLayout = true;
    m_attachmentObserver = QMAttachmentDataObserver::make(attachments(), m_dataHandler);
    updateGeometry();
    // The old items stay in place for now. The repaint requested here finds the two flags set, and
    // paintEvent() then schedules layoutIfNeeded(), which replaces them.
    update();
}

// A new width changes the frames but not the items, so m_needReload stays as it is. Existing items
// keep their pictures, and height limits set for single items survive.
void QMXVisualMediaGroupView::preferredMaxLayoutWidthDidChange()
{
    m_needUpdateLayout = true;
    setNeedsUpdateStyle(true);
    updateGeometry();
}

void QMXVisualMediaGroupView::setTextInset(double inset)
{
    if (inset == m_textInset)
        return;
    m_textInset = inset;
    m_needUpdateLayout = true;
    updateGeometry();
}

// Looks up the records once and keeps the list, an empty one included, until contentChanged()
// resets it. The order of this list sets the order of the layout's sizes and of m_items, so the
// three have to be built from the same list.
QList<QMAttachment*> QMXVisualMediaGroupView::attachments()
{
    if (m_attachments)
        return *m_attachments;
    QList<QMAttachment*> found;
    if (m_context && embeddedContent()) {
        QStringList identifiers;
        for (const QMEmbeddedURLRef& url : embeddedContent()->embeddedURLs())
            identifiers << momentID(url->url());
        found = QMAttachment::existingAttachments(identifiers, *m_context);
    }
    m_attachments = found;
    return found;
}

// The owner is the entry of the first attachment that has one; a gallery without attachments gives
// null.
QMEntry* QMXVisualMediaGroupView::entry()
{
    for (QMAttachment* attachment : attachments())
        if (QMEntry* owner = attachment->entry())
            return owner;
    return nullptr;
}

bool QMXVisualMediaGroupView::containsVideo()
{
    for (QMAttachment* attachment : attachments())
        if (dynamic_cast<QMVideo*>(attachment))
            return true;
    return false;
}

bool QMXVisualMediaGroupView::containsAttachment(QMAttachment* attachment)
{
    if (!attachment)
        return false;
    // Compared by identifier and not by pointer, so a second object for the same attachment is
    // recognised too.
    for (QMAttachment* shown : attachments())
        if (shown->identifier() == attachment->identifier())
            return true;
    return false;
}

QList<QUrl> QMXVisualMediaGroupView::dataURLs()
{
    QList<QUrl> urls;
    for (QMAttachment* attachment : attachments()) {
        const QUrl data = attachment->dataURL();
        // The attachment's own file goes first, and the thumbnail stands in while the data is not
        // there. An attachment with neither adds nothing to the list.
        if (attachment->hasDataValue() && !data.isEmpty())
            urls << data;
        else if (QMPhotoThumbnail* thumbnail = attachment->thumbnail(); thumbnail && !thumbnail->dataURL().isEmpty())
            urls << thumbnail->dataURL();
    }
    return urls;
}

// Empty when the attachment is not part of the content or has no frame yet. The frame is in the
// layout's coordinates, without the text inset that placeItems() adds.
QRectF QMXVisualMediaGroupView::frameOf(QMAttachment* attachment)
{
    if (!attachment || !embeddedContent())
        return {};
    const QMEmbeddedURLRef url = QMEmbeddedURL::createWithMomentURL(attachment->momentURL());
    if (!url)
        return {};
    const std::optional<qsizetype> index = embeddedContent()->indexOfEmbeddedURL(url->identifier());
    if (!index)
        return {};
    const auto attributes = m_layout.layoutAttributesForItem(QMEmbeddedContentIndexPath { *index, 0 });
    return attributes ? attributes->frame : QRectF();
}

QList<QMPlayerItem*> QMXVisualMediaGroupView::playerItems()
{
    QList<QMPlayerItem*> items;
    for (const QPointer<QWidget>& item : std::as_const(m_items))
        if (auto* video = qobject_cast<QMXVideoPlaceholderView*>(item.data()))
            items << video;
    return items;
}

QSize QMXVisualMediaGroupView::sizeHint() const
{
    const QSizeF size = m_layout.collectionViewContentSize();
    // Rounded up, since rounding down would cut off part of the last row or column: 580.2 x 310.5
    // becomes 581 x 311.
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void QMXVisualMediaGroupView::layoutIfNeeded()
{
    if (m_needUpdateLayout || m_needReload) {
        // The layout comes before m_needReload is cleared, because updateVisualMediaLayout() reads
        // that flag to decide whether the height limits of the previous layout still belong to the
        // same items.
        updateVisualMediaLayout();
        // Cleared before updateStyle(), which would otherwise find the flag set and compute the
        // whole layout a second time.
        m_needUpdateLayout = false;
        updateStyle();
    }
    if (m_needReload) {
        m_needReload = false;
        rebuildItems();
    }
    placeItems();
}

void QMXVisualMediaGroupView::updateVisualMediaLayout()
{
    std::vector<QSizeF> sizes;
    for (QMAttachment* attachment : attachments()) {
        // A stored size of 0 would collapse the item; the data file knows better.
        QMAttachmentRepairSizeIfNeeded(*attachment);
        // One size goes in for each attachment, in list order, so item n of the layout is also
        // m_items[n].
        sizes.push_back(attachment->size());
    }
    // The inset is taken off the width available to the rows: 600 with an inset of 20 leaves 580.
    // An inset wider than the view gives 0 and not a negative width.
    QMEditorMediaGroupLayout layout
        = QMEditorMediaGroupLayout::make(sizes, std::max(0.0, preferredMaxLayoutWidth() - m_textInset));
    // Per-item height limits survive a relayout of the same items.
    if (!m_needReload && m_layout.layoutInfo && !m_layout.layoutInfo->perItemIdentifierMaxHeightOverrides.empty())
        layout = layout.layoutWithOverrides(m_layout.layoutInfo->perItemIdentifierMaxHeightOverrides, false);
    m_layout.setLayoutInfo(std::move(layout));
    m_layout.validated();
    updateGeometry();
}

void QMXVisualMediaGroupView::updateStyle()
{
    // The style carries the layout's size, so a pending layout is done first when the style is
    // asked for on its own. A pending reload is left for layoutIfNeeded().
    if (m_needUpdateLayout) {
        updateVisualMediaLayout();
        m_needUpdateLayout = false;
    }
    const QSizeF size = m_layout.collectionViewContentSize();
    applyStyle([size](QMMutableTextEmbeddedContentStyle& style) { style.setSize(size); });
}

void QMXVisualMediaGroupView::rebuildItems()
{
    // The items are children of the gallery but are deleted at once, so old and new ones are not
    // on show together. An item that is already gone reads as null, which delete accepts.
    for (const QPointer<QWidget>& item : std::as_const(m_items))
        delete item.data();
    m_items.clear();
    const QList<QMAttachment*> shown = attachments();
    for (int index = 0; index < shown.size(); ++index) {
        QMAttachment* attachment = shown[index];
        if (auto* video = dynamic_cast<QMVideo*>(attachment)) {
            auto* placeholder = new QMXVideoPlaceholderView(this);
            placeholder->qlDelegate = this;
            QPointer<QMXVisualMediaGroupView> weak(this);
            // The block belongs to the placeholder and checks the gallery before using it, giving
            // no menu once the gallery is gone.
            placeholder->contextMenuBlock = [weak, video]() -> QMenu* {
                if (!weak)
                    return nullptr;
                const QMEmbeddedURLRef url = QMEmbeddedURL::createWithMomentURL(video->momentURL());
                return url ? weak->menuGeneratorForItem(url) : nullptr;
            };
            placeholder->setVideo(video);
            if (placeholder->player())
                placeholder->player()->setMuted(true);
            m_items << placeholder;
        } else {
            auto* item = new ItemView(this, index, attachment);
            item->dataURL = attachment->hasDataValue()
                ? attachment->dataURL()
                : (attachment->thumbnail() ? attachment->thumbnail()->dataURL() : QUrl());
            // The item has to be in the list before loadImage(), which finds its target through
            // itemView(index); in the other order the picture would have no widget to go to.
            m_items << item;
            loadImage(index, attachment, false);
        }
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        m_items.last()->show();
        observeItemProgress(index);
    }
}

void QMXVisualMediaGroupView::placeItems()
{
    if (!m_layout.layoutInfo)
        return;
    // Frames without a widget are skipped, so this can run between a new layout and the rebuilding
    // of the items.
    for (const auto& [path, frame] : m_layout.layoutInfo->layoutFrames)
        if (QWidget* item = itemView(int(path.item)))
            item->setGeometry(QRectF(frame.topLeft() + QPointF(m_textInset, 0), frame.size()).toAlignedRect());
}

QWidget* QMXVisualMediaGroupView::itemView(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index].data() : nullptr;
}

QImage QMXVisualMediaGroupView::itemImage(int index) const
{
    // ItemView has no Q_OBJECT macro, so dynamic_cast and not qobject_cast tells it from a video
    // placeholder. A placeholder or an index out of range gives a null image.
    auto* item = dynamic_cast<ItemView*>(itemView(index));
    return item ? item->image : QImage();
}

// Follows the same rule as the painted badge: a finished download reports no value, just like one
// that has no progress.
std::optional<double> QMXVisualMediaGroupView::itemProgress(int index) const
{
    auto* item = dynamic_cast<ItemView*>(itemView(index));
    if (!item || !item->progress || *item->progress >= 1)
        return std::nullopt;
    return item->progress;
}

// Tries the gallery's own pictures first, then the shared image cache. With reload set, an empty
// result marks the gallery for rebuilding; without it, the item is simply left without a picture.
void QMXVisualMediaGroupView::loadImage(int index, QMAttachment* attachment, bool reload)
{
    const QString identifier = attachment->identifier();
    QPointer<QWidget> target = itemView(index);
    const auto deliver = [target, attachment](const QImage& image) {
        // The answer may come late. The item can be deleted by then, or reload() can have given it
        // another attachment object, and in both cases the picture is dropped.
        if (auto* item = dynamic_cast<ItemView*>(target.data()); item && item->attachment == attachment)
            item->setImage(image);
    };
    if (const auto found = m_imagesByIdentifier.constFind(identifier); found != m_imagesByIdentifier.constEnd()) {
        deliver(*found);
        return;
    }
    const std::shared_ptr<QMImageCache> cache = QMImageCache::sharedImageCache();
    if (!cache)
        return;
    QPointer<QMXVisualMediaGroupView> weak(this);
    const auto failed = [weak] {
        if (!weak)
            return;
        // The rebuild that follows calls loadImage() with reload false, so a picture that is still
        // missing ends there and does not cause rebuild after rebuild.
        weak->m_needReload = true;
        weak->m_needUpdateLayout = true;
        weak->update();
    };
    // While a PDF context is active the picture is asked for directly and not through a callback,
    // so the item has it when this method returns.
    if (QMPDFContext::isActive()) {
        const QImage image = cache->imageForAttachment(attachment, imageVariant, QMImageCacheOptions(30));
        if (image.isNull() && reload)
            failed();
        deliver(image);
        return;
    }
    cache->fetchImageForAttachment(
        attachment, imageVariant, [weak, identifier, deliver, failed, reload](const QImage& image, bool, bool) {
            if (!weak)
                return;
            // The result is recorded under the identifier even if the item that asked for it is
            // gone, so a rebuilt item can take it from there. An empty result removes the entry,
            // and the next call asks the cache again.
            if (image.isNull())
                weak->m_imagesByIdentifier.remove(identifier);
            else
                weak->m_imagesByIdentifier.insert(identifier, image);
            if (image.isNull() && reload)
                failed();
            else
                deliver(image);
        });
}

void QMXVisualMediaGroupView::entryAttachmentDataLoaded(QMEntry*, QMAttachment* attachment)
{
    // The stored picture has to go before reload(), because loadImage() would find it and show the
    // old one again. An empty identifier does not tell which picture is meant, so the whole store
    // is cleared.
    if (attachment->identifier().isEmpty())
        m_imagesByIdentifier.clear();
    else
        m_imagesByIdentifier.remove(attachment->identifier());
    if (const QMEmbeddedURLRef url = QMEmbeddedURL::createWithMomentURL(attachment->momentURL()))
        reload(url);
}

// Renews a single item in place, which keeps the other items and their pictures. When the item or
// its record cannot be found, both flags are set and the next paint leads to a full rebuild.
void QMXVisualMediaGroupView::reload(const QMEmbeddedURLRef& url)
{
    const std::optional<qsizetype> found
        = embeddedContent() ? embeddedContent()->indexOfEmbeddedURL(url->identifier()) : std::nullopt;
    const int index = found ? int(*found) : -1;
    QWidget* item = index >= 0 ? itemView(index) : nullptr;
    auto* attachment
        = m_context ? dynamic_cast<QMAttachment*>(existingObjectWithMomentURL(*m_context, url->url())) : nullptr;
    if (!item || !attachment) {
        m_needReload = true;
        m_needUpdateLayout = true;
        update();
        return;
    }
    if (auto* photo = dynamic_cast<ItemView*>(item)) {
        // Set before loadImage(), whose delivery compares the item's attachment with the one it
        // was called for; with the previous object still here the new picture would be refused.
        photo->attachment = attachment;
        photo->dataURL = attachment->hasDataValue()
            ? attachment->dataURL()
            : (attachment->thumbnail() ? attachment->thumbnail()->dataURL() : QUrl());
        loadImage(index, attachment, true);
    } else if (auto* video = qobject_cast<QMXVideoPlaceholderView*>(item)) {
        video->setVideo(dynamic_cast<QMVideo*>(attachment));
    }
}

void QMXVisualMediaGroupView::setMediaDownloadProgress(std::shared_ptr<QMNSProgress> progress)
{
    m_mediaDownloadProgress = std::move(progress);
    // Covers the items that exist now; those made later are connected by rebuildItems().
    for (int index = 0; index < m_items.size(); ++index)
        observeItemProgress(index);
}

void QMXVisualMediaGroupView::observeItemProgress(int index)
{
    // Videos end here, since the cast fails for their placeholders. A photo with no child progress
    // under its identifier keeps what it had.
    auto* item = dynamic_cast<ItemView*>(itemView(index));
    if (!item || !m_mediaDownloadProgress || !item->attachment)
        return;
    std::shared_ptr<QMNSProgress> child = m_mediaDownloadProgress->userInfoProgress(item->attachment->identifier());
    if (!child)
        return;
    item->downloadProgress = child;
    QPointer<ItemView> target(item);
    const auto show = [target](double fraction) {
        // Widgets may be touched on the main thread only, and the report may come from another
        // one. The item is checked inside the queued block, because it can be deleted while the
        // block waits.
        platform::DispatchQueue::main().async([target, fraction] {
            if (target)
                target->setProgress(fraction);
        });
    };
    item->progressObservation = child->observeFractionCompleted(show);
    // Shows the present state without waiting for the next change. Reading it after the observer
    // is in place means that a change in between is not missed.
    item->setProgress(child->fractionCompleted());
}

void QMXVisualMediaGroupView::presentQuickLookForMediaURL(const QUrl& url)
{
    platform::QuickLookPanel* panel = platform::QuickLookPanel::shared();
    if (!panel)
        return;
    // The panel gets its data source before the index is set, as the index refers to that list. An
    // address that is not in it opens the first item.
    beginPreviewPanelControl(panel);
    const qsizetype index = dataURLs().indexOf(url);
    panel->setCurrentPreviewItemIndex(index < 0 ? 0 : int(index));
    panel->makeKeyAndOrderFront();
}

void QMXVisualMediaGroupView::beginPreviewPanelControl(platform::QuickLookPanel* panel)
{
    const QList<QUrl> urls = dataURLs();
    m_qlProvider = QMMQuickLookProvider::providerForURLs(urls);
    QPointer<QMXVisualMediaGroupView> weak(this);
    m_qlProvider->calculateViewForItem = [weak](const QUrl& item) -> QWidget* {
        if (!weak)
            return nullptr;
        const qsizetype index = weak->dataURLs().indexOf(item);
        return index < 0 ? nullptr : weak->itemView(int(index));
    };
    panel->setDataSource(m_qlProvider.get());
    panel->reloadData();
}

// Offers up to two forms: the moment address, which performDragOperation() reads to recognise an
// attachment, and the file address for receivers that take files. The second is left out when
// there is no data address.
platform::PasteboardItem QMXVisualMediaGroupView::pasteboardItemForAttachment(QMAttachment* attachment)
{
    platform::PasteboardItem item;
    item.setString(attachment->momentURL().toString(QUrl::FullyEncoded), QuillmarkMomentURL_UTI);
    const QUrl data = attachment->dataURL();
    if (!data.isEmpty())
        item.setData(data.toEncoded(), platform::TypeIdentifier::FileURL);
    return item;
}

void QMXVisualMediaGroupView::startDrag(int index)
{
    const QList<QMAttachment*> shown = attachments();
    // The index was fixed when the item was made, so it is checked against the present list.
    if (index < 0 || index >= shown.size())
        return;
    QPixmap picture;
    if (auto* item = dynamic_cast<ItemView*>(itemView(index)); item && !item->image.isNull())
        picture = QPixmap::fromImage(item->image.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    platform::DraggingSession::begin(this, { pasteboardItemForAttachment(shown[index]) }, picture, {},
        { Qt::CopyAction | Qt::MoveAction, Qt::CopyAction });
}

// Returns the position to insert at. Over item 2 with a frame from x = 0 to 100, a drop at 30
// gives 2 and one at 70 gives 3; the exact centre counts as before the item. Without a layout the
// result is 0.
unsigned QMXVisualMediaGroupView::dropIndexForLocation(const QPointF& location)
{
    if (!m_layout.layoutInfo)
        return 0;
    const QPointF point = location - QPointF(m_textInset, 0);
    for (const auto& [path, frame] : m_layout.layoutInfo->layoutFrames)
        if (frame.contains(point))
            return unsigned(point.x() > frame.center().x() ? path.item + 1 : path.item);
    // Below or beside every item: the end of the group.
    return unsigned(m_layout.layoutInfo->layoutFrames.size());
}

Qt::DropAction QMXVisualMediaGroupView::draggingEntered(platform::DraggingInfo& info)
{
    // A drag from the same window moves. One from another window, or one without a known source,
    // copies.
    return info.draggingSource() && info.draggingSource()->window() == window() ? Qt::MoveAction : Qt::CopyAction;
}

bool QMXVisualMediaGroupView::performDragOperation(platform::DraggingInfo& info)
{
    // The gallery takes its own drops, so the editor's read-only guard never
    // sees them: a trashed or shared entry must refuse them here.
    if (QMXAlert::displayAlertForUneditableEntryIfNeeded(entry(), window()))
        return false;
    // Worked out now, while the drag information is at hand; the contents may arrive after this
    // method has returned.
    const unsigned index = dropIndexForLocation(QPointF(info.draggingLocation()));
    const platform::Pasteboard pasteboard = info.draggingPasteboard();
    QList<QMEmbeddedURLRef> moments;
    for (const platform::PasteboardItem& item : pasteboard.items())
        if (const std::optional<QString> text = item.stringForType(QuillmarkMomentURL_UTI))
            if (const QMEmbeddedURLRef url = QMEmbeddedURL::createWithMomentURL(QUrl(*text)))
                moments << url;
    const bool withinWindow = info.draggingSource() && info.draggingSource()->window() == window();
    // Attachments from this window are moved by their addresses alone, with no contents retrieved.
    // The same addresses from another window go through the retriever below.
    if (!moments.isEmpty() && withinWindow) {
        movePhotosHandler(moments, index);
        return true;
    }
    std::shared_ptr<QMXPasteboardContentRetriever> retriever = QMXPasteboardContentRetriever::make(pasteboard);
    retriever->progressSheetWindow = window();
    QPointer<QMXVisualMediaGroupView> weak(this);
    retriever->retrieveContents([weak, index, withinWindow](const QList<QMXPasteboardResult>& results,
                                    const std::shared_ptr<QMXWaitForPromiseDragSheetController>& sheet) {
        // Done before the gallery is checked, so the sheet does not stay on the window if the
        // gallery has been deleted meanwhile.
        if (sheet)
            sheet->dismissSheet();
        if (weak)
            weak->takeDroppedResults(results, index, withinWindow, true);
    });
    // Means that the drop was accepted, not that its contents have arrived or been inserted.
    return true;
}

// Sorts the results into those the gallery can show, images and permitted videos, and the rest. A
// video that is too long, or has no file to measure, is named in an alert and left out when
// alertTooLong is set; otherwise it is passed on with the rest. Results without a type are
// skipped.
void QMXVisualMediaGroupView::takeDroppedResults(
    const QList<QMXPasteboardResult>& results, unsigned index, bool movesWithinWindow, bool alertTooLong)
{
    QList<QMXPasteboardResult> groupable;
    QList<QMXPasteboardResult> nonGroupable;
    QStringList rejected;
    for (const QMXPasteboardResult& result : results) {
        if (!result.type)
            continue;
        const std::optional<QMAttachmentType> type = QMAttachmentTypes::fromUTType(*result.type);
        if (type == QMAttachmentType::image) {
            groupable << result;
        } else if (type == QMAttachmentType::video) {
            if (result.url && QMVideo::videoLengthPermittedFrom(*result.url))
                groupable << result;
            else if (alertTooLong)
                rejected << (result.url ? result.url->fileName() : QStringLiteral("Video"));
            else
                nonGroupable << result;
        } else {
            nonGroupable << result;
        }
    }
    if (!rejected.isEmpty())
        QMXAttachmentLimitAlerts::maxVideoLengthAlert(window(), rejected);
    if (movesWithinWindow) {
        QList<QMEmbeddedURLRef> moments;
        for (const QMXPasteboardResult& result : std::as_const(groupable))
            if (result.attachment)
                if (const QMEmbeddedURLRef url = QMEmbeddedURL::createWithMomentURL(result.attachment->momentURL()))
                    moments << url;
        movePhotosHandler(moments, index);
        return;
    }
    // Both handlers are called with the same index, even when their list is empty.
    embedAdditionalPhotosHandler(groupable, index);
    embedAdditionalNonGroupableContentHandler(nonGroupable, index);
}

void QMXVisualMediaGroupView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the frames are applied again. The layout depends on the preferred maximum width and not
    // on the widget's size, so a resize does not compute it anew.
    placeItems();
}

void QMXVisualMediaGroupView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_attachmentObserver)
        m_attachmentObserver = QMAttachmentDataObserver::make(attachments(), m_dataHandler);
    // Forces a layout on showing, and runs it directly, so the items are made and placed without
    // waiting for the first paint.
    m_needUpdateLayout = true;
    layoutIfNeeded();
}

// The items paint themselves, so this just starts pending work. The work is queued because it
// deletes, creates and moves child widgets, which must not happen during a paint. If several
// paints queue it, the first run clears the flags and later ones merely place the items again.
void QMXVisualMediaGroupView::paintEvent(QPaintEvent*)
{
    // The next paint after a change lays the items out first.
    if (m_needUpdateLayout || m_needReload)
        platform::DispatchQueue::main().async([weak = QPointer<QMXVisualMediaGroupView>(this)] {
            if (weak)
                weak->layoutIfNeeded();
        });
}
