#pragma once
// Markdown-like typing turned into rich formatting while the user types:
// a trigger (space, newline, full stop) typed right after a piece of syntax
// that ends at the caret removes the syntax and applies the formatting, as
// one undo step named "Auto Styling" of its own (the typed trigger is the
// step before it, so one Undo gives back the syntax as typed).
//
// Nothing is styled inside code blocks and quotes, while undoing, or for
// any change other than one trigger character typed at a caret. Every edit
// goes through the rich content mutator; the auto-styler keeps no document
// state.
//
// The static line steps are the per-line rules that the rich content
// mutator's line passes run for the auto-styler's list, checkbox, header,
// quote and code-block edits. Each edits the pass's mutable copy of a line
// style and answers true: the pass writes the copy back (its `changed`).
//
// Thread: the editor's (main) thread; the shared definition table is built
// once, safely from any thread, and read-only afterwards.

#include "qmcoreentities_export.h"
#include "platform/text/AttributedString.h"
#include "platform/text/RegularExpression.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QMEditorContentAnalyzer;
class QMEditorRichAutoStyler;
class QMEditorRichContentMutator;
class QMMutableTextLineStyle;
class QMRichTextStorage;
class QMTextLineStyle;

struct QMCOREENTITIES_EXPORT StylingDefinitionMap {
    // What a styling handler did.
    enum class StylingHandlerResult {
        shouldReplace, // replace the whole match by the prepared text
        wasChanged, // the handler edited the document itself
        nothingChanged, // declined
    };

    // The handler gets the auto-styler, a copy of capture group 1 of the
    // match with its attributes (empty when there is none) and the match.
    using StylingHandler = std::function<StylingHandlerResult(QMEditorRichAutoStyler& styler,
        platform::MutableAttributedString& captured, const platform::TextCheckingResult& match)>;

    struct StylingDefinition {
        // Delete the space that follows the match afterwards.
        bool removeSpace = false;
        // When that space ends the document, make it a newline instead.
        bool insertNewLineIfAtEndOfDocument = false;
        std::shared_ptr<const platform::RegularExpression> regex;
        StylingHandler stylingHandler;
    };
    using Definitions = QList<StylingDefinition>;
    // Keyed by the character before the caret.
    using DefinitionTable = QHash<QString, Definitions>;

    struct TextSlashCommand {
        QString command; // without the slash
        StylingDefinition stylingDef;
    };

    // The markdown definitions, then every slash command filed under the
    // last character of its word.
    static const DefinitionTable& defaultDefinitions();
    // The slash commands recognised when typed (18), and those offered as
    // completions (14); each list is built once, apart from the other.
    static const QList<TextSlashCommand>& allSlashCommands();
    static const QList<TextSlashCommand>& menuSlashCommands();
    // Menu commands whose word starts with `partialStr`, in menu order.
    static QList<TextSlashCommand> slashCommandsForPartialStr(const QString& partialStr);
};

// Unused by the system; kept for the interface's callers.
struct TextShortcutTrigger {
    QString start;
    QString end;
};

class QMCOREENTITIES_EXPORT QMEditorRichAutoStyler {
public:
    using Range = platform::TextRange;
    using StylingDefinition = StylingDefinitionMap::StylingDefinition;

    // `mutator` (with its analyzer and rich text storage) must outlive the
    // auto-styler.
    explicit QMEditorRichAutoStyler(QMEditorRichContentMutator& mutator);
    QMEditorRichAutoStyler(
        QMEditorRichContentMutator& mutator, const StylingDefinitionMap::DefinitionTable& definitions);

    const StylingDefinitionMap::DefinitionTable& definitions() const { return m_definitions; }
    QMEditorRichContentMutator& mutator() const { return m_mutator; }
    QMEditorContentAnalyzer& analyzer() const { return m_analyzer; }
    QMRichTextStorage& textStorage() const { return m_textStorage; }
    static const QSet<QString>& triggeringCharacters();
    static const QSet<QString>& mustNotHaveBeforeTrigger();
    QString text() const;

    // Asked for every proposed change: true when the auto-styler made the
    // change itself (the typed character included) and styled the text.
    bool applyAutoStylingIfNeededForChange(Range replaceRange, const QString& string);
    // Applies the slash command ending at `endLocation` (any command of the
    // full list when none is given), after the completion menu inserted it.
    bool applyAutoStylingTextSlashCommand(
        qsizetype endLocation, const std::optional<StylingDefinitionMap::TextSlashCommand>& command);

    // Not used by the editor; rich text for pasted markdown comes with
    // content insertion. Answers false.
    bool replaceWithRichTextForMarkdownIfNeeded(Range replaceRange, const QString& string);

    // ---- Line steps ----

    // Toggles numbering: a line already numbered with `number` loses its
    // list style and indentation; any other line becomes numbered item
    // `number` and, when it was no list item while `previous` is one, takes
    // the previous line's indent level. The typed number survives that
    // indentation (the level is taken before the number is set, since a
    // level change restarts numbering). `identifier` receives the style's
    // identifier.
    static bool applyNumberedListStyle(
        QMMutableTextLineStyle& style, const QMTextLineStyle* previous, qint64 number, QString& identifier);
    // Sets the checked state (kept only on a checkbox line).
    static bool applyCheckedState(QMMutableTextLineStyle& style, bool isChecked);
    // Sets the header level as given.
    static bool applyHeaderLevel(QMMutableTextLineStyle& style, qint64 level);
    // Sets one Boolean block flag (setIsQuoted or setIsCodeBlock) to true;
    // `identifier` receives the style's identifier.
    using BlockFlagSetter = void (QMMutableTextLineStyle::*)(bool);
    static bool applyBlockFlag(QMMutableTextLineStyle& style, BlockFlagSetter flag, QString& identifier);
    // applyBlockFlag with setIsQuoted / setIsCodeBlock.
    static bool applyQuoted(QMMutableTextLineStyle& style, QString& identifier);
    static bool applyCodeBlock(QMMutableTextLineStyle& style, QString& identifier);

private:
    // The definition (from `onlyCheckStyles` when given and not empty, else
    // the table) whose pattern matches the paragraph up to an empty range.
    std::pair<std::optional<StylingDefinition>, std::optional<platform::TextCheckingResult>> stylingDefinitionForChange(
        Range range, const StylingDefinitionMap::Definitions* onlyCheckStyles) const;
    void applyStylingForDefinition(const StylingDefinition& definition, const platform::TextCheckingResult& matchResult,
        Range range, bool userDirectlySelectedCompletion);
    Range makePlainTextEditForChange(Range replaceRange, const QString& string);
    void closeAndRecreateUndoGroups();
    void finishAutoStylingEdit();
    void beginEditing();
    void endEditing();

    StylingDefinitionMap::DefinitionTable m_definitions;
    QMEditorRichContentMutator& m_mutator;
    QMEditorContentAnalyzer& m_analyzer;
    QMRichTextStorage& m_textStorage;
};
