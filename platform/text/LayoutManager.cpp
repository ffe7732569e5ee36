// LayoutManager: storage and containers, edits, paragraph bookkeeping and
// placement. Laying out one paragraph is in LayoutParagraphLayout.cpp, the
// geometry questions in LayoutManagerGeometry.cpp.

#include "platform/text/LayoutManager.h"

#include "platform/text/LayoutParagraph.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextContainerView.h"
#include "platform/text/TextStorage.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>

namespace platform {

namespace {

bool layoutIsControlCharacter(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

// Gives only a proposal: splitParagraphs passes it to actionForControlCharacterAtIndex and goes by
// what that returns. Both halves of "\r\n" propose a paragraph break here; they are joined into
// one break in splitParagraphs.
unsigned layoutProposedControlAction(char16_t c)
{
    switch (c) {
    case u'\n':
    case u'\r':
    case 0x2029:
    case 0x0085:
        return ControlCharacterParagraphBreak;
    case 0x2028:
    case 0x000C:
        return ControlCharacterLineBreak;
    case u'\t':
        return ControlCharacterHorizontalTab;
    default:
        return ControlCharacterZeroAdvancement;
    }
}

} // namespace

LayoutManager::LayoutManager() = default;

// Containers are shared and can outlive the manager, so their plain back pointers are cleared
// here.
LayoutManager::~LayoutManager()
{
    if (m_textStorage)
        m_textStorage->detachLayoutManager(this);
    for (const auto& container : m_textContainers)
        container->m_layoutManager = nullptr;
}

// ---- Storage and containers ----

void LayoutManager::setTextStorage(TextStorage* storage)
{
    if (m_textStorage && m_textStorage != storage)
        m_textStorage->detachLayoutManager(this);
    m_textStorage = storage;
    if (storage)
        storage->attachLayoutManager(this);
    // The old paragraphs hold offsets into the previous text, so none can be kept. A null storage
    // leaves the list empty.
    rebuildAllParagraphs();
}

void LayoutManager::storageWillBeDestroyed()
{
    // Cleared before the rebuild, which would otherwise read the length of the dying storage.
    m_textStorage = nullptr;
    rebuildAllParagraphs();
}

void LayoutManager::addTextContainer(std::shared_ptr<TextContainer> container)
{
    insertTextContainer(std::move(container), qsizetype(m_textContainers.size()));
}

void LayoutManager::insertTextContainer(std::shared_ptr<TextContainer> container, qsizetype index)
{
    if (!container)
        return;
    // A container belongs to one manager at a time. If it is already in this one, it is taken out
    // first and the index then counts in the shortened list: moving A to 2 in A, B, C gives B, C,
    // A.
    if (LayoutManager* previous = container->m_layoutManager) {
        auto& list = previous->m_textContainers;
        const auto found = std::find(list.begin(), list.end(), container);
        if (found != list.end())
            previous->removeTextContainerAtIndex(found - list.begin());
    }
    index = std::clamp<qsizetype>(index, 0, qsizetype(m_textContainers.size()));
    container->m_layoutManager = this;
    m_textContainers.insert(m_textContainers.begin() + index, std::move(container));
    for (auto& paragraph : m_paragraphs)
        paragraph->needsLayout = true;
    invalidatePlacementFrom(0);
}

void LayoutManager::removeTextContainerAtIndex(qsizetype index)
{
    if (index < 0 || index >= qsizetype(m_textContainers.size()))
        return;
    // Must come before the erase, which may drop the last reference to the container.
    m_textContainers[size_t(index)]->m_layoutManager = nullptr;
    m_textContainers.erase(m_textContainers.begin() + index);
    for (auto& paragraph : m_paragraphs)
        paragraph->needsLayout = true;
    invalidatePlacementFrom(0);
}

void LayoutManager::setUsesLigatures(bool uses)
{
    if (m_usesLigatures == uses)
        return;
    m_usesLigatures = uses;
    for (auto& paragraph : m_paragraphs)
        paragraph->needsLayout = true;
    invalidatePlacementFrom(0);
}

void LayoutManager::setShownColour(ShownColour shown)
{
    // The new value is not compared with the old one, so each call marks every paragraph for
    // layout.
    m_shownColour = std::move(shown);
    for (auto& paragraph : m_paragraphs)
        paragraph->needsLayout = true;
    invalidatePlacementFrom(0);
}

void LayoutManager::textContainerChangedGeometry(TextContainer& container)
{
    if (m_textContainers.empty() || m_textContainers.front().get() != &container)
        return; // only the first container holds text
    for (auto& paragraph : m_paragraphs)
        paragraph->needsLayout = true;
    invalidatePlacementFrom(0);
}

// ---- Edits ----

void LayoutManager::processEditing(
    TextStorage& storage, unsigned editMask, TextRange newCharRange, qsizetype delta, TextRange invalidatedCharRange)
{
    if (&storage != m_textStorage)
        return;
    // Character edits take precedence when both bits are set: the touched paragraphs are then
    // replaced by new ones, while an attribute edit keeps the paragraphs and only marks them.
    if (editMask & EditedCharacters)
        invalidateGlyphsForCharacterRange(newCharRange, delta);
    else if (editMask & EditedAttributes)
        invalidateLayoutForCharacterRange(newCharRange);
    invalidateDisplayForCharacterRange(invalidatedCharRange);
}

void LayoutManager::invalidateDisplayForCharacterRange(TextRange range)
{
    Q_UNUSED(range);
}

void LayoutManager::invalidateLayoutForCharacterRange(TextRange range, TextRange* actualRange)
{
    // Set first so that the early return below still leaves the caller a defined, empty range.
    if (actualRange)
        *actualRange = TextRange(range.location, 0);
    if (m_paragraphs.empty())
        return;
    const size_t first = paragraphIndexForCharacter(range.location);
    // The max keeps an empty range usable: at location 5 with length 0, end - 1 would be 4,
    // possibly in the previous paragraph. One paragraph is thus marked even for an empty range.
    const size_t last = paragraphIndexForCharacter(std::max(range.location, range.end() - 1));
    for (size_t i = first; i <= last; ++i)
        m_paragraphs[i]->needsLayout = true;
    invalidatePlacementFrom(first);
    if (actualRange)
        *actualRange = TextRange(m_paragraphs[first]->start, m_paragraphs[last]->end() - m_paragraphs[first]->start);
}

// Replaces only the paragraphs an edit touched and shifts the later ones, which keep their layout.
// The range is in new-text offsets and delta is new length minus old length.
void LayoutManager::invalidateGlyphsForCharacterRange(TextRange range, qsizetype delta, TextRange* actualRange)
{
    if (!m_textStorage || m_paragraphs.empty()) {
        rebuildAllParagraphs();
        if (actualRange)
            *actualRange = TextRange(0, numberOfGlyphs());
        return;
    }
    const QString& text = m_textStorage->string();
    const qsizetype newLength = text.size();
    const qsizetype oldLength = newLength - delta;
    // The paragraphs still hold the old text's offsets.
    const qsizetype oldStart = std::clamp<qsizetype>(range.location, 0, oldLength);
    // Maps the end back to the old text. Inserting 3 characters at 5 gives range (5, 3), delta 3
    // and old span 5 to 5; deleting 4 at 5 gives (5, 0), delta -4 and old span 5 to 9.
    const qsizetype oldEnd = std::clamp<qsizetype>(range.end() - delta, oldStart, oldLength);
    if (oldStart == oldLength && oldEnd == oldStart && m_paragraphs.back()->breakLength > 0
        && !(oldStart > 0 && text.at(oldStart - 1) == u'\r')) {
        // Typed on the empty last line: new paragraphs after the others.
        const size_t count = m_paragraphs.size();
        // With "ab\n" and a typed "c", only the paragraph from 3 to 4 is added. Text after a final
        // "\r" takes the general path instead, since a typed "\n" must join that break.
        for (auto& paragraph : splitParagraphs(oldStart, newLength))
            m_paragraphs.push_back(std::move(paragraph));
        invalidatePlacementFrom(count);
        if (actualRange)
            *actualRange = TextRange(oldStart, newLength - oldStart);
        return;
    }
    // Deleting X from "a\rX\n" starts at the second paragraph, but the step back below takes in
    // the first as well, so "\r\n" becomes a single break.
    size_t first = paragraphIndexForCharacter(oldStart);
    const qsizetype firstStart = m_paragraphs[first]->start;
    // A "\r" ending the previous paragraph now pairs with a "\n" here.
    if (first > 0 && firstStart > 0 && firstStart < newLength && text.at(firstStart - 1) == u'\r'
        && text.at(firstStart) == u'\n')
        --first;
    // The old end is exclusive, so its last character is looked up; an edit that stops right at a
    // paragraph's end does not count the next one here.
    const size_t last = paragraphIndexForCharacter(oldEnd > oldStart ? oldEnd - 1 : oldStart);
    const qsizetype regionStart = m_paragraphs[first]->start;

    // Deleting the break in "ab\ncd" makes this split run on to 4, the end of "abcd". The loop
    // then finds that the old second paragraph, 3 to 5, ends at 4 after the shift and skips it, so
    // one paragraph replaces two.
    auto replacement = splitParagraphs(regionStart, m_paragraphs[last]->end() + delta);
    size_t next = last + 1;
    for (;;) {
        const qsizetype covered = replacement.empty() ? regionStart : replacement.back()->end();
        while (next < m_paragraphs.size() && m_paragraphs[next]->end() + delta <= covered)
            ++next;
        if (next < m_paragraphs.size() && m_paragraphs[next]->start + delta < covered) {
            // The new text runs into an old paragraph (its break was removed).
            auto more = splitParagraphs(covered, m_paragraphs[next]->end() + delta);
            for (auto& paragraph : more)
                replacement.push_back(std::move(paragraph));
            // This old paragraph is now covered by the added split. The loop goes round again
            // because that split may have run past later paragraphs too.
            ++next;
            continue;
        }
        break;
    }
    const qsizetype covered = replacement.empty() ? regionStart : replacement.back()->end();
    // Done before the erase, while next is still a valid index into the old list.
    for (size_t i = next; i < m_paragraphs.size(); ++i)
        m_paragraphs[i]->shift(delta);
    m_paragraphs.erase(m_paragraphs.begin() + qsizetype(first), m_paragraphs.begin() + qsizetype(next));
    m_paragraphs.insert(m_paragraphs.begin() + qsizetype(first), std::make_move_iterator(replacement.begin()),
        std::make_move_iterator(replacement.end()));
    // Paragraphs before the first replaced one keep their positions; all from there on are placed
    // again.
    invalidatePlacementFrom(first);
    if (actualRange)
        *actualRange = TextRange(regionStart, covered - regionStart);
}

// ---- Paragraphs ----

void LayoutManager::rebuildAllParagraphs()
{
    m_paragraphs.clear();
    if (m_textStorage)
        m_paragraphs = splitParagraphs(0, m_textStorage->length());
    invalidatePlacementFrom(0);
}

// Splits from a paragraph start until the result reaches atLeastTo or the text ends. Whole
// paragraphs are made, so the last may end beyond atLeastTo. "ab\r\ncd" gives 0 to 4 with break
// length 2 and 4 to 6 with break length 0; a final break adds no empty paragraph.
std::vector<std::unique_ptr<LayoutParagraph>> LayoutManager::splitParagraphs(qsizetype from, qsizetype atLeastTo)
{
    std::vector<std::unique_ptr<LayoutParagraph>> result;
    if (!m_textStorage)
        return result;
    const QString& text = m_textStorage->string();
    const qsizetype size = text.size();
    qsizetype start = from;
    while (start < size) {
        qsizetype i = start;
        qsizetype breakLength = 0;
        for (; i < size; ++i) {
            const char16_t c = text.at(i).unicode();
            if (!layoutIsControlCharacter(c))
                continue;
            const unsigned action = actionForControlCharacterAtIndex(i, layoutProposedControlAction(c));
            if (action & ControlCharacterParagraphBreak) {
                breakLength = (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n') ? 2 : 1;
                break;
            }
        }
        auto paragraph = std::make_unique<LayoutParagraph>();
        paragraph->start = start;
        // At least 1, because start is below size and the scan either finds a break or reaches the
        // end; the loop therefore always advances.
        paragraph->length = i + breakLength - start;
        paragraph->breakLength = breakLength;
        start = paragraph->end();
        result.push_back(std::move(paragraph));
        if (start >= atLeastTo)
            break;
    }
    return result;
}

// With paragraphs starting at 0, 4 and 9, index 4 gives 1 and index 20 gives 2, the last. An empty
// list also gives 0, so callers must check for that before indexing.
size_t LayoutManager::paragraphIndexForCharacter(qsizetype charIndex) const
{
    if (m_paragraphs.empty())
        return 0;
    // The last paragraph starting at or before charIndex.
    const auto after = std::upper_bound(m_paragraphs.begin(), m_paragraphs.end(), charIndex,
        [](qsizetype index, const std::unique_ptr<LayoutParagraph>& paragraph) { return index < paragraph->start; });
    return after == m_paragraphs.begin() ? 0 : size_t(after - m_paragraphs.begin() - 1);
}

// Lowers the count of placed paragraphs, never raises it: with 5 placed, 2 gives 2 and 7 leaves 5.
// It does not mark paragraphs for layout; callers do that themselves where it is needed.
void LayoutManager::invalidatePlacementFrom(size_t paragraphIndex)
{
    m_placedCount = std::min(m_placedCount, paragraphIndex);
    if (m_usedRectThrough.size() > m_placedCount)
        m_usedRectThrough.resize(m_placedCount);
    m_extraLineValid = false;
    // Last, so that a view asking for layout in reply finds the state above already reset.
    tellTextViewsLayoutIsInvalid();
}

void LayoutManager::tellTextViewsAboutEdit(unsigned editMask, TextRange newCharRange, qsizetype delta)
{
    // Copy: a view may leave its container while it is told.
    const auto containers = m_textContainers;
    for (const auto& container : containers) {
        if (TextContainerView* view = container->textView())
            view->textStorageDidProcessEditing(*this, editMask, newCharRange, delta);
    }
}

void LayoutManager::tellTextViewsLayoutIsInvalid()
{
    // A copy, so the loop stays valid and the containers stay alive if a view changes the list
    // when told.
    const auto containers = m_textContainers;
    for (const auto& container : containers) {
        if (TextContainerView* view = container->textView())
            view->layoutDidInvalidate(*this);
    }
}

// Qt's font handling needs a QGuiApplication, so a plain QCoreApplication is not enough.
bool LayoutManager::canLayOut() const
{
    return !m_textContainers.empty() && m_textStorage
        && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Lays out lazily: it resumes after the last placed paragraph and stops at the requested one. Tops
// are running sums, so heights 20, 30 and 10 give tops 0, 20 and 50. Returns false, changing
// nothing, when layout is not possible.
bool LayoutManager::ensurePlacedThrough(size_t paragraphIndex)
{
    if (!canLayOut())
        return false;
    // Caps oversized requests such as SIZE_MAX, and avoids the unsigned wraparound of size() - 1
    // on an empty list.
    const size_t target = std::min(paragraphIndex, m_paragraphs.empty() ? size_t(0) : m_paragraphs.size() - 1);
    double y = 0;
    if (m_placedCount > 0) {
        const LayoutParagraph& previous = *m_paragraphs[m_placedCount - 1];
        y = previous.top + previous.height;
    }
    for (size_t i = m_placedCount; i < m_paragraphs.size() && i <= target; ++i) {
        LayoutParagraph& paragraph = *m_paragraphs[i];
        // A paragraph that became the first, or stopped being it, through an edit before it is
        // laid out again even if its own text did not change.
        if (paragraph.needsLayout || paragraph.laidOutAsFirst != (i == 0))
            layOutParagraph(paragraph, i == 0);
        paragraph.top = y;
        y += paragraph.height;
        m_placedCount = i + 1;
    }
    // The extra line needs every paragraph placed. Empty text meets this too, as 0 equals 0.
    if (m_placedCount == m_paragraphs.size() && !m_extraLineValid)
        updateExtraLineFragment();
    return true;
}

void LayoutManager::ensureLayoutForCharacterRange(TextRange range)
{
    if (m_paragraphs.empty()) {
        // Without paragraphs there may still be an extra line to set up, so placement runs anyway.
        ensurePlacedThrough(0);
        return;
    }
    ensurePlacedThrough(paragraphIndexForCharacter(std::max(range.location, range.end() - 1)));
}

void LayoutManager::ensureLayoutForTextContainer(const TextContainer& container)
{
    // Only the first container holds text, so for others there is nothing to do.
    if (!m_textContainers.empty() && m_textContainers.front().get() == &container)
        ensurePlacedThrough(SIZE_MAX);
}

} // namespace platform
