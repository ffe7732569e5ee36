/*
 * Supplies the default repair steps of the content fixer, of which hashtag detection is the one
 * that changes text attributes. detectLinksAndHashtags splits the edited range into lines and
 * hands each to detectLinks and then detectHashtags, which turns matches into text positions for
 * applyDetectedRanges to reconcile with the marks already there. The other steps return their
 * range unchanged, or do nothing. Ranges are positions in the whole text, and each step's result
 * is united into the one handed back.
 */
#include "QMCore/EditorSupport/QMEditorContentFixerSteps.h"

#include "QMCore/Editor/QMEditorContentAnalyzer.h"
#include "QMCore/Editor/QMEditorRichContentMutator.h"
#include "QMCore/Editor/QMHashtagMatch.h"
#include "QMCore/Editor/QMTextAttributes.h"
#include "QMCore/EditorSupport/QMEditorContentFixer.h"
#include "QMCore/Preferences/QMPrefs.h"

#include "platform/text/AttributedString.h"

#include <vector>

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::fixLineStyles(QMEditorContentFixer&, Range range)
{
    return range;
}

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::addButtonsBelowCodeBlocksAndRemoveUnusedButtons(QMEditorContentFixer&, Range range)
{
    return range;
}

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::addButtonsBelowEmbeddedContent(QMEditorContentFixer&, Range range)
{
    return range;
}

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::fixListNumbersAndLineHeights(QMEditorContentFixer&, Range range)
{
    return range;
}

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::fixAutomaticHeaders(QMEditorContentFixer&, Range range)
{
    return range;
}

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::detectLinksAndHashtags(QMEditorContentFixer& fixer,
                                                                                   Range range)
{
    const qsizetype length = fixer.text().length();
    // A location equal to the length is let through: it is the caret at the end of the text, which
    // still lies on a line.
    if (range.isNotFound() || range.location > length)
        return range;
    // The lines are collected first: marking them changes no characters.
    std::vector<Range> lines;
    fixer.analyzer().enumerateLineTextInRange(range.intersection(Range(0, length)), [&](Range line) {
        lines.push_back(line);
        return true;
    });
    Range changed = range;
    for (const Range& line : lines) {
        changed = changed.united(detectLinks(fixer, line));
        changed = changed.united(detectHashtags(fixer, line));
    }
    return changed;
}

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::detectLinks(QMEditorContentFixer&, Range line)
{
    return line;
}

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::detectHashtags(QMEditorContentFixer& fixer, Range line)
{
    // Leaves before any reconciling, because passing on an empty list would strip the marks the
    // line already has.
    if (!QMPrefs::shared().shouldAutomaticallyCreateTagsFromHashtags())
        return line;
    const QString lineText = fixer.text().string().mid(line.location, line.length);
    QList<Range> detected;
    // Matches are relative to the line, so the line's start is added: a match at 4 of length 3 in
    // a line at 10 becomes (14, 3).
    for (const QMHashtagMatch& match : hashtagMatches(lineText))
        detected.append(Range(line.location + match.fullMatchLocation, match.fullMatchLength));
    return applyDetectedRanges(fixer, detected, QMTextAttributes::hashtag(), line);
}

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::applyDetectedRanges(QMEditorContentFixer& fixer,
                                                                                const QList<Range>& detected,
                                                                                const QString& key, Range line)
{
    const platform::AttributedString& text = fixer.text();
    const qsizetype length = text.length();
    Range changed = line;
    std::vector<Range> stale;
    // Runs are compared whole. If (0, 5) is marked and (0, 3) is detected, the old run is stale;
    // it loses the key here and the loop over `detected` marks (0, 3) afresh. Stale runs are
    // gathered first so that nothing is removed during the enumeration.
    text.enumerateAttribute(key, line.intersection(Range(0, length)), platform::EnumerationOptions::Forward,
                            [&](const QVariant& value, Range run, bool&) {
        if (value.isValid() && value.toBool() && !detected.contains(run))
            stale.push_back(run);
    });
    for (const Range& run : stale) {
        fixer.mutator().removeAttribute(key, run, QString());
        changed = changed.united(run);
    }
    for (const Range& found : detected) {
        // A mark already running past both ends of the detection stays.
        Range widened = found;
        // Widens by one character on each side where the text has one: in a text of length 10, (4,
        // 3) becomes (3, 5). At the start or end of the text that side stays put.
        if (widened.location >= 1)
            widened = Range(widened.location - 1, widened.length + 1);
        if (widened.end() < length)
            widened.length += 1;
        Range longest;
        const QVariant value = text.attribute(key, found.location, &longest, widened);
        if (value.isValid() && longest == widened)
            continue;
        fixer.mutator().addAttribute(key, true, found, QString());
        changed = changed.united(found);
    }
    return changed;
}

void QMEditorContentFixerSteps::insertMissingCharacters(QMEditorContentFixer&) { }
