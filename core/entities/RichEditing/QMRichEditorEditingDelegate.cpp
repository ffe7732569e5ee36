// The rich editor's editing delegate: its storage and auto-styler, header levels, and the ordered
// checks of each proposed change.
#include "core/entities/RichEditing/QMRichEditorEditingDelegate.h"

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/RichEditing/QMEditorRichAutoStyler.h"

#include <QTextBoundaryFinder>

#include <algorithm>

using platform::TextRange;

namespace {

// The end of the composed character sequence starting at `index`.
qsizetype richDelegateComposedSequenceEnd(const QString& text, qsizetype index)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The index must be the start of a character sequence; the finder then looks for the next
    // grapheme boundary after it.
    finder.setPosition(index);
    const qsizetype end = finder.toNextBoundary();
    // The finder returns -1 when there is no further boundary, and the end of the text then serves
    // as the end of the sequence.
    return end < 0 ? text.size() : end;
}

} // namespace

QMRichEditorEditingDelegate::QMRichEditorEditingDelegate(QMEditorRichContentMutator& mutator)
    : QMEditorEditingDelegate(mutator)
{
}

QMRichEditorEditingDelegate::~QMRichEditorEditingDelegate() = default;

QMRichTextStorage& QMRichEditorEditingDelegate::richStorage() const
{
    return mutator().richTextStorage();
}

std::shared_ptr<QMEditorRichAutoStyler> QMRichEditorEditingDelegate::makeAutoStyler(
    QMRichEditorEditingDelegate& delegate)
{
    return std::make_shared<QMEditorRichAutoStyler>(delegate.mutator());
}

QMEditorRichAutoStyler& QMRichEditorEditingDelegate::autoStyler()
{
    return *CachedAutoStyler::read(*this, &QMRichEditorEditingDelegate::m_autoStyler);
}

bool QMRichEditorEditingDelegate::copyHeaderLevel(QMMutableTextLineStyle& style, const QMTextLineStyle& source)
{
    style.setHeaderLevel(source.headerLevel());
    return true;
}

bool QMRichEditorEditingDelegate::textViewShouldChangeTextInRange(
    QMEditorEditingTextView& textView, Range range, const std::optional<QString>& string)
{
    // An attribute-only change is no deletion: no rule sees it.
    if (!string)
        return QMEditorEditingDelegate::textViewShouldChangeTextInRange(textView, range, string);
    const QString& replacement = *string;
    QMRichTextStorage& storage = richStorage();
    const Range selection = mutator().selectedRange();

    // Remembers that the first backspace branch was entered, so the start-of-text check below does
    // not also run for this change.
    bool backspaceChecked = false;
    // Only a deletion made with a bare caret is looked at here; deleting a selection is no
    // backspace and goes on to the other rules.
    if (replacement.isEmpty() && selection.isEmpty() && range.length >= 1 && range.location < storage.length()) {
        backspaceChecked = true;
        // Two ways to recognise a backspace. With the caret at 5, range (4, 1) is the single unit
        // before it, and range (3, 2) passes when one composed character, such as an emoji of two
        // UTF-16 units, spans 3 to 5. A forward delete at 5 has range (5, 1) and passes neither
        // test.
        const bool deletesCharacterBeforeCaret = (range.length == 1 && selection.location == range.location + 1)
            || richDelegateComposedSequenceEnd(storage.string(), range.location) == selection.location;
        // Passes the caret as an empty range and not the range to be deleted, because the
        // structural handlers act only on an empty request.
        if (deletesCharacterBeforeCaret && !shouldDeleteBackwardsForRange(Range(selection.location, 0)))
            return false;
    }
    // A backspace at the very start has nothing to delete and arrives as the empty range (0, 0).
    // The structural rule for the start of the text runs inside the call, and the owner is told
    // only after it has rejected the deletion.
    if (replacement.isEmpty() && !backspaceChecked && selection == Range(0, 0) && range == Range(0, 0)
        && !shouldDeleteBackwardsForRange(Range(0, 0))) {
        if (m_deletedAtBeginningOfLineHandler)
            m_deletedAtBeginningOfLineHandler();
        return false;
    }

    QMEditorEditingTextView* view = &textView;
    QMEditorRichContentMutator* richMutator = &mutator();
    // The block may run later, once the storage has finished processing, so it reads the selection
    // at that time and not the one held above. It captures plain pointers, so the view and the
    // mutator must still exist when it runs.
    storage.executeNowOrAddProcessingDoneBlock([view, richMutator](QMTextStorage& processed) {
        view->setTypingAttributes(
            processed.suggestedTypingAttributesForInsertionLocation(richMutator->selectedRange().location));
    });

    // From here on, a rule that returns true has dealt with the change itself, so the proposed
    // change is rejected to keep it from being applied as well.
    if (m_shouldChangeTextHandler && m_shouldChangeTextHandler(range, replacement))
        return false;
    if (handleEndOfTypedLink(range, replacement))
        return false;
    if (runKeyHandlers(range, replacement))
        return false;
    // Comes after the key rules, so a Return that continues a list, for instance, never reaches
    // the auto-styler.
    if (autoStyler().applyAutoStylingIfNeededForChange(range, replacement))
        return false;
    return QMEditorEditingDelegate::textViewShouldChangeTextInRange(textView, range, string);
}

// The replacement must be exactly one tab or one newline for a rule to be found; a pasted "a\n"
// finds none. Shift-Return stands before Return in the table because the Return rule does not look
// at the modifier and would take the key first.
bool QMRichEditorEditingDelegate::runKeyHandlers(Range range, const QString& replacement)
{
    static const QHash<QString, QList<KeyHandler>> keyHandlers {
        { QStringLiteral("\t"), { &QMRichEditorEditingDelegate::handleTabKey } },
        { QStringLiteral("\n"),
            { &QMRichEditorEditingDelegate::handleShiftReturnKey, &QMRichEditorEditingDelegate::handleReturnKey } },
    };
    const auto found = keyHandlers.constFind(replacement);
    if (found == keyHandlers.constEnd())
        return false;
    // The handlers' edits form one editing group. The loop is left with break and not return, so
    // that endEditing always balances this call.
    mutator().beginEditing();
    bool handled = false;
    for (const KeyHandler handler : *found) {
        if ((this->*handler)(range, replacement)) {
            handled = true;
            break;
        }
    }
    mutator().endEditing();
    return handled;
}

void QMRichEditorEditingDelegate::textViewDidChangeSelection(QMEditorEditingTextView& textView)
{
    richStorage().resetEnforcedTypingAttributes();
    QMEditorEditingDelegate::textViewDidChangeSelection(textView);
}

bool QMRichEditorEditingDelegate::handleTabKey(Range range, const QString&)
{
    QMRichTextStorage& storage = richStorage();
    // At the end of the text there is no character to read a line style from, so the Tab is left
    // to the later steps.
    if (range.location >= storage.length())
        return false;
    const auto style = lineStyleIn(storage.attribute(QMTextAttributes::lineStyle(), range.location));
    // With a bare caret only list items are indented, and elsewhere Tab stays an ordinary
    // character. With a selection the indent changes whatever the line's style.
    if (!(style && style->isListItem()) && range.length == 0)
        return false;
    if (mutator().currentEventHasModifiers(shiftKeyModifierFlag))
        mutator().decreaseIndent(range);
    else
        mutator().increaseIndentInRange(range);
    return true;
}

bool QMRichEditorEditingDelegate::handleShiftReturnKey(Range range, const QString&)
{
    if (range.length != 0)
        return false;
    const qsizetype length = richStorage().length();
    if (!mutator().currentEventHasModifiers(shiftKeyModifierFlag) || length == 0)
        return false;
    // U+2028 is the Unicode line separator: it breaks the line without starting a new paragraph.
    // The location is clamped so that it cannot lie beyond the text.
    mutator().replaceContentInRange(Range(std::min(range.location, length), 0), QString(QChar(0x2028)));
    return true;
}

bool QMRichEditorEditingDelegate::handleReturnKey(Range range, const QString& replacement)
{
    QMRichTextStorage& storage = richStorage();
    QMEditorRichContentMutator& richMutator = mutator();
    const qsizetype end = range.end();
    if (end >= storage.length())
        return false;
    storage.beginEditing();
    // Past this point each return goes through finish, which closes the editing group opened
    // above; a bare return would leave it open.
    const auto finish = [&storage](bool handled) {
        storage.endEditing();
        return handled;
    };

    // Filled with the full run of the line style around `end`, which the steps below treat as the
    // extent of the current line.
    Range lineRange;
    const auto style
        = lineStyleIn(storage.attribute(QMTextAttributes::lineStyle(), end, &lineRange, Range(0, storage.length())));
    if (!style)
        return finish(false);

    // On a header only a Return at the line start is handled: a newline without attributes goes in
    // above, and the header moves down unchanged. With the header at 10, the newline lands at 10
    // and the header begins at 11. In other places the Return is passed on.
    if (style->isHeader()) {
        const bool atLineStart = range.location == 0
            || storage.analyzer().characterExistsForString(QStringLiteral("\n"), range.location - 1);
        if (range.length != 0 || replacement != QStringLiteral("\n") || !atLineStart)
            return finish(false);
        richMutator.replaceContentInRange(Range(range.location, 0), platform::AttributedString(replacement), QString());
        return finish(true);
    }

    // Trimming also drops the line's own newline, so an item holding only spaces counts as empty.
    const QString lineText = storage.string().mid(lineRange.location, lineRange.length).trimmed();
    if (style->hasBlockStyle() && lineText.isEmpty()) {
        // Return on an empty line of a plain code block stays an ordinary newline, so code can
        // contain blank lines.
        if (style->isCodeBlock() && !style->isListItem())
            return finish(false);
        // Return on an empty item or quote ends the block: the line loses its block style and
        // indent, and no newline is added. An empty list item inside a code block skips this and
        // continues the list below.
        if (!(style->isListItem() && style->isCodeBlock())) {
            const auto ended = style->mutableCopy();
            ended->removeBlockStyle();
            ended->setIndentLevel(0);
            richMutator.addAttribute(QMTextAttributes::lineStyle(), platform::attributeValue(ended->copy()), lineRange);
            richMutator.safelySelectRange(Range(lineRange.location, 0));
            return finish(true);
        }
    } else if (!style->isListItem()) {
        return finish(false);
    }

    // The list goes on: a newline carrying the item's style, and a style
    // object of its own on the new line.
    const platform::AttributedString newline(
        QStringLiteral("\n"), { { QMTextAttributes::lineStyle(), platform::attributeValue(style) } });
    richMutator.replaceContentInRange(range, newline, QString());
    // The next call styles the character at location + 1, so one must exist there.
    if (range.location + 1 >= storage.length())
        richMutator.replaceContentInRange(Range(range.location + 1, 0), newline, QString());
    richMutator.addAttribute(
        QMTextAttributes::lineStyle(), platform::attributeValue(style->mutableCopy()), Range(range.location + 1, 1));
    richMutator.safelySelectRange(Range(range.location + 1, 0));
    return finish(true);
}
