#pragma once
// The attachment on the U+FFFC of an embedded content's placeholder. It
// holds no data and draws nothing: it only tells the layout how large the
// placeholder's box is, and the editor's layout manager lays the content's
// view over that box.
//
// Box (for a container and the attachment character's index): the size of
// the content's style (QMTextAttributes::embeddedContent at that index; a
// negative or NaN width means the container's width), or 0 x 10 without
// content or style, plus the layout manager's embeddedContentMargin on each
// side. With no container: the zero rect. With a layout manager that is not
// a QMLayoutManager: (0, 0, 0, 10). The style's insets play no part here.
//
// An attachment made on the main thread has a cell (QMTextAttachmentCell)
// that answers the same box; one made on another thread never has a cell.
//
// It is never decoded from an archive: no decoder is registered for it and
// no allow-list names it (the content travels as its own attribute).

#include "qmcoreentities_export.h"
#include "platform/text/TextAttachmentObject.h"

#include <QImage>

#include <memory>

class QMEmbeddedContentTextAttachment;

class QMCOREENTITIES_EXPORT QMTextAttachmentCell : public platform::TextAttachmentCell {
public:
    QMTextAttachmentCell() = default;
};

class QMCOREENTITIES_EXPORT QMEmbeddedContentTextAttachment : public platform::TextAttachmentObject {
public:
    static constexpr double DefaultContentWidth = 0;
    static constexpr double DefaultContentHeight = 10;

    QMEmbeddedContentTextAttachment();
    ~QMEmbeddedContentTextAttachment() override;
    QMEmbeddedContentTextAttachment(const QMEmbeddedContentTextAttachment&) = delete;
    QMEmbeddedContentTextAttachment& operator=(const QMEmbeddedContentTextAttachment&) = delete;

    static std::shared_ptr<QMEmbeddedContentTextAttachment> create();

    bool initedOnMainThread() const { return m_initedOnMainThread; }
    // The cell; null for an attachment made off the main thread.
    platform::TextAttachmentCell* attachmentCell() const override;
    // Ignored for an attachment made off the main thread.
    void setAttachmentCell(std::unique_ptr<platform::TextAttachmentCell> cell);

    // Always the null image: the layout manager draws the content.
    QImage image(QRectF bounds, platform::TextContainer* container, qsizetype characterIndex) const;
    QRectF attachmentBounds(platform::TextContainer* container, QRectF proposedLineFragment, QPointF glyphPosition,
        qsizetype characterIndex) const override;

    // Any two are equal: they carry nothing.
    bool isEqual(const platform::TextAttributeObject& other) const override;
    size_t hash() const override { return 0x5142; }
    QString className() const override { return QStringLiteral("QMEmbeddedContentTextAttachment"); }
    // Writes nothing.
    void encode(platform::KeyedArchiver& archiver) const override;

private:
    bool m_initedOnMainThread = false;
    std::unique_ptr<platform::TextAttachmentCell> m_cell;
};
