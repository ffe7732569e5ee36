// The markdown editor's list rules from plain text: continuing or ending lists on newline and
// indenting on tab.
#include "core/entities/Editor/Markdown/QMEntryTextEditingProcessor.h"

#include "core/entities/Editor/Content/QMEditorContentSupport.h"
#include "core/foundation/Logging/QMLog.h"

#include "platform/text/RegularExpression.h"

#include <QHash>

using platform::RegularExpression;
using platform::TextCheckingResult;
using platform::TextRange;

namespace {

using ListUnit = std::optional<QMTextEditingResult> (QMEntryTextEditingProcessor::*)(const QString&, TextRange) const;

const QHash<QString, ListUnit>& listProcessingUnits()
{
    // The null key stands for a deletion: null and empty strings compare and hash alike in QHash,
    // so an empty replacement text finds it. Lookups match the whole text, so "\n\n" finds no
    // unit.
    static const QHash<QString, ListUnit> units {
        { QStringLiteral("\n"), &QMEntryTextEditingProcessor::resultForNewlineInsertionInText },
        { QStringLiteral("\t"), &QMEntryTextEditingProcessor::resultForTabInsertionInText },
        { QString(), &QMEntryTextEditingProcessor::resultForDeleteInText },
        { QStringLiteral(" "), &QMEntryTextEditingProcessor::resultForSpaceInsertionInText },
    };
    return units;
}

// The expression is never deleted, because callers bind the reference to a function-local static
// and use it until the process ends. A pattern that fails to compile is only logged and still
// returned; listAnchoredMatch() then reports no match, so the rules decline instead of failing.
const RegularExpression& listCompiledPattern(const QString& pattern)
{
    auto* expression = new RegularExpression(pattern, RegularExpression::AnchorsMatchLines);
    if (!expression->isValid())
        QMLogDebug("Error creating listPrefixRegex: %@", expression->errorString().toUtf8().constData());
    return *expression;
}

qsizetype listLineStart(const QString& text, TextRange range)
{
    return QMEditorContentSupport::lineBoundaries(text, range).start;
}

// The match of `expression` that begins at `from` and lies before `to`.
std::optional<TextCheckingResult> listAnchoredMatch(
    const RegularExpression& expression, const QString& text, qsizetype from, qsizetype to)
{
    // An empty range (`to` equal to `from`) passes and is still searched; reversed or out-of-text
    // bounds count as no match.
    if (!expression.isValid() || from < 0 || to < from || to > text.size())
        return std::nullopt;
    return expression.firstMatch(text, RegularExpression::Anchored, TextRange(from, to - from));
}

QString listReplacedText(const QString& text, TextRange range, const QString& replacement)
{
    QString result = text;
    result.replace(range.location, range.length, replacement);
    return result;
}

} // namespace

const RegularExpression& QMEntryTextEditingProcessor::listPrefixRegex()
{
    // Group 1 stops after the single space behind the marker or box, while the whole match also
    // takes further white space. For "-   " group 1 ends at 2 and the match at 4; the newline rule
    // needs both ends.
    static const RegularExpression& expression
        = listCompiledPattern(QStringLiteral("^(\\s*[-*+] (?:\\[[xX ]\\] )?)\\s*"));
    return expression;
}

const RegularExpression& QMEntryTextEditingProcessor::headerOrListRegex()
{
    // Indentation is allowed before a list marker but not before "#", and seven "#" do not match.
    static const RegularExpression& expression = listCompiledPattern(QStringLiteral("^((\\s*[+*-])|#{1,6})$"));
    return expression;
}

const RegularExpression& QMEntryTextEditingProcessor::headerOrListRegexWithSpacesSuffix()
{
    static const RegularExpression& expression = listCompiledPattern(QStringLiteral("^((\\s*[+*-])|#{1,6})(\\s)$"));
    return expression;
}

bool QMEntryTextEditingProcessor::wantsToProcessReplacementText(const QString& text) const
{
    // True only says that a unit exists; editingResultForOldText() can still return none for the
    // same text.
    return listProcessingUnits().contains(text);
}

std::optional<QMTextEditingResult> QMEntryTextEditingProcessor::editingResultForOldText(
    const QString& oldText, TextRange editedRange, const QString& replacementText) const
{
    const auto unit = listProcessingUnits().constFind(replacementText);
    // The units index the text with this range and do not check it fully themselves, so it has to
    // be checked before the dispatch.
    if (unit == listProcessingUnits().constEnd() || editedRange.isNotFound() || editedRange.location < 0
        || editedRange.end() > oldText.size())
        return std::nullopt;
    return (this->*unit.value())(oldText, editedRange);
}

std::optional<QMTextEditingResult> QMEntryTextEditingProcessor::resultForNewlineInsertionInText(
    const QString& text, TextRange range) const
{
    const qsizetype start = listLineStart(text, range);
    // The search ends at the caret, so text behind it never influences the decision.
    const auto match = listAnchoredMatch(listPrefixRegex(), text, start, range.location);
    if (!match || match->rangeAt(1).isNotFound() || match->rangeAt(1).length == 0)
        return std::nullopt;
    const TextRange prefixRange = match->rangeAt(1);
    QMTextEditingResult result;
    // The match reaches the caret only when nothing but prefix and white space precedes it, so "-
    // " counts as an empty item too.
    if (match->range().end() == range.location) {
        // An empty item ends the list. The line feed before it only exists
        // after the first line.
        const qsizetype lineBreakBefore = (m_processingOptions & LineSeparatorMode) && start > 0 ? 1 : 0;
        // For "a\n- " with the caret at 4, start is 2: without the option, range (2, 2) becomes
        // "\n", giving "a\n\n" and caret 3. With it, range (1, 3) is replaced, giving "a\n" and
        // caret 2. The `start > 0` test keeps the location from becoming -1 on the first line.
        result.editedRange = TextRange(start - lineBreakBefore, range.location - start + lineBreakBefore);
        result.replacementText = QStringLiteral("\n");
        result.selectionRange = TextRange(start + 1 - lineBreakBefore, 0);
    } else {
        const QChar lineBreak = (m_processingOptions & LineSeparatorMode) ? QChar(0x2028) : QChar(u'\n');
        result.editedRange = range;
        // The prefix is copied as it stands, a ticked box included: Return at the end of "- [x]
        // foo" inserts "\n- [x] " and moves the caret from 9 to 16.
        result.replacementText = lineBreak + text.mid(prefixRange.location, prefixRange.length);
        result.selectionRange = TextRange(range.location + result.replacementText.size(), 0);
    }
    result.shouldAutocapitalizeNextWord = true;
    result.fullEditedText = listReplacedText(text, result.editedRange, result.replacementText);
    return result;
}

std::optional<QMTextEditingResult> QMEntryTextEditingProcessor::resultForTabInsertionInText(
    const QString& text, TextRange range) const
{
    const qsizetype start = listLineStart(text, range);
    const auto match = listAnchoredMatch(listPrefixRegex(), text, start, range.location);
    // The caret must stand exactly at the end of group 1; after a second space, as in "-  ", the
    // tab is left to others.
    if (!match || match->rangeAt(1).isNotFound() || match->rangeAt(1).length == 0
        || match->rangeAt(1).end() != range.location)
        return std::nullopt;
    // The tab goes to the line start, not to the caret, so the caret moves by one: "- a" with
    // caret 2 becomes "\t- a" with caret 3.
    QMTextEditingResult result
        = QMTextEditingResult::resultForReplacingRange(TextRange(start, 0), QStringLiteral("\t"));
    result.selectionRange = TextRange(range.location + 1, 0);
    return result;
}

std::optional<QMTextEditingResult> QMEntryTextEditingProcessor::resultForDeleteInText(
    const QString& text, TextRange range) const
{
    const qsizetype start = listLineStart(text, range);
    // `range` covers the characters about to be deleted, so the search runs to its end to include
    // the space behind the marker.
    const auto match = listAnchoredMatch(listPrefixRegex(), text, start, range.end());
    if (!match || match->rangeAt(1).isNotFound() || match->rangeAt(1).length == 0)
        return std::nullopt;
    const TextRange prefixRange = match->rangeAt(1);
    // Without leading white space there is nothing to outdent, and the deletion is not taken over.
    // Reading the first character is fine because group 1 holds at least a marker and a space.
    if (!text.at(prefixRange.location).isSpace() || prefixRange.end() != range.end())
        return std::nullopt;
    // One indentation character goes instead of the marker's space: Backspace at the end of "\t- "
    // arrives as range (2, 1), and the result is "- " with the caret at 2.
    QMTextEditingResult result = QMTextEditingResult::resultForReplacingRange(TextRange(start, 1), QString());
    result.selectionRange = TextRange(range.location, 0);
    return result;
}

std::optional<QMTextEditingResult> QMEntryTextEditingProcessor::resultForSpaceInsertionInText(
    const QString& text, TextRange range) const
{
    const qsizetype start = listLineStart(text, range);
    // The typed space is not in the text yet, hence the pattern without the white-space suffix.
    if (!listAnchoredMatch(headerOrListRegex(), text, start, range.location))
        return std::nullopt;
    QMTextEditingResult result;
    result.editedRange = range;
    result.replacementText = QStringLiteral(" ");
    result.selectionRange = TextRange(range.location + 1, range.length);
    result.shouldAutocapitalizeNextWord = true;
    result.fullEditedText = text;
    return result;
}

bool QMEntryTextEditingProcessor::ifCursorIsNextToHeaderOrListPrefix(const QString& text, TextRange cursorRange) const
{
    // Callers reach this directly, not through editingResultForOldText(), so it checks the caret
    // itself.
    if (cursorRange.isNotFound() || cursorRange.location < 0 || cursorRange.location > text.size())
        return false;
    // Only the location counts; a selection's length is dropped. "- " with caret 2 gives true, "-
    // " with caret 3 gives false, since the pattern takes exactly one white-space character after
    // the marker.
    const qsizetype start = listLineStart(text, TextRange(cursorRange.location, 0));
    return listAnchoredMatch(headerOrListRegexWithSpacesSuffix(), text, start, cursorRange.location).has_value();
}
