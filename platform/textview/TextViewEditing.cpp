// TextView: changing the text (typing, deleting, replacing), its undo and
// typing runs, typing attributes and fonts.

#include "platform/textview/TextView.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "platform/text/TextStorage.h"
#include "platform/textview/TextBoundaries.h"
#include "platform/textview/TextViewAccessibleEvents.h"
#include "platform/textview/TextViewDelegate.h"

#include <QFont>

#include <algorithm>

namespace platform {

// The text one typing run produced and what it replaced; the run's single
// undo action restores `replaced` over `range`.
struct TextView::TypingRun {
    // Where the run's text lies now. Typing lengthens it and deleting back shortens it, so it has
    // to match the storage for the undo action to replace the right characters.
    TextRange range;
    AttributedString replaced;
    // Shared by all keys of the run: `before` stays from the first key, while `after` moves on
    // with the latest one.
    std::shared_ptr<EditGenerationStep> generations;
    // The manager that holds the run's action; a key recorded in another manager can't join the
    // run.
    UndoManager* undoManager = nullptr;
    // Cleared when the run is broken or its undo action runs; from then on no key extends it.
    bool open = true;
};

namespace {

const QString textViewTypingActionName = QStringLiteral("Typing");

// Fits a range into a text of `length` characters and takes a negative length as 0. With length
// 10, (8, 5) becomes (8, 2) and (12, 3) becomes (10, 0).
TextRange textViewClip(TextRange range, qsizetype length)
{
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, length);
    const qsizetype stop = std::clamp<qsizetype>(range.location + std::max<qsizetype>(range.length, 0), start, length);
    return TextRange(start, stop - start);
}

} // namespace

UndoManager* TextView::undoManager() const
{
    return m_undoManager;
}

// An open run is closed first because its undo action sits in the manager being left. Null selects
// the view's own manager.
void TextView::setUndoManager(UndoManager* undoManager)
{
    breakUndoCoalescing();
    m_undoManager = undoManager ? undoManager : m_ownUndoManager.get();
}

// The next key starts a new undo step. The registered undo action holds the run too, so dropping
// it here doesn't lose what it restores.
void TextView::breakUndoCoalescing()
{
    if (m_typingRun) {
        m_typingRun->open = false;
        m_typingRun.reset();
    }
}

bool TextView::isCoalescingUndo() const
{
    return m_typingRun && m_typingRun->open;
}

// A view that isn't editable refuses without asking the delegate; without a delegate an editable
// view agrees.
bool TextView::shouldChangeTextInRange(TextRange range, const std::optional<QString>& replacement)
{
    if (!m_editable)
        return false;
    return !m_delegate || m_delegate->textViewShouldChangeTextInRange(*this, range, replacement);
}

// Tells observers first, then the delegate, then the signal's receivers. Callers run it after
// selection and geometry are up to date, so a listener can read both.
void TextView::didChangeText()
{
    NotificationCenter::defaultCenter().post(TextDidChangeNotification, this);
    if (m_delegate)
        m_delegate->textDidChange(*this);
    emit textChanged();
}

void TextView::noteEditingBegan()
{
    if (m_editingBegan)
        return;
    // Set before anyone is told, so an edit made by a listener doesn't announce the beginning a
    // second time.
    m_editingBegan = true;
    NotificationCenter::defaultCenter().post(TextDidBeginEditingNotification, this);
    if (m_delegate)
        m_delegate->textDidBeginEditing(*this);
}

AttributedString TextView::typedText(const QString& text) const
{
    return AttributedString(text, typingAttributes());
}

// The bare replacement under the other edits: it asks no delegate, records no undo and leaves the
// selection to the caller. The range must already fit the storage, as nothing here clips it.
void TextView::replaceRaw(TextRange range, const AttributedString& text, bool userEdit)
{
    TextStorage* storage = textStorage();
    if (!storage)
        return;
    // A depth rather than a flag, because callers such as editCharacters have raised it already
    // when they get here.
    ++m_ownEditDepth;
    // Told before the storage changes, while `range` still describes the old characters; the
    // matching call follows once editing has ended.
    m_accessibleEvents->viewWillReplace(range, text.length());
    storage->beginEditing();
    if (userEdit)
        replaceCharactersForUserEdit(*storage, range, text);
    else
        storage->replaceCharacters(range, text);
    storage->endEditing();
    m_accessibleEvents->viewDidReplace();
    --m_ownEditDepth;
}

// The step for edits that come through editCharacters. Undo, marked text and
// replaceCharactersInRange go straight to the storage instead. It runs between beginEditing and
// endEditing.
void TextView::replaceCharactersForUserEdit(TextStorage& storage, TextRange range, const AttributedString& text)
{
    storage.replaceCharacters(range, text);
}

// A change by the program: no undo action and no question to the delegate. The typing run is
// closed since its recorded range might no longer fit the text.
void TextView::replaceCharactersInRange(TextRange range, const QString& string)
{
    TextStorage* storage = textStorage();
    if (!storage)
        return;
    breakUndoCoalescing();
    replaceRaw(textViewClip(range, storage->length()), typedText(string));
}

// The common path for typing, deleting and replacing: ask, record the undo, change, place the
// caret, then tell the listeners. The undo part has to come before the change because it reads the
// old characters and the old generation. False means nothing was changed here.
bool TextView::editCharacters(TextRange range, const AttributedString& text, EditKind kind, const QString& actionName)
{
    TextStorage* storage = textStorage();
    if (!storage)
        return false;
    range = textViewClip(range, storage->length());
    if (!shouldChangeTextInRange(range, text.string()))
        return false;
    // The delegate may have changed the text while it was asked.
    range = textViewClip(range, storage->length());
    noteEditingBegan();
    UndoManager* undo = m_allowsUndo ? m_undoManager : nullptr;
    if (undo) {
        const bool continues = isCoalescingUndo() && m_typingRun->undoManager == undo;
        // Typing joins the run when it inserts right at its end. After "hi" typed at 5 the run is
        // (5, 2), so a key at 7 makes it (5, 3); a key elsewhere, or over a selection, starts a
        // new run.
        if (kind == EditKind::Typing && continues && range.isEmpty() && range.location == m_typingRun->range.end()) {
            m_typingRun->range.length += text.length();
            // The run's step is reused, so the end of this edit moves its `after` forward.
            m_editGenerationStep = m_typingRun->generations;
        } else if (kind == EditKind::DeletingTyping && continues && text.length() == 0
            && range.end() == m_typingRun->range.end()) {
            TypingRun& run = *m_typingRun;
            m_editGenerationStep = run.generations;
            // Deleting inside the typed text just shortens the run: from (5, 2), removing (6, 1)
            // leaves (5, 1), and `replaced` stays as it was.
            if (range.length <= run.range.length) {
                run.range.length -= range.length;
            } else {
                // Deleting past what the run typed: the text before it joins
                // what the run replaced.
                MutableAttributedString replaced(
                    storage->attributedSubstring(TextRange(range.location, run.range.location - range.location)));
                // Backspace twice at the end of "abc": the first starts a run at (2, 0) that
                // replaced "c", the second puts "b" before it. The run is then (1, 0) with "bc",
                // and one undo brings both back.
                replaced.append(run.replaced);
                run.replaced = replaced;
                run.range = TextRange(range.location, 0);
            }
        } else if (kind == EditKind::Other) {
            breakUndoCoalescing();
            registerReplacementUndo(
                TextRange(range.location, text.length()), storage->attributedSubstring(range), actionName);
        } else {
            breakUndoCoalescing();
            // A run begins with what its first key replaces, so typing over a selection restores
            // that selection's text on undo.
            auto run = std::make_shared<TypingRun>();
            run->range = TextRange(range.location, text.length());
            run->replaced = storage->attributedSubstring(range);
            run->generations = std::make_shared<EditGenerationStep>(EditGenerationStep { m_editGeneration, {} });
            run->undoManager = undo;
            m_typingRun = run;
            m_editGenerationStep = run->generations;
            QPointer<TextView> self(this);
            // The action shares the run instead of copying it. Later keys change the run's range
            // and text, and this one action then undoes them all.
            undo->registerUndo([self, run] {
                // Closed before the text is restored, so a key typed afterwards can't extend a run
                // that was undone.
                run->open = false;
                if (self)
                    self->replaceForUndo(run->range, run->replaced, textViewTypingActionName, *run->generations);
            });
            undo->setActionName(textViewTypingActionName);
        }
    }
    // Held over both the replacement and the caret move, so the two count as one edit of the
    // view's own.
    ++m_ownEditDepth;
    replaceRaw(range, text, true);
    const qsizetype caret = range.location + text.length();
    setSelection(caret, caret, SelectionAffinity::Downstream, false, false);
    --m_ownEditDepth;
    endEditGenerationStep();
    updateGeometryNow();
    didChangeText();
    scrollRangeToVisible(selectedRange());
    return true;
}

// `newRange` is where the new text will lie, `oldText` what goes back there. Replacing 3
// characters at 4 with 5 records (4, 5) and the 3 old ones. Call it while the storage still has
// the old text.
void TextView::registerReplacementUndo(TextRange newRange, const AttributedString& oldText, const QString& actionName)
{
    UndoManager* undo = m_allowsUndo ? m_undoManager : nullptr;
    if (!undo)
        return;
    // The manager can outlive the view; the guarded pointer makes the action do nothing then.
    QPointer<TextView> self(this);
    // Registered before the change it undoes: the generation now is the one
    // to come back to.
    auto step = std::make_shared<EditGenerationStep>(EditGenerationStep { m_editGeneration, {} });
    m_editGenerationStep = step;
    undo->registerUndo([self, newRange, oldText, actionName, step] {
        if (self)
            self->replaceForUndo(newRange, oldText, actionName, *step);
    });
    undo->setActionName(actionName);
}

// Call after the storage has changed: it completes the pending step with the generation the edit
// led to. Without undo there is no pending step, and nothing is written.
void TextView::endEditGenerationStep()
{
    if (m_editGenerationStep)
        m_editGenerationStep->after = m_editGeneration;
    m_editGenerationStep.reset();
}

// Runs for undo and redo alike: puts `text` over `range` and registers the inverse. It doesn't ask
// the delegate.
void TextView::replaceForUndo(
    TextRange range, const AttributedString& text, const QString& actionName, const EditGenerationStep& step)
{
    TextStorage* storage = textStorage();
    if (!storage)
        return;
    // Recorded ranges count without the marked characters, so these leave before the range is
    // used.
    if (hasMarkedText())
        removeMarkedTextRaw();
    breakUndoCoalescing();
    range = textViewClip(range, storage->length());
    // The inverse first: while undoing it becomes the redo, and back.
    const quint64 undoneFrom = m_editGeneration;
    registerReplacementUndo(TextRange(range.location, text.length()), storage->attributedSubstring(range), actionName);
    ++m_ownEditDepth;
    replaceRaw(range, text);
    // Going back is right only if nothing else changed the text since. With a step from 7 to 8,
    // undoing at 8 returns to 7; undoing at 9 keeps the generation the replacement gave.
    if (step.after == undoneFrom)
        m_editGeneration = step.before;
    // After the generation was set back, so the inverse records 8 to 7 in that example, and redo
    // can return to 8.
    endEditGenerationStep();
    // The caret after what came back, as the desktop's editors leave it: a
    // selection there would be replaced by the next key.
    const qsizetype caret = range.location + text.length();
    setSelection(caret, caret, SelectionAffinity::Downstream, false, false);
    --m_ownEditDepth;
    // The next key then takes the look of the restored text, not of what was undone.
    typingAttributesFromSelection();
    updateGeometryNow();
    didChangeText();
    scrollRangeToVisible(selectedRange());
}

bool TextView::replaceRangeWithUndo(TextRange range, const AttributedString& text, const QString& actionName)
{
    return editCharacters(range, text, EditKind::Other, actionName);
}

// Without a given range the text replaces the marked text, or else the selection. It is typing, so
// it can join the open run.
void TextView::insertText(const QString& text, TextRange replacementRange)
{
    if (!m_editable || !textStorage())
        return;
    TextRange range;
    if (hasMarkedText()) {
        // Copied because removing the marked text resets the member, and `follow` still needs the
        // old place.
        const TextRange marked = m_markedRange;
        range = replacementRange.isNotFound() ? marked : replacementRange;
        removeMarkedTextRaw();
        // The range as it lies without the marked characters.
        const auto follow = [&](qsizetype position) {
            if (position <= marked.location)
                return position;
            if (position >= marked.end())
                return position - marked.length;
            return marked.location;
        };
        // With (5, 3) marked, a replacement of (2, 8) becomes (2, 5), and the marked range itself
        // becomes (5, 0).
        const qsizetype start = follow(range.location);
        range = TextRange(start, follow(range.end()) - start);
    } else {
        range = replacementRange.isNotFound() ? selectedRange() : replacementRange;
    }
    editCharacters(range, typedText(text), EditKind::Typing, textViewTypingActionName);
}

// An empty range returns before the delegate is asked. The kind decides both the action's name and
// whether the deletion may join a typing run.
void TextView::deleteRange(TextRange range, EditKind kind)
{
    if (range.isEmpty())
        return;
    editCharacters(
        range, AttributedString(), kind, kind == EditKind::Other ? QStringLiteral("Delete") : textViewTypingActionName);
}

void TextView::deleteBackward()
{
    const TextStorage* storage = textStorage();
    if (!m_editable || !storage)
        return;
    // The composed text becomes ordinary text first, so the deletion works on characters that undo
    // knows.
    if (hasMarkedText())
        unmarkText();
    const TextRange selection = selectedRange();
    if (!selection.isEmpty()) {
        deleteRange(selection, EditKind::DeletingTyping);
        return;
    }
    if (selection.location == 0)
        return;
    // The boundary decides how much goes, so one press may take several code units.
    const qsizetype previous = textboundaries::previousCharacterBoundary(storage->string(), selection.location);
    deleteRange(TextRange(previous, selection.location - previous), EditKind::DeletingTyping);
}

// Uses the plain kind of edit, unlike deleteBackward: each forward deletion is an undo step of its
// own and ends an open typing run.
void TextView::deleteForward()
{
    const TextStorage* storage = textStorage();
    if (!m_editable || !storage)
        return;
    if (hasMarkedText())
        unmarkText();
    const TextRange selection = selectedRange();
    if (!selection.isEmpty()) {
        deleteRange(selection, EditKind::Other);
        return;
    }
    const qsizetype next = textboundaries::nextCharacterBoundary(storage->string(), selection.location);
    deleteRange(TextRange(selection.location, next - selection.location), EditKind::Other);
}

// ---- Typing attributes and fonts ----

void TextView::setTypingAttributes(const TextAttributes& attributes)
{
    m_typingAttributes = attributes;
    // An attachment belongs to its own character only.
    m_typingAttributes.remove(AttributeName::attachment);
}

// An empty text has nothing to take from, so the previous typing attributes stay in force.
void TextView::typingAttributesFromSelection()
{
    const TextStorage* storage = textStorage();
    if (!storage || storage->length() == 0)
        return;
    const TextRange selection = selectedRange();
    // A caret takes the character before it; a selection its first one.
    qsizetype index = selection.isEmpty() ? selection.location - 1 : selection.location;
    // A caret at 5 reads character 4; a caret at 0 would give -1 and reads the first character
    // instead.
    index = std::clamp<qsizetype>(index, 0, storage->length() - 1);
    setTypingAttributes(storage->attributesAt(index));
}

// Gives the whole text one font without undo or a question to the delegate. The typing attributes
// get it too, so an empty view also types in it.
void TextView::setTextFont(const QFont& font)
{
    TextStorage* storage = textStorage();
    if (storage && storage->length() > 0) {
        breakUndoCoalescing();
        ++m_ownEditDepth;
        storage->addAttribute(AttributeName::font, font, TextRange(0, storage->length()));
        --m_ownEditDepth;
    }
    TextAttributes attributes = typingAttributes();
    attributes.insert(AttributeName::font, font);
    setTypingAttributes(attributes);
    scheduleGeometryUpdate();
}

// "bold" switches the weight; any other value switches italics. With a selection the change is
// undoable, with a caret it alters just the typing attributes.
void TextView::toggleFontTrait(const QVariant& trait)
{
    TextStorage* storage = textStorage();
    if (!storage)
        return;
    const bool bold = trait.toString() == QLatin1String("bold");
    const auto fontOf = [](const QVariant& value) {
        // Characters without a font attribute count as having the default QFont.
        return value.metaType() == QMetaType::fromType<QFont>() ? value.value<QFont>() : QFont();
    };
    const auto has = [&](const QFont& font) { return bold ? font.bold() : font.italic(); };
    const auto with = [&](QFont font, bool on) {
        if (bold)
            font.setBold(on);
        else
            font.setItalic(on);
        return font;
    };
    const TextRange selection = selectedRange();
    if (selection.isEmpty()) {
        TextAttributes attributes = typingAttributes();
        const QFont font = fontOf(attributes.value(AttributeName::font));
        attributes.insert(AttributeName::font, with(font, !has(font)));
        setTypingAttributes(attributes);
        return;
    }
    if (!shouldChangeTextInRange(selection, std::nullopt))
        return;
    // On when any part is without the trait, as a toolbar toggle reads.
    bool allHave = true;
    storage->enumerateAttribute(
        AttributeName::font, selection, EnumerationOptions::Forward, [&](const QVariant& value, TextRange, bool& stop) {
            if (!has(fontOf(value))) {
                allHave = false;
                stop = true;
            }
        });
    breakUndoCoalescing();
    // The old characters with their attributes serve as the undo text; the length is unchanged, so
    // the selection is also the new range.
    registerReplacementUndo(selection, storage->attributedSubstring(selection), QStringLiteral("Font"));
    ++m_ownEditDepth;
    storage->beginEditing();
    // Collected first and applied afterwards, since setting attributes while walking them would
    // change the runs being walked.
    std::vector<std::pair<TextRange, QFont>> changes;
    storage->enumerateAttribute(AttributeName::font, selection, EnumerationOptions::Forward,
        [&](const QVariant& value, TextRange range, bool&) {
            // Each run keeps its own font apart from the trait. With "ab" bold and "c" plain, the
            // first toggle makes all three bold and the second makes none bold.
            changes.emplace_back(range, with(fontOf(value), !allHave));
        });
    for (const auto& [range, font] : changes)
        storage->addAttribute(AttributeName::font, font, range);
    storage->endEditing();
    --m_ownEditDepth;
    endEditGenerationStep();
    updateGeometryNow();
    didChangeText();
}

} // namespace platform
