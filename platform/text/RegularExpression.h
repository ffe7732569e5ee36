#pragma once
// Regular expressions over UTF-16 text with ICU's syntax: compiled once,
// matched on any thread, results as UTF-16 ranges.
//
// Matching searches a range of the string. By default the range's bounds
// are opaque (look-arounds cannot see past them) and anchoring ("^" and "$"
// match at the range's start and end); the matching options switch either
// off. With opaque bounds the range's start is the start of the text as
// the matcher sees it, so "^" matches there even without anchoring bounds.

#include "platform_text_export.h"
#include "platform/text/TextRange.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct URegularExpression;

namespace platform {

// One match: range 0 is the whole match, range i the i-th capture group
// (not found when the group took no part in the match).
class TextCheckingResult {
public:
    TextCheckingResult() = default;
    explicit TextCheckingResult(QList<TextRange> ranges)
        : m_ranges(std::move(ranges))
    {
    }

    TextRange range() const { return rangeAt(0); }
    // Not found for an index without a group.
    TextRange rangeAt(qsizetype index) const
    {
        return index >= 0 && index < m_ranges.size() ? m_ranges.at(index) : TextRange::notFound();
    }
    qsizetype numberOfRanges() const { return m_ranges.size(); }

    bool operator==(const TextCheckingResult&) const = default;

private:
    QList<TextRange> m_ranges;
};

class PLATFORM_TEXT_EXPORT RegularExpression {
public:
    enum Option : unsigned {
        CaseInsensitive = 1u << 0,
        AllowCommentsAndWhitespace = 1u << 1,
        IgnoreMetacharacters = 1u << 2,
        DotMatchesLineSeparators = 1u << 3,
        AnchorsMatchLines = 1u << 4,
        UseUnixLineSeparators = 1u << 5,
        UseUnicodeWordBoundaries = 1u << 6,
    };
    using Options = unsigned;

    enum MatchingOption : unsigned {
        // Matches must start at the range's start (enumeration: each where
        // the previous one ended).
        Anchored = 1u << 2,
        // Look-arounds see the text beyond the range.
        WithTransparentBounds = 1u << 3,
        // "^" and "$" no longer match at the range's bounds by themselves.
        WithoutAnchoringBounds = 1u << 4,
    };
    using MatchingOptions = unsigned;

    // Compiles `pattern`; check isValid() (errorString() says why not).
    explicit RegularExpression(const QString& pattern, Options options = 0);
    ~RegularExpression();
    RegularExpression(const RegularExpression&) = delete;
    RegularExpression& operator=(const RegularExpression&) = delete;

    bool isValid() const { return m_compiled != nullptr; }
    QString errorString() const { return m_error; }
    const QString& pattern() const { return m_pattern; }
    Options options() const { return m_options; }
    // Groups in the pattern (0 when invalid).
    qsizetype numberOfCaptureGroups() const { return m_groupCount; }

    // The pattern text that matches `text` literally.
    static QString escapedPattern(const QString& text);

    // `range` is clipped to the string; an invalid expression finds nothing.
    // The visitor may set `stop` to end the walk.
    using MatchVisitor = std::function<void(const TextCheckingResult& match, bool& stop)>;
    void enumerateMatches(
        const QString& string, MatchingOptions options, TextRange range, const MatchVisitor& visitor) const;
    std::optional<TextCheckingResult> firstMatch(const QString& string, MatchingOptions options, TextRange range) const;
    QList<TextCheckingResult> matches(const QString& string, MatchingOptions options, TextRange range) const;
    qsizetype numberOfMatches(const QString& string, MatchingOptions options, TextRange range) const;
    // Whole string, no options.
    std::optional<TextCheckingResult> firstMatch(const QString& string) const
    {
        return firstMatch(string, 0, TextRange(0, string.size()));
    }

private:
    QString m_pattern;
    Options m_options = 0;
    QString m_error;
    qsizetype m_groupCount = 0;
    URegularExpression* m_compiled = nullptr;
};

} // namespace platform
