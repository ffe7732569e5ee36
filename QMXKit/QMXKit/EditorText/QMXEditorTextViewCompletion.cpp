// QMXEditorTextView: completing tags ("#") and slash commands ("/") from
// the word the caret ends.

#include "QMXKit/EditorText/QMXEditorTextView.h"

#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/RichEditing/QMEditorRichAutoStyler.h"
#include "core/entities/RichEditing/QMRichEditorEditingDelegate.h"
#include "core/entities/Tags/QMTag.h"

#include <algorithm>

namespace {

// Finds the word to complete at the caret, builds the list of entries for it and writes the chosen
// one into the storage. rangeForUserCompletion picks the range with
// currentWordRangeForCursorLocation, completionsForPartialWordRange fills the list for such a
// range, and insertCompletion replaces it. The trigger character stays part of the range, so the
// entries carry it as well. Words without a trigger are left to the platform's own completion.
bool isCompletionWordBreak(QChar c)
{
    // White space and line breaks, the paragraph and line separators included.
    return c.isSpace() || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

bool isCompletionTrigger(QChar c)
{
    return c == u'#' || c == u'/';
}

} // namespace

// The range reaches to both sides of the location, so "#tag" gives (0, 4) from location 2 as well
// as from 4. Between two breaks it is empty and lies at the location.
platform::TextRange QMXEditorTextView::currentWordRangeForCursorLocation(const QString& text, qsizetype location)
{
    // The clamp keeps both at() calls below in bounds: location 99 in "word" becomes 4.
    location = std::clamp<qsizetype>(location, 0, text.size());
    qsizetype start = location;
    while (start > 0 && !isCompletionWordBreak(text.at(start - 1)))
        --start;
    qsizetype end = location;
    while (end < text.size() && !isCompletionWordBreak(text.at(end)))
        ++end;
    return platform::TextRange(start, end - start);
}

platform::TextRange QMXEditorTextView::rangeForUserCompletion() const
{
    const platform::TextStorage* storage = textStorage();
    const platform::TextRange selection = selectedRange();
    if (!storage || !selection.isEmpty() || storage->length() == 0)
        return platform::TextView::rangeForUserCompletion();
    const QString& text = storage->string();
    const qsizetype caret = std::min<qsizetype>(selection.location, text.size());
    const platform::TextRange word = currentWordRangeForCursorLocation(text, caret);
    if (word.isEmpty())
        return platform::TextView::rangeForUserCompletion();
    // In "#travel" with the caret at 3 the word ends at 7, so nothing is completed; the platform
    // is not asked either.
    if (isCompletionTrigger(text.at(word.location)))
        return word.end() == caret ? word : platform::TextRange::notFound();
    return platform::TextView::rangeForUserCompletion();
}

QStringList QMXEditorTextView::completionsForPartialWordRange(platform::TextRange range, int& indexOfSelectedItem)
{
    const platform::TextStorage* storage = textStorage();
    if (!storage || range.isNotFound() || range.end() > storage->length())
        return {};
    const QString partial = storage->string().mid(range.location, range.length);
    if (partial.isEmpty() || !isCompletionTrigger(partial.at(0)))
        return platform::TextView::completionsForPartialWordRange(range, indexOfSelectedItem);

    // Set before the early returns below, so an empty list also comes back with no entry selected.
    indexOfSelectedItem = -1;
    const QChar trigger = partial.at(0);
    const QString typed = partial.mid(1);
    QStringList offered;
    if (trigger == u'/') {
        for (const StylingDefinitionMap::TextSlashCommand& command :
            StylingDefinitionMap::slashCommandsForPartialStr(typed))
            offered << command.command;
    } else {
        if (typed.isEmpty())
            return {};
        QMXEditorTextViewDelegate* delegate = editorDelegate();
        if (!delegate)
            return {};
        for (QMTag* tag : delegate->editorTextViewTagsWithPrefix(*this, typed)) {
            if (!tag || !tag->isValidHashtag())
                continue;
            const QString name = tag->name();
            if (!name.isEmpty())
                offered << name;
        }
    }
    QStringList result;
    for (const QString& item : offered) {
        // Compared without the trigger and with case: typed "#tr" drops the tag "tr" but keeps
        // "Tr".
        if (item != typed)
            result << QString(trigger) + item;
    }
    return result;
}

void QMXEditorTextView::insertCompletion(
    const QString& word, platform::TextRange range, platform::TextMovement movement, bool isFinal)
{
    // Moving through the list arrives here as not final, and the typed text must stay as it is.
    if (!isFinal)
        return;
    QMRichTextStorage& storage = richTextStorage();
    storage.beginEditing();
    platform::TextView::insertCompletion(word, range, movement, true);
    storage.endEditing();
    if (movement == platform::TextMovement::Cancel)
        return;
    // The caret is read only now, after the platform has inserted the word and the edit has ended.
    if (QMRichEditorEditingDelegate* editing = richEditingDelegate())
        editing->autoStyler().applyAutoStylingTextSlashCommand(selectedRange().location, std::nullopt);
}
