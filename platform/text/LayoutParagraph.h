#pragma once
// Internal to LayoutManager: one paragraph of the laid-out text and its
// QTextLayout. Line geometry is kept relative to the paragraph's top, so a
// paragraph below an edit moves by changing `top` alone.

#include "platform/text/TextRange.h"

#include <QRectF>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace platform {

struct LayoutLine {
    QRectF rect; // y relative to the paragraph's top
    QRectF usedRect; // y relative to the paragraph's top
    double baselineOffset; // from rect's top
    TextRange glyphRange; // absolute, the paragraph break included on the last line
    int textLine; // index of the QTextLine
};

struct LayoutAttachmentBox {
    qsizetype charIndex; // absolute
    QRectF box; // y relative to the paragraph's top
};

struct LayoutParagraph {
    qsizetype start = 0;
    qsizetype length = 0; // the break included
    qsizetype breakLength = 0; // 0 for a last paragraph without a break
    bool needsLayout = true;
    bool laidOutAsFirst = false; // the first paragraph gets no spacing before
    double top = 0;
    double height = 0;
    std::unique_ptr<QTextLayout> layout;
    std::vector<LayoutLine> lines;
    std::vector<LayoutAttachmentBox> attachments;

    qsizetype end() const { return start + length; }
    // Moves the paragraph within the text (characters before it changed).
    void shift(qsizetype delta)
    {
        start += delta;
        for (LayoutLine& line : lines)
            line.glyphRange.location += delta;
        for (LayoutAttachmentBox& attachment : attachments)
            attachment.charIndex += delta;
    }
    TextRange range() const { return TextRange(start, length); }
};

} // namespace platform
