// QMXEntryEditorView: the formatting commands. Each applies one edit of the
// content mutator to the current selection.

#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "QMXKit/EditorText/QMXEditorTextView.h"

#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"

// The pattern of most commands here: the selection is read for the edit, then the helper reads it
// again, because the edit may have changed the text or the selection.
void QMXEntryEditorView::doBold()
{
    m_contentMutator->toggleBold(selectedRange());
    syncSelectionToRightSideFromStyleChangeIfNeeded();
}

void QMXEntryEditorView::doItalic()
{
    m_contentMutator->toggleItalic(selectedRange());
    syncSelectionToRightSideFromStyleChangeIfNeeded();
}

// Level 1 goes through a toggle of its own, while levels 2 to 6 pass their number to
// setHeaderLevel().
void QMXEntryEditorView::doHeader1()
{
    m_contentMutator->toggleHeader1(selectedRange());
    syncSelectionToRightSideFromStyleChangeIfNeeded();
}

void QMXEntryEditorView::doHeader2()
{
    m_contentMutator->setHeaderLevel(2, selectedRange());
    syncSelectionToRightSideFromStyleChangeIfNeeded();
}

void QMXEntryEditorView::doHeader3()
{
    m_contentMutator->setHeaderLevel(3, selectedRange());
    syncSelectionToRightSideFromStyleChangeIfNeeded();
}

void QMXEntryEditorView::doHeader4()
{
    m_contentMutator->setHeaderLevel(4, selectedRange());
    syncSelectionToRightSideFromStyleChangeIfNeeded();
}

void QMXEntryEditorView::doHeader5()
{
    m_contentMutator->setHeaderLevel(5, selectedRange());
    syncSelectionToRightSideFromStyleChangeIfNeeded();
}

void QMXEntryEditorView::doHeader6()
{
    m_contentMutator->setHeaderLevel(6, selectedRange());
    syncSelectionToRightSideFromStyleChangeIfNeeded();
}

void QMXEntryEditorView::doHighlight()
{
    m_contentMutator->toggleHighlighted(selectedRange());
    syncSelectionToRightSideFromStyleChangeIfNeeded();
}

void QMXEntryEditorView::doQuote()
{
    m_contentMutator->toggleQuotes(selectedRange());
    syncSelectionToRightSideFromStyleChangeIfNeeded();
}

// Bullets, numbers and tasks share applyListStyle() and differ only in the style passed.
void QMXEntryEditorView::doList()
{
    m_contentMutator->applyListStyle(QMTextLineListStyleBullet, selectedRange());
    syncSelectionToRightSideFromStyleChangeIfNeeded();
}

void QMXEntryEditorView::doNumberedList()
{
    m_contentMutator->applyListStyle(QMTextLineListStyleNumbered, selectedRange());
    syncSelectionToRightSideFromStyleChangeIfNeeded();
}

void QMXEntryEditorView::doTask()
{
    m_contentMutator->applyListStyle(QMTextLineListStyleChecked, selectedRange());
    syncSelectionToRightSideFromStyleChangeIfNeeded();
}

void QMXEntryEditorView::doRuleLine()
{
    m_contentMutator->insertHorizontalLineRule(selectedRange());
    syncSelectionToRightSideFromStyleChangeIfNeeded();
}

void QMXEntryEditorView::doCodeSpan()
{
    m_contentMutator->toggleInlineCode(selectedRange());
    syncSelectionToRightSideFromStyleChangeIfNeeded();
}

void QMXEntryEditorView::doCodeBlock()
{
    m_contentMutator->toggleCodeBlock(selectedRange());
    syncSelectionToRightSideFromStyleChangeIfNeeded();
}

// Indenting never moves the selection.
void QMXEntryEditorView::doIndent()
{
    m_contentMutator->increaseIndent(selectedRange(), true);
}

void QMXEntryEditorView::doOutdent()
{
    // As with indenting, the selection is kept, so the command can be repeated on the same lines.
    m_contentMutator->decreaseIndent(selectedRange());
}

void QMXEntryEditorView::removeFormatting()
{
    m_contentMutator->removeAllStyling(selectedRange());
    syncSelectionToRightSideFromStyleChangeIfNeeded();
}

// Links are made through the link sheet; the command itself changes nothing.
void QMXEntryEditorView::doLink() { }

// Collapses the selection to a caret at its right end after a style change, so that typing goes on
// after the styled text and does not replace it. Does nothing unless
// m_syncSelectionStyleChangeToRightSide is set; the selection and the assistant popover then stay
// as they are.
void QMXEntryEditorView::syncSelectionToRightSideFromStyleChangeIfNeeded()
{
    if (!m_syncSelectionStyleChangeToRightSide)
        return;
    // Must be read after the mutator has run, as offsets from before the edit may no longer fit
    // the text.
    const platform::TextRange selection = selectedRange();
    // A selection at 10 with length 4 becomes a caret at 14. An empty selection keeps its place,
    // since its length adds 0.
    m_textView->setSelectedRange(platform::TextRange(selection.location + selection.length, 0));
    // Runs even when the selection was already empty, so with the flag set each command that calls
    // this helper closes the popover.
    closeAssistantPopover();
}
