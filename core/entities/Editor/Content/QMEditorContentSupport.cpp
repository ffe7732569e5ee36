// Character-level rules of editor text: separator characters, line separators and line text, header
// markers, and platform boundaries.
#include "core/entities/Editor/Content/QMEditorContentSupport.h"

#include "core/foundation/Text/QMLineBreaks.h"

#include <algorithm>

using platform::TextRange;

namespace {

// Finds separators, line text and header markers by looking at characters alone, with two separate
// sets of rules. The editor rules treat a newline, form feed or U+FFFC as a separator and widen it
// to a whole placeholder where one covers the position. The platform rules run through
// boundaries(), which takes the terminator test as a parameter, so lines and paragraphs share one
// search, and enumerate() repeats that search for each unit it visits. Ranges are cut to the
// string first, because the searches index characters directly. The only changing state is a
// per-thread chain of counters that boundaries() feeds.
TextRange clipped(const QString& string, TextRange range)
{
    const qsizetype length = string.size();
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, length);
    const qsizetype count = range.length <= 0 ? 0 : std::min(range.length, length - start);
    return TextRange(start, count);
}

using TerminatorTest = bool (*)(char16_t);

// getLineStart:end:contentsEnd: semantics for either terminator set; a
// "\r\n" pair is one terminator.
QMEditorContentSupport::Boundaries boundaries(const QString& string, TextRange range, TerminatorTest isTerminator)
{
    const TextRange r = clipped(string, range);
    const qsizetype length = string.size();
    QMEditorContentSupport::Boundaries result;
    QMEditorContentSupport::BoundaryCount::noteFound();

    qsizetype startProbe = r.location;
    // The "\n" of a "\r\n" belongs to the line the "\r" ends.
    if (startProbe > 0 && startProbe < length && string.at(startProbe) == u'\n' && string.at(startProbe - 1) == u'\r')
        --startProbe;
    qsizetype start = startProbe;
    while (start > 0 && !isTerminator(string.at(start - 1).unicode()))
        --start;
    result.start = start;

    // Looks for the end from the range's last character, not from the position after it, so a
    // range that ends with a terminator stays on its own line: "a\nb" with {0, 2} starts the
    // search at 1 and gets end 2.
    qsizetype q = std::max(startProbe, r.length > 0 ? r.end() - 1 : r.location);
    while (q < length && !isTerminator(string.at(q).unicode()))
        ++q;
    if (q >= length) {
        // The last unit has no terminator, so both ends meet. Just after a final terminator the
        // unit is empty: "a\n" at 2 gives 2 for all three values.
        result.end = result.contentsEnd = length;
    } else if (string.at(q) == u'\r' && q + 1 < length && string.at(q + 1) == u'\n') {
        result.contentsEnd = q;
        result.end = q + 2;
    } else if (string.at(q) == u'\n' && q > startProbe && string.at(q - 1) == u'\r') {
        // The search began on the "\n" of a pair, already past its "\r", so the contents end one
        // earlier. In "ab\r\ncd", position 3 gives start 0, contentsEnd 2 and end 4, the same as
        // position 2.
        result.contentsEnd = q - 1;
        result.end = q + 1;
    } else {
        result.contentsEnd = q;
        result.end = q + 1;
    }
    return result;
}

// Each unit is found when the walk reaches it, so a walk that stops early
// reads only the units it visited.
void enumerate(const QString& string, TextRange range, bool reverse, TerminatorTest isTerminator,
    const QMEditorContentSupport::BoundaryVisitor& block)
{
    if (!block)
        return;
    const TextRange r = clipped(string, range);
    // A caret gets no callback at all, even inside a line.
    if (r.length == 0)
        return;
    bool stop = false;
    // Cuts each unit to the requested range, so the first and last may be partial. The clamp keeps
    // the contents from turning negative when the range begins inside a terminator: "ab\r\ncd"
    // with {3, 3} first reports contents {3, 0} and enclosing {3, 1}.
    auto visit = [&](const QMEditorContentSupport::Boundaries& b) {
        const qsizetype start = std::max(b.start, r.location);
        const qsizetype end = std::min(b.end, r.end());
        const qsizetype contentsEnd = std::clamp(b.contentsEnd, start, end);
        block(TextRange(start, contentsEnd - start), TextRange(start, end - start), stop);
    };
    if (reverse) {
        // From the unit holding the range's last character back to the one
        // holding its first; each unit ends where the next one starts.
        qsizetype position = r.end() - 1;
        while (!stop) {
            const auto b = boundaries(string, TextRange(position, 0), isTerminator);
            visit(b);
            if (b.start <= r.location)
                break;
            // Steps onto the last character of the unit before, usually its terminator. The check
            // above ensures b.start is greater than 0 here. "a\nb\n" is read at 3, then at 1.
            position = b.start - 1;
        }
        return;
    }
    qsizetype position = r.location;
    while (position < r.end() && !stop) {
        const auto b = boundaries(string, TextRange(position, 0), isTerminator);
        visit(b);
        // The walk must advance on each turn, or it would repeat the same unit.
        if (b.end <= position)
            break;
        position = b.end;
    }
}

} // namespace

namespace {

// Innermost live count on this thread; the others hang from it through m_outer.
thread_local QMEditorContentSupport::BoundaryCount* currentBoundaryCount = nullptr;

} // namespace

QMEditorContentSupport::BoundaryCount::BoundaryCount()
    : m_outer(currentBoundaryCount)
{
    currentBoundaryCount = this;
}

QMEditorContentSupport::BoundaryCount::~BoundaryCount()
{
    // Restores the enclosing count, so counts must be destroyed in reverse order of creation and
    // on the thread that made them.
    currentBoundaryCount = m_outer;
}

void QMEditorContentSupport::BoundaryCount::noteFound()
{
    // Adds to the whole chain, so an outer count includes what was found while an inner one lived.
    for (BoundaryCount* count = currentBoundaryCount; count; count = count->m_outer)
        ++count->m_found;
}

const QString& QMEditorContentSupport::editorContentSeparatorCharacters()
{
    static const QString separators = QString::fromUtf16(u"\n\f\uFFFC");
    return separators;
}

bool QMEditorContentSupport::isEditorContentSeparator(char16_t character)
{
    // Must list the same characters as editorContentSeparatorCharacters(). A carriage return is
    // absent, so "a\rb" is one line here but two for lineBoundaries().
    return character == u'\n' || character == u'\f' || character == QMEditorObjectReplacementCharacter;
}

bool QMEditorContentSupport::isSeparatorCharacterAtLocation(const QString& string, qsizetype location)
{
    return location >= 0 && location < string.size() && isEditorContentSeparator(string.at(location).unicode());
}

TextRange QMEditorContentSupport::rangeOfFirstSeparatorInRange(const QString& string, TextRange range)
{
    const TextRange r = clipped(string, range);
    for (qsizetype i = r.location; i < r.end(); ++i) {
        if (isEditorContentSeparator(string.at(i).unicode()))
            return TextRange(i, 1);
    }
    return TextRange::notFound();
}

TextRange QMEditorContentSupport::rangeOfLineSeparatorAtLocation(
    const QString& string, qsizetype location, bool* isMoment)
{
    // Cleared before the early return, so the caller's flag is set on every path.
    if (isMoment)
        *isMoment = false;
    const qsizetype length = string.size();
    if (location < 0 || location >= length)
        return TextRange::notFound();
    const qsizetype placeholderLength = QMEditorMomentPlaceholderString.size();
    for (qsizetype i = 0; i < placeholderLength; ++i) {
        const qsizetype start = location - i;
        if (start >= 0 && start + placeholderLength <= length
            && QStringView(string).mid(start, placeholderLength) == QMEditorMomentPlaceholderString) {
            if (isMoment)
                *isMoment = true;
            return TextRange(start, placeholderLength);
        }
    }
    if (isEditorContentSeparator(string.at(location).unicode()))
        return TextRange(location, 1);
    return TextRange::notFound();
}

bool QMEditorContentSupport::contentBreakIsAtLocation(const QString& string, qsizetype location)
{
    bool isMoment = false;
    const TextRange separator = rangeOfLineSeparatorAtLocation(string, location, &isMoment);
    if (separator.isNotFound())
        return false;
    if (location == 0 || isMoment)
        return true;
    if (location < string.size()) {
        // Location is at least 1 here, so the pair starts inside the string. In "a\n\nb", location
        // 2 reads "\n\n" and is a break, while location 1 reads "a\n" and is not.
        const QStringView pair = QStringView(string).mid(location - 1, 2);
        return pair == u"\n\n" || pair == u"\f\n";
    }
    return false;
}

TextRange QMEditorContentSupport::editorContentLineTextRangeForRange(const QString& string, TextRange range)
{
    if (range.isNotFound())
        return TextRange::notFound();
    const qsizetype length = string.size();
    if (length == 0)
        return TextRange(0, 0);
    qsizetype location = std::max<qsizetype>(range.location, 0);
    qsizetype count = std::max<qsizetype>(range.length, 0);
    if (location >= length) {
        location = length;
        count = 0;
    } else if (count > length - location) {
        count = length - location;
    }

    const TextRange separatorAtLocation = rangeOfLineSeparatorAtLocation(string, location);
    const qsizetype s = separatorAtLocation.isNotFound() ? location : separatorAtLocation.location;

    // The separators searched for are single BMP units that are never part
    // of a surrogate pair, so these walks never split a character.
    qsizetype start = 0;
    for (qsizetype q = s - 1; q >= 0; --q) {
        if (isEditorContentSeparator(string.at(q).unicode())) {
            start = q > 0 ? q + 1 : rangeOfLineSeparatorAtLocation(string, 0).length;
            break;
        }
    }

    // Uses the last character touched, so a selection that includes its line's newline does not
    // run on: "ab\ncd" with {0, 3} gives {0, 2}.
    const qsizetype e = count > 0 ? location + count - 1 : location;
    qsizetype end = length;
    for (qsizetype q = e; q < length; ++q) {
        if (isEditorContentSeparator(string.at(q).unicode())) {
            end = rangeOfLineSeparatorAtLocation(string, q).location;
            break;
        }
    }
    if (end < start)
        return TextRange(start, 0);
    return TextRange(start, end - start);
}

TextRange QMEditorContentSupport::rangeOfHeaderMarkdownForLineRange(
    const QString& string, TextRange lineRange, bool includeEndSpaceSeparator)
{
    TextRange r = clipped(string, lineRange);
    if (r.length == 0)
        return TextRange(r.location, 0);
    if (string.at(r.location) == u'>') {
        qsizetype skipped = 1;
        // The space after ">" is skipped only when the string has another character behind it.
        if (r.location + 2 < string.size() && string.at(r.location + 1) == u' ')
            skipped = 2;
        // Keeps the remainder inside the line range, so its length cannot go below 0.
        skipped = std::min(skipped, r.length);
        r = TextRange(r.location + skipped, r.length - skipped);
        if (r.length == 0)
            return TextRange(r.location, 0);
    }
    for (qsizetype q = r.location; q < r.end(); ++q) {
        const QChar c = string.at(q);
        if (c == u'#')
            continue;
        // For "> # Title" the remainder starts at 2 and the space is at 3, giving {2, 1}, or {2,
        // 2} with the space included.
        if (c == u' ')
            return TextRange(r.location, (includeEndSpaceSeparator ? q + 1 : q) - r.location);
        return TextRange(r.location, 0);
    }
    // Reached only when "#" fills the remainder. A trailing separator prevents that: "###" with
    // {0, 3} is all marker, but "###\n" with {0, 4} gives {0, 0}.
    return r;
}

QMEditorContentSupport::Boundaries QMEditorContentSupport::lineBoundaries(const QString& string, TextRange range)
{
    return boundaries(string, range, qm_isLineBreak);
}

QMEditorContentSupport::Boundaries QMEditorContentSupport::paragraphBoundaries(const QString& string, TextRange range)
{
    return boundaries(string, range, qm_isParagraphBreak);
}

TextRange QMEditorContentSupport::lineRangeForRange(const QString& string, TextRange range)
{
    const auto b = lineBoundaries(string, range);
    // Includes the terminator; callers that want the text alone need contentsEnd from
    // lineBoundaries().
    return TextRange(b.start, b.end - b.start);
}

TextRange QMEditorContentSupport::paragraphRangeForRange(const QString& string, TextRange range)
{
    const auto b = paragraphBoundaries(string, range);
    return TextRange(b.start, b.end - b.start);
}

void QMEditorContentSupport::enumerateLines(
    const QString& string, TextRange range, bool reverse, const BoundaryVisitor& block)
{
    enumerate(string, range, reverse, qm_isLineBreak, block);
}

void QMEditorContentSupport::enumerateParagraphs(
    const QString& string, TextRange range, bool reverse, const BoundaryVisitor& block)
{
    enumerate(string, range, reverse, qm_isParagraphBreak, block);
}
