// TextView: the completion list (complete:), shown under the caret without
// taking the keyboard; the view steers it with the arrow keys.

#include "platform/textview/TextView.h"

#include "platform/text/TextStorage.h"
#include "platform/textview/SpellChecker.h"
#include "platform/textview/TextBoundaries.h"

#include <QKeyEvent>
#include <QListWidget>

#include <algorithm>

namespace platform {

// Offers completions for the word before the caret and puts the chosen one into the text.
// complete() finds the partial word, fills and places the popup, and stores the range and its
// original text; until the list closes, handleCompletionKey sees each key first. The popup does
// not take the focus, so the view must steer it. Both an accepted and a cancelled list end in
// endCompletion, which passes the result to insertCompletion.
class TextViewCompletionPopup : public QListWidget {
public:
    explicit TextViewCompletionPopup(QWidget* parent)
        : QListWidget(parent)
    {
        setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setUniformItemSizes(true);
    }
};

// Gives the part of the word before the caret, even when the word goes on behind it: in hello with
// the caret at 3 the range is 0 to 3. A selection, or a caret at 0, has nothing to complete.
TextRange TextView::rangeForUserCompletion() const
{
    const TextStorage* storage = textStorage();
    const TextRange selection = selectedRange();
    if (!storage || !selection.isEmpty() || selection.location == 0)
        return TextRange::notFound();
    const QString& text = storage->string();
    const TextRange word = textboundaries::wordRange(text, selection.location - 1);
    if (word.end() < selection.location || word.location >= selection.location)
        return TextRange::notFound();
    const QStringView partial = QStringView(text).mid(word.location, selection.location - word.location);
    // A word range may also cover spaces or punctuation, so after a blank the result is notFound.
    // Letters, digits and apostrophes pass.
    const bool isWord
        = std::all_of(partial.begin(), partial.end(), [](QChar c) { return c.isLetterOrNumber() || c == u'\''; });
    return isWord ? TextRange(word.location, selection.location - word.location) : TextRange::notFound();
}

// The index is an output: the row to highlight at first, where a negative value means none.
QStringList TextView::completionsForPartialWordRange(TextRange range, int& indexOfSelectedItem)
{
    indexOfSelectedItem = 0;
    const auto checker = spellChecker();
    const TextStorage* storage = textStorage();
    if (!checker || !storage)
        return {};
    return checker->completions(storage->string().mid(range.location, range.length));
}

void TextView::insertCompletion(const QString& word, TextRange range, TextMovement movement, bool isFinal)
{
    const TextStorage* storage = textStorage();
    // Steps through the list arrive here with isFinal false and leave the text as it is, so
    // browsing adds nothing to undo.
    if (!isFinal || movement == TextMovement::Cancel || !storage)
        return;
    // Accepting what is already there makes no edit.
    if (storage->string().mid(range.location, range.length) != word)
        insertText(word, range);
}

void TextView::complete()
{
    const TextRange range = rangeForUserCompletion();
    if (range.isNotFound() || range.isEmpty()) {
        if (m_completionPopup)
            m_completionPopup->hide();
        return;
    }
    int selected = 0;
    const QStringList completions = completionsForPartialWordRange(range, selected);
    if (completions.isEmpty()) {
        if (m_completionPopup)
            m_completionPopup->hide();
        m_completionRange = TextRange::notFound();
        return;
    }
    if (!m_completionPopup)
        m_completionPopup = new TextViewCompletionPopup(this);
    TextViewCompletionPopup* popup = m_completionPopup;
    popup->clear();
    popup->addItems(completions);
    // An index outside the list highlights nothing: 7 with five completions becomes -1.
    popup->setCurrentRow(selected >= 0 && selected < completions.size() ? selected : -1);
    if (selected < 0)
        popup->clearSelection();
    m_completionRange = range;
    m_completionOriginal = string().mid(range.location, range.length);
    const QRectF caret = insertionRectForCharacterIndex(range.end());
    const QPoint below = viewport()->mapToGlobal(viewportPointFromDocument(caret.bottomLeft()).toPoint());
    const int rows = std::min<int>(int(completions.size()), 10);
    // Exactly `rows` whole rows inside the frame, so no row shows cut off.
    const int rowHeight = popup->sizeHintForRow(0) > 0 ? popup->sizeHintForRow(0) : popup->fontMetrics().height();
    // At most ten rows show and the rest scroll. Ten rows of 18 with a frame of 1 make 182. The
    // width is held between 120 and 360, so a column hint of 80 gives 120, not 104.
    popup->resize(std::clamp(popup->sizeHintForColumn(0) + 24, 120, 360), rows * rowHeight + 2 * popup->frameWidth());
    popup->move(below + QPoint(0, 2));
    popup->show();
    // The popup is reused, so the former connection is removed first; otherwise one click would
    // run the handler once for every earlier showing.
    QObject::disconnect(popup, &QListWidget::itemClicked, this, nullptr);
    connect(popup, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        m_completionPopup->setCurrentItem(item);
        endCompletion(TextMovement::Other, true);
    });
}

bool TextView::isShowingCompletions() const
{
    return m_completionPopup && m_completionPopup->isVisible();
}

QStringList TextView::shownCompletions() const
{
    QStringList items;
    if (!isShowingCompletions())
        return items;
    for (int i = 0; i < m_completionPopup->count(); ++i)
        items << m_completionPopup->item(i)->text();
    return items;
}

int TextView::highlightedCompletion() const
{
    // Asks for the selection as well, because a list can have a current row with nothing
    // highlighted.
    if (!isShowingCompletions() || m_completionPopup->selectedItems().isEmpty())
        return -1;
    return m_completionPopup->currentRow();
}

// True means the key is used up. False lets keyPressEvent handle it as usual, even if the list was
// closed here.
bool TextView::handleCompletionKey(QKeyEvent* event)
{
    if (!isShowingCompletions())
        return false;
    TextViewCompletionPopup* popup = m_completionPopup;
    const int count = popup->count();
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const bool down = event->key() == Qt::Key_Down;
        int row = highlightedCompletion();
        // With five rows and none highlighted, Down starts at 0 and Up at 4. The ends do not wrap:
        // Down on row 4 stays there.
        row = row < 0 ? (down ? 0 : count - 1) : std::clamp(row + (down ? 1 : -1), 0, count - 1);
        popup->setCurrentRow(row);
        insertCompletion(
            popup->item(row)->text(), m_completionRange, down ? TextMovement::Down : TextMovement::Up, false);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        endCompletion(TextMovement::Return, true);
        return true;
    case Qt::Key_Tab:
        endCompletion(TextMovement::Tab, true);
        return true;
    case Qt::Key_Escape:
        endCompletion(TextMovement::Cancel, false);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        endCompletion(event->key() == Qt::Key_Left ? TextMovement::Left : TextMovement::Right, false);
        return false; // the arrow moves the caret too
    default:
        // Typing goes on in the text; the list closes (a new complete: may
        // open it again).
        popup->hide();
        m_completionRange = TextRange::notFound();
        return false;
    }
}

void TextView::endCompletion(TextMovement movement, bool accept)
{
    if (!m_completionPopup)
        return;
    // The row and word must be read before hiding, as highlightedCompletion returns -1 for a
    // hidden list.
    const int row = highlightedCompletion();
    const QString word = accept && row >= 0 ? m_completionPopup->item(row)->text() : m_completionOriginal;
    const TextRange range = m_completionRange;
    m_completionPopup->hide();
    // Cleared before the insertion, so code run by that edit does not find a range that no longer
    // fits the text.
    m_completionRange = TextRange::notFound();
    // Without an accepted row the movement becomes Cancel, whatever key closed the list, and
    // insertCompletion leaves the text alone.
    if (!range.isNotFound())
        insertCompletion(word, range, accept && row >= 0 ? movement : TextMovement::Cancel, true);
}

} // namespace platform
