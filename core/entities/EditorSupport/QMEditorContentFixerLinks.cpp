// Web addresses and hashtags marked while the user types: the autoLinkURL
// and hashtag marks of each edited line made to match exactly what the
// line holds.

#include "core/entities/EditorSupport/QMEditorContentFixerSteps.h"

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/QMHashtagMatch.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/EditorSupport/QMEditorContentFixer.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/text/AttributedString.h"
#include "platform/text/RegularExpression.h"

#include <QtGlobal>

#include <vector>

const platform::RegularExpression& QMEditorContentFixerSteps::urlDetectionRegex()
{
    // Never released: matching may run until the process ends.
    static const platform::RegularExpression* const expression = [] {
        const QString pattern = QStringLiteral(R"((?:^|(?<![^\s()\[\]\"'<>^{}|~]))((?:(?:)")
            + QStringLiteral(R"([a-zA-Z][a-zA-Z0-9+\-.]{1,})")
            + QStringLiteral(R"()(?<!quillmark-moment):(?:/){2,3}|www\.)[^\s/()<>][^\s()<>]*(?:[^[:punct:]\s]|/)))");
        auto* compiled = new platform::RegularExpression(
            pattern, platform::RegularExpression::CaseInsensitive | platform::RegularExpression::UseUnixLineSeparators);
        if (!compiled->isValid())
            qFatal("The address pattern does not compile: %s", qPrintable(compiled->errorString()));
        return compiled;
    }();
    return *expression;
}

bool QMEditorContentFixerSteps::mayHoldAddress(QStringView line)
{
    // Every address the pattern finds has a scheme's "://" or starts with
    // "www." (no other character folds to these): a line with neither is
    // left to the mark clean-up without running the expression, a large
    // share of a key press on a long line.
    return line.contains(u"://") || line.contains(u"www.", Qt::CaseInsensitive);
}

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::detectLinksAndHashtags(
    QMEditorContentFixer& fixer, Range range)
{
    const qsizetype length = fixer.text().length();
    if (range.isNotFound() || range.location > length)
        return range;
    // A deletion at the very end reports the empty range after the last
    // character: it still edited the last line.
    Range walk = range.intersection(Range(0, length));
    if (walk.length == 0 && walk.location == length && length > 0)
        walk = Range(length - 1, 0);
    // The lines are collected first: marking them changes no characters.
    std::vector<Range> lines;
    fixer.analyzer().enumerateLineTextInRange(walk, [&](Range line) {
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

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::detectLinks(QMEditorContentFixer& fixer, Range line)
{
    const platform::AttributedString& text = fixer.text();
    QList<Range> detected;
    if (!mayHoldAddress(QStringView(text.string()).mid(line.location, line.length)))
        return applyDetectedRanges(fixer, detected, QMTextAttributes::autoLinkURL(), line);
    urlDetectionRegex().enumerateMatches(text.string(), 0, line, [&](const platform::TextCheckingResult& match, bool&) {
        const Range found = match.range();
        // Addresses in code stay code.
        const auto style = lineStyleIn(text.attribute(QMTextAttributes::lineStyle(), found.location));
        if (!(style && style->isCodeBlock()))
            detected.append(found);
    });
    return applyDetectedRanges(fixer, detected, QMTextAttributes::autoLinkURL(), line);
}

namespace {

// Every hashtag starts with one of the three signs.
bool mayHoldHashtag(QStringView line)
{
    return line.contains(u'#') || line.contains(u'\ufe5f') || line.contains(u'\uff03');
}

bool hasMarkInLine(const platform::AttributedString& text, const QString& key, platform::TextRange line)
{
    bool found = false;
    text.enumerateAttribute(key, line.intersection(platform::TextRange(0, text.length())),
        platform::EnumerationOptions::Forward, [&](const QVariant& value, platform::TextRange, bool& stop) {
            if (value.isValid() && value.toBool()) {
                found = true;
                stop = true;
            }
        });
    return found;
}

} // namespace

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::detectHashtags(QMEditorContentFixer& fixer, Range line)
{
    // A line without a sign or a mark is left as it is whatever the
    // preference says; reading it stats the preferences file, once per line
    // of every imported body.
    const platform::AttributedString& text = fixer.text();
    if (!mayHoldHashtag(QStringView(text.string()).mid(line.location, line.length))
        && !hasMarkInLine(text, QMTextAttributes::hashtag(), line))
        return line;
    if (!QMPrefs::shared().shouldAutomaticallyCreateTagsFromHashtags())
        return line;
    const QString lineText = fixer.text().string().mid(line.location, line.length);
    QList<Range> detected;
    for (const QMHashtagMatch& match : hashtagMatches(lineText))
        detected.append(Range(line.location + match.fullMatchLocation, match.fullMatchLength));
    return applyDetectedRanges(fixer, detected, QMTextAttributes::hashtag(), line);
}

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::applyDetectedRanges(
    QMEditorContentFixer& fixer, const QList<Range>& detected, const QString& key, Range line)
{
    const platform::AttributedString& text = fixer.text();
    const qsizetype length = text.length();
    Range changed = line;
    std::vector<Range> stale;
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
