// The auto-styler: trigger characters, finding the styling definition of a change, and applying it
// as one "Auto Styling" undo.
#include "core/entities/RichEditing/QMEditorRichAutoStyler.h"

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/model/ManagedObjects/QMUndoRegistration.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QTextBoundaryFinder>

using platform::TextRange;

namespace {

// Watches for a typed trigger character, looks for a styling pattern that fits the text before the
// caret, and applies its styling as a separate undo step. In the typing path the match is found
// first, then the character is inserted, the undo groups are closed and reopened, and the styling
// runs. A slash command has no character to insert and goes from the match straight to the
// styling. Text is read from the storage and changed through the mutator, and each undo group or
// edit that is opened must be closed again in reverse order.
bool isSingleGraphemeCluster(const QString& string)
{
    if (string.isEmpty())
        return false;
    // A character of several UTF-16 units still counts as one, while for "ab" the first boundary
    // is 1 and the size is 2.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
    return finder.toNextBoundary() == string.size();
}

} // namespace

QMEditorRichAutoStyler::QMEditorRichAutoStyler(QMEditorRichContentMutator& mutator)
    : QMEditorRichAutoStyler(mutator, StylingDefinitionMap::defaultDefinitions())
{
}

QMEditorRichAutoStyler::QMEditorRichAutoStyler(
    QMEditorRichContentMutator& mutator, const StylingDefinitionMap::DefinitionTable& definitions)
    : m_definitions(definitions)
    , m_mutator(mutator)
    , m_analyzer(mutator.analyzer())
    , m_textStorage(mutator.richTextStorage())
{
}

const QSet<QString>& QMEditorRichAutoStyler::triggeringCharacters()
{
    static const QSet<QString> characters { QStringLiteral("."), QStringLiteral(" "), QStringLiteral("\n") };
    return characters;
}

// A trigger right after a space or line break is ignored, so a second space in a row starts no
// styling.
const QSet<QString>& QMEditorRichAutoStyler::mustNotHaveBeforeTrigger()
{
    static const QSet<QString> characters { QStringLiteral(" "), QStringLiteral("\n") };
    return characters;
}

QString QMEditorRichAutoStyler::text() const
{
    return m_textStorage.string();
}

bool QMEditorRichAutoStyler::replaceWithRichTextForMarkdownIfNeeded(Range, const QString&)
{
    return false;
}

bool QMEditorRichAutoStyler::applyAutoStylingIfNeededForChange(Range replaceRange, const QString& string)
{
    // Replacing a selection or inserting longer text is not typing a trigger.
    if (!replaceRange.isEmpty() || !isSingleGraphemeCluster(string))
        return false;
    // At location 0 there is no character before the caret to look at below.
    if (replaceRange.location <= 0 || replaceRange.isNotFound())
        return false;
    if (!m_textStorage.autoStyleMarkdownSyntax())
        return false;
    // Styling during an undo would add new edits to the change being undone.
    QMUndoManager* undoManager = m_mutator.undoManager();
    if (!undoManager || undoManager->isUndoing())
        return false;
    if (!triggeringCharacters().contains(string))
        return false;
    const QString& text = m_textStorage.string();
    if (replaceRange.location > text.size()
        || mustNotHaveBeforeTrigger().contains(QString(text.at(replaceRange.location - 1))))
        return false;
    // Matched before the insertion. The typed character lands at the caret, behind the match, so
    // the matched offsets stay valid.
    const auto [definition, match] = stylingDefinitionForChange(Range(replaceRange.location, 0), nullptr);
    if (!definition || !match)
        return false;

    // The typed character and the styling are two undo steps of one user
    // action: when no group of the action is open yet, one is opened here
    // (as the text view's per-event group would be), so that what the
    // storage records while processing joins the styling step.
    const bool opensActionGroup = undoManager->groupingLevel() == 0;
    if (opensActionGroup)
        undoManager->beginUndoGrouping();
    makePlainTextEditForChange(replaceRange, string);
    // Ends the step that holds the typed character, so one undo removes the styling and leaves the
    // character.
    closeAndRecreateUndoGroups();
    m_textStorage.beginEditing();
    applyStylingForDefinition(*definition, *match, Range(replaceRange.location, 0), false);
    m_textStorage.endEditing();
    if (opensActionGroup)
        undoManager->endUndoGrouping();
    // True also means that the character is already in the text.
    return true;
}

bool QMEditorRichAutoStyler::applyAutoStylingTextSlashCommand(
    qsizetype endLocation, const std::optional<StylingDefinitionMap::TextSlashCommand>& command)
{
    StylingDefinitionMap::Definitions candidates;
    if (command) {
        candidates.append(command->stylingDef);
    } else {
        for (const StylingDefinitionMap::TextSlashCommand& each : StylingDefinitionMap::allSlashCommands())
            candidates.append(each.stylingDef);
    }
    // An empty list must not go on: the lookup would treat it as no restriction and use the
    // general definitions.
    if (candidates.isEmpty())
        return false;
    const auto [definition, match] = stylingDefinitionForChange(Range(endLocation, 0), &candidates);
    if (!definition || !match)
        return false;
    QMUndoManager* undoManager = m_mutator.undoManager();
    // Unlike typing, a slash command is carried out without an undo manager too.
    const bool opensActionGroup = undoManager && undoManager->groupingLevel() == 0;
    if (opensActionGroup)
        undoManager->beginUndoGrouping();
    m_textStorage.beginEditing();
    applyStylingForDefinition(*definition, *match, Range(endLocation, 0), true);
    m_textStorage.endEditing();
    if (opensActionGroup)
        undoManager->endUndoGrouping();
    return true;
}

// Returns the first candidate that matches, so the order of definitions is their priority. Those
// filed under the character before the caret come ahead of the general ones.
std::pair<std::optional<QMEditorRichAutoStyler::StylingDefinition>, std::optional<platform::TextCheckingResult>>
QMEditorRichAutoStyler::stylingDefinitionForChange(
    Range range, const StylingDefinitionMap::Definitions* onlyCheckStyles) const
{
    // Location 1 to the text's length keeps the read of the character before the caret in range.
    if (!range.isEmpty() || range.location < 1 || range.location > m_textStorage.length())
        return {};
    const platform::TextAttributes typing = m_textStorage.suggestedTypingAttributesForInsertionLocation(range.location);
    // Text in code blocks and quotes is left as typed.
    if (const auto style = lineStyleIn(typing.value(QMTextAttributes::lineStyle()));
        style && (style->isCodeBlock() || style->isQuoted()))
        return {};

    const QString& text = m_textStorage.string();
    StylingDefinitionMap::Definitions candidates;
    if (onlyCheckStyles && !onlyCheckStyles->isEmpty()) {
        candidates = *onlyCheckStyles;
    } else {
        candidates = m_definitions.value(QString(text.at(range.location - 1)));
        candidates += m_definitions.value(QString());
    }

    // The location is at least 1 here, so stepping back past a form feed cannot become negative.
    const qsizetype paragraphLocation = m_analyzer.characterExistsForString(QStringLiteral("\f"), range.location)
        ? range.location - 1
        : range.location;
    const Range paragraph = m_analyzer.editorContentParagraphRangeForRange(Range(paragraphLocation, 0));
    // Cut off at the caret: a paragraph from 10 to 30 with the caret at 14 is searched from 10 to
    // 14.
    const Range search
        = paragraph.isNotFound() ? Range(0, range.location) : paragraph.intersection(Range(0, range.location));
    // A paragraph that does not reach the caret leaves only the caret itself.
    const Range bounded = search.end() == range.location ? search : Range(range.location, 0);
    for (const StylingDefinition& candidate : candidates) {
        if (!candidate.regex || !candidate.stylingHandler)
            qFatal("An auto-styling definition lacks its pattern or its handler");
        if (auto match = candidate.regex->firstMatch(text, 0, bounded))
            return { candidate, match };
    }
    return {};
}

// Opens an undo group and an edit that finishAutoStylingEdit closes, so there must be no early
// return in between; the finished flag stands in for one.
void QMEditorRichAutoStyler::applyStylingForDefinition(const StylingDefinition& definition,
    const platform::TextCheckingResult& matchResult, Range range, bool userDirectlySelectedCompletion)
{
    QMUndoManager* undoManager = m_mutator.undoManager();
    if (undoManager)
        undoManager->beginUndoGrouping();
    m_mutator.beginEditing();
    const Range whole = matchResult.range();

    platform::MutableAttributedString captured;
    const Range group = matchResult.rangeAt(1);
    if (definition.regex->numberOfCaptureGroups() >= 1 && !group.isNotFound() && group.length > 0)
        captured.append(m_textStorage.attributedSubstring(group));

    // Gives the steps below a character to remove or turn into a line break. After typing, the
    // trigger already follows the match, so this applies to a slash command at the end of the
    // text.
    if ((definition.removeSpace || definition.insertNewLineIfAtEndOfDocument) && whole.end() == m_textStorage.length())
        m_mutator.replaceContentInRange(
            Range(m_textStorage.length(), 0), platform::AttributedString(QStringLiteral(" ")), QString());
    // Measured after the added space, so the later difference is the handler's change alone.
    const qsizetype lengthBefore = m_textStorage.length();

    const StylingDefinitionMap::StylingHandlerResult result = definition.stylingHandler(*this, captured, matchResult);

    bool finished = false;
    if (definition.removeSpace) {
        if (result == StylingDefinitionMap::StylingHandlerResult::nothingChanged) {
            finished = true;
        } else {
            // The space moves with the handler's change: at 5 before, with the text 2 shorter, it
            // is now at 3.
            const qsizetype spaceLocation = range.location + (m_textStorage.length() - lengthBefore);
            if (spaceLocation >= 0 && m_textStorage.length() > spaceLocation
                && m_textStorage.string().at(spaceLocation) == QLatin1Char(' ')) {
                // Left empty, the replacement deletes the space. At the end of the document it can
                // be a line break that keeps the space's attributes.
                platform::AttributedString replacement;
                if (definition.insertNewLineIfAtEndOfDocument && spaceLocation + 1 == m_textStorage.length())
                    replacement
                        = platform::AttributedString(QStringLiteral("\n"), m_textStorage.attributesAt(spaceLocation));
                m_mutator.replaceContentInRange(Range(spaceLocation, 1), replacement, QString());
            }
        }
    }
    if (!finished && result == StylingDefinitionMap::StylingHandlerResult::shouldReplace) {
        m_mutator.replaceContentInRange(whole, captured, QString());
        // The extra 1 steps over the typed trigger: 4 captured characters at location 0 put the
        // caret at 5 after typing, at 4 after a slash command.
        m_mutator.safelySelectLocation(whole.location + captured.length() + (userDirectlySelectedCompletion ? 0 : 1));
    }
    finishAutoStylingEdit();
}

QMEditorRichAutoStyler::Range QMEditorRichAutoStyler::makePlainTextEditForChange(
    Range replaceRange, const QString& string)
{
    m_mutator.beginEditing();
    m_mutator.replaceContentInRange(replaceRange, string);
    m_mutator.safelySelectRange(Range(replaceRange.location + string.size(), 0));
    m_mutator.endEditing();
    return Range(replaceRange.location, string.size());
}

void QMEditorRichAutoStyler::closeAndRecreateUndoGroups()
{
    QMUndoManager* undoManager = m_mutator.undoManager();
    if (!undoManager)
        return;
    // Read once, since closing groups changes it. Reopening the same number keeps the callers' own
    // closing calls balanced.
    const int level = undoManager->groupingLevel();
    for (int i = 0; i < level; ++i)
        undoManager->endUndoGrouping();
    for (int i = 0; i < level; ++i)
        undoManager->beginUndoGrouping();
}

void QMEditorRichAutoStyler::finishAutoStylingEdit()
{
    // The edit ends while the undo group is still open, so what it records on ending belongs to
    // the group and its action name.
    m_mutator.endEditing();
    if (QMUndoManager* undoManager = m_mutator.undoManager()) {
        undoManager->setActionName(QMCoreLocalizedString(QStringLiteral("Auto Styling"),
            QStringLiteral(
                "Name of action to undo/redo auto styling of text, Final Result Example: `Undo Auto Styling`")));
        undoManager->endUndoGrouping();
    }
}

void QMEditorRichAutoStyler::beginEditing()
{
    m_textStorage.beginEditing();
}

void QMEditorRichAutoStyler::endEditing()
{
    m_textStorage.endEditing();
}
