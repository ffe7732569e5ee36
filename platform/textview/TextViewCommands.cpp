// TextView: commands by selector, their validation, and key events.

#include "platform/textview/TextView.h"

#include "platform/foundation/UndoManager.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/KeyBindings.h"
#include "platform/textview/SpellChecker.h"
#include "platform/textview/TextBoundaries.h"
#include "platform/textview/TextViewDelegate.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace platform {

namespace {

// Turns keys, menu entries and named selectors into calls on the view. A key press goes first to
// an open completion list, then through the key bindings to doCommandBySelector, and otherwise is
// typed as text. A command is offered to the delegate, then to the view's own actions, where those
// set by setAction hide the built-in ones, and at last to the command handler. Validation follows
// the same selectors, and both menus and shortcut overrides ask it whether a command can run now.
// The built-in table is made on first use and kept by the view.
const char* const textViewSelectorProperty = "qmSelector";
// Both names are dynamic properties on the QAction, so a plain action can carry a command without
// a subclass.
const char* const textViewArgumentProperty = "qmSelectorArgument";

} // namespace

// The caret movements: selector, movement, whether it extends the selection.
#define QM_TEXTVIEW_MOVE(selector, movement, extend)                                                                   \
    {                                                                                                                  \
        QStringLiteral(selector), CaretMovement::movement, extend                                                      \
    }

// Builds the whole table in one go. The actions capture this, so the table must not outlive the
// view or be given to another one. Helpers defined as locals here are captured by value, since
// they are gone by the time an action runs.
std::map<QString, TextView::Action> TextView::makeBuiltInActions()
{
    struct MovementCommand {
        QString selector;
        CaretMovement movement;
        bool extend;
    };
    // Several selectors may share a movement: moveWordBackward: and moveWordLeft: both give
    // WordLeft, while moveBackward: and moveLeft: stay distinct. The variants that end in
    // AndModifySelection: pass true, which extends the selection instead of moving the caret
    // alone.
    const MovementCommand movements[] = {
        QM_TEXTVIEW_MOVE("moveLeft:", Left, false),
        QM_TEXTVIEW_MOVE("moveLeftAndModifySelection:", Left, true),
        QM_TEXTVIEW_MOVE("moveRight:", Right, false),
        QM_TEXTVIEW_MOVE("moveRightAndModifySelection:", Right, true),
        QM_TEXTVIEW_MOVE("moveBackward:", Backward, false),
        QM_TEXTVIEW_MOVE("moveBackwardAndModifySelection:", Backward, true),
        QM_TEXTVIEW_MOVE("moveForward:", Forward, false),
        QM_TEXTVIEW_MOVE("moveForwardAndModifySelection:", Forward, true),
        QM_TEXTVIEW_MOVE("moveUp:", Up, false),
        QM_TEXTVIEW_MOVE("moveUpAndModifySelection:", Up, true),
        QM_TEXTVIEW_MOVE("moveDown:", Down, false),
        QM_TEXTVIEW_MOVE("moveDownAndModifySelection:", Down, true),
        QM_TEXTVIEW_MOVE("moveWordLeft:", WordLeft, false),
        QM_TEXTVIEW_MOVE("moveWordLeftAndModifySelection:", WordLeft, true),
        QM_TEXTVIEW_MOVE("moveWordBackward:", WordLeft, false),
        QM_TEXTVIEW_MOVE("moveWordBackwardAndModifySelection:", WordLeft, true),
        QM_TEXTVIEW_MOVE("moveWordRight:", WordRight, false),
        QM_TEXTVIEW_MOVE("moveWordRightAndModifySelection:", WordRight, true),
        QM_TEXTVIEW_MOVE("moveWordForward:", WordRight, false),
        QM_TEXTVIEW_MOVE("moveWordForwardAndModifySelection:", WordRight, true),
        QM_TEXTVIEW_MOVE("moveToBeginningOfLine:", LineStart, false),
        QM_TEXTVIEW_MOVE("moveToBeginningOfLineAndModifySelection:", LineStart, true),
        QM_TEXTVIEW_MOVE("moveToLeftEndOfLine:", LineStart, false),
        QM_TEXTVIEW_MOVE("moveToLeftEndOfLineAndModifySelection:", LineStart, true),
        QM_TEXTVIEW_MOVE("moveToEndOfLine:", LineEnd, false),
        QM_TEXTVIEW_MOVE("moveToEndOfLineAndModifySelection:", LineEnd, true),
        QM_TEXTVIEW_MOVE("moveToRightEndOfLine:", LineEnd, false),
        QM_TEXTVIEW_MOVE("moveToRightEndOfLineAndModifySelection:", LineEnd, true),
        QM_TEXTVIEW_MOVE("moveToBeginningOfParagraph:", ParagraphStart, false),
        QM_TEXTVIEW_MOVE("moveToBeginningOfParagraphAndModifySelection:", ParagraphStart, true),
        QM_TEXTVIEW_MOVE("moveToEndOfParagraph:", ParagraphEnd, false),
        QM_TEXTVIEW_MOVE("moveToEndOfParagraphAndModifySelection:", ParagraphEnd, true),
        QM_TEXTVIEW_MOVE("moveParagraphForwardAndModifySelection:", ParagraphForward, true),
        QM_TEXTVIEW_MOVE("moveParagraphBackwardAndModifySelection:", ParagraphBackward, true),
        QM_TEXTVIEW_MOVE("moveToBeginningOfDocument:", DocumentStart, false),
        QM_TEXTVIEW_MOVE("moveToBeginningOfDocumentAndModifySelection:", DocumentStart, true),
        QM_TEXTVIEW_MOVE("moveToEndOfDocument:", DocumentEnd, false),
        QM_TEXTVIEW_MOVE("moveToEndOfDocumentAndModifySelection:", DocumentEnd, true),
        QM_TEXTVIEW_MOVE("pageUp:", PageUp, false),
        QM_TEXTVIEW_MOVE("pageUpAndModifySelection:", PageUp, true),
        QM_TEXTVIEW_MOVE("pageDown:", PageDown, false),
        QM_TEXTVIEW_MOVE("pageDownAndModifySelection:", PageDown, true),
    };
    std::map<QString, Action> actions;
    for (const MovementCommand& command : movements) {
        const CaretMovement movement = command.movement;
        const bool extend = command.extend;
        // Movement and extend are copied into the action, because the table they come from is a
        // local of this method.
        actions[command.selector] = [this, movement, extend](const QVariant&) { moveCaret(movement, extend); };
    }

    // Reads the storage at the moment of the call, so an action made long ago still sees the
    // current text, or an empty string when the view has no storage.
    const auto text = [this]() { return textStorage() ? textStorage()->string() : QString(); };
    // Shared by the commands that delete from the caret to a boundary. A selection is deleted as
    // it stands and the target is not asked; otherwise target maps the caret's offset to the other
    // end of the range.
    const auto deleteTo = [this, text](bool forward, const std::function<qsizetype(qsizetype)>& target) {
        if (!m_editable)
            return;
        // Marked text is settled before the selection is read, as unmarking may change what is
        // selected.
        if (hasMarkedText())
            unmarkText();
        const TextRange selection = selectedRange();
        if (!selection.isEmpty()) {
            deleteRange(selection, EditKind::Other);
            return;
        }
        const qsizetype to = target(selection.location);
        // The range must start at the lower offset. With the caret at 10, a backward target of 6
        // gives location 6 and length 4; a forward target of 14 gives location 10 and length 4. A
        // forward target must not lie before the caret, nor a backward one after it, or the length
        // turns negative.
        deleteRange(
            forward ? TextRange(selection.location, to - selection.location) : TextRange(to, selection.location - to),
            EditKind::Other);
        Q_UNUSED(text);
    };

    // Inserting.
    actions[QStringLiteral("insertNewline:")] = [this](const QVariant&) { insertText(QStringLiteral("\n")); };
    // All three newline selectors insert the same character, so a binding or delegate may tell
    // them apart while the text does not.
    actions[QStringLiteral("insertNewlineIgnoringFieldEditor:")]
        = [this](const QVariant&) { insertText(QStringLiteral("\n")); };
    actions[QStringLiteral("insertParagraphSeparator:")]
        = [this](const QVariant&) { insertText(QStringLiteral("\n")); };
    // U+2028 is Unicode's line separator: it breaks the line without starting a new paragraph.
    // mimeDataForRange turns it into a newline on copy.
    actions[QStringLiteral("insertLineBreak:")] = [this](const QVariant&) { insertText(QString(QChar(0x2028))); };
    actions[QStringLiteral("insertTab:")] = [this](const QVariant&) { insertText(QStringLiteral("\t")); };

    // Deleting.
    actions[QStringLiteral("deleteBackward:")] = [this](const QVariant&) { deleteBackward(); };
    actions[QStringLiteral("deleteForward:")] = [this](const QVariant&) { deleteForward(); };
    // Deletes a selection and does nothing at a bare caret, unlike deleteForward:. This matches
    // the validation of delete:, which asks for the same two conditions.
    actions[QStringLiteral("delete:")] = [this](const QVariant&) {
        if (m_editable && !selectedRange().isEmpty())
            deleteRange(selectedRange(), EditKind::Other);
    };
    actions[QStringLiteral("deleteWordBackward:")] = [deleteTo, text](const QVariant&) {
        // The inner lambda may capture by reference, because deleteTo calls it before returning
        // and does not keep it.
        deleteTo(false, [&](qsizetype from) { return textboundaries::previousWordStart(text(), from); });
    };
    actions[QStringLiteral("deleteWordForward:")] = [deleteTo, text](const QVariant&) {
        deleteTo(true, [&](qsizetype from) { return textboundaries::nextWordEnd(text(), from); });
    };
    actions[QStringLiteral("deleteToBeginningOfLine:")] = [this, deleteTo](const QVariant&) {
        // The affinity matters at a soft wrap, where one offset is both the end of a line and the
        // start of the next.
        deleteTo(false, [&](qsizetype from) { return lineStartOf(from, m_affinity); });
    };
    actions[QStringLiteral("deleteToEndOfLine:")] = [this, deleteTo](const QVariant&) {
        deleteTo(true, [&](qsizetype from) {
            SelectionAffinity affinity;
            // lineEndOf also reports an affinity for the end it found. Deleting needs the offset
            // alone, so that result is dropped.
            return lineEndOf(from, m_affinity, affinity);
        });
    };
    actions[QStringLiteral("deleteToBeginningOfParagraph:")] = [deleteTo, text](const QVariant&) {
        deleteTo(false, [&](qsizetype from) { return textboundaries::paragraphRange(text(), from).location; });
    };
    actions[QStringLiteral("deleteToEndOfParagraph:")] = [deleteTo, text](const QVariant&) {
        deleteTo(true, [&](qsizetype from) {
            const QString all = text();
            // Uses the end of the paragraph's content, not of its full range, so the separator
            // stays and the next paragraph is not joined on.
            return textboundaries::paragraphContentEnd(all, textboundaries::paragraphRange(all, from));
        });
    };

    // Selecting.
    actions[QStringLiteral("selectAll:")] = [this](const QVariant&) {
        // Selection depends on m_selectable and not on m_editable, so a read-only text can still
        // be selected whole.
        if (m_selectable && textStorage())
            setSelection(0, textStorage()->length(), SelectionAffinity::Downstream, false, false);
    };
    actions[QStringLiteral("selectWord:")] = [this](const QVariant&) {
        const TextRange selection = selectedRange();
        // Both ends of the present selection are passed on, so the command works from a selection
        // as well as from a caret.
        selectWithGranularity(selection.location, selection.end(), ClickGranularity::Word, false);
    };
    actions[QStringLiteral("selectParagraph:")] = [this](const QVariant&) {
        const TextRange selection = selectedRange();
        selectWithGranularity(selection.location, selection.end(), ClickGranularity::Paragraph, false);
    };
    actions[QStringLiteral("selectLine:")] = [this](const QVariant&) {
        const TextRange selection = selectedRange();
        SelectionAffinity affinity;
        // Start and end are looked up separately, so a selection reaching over several lines grows
        // to cover the first and the last of them in full.
        const qsizetype start = lineStartOf(selection.location, m_affinity);
        const qsizetype end = lineEndOf(selection.end(), m_affinity, affinity);
        setSelection(start, end, SelectionAffinity::Downstream, false, false);
    };

    // Clipboard and undo.
    actions[QStringLiteral("copy:")] = [this](const QVariant&) { copy(); };
    actions[QStringLiteral("cut:")] = [this](const QVariant&) { cut(); };
    actions[QStringLiteral("paste:")] = [this](const QVariant&) { paste(); };
    actions[QStringLiteral("pasteAsPlainText:")] = [this](const QVariant&) {
        // Goes straight to the plain text and bypasses insertFromMimeData, so a richer paste put
        // into that hook does not affect this command.
        if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(); data && data->hasText() && m_editable)
            replaceRangeWithUndo(selectedRange(), typedText(data->text()), QStringLiteral("Paste"));
    };
    // A text that takes no edits is not changed by undoing either.
    actions[QStringLiteral("undo:")] = [this](const QVariant&) {
        if (!m_editable)
            return;
        if (hasMarkedText())
            unmarkText();
        // Ends the run of typing being gathered into one undo step before the manager is asked, so
        // that text typed afterwards does not join an entry already undone.
        breakUndoCoalescing();
        if (m_undoManager && m_undoManager->canUndo())
            m_undoManager->undo();
    };
    actions[QStringLiteral("redo:")] = [this](const QVariant&) {
        if (!m_editable)
            return;
        if (hasMarkedText())
            unmarkText();
        // The same order as for undo: marked text is settled, coalescing ends, and canRedo is
        // asked last, because the earlier steps may have changed the undo stack.
        breakUndoCoalescing();
        if (m_undoManager && m_undoManager->canRedo())
            m_undoManager->redo();
    };

    // Finding and completing.
    actions[QStringLiteral("performFindPanelAction:")] = [this](const QVariant& argument) {
        // Without an argument the command shows the find interface. Otherwise the argument is the
        // number of a FindPanelAction, and is cast without a range check here.
        const int tag = argument.isValid() ? argument.toInt() : int(FindPanelAction::ShowFindInterface);
        performFindPanelAction(FindPanelAction(tag));
    };
    actions[QStringLiteral("complete:")] = [this](const QVariant&) { complete(); };
    // Closes one thing at a time, innermost first: the completion list, then the find bar. With
    // neither open the command goes on to the command handler, so a surrounding window can use it.
    actions[QStringLiteral("cancelOperation:")] = [this](const QVariant& argument) {
        if (isShowingCompletions())
            endCompletion(TextMovement::Cancel, false);
        else if (isFindBarVisible())
            hideFindBar();
        else
            sendToCommandHandler(QStringLiteral("cancelOperation:"), argument);
    };

    // Leaving the view by keys.
    actions[QStringLiteral("selectNextKeyView:")] = [this](const QVariant&) { focusNextPrevChild(true); };
    actions[QStringLiteral("selectPreviousKeyView:")] = [this](const QVariant&) { focusNextPrevChild(false); };

    // Scrolling.
    actions[QStringLiteral("centerSelectionInVisibleArea:")]
        = [this](const QVariant&) { centerSelectionInVisibleArea(); };
    actions[QStringLiteral("scrollPageUp:")] = [this](const QVariant&) {
        // Scrolls without moving the caret. A page is the viewport's height less 20, which keeps a
        // strip of the old page in sight, but at least 10: a height of 600 scrolls by 580, and a
        // height of 25 by 10 rather than 5.
        scrollToPoint(contentOffset() - QPointF(0, std::max(viewport()->height() - 20, 10)));
    };
    actions[QStringLiteral("scrollPageDown:")] = [this](const QVariant&) {
        scrollToPoint(contentOffset() + QPointF(0, std::max(viewport()->height() - 20, 10)));
    };
    actions[QStringLiteral("scrollToBeginningOfDocument:")] = [this](const QVariant&) { scrollToPoint(QPointF(0, 0)); };
    actions[QStringLiteral("scrollToEndOfDocument:")]
        = [this](const QVariant&) { scrollToPoint(QPointF(0, documentSize().height())); };

    // Spelling and fonts.
    actions[QStringLiteral("toggleContinuousSpellChecking:")]
        = [this](const QVariant&) { setContinuousSpellCheckingEnabled(!m_continuousSpellChecking); };
    actions[QStringLiteral("toggleGrammarChecking:")]
        = [this](const QVariant&) { setGrammarCheckingEnabled(!m_grammarChecking); };
    actions[QStringLiteral("toggleAutomaticSpellingCorrection:")]
        = [this](const QVariant&) { setAutomaticSpellingCorrectionEnabled(!m_automaticSpellingCorrection); };
    actions[QStringLiteral("replaceWithSpellingGuess:")] = [this](const QVariant& argument) {
        // The keys must match the map menuForEvent puts on its entries. A missing number reads as
        // 0 and a missing guess as an empty string.
        const QVariantMap guess = argument.toMap();
        replaceWordWithGuess(TextRange(guess.value(QStringLiteral("location")).toLongLong(),
                                 guess.value(QStringLiteral("length")).toLongLong()),
            guess.value(QStringLiteral("guess")).toString());
    };
    actions[QStringLiteral("ignoreSpelling:")] = [this](const QVariant& argument) {
        if (const auto checker = spellChecker()) {
            checker->ignoreWord(argument.toString());
            // Cached results may still mark the word as misspelled, so they are dropped before the
            // repaint that is asked for next. Without both steps its mark could linger on screen.
            m_spellingCache.clear();
            viewport()->update();
        }
    };
    actions[QStringLiteral("learnSpelling:")] = [this](const QVariant& argument) {
        if (const auto checker = spellChecker()) {
            checker->learnWord(argument.toString());
            m_spellingCache.clear();
            viewport()->update();
        }
    };
    actions[QStringLiteral("addFontTrait:")] = [this](const QVariant& argument) {
        // The check is repeated here although validation disables the menu entry, since a key or a
        // direct performSelector does not pass through the menu.
        if (m_editable)
            toggleFontTrait(argument);
    };
    return actions;
}

#undef QM_TEXTVIEW_MOVE

const std::map<QString, TextView::Action>& TextView::builtInActions()
{
    // An empty table means it has not been built yet. Once filled it is not rebuilt, so references
    // into it stay good.
    if (m_builtInActions.empty())
        m_builtInActions = makeBuiltInActions();
    return m_builtInActions;
}

// An own action decides alone, even when it is empty: setting an empty function for copy: makes
// the view deny that selector although a built-in one exists.
bool TextView::respondsToSelector(const QString& selector) const
{
    if (const auto own = m_actions.find(selector); own != m_actions.end())
        return bool(own->second);
    // The cast is needed because the table is built lazily, which this const method may be the
    // first to trigger.
    const auto& builtIn = const_cast<TextView*>(this)->builtInActions();
    return builtIn.find(selector) != builtIn.end();
}

// True means an action was found and run, not that it changed something: cut: with nothing
// selected still returns true. Doubtful selectors therefore do not travel on to the command
// handler once the view knows them.
bool TextView::performSelector(const QString& selector, const QVariant& argument)
{
    if (const auto own = m_actions.find(selector); own != m_actions.end()) {
        if (!own->second)
            return false;
        // A copy is run, because the action may call setAction for its own selector and so destroy
        // the function stored in the map while it is executing.
        const Action action = own->second; // may replace itself
        action(argument);
        return true;
    }
    const auto& builtIn = builtInActions();
    const auto found = builtIn.find(selector);
    if (found == builtIn.end())
        return false;
    found->second(argument);
    return true;
}

// Replaces what was set for the selector before. An empty action switches the built-in one off; it
// does not bring it back.
void TextView::setAction(const QString& selector, Action action)
{
    m_actions[selector] = std::move(action);
}

// The delegate may claim a command by returning true, and then nothing else sees it. The command
// handler gets what the view has no action for, including selectors switched off by an empty
// action.
void TextView::doCommandBySelector(const QString& selector, const QVariant& argument)
{
    if (m_delegate && m_delegate->textViewDoCommandBySelector(*this, selector))
        return;
    if (performSelector(selector, argument))
        return;
    sendToCommandHandler(selector, argument);
}

// These answers mirror the conditions the actions test themselves; change both together, or an
// enabled entry may do nothing.
bool TextView::validateUserInterfaceItem(const QString& selector, const QVariant& argument)
{
    Q_UNUSED(argument);
    const bool hasSelection = !selectedRange().isEmpty();
    if (selector == QLatin1String("copy:"))
        return hasSelection;
    if (selector == QLatin1String("cut:") || selector == QLatin1String("delete:"))
        return m_editable && hasSelection;
    if (selector == QLatin1String("paste:") || selector == QLatin1String("pasteAsPlainText:")) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return m_editable && data && data->hasText();
    }
    if (selector == QLatin1String("undo:"))
        return m_editable && m_undoManager && m_undoManager->canUndo();
    if (selector == QLatin1String("redo:"))
        return m_editable && m_undoManager && m_undoManager->canRedo();
    if (selector == QLatin1String("addFontTrait:") || selector == QLatin1String("replaceWithSpellingGuess:"))
        return m_editable;
    if (selector == QLatin1String("performFindPanelAction:"))
        return m_usesFindBar;
    if (selector == QLatin1String("selectAll:"))
        return m_selectable;
    // With a command handler set, a selector unknown to the view counts as enabled, since the
    // handler may carry it out.
    return respondsToSelector(selector) || bool(m_commandHandler);
}

void TextView::validateMenu(QMenu* menu)
{
    if (!menu)
        return;
    for (QAction* action : menu->actions()) {
        // Submenus are visited too, so Bold inside Font is checked like the entries at the top.
        if (action->menu())
            validateMenu(action->menu());
        const QString selector = selectorOfAction(action);
        // Actions without a selector keep the state they were given, which leaves separators,
        // submenu titles and foreign entries alone.
        if (!selector.isEmpty())
            action->setEnabled(validateUserInterfaceItem(selector, argumentOfAction(action)));
    }
}

QString TextView::selectorOfAction(const QAction* action)
{
    // An action on which no selector was set yields an empty string, which validateMenu takes as
    // not being a command.
    return action ? action->property(textViewSelectorProperty).toString() : QString();
}

QVariant TextView::argumentOfAction(const QAction* action)
{
    return action ? action->property(textViewArgumentProperty) : QVariant();
}

void TextView::setSelectorOfAction(QAction* action, const QString& selector, const QVariant& argument)
{
    if (!action)
        return;
    action->setProperty(textViewSelectorProperty, selector);
    action->setProperty(textViewArgumentProperty, argument);
}

// ---- Keys ----

bool TextView::typeKeyText(QKeyEvent* event)
{
    const QString text = event->text();
    // Shift is not in the list, as it is part of typing capitals. Control, Meta and Alt mark a
    // shortcut, so their text is not inserted.
    if (text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)))
        return false;
    // The whole text is checked before a character is inserted, so a key's text goes in complete
    // or not at all. Return, for one, comes as a control character and needs a binding to do
    // something.
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c == QChar(0x7F))
            return false;
    }
    if (!m_editable)
        return false;
    insertText(text);
    return true;
}

void TextView::keyPressEvent(QKeyEvent* event)
{
    if (handleCompletionKey(event)) {
        event->accept();
        return;
    }
    // The former event is put back at the end, so a key press handled inside another one leaves
    // the outer event in place.
    const QKeyEvent* previous = m_currentKeyEvent;
    m_currentKeyEvent = event;
    // Accepted before the commands run; the branches for unbound keys below may still take that
    // back.
    event->accept();
    if (const KeyBinding* binding = KeyBindings::standard().find(*event)) {
        // A binding may name several selectors. They run in order, with the same argument.
        for (const QString& selector : binding->selectors)
            doCommandBySelector(selector, binding->argument);
    } else if (!typeKeyText(event)) {
        const int key = event->key();
        const bool modifierOnly = key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt
            || key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_unknown;
        if (modifierOnly) {
            // A modifier pressed alone is no command, so it is passed on without asking the
            // delegate or beeping through noop:.
            event->ignore();
        } else {
            // An unbound key: the responders behind the view may take it.
            const QString noop = QStringLiteral("noop:");
            bool handled = m_delegate && m_delegate->textViewDoCommandBySelector(*this, noop);
            if (!handled)
                handled = performSelector(noop) || sendToCommandHandler(noop);
            // noop: is offered to the delegate, the own actions and the command handler in turn.
            // If nobody takes it the event is ignored, and Qt offers it to the parent widget.
            event->setAccepted(handled);
        }
    }
    m_currentKeyEvent = previous;
}

// Settles which keys reach keyPressEvent before shortcuts and focus changes can claim them.
bool TextView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Keys the view handles itself win over window shortcuts.
        auto* key = static_cast<QKeyEvent*>(event);
        if (const KeyBinding* binding = KeyBindings::standard().find(*key)) {
            const QString& first = binding->selectors.value(0);
            // For a binding of several selectors the first one decides. A command that cannot run
            // now leaves the key to window shortcuts: one bound to copy: is not claimed while
            // nothing is selected.
            if (respondsToSelector(first) && validateUserInterfaceItem(first, binding->argument))
                event->accept();
        } else if (!key->text().isEmpty()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) && m_editable) {
            // Plain typing is claimed too, so a single-letter shortcut of the window does not
            // swallow letters in an editable view.
            event->accept();
        }
        return true;
    }
    case QEvent::KeyPress: {
        // Tab and Shift+Tab are commands here, not focus changes.
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && m_editable) {
            // QWidget would use these keys to move the focus, so they are handled before the base
            // class sees them. A read-only view does not come here and keeps the usual focus
            // change.
            keyPressEvent(key);
            return true;
        }
        break;
    }
    case QEvent::LayoutRequest:
        layoutFindBar(); // the find bar changed its height
        break;
    default:
        break;
    }
    return QAbstractScrollArea::event(event);
}

} // namespace platform
