// Attributed text ends: ensuring a final line feed and trimming characters of a set from both ends.
#include "core/entities/Editor/QMAttributedStringEnds.h"

#include "core/entities/Editor/Styles/QMTextAttributes.h"

#include <QTextBoundaryFinder>

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextRange;

namespace {

// The first scalar of `string` at `index` and its length in UTF-16 units.
std::pair<char32_t, qsizetype> endsScalarAt(const QString& string, qsizetype index)
{
    const QChar first = string.at(index);
    // The bounds test comes before the look at the next unit, so a high surrogate at the very end
    // is returned alone with length 1. Callers must pass an index inside the string.
    if (first.isHighSurrogate() && index + 1 < string.size() && string.at(index + 1).isLowSurrogate())
        return { QChar::surrogateToUcs4(first, string.at(index + 1)), 2 };
    return { first.unicode(), 1 };
}

// Mirror of endsScalarAt() for walking backwards: end is exclusive and must be at least 1. With
// "a" followed by a surrogate pair, end 3 yields the pair and size 2, leaving end at 1.
std::pair<char32_t, qsizetype> endsScalarBefore(const QString& string, qsizetype end)
{
    const QChar last = string.at(end - 1);
    if (last.isLowSurrogate() && end >= 2 && string.at(end - 2).isHighSurrogate())
        return { QChar::surrogateToUcs4(string.at(end - 2), last), 2 };
    return { last.unicode(), 1 };
}

} // namespace

// Returns the same pointer when nothing has to be added, otherwise a new text; the input is never
// changed. Null counts as empty and yields a text holding just "\n".
std::shared_ptr<const AttributedString> qm_stringByEnsuringLastCharacterIsNewline(
    const std::shared_ptr<const AttributedString>& text)
{
    const QString& string = text ? text->string() : QString();
    if (!string.isEmpty()) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
        finder.toEnd();
        const qsizetype lastStart = finder.toPreviousBoundary();
        // Compares the whole last grapheme. "\r\n" forms a single one, so a text ending in it does
        // not match and gets another "\n".
        if (lastStart >= 0 && string.mid(lastStart) == QStringLiteral("\n"))
            return text;
    }
    auto copy = std::make_shared<MutableAttributedString>(text ? *text : AttributedString());
    qm_appendString(*copy, QStringLiteral("\n"), {});
    return copy;
}

// Finds each end first and deletes at most once per side. An empty characterSet function leaves
// the text alone.
void qm_trimCharactersInSet(MutableAttributedString& text, const QMCharacterSet& characterSet)
{
    if (!characterSet)
        return;
    qsizetype start = 0;
    while (start < text.length()) {
        const auto [scalar, size] = endsScalarAt(text.string(), start);
        if (!characterSet(scalar))
            break;
        start += size;
    }
    if (start > 0)
        text.deleteCharacters(TextRange(0, start));
    // Measured after the front deletion, as the earlier length would be too large. With spaces in
    // the set, "  ab " loses 2 units, then end goes from 3 to 2. If everything matched, the length
    // is 0 and the second loop does not run.
    qsizetype end = text.length();
    while (end > 0) {
        const auto [scalar, size] = endsScalarBefore(text.string(), end);
        if (!characterSet(scalar))
            break;
        end -= size;
    }
    if (end < text.length())
        text.deleteCharacters(TextRange(end, text.length() - end));
}

AttributedString qm_attributedStringByTrimmingCharacterSet(
    const AttributedString& text, const QMCharacterSet& characterSet)
{
    MutableAttributedString copy(text);
    qm_trimCharactersInSet(copy, characterSet);
    return AttributedString(copy);
}
