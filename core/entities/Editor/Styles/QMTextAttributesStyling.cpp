// Styling attributed text outside a text storage (markdown export, PDF
// pages, previews): the stylist's own defaults, nothing of an editor's.

#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"

platform::TextRange applyStylingForQMTextAttributesInRange(
    platform::MutableAttributedString& text, platform::TextRange range)
{
    QMTextStylist stylist;
    return stylist.style(text, range);
}
