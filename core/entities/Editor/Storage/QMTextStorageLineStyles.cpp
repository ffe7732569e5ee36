// Line-style runs by identifier for logs, and inline completions in marked text shown as
// provisional and unmarked again.
#include "core/entities/Editor/Storage/QMTextStorageLineStyles.h"

#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Storage/QMTextStorage.h"

#include <vector>

using platform::TextRange;

// Reads and writes attribute runs of text storages through free functions that share no state. One
// walks the line-style runs into a map ordered by location. The other two work as a pair on the
// provisional attribute: one sets it where marked text flags a completion, the other takes it off,
// each inside a single editing pass.
std::map<TextRange, QString, QMTextRangeLess> qm_lineStyleIDsPerRange(const QMTextStorage& storage)
{
    std::map<TextRange, QString, QMTextRangeLess> result;
    storage.enumerateAttribute(QMTextAttributes::lineStyle(), TextRange(0, storage.length()),
        platform::EnumerationOptions::Forward, [&result](const QVariant& value, TextRange run, bool&) {
            const auto style = lineStyleIn(value);
            result[run] = style ? style->identifier() : QStringLiteral("NULL");
        });
    return result;
}

void qm_applyAttributesFromMarkedText(
    QMRichTextStorage& storage, const platform::AttributedString& markedText, TextRange replacementRange)
{
    std::vector<TextRange> completions;
    markedText.enumerateAttribute(QMTextCompletionAttributeName, TextRange(0, markedText.length()),
        platform::EnumerationOptions::Forward, [&completions](const QVariant& value, TextRange run, bool&) {
            // Only a real bool counts: a run holding the integer 1 is skipped.
            if (value.typeId() == QMetaType::Bool && value.toBool())
                completions.push_back(run);
        });
    storage.beginEditing();
    if (!replacementRange.isNotFound() && replacementRange.location >= 0) {
        for (const TextRange run : completions) {
            // Completion runs count from the start of the marked text, so they are moved to where
            // it sits in the storage: location 10 and run {3, 4} give {13, 4}, marked only if the
            // storage holds at least 17 characters.
            const TextRange shifted(replacementRange.location + run.location, run.length);
            // Never a mark outside the text.
            if (shifted.end() <= storage.length())
                storage.addAttribute(QMTextAttributes::provisional(), true, shifted);
        }
    }
    storage.endEditing();
}

void qm_unmarkText(QMRichTextStorage& storage, TextRange range)
{
    if (range.isNotFound())
        return;
    // Clipping keeps a range that reaches past the current text from being handed to
    // removeAttribute.
    const TextRange within = range.intersection(TextRange(0, storage.length()));
    if (within.length <= 0)
        return;
    storage.beginEditing();
    storage.removeAttribute(QMTextAttributes::provisional(), within);
    storage.endEditing();
}
