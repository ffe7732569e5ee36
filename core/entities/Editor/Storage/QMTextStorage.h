#pragma once
// The text storage behind every editor of an entry body: attributed text
// (the base class holds the characters and runs) plus
//  - nested-edit counting, so that work queued as processing-done blocks
//    runs once, when the outermost edit ends;
//  - undo bookkeeping: undoing a group of edits replays all of its changes
//    inside one beginEditing()/endEditing() pair, so they are processed
//    together;
//  - protection queries for protected content;
//  - a levelled change log (1 every mutation, 2 outermost begin/end of
//    editing, 3 processing, 4 undo bookkeeping).
//
// The storage owns its analyzer and refers to its content mutator without
// owning it: the mutator's owner attaches it with setMutator() and detaches
// it (setMutator(nullptr)) before destroying it. The mutator is the
// storage's only route to the undo manager and to change notifications.
//
// The mutators below hide the base class's; call them on the storage type
// (through a MutableAttributedString reference the change is still
// processed, but neither logged nor counted as an edit of the storage).
//
// Processing an edit fixes attributes first and then tells the layout
// managers (platform::TextStorage), so they lay out the repaired text.
//
// Thread: the thread of its text system (the main thread in the editor);
// nothing is locked.

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"

#include "platform/foundation/Archives/KeyedArchive.h"
#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/foundation/QMError.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextStorage.h"
#include "platform/text/TextValues.h"

#include <QByteArray>
#include <QFont>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMEditorContentMutator;
class QMTextStylist;
class QMTextStorage;
class QMUndoManager;

// One undo group's pair of undo actions: an end-edit action registered when
// the group opens (so it runs last when the group is undone) and a
// begin-edit action registered after the group's first edit has been
// processed (so it runs first). Holds its storage weakly: actions whose
// storage is gone do nothing.
class QMCOREENTITIES_EXPORT QMTextStorageUndoOpenHelper
    : public std::enable_shared_from_this<QMTextStorageUndoOpenHelper> {
public:
    explicit QMTextStorageUndoOpenHelper(QMTextStorage& textStorage);

    void registerEndEditUndo();
    void registerBeginEditUndo();

    bool doUndoActions = false;
    bool alreadyRegisteredBegin = false;
    bool alreadyRegisteredEnd = false;
    bool alreadyExecutedEndEditingBlock = false;
    bool didBeginEdit = false;
    bool alreadyAddedProcessingDoneBlockForBeginEditingUndoAction = false;

    // The storage, or null once it is destroyed.
    QMTextStorage* ts() const;
    QString description() const;

private:
    std::weak_ptr<QMTextStorage*> m_storage;
    QMUndoManager* undoManager() const;
    void logAtLevel(qint64 level, const QString& message) const;
};

class QMCOREENTITIES_EXPORT QMTextStorage : public platform::TextStorage {
public:
    using Range = platform::TextRange;
    // A processing-done block receives the storage.
    using ProcessingDoneBlock = std::function<void(QMTextStorage&)>;

    QMTextStorage();
    explicit QMTextStorage(const QString& string);
    // The text is taken over without an edit notification.
    explicit QMTextStorage(const platform::AttributedString& attrString);
    ~QMTextStorage() override;
    QMTextStorage(const QMTextStorage&) = delete;
    QMTextStorage& operator=(const QMTextStorage&) = delete;

    // The classes allowed when (un)archiving text in the product's own
    // format: the built-in ones, line styles, unique markers, embedded
    // content. Registers their decoders.
    static QSet<QString> secureCodingClasses();
    // Bounds for reading the editor's archived text from a pasteboard
    // (outside input).
    static platform::KeyedArchiveLimits pasteboardArchiveLimits();
    // The editor text of a pasteboard archive: only the built-in classes and
    // the editor's own attribute classes are accepted, within
    // pasteboardArchiveLimits(); anything else fails.
    static QMResult<platform::AttributedString> attributedStringFromPasteboardArchive(const QByteArray& data);

    // ---- Mutators (logged at level 1, notified with edited()) ----
    void replaceCharacters(Range range, const QString& string);
    void replaceCharacters(Range range, const platform::AttributedString& text);
    void setAttributes(const platform::TextAttributes& attributes, Range range);
    void addAttribute(const QString& name, const QVariant& value, Range range);
    void addAttributes(const platform::TextAttributes& attributes, Range range);
    void removeAttribute(const QString& name, Range range);
    void setAttributedString(const platform::AttributedString& text);
    void deleteCharacters(Range range);
    void insert(const platform::AttributedString& text, qsizetype index);
    void append(const platform::AttributedString& text);
    // Notifies attributes only when `text` has the same characters as the
    // replaced range, else characters and attributes.
    void replaceCharactersWithUnmodifiedAttributedString(Range range, const platform::AttributedString& text);

    // Replaces the whole text with already styled text, without attribute
    // fixing or styling for this one change.
    void loadPrevalidatedStorageString(const platform::AttributedString& text);

    platform::MutableAttributedString text() const;
    void setText(const platform::AttributedString& text) { setAttributedString(text); }

    // ---- Typing attributes and styling ----
    platform::TextAttributes defaultTypingAttributes() const;
    virtual platform::TextAttributes suggestedTypingAttributesForInsertionLocation(qsizetype location) const;
    // None here; the rich storage answers its stylist.
    virtual QMTextStylist* stylist() const { return nullptr; }

    bool autoBoldFirstLine() const { return m_autoBoldFirstLine; }
    const std::optional<QFont>& defaultFont() const { return m_defaultFont; }
    const std::optional<platform::ParagraphStyle>& defaultParagraphStyle() const { return m_defaultParagraphStyle; }
    // Deferred until the current edit ends; then the value is stored and a
    // non-empty text is notified as changed in attributes (restyled).
    virtual void setAutoBoldFirstLine(bool autoBoldFirstLine);
    virtual void setDefaultFont(const QFont& font);
    virtual void setDefaultParagraphStyle(const platform::ParagraphStyle& style);
    void invalidateStorage();

    bool needsRevalidation() const { return m_needsRevalidation; }
    void setNeedsRevalidation() { m_needsRevalidation = true; }
    void revalidateIfNeeded();

    bool userEditable() const { return m_userEditable; }
    void setUserEditable(bool editable) { m_userEditable = editable; }
    bool textStylistIsExecuting() const { return m_textStylistIsExecuting; }
    void setTextStylistIsExecuting(bool executing) { m_textStylistIsExecuting = executing; }
    bool shouldFixAttributes() const { return m_shouldFixAttributes; }
    void setShouldFixAttributes(bool fix) { m_shouldFixAttributes = fix; }
    bool isProcessing() const { return m_isProcessing; }
    bool disablesPostProcessing() const { return m_disablesPostProcessing; }

    // Runs `block` with processing-done blocks switched off.
    void withPostProcessingDisabled(const std::function<void()>& block);
    // Runs `block` with the mutator's sendsContentDidChange set to `notify`
    // (restored afterwards); nested calls just run the block.
    void performBlockNotifyingOfChanges(bool notify, const std::function<void()>& block);

    // Inserts `string` as plain text through the mutator (no action name)
    // and selects the position after it. Nothing without a mutator.
    virtual void replaceCharactersWithMarkdownString(Range range, const QString& string);

    // Keyed archive (secure coding) of the text of `range` keeping only the
    // product's own attributes.
    QMResult<QByteArray> archivedAttributedStringInRange(Range range) const;

    // ---- Protected content ----
    bool containsProtectedContentInRange(Range range) const;
    bool locationInMiddleOfProtectedContent(qsizetype location) const;

    // The text to insert at `location` for `replacement`: embedded media
    // duplicated for the entry, line styles carried over.
    platform::AttributedString textForInsertionAtLocation(
        qsizetype location, const platform::AttributedString& replacement) const;

    // ---- Edit bookkeeping ----
    void beginEditing() override;
    void endEditing() override;
    bool isEditing() const { return m_beginEndCount > 0 || m_editedCount > 0; }
    // Ends every open beginEditing() (with a warning when there was one).
    void ensureEndEditing();
    qint64 beginEndCount() const { return m_beginEndCount; }

    // ---- Processing-done blocks ----
    void addProcessingDoneBlock(ProcessingDoneBlock block) { addProcessingDoneBlock(std::move(block), false); }
    // `queueLast`: run after every regular block of the run.
    void addProcessingDoneBlock(ProcessingDoneBlock block, bool queueLast);
    void executeNowOrAddProcessingDoneBlock(ProcessingDoneBlock block)
    {
        executeNowOrAddProcessingDoneBlock(std::move(block), false);
    }
    void executeNowOrAddProcessingDoneBlock(ProcessingDoneBlock block, bool queueLast);
    void callAllProcessingDoneBlocks();

    // ---- Undo bookkeeping ----
    // Called by the content mutator before each edit it makes.
    void addBeginEditingUndoActionIfNeeded();
    // Called when the mutator empties the undo stack.
    void removedAllUndoActions();
    qint64 undoOpenedCount() const { return m_undoOpenedCount; }
    qint64 willUndoRedoCount() const { return m_willUndoRedoCount; }
    const std::shared_ptr<QMTextStorageUndoOpenHelper>& lastUndoOpenHelper() const { return m_lastUndoOpenHelper; }

    // ---- Collaborators ----
    QMEditorContentAnalyzer& analyzer() { return m_analyzer; }
    const QMEditorContentAnalyzer& analyzer() const { return m_analyzer; }
    // The content mutator (the rich storage's is a QMEditorRichContentMutator).
    virtual QMEditorContentMutator* mutator() const { return m_mutator; }
    void setMutator(QMEditorContentMutator* mutator) { m_mutator = mutator; }
    // The mutator attached now, without making one: the storage's own
    // bookkeeping (change signals, undo, attribute fixing) never makes one,
    // so a storage that only converts text stays without editor repairs.
    QMEditorContentMutator* attachedMutator() const { return m_mutator; }
    // The mutator's undo manager, or null.
    QMUndoManager* undoManager() const;

    // ---- Log ----
    qint64 logAllChangesLevel() const { return m_logAllChangesLevel; }
    void setLogAllChangesLevel(qint64 level) { m_logAllChangesLevel = level; }
    // The level set by QM_TEXT_STORAGE_LOGGING_LEVEL (0 when absent or not a number).
    static qint64 logLevelFromEnvironment();
    // True when a message of `level` would be written.
    bool shouldLogAtLevel(qint64 level) const;
    // Writes "TEXT-STORAGE-LOG-(<level>): <message>"; `message` is built only
    // when the level is logged.
    void logAtLevel(qint64 level, const std::function<QString()>& message) const;
    void logAtLevel(qint64 level, const QString& message) const
    {
        logAtLevel(level, [&message] { return message; });
    }

protected:
    void edited(unsigned actions, Range newRange, qsizetype changeInLength) override;
    void processEditing() override;
    // The attribute fixing that processing runs over the edited range,
    // before the layout managers hear of the edit; skipped while
    // shouldFixAttributes() is off. The base makes each paragraph's
    // paragraph style uniform.
    void fixAttributesInRange(Range range) override;
    virtual void fixParagraphStyleAttributeInRange(Range range);
    // Hands a formed log line to the log (a debug message of the core log).
    virtual void writeLogLine(const QString& line) const;

    void setTextStylistExecutingFlag(bool executing) { m_textStylistIsExecuting = executing; }

private:
    friend class QMTextStorageUndoOpenHelper;

    std::vector<ProcessingDoneBlock> m_ultimatelyFinalProcessingDoneBlocks;
    std::vector<ProcessingDoneBlock> m_processingDoneBlocks;
    int m_callProcessingDoneLevel = 0;
    qint64 m_beginEndCount = 0;
    qint64 m_editedCount = 0;
    bool m_needsRevalidation = false;
    std::vector<platform::ObserverToken> m_observers;
    qint64 m_willUndoRedoCount = 0;
    qint64 m_undoOpenedCount = 0;
    std::shared_ptr<QMTextStorageUndoOpenHelper> m_lastUndoOpenHelper;
    bool m_autoBoldFirstLine = false;
    bool m_userEditable = true;
    bool m_textStylistIsExecuting = false;
    bool m_shouldFixAttributes = true;
    bool m_isProcessing = false;
    bool m_processingBlockNotifyingChanges = false;
    bool m_disablesPostProcessing = false;
    std::optional<QFont> m_defaultFont;
    std::optional<platform::ParagraphStyle> m_defaultParagraphStyle;
    QMEditorContentAnalyzer m_analyzer;
    QMEditorContentMutator* m_mutator = nullptr;
    qint64 m_logAllChangesLevel = 0;
    // Liveness token the undo helpers hold weakly.
    std::shared_ptr<QMTextStorage*> m_self;

    void observeUndoNotifications();
    void undoGroupDidOpen();
    void undoGroupWillClose();
    void willUndoChange();
    void didUndoChange();
    void notifyWholeTextAttributesChanged();
};
