// The editing delegate: cleaning typed and pasted text, length limits, list rules, undo, and
// forwarding other text-view calls.
#include "core/entities/Editor/Editing/QMEditorEditingDelegate.h"

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Content/QMEditorContentBuilder.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Markdown/QMEntryTextEditingProcessor.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Storage/QMTextStorage.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMUndoRegistration.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <vector>

namespace {

// Decides for each edit whether the text view may carry it out itself or whether it is done here
// through the mutator. textViewShouldChangeTextInRange is the hub: it cleans and limits the new
// text, then tries the protected-content, processor and plain replacement paths in turn, returning
// false once one of them has made the change. Selection and text changes come back afterwards and
// are passed to a callback and then to the text view's own delegate. The callbacks and the typing
// attributes share m_lock and are copied out under it.
const QString kSelectionSelector = QStringLiteral("textViewDidChangeSelection:");
const QString kTextChangeSelector = QStringLiteral("textDidChange:");

// The delegate calls this class answers itself.
bool editingDelegateAnswersSelector(const QString& selector)
{
    // respondsToSelector consults this list before the outer delegate, so a call newly handled by
    // this class needs its name here too.
    static const QStringList own {
        QStringLiteral("textView:shouldChangeTextInRange:replacementString:"),
        QStringLiteral("textView:shouldChangeTextInRange:replacementText:"),
        QStringLiteral("textView:applyTextEditingResult:"),
        QStringLiteral("textView:replaceTextInRange:preservingProtectedContentWithReplacementString:"),
        QStringLiteral("textView:replaceContentInRange:withAttributedString:actionName:"),
        kSelectionSelector,
        kTextChangeSelector,
        QStringLiteral("shouldDeleteBackwardsForRange:"),
    };
    return own.contains(selector);
}

} // namespace

// m_self holds the raw `this` for blocks that run later. They keep a weak pointer to it, which
// expires with this object, so a late block does nothing.
QMEditorEditingDelegate::QMEditorEditingDelegate(QMEditorRichContentMutator& mutator)
    : m_mutator(mutator)
    , m_self(std::make_shared<QMEditorEditingDelegate*>(this))
{
}

QMEditorEditingDelegate::~QMEditorEditingDelegate() = default;

QMEditorEditingProcessor* QMEditorEditingDelegate::editingProcessor() const
{
    // A default processor is made on first use; the member keeps ownership and callers get a plain
    // pointer.
    if (!m_editingProcessor)
        m_editingProcessor = std::make_shared<QMEntryTextEditingProcessor>();
    return m_editingProcessor.get();
}

QMEditorEditingDelegate::Callback QMEditorEditingDelegate::textChangedCallback() const
{
    // The callback is copied under the lock and run by the caller after it is released.
    std::lock_guard lock(m_lock);
    return m_textChangedCallback;
}

void QMEditorEditingDelegate::setTextChangedCallback(Callback callback)
{
    std::lock_guard lock(m_lock);
    m_textChangedCallback = std::move(callback);
}

QMEditorEditingDelegate::Callback QMEditorEditingDelegate::selectionChangedCallback() const
{
    std::lock_guard lock(m_lock);
    return m_selectionChangedCallback;
}

void QMEditorEditingDelegate::setSelectionChangedCallback(Callback callback)
{
    std::lock_guard lock(m_lock);
    m_selectionChangedCallback = std::move(callback);
}

platform::TextAttributes QMEditorEditingDelegate::textViewAttributes() const
{
    std::lock_guard lock(m_lock);
    return m_textViewAttributes;
}

void QMEditorEditingDelegate::setTextViewAttributes(const platform::TextAttributes& attributes)
{
    std::lock_guard lock(m_lock);
    m_textViewAttributes = attributes;
}

QMEditorEditingDelegate::Callback QMEditorEditingDelegate::lengthLimitReachedCallback() const
{
    std::lock_guard lock(m_lock);
    return m_lengthLimitReachedCallback;
}

void QMEditorEditingDelegate::setLengthLimitReachedCallback(Callback callback)
{
    std::lock_guard lock(m_lock);
    m_lengthLimitReachedCallback = std::move(callback);
}

// How many characters the new text may have. The result is negative when the text stays over the
// limit even without the replaced part: 5 over with 2 replaced gives -3.
qsizetype QMEditorEditingDelegate::roomForReplacement(qsizetype textLength, qsizetype replacedLength)
{
    // The replaced characters go away, so they count as room.
    return maximumTextLength - (textLength - replacedLength);
}

bool QMEditorEditingDelegate::textViewShouldChangeTextInRange(
    QMEditorEditingTextView& textView, Range range, const std::optional<QString>& string)
{
    QMTextStorage& storage = textView.textStorage();
    // These attributes style the text that textViewApplyTextEditingResult inserts, so they are
    // refreshed before any path below can reach it.
    if (storage.isEditing())
        setTextViewAttributes(
            storage.suggestedTypingAttributesForInsertionLocation(m_mutator.selectedRange().location));
    else
        setTextViewAttributes(textView.typingAttributes());

    if (!string)
        return false;

    // Undo and redo bypass the cleaning, the limit and the processor, so the restored text goes in
    // as the text view recorded it.
    QMUndoManager* undoManager = textView.undoManager();
    if (undoManager && (undoManager->isUndoing() || undoManager->isRedoing())) {
        // The text view replays the change itself; report it once the
        // storage has processed it.
        std::weak_ptr<QMEditorEditingDelegate*> weakSelf = m_self;
        m_mutator.addProcessingDoneBlock([weakSelf](QMTextStorage&) {
            if (const auto self = weakSelf.lock())
                (*self)->m_mutator.safelySignalEditorContentDidChange();
        });
        return true;
    }
    // Set while textViewApplyTextEditingResult runs. A change the view asks about in that time
    // comes from this class, and handling it again would process the same edit twice.
    if (m_isProgrammaticallyEditingText)
        return true;

    // Only characters that exist may count as room: in a text of 10, a range of 5 starting at 8
    // replaces 2.
    const Range replaced = m_mutator.clampedRange(range);
    const qsizetype room = roomForReplacement(storage.length(), replaced.length);
    const QString sanitized = QMEditorContentBuilder::sanitizedTextForText(*string, room);
    // A second pass without the limit tells cutting from cleaning. With room for 5, a string of 7
    // that comes back as 5 here but as 7 there is reported; one that gives 5 both times is not.
    const bool changedByCleaning = sanitized != *string;
    // Only a string longer than the room can have been cut by the limit
    // (cleaning alone also shortens it).
    if (changedByCleaning && string->size() > room
        && QMEditorContentBuilder::sanitizedTextForText(*string, string->size()).size() > sanitized.size()) {
        if (const Callback told = lengthLimitReachedCallback())
            told();
    }

    // Must come before the other paths, which replace the whole range and would take the protected
    // runs with it.
    if (storage.containsProtectedContentInRange(range)) {
        textViewReplaceTextInRange(textView, range, sanitized);
        return false;
    }
    if (QMEditorEditingProcessor* processor = editingProcessor();
        processor && processor->wantsToProcessReplacementText(sanitized)) {
        // Without a result the edit falls through to the checks below, as if the processor had not
        // asked for it.
        if (const std::optional<QMTextEditingResult> result
            = processor->editingResultForOldText(storage.string(), range, sanitized)) {
            textViewApplyTextEditingResult(textView, *result);
            // Set after the result is applied, because textDidChange clears the flag.
            if (result->shouldAutocapitalizeNextWord && textView.offersAutocapitalizeNextWord())
                textView.setAutocapitalizeNextWord(true);
            return false;
        }
    }
    // The view would insert the original string, so a cleaned one has to be put in here. A range
    // holding embedded content also goes through the mutator.
    if (changedByCleaning || storage.analyzer().firstEmbeddedContentInRange(range)) {
        textViewApplyTextEditingResult(textView, QMTextEditingResult::resultForReplacingRange(range, sanitized));
        return false;
    }
    return true;
}

void QMEditorEditingDelegate::textViewApplyTextEditingResult(
    QMEditorEditingTextView& textView, const QMTextEditingResult& result)
{
    // Stays set until the selection is in place, so changes the view asks about meanwhile are let
    // through. The selection comes second because it refers to the text after the replacement.
    m_isProgrammaticallyEditingText = true;
    const platform::AttributedString replacement(result.replacementText, textViewAttributes());
    textViewReplaceContentInRange(textView, result.editedRange, replacement, QString());
    textView.setSelectedRange(result.selectionRange);
    m_isProgrammaticallyEditingText = false;
}

void QMEditorEditingDelegate::textViewReplaceTextInRange(
    QMEditorEditingTextView& textView, Range range, const QString& string)
{
    QMTextStorage& storage = textView.textStorage();
    // Read before the replacement, while the surroundings of the location are still the old ones.
    const platform::AttributedString newText(
        string, storage.suggestedTypingAttributesForInsertionLocation(range.location));
    if (range.end() > 0 && storage.length() > 0 && storage.containsProtectedContentInRange(range)) {
        if (range.length > 0) {
            // Keep only the protected runs of the replaced text, behind the
            // new text.
            platform::MutableAttributedString kept(storage.attributedSubstring(range));
            std::vector<Range> unprotected;
            kept.enumerateAttribute(QMTextAttributes::protectedContent(), Range(0, kept.length()),
                platform::EnumerationOptions::Forward, [&unprotected](const QVariant& value, Range run, bool&) {
                    // An invalid value marks a run without the protected attribute.
                    if (!value.isValid())
                        unprotected.push_back(run);
                });
            // Last first, so the earlier runs stay valid. With six characters and only the one at
            // 3 protected, the runs are 0 to 2 and 4 to 5; deleting the later one leaves the first
            // in place.
            for (auto run = unprotected.rbegin(); run != unprotected.rend(); ++run)
                kept.deleteCharacters(*run);
            platform::MutableAttributedString combined(newText);
            combined.append(kept);
            m_mutator.beginEditing();
            m_mutator.replaceContentInRange(range, combined);
            m_mutator.endEditing();
        } else {
            // A bare insertion replaces nothing, so there are no protected runs to carry over.
            m_mutator.replaceContentInRange(range, newText);
        }
        // The caret lands between the new text and the kept protected runs: two characters typed
        // at 10 put it at 12.
        textView.setSelectedRange(Range(range.location + newText.length(), 0));
        return;
    }
    m_mutator.replaceContentInRange(range, newText);
    // After the new text: typed text leaves the caret behind it.
    textView.setSelectedRange(Range(range.location + newText.length(), 0));
}

void QMEditorEditingDelegate::textViewReplaceContentInRange(
    QMEditorEditingTextView&, Range range, const platform::AttributedString& text, const QString& actionName)
{
    m_mutator.replaceContentInRange(range, text, actionName);
}

void QMEditorEditingDelegate::textViewDidChangeSelection(QMEditorEditingTextView& textView)
{
    const Range selection = textView.selectedRange();
    if (m_scrollToCentrallyVisible && textView.offersScrollRangeToCentrallyVisible())
        textView.scrollRangeToCentrallyVisible(selection);
    if (const Callback callback = selectionChangedCallback())
        callback();
    // This class answers the selector itself, so the outer delegate hears of the change only
    // through this explicit call.
    if (const auto delegate = textViewDelegate(); delegate && delegate->respondsToSelector(kSelectionSelector))
        delegate->textViewDidChangeSelection(textView);
    // Posted on each selection change, so moving a bare caret posts the unselected notification
    // even if nothing was selected before.
    platform::NotificationCenter::defaultCenter().post(
        selection.length > 0 ? QMITextHasBeenSelectedNotification : QMITextHasBeenUnselectedNotification);
    if (QMEditorEditingProcessor* processor = editingProcessor(); processor
        && processor->ifCursorIsNextToHeaderOrListPrefix(textView.textStorage().string(), selection)
        && textView.offersAutocapitalizeNextWord())
        textView.setAutocapitalizeNextWord(true);
}

void QMEditorEditingDelegate::textDidChange(QMEditorEditingTextView& textView)
{
    // Cleared before the callback and the delegate run, so a value either of them sets is kept.
    if (textView.offersAutocapitalizeNextWord())
        textView.setAutocapitalizeNextWord(false);
    if (const Callback callback = textChangedCallback())
        callback();
    if (const auto delegate = textViewDelegate(); delegate && delegate->respondsToSelector(kTextChangeSelector))
        delegate->textDidChange(textView);
}

bool QMEditorEditingDelegate::shouldDeleteBackwardsForRange(Range)
{
    return true;
}

bool QMEditorEditingDelegate::respondsToSelector(const QString& selector) const
{
    // Claiming the outer delegate's selectors as well lets the text view send those calls here,
    // where forwardCall passes them on.
    if (editingDelegateAnswersSelector(selector))
        return true;
    const auto delegate = textViewDelegate();
    return delegate && delegate->respondsToSelector(selector);
}

void QMEditorEditingDelegate::forwardCall(const QString& selector, QMEditorEditingTextView* textView)
{
    const auto delegate = textViewDelegate();
    // Checked again at the time of the call, since the delegate may differ from the one
    // respondsToSelector asked. A call nobody answers is logged and dropped.
    if (delegate && delegate->respondsToSelector(selector)) {
        delegate->performForwardedCall(selector, textView);
        return;
    }
    QMLogWarn("Editing delegate received a call to %@, but its own delegate (%@) does not respond to that!", selector,
        delegate ? delegate->className() : QStringLiteral("(null)"));
}
