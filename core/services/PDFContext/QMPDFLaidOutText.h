#pragma once
// Where an entry view's laid-out text ends: what the renderer measures an
// entry by, and checks again once it has printed that much.

#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/services/PDFContext/QMEntryView.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"

#include <cmath>

// The bottom of the last character, rounded up; 0 for no text or no layout.
inline double QMPDFLaidOutTextBottom(QMEntryView& view)
{
    const qsizetype length = view.textStorage().length();
    if (length == 0)
        return 0;
    const auto last = view.layoutManager().fullBoundingRect(platform::TextRange(length - 1, 1), true);
    return last ? std::ceil(last->rect.bottom()) : 0;
}
