// Further content-analyzer queries: new-entry caret place, line styles by identifier, groupable
// contents, mustache-mode visible text and guarded ranges.
#include "core/entities/Editor/Content/QMContentAnalyzerExtensions.h"

#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include "platform/text/TextAttributeObject.h"

#include <algorithm>

using platform::AttributedString;
using platform::EnumerationOptions;

namespace qm_content_analyzer {

// Answers questions about the analyzer's text, either by walking the runs of an attribute or by
// scanning the plain string. Nothing is kept between calls: a query fetches the text anew and
// deals with a missing one before reading from it. The query for content before a break is built
// from several analyzer lookups, and the guarded search tests the neighbours of a match through
// the literal comparison that is also offered on its own.
Range cursorPlacementForNewEntry(const QMEditorContentAnalyzer& analyzer)
{
    const AttributedString* text = analyzer.attrString();
    if (!text)
        return Range::notFound();
    Range found = Range::notFound();
    text->enumerateAttribute(QMTextAttributes::cursorPlacement(), Range(0, text->length()), EnumerationOptions::Forward,
        [&](const QVariant& value, Range run, bool& stop) {
            // The walk also reports stretches without the attribute, as an invalid value.
            if (!value.isValid())
                return;
            // The length is zero so that the answer is a caret in front of the run, not a
            // selection of it.
            found = Range(run.location, 0);
            stop = true;
        });
    return found;
}

std::optional<LineStyleMatch> getLineStyle(const QMEditorContentAnalyzer& analyzer, const QString& identifier)
{
    const AttributedString* text = analyzer.attrString();
    if (!text || text->length() == 0)
        return std::nullopt;
    std::optional<LineStyleMatch> found;
    text->enumerateAttribute(QMTextAttributes::lineStyle(), Range(0, text->length()), EnumerationOptions::Forward,
        [&](const QVariant& value, Range run, bool& stop) {
            const auto style = platform::attributeObject<QMTextLineStyle>(value);
            // The style is null where the run has no line style, so it is tested before its
            // identifier is read.
            if (style && style->identifier() == identifier) {
                found = LineStyleMatch { run, style };
                stop = true;
            }
        });
    return found;
}

QList<EmbeddedContentRef> groupableEmbeddedContents(const QMEditorContentAnalyzer& analyzer, Range range)
{
    QList<EmbeddedContentRef> groupable;
    if (!analyzer.attrString())
        return groupable;
    for (const EmbeddedContentRef& content : analyzer.embeddedContentsInRange(range)) {
        if (content && content->containsOnlyGroupableTypes())
            groupable.append(content);
    }
    return groupable;
}

// Works outward from the caret, once forward and once backward, and unites what it finds. In "ab
// cd ef" with the caret at 4, the forward scan stops at the space at 5 and the backward scan at
// the space at 2, which gives location 2 and length 4.
Range rangeOfVisibleTextInMustacheMode(const QMEditorContentAnalyzer& analyzer, Range selectedRange)
{
    const AttributedString* text = analyzer.attrString();
    if (!text)
        return Range::notFound();
    if (selectedRange.length > 0)
        return selectedRange;
    const QString& string = text->string();
    const qsizetype length = string.size();
    const Range whole(0, length);
    // Must come before the scans, which index the string from the caret. A caret equal to the
    // length is still valid and merely skips the forward scan.
    if (selectedRange.isNotFound() || selectedRange.location < 0 || selectedRange.location > length)
        return whole;

    const qsizetype caret = selectedRange.location;
    Range result = selectedRange;
    if (caret < length) {
        qsizetype found = -1;
        for (qsizetype i = caret + 1; i < length && found < 0; ++i) {
            if (string.at(i).isSpace())
                found = i;
        }
        // Without whitespace ahead, the rest of the text is taken: caret 4 in six characters gives
        // location 5 and length 1, which ends at 6.
        result = result.united(found >= 0 ? Range(found, 1) : Range(caret + 1, length - caret - 1));
    }
    if (caret >= 1) {
        qsizetype found = -1;
        for (qsizetype i = caret - 1; i >= 0 && found < 0; --i) {
            if (string.at(i).isSpace())
                found = i;
        }
        result = result.united(found >= 0 ? Range(found, 1) : Range(0, caret));
    }
    // An empty text gets here with both scans skipped; the answer is then the empty range at 0.
    if (result.isNotFound() || result.length < 1)
        return whole;
    return result;
}

EmbeddedContentRef embeddedContentDirectlyBeforeContentBreak(const QMEditorContentAnalyzer& analyzer, qsizetype index)
{
    if (index <= 0 || !analyzer.attrString())
        return nullptr;
    // An index past the last break yields the end of the text, so both lookups can land on the
    // same place and leave an empty stretch between them.
    const qsizetype breakLocation = analyzer.rangeOfContentBreakAtIndex(index).location;
    const qsizetype previousLocation = analyzer.rangeOfContentBreakAtIndex(index - 1).location;
    if (breakLocation < previousLocation)
        return nullptr;
    const EmbeddedContentRef content
        = analyzer.firstEmbeddedContentInRange(Range(previousLocation, breakLocation - previousLocation));
    if (!content)
        return nullptr;
    const Range placeholder = analyzer.rangeOfEmbeddedContent(content);
    // In "abc", line feed, object, line feed, "xyz", the placeholder covers 3 to 6 and the breaks
    // are 0, 3, 6 and 9. Index 2 looks between 3 and 6, finds the object, and its end matches the
    // break at 6.
    return !placeholder.isNotFound() && placeholder.end() == breakLocation ? content : nullptr;
}

bool isStartOfLine(const QMEditorContentAnalyzer& analyzer, qsizetype location)
{
    if (location == 0)
        return true;
    const AttributedString* text = analyzer.attrString();
    // The length itself is allowed, because the character read is the one before the location.
    if (!text || location < 1 || location > text->length())
        return false;
    return text->string().at(location - 1) == u'\n';
}

bool contentExists(const QMEditorContentAnalyzer& analyzer, const QString& text, qsizetype location)
{
    const AttributedString* attrString = analyzer.attrString();
    if (!attrString)
        return false;
    const QString& string = attrString->string();
    // Comparing the remaining length avoids a sum that could overflow. The location must be inside
    // the string, so even an empty text does not match at the very end.
    if (location < 0 || location >= string.size() || string.size() - location < text.size())
        return false;
    return QStringView(string).mid(location, text.size()) == text;
}

Range rangeOfText(const QMEditorContentAnalyzer& analyzer, const QString& text, qsizetype start,
    const QStringList& prefixes, const QStringList& postfixes)
{
    const AttributedString* attrString = analyzer.attrString();
    // An empty search text would match without moving the search forward, so it is refused before
    // the loop.
    if (!attrString || text.isEmpty())
        return Range::notFound();
    const QString& string = attrString->string();
    const qsizetype length = string.size();
    qsizetype from = std::max<qsizetype>(start, 0);
    while (length > 0 && from < length) {
        const qsizetype p = string.indexOf(text, from);
        if (p < 0)
            return Range::notFound();
        const qsizetype n = text.size();
        bool accepted = true;
        // Postfixes are consulted only when the prefix test does not apply, that is at location 0
        // or with no prefixes given. Looking for "x" after a space in "ax x" rejects the match at
        // 1, since "a" precedes it, and accepts the one at 3.
        if (p > 0 && !prefixes.isEmpty()) {
            accepted = std::any_of(prefixes.begin(), prefixes.end(),
                [&](const QString& prefix) { return contentExists(analyzer, prefix, p - prefix.size()); });
        } else if (p + n < length && !postfixes.isEmpty()) {
            accepted = std::any_of(postfixes.begin(), postfixes.end(),
                [&](const QString& postfix) { return contentExists(analyzer, postfix, p + n); });
        }
        if (accepted)
            return Range(p, n);
        // The search resumes behind the rejected match, so occurrences overlapping it are not
        // tried.
        from = p + n;
    }
    return Range::notFound();
}

} // namespace qm_content_analyzer
