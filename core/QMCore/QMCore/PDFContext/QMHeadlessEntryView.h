#pragma once
// An entry view without a window: the entry's text in a rich text storage,
// laid out by the rich layout manager at the frame's width, painted band by
// band into any QPainter. The core registers it as the PDF context's
// default entry view.
//
// Laying out needs the font system (a QGuiApplication).
// Thread: the main thread.

#include "QMCore/PDFContext/QMEntryView.h"

#include <memory>

class QMRichTextContainer;

class QMHeadlessEntryView final : public QMEntryView {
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

    // The entry's rich-text document when it has one that reads, else its
    // markdown text as plain text.
    void loadEntry(QMEntry& entry) override;
    void forceLayout() override;
    double contentHeight() override;
    void drawBand(QPainter& painter, double viewY, double height, const QPointF& topLeft) override;

private:
    std::unique_ptr<QMRichTextStorage> m_storage;
    std::unique_ptr<QMRichLayoutManager> m_layoutManager;
    std::shared_ptr<QMRichTextContainer> m_container;
    QRectF m_frame;
};
