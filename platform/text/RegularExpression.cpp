// ICU's C matcher works on the QString's own UTF-16 buffer, so match
// positions are already UTF-16 offsets. The compiled pattern is never
// matched directly: every call clones it, which keeps the shared
// expression free of matching state and safe to use from several threads.

#include "platform/text/RegularExpression.h"

#include <unicode/uregex.h>

#include <memory>

namespace platform {

namespace {

struct RegexCloseDeleter {
    void operator()(URegularExpression* regex) const { uregex_close(regex); }
};
using RegexMatcherPtr = std::unique_ptr<URegularExpression, RegexCloseDeleter>;

// Translates bit by bit, so the values of the class's own options need not equal ICU's.
uint32_t icuRegexFlags(RegularExpression::Options options)
{
    uint32_t flags = 0;
    if (options & RegularExpression::CaseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options & RegularExpression::AllowCommentsAndWhitespace)
        flags |= UREGEX_COMMENTS;
    if (options & RegularExpression::IgnoreMetacharacters)
        flags |= UREGEX_LITERAL;
    if (options & RegularExpression::DotMatchesLineSeparators)
        flags |= UREGEX_DOTALL;
    if (options & RegularExpression::AnchorsMatchLines)
        flags |= UREGEX_MULTILINE;
    if (options & RegularExpression::UseUnixLineSeparators)
        flags |= UREGEX_UNIX_LINES;
    if (options & RegularExpression::UseUnicodeWordBoundaries)
        flags |= UREGEX_UWORD;
    return flags;
}

// A range that is not found or negative becomes the empty range at 0, where a pattern that can
// match empty text may still match.
TextRange clippedSearchRange(TextRange range, qsizetype length)
{
    if (range.isNotFound() || range.location < 0 || range.length < 0)
        return TextRange(0, 0);
    const qsizetype start = std::min(range.location, length);
    // Compares with the room left instead of adding first, so a huge length cannot overflow. For a
    // string of 10, the range (7, 100) has 3 units left and becomes (7, 3).
    const qsizetype end = range.length > length - start ? length : start + range.length;
    return TextRange(start, end - start);
}

// Reads the matcher's current match, adding `base` to turn its positions into offsets in the whole
// string. ICU gives -1 for a group that took no part: (a)|(b) on "b" yields not found for group 1
// and (0, 1) for group 2. The caller must check `status` before using the result.
TextCheckingResult currentRegexMatch(URegularExpression* matcher, qsizetype groups, qsizetype base, UErrorCode& status)
{
    QList<TextRange> ranges;
    ranges.reserve(groups + 1);
    for (int32_t group = 0; group <= groups; ++group) {
        const int64_t start = uregex_start64(matcher, group, &status);
        const int64_t end = uregex_end64(matcher, group, &status);
        if (U_FAILURE(status) || start < 0)
            ranges.append(TextRange::notFound());
        else
            ranges.append(TextRange(base + start, end - start));
    }
    return TextCheckingResult(std::move(ranges));
}

} // namespace

RegularExpression::RegularExpression(const QString& pattern, Options options)
    : m_pattern(pattern)
    , m_options(options)
{
    UParseError parseError {};
    UErrorCode status = U_ZERO_ERROR;
    URegularExpression* compiled = uregex_open(reinterpret_cast<const UChar*>(pattern.utf16()),
        static_cast<int32_t>(pattern.size()), icuRegexFlags(options), &parseError, &status);
    // On failure m_compiled stays null, which is what isValid() tests and what makes
    // enumerateMatches return at once.
    if (U_FAILURE(status)) {
        if (compiled)
            uregex_close(compiled);
        m_error
            = QStringLiteral("%1 at offset %2").arg(QString::fromLatin1(u_errorName(status))).arg(parseError.offset);
        return;
    }
    m_groupCount = uregex_groupCount(compiled, &status);
    m_compiled = compiled;
}

RegularExpression::~RegularExpression()
{
    if (m_compiled)
        uregex_close(m_compiled);
}

// "a.b" becomes "a\.b". '#' and the space are escaped as well, since they have a meaning under
// AllowCommentsAndWhitespace.
QString RegularExpression::escapedPattern(const QString& text)
{
    // \Q...\E cannot hold "\E" itself; backslash-escape every metacharacter.
    static const QString metacharacters = QStringLiteral("\\^$.|?*+()[]{}-/#&~ ");
    QString escaped;
    escaped.reserve(text.size() * 2);
    for (const QChar ch : text) {
        if (metacharacters.contains(ch))
            escaped.append(QLatin1Char('\\'));
        escaped.append(ch);
    }
    return escaped;
}

void RegularExpression::enumerateMatches(
    const QString& string, MatchingOptions options, TextRange range, const MatchVisitor& visitor) const
{
    if (!m_compiled)
        return;
    UErrorCode status = U_ZERO_ERROR;
    RegexMatcherPtr matcher(uregex_clone(m_compiled, &status));
    if (U_FAILURE(status) || !matcher)
        return;
    const TextRange region = clippedSearchRange(range, string.size());
    // ICU keeps look-ahead inside opaque bounds but lets look-behind see
    // before the region's start; so with opaque bounds the matcher is given
    // the text from the region's start on, and positions are shifted back.
    const bool transparent = (options & WithTransparentBounds) != 0;
    // For "foobar" and the range (3, 3), opaque bounds hand over "bar" with region 0 to 3, so
    // (?<=foo) fails and a match at 0 is reported as 3. Transparent bounds hand over the whole
    // string with region 3 to 6, and the look-behind sees "foo".
    const qsizetype base = transparent ? 0 : region.location;
    // ICU keeps a pointer to this text and makes no copy, so the string must stay alive and
    // unchanged until the last visitor call. Setting the text also resets the region, so the
    // region has to be set afterwards.
    uregex_setText(matcher.get(), reinterpret_cast<const UChar*>(string.utf16()) + base,
        static_cast<int32_t>(string.size() - base), &status);
    uregex_setRegion64(matcher.get(), region.location - base, region.end() - base, &status);
    uregex_useTransparentBounds(matcher.get(), transparent, &status);
    uregex_useAnchoringBounds(matcher.get(), (options & WithoutAnchoringBounds) == 0, &status);
    if (U_FAILURE(status))
        return;

    const bool anchored = (options & Anchored) != 0;
    qsizetype expectedStart = region.location;
    bool first = true;
    while (true) {
        bool found = false;
        // The start index -1 means the region's start; an index of 0 or more would discard the
        // region set above.
        if (anchored && first)
            found = uregex_lookingAt64(matcher.get(), -1, &status);
        else
            found = uregex_findNext(matcher.get(), &status);
        first = false;
        if (U_FAILURE(status) || !found)
            return;
        TextCheckingResult match = currentRegexMatch(matcher.get(), m_groupCount, base, status);
        if (U_FAILURE(status))
            return;
        // findNext may jump over text, so a gap ends an anchored walk. With \d on "12a3", '1' and
        // '2' are visited; then '3' is found at 3 where 2 was expected.
        if (anchored) {
            if (match.range().location != expectedStart)
                return;
            expectedStart = match.range().end();
        }
        bool stop = false;
        visitor(match, stop);
        if (stop)
            return;
        // An empty match leaves expectedStart where it is, while ICU's next search moves past that
        // place, so no later match could adjoin. Without anchoring, that forward step is what
        // keeps the loop from repeating an empty match forever.
        if (anchored && match.range().isEmpty())
            return;
    }
}

std::optional<TextCheckingResult> RegularExpression::firstMatch(
    const QString& string, MatchingOptions options, TextRange range) const
{
    std::optional<TextCheckingResult> result;
    // The match is copied out because it lives only for the duration of the visitor call; `stop`
    // spares the search for later ones.
    enumerateMatches(string, options, range, [&](const TextCheckingResult& match, bool& stop) {
        result = match;
        stop = true;
    });
    return result;
}

QList<TextCheckingResult> RegularExpression::matches(
    const QString& string, MatchingOptions options, TextRange range) const
{
    QList<TextCheckingResult> all;
    enumerateMatches(string, options, range, [&](const TextCheckingResult& match, bool&) { all.append(match); });
    return all;
}

qsizetype RegularExpression::numberOfMatches(const QString& string, MatchingOptions options, TextRange range) const
{
    qsizetype count = 0;
    enumerateMatches(string, options, range, [&](const TextCheckingResult&, bool&) { ++count; });
    return count;
}

} // namespace platform
