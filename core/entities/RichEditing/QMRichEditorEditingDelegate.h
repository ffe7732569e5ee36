#pragma once
// The editing delegate of the rich-text entry editor. Every proposed change
// passes, in a fixed order, a backspace check (structural deletions), an
// owner's hook, the typed-link rule (while automatic link previews are on,
// a web address alone on its line ended with Return or Space gets its
// preview card, as a pasted one does), the key rules (Tab, Shift-Return,
// Return), the auto-styler, and finally the shared delegate's decision. It also loads an entry's text
// (setupStorage), placing the caret and dropping embedded content whose
// attachments are gone.
//
// Every change the rules make goes through the rich content mutator, so it
// is undoable; caret moves go through its queued selection.
//
// Thread: the editor's (main) thread.

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Editing/QMEditorEditingDelegate.h"
#include "core/foundation/Scheduling/CachedPropertyWrapper.h"

#include "platform/text/AttributedString.h"

#include <functional>
#include <memory>
#include <optional>

class QMEditorRichAutoStyler;
class QMMutableTextLineStyle;
class QMRichTextStorage;
class QMTextLineStyle;

class QMCOREENTITIES_EXPORT QMRichEditorEditingDelegate : public QMEditorEditingDelegate {
public:
    // Called when a deletion at the very start of the text was rejected.
    using DeletedAtBeginningOfLineHandler = std::function<void()>;
    // Asked first about every change reaching the rules; true: handled
    // (the change is rejected and nothing else runs).
    using ShouldChangeTextHandler = std::function<bool(Range range, const QString& string)>;

    // The modifier bit of the Shift key in the current event's flags.
    static constexpr quint64 shiftKeyModifierFlag = 0x20000;

    explicit QMRichEditorEditingDelegate(QMEditorRichContentMutator& mutator);
    ~QMRichEditorEditingDelegate() override;

    DeletedAtBeginningOfLineHandler deletedAtBeginningOfLineHandler() const
    {
        return m_deletedAtBeginningOfLineHandler;
    }
    void setDeletedAtBeginningOfLineHandler(DeletedAtBeginningOfLineHandler handler)
    {
        m_deletedAtBeginningOfLineHandler = std::move(handler);
    }
    ShouldChangeTextHandler shouldChangeTextHandler() const { return m_shouldChangeTextHandler; }
    void setShouldChangeTextHandler(ShouldChangeTextHandler handler) { m_shouldChangeTextHandler = std::move(handler); }
    // Made on first use from the mutator and kept.
    QMEditorRichAutoStyler& autoStyler();

    bool textViewShouldChangeTextInRange(
        QMEditorEditingTextView& textView, Range range, const std::optional<QString>& string) override;
    bool shouldDeleteBackwardsForRange(Range range) override;
    void textViewDidChangeSelection(QMEditorEditingTextView& textView) override;

    // Loads `initialString` (nothing: an empty text) into the storage with
    // every U+200B removed and an empty undo stack; a text of nothing but
    // embedded content and white space gets the automatic header when asked.
    // The caret goes to the first cursor-placement mark, else to the start
    // when there is embedded content, else to the end.
    void setupStorage(const std::optional<platform::AttributedString>& initialString, bool shouldAddAutomaticHeader);

    // Line-style step: the source's header level; always a change.
    static bool copyHeaderLevel(QMMutableTextLineStyle& style, const QMTextLineStyle& source);

private:
    using KeyHandler = bool (QMRichEditorEditingDelegate::*)(Range range, const QString& replacement);
    using DeleteBackwardHandler = bool (QMRichEditorEditingDelegate::*)(Range adjusted, Range requested);

    // ---- Key rules ----
    bool handleEndOfTypedLink(Range range, const QString& replacement);
    bool handleTabKey(Range range, const QString& replacement);
    bool handleShiftReturnKey(Range range, const QString& replacement);
    bool handleReturnKey(Range range, const QString& replacement);
    bool runKeyHandlers(Range range, const QString& replacement);

    // ---- Backward deletion ----
    void handleDeleteBackwardAtStartOfText();
    bool handleDeleteBackward(Range adjusted, Range requested);
    bool handleDeleteBackwardAtLineStart(Range adjusted, Range requested);
    bool handleDeleteBackwardOverSpacingLine(Range adjusted, Range requested);
    bool handleDeleteBackwardAtHeaderStart(Range adjusted, Range requested);
    bool handleDeleteBackwardBesideInlineCode(Range adjusted, Range requested);
    bool handleDeleteBackwardAtTextEnd(Range adjusted, Range requested);

    // ---- Loading ----
    static bool hasVisibleText(const platform::AttributedString& text);
    void placeInitialCaret();
    void clearUndo();

    QMRichTextStorage& richStorage() const;

    DeletedAtBeginningOfLineHandler m_deletedAtBeginningOfLineHandler;
    ShouldChangeTextHandler m_shouldChangeTextHandler;
    // Made over the mutator on first use.
    static std::shared_ptr<QMEditorRichAutoStyler> makeAutoStyler(QMRichEditorEditingDelegate& delegate);
    using CachedAutoStyler = Cached<std::shared_ptr<QMEditorRichAutoStyler>, QMRichEditorEditingDelegate>;
    CachedAutoStyler m_autoStyler { &QMRichEditorEditingDelegate::makeAutoStyler };
};
