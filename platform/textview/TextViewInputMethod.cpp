// TextView: input method preedit as marked text, and what the input
// method asks of the view.

#include "platform/textview/TextView.h"

#include "platform/text/LayoutManager.h"
#include "platform/text/TextStorage.h"
#include "platform/textview/TextBoundaries.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>

#include <algorithm>

namespace platform {

// Puts the composed text into the storage itself, where it replaces the given range, the earlier
// marked text or the selection. The characters are provisional: no undo action is recorded for
// them. `selectedRange` counts from the start of the marked text.
void TextView::setMarkedText(const AttributedString& text, TextRange selectedRange, TextRange replacementRange)
{
    TextStorage* storage = textStorage();
    if (!m_editable || !storage)
        return;
    const qsizetype length = storage->length();
    TextRange target;
    if (!replacementRange.isNotFound()) {
        const qsizetype start = std::clamp<qsizetype>(replacementRange.location, 0, length);
        target = TextRange(start, std::clamp<qsizetype>(replacementRange.length, 0, length - start));
    } else {
        target = hasMarkedText() ? m_markedRange : this->selectedRange();
    }
    if (!hasMarkedText() && !target.isEmpty()) {
        // Composing over real text: deleting it is an edit of its own.
        if (!editCharacters(target, AttributedString(), EditKind::Other, QStringLiteral("Typing")))
            return;
        target = TextRange(target.location, 0);
    }
    // A composition at the caret or at the end of the text leaves the typing run open, so the
    // committed text may still join it; anywhere else closes it.
    if (isCoalescingUndo() && target.location != textStorage()->length()
        && target.location != this->selectedRange().location)
        breakUndoCoalescing();
    // The marked characters carry the typing attributes under their own.
    MutableAttributedString marked(AttributedString(text.string(), typingAttributes()));
    // Added over the typing attributes, so the input method's own styling wins where both set the
    // same attribute.
    for (const AttributedString::Run& run : text.runs())
        marked.addAttributes(run.attributes, run.range);
    replaceRaw(target, marked);
    // Empty text ends the composition: the old marked characters were just replaced with nothing,
    // and the caret stays where they began.
    if (text.length() == 0) {
        m_markedRange = TextRange::notFound();
        ++m_ownEditDepth;
        setSelection(target.location, target.location, SelectionAffinity::Downstream, false, false);
        --m_ownEditDepth;
        updateGeometryNow();
        return;
    }
    m_markedRange = TextRange(target.location, text.length());
    // Kept inside the marked text: with 4 characters marked at 10, a selection of (2, 5) becomes
    // 12 to 14.
    const qsizetype selStart = target.location + std::clamp<qsizetype>(selectedRange.location, 0, text.length());
    const qsizetype selEnd
        = std::clamp<qsizetype>(selStart + std::max<qsizetype>(selectedRange.length, 0), selStart, m_markedRange.end());
    ++m_ownEditDepth;
    setSelection(selStart, selEnd, SelectionAffinity::Downstream, false, false);
    --m_ownEditDepth;
    updateGeometryNow();
    scrollRangeToVisible(m_markedRange);
}

// Takes the composed characters out without undo or delegate and leaves the caret where they
// began. The geometry is left to the caller.
void TextView::removeMarkedTextRaw()
{
    if (!hasMarkedText())
        return;
    const TextRange marked = m_markedRange;
    // Reset before the characters go, so nothing that runs during the replacement finds a marked
    // range over text that is leaving.
    m_markedRange = TextRange::notFound();
    replaceRaw(marked, AttributedString());
    ++m_ownEditDepth;
    setSelection(marked.location, marked.location, SelectionAffinity::Downstream, false, false);
    --m_ownEditDepth;
}

// Keeps the composed text by removing it and typing it again, so it passes the delegate, gets an
// undo action and takes the typing attributes in place of the input method's styling.
void TextView::unmarkText()
{
    const TextStorage* storage = textStorage();
    if (!hasMarkedText() || !storage)
        return;
    // Read before the removal, which resets the marked range and deletes the characters.
    const QString text = storage->string().mid(m_markedRange.location, m_markedRange.length);
    removeMarkedTextRaw();
    insertText(text);
}

// Handles one event in a fixed order: the commit or deletion, then the new preedit, then a
// selection. The order matters because the preedit is placed at the caret the commit leaves.
void TextView::inputMethodEvent(QInputMethodEvent* event)
{
    TextStorage* storage = textStorage();
    if (!m_editable || !storage) {
        event->ignore();
        return;
    }
    const QString commit = event->commitString();
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        TextRange range;
        if (hasMarkedText()) {
            const qsizetype at = m_markedRange.location;
            // Taken out first, so the commit and its replacement range count in text without
            // marked characters.
            removeMarkedTextRaw();
            range = TextRange(at, 0);
        } else {
            range = selectedRange();
        }
        if (event->replacementLength() > 0) {
            // Relative to the caret: the input method takes back text it typed.
            const qsizetype start
                = std::clamp<qsizetype>(range.location + event->replacementStart(), 0, storage->length());
            // With the caret at 10, a start of -3 and a length of 3 give (7, 3); what reaches past
            // either end of the text is cut off.
            range = TextRange(start, std::clamp<qsizetype>(event->replacementLength(), 0, storage->length() - start));
        }
        if (!commit.isEmpty())
            insertText(commit, range);
        else
            deleteRange(range, EditKind::Other);
    } else if (hasMarkedText() && event->preeditString().isEmpty()) {
        // No commit and no preedit while composing means that the composition was cancelled.
        removeMarkedTextRaw();
        updateGeometryNow();
    }
    const QString preedit = event->preeditString();
    if (!preedit.isEmpty()) {
        // Without a cursor attribute the caret goes behind the preedit.
        qsizetype cursor = preedit.size();
        for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
            if (attribute.type == QInputMethodEvent::Cursor)
                cursor = std::clamp<qsizetype>(attribute.start, 0, preedit.size());
        }
        setMarkedText(AttributedString(preedit), TextRange(cursor, 0), TextRange::notFound());
    }
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Selection && preedit.isEmpty()) {
            // The length may be negative: a start of 8 with a length of -3 selects (5, 3). While a
            // preedit is shown its own cursor decides, so this is skipped.
            const qsizetype start = std::min<qsizetype>(attribute.start, attribute.start + attribute.length);
            setSelectedRange(TextRange(start, std::abs(attribute.length)));
        }
    }
    viewport()->update();
    event->accept();
}

// Answers as if the marked text weren't there, except for the cursor rectangle. Positions in the
// surrounding text count from the paragraph's start, the absolute one from the start of the whole
// text.
QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    auto* self = const_cast<TextView*>(this);
    const TextStorage* storage = textStorage();
    if (!storage)
        return QAbstractScrollArea::inputMethodQuery(query);
    const QString& text = storage->string();
    const TextRange selection = selectedRange();
    // While composing, caret and anchor are both the place where the marked text begins, since the
    // marked characters are cut from the surrounding text.
    const qsizetype caret = hasMarkedText() ? m_markedRange.location : m_head;
    const qsizetype anchor = hasMarkedText() ? m_markedRange.location : m_anchor;
    // The surrounding text is the caret's paragraph, without marked text.
    TextRange paragraph = textboundaries::paragraphRange(text, caret);
    QString surrounding
        = text.mid(paragraph.location, textboundaries::paragraphContentEnd(text, paragraph) - paragraph.location);
    if (hasMarkedText() && m_markedRange.location >= paragraph.location)
        surrounding.remove(m_markedRange.location - paragraph.location, m_markedRange.length);
    switch (query) {
    case Qt::ImEnabled:
        return m_editable;
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImCursorRectangle: {
        // The caret inside the marked text, where the candidates belong.
        const QRectF caretRect = self->insertionRectForCharacterIndex(m_head, m_affinity);
        // From the document to the viewport and then to the view, as the find bar can push the
        // viewport down.
        return QRectF(
            viewport()->mapTo(self, viewportPointFromDocument(caretRect.topLeft()).toPoint()), caretRect.size());
    }
    case Qt::ImFont: {
        // The font the next typed character would get, or the layout's default if none is set.
        const QVariant font = m_typingAttributes.value(AttributeName::font);
        return font.metaType() == QMetaType::fromType<QFont>() ? font : QVariant(LayoutManager::defaultFont());
    }
    case Qt::ImCursorPosition:
        // With the paragraph starting at 20 and the caret at 26 this is 6; if a composition began
        // at 24, it is 4.
        return int(std::clamp<qsizetype>(caret - paragraph.location, 0, surrounding.size()));
    case Qt::ImAnchorPosition:
        return int(std::clamp<qsizetype>(anchor - paragraph.location, 0, surrounding.size()));
    case Qt::ImSurroundingText:
        return surrounding;
    case Qt::ImCurrentSelection:
        // A selection within the composed text belongs to the input method and isn't reported as
        // selected text.
        return hasMarkedText() ? QString() : text.mid(selection.location, selection.length);
    case Qt::ImAbsolutePosition:
        return qlonglong(caret);
    case Qt::ImTextBeforeCursor:
        return surrounding.left(std::clamp<qsizetype>(caret - paragraph.location, 0, surrounding.size()));
    case Qt::ImTextAfterCursor:
        return surrounding.mid(std::clamp<qsizetype>(caret - paragraph.location, 0, surrounding.size()));
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

} // namespace platform
