#pragma once
// Read-only position queries over editor text: where embedded-object
// placeholders, lines, editor paragraphs and content breaks (places where a
// new object or block of text may be inserted) lie.
//
// The analyzer refers to the text it reads and never copies or changes it:
// each answer is computed from the current text, so later changes are seen.
// It refers to the text either by reference (the owner, typically a text
// storage owning its analyzer, keeps the text alive for the analyzer's
// lifetime) or weakly through a shared pointer: once such a text is
// released every query answers as on an empty text.
//
// Positions and lengths count UTF-16 code units; "not found" is
// platform::TextRange::notFound() (and TextRange::NotFound for indices).
// Queries accept any position and answer nil/false/not found outside the
// text unless said otherwise. Nothing is cached.
//
// Content breaks: the distinct positions, ascending, of 0, the text length,
// the start and end of every placeholder range, and the start of every
// empty line; break k is reported as {position, 0}.
//
// Editor paragraph: one placeholder range, or a maximal run of non-empty
// lines bounded by empty lines, placeholders or the text ends, including the
// terminator of its last line.
//
// Thread: the editor's (main) thread.

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Content/QMEditorContentSupport.h"

#include "platform/text/AttributedString.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QMTextAtomicUnit;
class QMTextEmbeddedContent;
class QMTextLineStyle;
class QMTextProtectedContent;

class QMCOREENTITIES_EXPORT QMEditorContentAnalyzer {
public:
    using EmbeddedContentRef = std::shared_ptr<const QMTextEmbeddedContent>;
    using Range = platform::TextRange;

    // initWithAttrString: / initWithTextStorage: — `attrString` must outlive
    // the analyzer.
    explicit QMEditorContentAnalyzer(const platform::AttributedString& attrString);
    // A weak reference: the analyzer does not keep the text alive.
    explicit QMEditorContentAnalyzer(const std::shared_ptr<const platform::AttributedString>& attrString);
    QMEditorContentAnalyzer() = delete;

    // The text read; null once a weakly held text has been released.
    const platform::AttributedString* attrString() const;
    const platform::AttributedString* textStorage() const { return attrString(); }

    // ---- Placeholders and embedded content ----

    // The placeholder range of the content whose U+FFFC is at `location`:
    // {p - (p > 0), 1 + (p > 0) + (p < n - 1)}; not found for an empty text
    // or a not-found location. The characters are not checked.
    Range embeddedContentPlaceholderRangeAtEmbeddedContentLocation(qsizetype location) const;
    // The placeholder range when `location` is any of its three characters.
    Range embeddedContentPlaceholderRangeAtLocation(qsizetype location) const;
    // True only at the start of a placeholder range.
    bool hasMomentAtCharacterIndex(qsizetype index) const;
    EmbeddedContentRef embeddedContentAtLocation(qsizetype location) const;
    EmbeddedContentRef embeddedContentAtCharacterIndex(qsizetype index) const;
    EmbeddedContentRef firstEmbeddedContentInRange(Range range) const;
    // All contents of the runs in `range`, in text order.
    QList<EmbeddedContentRef> embeddedContentsInRange(Range range) const;
    // The first content holding an embedded URL with `url`'s identifier.
    EmbeddedContentRef embeddedContentContainingEmbeddedURL(const QMEmbeddedURL& url) const;
    // Placeholder range of the first content that momentsAreEqual `content`.
    Range rangeOfEmbeddedContent(const EmbeddedContentRef& content) const;
    // The one-character range of the content with that identifier.
    Range rangeOfEmbeddedContentWithIdentifier(const QString& identifier) const;
    // Position in text order of the first content that momentsAreEqual
    // `content`; TextRange::NotFound when none.
    qsizetype indexOfEmbeddedContent(const EmbeddedContentRef& content) const;
    Range rangeOfEmbeddedContentPlaceholderAtIndex(qsizetype contentIndex) const;
    // The attribute range of the nearest content in the part of `range`
    // before `position` (searching backwards) / from `position` on
    // (forwards); not found when `position` lies outside `range` on the
    // wrong side.
    Range rangeOfEmbeddedContentBeforePosition(qsizetype position, Range range) const;
    Range rangeOfEmbeddedContentAfterPosition(qsizetype position, Range range) const;
    // The content run an insertion at `position` belongs to; at a boundary
    // the content ending at `position` wins over the one starting there.
    Range rangeOfEmbeddedContentForInsertionPosition(qsizetype position) const;
    // Contents whose placeholder range overlaps `range`.
    qsizetype numberOfMomentsInRange(Range range) const;
    // Leading contents, in order, whose location and placeholder start both
    // lie before `index`; counting stops at the first that does not.
    qsizetype momentInsertionIndexForCharacterIndex(qsizetype index) const;
    // 0, or the end of the gapless run of placeholders starting at 0.
    qsizetype firstCharacterPastLeadingMoments() const;
    qsizetype countOfEmbeddedContents() const;
    qsizetype countOfEmbeddedContentItemsOfType(const QMEmbeddedURLType& type) const;
    qsizetype countOfEmbeddedImages() const;
    qsizetype countOfEmbeddedAudios() const;
    qsizetype countOfEmbeddedPDFAttachments() const;
    // Audios + images + videos + PDF attachments.
    qsizetype countOfEmbeddedAttachments() const;
    QList<QMEmbeddedURLRef> momentURLsInRange(Range range, const QMEmbeddedURLType& type) const;

    // Every content in text order, with its attribute range and its index.
    using EmbeddedContentVisitor
        = std::function<void(const EmbeddedContentRef& content, Range attributeRange, qsizetype index, bool& stop)>;
    void enumerateEmbeddedContent(const EmbeddedContentVisitor& block) const;
    // The contents whose attribute range overlaps `range`, in text order,
    // each with its whole attribute range.
    using EmbeddedContentInRangeVisitor
        = std::function<void(const EmbeddedContentRef& content, Range attributeRange, bool& stop)>;
    void enumerateEmbeddedContentInRange(Range range, const EmbeddedContentInRangeVisitor& block) const;
    // The same by placeholder range, with the content's location.
    using EmbeddedRangeVisitor
        = std::function<void(Range placeholderRange, qsizetype contentLocation, qsizetype index, bool& stop)>;
    void enumerateEmbeddedRanges(const EmbeddedRangeVisitor& block) const;

    // The text of `range` without its atomic-unit runs, the remaining
    // pieces joined directly.
    platform::AttributedString attributedStringSkippingMomentsInRange(Range range) const;
    QString textContentSkippingMomentsInRange(Range range) const;

    // ---- Content breaks ----

    using ContentBreakVisitor = std::function<void(Range breakRange, qsizetype index, bool& stop)>;
    void enumerateContentBreakRanges(const ContentBreakVisitor& block) const;
    // {text length, 0} for an index past the last break.
    Range rangeOfContentBreakAtIndex(qsizetype index) const;
    // Index of the last break at or before range.location (0 when none).
    qsizetype contentBreakIndexForRange(Range range) const;
    // The break a caret position belongs to, rounded forward or backward
    // across the editor paragraph holding it.
    qsizetype contentBreakIndexForPosition(qsizetype position, bool roundForward) const;
    Range rangeOfContentBreakAfterPosition(qsizetype position) const;
    Range rangeOfContentBreakBeforePosition(qsizetype position) const;
    // TextRange::NotFound when the content is not in the text.
    qsizetype contentBreakIndexOfEmbeddedContent(const EmbeddedContentRef& content) const;
    // The character rule, and the line style there (if any) has no block style.
    bool contentBreakIsAtLocation(qsizetype location) const;
    // The range to replace when inserting a placeholder into break `index`:
    // the line feeds before and at the break that are safe to remove.
    Range replacementRangeForInsertingEmbeddedContentInContentBreakAtIndex(qsizetype index) const;
    // The line feeds (zero to two) that must take a removed placeholder's
    // place so that a content break stays where it was.
    QString replacementStringForRemovingEmbeddedContentAtRange(Range range) const;
    QString replacementStringForRemovingMomentAtIndex(qsizetype contentIndex) const;
    // A "\n" that is not protected and is either not on a blank line or on
    // one without a block style.
    bool safeToRemoveNewLineCharAtLocation(qsizetype location) const;
    // Inside the text: a "\n" at the start of a line (location 0 or after
    // "\n"/"\f"), with `blockStylesAreNeverBlank` only when its line style
    // has no block style. At or past the end: an empty text, or a text not
    // ending in "\n".
    bool lineBlankAtLocation(qsizetype location, bool blockStylesAreNeverBlank = true) const;
    bool hasEmptyLineAtCharacterIndex(qsizetype index) const;
    bool hasProtectedContentAtIndex(qsizetype index) const;
    bool characterExists(char16_t character, qsizetype index) const;
    // True when the character at `location` is any character of `string`.
    bool characterExistsForString(const QString& string, qsizetype location) const;

    // ---- Attributes ----

    // Invalid outside the text or when absent.
    QVariant attribute(const QString& key, qsizetype location) const;
    std::shared_ptr<const QMTextLineStyle> lineStyleAtLocation(qsizetype location) const;
    std::shared_ptr<const QMTextAtomicUnit> atomicUnitAtLocation(qsizetype location) const;
    std::shared_ptr<const QMTextProtectedContent> protectedContentAtLocation(qsizetype location) const;
    // autoLinkURL or linkURL set there.
    bool haveClickableLinkAtPosition(qsizetype position) const;

    // ---- Lines and paragraphs ----

    Range rangeOfLineTextForRange(Range range) const;
    // The line text before the line of `range`: a preceding placeholder's
    // U+FFFC as a one-character line, else the line before; not found at
    // the text start.
    Range rangeOfPreviousLineTextForRange(Range range) const;
    Range rangeOfLineSeparatorAtLocation(qsizetype location, bool* isMoment = nullptr) const;

    // Visits the line texts of `range` (an empty range counts as length 1);
    // a placeholder's U+FFFC is visited as a line of its own. The visitor
    // answers false to stop. Walking forwards, the visitor may edit the
    // text: the change in length it causes moves the walk on accordingly.
    using LineVisitor = std::function<bool(Range lineTextRange)>;
    void enumerateLineTextInRange(Range range, const LineVisitor& block) const;
    void enumerateLineTextInRange(Range range, bool inReverse, const LineVisitor& block) const;
    // The same, each line widened by the one separator character following
    // it, with the line style at its first character (null for an empty
    // range, which happens only at the text end).
    using FullLineVisitor
        = std::function<bool(Range fullLineRange, const std::shared_ptr<const QMTextLineStyle>& lineStyle)>;
    void enumerateFullLineTextInRange(Range range, const FullLineVisitor& block) const;
    void enumerateFullLineTextInRange(Range range, bool inReverse, const FullLineVisitor& block) const;

    // {0, 0} for an empty text; the insertion paragraph for an empty range;
    // else the union of the paragraphs at the range's first and last characters.
    Range editorContentParagraphRangeForRange(Range range) const;
    Range paragraphRangeForInsertionPosition(qsizetype position) const;
    // Visits the editor paragraphs of the text / of `range`; the visitor may
    // edit the text (the walk follows the change in length).
    using ParagraphVisitor = std::function<void(Range paragraphRange)>;
    void enumerateEditorParagraphsWithBlock(const ParagraphVisitor& block) const;
    void enumerateEditorParagraphsForRange(Range range, const ParagraphVisitor& block) const;

    // Where the caret goes next when filling in a template: the end of the
    // next list-item line, or of the first line after a header.
    Range nextRangeInTemplateAfterLocation(qsizetype location) const;
    // The run of code-block lines containing or ending at `index`.
    Range rangeOfCodeBlockAtIndex(qsizetype index) const;

private:
    // The text for one query, kept alive for its duration; an empty text
    // once a weakly held text is gone.
    class Hold;
    Hold hold() const;

    const platform::AttributedString* m_text = nullptr;
    std::weak_ptr<const platform::AttributedString> m_weakText;
    bool m_isWeak = false;
};
