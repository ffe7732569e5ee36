#pragma once
// The ways the embedded-URL finder walks a text for one recognition
// definition. Each gives every match a regular-expression find loop would
// give: leftmost first, none overlapping, each search going on where the
// last match ended.
//
// Two shapes search ahead without bound: the moment image link ("![" then
// any run up to a "](" that opens a moment URL) and video site A's page
// address ("/watch", any run, then the "v=" parameter). A backtracking
// matcher runs that search again from every start on a line, which is
// quadratic in the line's length; their scanners here give the same matches
// in one pass over the text, every position looked at a bounded number of
// times. The other definitions keep their expressions, which cost linear
// time already.

#include "qmcoreentities_export.h"
#include "platform/text/TextRange.h"

#include <QList>
#include <QStringView>

#include <unicode/regex.h>

#include <functional>

// One match: the UTF-16 ranges of the whole match (group 0, with the
// whitespace before it) and of each capture group. A group that took no part
// has TextRange::notFound().
struct QMEmbeddedURLMatch {
    QList<platform::TextRange> groups;
};

// Every match of a definition in a text, in order.
using QMEmbeddedURLMatcher = std::function<QList<QMEmbeddedURLMatch>(QStringView text)>;

// At the start of the text or after one whitespace character, group 1 the
// image link from "!" to ")", group 2 its moment URL; followed by whitespace
// or the end of the text.
QMCOREENTITIES_EXPORT QList<QMEmbeddedURLMatch> scanMomentImageLinks(QStringView text);

// At the start of the text or after one whitespace character, group 1 the
// page address (watch page or short link, then further "&" parameters),
// group 2 the video identifier.
QMCOREENTITIES_EXPORT QList<QMEmbeddedURLMatch> scanVideoSiteAAddresses(QStringView text);

// Every match of a compiled expression. A matcher error (such as its stack
// limit on huge input) ends the walk; what was found stays.
QMCOREENTITIES_EXPORT QList<QMEmbeddedURLMatch> findExpressionMatches(
    const icu::RegexPattern& pattern, QStringView text);
