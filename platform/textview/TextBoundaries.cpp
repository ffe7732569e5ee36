// Character, word and paragraph boundaries around an index, looking only at its paragraph.
#include "platform/textview/TextBoundaries.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace platform::textboundaries {

namespace {

// Answers caret and selection questions by copying out the paragraph around an index and running
// Qt's boundary finder over that copy, so the finder's work depends on the paragraph and not on
// the whole text. Finder positions are relative to the paragraph, and its location is added back
// to each result. Indexes count UTF-16 units and are clamped to the text. The word functions also
// cut off the paragraph's break through paragraphContentEnd() and walk or stop at paragraph edges
// themselves.
qsizetype boundariesClamp(const QString& text, qsizetype index)
{
    return std::clamp<qsizetype>(index, 0, text.size());
}

// A finder over the paragraph `paragraph` of `text` only.
struct ParagraphFinder {
    // Declared before finder because members are initialized in declaration order and the finder
    // is built from this string.
    QString content;
    QTextBoundaryFinder finder;
    ParagraphFinder(const QString& text, TextRange paragraph, QTextBoundaryFinder::BoundaryType type)
        : content(text.mid(paragraph.location, paragraph.length))
        , finder(type, content)
    {
    }
};

} // namespace

// U+2029 is the paragraph separator and U+0085 the next-line control. The line separator U+2028 is
// not included, so text on both sides of it stays one paragraph.
bool isParagraphBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x2029) || c == QChar(0x0085);
}

// The range includes the paragraph's own break, with "\r\n" taken as one. In "ab\r\ncd", index 1
// and index 3 both give location 0, length 4, and index 4 gives location 4, length 2.
TextRange paragraphRange(const QString& text, qsizetype index)
{
    index = boundariesClamp(text, index);
    const qsizetype size = text.size();
    qsizetype start = index;
    // At a "\n" of "\r\n", the paragraph is the one the pair ends.
    if (start < size && text.at(start) == u'\n' && start > 0 && text.at(start - 1) == u'\r')
        --start;
    while (start > 0 && !isParagraphBreak(text.at(start - 1)))
        --start;
    // Scans from index and not from start, so an index that stands on the break stops there at
    // once.
    qsizetype stop = index;
    while (stop < size && !isParagraphBreak(text.at(stop)))
        ++stop;
    if (stop < size) {
        const bool pair = text.at(stop) == u'\r' && stop + 1 < size && text.at(stop + 1) == u'\n';
        stop += pair ? 2 : 1;
    }
    // After a final break the last paragraph is empty: "ab\n" at index 3 gives location 3, length
    // 0.
    if (index == size && start == size)
        return TextRange(size, 0);
    return TextRange(start, stop - start);
}

TextRange paragraphRange(const QString& text, TextRange range)
{
    const TextRange first = paragraphRange(text, range.location);
    if (range.length <= 0)
        return first;
    // Looks at the last unit inside the range, so a range that ends right after a break does not
    // pull in the next paragraph: in "ab\ncd", location 0 with length 3 stays as it is.
    const TextRange last = paragraphRange(text, std::max(range.location, range.end() - 1));
    return TextRange(first.location, std::max(first.end(), last.end()) - first.location);
}

// For a paragraph that is nothing but its break, this is the paragraph's start; callers use that
// to spot an empty one.
qsizetype paragraphContentEnd(const QString& text, TextRange paragraph)
{
    qsizetype end = paragraph.end();
    while (end > paragraph.location && isParagraphBreak(text.at(end - 1)))
        --end;
    return end;
}

qsizetype nextCharacterBoundary(const QString& text, qsizetype index)
{
    index = boundariesClamp(text, index);
    if (index >= text.size())
        return text.size();
    const TextRange paragraph = paragraphRange(text, index);
    // The finder sees the break as well, so "\r\n" is crossed in one step.
    ParagraphFinder f(text, paragraph, QTextBoundaryFinder::Grapheme);
    f.finder.setPosition(int(index - paragraph.location));
    const qsizetype next = f.finder.toNextBoundary();
    return next < 0 ? paragraph.end() : paragraph.location + next;
}

qsizetype previousCharacterBoundary(const QString& text, qsizetype index)
{
    index = boundariesClamp(text, index);
    if (index <= 0)
        return 0;
    // Uses the unit before index, so that at a paragraph's start the step goes back over the
    // previous break. In "ab\ncd", index 3 belongs to the paragraph at 0 this way and the answer
    // is 2.
    const TextRange paragraph = paragraphRange(text, index - 1);
    ParagraphFinder f(text, paragraph, QTextBoundaryFinder::Grapheme);
    f.finder.setPosition(int(index - paragraph.location));
    const qsizetype previous = f.finder.toPreviousBoundary();
    return previous < 0 ? paragraph.location : paragraph.location + previous;
}

// Rounds down to the start of the character holding index. With a surrogate pair at 1 and 2, index
// 2 becomes 1; an index already on a boundary is returned unchanged.
qsizetype snapToCharacterBoundary(const QString& text, qsizetype index)
{
    index = boundariesClamp(text, index);
    if (index == 0 || index == text.size())
        return index;
    const TextRange paragraph = paragraphRange(text, index);
    if (index == paragraph.location)
        return index;
    ParagraphFinder f(text, paragraph, QTextBoundaryFinder::Grapheme);
    f.finder.setPosition(int(index - paragraph.location));
    if (f.finder.isAtBoundary())
        return index;
    const qsizetype previous = f.finder.toPreviousBoundary();
    return previous < 0 ? paragraph.location : paragraph.location + previous;
}

qsizetype nextWordEnd(const QString& text, qsizetype index)
{
    index = boundariesClamp(text, index);
    const qsizetype size = text.size();
    while (index < size) {
        const TextRange paragraph = paragraphRange(text, index);
        const qsizetype contentEnd = paragraphContentEnd(text, paragraph);
        if (index < contentEnd) {
            ParagraphFinder f(
                text, TextRange(paragraph.location, contentEnd - paragraph.location), QTextBoundaryFinder::Word);
            f.finder.setPosition(int(index - paragraph.location));
            for (qsizetype p = f.finder.toNextBoundary(); p >= 0; p = f.finder.toNextBoundary()) {
                // Word boundaries also fall where a word starts, so only those that end one count.
                // In "ab cd" from 2, the boundary at 3 is passed over and 5 is returned.
                if (f.finder.boundaryReasons() & QTextBoundaryFinder::EndOfItem)
                    return paragraph.location + p;
            }
        }
        // No word ends in the rest of this paragraph: look in the next one.
        if (paragraph.end() >= size)
            return size;
        // The end lies beyond index, so each round moves forward and the loop finishes.
        index = paragraph.end();
    }
    return size;
}

// From the end of "ab cd\n", index 6, the empty last paragraph sends the search to the one before;
// it goes on from 5 and finds the word start at 3.
qsizetype previousWordStart(const QString& text, qsizetype index)
{
    index = boundariesClamp(text, index);
    while (index > 0) {
        TextRange paragraph = paragraphRange(text, index);
        if (index == paragraph.location) {
            // At a paragraph's start: go on from the end of the one before.
            paragraph = paragraphRange(text, index - 1);
            index = paragraphContentEnd(text, paragraph);
            // The paragraph before holds only its break. index now stands at its start, so the
            // next round goes one paragraph further back.
            if (index == paragraph.location) {
                if (index == 0)
                    return 0;
                continue;
            }
        }
        const qsizetype contentEnd = paragraphContentEnd(text, paragraph);
        // An index inside the break is pulled back to the content, since the finder's text ends
        // there.
        index = std::min(index, contentEnd);
        ParagraphFinder f(
            text, TextRange(paragraph.location, contentEnd - paragraph.location), QTextBoundaryFinder::Word);
        f.finder.setPosition(int(index - paragraph.location));
        for (qsizetype p = f.finder.toPreviousBoundary(); p >= 0; p = f.finder.toPreviousBoundary()) {
            if (f.finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
                return paragraph.location + p;
        }
        if (paragraph.location == 0)
            return 0;
        // No word starts before index in this paragraph; from its start, the next round takes the
        // paragraph before.
        index = paragraph.location;
    }
    return 0;
}

// Returns the piece between two word boundaries, which may be a space and not a word: in "ab cd",
// index 2 gives location 2, length 1.
TextRange wordRange(const QString& text, qsizetype index)
{
    index = boundariesClamp(text, index);
    const TextRange paragraph = paragraphRange(text, index);
    const qsizetype contentEnd = paragraphContentEnd(text, paragraph);
    if (contentEnd == paragraph.location) // an empty paragraph: its break
        return paragraph;
    // An index at or past the content's end counts as the last character, so index 5 in "ab cd"
    // still gives "cd", location 3, length 2.
    const qsizetype local = std::min(index, contentEnd - 1) - paragraph.location;
    ParagraphFinder f(text, TextRange(paragraph.location, contentEnd - paragraph.location), QTextBoundaryFinder::Word);
    f.finder.setPosition(int(local));
    qsizetype start = local;
    if (!f.finder.isAtBoundary())
        start = std::max<qsizetype>(f.finder.toPreviousBoundary(), 0);
    f.finder.setPosition(int(start));
    qsizetype stop = f.finder.toNextBoundary();
    if (stop < 0)
        stop = contentEnd - paragraph.location;
    return TextRange(paragraph.location + start, stop - start);
}

} // namespace platform::textboundaries
