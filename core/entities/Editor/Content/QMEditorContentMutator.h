#pragma once
// The single door through which programmatic edits reach an editor's text
// storage: replacements, attribute changes, selection changes, embedded
// objects (insert, move, remove, change their URLs) and the markdown
// editor's commands (bold and italic markers, links, tab indentation).
//
// Every edit
//  - registers its inverse with the delegate's undo manager (undo replays
//    the inverse through the same operation, which registers the redo) and
//    names the undo step when a name is given and the manager is neither
//    undoing nor redoing (a name is the English key of a core localized
//    string: "Insert Image" is shown translated);
//  - runs inside the storage's beginEditing()/endEditing(), so its
//    post-processing runs once, when the outermost bracket closes;
//  - reports one content change to the delegate per outermost bracket.
// Selections asked for while an edit is in progress are queued and applied
// once the storage has finished processing, so the caret never lands in
// text that is still being restyled.
//
// The storage refers to its mutator without owning it; the mutator holds
// the storage (which must outlive it). Deferred blocks and undo actions
// hold the mutator weakly: those of a destroyed mutator do nothing.
//
// Without a delegate there is no undo manager: edits still happen, but
// nothing is registered or named, no change is reported, and queued
// selections are dropped when applied.
//
// Thread: the editor's (main) thread.

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Storage/QMTextStorage.h"

#include "platform/text/AttributedString.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QMEditorContentAnalyzer;
class QMMutableTextEmbeddedContent;
class QMTextEmbeddedContent;
class QMUndoManager;

namespace platform {
class ManagedObjectContext;
}

// What the mutator asks of the editor that shows the text (the editor view).
class QMCOREENTITIES_EXPORT QMEditorContentMutatorDelegate {
public:
    virtual ~QMEditorContentMutatorDelegate() = default;

    // The managed-object context of the entry; may be null.
    virtual platform::ManagedObjectContext* context() const = 0;
    // May be null: edits are then not undoable.
    virtual QMUndoManager* undoManagerForEditorContent() const = 0;
    // The text view's selection; a not-found location means none.
    virtual platform::TextRange selectedRange() const = 0;
    // Selects `range` in the text view.
    virtual void updateSelectionToRange(platform::TextRange range) = 0;
    // The text changed (once per outermost edit).
    virtual void editorContentDidChange() = 0;
    virtual void redrawTextView() = 0;
    // The modifier-key bit mask of the current input event; nothing when
    // the delegate cannot tell.
    virtual std::optional<quint64> currentEventModifierFlags() const { return std::nullopt; }
};

class QMCOREENTITIES_EXPORT QMEditorContentMutator {
public:
    using Range = platform::TextRange;
    using EmbeddedContentRef = std::shared_ptr<const QMTextEmbeddedContent>;
    using ProcessingDoneBlock = QMTextStorage::ProcessingDoneBlock;
    using EmbeddedContentUpdateBlock = std::function<void(QMMutableTextEmbeddedContent& content)>;

    // initWithTextStorage:delegate: — `textStorage` must outlive the
    // mutator; `delegate` may be null and must outlive it otherwise.
    QMEditorContentMutator(QMTextStorage& textStorage, QMEditorContentMutatorDelegate* delegate);
    virtual ~QMEditorContentMutator();
    QMEditorContentMutator(const QMEditorContentMutator&) = delete;
    QMEditorContentMutator& operator=(const QMEditorContentMutator&) = delete;

    QMTextStorage& textStorage() const { return m_textStorage; }
    QMEditorContentAnalyzer& analyzer() const;
    QMEditorContentMutatorDelegate* delegate() const { return m_delegate; }

    // ---- Derived from the delegate ----
    bool haveDelegate() const { return m_delegate != nullptr; }
    bool hookedUpToAppleTextView() const { return haveDelegate(); }
    QMUndoManager* undoManager() const;
    platform::ManagedObjectContext* managedObjectContext() const;

    // ---- State ----
    bool sendsContentDidChange() const { return m_sendsContentDidChange; }
    void setSendsContentDidChange(bool sends) { m_sendsContentDidChange = sends; }
    bool needToSignalEditorContentDidChange() const { return m_needToSignalEditorContentDidChange; }
    // {not found, 0} when nothing is queued.
    Range rangeToSafelySelect() const { return m_rangeToSafelySelect; }
    bool selectionChangeIsQueued() const { return !m_rangeToSafelySelect.isNotFound(); }
    // The queued range, else the delegate's selection (a not-found location
    // reads as {0, 0}), else {0, 0}.
    Range selectedRange() const;

    // ---- Editing bracket and relays ----
    // The first undoable edit inside a bracket opens an undo group when none
    // is open (and the manager is neither undoing nor redoing); the
    // outermost endEditing() closes it. All edits of one operation, with the
    // storage's own undo bookkeeping, thus undo as one step.
    void beginEditing();
    void endEditing();
    void addProcessingDoneBlock(ProcessingDoneBlock block);
    void executeNowOrAddProcessingDoneBlock(ProcessingDoneBlock block);
    void redrawTextView();
    static platform::AttributedString attributedStringFromString(const QString& string);
    // True when the delegate reports modifier flags holding every bit of `mask`.
    bool currentEventHasModifiers(quint64 mask) const;
    // `range` cut to the text (logs a warning when it had to cut).
    Range clampedRange(Range range) const;

    // ---- Text edits ----
    // The undoable replacement every other edit uses; nothing (no undo
    // action, no change report) when `text` equals the text at the range.
    void replaceContentInRange(Range range, const platform::AttributedString& text, const QString& actionName = {});
    // `string` with the storage's suggested typing attributes for the
    // range's location; no action name.
    void replaceContentInRange(Range range, const QString& string);
    void appendString(const QString& string, const platform::TextAttributes& attributes);
    void appendAttributedString(const platform::AttributedString& text);
    // A selection at or after `location` moves by the inserted length; one
    // strictly containing it grows.
    void insertString(const QString& string, qsizetype location);
    // As insertString(), but a caret exactly at `location` stays before the
    // inserted text.
    void insertAttributedString(const platform::AttributedString& text, qsizetype location);
    void deleteCharactersInRange(Range range);
    // Unarchives (secure coding, the storage's allow-list) text copied from
    // an editor, prepares it for insertion and puts the caret after it.
    virtual void replaceCharactersInRange(Range range, const QByteArray& archivedAttributedString);
    // Keys whose value is null (an invalid QVariant or NSNull) or a false
    // number are removed from the range; the rest are added.
    void addAttributes(const platform::TextAttributes& attributes, Range range, const QString& actionName = {});
    // An invalid `value` removes the key.
    void addAttribute(const QString& key, const QVariant& value, Range range, const QString& actionName = {});
    void removeAttribute(const QString& key, Range range, const QString& actionName = {});

    // ---- Selection and change reports ----
    void safelySelectRange(Range range);
    void safelySelectLocation(qsizetype location) { safelySelectRange(Range(location, 0)); }
    void safelySignalEditorContentDidChange();

    // ---- Embedded objects ----
    // `text` followed by `newLineCount` line feeds (one at the text end) into
    // content break `breakIndex`, "Insert Text"; caret after it.
    void insertText(const QString& text, qsizetype breakIndex, qsizetype newLineCount = 2);
    // "Insert Image".
    void insertEmbeddedContent(
        const EmbeddedContentRef& content, qsizetype breakIndex, bool shouldChangeSelection = true);
    // Photos and videos join a gallery directly below the paragraph.
    void insertEmbeddedContentBelowParagraphAtLocation(
        const EmbeddedContentRef& content, qsizetype location, bool shouldChangeSelection = true);
    // On a line of its own above the line at `location`; answers the break
    // index used.
    qsizetype insertEmbeddedContentAtLocation(const EmbeddedContentRef& content, qsizetype location);
    void updateEmbeddedContent(const EmbeddedContentRef& content, const EmbeddedContentUpdateBlock& updateBlock);
    // Into the content holding `containedURL`, after it.
    void insertEmbeddedURLs(const QList<QMEmbeddedURLRef>& urls, const QMEmbeddedURL& containedURL);
    void insertMomentURLs(const QList<QUrl>& momentURLs, const QMEmbeddedURL& containedURL);
    void insertEmbeddedURLs(const QList<QMEmbeddedURLRef>& urls, const EmbeddedContentRef& content, qsizetype index);
    void moveEmbeddedURLs(const QList<QMEmbeddedURLRef>& urls, const EmbeddedContentRef& content, qsizetype index);
    // Removes exactly these URLs from the contents holding them; a content
    // left without URLs is removed as a whole.
    void removeEmbeddedURLs(const QList<QMEmbeddedURLRef>& urls);
    void updateEmbeddedURL(const QMEmbeddedURLRef& url, const QUrl& momentURL);
    void renameMomentURL(const QUrl& oldMomentURL, const QUrl& newMomentURL);
    void removeEmbeddedContent(const EmbeddedContentRef& content);
    // "Remove Image".
    void removeEmbeddedContent(const EmbeddedContentRef& content, const QString& replacement);
    // "Move Image".
    void moveEmbeddedContent(const EmbeddedContentRef& content, qsizetype breakIndex);
    void moveEmbeddedURL(const QMEmbeddedURLRef& url, qsizetype breakIndex);

    // ---- Markdown formatting ----
    void toggleBoldForRange(Range range);
    void toggleItalicForRange(Range range);
    void applyString(const QString& marker, Range range, const QString& actionName);
    // True when it moved the caret over a run carrying `key`.
    bool adjustSelectionIfAttributePresent(const QString& key, Range range);
    static bool isLinkValidURL(const QString& string);
    // The escaped URL of the trimmed string; nothing when there is none.
    static std::optional<QUrl> componentsFromLink(const QString& string);
    void applyLink(const QString& link, const QString& title, Range range);
    void removeLinkFromRange(Range range);
    void increaseIndentForRange(Range range);
    void decreaseIndentForRange(Range range);
    // The range adjusted for the insertions.
    Range insertStringAtStartOfEachLineForRange(const QString& string, Range range);
    // The adjusted range, or not found when nothing was removed.
    Range removeStringAtStartOfEachLineForRange(const QString& string, Range range);
    bool removeStringIfPresent(const QString& string, qsizetype location);

    // `text` given the line style at the insertion point when it starts a
    // line. The plain editor has no line styles: `text` unchanged.
    virtual platform::AttributedString attributedStringFixingLineStyleIn(
        const platform::AttributedString& text, Range range) const;

private:
    QMTextStorage& m_textStorage;
    QMEditorContentMutatorDelegate* m_delegate = nullptr;
    bool m_sendsContentDidChange = true;
    bool m_needToSignalEditorContentDidChange = false;
    Range m_rangeToSafelySelect = Range::notFound();
    // Depth of this mutator's own brackets, and whether the outermost one
    // opened the undo group that collects the edits of one user action.
    int m_bracketDepth = 0;
    bool m_openedEventUndoGroup = false;
    // Liveness token that deferred blocks and undo actions hold weakly.
    std::shared_ptr<QMEditorContentMutator*> m_self;

    std::weak_ptr<QMEditorContentMutator*> weakSelf() const { return m_self; }
    // Registers `action` (run on this mutator while it lives) with the undo
    // manager; nothing without one.
    void registerUndo(std::function<void(QMEditorContentMutator&)> action);
    // Sets `name` on the undo manager unless it is undoing or redoing.
    void setUndoActionName(const QString& name);
    void openEventUndoGroupIfNeeded();
    // Before each edit: the event group, then the storage's bookkeeping.
    void prepareUndoableEdit();
    // Nested inside the event group.
    void beginUndoGrouping();
    void endUndoGrouping(const QString& name);
    void replaceEmbeddedContentValue(
        const EmbeddedContentRef& found, const std::shared_ptr<QMTextEmbeddedContent>& value);
};
