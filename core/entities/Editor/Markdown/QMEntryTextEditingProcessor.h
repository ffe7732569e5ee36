#pragma once
// The list rules of the markdown editor, decided from the plain text alone
// (the storage is never touched): on lines that start with a list marker
// ("-", "*" or "+", optionally followed by a task box "[ ] ", "[x] " or
// "[X] "),
//  - Return continues the list with the same indentation, marker and box,
//    or ends it on an empty item (the marker becomes an empty line);
//  - Tab right after the marker indents the item;
//  - Backspace right after an indented item's marker outdents it;
//  - Space after a bare list or header marker asks for a capital next word.
// Numbered lines are no list prefixes here. Only the text between the start
// of the changed line and the caret counts.
//
// Thread: any; the patterns and the unit table are made once per process.

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Editing/QMEditorEditingDelegateProcessing.h"

#include "platform/text/TextRange.h"

#include <QString>

#include <optional>

namespace platform {
class RegularExpression;
}

class QMCOREENTITIES_TESTING_EXPORT QMEntryTextEditingProcessor : public QMEditorEditingProcessor {
public:
    // Bit 0: a continued item starts after a LINE SEPARATOR (U+2028) instead
    // of a line feed, and ending a list also takes the line feed before the
    // empty item away.
    static constexpr qint32 LineSeparatorMode = 1;

    qint32 processingOptions() const { return m_processingOptions; }
    void setProcessingOptions(qint32 options) { m_processingOptions = options; }

    // True for "\n", "\t", "" (a deletion) and " ".
    bool wantsToProcessReplacementText(const QString& text) const override;
    // The unit's edit for replacing `editedRange` of `oldText` with
    // `replacementText`; none when no unit takes the text or the unit declines.
    std::optional<QMTextEditingResult> editingResultForOldText(
        const QString& oldText, platform::TextRange editedRange, const QString& replacementText) const override;
    // Whether the caret stands right after a list or header marker and one
    // white-space character.
    bool ifCursorIsNextToHeaderOrListPrefix(const QString& text, platform::TextRange cursorRange) const override;

    std::optional<QMTextEditingResult> resultForNewlineInsertionInText(
        const QString& text, platform::TextRange range) const;
    std::optional<QMTextEditingResult> resultForTabInsertionInText(
        const QString& text, platform::TextRange range) const;
    std::optional<QMTextEditingResult> resultForDeleteInText(const QString& text, platform::TextRange range) const;
    std::optional<QMTextEditingResult> resultForSpaceInsertionInText(
        const QString& text, platform::TextRange range) const;

    // Indentation, marker, one space and an optional task box with its space
    // (group 1), then any white space.
    static const platform::RegularExpression& listPrefixRegex();
    // A whole line of a list marker (with indentation) or one to six "#".
    static const platform::RegularExpression& headerOrListRegex();
    // The same followed by one white-space character.
    static const platform::RegularExpression& headerOrListRegexWithSpacesSuffix();

private:
    qint32 m_processingOptions = 0;
};
