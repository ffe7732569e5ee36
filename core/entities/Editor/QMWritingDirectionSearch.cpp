// Finding the writing direction of editor text from the paragraph's first letter-like character,
// else the last before it.
#include "core/entities/Editor/QMWritingDirectionSearch.h"

#include "core/model/Store/QMWritingDirection.h"

#include <QChar>

namespace {

// The platform's newline set: LF, VT, FF, CR, NEL, LS and PS.
bool isDirectionSearchNewline(char16_t c)
{
    return (c >= u'\n' && c <= u'\r') || c == u'\u0085' || c == u'\u2028' || c == u'\u2029';
}

// The scalar at `index` (a lone surrogate stands for itself) and its length.
char32_t scalarAt(const QString& string, qsizetype index, qsizetype* length)
{
    const QChar c = string.at(index);
    if (c.isHighSurrogate() && index + 1 < string.size() && string.at(index + 1).isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(c, string.at(index + 1));
    }
    *length = 1;
    return c.unicode();
}

} // namespace

bool qm_isLetterLikeCharacter(char32_t character)
{
    // Line feed and tab are control characters, which the category switch would accept, so they
    // are ruled out first. The bound keeps the narrowing cast from turning U+1000A into a line
    // feed.
    if (character <= 0xFFFF && isDirectionSearchNewline(char16_t(character)))
        return false;
    if (character == u'\t')
        return false;
    switch (QChar::category(character)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return false;
    // Besides letters this takes in combining marks, letter numbers such as Roman numerals, and
    // format characters.
    default:
        return true;
    }
}

// The length of `positions` does not limit the search: the forward pass runs to the end of the
// paragraph even when the range ends sooner. The length matters only when no letter-like character
// is found.
platform::TextRange qm_strongCharacterRange(platform::TextRange positions, const QString& string)
{
    const qsizetype lower = positions.location;
    const qsizetype end = string.size();
    Q_ASSERT_X(lower >= 0 && lower <= end, "qm_strongCharacterRange", "lower position beyond the text");

    qsizetype paragraphEnd = end;
    for (qsizetype i = lower; i < end; ++i) {
        // A newline at `lower` itself makes the paragraph part empty, and the search goes straight
        // to the text before it.
        if (isDirectionSearchNewline(string.at(i).unicode())) {
            paragraphEnd = i;
            break;
        }
    }

    for (qsizetype i = lower; i < paragraphEnd;) {
        qsizetype length = 1;
        if (qm_isLetterLikeCharacter(scalarAt(string, i, &length)))
            return platform::TextRange(i, length);
        i += length;
    }

    // This pass crosses newlines. In "ab\n\n" with lower 3 it skips the line feed at 2 and returns
    // (1, 1), the "b", so an empty line follows the text above.
    for (qsizetype i = lower; i > 0;) {
        qsizetype start = i - 1;
        // Steps over a surrogate pair as a whole, so that scalarAt sees the full character and not
        // its low half.
        if (string.at(start).isLowSurrogate() && start > 0 && string.at(start - 1).isHighSurrogate())
            --start;
        qsizetype length = 1;
        if (qm_isLetterLikeCharacter(scalarAt(string, start, &length)))
            return platform::TextRange(start, length);
        i = start;
    }

    if (positions.length == 0)
        return platform::TextRange(lower, end - lower);
    return positions;
}

int qm_writingDirectionForCharacterRange(const QString& string, platform::TextRange range)
{
    // Also keeps the precondition of qm_strongCharacterRange. A location equal to the size is
    // allowed, as for a caret at the end of the text.
    if (string.isEmpty() || range.isNotFound() || range.location < 0 || range.location > string.size())
        return QMWritingDirection::Natural;
    // With 5 units of text, the range (3, 10) is cut to (3, 2).
    const qsizetype upper = std::min<qsizetype>(range.end(), string.size());
    const platform::TextRange found
        = qm_strongCharacterRange(platform::TextRange(range.location, upper - range.location), string);
    return QMWritingDirection::firstStrongDirection(string.mid(found.location, found.length));
}
