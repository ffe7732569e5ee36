// The text scanners of embedded-URL definitions, matching leftmost first without overlap like a
// regular-expression find loop.
#include "core/entities/Editor/Embedded/QMEmbeddedURLScanners.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>

#include <iterator>
#include <memory>
#include <optional>
#include <string_view>

namespace {

// The expressions' "\s": the White_Space property, all of it in the BMP.
bool scanIsSpace(QChar c)
{
    return u_isUWhiteSpace(c.unicode());
}

// Whether `literal` (lower-case ASCII) stands at `at`, compared as a
// case-insensitive expression compares single characters: by simple case
// folding, so the Kelvin sign counts as "k".
bool scanHasLiteral(QStringView text, qsizetype at, std::string_view literal)
{
    if (at < 0 || text.size() - at < qsizetype(literal.size()))
        return false;
    for (size_t i = 0; i < literal.size(); ++i) {
        if (u_foldCase(text[at + qsizetype(i)].unicode(), U_FOLD_CASE_DEFAULT) != UChar32(literal[i]))
            return false;
    }
    return true;
}

// The first position at or after a given one where a fixed test holds (the
// text's size or more when none). A query at or after the previous one
// tests no position twice, so an ascending series of queries costs one pass.
class ScanForwardSearch {
public:
    ScanForwardSearch(qsizetype size, std::function<bool(qsizetype)> test)
        : m_size(size)
        , m_test(std::move(test))
    {
    }

    qsizetype next(qsizetype from)
    {
        if (from >= m_from && from <= m_hit)
            return m_hit;
        qsizetype at = from;
        while (at < m_size && !m_test(at))
            ++at;
        m_from = from;
        m_hit = at;
        return at;
    }

private:
    qsizetype m_size;
    std::function<bool(qsizetype)> m_test;
    // Every position from m_from up to m_hit (excluded) fails the test.
    qsizetype m_from = 0;
    qsizetype m_hit = -1;
};

// The walk both scanners share, that of "(?:^|\s)(…)": at each position the
// start-of-text alternative (position 0 only), then the one-whitespace one.
// `matchAt(start)` gives groups 1 and up of a match whose group 1 begins at
// `start`, or nothing; group 1 runs to the end of the match.
template <typename MatchAt> QList<QMEmbeddedURLMatch> scanAfterLeadingSpace(QStringView text, MatchAt matchAt)
{
    QList<QMEmbeddedURLMatch> matches;
    qsizetype position = 0;
    while (position < text.size()) {
        std::optional<QMEmbeddedURLMatch> match;
        if (position == 0)
            match = matchAt(qsizetype(0));
        if (!match && scanIsSpace(text[position]))
            match = matchAt(position + 1);
        if (!match) {
            ++position;
            continue;
        }
        match->groups[0] = platform::TextRange(position, match->groups[1].end() - position);
        position = match->groups[0].end();
        matches.append(*match);
    }
    return matches;
}

constexpr std::string_view scanMomentScheme = "quillmark-moment:/";

// The ")" that closes the link when the "](" at `at` opens a moment URL the
// expression accepts: the scheme, then a run without whitespace or
// parentheses that holds a "/", then ")" followed by whitespace or the end of
// the text. -1 otherwise. Costs the length of that run, and the run stops at
// the "(" of any later "](", so tests of different positions share no work.
qsizetype scanMomentURLClose(QStringView text, qsizetype at)
{
    if (at + 1 >= text.size() || text[at] != u']' || text[at + 1] != u'(')
        return -1;
    qsizetype end = at + 2;
    if (!scanHasLiteral(text, end, scanMomentScheme))
        return -1;
    end += qsizetype(scanMomentScheme.size());
    bool slash = false;
    while (end < text.size() && !scanIsSpace(text[end]) && text[end] != u'(' && text[end] != u')') {
        slash = slash || text[end] == u'/';
        ++end;
    }
    if (end == text.size() || text[end] != u')' || !slash)
        return -1;
    if (end + 1 < text.size() && !scanIsSpace(text[end + 1]))
        return -1;
    return end;
}

// The expressions' "[a-z0-9_-]" without regard to case: the long s and the
// Kelvin sign fold into it as well.
bool scanIsIdentifierUnit(QChar c)
{
    const UChar32 folded = u_foldCase(c.unicode(), U_FOLD_CASE_DEFAULT);
    return (folded >= 'a' && folded <= 'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
}

// How many units the code point at `at` takes when it belongs to the
// expressions' "[\w?=-]", else 0.
qsizetype scanParameterCharacterWidth(QStringView text, qsizetype at)
{
    // ICU's "\w" is Alphabetic, marks, decimal digits, connector
    // punctuation and the two zero-width joiners.
    static const icu::UnicodeSet parameterCharacters = [] {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeSet set(icu::UnicodeString(u"[\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\u200c\\u200d?=\\-]"), status);
        if (U_FAILURE(status))
            qFatal("Parameter character set failed to build: %s", u_errorName(status));
        return set;
    }();
    UChar32 codePoint = text[at].unicode();
    qsizetype width = 1;
    if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
        codePoint = QChar::surrogateToUcs4(text[at], text[at + 1]);
        width = 2;
    }
    return parameterCharacters.contains(codePoint) ? width : 0;
}

} // namespace

QList<QMEmbeddedURLMatch> scanMomentImageLinks(QStringView text)
{
    // Most texts embed nothing: one search for the opening every link has
    // tells so, where the scan below would look at every word.
    if (!text.contains(u"!["))
        return {};
    const qsizetype size = text.size();
    ScanForwardSearch urlOpenings(size, [text](qsizetype at) { return scanMomentURLClose(text, at) >= 0; });
    ScanForwardSearch lineEnds(size, [text](qsizetype at) { return text[at] == u'\n'; });
    // "!\[.*?\]\(": the lazy run takes the first accepted "](" on the line.
    return scanAfterLeadingSpace(text, [&](qsizetype start) -> std::optional<QMEmbeddedURLMatch> {
        if (start + 1 >= size || text[start] != u'!' || text[start + 1] != u'[')
            return std::nullopt;
        const qsizetype opening = urlOpenings.next(start + 2);
        if (opening >= size || lineEnds.next(start + 2) < opening)
            return std::nullopt;
        const qsizetype close = scanMomentURLClose(text, opening);
        return QMEmbeddedURLMatch { { platform::TextRange::notFound(), platform::TextRange(start, close + 1 - start),
            platform::TextRange(opening + 2, close - opening - 2) } };
    });
}

QList<QMEmbeddedURLMatch> scanVideoSiteAAddresses(QStringView text)
{
    const qsizetype size = text.size();
    ScanForwardSearch videoParameters(size,
        [text](qsizetype at) { return (text[at] == u'&' || text[at] == u'?') && scanHasLiteral(text, at + 1, "v="); });
    ScanForwardSearch lineEnds(size, [text](qsizetype at) { return text[at] == u'\n'; });
    return scanAfterLeadingSpace(text, [&](qsizetype start) -> std::optional<QMEmbeddedURLMatch> {
        // Scheme and host prefix are optional, but the host cannot start
        // where either stands, so taking them when present is the only way.
        qsizetype at = start;
        if (scanHasLiteral(text, at, "https://"))
            at += 8;
        else if (scanHasLiteral(text, at, "http://"))
            at += 7;
        if (scanHasLiteral(text, at, "www."))
            at += 4;
        else if (scanHasLiteral(text, at, "m."))
            at += 2;
        constexpr std::string_view watchPage = "youtube.com/watch";
        constexpr std::string_view shortLink = "youtu.be/";
        if (scanHasLiteral(text, at, watchPage)) {
            // "watch.*?[&?]v=": the first "v=" parameter on the line.
            const qsizetype afterPage = at + qsizetype(watchPage.size());
            const qsizetype parameter = videoParameters.next(afterPage);
            if (parameter >= size || lineEnds.next(afterPage) < parameter)
                return std::nullopt;
            at = parameter + 3;
        } else if (scanHasLiteral(text, at, shortLink)) {
            at += qsizetype(shortLink.size());
        } else {
            return std::nullopt;
        }
        const qsizetype identifierStart = at;
        while (at < size && scanIsIdentifierUnit(text[at]))
            ++at;
        const platform::TextRange identifier(identifierStart, at - identifierStart);
        // "(?:&(?:amp;)?[\w?=-]*)*", taken as far as it goes.
        while (at < size && text[at] == u'&') {
            ++at;
            if (scanHasLiteral(text, at, "amp;"))
                at += 4;
            while (at < size) {
                const qsizetype width = scanParameterCharacterWidth(text, at);
                if (width == 0)
                    break;
                at += width;
            }
        }
        return QMEmbeddedURLMatch { { platform::TextRange::notFound(), platform::TextRange(start, at - start),
            identifier } };
    });
}

QList<QMEmbeddedURLMatch> findExpressionMatches(const icu::RegexPattern& pattern, QStringView text)
{
    QList<QMEmbeddedURLMatch> matches;
    // A read-only alias of the text, not a copy.
    const icu::UnicodeString source(false, text.utf16(), int32_t(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(source, status));
    if (U_FAILURE(status))
        return matches;
    const int32_t groupCount = matcher->groupCount();
    while (matcher->find(status) && U_SUCCESS(status)) {
        QMEmbeddedURLMatch match;
        for (int32_t group = 0; group <= groupCount; ++group) {
            const int32_t start = matcher->start(group, status);
            const int32_t end = matcher->end(group, status);
            if (U_FAILURE(status))
                return matches;
            match.groups.append(start < 0 ? platform::TextRange::notFound() : platform::TextRange(start, end - start));
        }
        matches.append(match);
    }
    return matches;
}
