// An entry's inline PDF: its first page or thumbnail, the preview on click, a menu and dragging the
// file out.
#include "QMXKit/MediaViews/QMXPDFAttachmentPlaceholderView.h"
#include "QMXKit/Layout/QMXTextScale.h"

#include "QMXKit/Controls/QMXDestructiveMenuItems.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Alerts/QMXAlert.h"
#include "QMXKit/MediaViews/QMXAttachmentLimitAlerts.h"
#include "QMXKit/MediaViews/QMXMediaViewArt.h"

#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/entities/Attachments/QMEditorRichTextExporter.h"
#include "core/entities/Editor/Embedded/QMURLUtilities.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Content/QMEditorContentBuilder.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/services/PDFContext/QMPDFContext.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/commands/BodyEditing.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/text/Mnemonics.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

// Passes the news of loaded data on to the view. It is shared with the observer, so the view is
// held weakly and news that comes after its end is dropped.
class QMXPDFAttachmentPlaceholderView::DataHandler : public QMAttachmentDataChangeHandler {
public:
    explicit DataHandler(QMXPDFAttachmentPlaceholderView* view)
        : m_view(view)
    {
    }
    void entryAttachmentDataLoaded(QMEntry*, QMAttachment*) override
    {
        if (m_view)
            m_view->updateFromPDFAttachment();
    }

private:
    QPointer<QMXPDFAttachmentPlaceholderView> m_view;
};

QMXPDFAttachmentPlaceholderView* QMXPDFAttachmentPlaceholderView::instantiateWithContext(
    platform::ManagedObjectContext* context)
{
    return new QMXPDFAttachmentPlaceholderView(context);
}

QMXPDFAttachmentPlaceholderView::QMXPDFAttachmentPlaceholderView(platform::ManagedObjectContext* context)
    : QMXEmbeddedContentView(700, true, false)
    , m_context(context)
{
    m_dataHandler = std::make_shared<DataHandler>(this);
    m_moreButton = new QToolButton(this);
    m_moreButton->setAutoRaise(true);
    m_moreButton->setIcon(QMXMediaViewArt::icon(QStringLiteral("more")));
    // The button is its icon alone, grown with the desktop's font.
    const int side = QMXScaled(28);
    m_moreButton->setIconSize(QSize(side, side));
    m_moreButton->setFixedSize(side, side);
    m_moreButton->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    m_moreButton->setAccessibleName(
        QMXKitLocalizedString(QStringLiteral("More"), QStringLiteral("Accessibility label of the PDF menu button")));
    // Each click makes a new menu, which frees itself on closing. popup() returns at once, so
    // nothing waits here for the choice.
    connect(m_moreButton, &QToolButton::clicked, this,
        [this] { makeMenu()->popup(m_moreButton->mapToGlobal(QPoint(0, m_moreButton->height()))); });
    // An active PDF context also changes the layout: see the height limit in updateSize().
    if (QMPDFContext::isActive())
        m_moreButton->hide();
    setCursor(Qt::PointingHandCursor);
    // Focus is what paintEvent() draws the highlight frame for, and what brings the keyboard's
    // menu request to this view.
    setFocusPolicy(Qt::ClickFocus);
    resize(int(preferredMaxLayoutWidth()), 200);
}

QMXPDFAttachmentPlaceholderView::~QMXPDFAttachmentPlaceholderView() = default;

// Only the first PDF link of the content counts; its identifier leads to the attachment in the
// context. Without content, context or such a link the view stays as it is.
void QMXPDFAttachmentPlaceholderView::embeddedContentDidChange(const std::shared_ptr<const QMTextEmbeddedContent>&)
{
    const std::shared_ptr<const QMTextEmbeddedContent> content = embeddedContent();
    if (!content || !m_context)
        return;
    const QList<QMEmbeddedURLRef> pdfs = content->momentURLsOfType(QMEmbeddedURLTypePDFAttachment);
    if (pdfs.isEmpty())
        return;
    setPdfAttachment(QMPDFAttachment::existingPDFAttachmentWithIdentifier(momentID(pdfs.first()->url()), *m_context));
}

void QMXPDFAttachmentPlaceholderView::setPdfAttachment(QMPDFAttachment* attachment)
{
    m_attachment = attachment;
    if (!attachment)
        return;
    // Read by its file's name, as it is shown.
    if (!attachment->pdfName().isEmpty())
        setAccessibleName(attachment->pdfName());
    // The observer is in place before the first update: that update shows what is there now, and
    // data loaded later comes through the handler to the same method.
    m_attachmentDataObserver = QMAttachmentDataObserver::make({ attachment }, m_dataHandler);
    updateFromPDFAttachment();
}

void QMXPDFAttachmentPlaceholderView::preferredMaxLayoutWidthDidChange()
{
    if (updateStyleHandler())
        updateStyle();
}

// Works out the size and hands it to the embedded content's style. Without a handler for style
// updates it does nothing, not even measure.
void QMXPDFAttachmentPlaceholderView::updateStyle()
{
    if (!updateStyleHandler())
        return;
    const QSizeF size = updateSize();
    applyStyle([size](QMMutableTextEmbeddedContentStyle& style) { style.setSize(size); });
}

// Takes the full layout width and the page's proportions, but is never higher than wide. At width
// 600 a portrait page of 612 by 792 would need about 776, is held to 600 and gives 600 by 602; a
// landscape page of 792 by 612 gives about 464 plus 2. Without a readable first page the size is
// empty.
QSizeF QMXPDFAttachmentPlaceholderView::updateSize()
{
    if (!m_document || m_document->pageCount() < 1)
        return QSizeF(0, 0);
    const std::optional<QSizeF> page = m_document->pageSize(0);
    if (!page || !(page->width() > 0))
        return QSizeF(0, 0);
    const double ratio = page->height() / page->width();
    const double width = preferredMaxLayoutWidth() > 0 ? preferredMaxLayoutWidth() : 0;
    double height = std::min(width, width * ratio);
    if (QMPDFContext::isActive()) {
        // Inside a PDF context the height stops at 200, so the page may leave room at the sides
        // and the card is drawn behind it.
        height = std::min(200.0, height);
        m_showsBackground = true;
    } else {
        // A page lower than wide fills the width and needs no card; a square or portrait one
        // leaves bands beside it that the card covers.
        m_showsBackground = !(width > height);
    }
    // The card can come or go while the size stays the same, so the repaint is asked for here.
    update();
    // paintEvent() insets the picture by 1 on each side; the extra 2 gives it back its full
    // height.
    return QSizeF(width, height + 2);
}

// Runs when the attachment is set and again when its data has loaded. The document is opened
// first, for the page size; then the thumbnail stands in until the page drawn in the background
// replaces it.
void QMXPDFAttachmentPlaceholderView::updateFromPDFAttachment()
{
    if (!m_attachment || m_attachment->dataURL().isEmpty())
        return;
    const QString path = m_attachment->dataURL().toLocalFile();
    if (QMResult<std::shared_ptr<platform::PdfDocument>> opened = platform::PdfDocument::openFile(path)) {
        m_document = *opened;
        // The page's proportions are known only now, so the size has to be worked out again.
        setNeedsUpdateStyle(true);
    }
    // Emptied first, so an earlier picture does not stay when there is no thumbnail.
    m_shown = QImage();
    if (QMPhotoThumbnail* thumbnail = m_attachment->thumbnail(); thumbnail && thumbnail->hasThumbnailDataValue()) {
        const QByteArray bytes = thumbnail->thumbnailData();
        if (!bytes.isEmpty())
            m_shown = QImage::fromData(bytes);
    }
    update();
    // Without data the thumbnail remains the picture.
    if (!m_attachment->hasDataValue())
        return;
    drawFirstPage();
}

// Renders the first page away from the main thread. The task holds its own reference to the
// document, so m_document may be replaced meanwhile.
void QMXPDFAttachmentPlaceholderView::drawFirstPage()
{
    const std::shared_ptr<platform::PdfDocument> document = m_document;
    if (!document || document->pageCount() < 1) {
        // An empty image takes the thumbnail away too, since setPdfImage() replaces whatever is
        // shown.
        setPdfImage(QImage());
        return;
    }
    const double maxWidth = preferredMaxLayoutWidth();
    // Measured in device pixels, so the page is sharp on a dense screen: 700 at a ratio of 2 gives
    // 1400 by 1400. The lower limit of 1 keeps the bounds valid before a width is set. They are
    // read here because widgets belong to the main thread.
    const QSize bounds(
        std::max(1, int(maxWidth * devicePixelRatioF())), std::max(1, int(maxWidth * devicePixelRatioF())));
    QPointer<QMXPDFAttachmentPlaceholderView> weak(this);
    // The serial queue renders one page at a time. The view is touched only after the hop back to
    // the main queue, where its end can be noticed through the weak pointer.
    platform::DispatchQueue::serial(QStringLiteral("Draw PDF Queue")).async([weak, document, bounds] {
        QImage page = document->renderPageFitting(0, bounds);
        platform::DispatchQueue::main().async([weak, page] {
            if (weak)
                weak->setPdfImage(page);
        });
    });
}

void QMXPDFAttachmentPlaceholderView::setPdfImage(const QImage& image)
{
    m_pdfImage = image;
    m_shown = image;
    update();
}

// Turns the attachment's name into one usable as a file name: path separators, control and format
// characters and line breaks are dropped, then outer spaces and leading dots. "../a/b" first
// becomes "..ab", then "ab"; "..." leaves nothing and gets the default name.
QString QMXPDFAttachmentPlaceholderView::exportFileName(const QString& pdfName)
{
    QString name;
    for (const QChar c : pdfName) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control
            || c.category() == QChar::Other_Format || c == QChar(0x2028) || c == QChar(0x2029))
            continue;
        name += c;
    }
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    // Trimmed a second time because the cut at 200 characters, or the removed dots, can leave a
    // space at an end.
    name = name.left(200).trimmed();
    return name.isEmpty() ? QStringLiteral("PDF Attachment") : name;
}

// The file under a name a person can read, for preview and drag. An attachment without a name
// gives its stored file itself; one without a file gives an empty URL, which both callers take as
// nothing to do.
QUrl QMXPDFAttachmentPlaceholderView::namedFileURL() const
{
    if (!m_attachment || m_attachment->dataURL().isEmpty())
        return {};
    const QString name = m_attachment->pdfName();
    if (name.isEmpty())
        return m_attachment->dataURL();
    return QMURLUtilities::copyToExports(m_attachment->dataURL(), exportFileName(name), QStringLiteral("pdf"));
}

// Made afresh for the button, the right press and the keyboard. It deletes itself on closing, so
// callers pop it up and keep no pointer.
QMenu* QMXPDFAttachmentPlaceholderView::makeMenu()
{
    // Its Delete is drawn in red, as in the photo menu.
    auto* menu = new QMXMenuWithDestructiveItems(this);
    menu->setObjectName(QStringLiteral("PDF Attachment Menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QMenu* share = menu->addMenu(
        QMXKitLocalizedString(QStringLiteral("Share"), QStringLiteral("Menu item to share an pdf attachment")));
    share->setEnabled(false); // no sharing services on this platform
    QAction* remove = menu->addAction(
        QMXKitLocalizedString(QStringLiteral("Delete"), QStringLiteral("Menu item to delete a pdf attachment")), this,
        &QMXPDFAttachmentPlaceholderView::deleteSelf);
    QMXMarkDestructive(remove);
    // Delete alone carries this mark; Copy and Open leave the entry's text as it is.
    platform::markEditsEntryBody(remove);
    menu->addAction(QMXKitLocalizedString(QStringLiteral("Copy"), QStringLiteral("Menu item to copy a pdf attachment")),
        this, &QMXPDFAttachmentPlaceholderView::copyPDF);
    menu->addAction(QMXKitLocalizedString(QStringLiteral("Open"), QStringLiteral("Menu item to open a pdf attachment")),
        this, &QMXPDFAttachmentPlaceholderView::presentQuickLook);
    platform::keepMenuMnemonics(menu);
    return menu;
}

void QMXPDFAttachmentPlaceholderView::copyPDF()
{
    if (!m_attachment)
        return;
    platform::Pasteboard& pasteboard = platform::Pasteboard::general();
    pasteboard.clearContents();
    // One item carries all the forms of the PDF, so the program that pastes picks the one it
    // understands. A type without a value is left out.
    platform::PasteboardItem item;
    for (const QString& type : m_attachment->writableTypesForPasteboard())
        if (const std::optional<QString> value = m_attachment->pasteboardPropertyListForType(type))
            item.setString(*value, type);
    pasteboard.writeItems({ item });
}

// Removes nothing itself: after the confirmation it calls deletionHandler, and the owner does the
// work.
void QMXPDFAttachmentPlaceholderView::deleteSelf()
{
    // A trashed or shared entry keeps its files.
    if (QMXAlert::displayAlertForUneditableEntryIfNeeded(m_attachment ? m_attachment->entry() : nullptr, window()))
        return;
    auto* alert = new platform::Alert(window());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setMessageText(QMXKitLocalizedString(QStringLiteral("Are you sure you want to delete this PDF Attachment?"),
        QStringLiteral("Text in a confirmation dialog.")));
    alert->setInformativeText(QMXKitLocalizedString(QStringLiteral("This operation cannot be undone."),
        QStringLiteral("Informative text for confirmation dialog")));
    // Has to be added first: the answer below is compared with AlertFirstButtonReturn, so another
    // order would let a different button delete.
    alert->addButton(QMXKitLocalizedString(
        QStringLiteral("Delete"), QStringLiteral("Text on a button for deleting PDF from an entry")));
    QMXAttachmentLimitAlerts::addCancelButton(*alert);
    // The view can be gone by the time the sheet is answered; the answer then has no effect.
    QPointer<QMXPDFAttachmentPlaceholderView> weak(this);
    alert->beginSheetModal(window(), [weak](platform::ModalResponse response) {
        if (weak && response == platform::AlertFirstButtonReturn)
            weak->deletionHandler();
    });
}

void QMXPDFAttachmentPlaceholderView::presentQuickLook()
{
    setFocus(Qt::OtherFocusReason);
    platform::QuickLookPanel* panel = platform::QuickLookPanel::shared();
    // The data source is set before the index is chosen and the panel comes forward, so the panel
    // has this PDF to show.
    beginPreviewPanelControl(panel);
    panel->setCurrentPreviewItemIndex(0);
    panel->makeKeyAndOrderFront();
}

void QMXPDFAttachmentPlaceholderView::beginPreviewPanelControl(platform::QuickLookPanel* panel)
{
    const QUrl file = namedFileURL();
    if (file.isEmpty())
        return;
    // Kept in a member because the panel receives only a bare pointer to it.
    m_qlProvider = QMMQuickLookProvider::providerForURL(file);
    QPointer<QMXPDFAttachmentPlaceholderView> weak(this);
    m_qlProvider->calculateViewForItem = [weak](const QUrl&) -> QWidget* { return weak.data(); };
    panel->setDataSource(m_qlProvider.get());
    panel->reloadData();
}

// The named copy made for the preview is no longer needed once the panel lets go.
void QMXPDFAttachmentPlaceholderView::endPreviewPanelControl(platform::QuickLookPanel*)
{
    QMURLUtilities::removeTempExportsDirectory();
}

void QMXPDFAttachmentPlaceholderView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = 6;
    if (m_showsBackground) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QMXMediaViewArt::pdfAttachmentBackgroundColor());
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    // Before a picture has arrived only the card, if any, is drawn, without a focus frame.
    if (m_shown.isNull())
        return;
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Fitted whole and centred: in a view of 600 by 602 the area is 598 by 600, and a 612 by 792
    // page becomes about 464 by 600 with some 67 free on each side.
    QSizeF fitted = QSizeF(m_shown.size()).scaled(area.size(), Qt::KeepAspectRatio);
    const QRectF target(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_shown);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel inwards, so the line of width 1 lies on the picture's outermost pixels.
    painter.drawRect(target.adjusted(0.5, 0.5, -0.5, -0.5));
    if (hasFocus()) {
        painter.setPen(QPen(palette().highlight().color(), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
    }
}

void QMXPDFAttachmentPlaceholderView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::RightButton || (event->modifiers() & Qt::ControlModifier)) {
        makeMenu()->popup(event->globalPosition().toPoint());
        return;
    }
    // Start of either a click or a drag; the move and the release decide which. A press that
    // opened the menu leaves it unset.
    m_pressPosition = event->position().toPoint();
}

void QMXPDFAttachmentPlaceholderView::mouseMoveEvent(QMouseEvent* event)
{
    // The way is counted as across plus down: with a start distance of 10, a move of 6 and 4 is
    // still a click, 6 and 5 a drag.
    if (!m_pressPosition
        || (event->position().toPoint() - *m_pressPosition).manhattanLength() <= QApplication::startDragDistance())
        return;
    // Cleared before the session begins, so the release that ends the drag does not open the
    // preview as well.
    m_pressPosition.reset();
    const QUrl file = namedFileURL();
    if (file.isEmpty())
        return;
    platform::DraggingSession::begin(
        this, { platform::PasteboardItem::forURL(file) }, {}, {}, { Qt::MoveAction, Qt::CopyAction });
    // The copy made for the drag has to last through begin(), so it goes only afterwards.
    QMURLUtilities::removeTempExportsDirectory();
}

void QMXPDFAttachmentPlaceholderView::mouseReleaseEvent(QMouseEvent* event)
{
    // Still set only when no drag began, so this was a click.
    if (event->button() == Qt::LeftButton && m_pressPosition)
        presentQuickLook();
    m_pressPosition.reset();
}

// The right press has opened the mouse's menu already; this is the
// keyboard's (the Menu key or Shift+F10).
void QMXPDFAttachmentPlaceholderView::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepted for the mouse too, so the event does not travel on to the parent and bring up a
    // second menu.
    event->accept();
    if (event->reason() == QContextMenuEvent::Keyboard)
        makeMenu()->popup(event->globalPos());
}

void QMXPDFAttachmentPlaceholderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the button 4 from the top and right edges: at width 700 a button of 28 stands at 668.
    m_moreButton->move(width() - m_moreButton->width() - 4, 4);
}

// Wraps a single embedded content in a text of its own and limits the export to it, so it can be
// exported as if it stood in an entry. The context is where the exporter finds the object the
// content refers to.
QMEditorRichTextExporter QMXExporterForEmbeddedContent(
    const std::shared_ptr<const QMTextEmbeddedContent>& content, platform::ManagedObjectContext* context)
{
    const platform::AttributedString text = QMEditorContentBuilder::attributedTextForInsertingEmbeddedContent(content);
    QMEditorRichTextExporter exporter(std::make_shared<QMRichTextStorage>(text));
    // The analyzer reads the string it is given for as long as it lives.
    const platform::AttributedString stored = exporter.richText()->text();
    const QMEditorContentAnalyzer analyzer(stored);
    // Measured in the storage's own text, not in `text`, so the range fits the string that will be
    // exported.
    exporter.setExportRange(analyzer.rangeOfEmbeddedContent(content));
    exporter.setMomentContext(context);
    exporter.setDefaultMapperUsesTextAttachmentForMoments(true);
    return exporter;
}
