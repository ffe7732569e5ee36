#pragma once
// One edit the editing delegate applies in place of the text view's own
// change, and the list-continuation rules that may propose it.
//
// Thread: the editor's (main) thread.

#include "qmcoreentities_export.h"
#include "platform/text/TextRange.h"

#include <QString>

#include <optional>

struct QMTextEditingResult {
    QString fullEditedText; // informational
    platform::TextRange editedRange;
    QString replacementText;
    platform::TextRange selectionRange;
    bool shouldAutocapitalizeNextWord = false;

    // `range` replaced by `text`, the caret right after the text.
    static QMTextEditingResult resultForReplacingRange(platform::TextRange range, const QString& text)
    {
        QMTextEditingResult result;
        result.editedRange = range;
        result.replacementText = text;
        result.selectionRange = platform::TextRange(range.location + text.size(), 0);
        return result;
    }
};

// The rules for Return, Tab, Backspace and Space at list and header markers,
// decided from the plain text alone.
class QMCOREENTITIES_EXPORT QMEditorEditingProcessor {
public:
    virtual ~QMEditorEditingProcessor() = default;
    virtual bool wantsToProcessReplacementText(const QString& text) const = 0;
    virtual std::optional<QMTextEditingResult> editingResultForOldText(
        const QString& oldText, platform::TextRange editedRange, const QString& replacementText) const = 0;
    virtual bool ifCursorIsNextToHeaderOrListPrefix(const QString& text, platform::TextRange cursorRange) const = 0;
};
