#pragma once
// Repairs the rich editor's attributed text after every edit, so the rest
// of the editor finds the shapes it expects: one line style per line, no
// inline styling on newlines and placeholders, every placeholder with its
// attachment and, with its two newlines, one atomic unit (protected unless
// its object needs no protection), no inline styling inside code blocks,
// expansion marks on the spaces around inline code, and media groups that
// hold only photos and videos.
//
// Two phases:
//  1. fixAttributesWith() repairs attributes at once, inside one editing
//     bracket of the mutator, and returns the range the storage must
//     restyle;
//  2. character repairs (missing newlines and spaces, splitting media
//     groups, on request removing every embedded content) wait until the
//     storage has finished processing the current edit. They are edits of
//     their own and so call the fixer again; a depth counter stops that
//     recursion at five nested deferred phases, which only log.
//
// Every change goes through the mutator (undo, notifications), without an
// undo action name. The repairs that live on their own (line styles,
// buttons, list numbers, link and hashtag detection, character insertion)
// are called through a QMEditorContentFixerSteps object.
//
// Ownership: the rich content mutator creates its fixer and owns it; the
// fixer refers back to the mutator and to the mutator's storage, which
// outlive it, and keeps the mutator's analyzer.
//
// Thread: the editor's (main) thread; no locks.

#include "qmcoreentities_export.h"
#include "core/entities/EditorSupport/QMEditorContentFixerSteps.h"

#include "platform/text/TextRange.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QMEditorContentAnalyzer;
class QMEditorRichContentMutator;
class QMRichTextStorage;

namespace platform {
class AttributedString;
}

class QMCOREENTITIES_EXPORT QMEditorContentFixer {
public:
    using Range = platform::TextRange;
    using InsertLoc = QMEditorContentFixerSteps::InsertLoc;

    // Nested deferred phases at or beyond this depth repair nothing.
    static constexpr qint64 maximumRecursionDepth = 5;

    explicit QMEditorContentFixer(QMEditorRichContentMutator& mutator);
    QMEditorContentFixer() = delete;
    QMEditorContentFixer(const QMEditorContentFixer&) = delete;
    QMEditorContentFixer& operator=(const QMEditorContentFixer&) = delete;
    ~QMEditorContentFixer();

    // fixAttributesWith() over the whole text; (0, 0) without a storage.
    Range fixAttributes();
    // Repairs after an edit of `range`; returns the range to restyle (at
    // least `range`).
    Range fixAttributesWith(Range range);

    // ---- Switches ----
    qint64 numberOfTimesRecursivelyCalled() const { return m_numberOfTimesRecursivelyCalled; }
    // When true, the deferred phase is not scheduled at all. Going back to
    // false revalidates the whole text.
    bool preventInsertingOrRemovingCharacters() const { return m_preventInsertingOrRemovingCharacters; }
    void setPreventInsertingOrRemovingCharacters(bool prevent);
    // Print mode: no newlines added around placeholders or at the text's
    // ends; white space at the ends is trimmed. Any change revalidates.
    bool trimBlankLinesFromEnds() const { return m_trimBlankLinesFromEnds; }
    void setTrimBlankLinesFromEnds(bool trim);
    // When true, the deferred phase removes every embedded content. Any
    // change revalidates.
    bool preventInsertingEmbeddedContent() const { return m_preventInsertingEmbeddedContent; }
    void setPreventInsertingEmbeddedContent(bool prevent);

    // ---- Collaborators ----
    QMEditorContentAnalyzer& analyzer() const { return *m_analyzer; }
    // The owning mutator, else the storage's; stops the process when
    // neither exists (the mutator owns the fixer, so that is a bug).
    QMEditorRichContentMutator& mutator() const;
    // Null once the storage is gone.
    QMRichTextStorage* textStorage() const { return m_textStorage; }
    // The text the repairs read: the storage, or an empty text without one.
    const platform::AttributedString& text() const;

    QMEditorContentFixerSteps& steps() const { return *m_steps; }
    // Replaces the separately built repairs; null restores the defaults.
    void setSteps(std::shared_ptr<QMEditorContentFixerSteps> steps);

    // Whether the PDF renderer is drawing a page (no code-block buttons are
    // added then). The renderer sits above the fixer and installs the
    // query; without one no page is being drawn.
    using DrawingQuery = bool (*)();
    static void setPDFDrawingQuery(DrawingQuery query);
    static bool isDrawingPDFPage();

    // ---- Steps, in the order fixAttributesWith() runs them ----
    Range fixLineStyles(Range range) { return m_steps->fixLineStyles(*this, range); }
    Range fixLineStyleRuns(Range range) { return m_steps->fixLineStyleRuns(*this, range); }
    // Removes the inline keys (bold, italic, highlighted, strikethrough,
    // inlineCode, autoLinkURL, linkURL) from every occurrence of the
    // one-character `string` in the whole text; returns `range`.
    Range removeCharacterStyling(const QString& string, Range range);
    Range detectLinksAndHashtags(Range range) { return m_steps->detectLinksAndHashtags(*this, range); }
    Range detectLinks(Range line) { return m_steps->detectLinks(*this, line); }
    Range detectHashtags(Range line) { return m_steps->detectHashtags(*this, line); }
    Range addButtonsBelowCodeBlocksAndRemoveUnusedButtons(Range range)
    {
        return m_steps->addButtonsBelowCodeBlocksAndRemoveUnusedButtons(*this, range);
    }
    Range addButtonsBelowEmbeddedContent(Range range) { return m_steps->addButtonsBelowEmbeddedContent(*this, range); }
    Range fixListNumbersAndLineHeights(Range range) { return m_steps->fixListNumbersAndLineHeights(*this, range); }
    Range alignNumberedLists(const std::vector<qsizetype>& numberedLines, Range changed)
    {
        return m_steps->alignNumberedLists(*this, numberedLines, changed);
    }
    static double widestDigitWidth(const QFont& font) { return QMEditorContentFixerSteps::widestDigitWidth(font); }
    Range fixAutomaticHeaders(Range range) { return m_steps->fixAutomaticHeaders(*this, range); }
    // Removes every program attribute not in `keptKeys` from `range`;
    // platform attributes (fonts, colours, paragraph styles) stay.
    void removeAttributesExcept(const QStringList& keptKeys, Range range);
    // Every placeholder gets its attachment, its atomic unit and, when its
    // content needs it, its protection; text beside placeholders loses both.
    void fixEmbeddedContentAttributes(Range range);
    // Marks the spaces bordering inline code with `expansion` and drops
    // stale marks; returns `range` widened by one character on each side.
    Range fixInlineCodeExpansion(Range range);
    void markExpansion(qsizetype location, qsizetype length);

    // ---- Deferred phase ----
    // The part of the text the deferred repairs look at: the lines of the
    // edit that scheduled them, or the whole text when none did, the text
    // changed length since, or an earlier deferred phase did not run (its
    // edit may have left characters missing that only the whole text shows
    // now).
    Range deferredPassRange() const;
    void insertMissingCharacters() { m_steps->insertMissingCharacters(*this); }
    std::vector<InsertLoc> inlineCodeSpaceInsertLocs() { return m_steps->inlineCodeSpaceInsertLocs(*this); }
    std::vector<InsertLoc> blankLineInsertLocs() { return m_steps->blankLineInsertLocs(*this); }
    std::vector<InsertLoc> embeddedContentInsertLocs() { return m_steps->embeddedContentInsertLocs(*this); }
    std::vector<InsertLoc> endOfTextInsertLocs() { return m_steps->endOfTextInsertLocs(*this); }
    // Moves every non-groupable URL of a media group into an embedded
    // content of its own right after the group, in the group's order.
    void splitUngroupableEmbeddedContent();
    void removeAllEmbeddedContent();

private:
    void runDeferredPhase(Range edited, qsizetype lengthWhenScheduled);
    void revalidateStorage();

    std::optional<Range> m_deferredPassRange;
    // Set when an edit's deferred phase was not run (characters prevented,
    // an undo or redo replaying, the depth bound); the next one that runs
    // looks at the whole text and clears it.
    bool m_deferredPhaseSkipped = false;

    qint64 m_numberOfTimesRecursivelyCalled = 0;
    bool m_preventInsertingOrRemovingCharacters = false;
    bool m_trimBlankLinesFromEnds = false;
    bool m_preventInsertingEmbeddedContent = false;
    QMEditorContentAnalyzer* m_analyzer = nullptr;
    mutable QMEditorRichContentMutator* m_mutator = nullptr;
    QMRichTextStorage* m_textStorage = nullptr;
    std::shared_ptr<QMEditorContentFixerSteps> m_steps;
    // Liveness token the deferred phase holds weakly.
    std::shared_ptr<QMEditorContentFixer*> m_self;
};
