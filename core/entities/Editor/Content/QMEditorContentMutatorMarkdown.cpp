// The markdown editor's commands of the content mutator: bold and italic markers, links and
// indentation by tabs.
#include "core/entities/Editor/Content/QMEditorContentMutator.h"

// The markdown editor's commands: bold and italic markers, links and
// indentation by tabs.

#include "core/entities/Editor/Embedded/QMURLUtilities.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Content/QMEditorContentSupport.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"

#include "platform/foundation/Archives/VariantNumbers.h"

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextRange;

namespace {

// Tells whether an attribute counts as set, by the rule addAttributes() uses: null and false
// numbers mean absent. A value of another type, such as a URL or a string, counts as on whatever
// it holds.
bool markdownMutatorValueIsOn(const QVariant& value)
{
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr)
        return false;
    if (value.typeId() == QMetaType::Bool || platform::variantHoldsNumber(value))
        return value.toBool();
    return true;
}

// The text ranges of the lines `range` touches, first to last; a caret at
// the end of the text touches the last line.
QList<TextRange> markdownMutatorLines(const QMEditorContentAnalyzer& analyzer, TextRange range)
{
    // The ranges are positions in the text as it is now. Callers that edit line by line must shift
    // the later ones themselves.
    QList<TextRange> lines;
    analyzer.enumerateLineTextInRange(range, [&](TextRange line) {
        lines.append(line);
        return true;
    });
    // The enumeration can come back empty for a caret, so the caret's line is looked up directly.
    // A non-empty range gets no such fallback.
    if (lines.isEmpty() && range.length == 0) {
        const TextRange line = analyzer.rangeOfLineTextForRange(range);
        if (!line.isNotFound())
            lines.append(line);
    }
    return lines;
}

} // namespace

// A caret in or just behind a bold run only moves; otherwise markers are inserted. A non-empty
// range always gets markers, because adjustSelectionIfAttributePresent() refuses it.
void QMEditorContentMutator::toggleBoldForRange(TextRange range)
{
    if (!adjustSelectionIfAttributePresent(QMTextAttributes::bold(), range))
        applyString(QStringLiteral("**"), range, QStringLiteral("Bold"));
}

void QMEditorContentMutator::toggleItalicForRange(TextRange range)
{
    if (!adjustSelectionIfAttributePresent(QMTextAttributes::italic(), range))
        applyString(QStringLiteral("*"), range, QStringLiteral("Italic"));
}

// Puts `marker` on both sides of the range and selects the text between. With "**", range {0, 7}
// and a header marker ending at 2, start is 2 and length 5: the markers go in at 2 and 9, and {4,
// 5} is selected. An empty range leaves the caret between the two markers.
void QMEditorContentMutator::applyString(const QString& marker, TextRange range, const QString& actionName)
{
    const TextRange clamped = clampedRange(range);
    const QString& string = textStorage().string();
    // Only the line holding the start of the range is checked for a header marker, even when the
    // range spans several lines.
    const TextRange line
        = QMEditorContentSupport::editorContentLineTextRangeForRange(string, TextRange(clamped.location, 0));
    const TextRange header = line.isNotFound()
        ? TextRange::notFound()
        : QMEditorContentSupport::rangeOfHeaderMarkdownForLineRange(string, line, true);
    const qsizetype headerEnd = header.isNotFound() ? 0 : header.end();
    qsizetype start = clamped.location;
    qsizetype length = clamped.length;
    if (headerEnd > clamped.location) {
        // The range starts inside a header marker: the markers go around
        // the title only.
        start = headerEnd;
        // A range lying wholly inside the header marker would give a negative length; it becomes a
        // caret at the start of the title.
        length = std::max<qsizetype>(clamped.length - (headerEnd - clamped.location), 0);
    }
    beginEditing();
    // The two insertions carry no name of their own; the group joins them into one undo step,
    // which endUndoGrouping() names.
    beginUndoGrouping();
    replaceContentInRange(TextRange(start, 0), marker);
    replaceContentInRange(TextRange(start + length + marker.size(), 0), marker);
    safelySelectRange(TextRange(start + marker.size(), length));
    endUndoGrouping(actionName);
    endEditing();
}

// Tests the character after the caret first, then the one before it. For a run {4, 6}, a caret at
// 7 goes to 10, a caret at 4 stays there, and a caret at 10 goes to 9. All three answer true, so
// the toggles add no markers.
bool QMEditorContentMutator::adjustSelectionIfAttributePresent(const QString& key, TextRange range)
{
    if (range.length != 0 || range.isNotFound())
        return false;
    const QMTextStorage& storage = textStorage();
    const qsizetype location = range.location;
    if (location >= 0 && location < storage.length() && markdownMutatorValueIsOn(storage.attribute(key, location))) {
        // The run is measured within the paragraph only, so the caret can't jump into a following
        // paragraph that carries the same attribute.
        const TextRange paragraph = analyzer().editorContentParagraphRangeForRange(TextRange(location, 0));
        TextRange run;
        storage.attribute(key, location, &run, paragraph);
        safelySelectLocation(run.location == location ? location : run.end());
        return true;
    }
    // Testing the character before the caret also covers a caret at the very end of the text,
    // where no character follows.
    if (location > 0 && location - 1 < storage.length()
        && markdownMutatorValueIsOn(storage.attribute(key, location - 1))) {
        safelySelectLocation(location - 1);
        return true;
    }
    return false;
}

bool QMEditorContentMutator::isLinkValidURL(const QString& string)
{
    return componentsFromLink(string).has_value();
}

std::optional<QUrl> QMEditorContentMutator::componentsFromLink(const QString& string)
{
    const QString trimmed = string.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    std::optional<QUrl> url = QMURLUtilities::URLByEscapingString(trimmed);
    if (!url || url->isEmpty())
        return std::nullopt;
    return url;
}

// Without a title the link text itself is inserted and flagged as an automatic link; with one, the
// title is inserted and carries the URL. A link that yields no URL changes nothing.
void QMEditorContentMutator::applyLink(const QString& link, const QString& title, TextRange range)
{
    std::optional<QUrl> url = componentsFromLink(link);
    if (!url)
        return;
    if (url->scheme().isEmpty())
        url->setScheme(QStringLiteral("http"));
    const TextRange clamped = clampedRange(range);
    const AttributedString old = textStorage().attributedSubstring(clamped);
    const AttributedString linked = title.isEmpty()
        ? AttributedString(link, { { QMTextAttributes::autoLinkURL(), true } })
        : AttributedString(title, { { QMTextAttributes::linkURL(), *url } });
    // Compared before the line style and the trailing space are added, so applying a link equal to
    // the text already there doesn't add another space.
    if (linked == old)
        return;
    MutableAttributedString replacement(attributedStringFixingLineStyleIn(linked, clamped));
    // The space has no link attribute, so the link run ends before it.
    replacement.append(AttributedString(QStringLiteral(" ")));
    beginEditing();
    replaceContentInRange(clamped, replacement, QStringLiteral("Link"));
    // The caret goes after the link and its space, as after typing them:
    // the view would put it at the end of all the edit restyled, which
    // reaches past them to the blank lines after a list.
    safelySelectRange(TextRange(clamped.location + replacement.length(), 0));
    endEditing();
}

void QMEditorContentMutator::removeLinkFromRange(TextRange range)
{
    removeAttribute(QMTextAttributes::linkURL(), range, QStringLiteral("Remove Link"));
}

void QMEditorContentMutator::increaseIndentForRange(TextRange range)
{
    // The outer bracket holds the selection back until every line has its tab, and makes the
    // insertions one edit.
    beginEditing();
    safelySelectRange(insertStringAtStartOfEachLineForRange(QStringLiteral("\t"), range));
    endEditing();
}

void QMEditorContentMutator::decreaseIndentForRange(TextRange range)
{
    beginEditing();
    TextRange adjusted = removeStringAtStartOfEachLineForRange(QStringLiteral("\t"), range);
    // "- " is tried only when no line lost a tab. The text is then unchanged, so the original
    // `range` still fits.
    if (adjusted.isNotFound())
        adjusted = removeStringAtStartOfEachLineForRange(QStringLiteral("- "), range);
    if (!adjusted.isNotFound())
        safelySelectRange(adjusted);
    endEditing();
}

// For "abc\ndef", a tab and range {1, 5}: the first tab goes in at 0 and moves the range to {2,
// 5}; the second goes in at 5, inside the range, and makes it {2, 6}.
TextRange QMEditorContentMutator::insertStringAtStartOfEachLineForRange(const QString& string, TextRange range)
{
    TextRange adjusted = range;
    const qsizetype added = string.size();
    const QList<TextRange> lines = markdownMutatorLines(analyzer(), clampedRange(range));
    beginEditing();
    // Each insertion shifts the lines after it.
    qsizetype shift = 0;
    for (const TextRange& line : lines) {
        const qsizetype position = line.location + shift;
        if (position <= adjusted.location)
            adjusted.location += added;
        else if (position < adjusted.end())
            adjusted.length += added;
        // The inserted string takes on the attributes of the character it is placed before; at the
        // end of the text there is none, so it gets no attributes.
        const platform::TextAttributes attributes
            = position < textStorage().length() ? textStorage().attributesAt(position) : platform::TextAttributes();
        replaceContentInRange(TextRange(position, 0), AttributedString(string, attributes));
        shift += added;
    }
    endEditing();
    return adjusted;
}

TextRange QMEditorContentMutator::removeStringAtStartOfEachLineForRange(const QString& string, TextRange range)
{
    TextRange adjusted = range;
    const qsizetype removedLength = string.size();
    bool removedAny = false;
    const QList<TextRange> lines = markdownMutatorLines(analyzer(), clampedRange(range));
    beginEditing();
    qsizetype shift = 0;
    for (const TextRange& original : lines) {
        // The line ranges predate the removals. In "\ta\n\tb" the second line starts at 3, but at
        // 2 once the first tab is gone.
        const TextRange line(original.location - shift, original.length);
        const qsizetype found = QStringView(textStorage().string()).mid(line.location, line.length).indexOf(string);
        if (found < 0)
            continue;
        const qsizetype position = line.location + found;
        if (position < adjusted.location)
            adjusted.location -= removedLength;
        else if (position + removedLength < adjusted.end())
            adjusted.length -= removedLength;
        replaceContentInRange(TextRange(position, removedLength), AttributedString());
        shift += removedLength;
        removedAny = true;
    }
    endEditing();
    // Not found tells the caller that no line contained the string, which decreaseIndentForRange()
    // relies on for its second attempt.
    return removedAny ? adjusted : TextRange::notFound();
}

bool QMEditorContentMutator::removeStringIfPresent(const QString& string, qsizetype location)
{
    const QString& text = textStorage().string();
    if (location < 0 || location >= text.size() || string.isEmpty())
        return false;
    if (!QStringView(text).mid(location).startsWith(string))
        return false;
    const TextRange removed(location, string.size());
    beginEditing();
    // Read before the replacement, since the arithmetic below works in positions of the old text.
    // A queued selection takes precedence over the one in the view.
    TextRange selection = selectedRange();
    replaceContentInRange(removed, QString());
    // The selection loses the removed characters before it and inside it.
    const qsizetype before = std::max<qsizetype>(0, std::min(removed.end(), selection.location) - removed.location);
    // Removing {2, 3} with {4, 5} selected: two removed characters lie before the selection and
    // one inside it, giving {2, 4}.
    const qsizetype inside = removed.intersection(selection).length;
    selection.location -= before;
    selection.length -= inside;
    safelySelectRange(selection);
    endEditing();
    return true;
}
