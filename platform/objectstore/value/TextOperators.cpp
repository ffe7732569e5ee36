// BEGINSWITH, ENDSWITH, CONTAINS and LIKE patterns matched on text, NUL characters included.
#include "platform/objectstore/value/TextOperators.h"

#include "platform/objectstore/value/TextFolding.h"

namespace platform {

namespace {

// LIKE works on code points so that `?` takes a whole character: U+1F600 is two UTF-16 units but
// one element here.
std::vector<char32_t> codePoints(const QString& text)
{
    std::vector<char32_t> out;
    out.reserve(static_cast<size_t>(text.size()));
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            out.push_back(c.unicode());
        }
    }
    return out;
}

} // namespace

// The pattern is sanitized and folded just as matches() does with each value, under the same
// options, so the two sides can be compared directly.
TextPattern::TextPattern(PredicateOperatorType op, ComparisonOptions options, const QString& pattern)
    : m_op(op)
    , m_options(options)
    , m_pattern(foldText(sanitizedText(pattern), options))
{
    if (op != PredicateOperatorType::Like)
        return;
    const std::vector<char32_t> points = codePoints(m_pattern);
    for (size_t i = 0; i < points.size(); ++i) {
        const char32_t c = points[i];
        // A backslash at the very end has nothing to escape and stands for itself. The pattern
        // a\*b? becomes the literals a, * and b, then AnyOne.
        if (c == U'\\' && i + 1 < points.size()) {
            m_tokens.push_back({ points[++i], LikeToken::Literal });
        } else if (c == U'*') {
            // Consecutive stars match the same as one.
            if (m_tokens.empty() || m_tokens.back().kind != LikeToken::AnyRun)
                m_tokens.push_back({ 0, LikeToken::AnyRun });
        } else if (c == U'?') {
            m_tokens.push_back({ 0, LikeToken::AnyOne });
        } else {
            m_tokens.push_back({ c, LikeToken::Literal });
        }
    }
}

bool TextPattern::matches(const QString& rawValue) const
{
    const QString value = foldText(sanitizedText(rawValue), m_options);
    switch (m_op) {
    case PredicateOperatorType::BeginsWith:
        return value.startsWith(m_pattern);
    case PredicateOperatorType::EndsWith:
        return value.endsWith(m_pattern);
    case PredicateOperatorType::Contains:
        return m_pattern.isEmpty() || value.contains(m_pattern);
    case PredicateOperatorType::Like:
        break;
    default:
        return false;
    }

    // Wildcard match with backtracking to the last star only: O(n*m) at worst,
    // never exponential.
    const std::vector<char32_t> text = codePoints(value);
    size_t t = 0, p = 0;
    size_t starToken = SIZE_MAX, starText = 0;
    while (t < text.size()) {
        // A star takes no characters at first, and its place is noted for later. Testing it before
        // the literals also keeps its code point 0 from being compared with a NUL in the text.
        if (p < m_tokens.size() && m_tokens[p].kind == LikeToken::AnyRun) {
            starToken = p++;
            starText = t;
        } else if (p < m_tokens.size() && (m_tokens[p].kind == LikeToken::AnyOne || m_tokens[p].codePoint == text[t])) {
            ++p;
            ++t;
        } else if (starToken != SIZE_MAX) {
            // On a mismatch the last star takes one more character and the tokens after it start
            // over: *ab on aab fails at the second a, restarts with t = 1 and matches.
            p = starToken + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    // The text is used up. Stars still left match the empty run, as in a* on a; any other token
    // left over means no match.
    while (p < m_tokens.size() && m_tokens[p].kind == LikeToken::AnyRun)
        ++p;
    return p == m_tokens.size();
}

// Prepares the pattern anew on each call; a kept TextPattern does so once for many values.
bool matchText(PredicateOperatorType op, ComparisonOptions options, const QString& value, const QString& pattern)
{
    return TextPattern(op, options, pattern).matches(value);
}

QString escapedLikePattern(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // a*b becomes a\*b, which TextPattern reads back as three literals. The backslash needs
        // escaping too, or it would be dropped and make the next character literal.
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace platform
