#pragma once
// Further queries over the text an editor content analyzer reads: the caret
// place of a new entry, line styles by identifier, groupable embedded
// contents, the visible text around the caret in template (mustache) mode,
// the embedded content ending at a content break, line starts and guarded
// text searches.
//
// Each reads the analyzer's current text; when the analyzer has none, each
// gives its "nothing" answer (not found, absent, empty, false). Ranges are
// UTF-16 ranges; "not found" is platform::TextRange::notFound().
//
// Thread: one that may touch the text.

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QMTextEmbeddedContent;
class QMTextLineStyle;

namespace qm_content_analyzer {

using Range = platform::TextRange;
using EmbeddedContentRef = std::shared_ptr<const QMTextEmbeddedContent>;

// A line style found in the text with the range of its attribute run.
struct LineStyleMatch {
    Range range;
    std::shared_ptr<const QMTextLineStyle> lineStyle;
};

// (location, 0) of the first run carrying the cursorPlacement attribute.
QMCOREENTITIES_TESTING_EXPORT Range cursorPlacementForNewEntry(const QMEditorContentAnalyzer& analyzer);

// The first lineStyle run whose style has `identifier`.
QMCOREENTITIES_TESTING_EXPORT std::optional<LineStyleMatch> getLineStyle(
    const QMEditorContentAnalyzer& analyzer, const QString& identifier);

// The embedded contents of `range`, in order, that hold only groupable types.
QMCOREENTITIES_TESTING_EXPORT QList<EmbeddedContentRef> groupableEmbeddedContents(
    const QMEditorContentAnalyzer& analyzer, Range range);

// A selection of positive length unchanged; for a caret, the caret widened
// to the nearest whitespace-or-newline on each side (included) or to the
// text's end on a side without one; the whole text when that is empty.
QMCOREENTITIES_TESTING_EXPORT Range rangeOfVisibleTextInMustacheMode(
    const QMEditorContentAnalyzer& analyzer, Range selectedRange);

// The content whose placeholder ends exactly at content break `index` (and
// lies after break index - 1); absent for index <= 0.
QMCOREENTITIES_TESTING_EXPORT EmbeddedContentRef embeddedContentDirectlyBeforeContentBreak(
    const QMEditorContentAnalyzer& analyzer, qsizetype index);

// True at 0 and right after a line feed.
QMCOREENTITIES_TESTING_EXPORT bool isStartOfLine(const QMEditorContentAnalyzer& analyzer, qsizetype location);

// The first occurrence of `text` from `start` on that, when not at 0, has
// one of `prefixes` directly before it (when any are given), or else, when
// not at the end, one of `postfixes` directly after it (when any are given).
QMCOREENTITIES_TESTING_EXPORT Range rangeOfText(const QMEditorContentAnalyzer& analyzer, const QString& text,
    qsizetype start, const QStringList& prefixes, const QStringList& postfixes);
// rangeOfTextWithText:startSearchingAt:prefixes:postfixes:
inline Range rangeOfTextWithText(const QMEditorContentAnalyzer& analyzer, const QString& text, qsizetype start,
    const QStringList& prefixes, const QStringList& postfixes)
{
    return rangeOfText(analyzer, text, start, prefixes, postfixes);
}

// True when `text` stands literally at `location` inside the string.
QMCOREENTITIES_TESTING_EXPORT bool contentExists(
    const QMEditorContentAnalyzer& analyzer, const QString& text, qsizetype location);

} // namespace qm_content_analyzer
