// TextView: the find bar, finding, highlighting and replacing.

#include "platform/textview/TextView.h"

#include "platform/foundation/UndoManager.h"
#include "platform/text/TextStorage.h"
#include "platform/textview/FindBar.h"

#include <QLineEdit>

#include <algorithm>

namespace platform {

// Switching the bar off hides an open one, but the search text and its matches remain for finding
// without it.
void TextView::setUsesFindBar(bool uses)
{
    m_usesFindBar = uses;
    if (!uses)
        hideFindBar();
}

// Asks whether the bar itself was hidden, not whether it is on screen, so the layout keeps room
// for it while the window isn't shown.
bool TextView::isFindBarVisible() const
{
    return m_findBar && !m_findBar->isHidden();
}

// Changes what is searched for without moving the selection; text typed in the bar goes through
// incrementalFind, which does move it.
void TextView::setFindString(const QString& string)
{
    if (string == m_findString)
        return;
    m_findString = string;
    invalidateFindMatches();
    if (m_findBar)
        m_findBar->setFindString(string);
    updateFindBarStatus();
    viewport()->update();
}

void TextView::setFindIgnoresCase(bool ignores)
{
    if (ignores == m_findIgnoresCase)
        return;
    m_findIgnoresCase = ignores;
    if (m_findBar)
        m_findBar->setIgnoresCase(ignores);
    invalidateFindMatches();
    updateFindBarStatus();
    viewport()->update();
}

// Call whenever the search text, the case rule or the characters change. It empties the list that
// findMatches returned by reference, so a caller still holding that reference loses its matches.
void TextView::invalidateFindMatches()
{
    m_findMatchesValid = false;
    m_findMatches.clear();
}

// Searches on first use and keeps the result until it is invalidated. The matches are in text
// order and don't overlap, which the find and replace methods rely on.
const std::vector<TextRange>& TextView::findMatches()
{
    if (m_findMatchesValid)
        return m_findMatches;
    // Set before the early return below, so an empty result is kept as well.
    m_findMatchesValid = true;
    m_findMatches.clear();
    const TextStorage* storage = textStorage();
    if (!storage || m_findString.isEmpty())
        return m_findMatches;
    const QString& text = storage->string();
    const Qt::CaseSensitivity sensitivity = m_findIgnoresCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Goes on after the end of each match: "aa" in "aaaa" is found at 0 and 2, not at 1. An empty
    // search text never gets here; its step of 0 would not advance.
    for (qsizetype at = text.indexOf(m_findString, 0, sensitivity); at >= 0;
         at = text.indexOf(m_findString, at + m_findString.size(), sensitivity))
        m_findMatches.push_back(TextRange(at, m_findString.size()));
    return m_findMatches;
}

void TextView::showFindBar()
{
    if (!m_usesFindBar)
        return;
    // Made once, on first use, so the connections are made once too. The view is its parent and
    // owns it.
    if (!m_findBar) {
        m_findBar = new FindBar(this);
        m_findBar->setIgnoresCase(m_findIgnoresCase);
        connect(m_findBar, &FindBar::findStringEdited, this, [this](const QString& string) {
            // Stored directly rather than through setFindString, which would write the text back
            // into the field being typed in.
            m_findString = string;
            invalidateFindMatches();
            incrementalFind();
        });
        connect(m_findBar, &FindBar::replaceStringEdited, this,
            [this](const QString& string) { m_replaceString = string; });
        connect(m_findBar, &FindBar::nextRequested, this, [this] { findInDirection(true); });
        connect(m_findBar, &FindBar::previousRequested, this, [this] { findInDirection(false); });
        connect(m_findBar, &FindBar::replaceRequested, this, [this] {
            // Moves on only after a replacement, so a refusal leaves the match selected.
            if (replaceCurrentMatch())
                findInDirection(true);
        });
        connect(m_findBar, &FindBar::replaceAllRequested, this, [this] { replaceAllMatches(); });
        connect(m_findBar, &FindBar::doneRequested, this, [this] { hideFindBar(); });
        connect(m_findBar, &FindBar::ignoresCaseToggled, this, [this](bool ignores) { setFindIgnoresCase(ignores); });
    }
    m_findBar->setFindString(m_findString);
    m_findBar->replaceField()->setText(m_replaceString);
    m_findBar->show();
    // After show(), because the layout gives the bar no height while it is hidden.
    layoutFindBar();
    updateFindBarStatus();
    m_findBar->findField()->setFocus(Qt::ShortcutFocusReason);
    m_findBar->findField()->selectAll();
    viewport()->update();
}

void TextView::hideFindBar()
{
    if (!isFindBarVisible())
        return;
    // Hidden before the layout, so that the layout returns the space, and the keyboard focus then
    // goes back to the text.
    m_findBar->hide();
    layoutFindBar();
    setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

// The bar lies inside the frame, above the viewport. With a frame of 1, a width of 400 and a bar
// 30 high, it gets (1, 1, 398, 30) and the viewport starts 30 lower.
void TextView::layoutFindBar()
{
    const int frame = frameWidth();
    int height = 0;
    if (isFindBarVisible()) {
        height = m_findBar->sizeHint().height();
        m_findBar->setGeometry(frame, frame, width() - 2 * frame, height);
    }
    setViewportMargins(0, height, 0, 0);
}

void TextView::performFindPanelAction(FindPanelAction action)
{
    switch (action) {
    case FindPanelAction::ShowFindInterface:
        showFindBar();
        break;
    case FindPanelAction::Next:
    case FindPanelAction::Previous:
        // With nothing to search for, the bar opens to ask for it.
        if (m_findString.isEmpty())
            showFindBar();
        else
            findInDirection(action == FindPanelAction::Next);
        break;
    case FindPanelAction::SetFindString: {
        const TextRange selection = selectedRange();
        // An empty selection keeps the previous search text.
        if (!selection.isEmpty())
            setFindString(string().mid(selection.location, selection.length));
        break;
    }
    case FindPanelAction::Replace:
        replaceCurrentMatch();
        break;
    case FindPanelAction::ReplaceAndFind:
        if (replaceCurrentMatch())
            findInDirection(true);
        break;
    case FindPanelAction::ReplaceAll:
        replaceAllMatches();
        break;
    case FindPanelAction::HideFindInterface:
        hideFindBar();
        break;
    }
}

// Searches from the selection's edge. With matches of length 2 at 0, 5 and 9 and the one at 5
// selected, forward finds 9 and backward finds 0; forward again from 9 wraps to 0.
void TextView::findInDirection(bool forward)
{
    const auto& matches = findMatches();
    if (matches.empty()) {
        updateFindBarStatus();
        return;
    }
    const TextRange selection = selectedRange();
    TextRange found;
    if (forward) {
        const auto next = std::find_if(matches.begin(), matches.end(),
            [&](const TextRange& match) { return match.location >= selection.end() && match != selection; });
        found = next != matches.end() ? *next : matches.front(); // wrap around
    } else {
        // Walks the list from its end, so the first hit is the nearest match before the selection.
        const auto previous = std::find_if(matches.rbegin(), matches.rend(),
            [&](const TextRange& match) { return match.end() <= selection.location && match != selection; });
        found = previous != matches.rend() ? *previous : matches.back();
    }
    setSelection(found.location, found.end(), SelectionAffinity::Downstream, false, false);
    scrollRangeToVisible(found);
    updateFindBarStatus();
}

// Starts at the selection's start, not its end, so a longer search text can stay on the same
// match: with "th" selected at 10, adding "e" selects "the" at 10 if it is there. Without a match
// the selection stays.
void TextView::incrementalFind()
{
    const auto& matches = findMatches();
    if (!matches.empty()) {
        const qsizetype from = selectedRange().location;
        const auto next = std::find_if(
            matches.begin(), matches.end(), [&](const TextRange& match) { return match.location >= from; });
        const TextRange found = next != matches.end() ? *next : matches.front();
        setSelection(found.location, found.end(), SelectionAffinity::Downstream, false, false);
        scrollRangeToVisible(found);
    }
    updateFindBarStatus();
    viewport()->update();
}

// Replaces the selection if it is exactly one of the matches, else returns false. The caret ends
// after the new text, so a following find doesn't look inside it: replacing "a" with "aa" moves
// on.
bool TextView::replaceCurrentMatch()
{
    const TextStorage* storage = textStorage();
    const TextRange selection = selectedRange();
    if (!storage || selection.isEmpty())
        return false;
    const auto& matches = findMatches();
    if (std::find(matches.begin(), matches.end(), selection) == matches.end())
        return false;
    // The new text takes the look of the match's first character.
    const AttributedString replacement(m_replaceString, storage->attributesAt(selection.location));
    const bool replaced = replaceRangeWithUndo(selection, replacement, QStringLiteral("Replace"));
    updateFindBarStatus();
    return replaced;
}

int TextView::replaceAllMatches()
{
    TextStorage* storage = textStorage();
    if (!storage || !m_editable)
        return 0;
    // A copy, since the edits and the delegate can invalidate the cached list during the loop.
    const std::vector<TextRange> matches = findMatches();
    if (matches.empty())
        return 0;
    breakUndoCoalescing();
    UndoManager* undo = m_allowsUndo ? m_undoManager : nullptr;
    // The group makes all replacements a single undo step.
    if (undo)
        undo->beginUndoGrouping();
    int count = 0;
    ++m_ownEditDepth;
    storage->beginEditing();
    // Last to first: each match's range still holds when its turn comes, and
    // the undo group (newest first) restores them first to last.
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        // Asked for each match; a refusal skips that match and the others go on.
        if (!shouldChangeTextInRange(*it, m_replaceString))
            continue;
        const AttributedString replacement(m_replaceString, storage->attributesAt(it->location));
        registerReplacementUndo(TextRange(it->location, replacement.length()), storage->attributedSubstring(*it),
            QStringLiteral("Replace All"));
        storage->replaceCharacters(*it, replacement);
        ++count;
    }
    storage->endEditing();
    // The caret goes to the first match's place, limited to the text's new length.
    const qsizetype caret = std::min(matches.front().location, storage->length());
    setSelection(caret, caret, SelectionAffinity::Downstream, false, false);
    --m_ownEditDepth;
    endEditGenerationStep();
    if (undo) {
        undo->setActionName(QStringLiteral("Replace All"));
        undo->endUndoGrouping();
    }
    updateGeometryNow();
    if (count > 0)
        didChangeText();
    updateFindBarStatus();
    return count;
}

// Reports the selected match counted from 1, or 0 if the selection is no match: the third of eight
// gives 3 and 8. It may search anew, as it asks findMatches.
void TextView::updateFindBarStatus()
{
    if (!m_findBar)
        return;
    const auto& matches = findMatches();
    const auto current = std::find(matches.begin(), matches.end(), selectedRange());
    m_findBar->setStatus(
        current == matches.end() ? 0 : int(current - matches.begin()) + 1, int(matches.size()), m_findString.isEmpty());
}

} // namespace platform
