// An attachment cell's frame, as the layout asks it.
#include "platform/text/TextAttachmentObject.h"

namespace platform {

QRectF TextAttachmentCell::cellFrame(
    TextContainer* container, QRectF proposedLineFragment, QPointF glyphPosition, qsizetype characterIndex) const
{
    if (!m_attachment)
        return QRectF();
    return m_attachment->attachmentBounds(container, proposedLineFragment, glyphPosition, characterIndex);
}

} // namespace platform
