#pragma once
// The content mutator of the rich entry editor: every formatting edit of
// that editor reaches the text through it (bold, italic, inline code,
// highlight, quotes, code blocks, headers, lists and checkboxes,
// indentation, horizontal rules, removal of formatting, checkbox clicks),
// and so do the auto-styler, the editing delegate and the content fixer,
// which it owns.
//
// Block formats live in one attribute, the line style of each line. The
// line passes below (the line-style engine) walk the lines a range
// touches and hand each line's style to a small per-line rule:
//  - enumerateLineStyles: read only;
//  - mutateLineStyles: the rule edits a mutable copy and answers what to do
//    with it; the pass writes it back (or, for the caret on the empty last
//    line, into the typing attributes);
//  - safelyAddLineStyle: mutateLineStyles behind a guard that first makes a
//    line for the caret where a style could not attach to one;
//  - mutateSiblingListItems: mutateLineStyles over one list's siblings.
// Every command brackets its changes with beginEditing()/endEditing(), so
// the storage processes once per command; commands that name an undo step
// say so below.
//
// Thread: the editor's (main) thread.

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Styles/QMAttrRange.h"
#include "core/entities/Editor/Content/QMEditorContentMutator.h"
#include "core/entities/Editor/Editing/QMEntryTextFormattingType.h"
#include "core/entities/Editor/Content/QMLineStyleResult.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QMEditorContentFixer;
class QMRichTextStorage;
class QMTextEmbeddedContent;

class QMCOREENTITIES_EXPORT QMEditorRichContentMutator : public QMEditorContentMutator {
public:
    using Range = platform::TextRange;
    using LineStyleResult = ::LineStyleResult;
    using MutateLineStyleResult = ::MutateLineStyleResult;
    template <typename T> using AttrRange = ::AttrRange<T>;
    using LineStyleRef = std::shared_ptr<const QMTextLineStyle>;
    using MutableLineStyleRef = std::shared_ptr<QMMutableTextLineStyle>;
    using EmbeddedContentRef = std::shared_ptr<const QMTextEmbeddedContent>;

    // A read-only rule: the line's stored style, the previous line's, the
    // next line's (each null when absent) and the line's full range (with
    // its trailing separator).
    using LineStyleVisitor = std::function<LineStyleResult(const LineStyleRef& lineStyle,
        const LineStyleRef& previousLineStyle, const LineStyleRef& nextLineStyle, Range lineRange)>;
    // A writing rule: a mutable copy of the line's style (a fresh style for
    // a line without one) to change, the previous style as the pass left
    // it, the next line's stored style and the line's full range.
    using LineStyleMutation = std::function<MutateLineStyleResult(const MutableLineStyleRef& lineStyle,
        const LineStyleRef& previousLineStyle, const LineStyleRef& nextLineStyle, Range lineRange)>;
    using SimpleLineStyleMutation = std::function<MutateLineStyleResult(const MutableLineStyleRef& lineStyle)>;
    // The same rules for message-style callers: the range as location and
    // length, the answer as the enumeration's raw value (any other value
    // ends the process).
    using RawLineStyleVisitor = std::function<qint64(
        const LineStyleRef&, const LineStyleRef&, const LineStyleRef&, qint64 location, qint64 length)>;
    using RawLineStyleMutation = std::function<qint64(
        const MutableLineStyleRef&, const LineStyleRef&, const LineStyleRef&, qint64 location, qint64 length)>;

    // initWithTextStorage:delegate: — `storage` must be a QMRichTextStorage
    // (anything else ends the process on first use) and outlive the mutator.
    QMEditorRichContentMutator(QMTextStorage& storage, QMEditorContentMutatorDelegate* delegate);
    ~QMEditorRichContentMutator() override;

    // ---- Storage and fixer ----

    QMRichTextStorage& richTextStorage() const;
    // The base class's storage, seen as the rich storage it always is here.
    QMRichTextStorage& textStorage() const { return richTextStorage(); }
    // Made on first read for this mutator; a caller may set another.
    QMEditorContentFixer& fixer();
    void setFixer(std::shared_ptr<QMEditorContentFixer> fixer);
    QMEditorContentFixer& attributeFixer() { return fixer(); }
    // The fixer over its storage's whole text / over `range`; both answer
    // the range the fixer reports as changed.
    virtual Range fixAttributes();
    virtual Range fixAttributesWithRange(Range range);
    // Empties the undo stack and restarts the storage's undo bookkeeping.
    virtual void removeAllUndoActions();

    // ---- Inline toggles ----
    // With a selection: off over the whole range when it holds exactly one
    // run and that run is on, else on over the whole range. With a caret:
    // the typing attributes flip, decided by the character before the caret.
    // One undo step each.

    virtual void toggleBold(Range range); // "Bold"
    virtual void toggleItalic(Range range); // "Italic"
    virtual void toggleInlineCode(Range range); // "Inline Code"
    virtual void toggleHighlighted(Range range); // "Highlight"
    template <typename T>
    void toggleAttributeOfType(const T& onValue, const QString& attribute, Range range, const QString& actionName);
    // The shared true flag as the on-value.
    virtual void toggleAttribute(const QString& attribute, Range range, const QString& actionName);
    template <typename T> std::vector<AttrRange<T>> attributeRanges(const QString& attribute, Range range) const;

    // ---- Block commands (integer results are always 0) ----

    // Quotes every line, or unquotes them all when all are quoted.
    virtual int toggleQuotes(Range range);
    // Makes every line a code-block line, or none; never starts a block in
    // the middle of a line.
    virtual void toggleCodeBlock(Range range);
    // One level more on every line, past `maxLevel` back to none; "H++ Styling".
    virtual int increaseHeaderLevel(Range range, qint64 maxLevel);
    // `level` on every line (automatic -1 means 1), or no header when all
    // lines already have it; "H++ Styling".
    virtual void setHeaderLevel(qint64 level, Range range);
    // Level 1 on every line, or none when all are level 1; "Toggle Header".
    virtual int toggleHeader1(Range range);
    // Bullets (tasks) on every line, or no line style when all already are.
    virtual int applyList(Range range);
    virtual int applyTask(Range range);
    // Per line: `listStyle`, or none where the line already has it.
    virtual void applyListStyle(QMTextLineListStyle listStyle, Range range);
    // The range's characters again, with the default typing attributes and
    // nothing else except embedded objects (their content, protection and
    // atomic unit stay, so a selected photo survives); "Remove Formatting".
    virtual void removeAllTextFormatting(Range range);
    // removeAllTextFormatting, then block styles (headers included); what
    // is typed next is plain.
    virtual void removeAllStyling(Range range);
    // True when a line lost its block style.
    virtual bool removeBlockStyle(Range range, bool includeHeader);
    // A horizontal rule in place of the range; "Insert Line Rule".
    virtual void insertHorizontalLineRule(Range range);
    // List items one level deeper, a tab before the other lines. The flag
    // is not consulted.
    virtual void increaseIndent(Range range, bool shouldAddListStyleIfNeeded = false);
    // Outdents the lines and their nested followers; a leading tab goes
    // from plain level-0 lines.
    virtual void decreaseIndent(Range range);
    // Checks or unchecks the line carrying `lineStyle`'s identifier; "Checkmark".
    virtual void changeCheckboxState(bool isSelected, const LineStyleRef& lineStyle);
    // Deletes the newline at a caret unless it belongs to an atomic unit.
    virtual void handleForwardDeleteAtBeginningOfTextIfNeeded(Range range);
    // Makes room for a new block before `type` is applied.
    virtual void ensureNewLineForRange(Range range, const QMEntryTextFormattingType& type);
    // Puts the caret `lineLocation` into the line whose style has
    // `identifier` (its end when the line is shorter).
    virtual void safelySelectLine(const QString& identifier, qsizetype lineLocation);
    // A rendered code block back to code-block lines, and code-block lines
    // (those carrying `lineStyle`'s identifier and their block) to a
    // rendered code block.
    virtual void convertEmbeddedContentToCodeBlock(const EmbeddedContentRef& content);
    virtual void convertCodeBlockToEmbeddedContent(const LineStyleRef& lineStyle);

    // ---- Content insertion ----

    // Inserts a template's text (its rich-text JSON) at `location`, ending
    // in a line feed and with only the editor's own attributes. Into an
    // empty text the caret goes to the template's marked cursor place when
    // it has one; otherwise after the inserted text. Nothing for JSON that
    // is empty or does not decode. One undo step.
    void insertTemplate(const QString& richTextJSON, qsizetype location);
    // Inserts `transcription` as plain text on a line of its own below the
    // placeholder of `content`, with a horizontal rule after it; nothing
    // when the content is not in the text.
    void addTranscription(const QString& transcription, const EmbeddedContentRef& content);
    // Turns the links in `range` (which must start a line) into embedded
    // objects: a link of an embedded kind is replaced by its object; a link
    // that previews keeps its text and gets its preview object right after
    // it (unless the text already shows one for it). While the preference
    // autoExpandURLsForPreview is on, a web address of any site previews,
    // and for one of no known site (also while the developer preference
    // dev_allowAllURLsToBePreviewable is on) the installed preview starter
    // fetches its preview. True when a link's text was replaced.
    bool takeRawUrlTextAtRangeAndReplaceOrAddAnyEmbeddedContentObjects(Range range);
    // Starts the preview fetch of `content`, put in for `urlText` at
    // `location` (installed by the layer that fetches previews).
    using PreviewStarter = std::function<void(QMEditorRichContentMutator& mutator, const EmbeddedContentRef& content,
        const QString& urlText, qsizetype location)>;
    static void setPreviewStarter(PreviewStarter starter);
    // Empty once this mutator is gone: for work that finishes later.
    std::weak_ptr<QMEditorRichContentMutator* const> weakHandle() const { return m_handle; }
    // Renders `markdown` (bold, links, lists, headers... as the entry's own
    // text; a short first line is no title) into `range`, queues the caret
    // after it and, while autoExpandURLsForPreview is on, turns the links
    // that start its lines into embedded objects. Empty markdown changes
    // nothing.
    void replaceContentInWithMarkdownString(Range range, const QString& markdown);
    // Text copied from an editor (the keyed archive of its pasteboard type):
    // prepared for insertion at `range`, the caret after it and, while
    // autoExpandURLsForPreview is on, its links expanded. An archive that
    // does not read is a warning and changes nothing.
    void replaceCharactersInRange(Range range, const QByteArray& archivedAttributedString) override;
    // Rich text of another program: only the editor's own attributes kept,
    // prepared for insertion at `range`. The caret stays; the caller brackets
    // the edit. (Its pictures come separately, as files of the pasteboard.)
    void replaceCharactersInRangeWithExternalAttributedString(
        Range range, const platform::AttributedString& text, int attachmentCount);
    // `text` with the storage's line style at `range.location` over its
    // whole length when that location lies inside the text, starts a line
    // and the text's first character has no line style; else `text`.
    platform::AttributedString attributedStringFixingLineStyleIn(
        const platform::AttributedString& text, Range range) const override;

    // ---- Line passes ----

    virtual void enumerateLineStyles(Range range, const LineStyleVisitor& block) const;
    virtual void mutateLineStyles(Range range, const LineStyleMutation& block);
    virtual void safelyAddLineStyle(Range range, bool allowNewLineAutoInsert, const SimpleLineStyleMutation& block);
    // Where a newline meant for `location` may go without splitting an
    // atomic unit.
    virtual qsizetype safeInsertionLocation(qsizetype location) const;
    // The item at `startingPosition` (a real location) and its later
    // siblings (same level and list style), nested items passed over; the
    // rule gets the previous sibling as previous style.
    virtual void mutateSiblingListItems(qsizetype startingPosition, const LineStyleMutation& block);

    void enumerateLineStylesFor(Range range, const RawLineStyleVisitor& block) const;
    void mutateLineStylesFor(Range range, const RawLineStyleMutation& block);
    void safelyAddLineStyleFor(
        Range range, bool allowNewLineAutoInsert, const std::function<qint64(const MutableLineStyleRef&)>& block);
    void mutateSiblingListItemsWithStartingPosition(qsizetype startingPosition, const RawLineStyleMutation& block);

    // ---- Per-line rules (each one pass over `range`) ----

    void setQuotedInRange(Range range, bool isQuoted);
    void setCodeBlockInRange(Range range, bool isCodeBlock);
    void toggleListStyleInRange(Range range, QMTextLineListStyle listStyle);
    void addLineStyleInRange(Range range, const SimpleLineStyleMutation& block);
    void increaseHeaderLevelInRange(Range range, qint64 maxLevel);
    void clearHeaderLevelInRange(Range range);
    void toggleHeader1InRange(Range range, bool removeHeader);
    void removeBlockStyleInRange(Range range, bool includeHeader, bool& changed);
    void applyBulletListInRange(Range range, bool& allWereBullets);
    void applyCheckedListInRange(Range range, bool& allWereChecked);
    void removeListStyleInRange(Range range);
    // Collects the ranges of the lines that get a tab instead.
    void indentLinesInRange(Range range, std::vector<Range>& tabLocations);
    // Collects the ranges of plain level-0 lines (a tab may go from them).
    void outdentLinesInRange(
        Range range, qsizetype selectionStart, qsizetype selectionEnd, std::vector<Range>& tabRanges);
    // The auto-styler's line steps; the identifier slots receive the
    // identifier of the last line style written.
    void applyNumberedListInRange(Range range, qint64 number, QString* lastIdentifier = nullptr);
    void setCheckedInRange(Range range, bool isChecked);
    void setHeaderLevelInRange(Range range, qint64 level);
    void applyQuoteInRange(Range range, QString* lastIdentifier = nullptr);
    void applyCodeBlockInRange(Range range, QString* lastIdentifier = nullptr);
    // Indent rule, then a tab at every collected line start, last first.
    void increaseIndentInRange(Range range);
    void copyHeaderLevelInRange(Range range, const QMTextLineStyle& source);
    // The fixer's alignment walk: every sibling from `startingPosition` gets
    // `targetOffset` as scalable offset until one already has it; the lines
    // written are united into `changedRange` (not found when none).
    void alignSiblingListItems(qsizetype startingPosition, double targetOffset, Range& changedRange);

    // The shared true value of bold, italic and inline code.
    static const QVariant& sharedOnValue();

protected:
    // Sets `value` (off: removes the key) over `range`, or flips the typing
    // attributes at a caret, as one undo step named `actionName`.
    void toggleAttributeValue(const QVariant& onValue, const QString& attribute, Range range, const QString& actionName,
        bool turnOffOverRange);

private:
    // `replacement` prepared for its place in `range`, the caret after it
    // and, while autoExpandURLsForPreview is on, its links expanded.
    void insertExpandingLinks(Range range, const platform::AttributedString& replacement);
    void mutateLineStylesInBracket(Range range, const LineStyleMutation& block);
    void rewriteLine(Range line, const QMMutableTextLineStyle& style);
    // Names the undo step that the command's edits form (the content
    // mutator groups all edits of one outermost bracket); nothing without an
    // undo manager, while undoing or redoing, or when nothing was recorded.
    void nameUndoStep(const QString& actionName);
    // Removes every attribute of `range` but the embedded-object ones and
    // puts the default typing attributes in their place.
    platform::AttributedString plainTextKeepingEmbeddedObjects(Range range) const;

    mutable QMRichTextStorage* m_richTextStorage = nullptr;
    std::shared_ptr<QMEditorContentFixer> m_fixer;
    std::shared_ptr<QMEditorRichContentMutator* const> m_handle
        = std::make_shared<QMEditorRichContentMutator* const>(this);
};

template <typename T>
std::vector<AttrRange<T>> QMEditorRichContentMutator::attributeRanges(const QString& attribute, Range range) const
{
    return attributeRangesIn<T>(QMEditorContentMutator::textStorage(), attribute, range);
}

template <typename T>
void QMEditorRichContentMutator::toggleAttributeOfType(
    const T& onValue, const QString& attribute, Range range, const QString& actionName)
{
    const bool turnOff = range.length > 0 && attrRangesTurnOff(attributeRanges<T>(attribute, range));
    toggleAttributeValue(QVariant::fromValue(onValue), attribute, range, actionName, turnOff);
}
