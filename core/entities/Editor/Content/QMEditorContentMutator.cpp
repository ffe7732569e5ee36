// The content mutator's core: its analyzer, undo manager and context, selection, editing brackets,
// replacements and attribute changes.
#include "core/entities/Editor/Content/QMEditorContentMutator.h"

// The mutator's core: delegate relays, the editing bracket, the undoable
// replacement and attribute changes, queued selection and change reports.
// Embedded objects and the markdown commands live in their own files.

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMUndoRegistration.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/foundation/Archives/VariantNumbers.h"
#include "platform/text/AttributedStringArchiving.h"

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextAttributes;
using platform::TextRange;

namespace {

QString mutatorRangeText(TextRange range)
{
    return QStringLiteral("{%1, %2}").arg(range.location).arg(range.length);
}

// Null values (absent or an explicit null) and false numbers mean "remove".
bool mutatorValueMeansRemoval(const QVariant& value)
{
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr)
        return true;
    // The type is tested first because toBool() is also false for strings such as "0" or "false",
    // which do not mean removal here.
    if (value.typeId() == QMetaType::Bool || platform::variantHoldsNumber(value))
        return !value.toBool();
    return false;
}

} // namespace

QMEditorContentMutator::QMEditorContentMutator(QMTextStorage& textStorage, QMEditorContentMutatorDelegate* delegate)
    : m_textStorage(textStorage)
    , m_delegate(delegate)
    , m_self(std::make_shared<QMEditorContentMutator*>(this))
{
}

// Undo actions and queued blocks can outlive the mutator. They hold m_self weakly and check it
// twice, for expiry and for this null, before they touch the mutator.
QMEditorContentMutator::~QMEditorContentMutator()
{
    *m_self = nullptr;
}

QMEditorContentAnalyzer& QMEditorContentMutator::analyzer() const
{
    return m_textStorage.analyzer();
}

QMUndoManager* QMEditorContentMutator::undoManager() const
{
    return m_delegate ? m_delegate->undoManagerForEditorContent() : nullptr;
}

platform::ManagedObjectContext* QMEditorContentMutator::managedObjectContext() const
{
    return m_delegate ? m_delegate->context() : nullptr;
}

TextRange QMEditorContentMutator::selectedRange() const
{
    // A queued selection wins, so an edit later in the same bracket builds on the selection asked
    // for earlier and not on the one the delegate still reports.
    if (selectionChangeIsQueued())
        return m_rangeToSafelySelect;
    if (m_delegate) {
        const TextRange selected = m_delegate->selectedRange();
        return selected.isNotFound() ? TextRange(0, 0) : selected;
    }
    return TextRange(0, 0);
}

// ---- Editing bracket and relays ----

void QMEditorContentMutator::beginEditing()
{
    ++m_bracketDepth;
    m_textStorage.beginEditing();
}

void QMEditorContentMutator::endEditing()
{
    // The storage runs its processing-done blocks (the undo bookkeeping
    // among them) here, while the group is still open.
    m_textStorage.endEditing();
    // Only the outermost bracket closes the undo group, and only if this mutator opened it; a
    // group opened by others stays open.
    if (m_bracketDepth > 0 && --m_bracketDepth == 0 && m_openedEventUndoGroup) {
        m_openedEventUndoGroup = false;
        if (QMUndoManager* manager = undoManager())
            manager->endUndoGrouping();
    }
}

void QMEditorContentMutator::addProcessingDoneBlock(ProcessingDoneBlock block)
{
    m_textStorage.addProcessingDoneBlock(std::move(block));
}

void QMEditorContentMutator::executeNowOrAddProcessingDoneBlock(ProcessingDoneBlock block)
{
    m_textStorage.executeNowOrAddProcessingDoneBlock(std::move(block));
}

void QMEditorContentMutator::redrawTextView()
{
    if (m_delegate)
        m_delegate->redrawTextView();
}

AttributedString QMEditorContentMutator::attributedStringFromString(const QString& string)
{
    return AttributedString(string);
}

bool QMEditorContentMutator::currentEventHasModifiers(quint64 mask) const
{
    if (!m_delegate)
        return false;
    const std::optional<quint64> flags = m_delegate->currentEventModifierFlags();
    return flags && (*flags & mask) == mask;
}

// Gives the edits a range that fits the text. For a length of 10, {12, 3} becomes {10, 0} without
// a log entry, so a replacement there appends; {8, 5} becomes {8, 2} with a warning; a negative
// length runs to the end of the text as well.
TextRange QMEditorContentMutator::clampedRange(TextRange range) const
{
    const qsizetype length = m_textStorage.length();
    if (range.isNotFound() || range.location < 0 || range.location > length)
        return TextRange(length, 0);
    if (range.length < 0 || range.end() > length) {
        const TextRange clamped(range.location, length - range.location);
        QMLogWarn("Clamping range %@ to %@ because it went outside the bounds of the string", mutatorRangeText(range),
            mutatorRangeText(clamped));
        return clamped;
    }
    return range;
}

// ---- Undo helpers ----

void QMEditorContentMutator::openEventUndoGroupIfNeeded()
{
    // Opened only when something is about to be registered, so a bracket
    // that changes nothing leaves no empty undo step.
    if (m_bracketDepth == 0 || m_openedEventUndoGroup)
        return;
    QMUndoManager* manager = undoManager();
    // A group that is already open belongs to someone else and takes the new actions as it is.
    // While undoing or redoing, no group is opened here either.
    if (!manager || manager->groupingLevel() > 0 || manager->isUndoing() || manager->isRedoing())
        return;
    manager->beginUndoGrouping();
    m_openedEventUndoGroup = true;
}

// The group has to be open before the first action is registered, so edits call this ahead of
// registerUndo(). Outside a bracket no group would be opened, hence beginEditing() comes first.
void QMEditorContentMutator::prepareUndoableEdit()
{
    openEventUndoGroupIfNeeded();
    m_textStorage.addBeginEditingUndoActionIfNeeded();
}

// The action gets the mutator as an argument and should not capture it. Without an undo manager
// the action is dropped and the edit goes on without undo.
void QMEditorContentMutator::registerUndo(std::function<void(QMEditorContentMutator&)> action)
{
    QMUndoManager* manager = undoManager();
    if (!manager)
        return;
    manager->registerUndo([weak = weakSelf(), action = std::move(action)] {
        const auto self = weak.lock();
        if (self && *self)
            action(**self);
    });
}

void QMEditorContentMutator::setUndoActionName(const QString& name)
{
    QMUndoManager* manager = undoManager();
    // Undo and redo replay the same editing methods, which pass their name again; the guard keeps
    // the replay from renaming the step.
    if (!manager || name.isEmpty() || manager->isUndoing() || manager->isRedoing())
        return;
    // Names are keys of the core's localized strings (the English name).
    manager->setActionName(QMCoreLocalizedString(name));
}

void QMEditorContentMutator::beginUndoGrouping()
{
    // Inside a bracket the event group opens first and this group nests in it. Each call needs its
    // own endUndoGrouping().
    openEventUndoGroupIfNeeded();
    if (QMUndoManager* manager = undoManager())
        manager->beginUndoGrouping();
}

void QMEditorContentMutator::endUndoGrouping(const QString& name)
{
    QMUndoManager* manager = undoManager();
    if (!manager)
        return;
    setUndoActionName(name);
    manager->endUndoGrouping();
}

// ---- Text edits ----

void QMEditorContentMutator::replaceContentInRange(
    TextRange range, const AttributedString& text, const QString& actionName)
{
    const TextRange clamped = clampedRange(range);
    const AttributedString old = m_textStorage.attributedSubstring(clamped);
    // An edit that changes nothing ends here, with no undo action and no change report.
    // addAttributes() comes through here too, so setting what is already set leaves no undo step.
    if (old == text)
        return;
    beginEditing();
    prepareUndoableEdit();
    // The range the new text will fill. Replacing {4, 3} with 5 units gives the inverse {4, 5},
    // which undo fills with the old 3 units. Undo runs this same method, which registers the next
    // inverse, and that serves redo.
    const TextRange inverse(clamped.location, text.length());
    registerUndo([inverse, old, actionName](
                     QMEditorContentMutator& mutator) { mutator.replaceContentInRange(inverse, old, actionName); });
    setUndoActionName(actionName);
    m_textStorage.replaceCharactersWithUnmodifiedAttributedString(clamped, text);
    safelySignalEditorContentDidChange();
    endEditing();
}

void QMEditorContentMutator::replaceContentInRange(TextRange range, const QString& string)
{
    const TextRange clamped = clampedRange(range);
    const TextAttributes attributes = m_textStorage.suggestedTypingAttributesForInsertionLocation(clamped.location);
    replaceContentInRange(clamped, AttributedString(string, attributes));
}

void QMEditorContentMutator::appendString(const QString& string, const TextAttributes& attributes)
{
    appendAttributedString(AttributedString(string, attributes));
}

void QMEditorContentMutator::appendAttributedString(const AttributedString& text)
{
    replaceContentInRange(TextRange(m_textStorage.length(), 0), text);
}

void QMEditorContentMutator::insertString(const QString& string, qsizetype location)
{
    beginEditing();
    replaceContentInRange(TextRange(location, 0), string);
    TextRange selection = selectedRange();
    const qsizetype added = string.size();
    // A caret at the insertion point is carried along: with {5, 0}, three units put in at 5 give
    // {8, 0}. A selection around the point grows: {2, 6} becomes {2, 9}.
    if (selection.location >= location)
        selection.location += added;
    else if (selection.end() > location)
        selection.length += added;
    safelySelectRange(selection);
    endEditing();
}

void QMEditorContentMutator::insertAttributedString(const AttributedString& text, qsizetype location)
{
    beginEditing();
    replaceContentInRange(TextRange(location, 0), text);
    TextRange selection = selectedRange();
    const qsizetype added = text.length();
    // Unlike in insertString(), a caret or selection that starts exactly at `location` stays: {5,
    // 0} remains {5, 0}, ahead of the new text.
    if (selection.location > location)
        selection.location += added;
    else if (selection.location < location && selection.end() > location)
        selection.length += added;
    safelySelectRange(selection);
    endEditing();
}

void QMEditorContentMutator::deleteCharactersInRange(TextRange range)
{
    const TextRange clamped = clampedRange(range);
    if (clamped.length == 0)
        return;
    beginEditing();
    prepareUndoableEdit();
    const AttributedString old = m_textStorage.attributedSubstring(clamped);
    // Undo goes through insertAttributedString(), so the selection is adjusted along with the
    // text. `old` has to be read before the deletion.
    registerUndo([old, location = clamped.location](
                     QMEditorContentMutator& mutator) { mutator.insertAttributedString(old, location); });
    m_textStorage.deleteCharacters(clamped);
    safelySignalEditorContentDidChange();
    endEditing();
}

void QMEditorContentMutator::replaceCharactersInRange(TextRange range, const QByteArray& archivedAttributedString)
{
    const QMResult<AttributedString> unarchived
        = QMTextStorage::attributedStringFromPasteboardArchive(archivedAttributedString);
    if (!unarchived) {
        QMLogError("Error unarchiving attributed string in method "
                   "replaceCharactersInRange:withArchivedAttributedString:. Error: %@",
            unarchived.error().localizedDescription());
        // Nothing to insert: the range stays as it is.
        return;
    }
    beginEditing();
    const TextRange clamped = clampedRange(range);
    // The caret below is placed by the length of this text, the one that goes in, not by that of
    // the archived one.
    const AttributedString text = m_textStorage.textForInsertionAtLocation(clamped.location, unarchived.value());
    replaceContentInRange(clamped, text);
    safelySelectLocation(clamped.location + text.length());
    endEditing();
}

void QMEditorContentMutator::addAttributes(const TextAttributes& attributes, TextRange range, const QString& actionName)
{
    const TextRange clamped = clampedRange(range);
    // Works on a copy and swaps it in as one replacement, so a single undo action restores the old
    // attributes, however mixed they were within the range.
    MutableAttributedString changed(m_textStorage.attributedSubstring(clamped));
    const TextRange whole(0, changed.length());
    TextAttributes added;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        if (mutatorValueMeansRemoval(it.value()))
            changed.removeAttribute(it.key(), whole);
        else
            added.insert(it.key(), it.value());
    }
    if (!added.isEmpty())
        changed.addAttributes(added, whole);
    replaceContentInRange(clamped, changed, actionName);
}

void QMEditorContentMutator::addAttribute(
    const QString& key, const QVariant& value, TextRange range, const QString& actionName)
{
    addAttributes(TextAttributes { { key, value } }, range, actionName);
}

void QMEditorContentMutator::removeAttribute(const QString& key, TextRange range, const QString& actionName)
{
    // Tested before clamping, because clampedRange() would stretch a negative length to the end of
    // the text and the attribute would be removed up to there.
    if (range.isNotFound() || range.length <= 0)
        return;
    if (!m_textStorage.containsAttribute(key, clampedRange(range)))
        return;
    addAttribute(key, QVariant(), range, actionName);
}

// ---- Selection and change reports ----

void QMEditorContentMutator::safelySelectRange(TextRange range)
{
    // Asked before m_rangeToSafelySelect changes. If a block is already waiting, only the range is
    // replaced, so the last selection asked for wins and the delegate is told once.
    const bool alreadyQueued = selectionChangeIsQueued();
    beginEditing();
    prepareUndoableEdit();
    registerUndo(
        [previous = selectedRange()](QMEditorContentMutator& mutator) { mutator.safelySelectRange(previous); });
    m_rangeToSafelySelect = range;
    if (!alreadyQueued) {
        m_textStorage.executeNowOrAddProcessingDoneBlock(
            [weak = weakSelf()](QMTextStorage& storage) {
                const auto self = weak.lock();
                if (!self || !*self)
                    return;
                QMEditorContentMutator& mutator = **self;
                if (!mutator.selectionChangeIsQueued())
                    return;
                TextRange range = mutator.m_rangeToSafelySelect;
                // Cleared before the delegate is told, so that selectedRange() answers from the
                // delegate again.
                mutator.m_rangeToSafelySelect = TextRange::notFound();
                if (!mutator.m_delegate || range == mutator.m_delegate->selectedRange())
                    return;
                // Text may have been removed since the range was queued. A range past the end is
                // not shortened but becomes a caret at the end: {8, 5} in 10 units gives {10, 0}.
                if (range.end() > storage.length())
                    range = TextRange(storage.length(), 0);
                mutator.m_delegate->updateSelectionToRange(range);
            },
            true);
    }
    endEditing();
}

void QMEditorContentMutator::safelySignalEditorContentDidChange()
{
    // While one report waits, further changes add none, so a bracket with many edits reports once.
    if (!m_delegate || !m_sendsContentDidChange || m_needToSignalEditorContentDidChange)
        return;
    // Set before queueing, since the block may run at once and clear it; set afterwards, the flag
    // would stay on and stop later reports.
    m_needToSignalEditorContentDidChange = true;
    m_textStorage.executeNowOrAddProcessingDoneBlock([weak = weakSelf()](QMTextStorage&) {
        const auto self = weak.lock();
        if (!self || !*self)
            return;
        QMEditorContentMutator& mutator = **self;
        // Cleared before the delegate is called, so a change the delegate makes in response gets a
        // report of its own.
        mutator.m_needToSignalEditorContentDidChange = false;
        if (mutator.m_delegate)
            mutator.m_delegate->editorContentDidChange();
    });
}

AttributedString QMEditorContentMutator::attributedStringFixingLineStyleIn(
    const AttributedString& text, TextRange) const
{
    return text;
}
