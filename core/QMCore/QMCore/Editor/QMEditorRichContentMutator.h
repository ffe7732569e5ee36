#pragma once
// PLACEHOLDER for the rich content mutator of the editor content model: the
// object through which editing code changes a rich text storage. This file
// offers only what the body-document code and the text storages need; the
// editor's own mutator (undo, selection, delegate callbacks, link objects)
// replaces it behind the same names.
//
// Without a delegate (the only case built here) there is no undo manager,
// no managed-object context, no platform text view and no one to tell of
// content changes.
//
// Thread: the editor's (main) thread.

#include "QMCore/Editor/QMEditorContentMutator.h"

#include "platform/text/AttributedString.h"

#include <QString>

#include <functional>
#include <memory>

class QMRichTextStorage;
class QMTextEmbeddedContent;
class QMTextLineStyle;
class QMUndoManager;

namespace platform {
class ManagedObjectContext;
}

class QMEditorRichContentMutator : public QMEditorContentMutator {
public:
    using Range = platform::TextRange;
    using LineStyleRef = std::shared_ptr<const QMTextLineStyle>;
    using EmbeddedContentRef = std::shared_ptr<const QMTextEmbeddedContent>;

    // initWithTextStorage:delegate: — `storage` must outlive the mutator;
    // `delegate` may be null.
    QMEditorRichContentMutator(QMRichTextStorage& storage, QMEditorContentMutatorDelegate* delegate);
    QMEditorRichContentMutator(const QMEditorRichContentMutator&) = delete;
    QMEditorRichContentMutator& operator=(const QMEditorRichContentMutator&) = delete;

    QMRichTextStorage& textStorage() const { return m_storage; }

    // ---- Lines ----

    // Visits the full lines of `range` in order (each with its one trailing
    // separator; an empty text has none) with the line's own style, the
    // previous line's style (the line before the range for the first one;
    // null at location 0), the next line's style (the style at the first
    // character after the line, null when that is past the text) and the
    // line's range. The block answers false to stop.
    using LineStyleVisitor = std::function<bool(const LineStyleRef& lineStyle, const LineStyleRef& previousLineStyle,
                                                const LineStyleRef& nextLineStyle, Range lineRange)>;
    void enumerateLineStyles(Range range, const LineStyleVisitor& block) const;

    // ---- Content ----

    // Inserts `transcription` as plain text on a line of its own below the
    // placeholder of `content`; nothing when the content is not in the text.
    void addTranscription(const QString& transcription, const EmbeddedContentRef& content);
    // Turning raw link text into link objects belongs to the editor's own
    // mutator; this one changes nothing and answers false.
    bool takeRawUrlTextAtRangeAndReplaceOrAddAnyEmbeddedContentObjects(Range range);

    // Inserts `markdown` as plain text into `range` and queues the caret
    // after it.
    void replaceContentInWithMarkdownString(Range range, const QString& markdown);
    // `text` with the storage's line style at `range.location` over its
    // whole length when that location lies inside the text, starts a line
    // and the text's first character has no line style; else `text`.
    platform::AttributedString attributedStringFixingLineStyleIn(const platform::AttributedString& text,
                                                                 Range range) const override;
    // Runs the content fixer over the embedded-content runs of `range`
    // (protected content added where needed, removed where not) and answers
    // the range it looked at (not found for an empty text).
    Range fixAttributesWithRange(Range range);

private:
    QMRichTextStorage& m_storage;
};
