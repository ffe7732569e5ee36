#pragma once
// An attachment that decides its own size: stored under the attachment
// attribute (AttributeName::attachment) of an AttachmentCharacter, as an
// attribute object. The layout reserves a fixed box of the size it answers
// on the line of its character and draws nothing there; whoever shows the
// attachment draws into that box.
//
// (A plain TextAttachment value under the same attribute is sized by its
// bounds, or by its image when the bounds are empty.)
//
// An attachment may have a cell (created on the main thread only); when it
// has one, the layout asks the cell for the frame.

#include "platform_text_export.h"
#include "platform/text/TextAttributeObject.h"

#include <QPointF>
#include <QRectF>

#include <memory>

namespace platform {

class TextAttachmentObject;
class TextContainer;

class PLATFORM_TEXT_EXPORT TextAttachmentCell {
public:
    virtual ~TextAttachmentCell() = default;

    // The box for the attachment character at `characterIndex`; the zero
    // rectangle without an attachment. The default asks the attachment.
    virtual QRectF cellFrame(
        TextContainer* container, QRectF proposedLineFragment, QPointF glyphPosition, qsizetype characterIndex) const;

    const TextAttachmentObject* attachment() const { return m_attachment; }
    void setAttachment(const TextAttachmentObject* attachment) { m_attachment = attachment; }

private:
    const TextAttachmentObject* m_attachment = nullptr;
};

class PLATFORM_TEXT_EXPORT TextAttachmentObject : public TextAttributeObject {
public:
    // The box of the attachment character at `characterIndex`. Its origin is
    // relative to the glyph's point on the baseline, y measured upwards: at
    // y 0 the box stands on the baseline, a negative y lowers it.
    virtual QRectF attachmentBounds(TextContainer* container, QRectF proposedLineFragment, QPointF glyphPosition,
        qsizetype characterIndex) const = 0;

    // The cell, or null.
    virtual TextAttachmentCell* attachmentCell() const { return nullptr; }
};

} // namespace platform
