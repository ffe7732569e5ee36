// The checkboxes and code block buttons the rich editor floats over its text, keyed by identifier.
#include "core/entities/TextLayout/QMRichTextControl.h"

std::optional<QMRichTextControlType> QMRichTextControlTypeFromRawValue(qint64 rawValue)
{
    switch (rawValue) {
    case 0:
        return QMRichTextControlType::checkbox;
    case 1:
        return QMRichTextControlType::codeBlock;
    default:
        return std::nullopt;
    }
}
