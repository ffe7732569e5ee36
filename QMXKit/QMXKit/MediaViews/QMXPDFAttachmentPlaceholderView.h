#pragma once
// One PDF attachment of an entry, inline: its first page (the stored
// thumbnail while the file is not here), the preview panel on a click, a
// menu (Share, Delete, Copy, Open), a drag of the file out; the content is
// as wide as the text and never taller than wide. The preview and drags
// use a copy named after the PDF (a single, cleaned file name: the name is
// synced and shared, so it never becomes a path).
//
// Main thread only, but for the drawing of the first page.

#include "qmxkit_export.h"
#include "QMXKit/Controls/QMXEmbeddedContentView.h"
#include "QMXKit/MediaViews/QMMQuickLookProvider.h"

#include "core/entities/Entries/Media/QMAttachmentDataObserver.h"

#include "platform/pdf/PdfDocument.h"
#include "platform/ui/QuickLookPanel.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QToolButton;
class QMEditorRichTextExporter;
class QMPDFAttachment;
namespace platform {
class ManagedObjectContext;
}

class QMXKIT_TESTING_EXPORT QMXPDFAttachmentPlaceholderView : public QMXEmbeddedContentView,
                                                              public platform::QuickLookPanelController {
    Q_OBJECT
public:
    static QMXPDFAttachmentPlaceholderView* instantiateWithContext(platform::ManagedObjectContext* context);
    ~QMXPDFAttachmentPlaceholderView() override;

    std::function<void()> deletionHandler = [] {};

    QMPDFAttachment* pdfAttachment() const { return m_attachment; }
    void setPdfAttachment(QMPDFAttachment* attachment);
    QImage pdfImage() const { return m_pdfImage; }
    QImage shownImage() const { return m_shown; }

    // ---- QMEmbeddedContentHandler (the rest in QMXEmbeddedContentView) ----
    void updateStyle() override;

    void updateFromPDFAttachment();
    // Width the offered width, height the smaller of width and the page's
    // height at that width (capped at 200 while printing), plus 2.
    QSizeF updateSize();
    // Whether the card behind the page shows (a page at least as tall as wide).
    bool showsBackground() const { return m_showsBackground; }

    QMenu* makeMenu();
    void copyPDF();
    void deleteSelf();
    void presentQuickLook();
    bool acceptsPreviewPanelControl(platform::QuickLookPanel*) override { return true; }
    void beginPreviewPanelControl(platform::QuickLookPanel* panel) override;
    void endPreviewPanelControl(platform::QuickLookPanel* panel) override;
    const std::shared_ptr<QMMQuickLookProvider>& quickLookProvider() const { return m_qlProvider; }

    // The PDF's name as one file-name component: separators and control
    // characters removed, leading dots dropped, at most 200 characters;
    // "PDF Attachment" when nothing is left.
    static QString exportFileName(const QString& pdfName);
    // The file offered for the preview and drags: a named copy, or the
    // stored file without a name.
    QUrl namedFileURL() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Looks the PDF of the new content up.
    void embeddedContentDidChange(const std::shared_ptr<const QMTextEmbeddedContent>& previous) override;
    // A new width is told to the layout at once.
    void preferredMaxLayoutWidthDidChange() override;

private:
    explicit QMXPDFAttachmentPlaceholderView(platform::ManagedObjectContext* context);
    class DataHandler;
    void setPdfImage(const QImage& image);
    void drawFirstPage();

    platform::ManagedObjectContext* m_context;
    QMPDFAttachment* m_attachment = nullptr;
    std::shared_ptr<platform::PdfDocument> m_document;
    QImage m_pdfImage;
    QImage m_shown;
    bool m_showsBackground = true;
    QToolButton* m_moreButton;
    std::shared_ptr<DataHandler> m_dataHandler;
    std::unique_ptr<QMAttachmentDataObserver> m_attachmentDataObserver;
    std::shared_ptr<QMMQuickLookProvider> m_qlProvider;
    std::optional<QPoint> m_pressPosition;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// An exporter of exactly one embedded content (copying a medium): its
// placeholder text in a rich text of its own, the export range on the
// placeholder, moments resolved in `context` and exported as text
// attachments.
QMXKIT_TESTING_EXPORT QMEditorRichTextExporter QMXExporterForEmbeddedContent(
    const std::shared_ptr<const QMTextEmbeddedContent>& content, platform::ManagedObjectContext* context);
