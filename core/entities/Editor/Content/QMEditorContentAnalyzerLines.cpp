// Lines, editor paragraphs and template navigation of QMEditorContentAnalyzer.

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzerPrivate.h"

#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/foundation/Logging/QMProgrammingError.h"

using platform::AttributedString;
using platform::EnumerationOptions;
using platform::TextRange;
using namespace QMEditorContentAnalyzerDetail;

namespace {

// Finds lines, editor paragraphs and code blocks in the text and walks over them. The line walk is
// the base: the full-line walk wraps its visitor to add the separator and style, and template
// navigation runs on top of that. The paragraph walk rests instead on the insertion-position
// query, which scans outwards from a caret. A placeholder counts as a separator whose object
// character is also a line, so both walks handle it apart from plain text. Methods that read the
// text take a Hold first and keep it until they return, because references to the string are only
// good while the text lives.
void reportMissingHandler()
{
    QMReportProgrammingError(QStringLiteral("Invalid parameter not satisfying: %1").arg(QStringLiteral("handler")));
}

} // namespace

TextRange QMEditorContentAnalyzer::rangeOfLineTextForRange(TextRange range) const
{
    const Hold text = hold();
    return QMEditorContentSupport::editorContentLineTextRangeForRange(text->string(), range);
}

TextRange QMEditorContentAnalyzer::rangeOfPreviousLineTextForRange(TextRange range) const
{
    const Hold text = hold();
    const QString& string = text->string();
    if (range.isNotFound())
        return TextRange::notFound();

    // A placeholder's object character is a line of its own; the line
    // before it is the one before the placeholder.
    bool isMoment = false;
    const TextRange separator
        = QMEditorContentSupport::rangeOfLineSeparatorAtLocation(string, range.location, &isMoment);
    if (isMoment && range.location == separator.location + 1) {
        if (separator.location == 0)
            return TextRange::notFound();
        return rangeOfLineTextForRange(TextRange(separator.location - 1, 0));
    }

    const TextRange line = rangeOfLineTextForRange(range);
    if (line.isNotFound() || line.location == 0)
        return TextRange::notFound();
    // The character just before the line is its predecessor's separator. If a placeholder ends
    // exactly there, its object character is the previous line, not the text in front of the
    // placeholder.
    const TextRange before
        = QMEditorContentSupport::rangeOfLineSeparatorAtLocation(string, line.location - 1, &isMoment);
    if (isMoment && before.end() == line.location)
        return TextRange(before.location + 1, 1);
    // A position on a separator belongs to the line it ends: in "ab\ncd" the line {3,2} asks at 2
    // and gets {0,2}.
    return rangeOfLineTextForRange(TextRange(line.location - 1, 0));
}

TextRange QMEditorContentAnalyzer::rangeOfLineSeparatorAtLocation(qsizetype location, bool* isMoment) const
{
    const Hold text = hold();
    return QMEditorContentSupport::rangeOfLineSeparatorAtLocation(text->string(), location, isMoment);
}

void QMEditorContentAnalyzer::enumerateLineTextInRange(TextRange range, const LineVisitor& block) const
{
    enumerateLineTextInRange(range, false, block);
}

void QMEditorContentAnalyzer::enumerateLineTextInRange(TextRange range, bool inReverse, const LineVisitor& block) const
{
    // Calling an empty std::function would throw std::bad_function_call, so a missing visitor is
    // reported and the walk ends before it starts.
    if (!block) {
        reportMissingHandler();
        return;
    }
    if (range.isNotFound())
        return;
    // Held for the whole walk: a weakly held text must not vanish under it.
    const Hold text = hold();
    const auto length = [&] { return text->length(); };

    qsizetype location = std::max<qsizetype>(range.location, 0);
    qsizetype count = range.length <= 0 ? 1 : range.length;
    // A start at or past the text end leaves the forward walk nothing to visit, while the reverse
    // walk still begins from the last character. The other branch compares with the remaining
    // length instead of adding location and count, so a huge length cannot overflow.
    if (location >= length()) {
        location = length();
        count = 0;
    } else if (count > length() - location) {
        count = length() - location;
    }
    qsizetype end = location + count;

    if (inReverse) {
        TextRange line = rangeOfLineTextForRange(TextRange(std::max<qsizetype>(end - 1, 0), 0));
        while (!line.isNotFound()) {
            if (!block(line))
                return;
            line = rangeOfPreviousLineTextForRange(line);
            // A line's end is the position of its separator, so a line ending exactly at
            // `location` still has its separator in the range and is visited. For "ab\ncd" and the
            // range {2,3} the walk gives {3,2}, then {0,2}.
            if (line.isNotFound() || line.end() < location)
                return;
        }
        return;
    }

    while (location < end) {
        // Fetched anew on every pass, since the visitor may have edited the text; do not use this
        // reference after calling `block`.
        const QString& string = text->string();
        bool isMoment = false;
        TextRange separator = QMEditorContentSupport::rangeOfLineSeparatorAtLocation(string, location, &isMoment);
        // Only a walk that starts inside a placeholder, past its first character, skips this part.
        // Otherwise there is a line of text to report before the separator.
        if (!(isMoment && location > separator.location)) {
            const TextRange line = rangeOfLineTextForRange(TextRange(location, 0));
            separator = line.end() < length()
                ? QMEditorContentSupport::rangeOfLineSeparatorAtLocation(string, line.end(), &isMoment)
                : TextRange::notFound();
            qsizetype next = separator.isNotFound() ? length() : separator.location;
            const qsizetype before = length();
            const bool goOn = block(line);
            // Edits by the visitor are followed through the change in length alone. With "ab\ncd",
            // inserting two characters into the first line moves the separator from 2 to 4 and
            // `end` from 5 to 7, so the walk resumes at 5, the start of "cd". This holds for edits
            // made in front of the separator.
            const qsizetype delta = length() - before;
            next += delta;
            end += delta;
            if (!goOn)
                return;
            if (separator.isNotFound()) {
                // Moving on by at least one position guarantees that the loop ends even when the
                // visitor deletes text and `next` falls behind `location`.
                location = std::max(next, location + 1);
                continue;
            }
            separator.location += delta;
            if (!isMoment) {
                location = std::max(separator.end(), location + 1);
                continue;
            }
        }
        // `separator` is a placeholder: its object character is a line of
        // its own unless the walk starts past it.
        if (location <= separator.location + 1) {
            const qsizetype before = length();
            const bool goOn = block(TextRange(separator.location + 1, 1));
            const qsizetype delta = length() - before;
            end += delta;
            separator.location += delta;
            if (!goOn)
                return;
        }
        location = std::max(separator.end(), location + 1);
    }
}

void QMEditorContentAnalyzer::enumerateFullLineTextInRange(TextRange range, const FullLineVisitor& block) const
{
    enumerateFullLineTextInRange(range, false, block);
}

void QMEditorContentAnalyzer::enumerateFullLineTextInRange(
    TextRange range, bool inReverse, const FullLineVisitor& block) const
{
    if (!block) {
        reportMissingHandler();
        return;
    }
    const Hold text = hold();
    enumerateLineTextInRange(range, inReverse, [&](TextRange line) {
        TextRange full = line;
        if (QMEditorContentSupport::isSeparatorCharacterAtLocation(text->string(), line.end()))
            full.length += 1;
        std::shared_ptr<const QMTextLineStyle> style;
        // Testing the widened range lets an empty line take its style from its own separator
        // character.
        if (full.length > 0)
            style = lineStyleAtLocation(full.location);
        return block(full, style);
    });
}

TextRange QMEditorContentAnalyzer::editorContentParagraphRangeForRange(TextRange range) const
{
    const Hold text = hold();
    // Must stay ahead of the not-found test: an empty text answers {0, 0} even for a not-found
    // range.
    if (text->length() == 0)
        return TextRange(0, 0);
    if (range.isNotFound())
        return TextRange::notFound();
    if (range.length <= 0)
        return paragraphRangeForInsertionPosition(range.location);
    const TextRange r = clip(*text, range);
    if (r.length == 0)
        return paragraphRangeForInsertionPosition(r.location);
    const auto paragraphAt = [&](qsizetype index) {
        const TextRange placeholder = embeddedContentPlaceholderRangeAtLocation(index);
        return placeholder.isNotFound() ? paragraphRangeForInsertionPosition(index) : placeholder;
    };
    // The union also takes in whatever lies between the two paragraphs, blank lines included: in
    // "ab\n\ncd" the range {0,6} joins {0,3} and {4,2} into {0,6}.
    return paragraphAt(r.location).united(paragraphAt(r.end() - 1));
}

TextRange QMEditorContentAnalyzer::paragraphRangeForInsertionPosition(qsizetype position) const
{
    const Hold text = hold();
    const QString& string = text->string();
    const qsizetype length = string.size();
    const qsizetype p = std::clamp<qsizetype>(position, 0, length);
    // A caret in front of a leading embedded content gets an empty paragraph, not the content's
    // placeholder, so this test has to come before the content lookup below.
    if (length == 0 || (p == 0 && embeddedContentAtLocation(0)))
        return TextRange(0, 0);

    const TextRange content = rangeOfEmbeddedContentForInsertionPosition(p);
    if (!content.isNotFound())
        return embeddedContentPlaceholderRangeAtEmbeddedContentLocation(content.location);

    const TextRange line = QMEditorContentSupport::lineRangeForRange(string, TextRange(p, 0));

    // Walks back from the caret's own line, moving `start` to the beginning of each non-empty line
    // until a blank line or a placeholder stops it. When the caret's own line is blank, `start`
    // stays at the caret.
    qsizetype start = p;
    QMEditorContentSupport::enumerateParagraphs(
        string, TextRange(0, line.end()), true, [&](TextRange contents, TextRange enclosing, bool& stop) {
            const TextRange placeholder = embeddedContentPlaceholderRangeAtLocation(enclosing.location);
            if (!placeholder.isNotFound()) {
                if (placeholder.location < p && p < placeholder.end())
                    start = placeholder.location;
                else if (p >= placeholder.end())
                    start = placeholder.end();
                stop = true;
            } else if (contents.length == 0) {
                stop = true;
            } else {
                start = contents.location;
            }
        });

    qsizetype end = p;
    QMEditorContentSupport::enumerateParagraphs(string, TextRange(line.location, length - line.location), false,
        [&](TextRange contents, TextRange enclosing, bool& stop) {
            const TextRange placeholder = enclosing.length > 0
                ? embeddedContentPlaceholderRangeAtLocation(enclosing.end() - 1)
                : TextRange::notFound();
            if (!placeholder.isNotFound()) {
                if (p <= placeholder.location)
                    end = placeholder.location;
                else if (p < placeholder.end())
                    end = placeholder.end();
                stop = true;
            } else if (contents.length == 0) {
                stop = true;
            } else {
                end = enclosing.end();
            }
        });

    if (end < start)
        end = start;
    TextRange result(start, end - start);
    // A caret on a blank line yields the line feed itself, so "ab\n\ncd" at 3 gives {3,1}. At the
    // text end there is no character to take and the range stays empty.
    if (result.length == 0 && start < length && embeddedContentPlaceholderRangeAtLocation(start).isNotFound())
        result.length = 1;
    return result;
}

void QMEditorContentAnalyzer::enumerateEditorParagraphsWithBlock(const ParagraphVisitor& block) const
{
    const Hold text = hold();
    enumerateEditorParagraphsForRange(fullRangeOf(*text), block);
}

void QMEditorContentAnalyzer::enumerateEditorParagraphsForRange(TextRange range, const ParagraphVisitor& block) const
{
    if (!block) {
        reportMissingHandler();
        return;
    }
    if (range.isNotFound())
        return;
    const Hold text = hold();
    qsizetype location = std::max<qsizetype>(range.location, 0);
    // An empty range is stretched by one so that the paragraph at its location is visited; the
    // loop condition keeps this from running past the text.
    qsizetype end = range.end() > text->length() ? text->length() : range.end() + (range.length <= 0 ? 1 : 0);
    while (location < end && location < text->length()) {
        // A placeholder is a paragraph of its own, and the text right after
        // it starts the next one.
        const TextRange placeholder = embeddedContentPlaceholderRangeAtLocation(location);
        const bool isPlaceholder = !placeholder.isNotFound();
        const TextRange paragraph
            = isPlaceholder ? placeholder : editorContentParagraphRangeForRange(TextRange(location, 0));
        const qsizetype before = text->length();
        block(paragraph);
        const qsizetype delta = text->length() - before;
        end += delta;
        qsizetype next = paragraph.end() + delta;
        // Step over the blank line that separates two text paragraphs.
        if (!isPlaceholder && next < text->length() && text->string().at(next) == u'\n'
            && embeddedContentPlaceholderRangeAtLocation(next).isNotFound())
            ++next;
        location = std::max(next, location + 1);
    }
}

TextRange QMEditorContentAnalyzer::nextRangeInTemplateAfterLocation(qsizetype location) const
{
    const Hold text = hold();
    const qsizetype length = text->length();
    if (location < 0 || location >= length)
        return TextRange::notFound();
    TextRange found = TextRange::notFound();
    bool sawHeader = false;
    enumerateFullLineTextInRange(TextRange(location, length - location),
        [&](TextRange full, const std::shared_ptr<const QMTextLineStyle>& style) {
            const qsizetype e = full.end();
            const bool isHeader = style && style->isHeader();
            const bool isListItem = style && style->isListItem();
            // Looks ahead when the caret already sits before this line's separator or the line is
            // a header. A list item whose end the caret has reached is passed over, as it would
            // return the same position. A line followed by a header is passed over too, and this
            // early return leaves `sawHeader` unchanged.
            if (e >= 1 && e < length && (location == e - 1 || isHeader)) {
                const auto next = lineStyleAtLocation(e);
                if (isListItem || (next && next->isHeader()))
                    return true;
            }
            // The caret goes before the line's separator; a last line without
            // one ends at the text end.
            const bool hasSeparator
                = full.length > 0 && QMEditorContentSupport::isSeparatorCharacterAtLocation(text->string(), e - 1);
            const TextRange caret(hasSeparator ? e - 1 : e, 0);
            // For "T\nab\n" with a header first line and plain text after it, a start at 0 sets
            // `sawHeader` on the first line and returns {4,0} on the second.
            if (sawHeader || isListItem) {
                found = caret;
                return false;
            }
            if (isHeader)
                sawHeader = true;
            return true;
        });
    return found;
}

TextRange QMEditorContentAnalyzer::rangeOfCodeBlockAtIndex(qsizetype index) const
{
    const Hold text = hold();
    const qsizetype length = text->length();
    if (index < 0 || index > length)
        return TextRange::notFound();
    TextRange found = TextRange::notFound();
    // Shared by both scans, which grow one range outwards from `index`. `stop` ends just the scan
    // in progress, so an index right after a block still finds it: for a code block {4,6} and
    // index 10 the forward scan adds nothing and the reverse scan supplies {4,6}.
    const auto unite = [&](const QVariant& value, TextRange run, bool& stop) {
        const auto style = lineStyleIn(value);
        if (!style || !style->isCodeBlock()) {
            stop = true;
            return;
        }
        found = found.isNotFound() ? run : found.united(run);
    };
    text->enumerateAttribute(
        QMTextAttributes::lineStyle(), TextRange(index, length - index), EnumerationOptions::Forward, unite);
    text->enumerateAttribute(QMTextAttributes::lineStyle(), TextRange(0, index), EnumerationOptions::Reverse, unite);
    return found;
}
