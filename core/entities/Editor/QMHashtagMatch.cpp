// Finding hashtags in text by the hash-sign and hashtag-character rules.
#include "core/entities/Editor/QMHashtagMatch.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

namespace {

// The group takes as few characters as it can, then one that is no decimal digit, then the rest:
// "#1a2" matches as "1", "a", "2", while "#12" fails. In "##tag" the second sign matches, since
// hash signs are left out of the set that may not come before. The hashtag must remain capture
// group 1, which hashtagMatches reads by number.
const char16_t* const hashtagPattern
    = u"(?<![[[\\p{L}\\p{M}\\p{Nd}_\\u200c\\u200d\\ua67e\\u05be\\u05f3\\u05f4\\uff5e\\u301c\\u309b\\u309c\\u30a0\\u30fb"
      u"\\u3003\\u0f0b\\u0f0c\\u00b7]&&[^#\\ufe5f\\uff03]]&/"
      u"])[#\\ufe5f\\uff03](?!\\uFE0F)([[\\p{L}\\p{M}\\p{Nd}_\\u200c"
      u"\\u200d\\ua67e\\u05be\\u05f3\\u05f4\\uff5e\\u301c\\u309b\\u309c\\u30a0\\u30fb\\u3003\\u0f0b\\u0f0c\\u00b7]&&[^#"
      u"\\ufe5f\\uff03]]*?[\\P{Nd}&&[[\\p{L}\\p{M}\\p{Nd}_"
      u"\\u200c\\u200d\\ua67e\\u05be\\u05f3\\u05f4\\uff5e\\u301c\\u309b"
      u"\\u309c\\u30a0\\u30fb\\u3003\\u0f0b\\u0f0c\\u00b7]&&[^#\\ufe5f\\uff03]]][[\\p{L}\\p{M}\\p{Nd}_\\u200c\\u200d"
      u"\\ua67e\\u05be\\u05f3\\u05f4\\uff5e\\u301c\\u309b\\u309c\\u30a0\\u30fb\\u3003\\u0f0b\\u0f0c\\u00b7]&&[^#\\ufe5f"
      u"\\uff03]]*)";

// Compiled once; each search clones a matcher from it (patterns are
// shareable between threads, matchers are not).
const icu::RegexPattern& pattern()
{
    static std::unique_ptr<icu::RegexPattern> compiled;
    static std::once_flag once;
    std::call_once(once, [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        compiled.reset(icu::RegexPattern::compile(icu::UnicodeString(hashtagPattern), 0, parseError, status));
        // A failed compile ends the process here, so the dereference below always has a pattern.
        if (U_FAILURE(status))
            qFatal("The hashtag pattern does not compile: %s", u_errorName(status));
    });
    return *compiled;
}

} // namespace

QList<QMHashtagMatch> hashtagMatches(const QString& text)
{
    QList<QMHashtagMatch> matches;
    UErrorCode status = U_ZERO_ERROR;
    // This constructor aliases the string's buffer instead of copying it, so `text` and `input`
    // must both outlive the matcher. Offsets are UTF-16 units and fit QString positions directly.
    const icu::UnicodeString input(false, reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
    std::unique_ptr<icu::RegexMatcher> matcher(pattern().matcher(input, status));
    if (U_FAILURE(status))
        return matches;
    while (matcher->find(status) && U_SUCCESS(status)) {
        QMHashtagMatch match;
        // For "see #a1" the full match is location 4, length 3, and the hashtag is location 5,
        // length 2.
        match.fullMatchLocation = matcher->start(status);
        match.fullMatchLength = matcher->end(status) - match.fullMatchLocation;
        match.textLocation = matcher->start(1, status);
        match.textLength = matcher->end(1, status) - match.textLocation;
        // A match whose positions could not be read is dropped; those found earlier are still
        // returned.
        if (U_FAILURE(status))
            break;
        matches.append(match);
    }
    return matches;
}

// Repeated hashtags collapse into one entry, but the comparison is case-sensitive, so "#Tag #tag"
// gives two.
QSet<QString> hashtags(const QString& text)
{
    QSet<QString> names;
    for (const QMHashtagMatch& match : hashtagMatches(text))
        names.insert(text.mid(match.textLocation, match.textLength));
    return names;
}
