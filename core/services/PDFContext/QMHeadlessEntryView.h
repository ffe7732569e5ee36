#pragma once
// An entry view without a window: the entry's text in a rich text storage,
// laid out by the rich layout manager at the frame's width, painted band by
// band into any QPainter. The core registers it as the PDF context's
// default entry view.
//
// Embedded content gets headless handler views (QMHeadlessEmbeddedContentHandler):
// photo and video groups keep a justified layout sized from their
// attachments, and a band paints their pictures (through the image cache)
// where the layout puts them; audio recordings, PDF attachments and other
// objects are painted as framed boxes. Checked-list lines get their
// checkbox (QMHeadlessCheckbox) where the editor places it.
//
// Laying out needs the font system (a QGuiApplication).
// Thread: the main thread.

#include "qmcoreservices_export.h"
#include "core/foundation/Appearance/QMViewFrame.h"
#include "core/services/PDFContext/QMEntryView.h"

#include <memory>

class QMHeadlessCheckboxFactory;
class QMRichTextContainer;

namespace platform {
class ManagedObjectContext;
}

// Its frame comes with the frame shortcuts of a view (origin, size, corners).
class QMCORESERVICES_TESTING_EXPORT QMHeadlessEntryView final : public QMEntryView, public QMViewFrame {
public:
    QMHeadlessEntryView();
    ~QMHeadlessEntryView() override;
    QMHeadlessEntryView(const QMHeadlessEntryView&) = delete;
    QMHeadlessEntryView& operator=(const QMHeadlessEntryView&) = delete;

    static std::shared_ptr<QMEntryView> make() { return std::make_shared<QMHeadlessEntryView>(); }

    QMRichTextStorage& textStorage() override { return *m_storage; }
    QMRichLayoutManager& layoutManager() override { return *m_layoutManager; }
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF& frame) override;
    // The frame's size at the origin; y grows downward, as on a page.
    QRectF bounds() const override { return QRectF(QPointF(), m_frame.size()); }
    bool isFlipped() const override { return true; }

    // The entry's rich-text document when it has one that reads, else its
    // markdown made into editor text (its media as embedded objects; one
    // whose picture is missing is drawn as a grey placeholder).
    void loadEntry(QMEntry& entry) override;
    void forceLayout() override;
    double contentHeight() override;
    void drawBand(QPainter& painter, double viewY, double height, const QPointF& topLeft) override;

    // The object-store context of the loaded entry (where its attachments are).
    platform::ManagedObjectContext* objectContext() const { return m_objectContext; }

private:
    void drawEmbeddedContent(QPainter& painter, const QRectF& band, const QPointF& origin);
    void drawCheckboxes(QPainter& painter, const QRectF& band, const QPointF& origin);
    void drawMissingMediaPlaceholder(QPainter& painter, const QRectF& target);

    std::unique_ptr<QMRichTextStorage> m_storage;
    platform::ManagedObjectContext* m_objectContext = nullptr;
    std::unique_ptr<QMRichLayoutManager> m_layoutManager;
    std::shared_ptr<QMHeadlessCheckboxFactory> m_checkboxFactory;
    std::shared_ptr<QMRichTextContainer> m_container;
    QRectF m_frame;
};
