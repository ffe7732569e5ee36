// The key-binding table of Linux editing and movement keys, and finding the commands a key press
// stands for.
#include "platform/ui/KeyBindings.h"

#include <QKeyEvent>

namespace platform {

namespace {

// Builds one fixed table of key, modifiers and commands, and looks key presses up in it. Three
// builder functions append their rows to a single vector, which becomes the shared standard table
// on first use. A lookup first brings the key and its modifiers to the form the rows use, then
// takes the first row that matches both exactly. Nothing here runs a command: callers get selector
// names, and perhaps an argument, to carry out themselves.
constexpr Qt::KeyboardModifiers keyBindingNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers keyBindingShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers keyBindingAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers keyBindingCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers keyBindingAltShift = Qt::AltModifier | Qt::ShiftModifier;
const Qt::KeyboardModifiers keyBindingCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// Wraps one command name in a list, since a binding holds a list even when it runs a single
// command. The builders alias it as `one` to keep their rows short.
QStringList keyBindingOne(const char* selector)
{
    return { QString::fromLatin1(selector) };
}

// One key's binding without and with Shift, the second extending the selection.
void keyBindingPair(
    std::vector<KeyBinding>& table, int key, Qt::KeyboardModifiers modifiers, QStringList plain, QStringList extending)
{
    // The modifiers passed in must leave Shift out, because the second row adds it: Key_Left with
    // Ctrl gives a Ctrl+Left row and a Ctrl+Shift+Left row. Neither row carries an argument.
    table.push_back({ key, modifiers, std::move(plain), {} });
    table.push_back({ key, modifiers | Qt::ShiftModifier, std::move(extending), {} });
}

// Each movement goes in through keyBindingPair, so none can end up without its selecting form.
void keyBindingMovement(std::vector<KeyBinding>& t)
{
    const auto one = keyBindingOne;
    // Two steps, run in this order. With the caret already at the start of a paragraph, moving to
    // the beginning alone would go nowhere; stepping back one character first lands in the
    // paragraph before, so repeated presses keep climbing. The downward pair does the same at
    // paragraph ends.
    const QStringList paragraphUp { QStringLiteral("moveBackward:"), QStringLiteral("moveToBeginningOfParagraph:") };
    const QStringList paragraphDown { QStringLiteral("moveForward:"), QStringLiteral("moveToEndOfParagraph:") };

    // Arrows: characters and lines.
    keyBindingPair(t, Qt::Key_Left, keyBindingNone, one("moveLeft:"), one("moveLeftAndModifySelection:"));
    keyBindingPair(t, Qt::Key_Right, keyBindingNone, one("moveRight:"), one("moveRightAndModifySelection:"));
    keyBindingPair(t, Qt::Key_Up, keyBindingNone, one("moveUp:"), one("moveUpAndModifySelection:"));
    keyBindingPair(t, Qt::Key_Down, keyBindingNone, one("moveDown:"), one("moveDownAndModifySelection:"));
    // Ctrl+arrows: words and paragraphs.
    keyBindingPair(t, Qt::Key_Left, keyBindingCtrl, one("moveWordLeft:"), one("moveWordLeftAndModifySelection:"));
    keyBindingPair(t, Qt::Key_Right, keyBindingCtrl, one("moveWordRight:"), one("moveWordRightAndModifySelection:"));
    // The selecting form needs one command where the plain one needs two, so the two lists of a
    // pair may differ in length.
    keyBindingPair(t, Qt::Key_Up, keyBindingCtrl, paragraphUp, one("moveParagraphBackwardAndModifySelection:"));
    keyBindingPair(t, Qt::Key_Down, keyBindingCtrl, paragraphDown, one("moveParagraphForwardAndModifySelection:"));
    // Alt+arrows keep the Option meanings: words and paragraphs too.
    keyBindingPair(t, Qt::Key_Left, keyBindingAlt, one("moveWordLeft:"), one("moveWordLeftAndModifySelection:"));
    keyBindingPair(t, Qt::Key_Right, keyBindingAlt, one("moveWordRight:"), one("moveWordRightAndModifySelection:"));
    keyBindingPair(t, Qt::Key_Up, keyBindingAlt, paragraphUp, one("moveParagraphBackwardAndModifySelection:"));
    keyBindingPair(t, Qt::Key_Down, keyBindingAlt, paragraphDown, one("moveParagraphForwardAndModifySelection:"));
    // Home and End: the line; with Ctrl the document.
    keyBindingPair(t, Qt::Key_Home, keyBindingNone, one("moveToBeginningOfLine:"),
        one("moveToBeginningOfLineAndModifySelection:"));
    keyBindingPair(t, Qt::Key_End, keyBindingNone, one("moveToEndOfLine:"), one("moveToEndOfLineAndModifySelection:"));
    keyBindingPair(t, Qt::Key_Home, keyBindingCtrl, one("moveToBeginningOfDocument:"),
        one("moveToBeginningOfDocumentAndModifySelection:"));
    keyBindingPair(
        t, Qt::Key_End, keyBindingCtrl, one("moveToEndOfDocument:"), one("moveToEndOfDocumentAndModifySelection:"));
    // Page keys move the caret by a page.
    keyBindingPair(t, Qt::Key_PageUp, keyBindingNone, one("pageUp:"), one("pageUpAndModifySelection:"));
    keyBindingPair(t, Qt::Key_PageDown, keyBindingNone, one("pageDown:"), one("pageDownAndModifySelection:"));
}

// Rows are written out singly here because Shift does not extend a selection for these keys. As
// lookup compares modifiers exactly, each combination that is to work needs a row of its own.
void keyBindingEditing(std::vector<KeyBinding>& t)
{
    const auto one = keyBindingOne;
    // Deleting: Ctrl and Alt by words.
    t.push_back({ Qt::Key_Backspace, keyBindingNone, one("deleteBackward:"), {} });
    // Without this row, Backspace pressed while Shift is still held from typing a capital would
    // find no binding.
    t.push_back({ Qt::Key_Backspace, keyBindingShift, one("deleteBackward:"), {} });
    t.push_back({ Qt::Key_Backspace, keyBindingCtrl, one("deleteWordBackward:"), {} });
    t.push_back({ Qt::Key_Backspace, keyBindingAlt, one("deleteWordBackward:"), {} });
    t.push_back({ Qt::Key_Backspace, keyBindingCtrlShift, one("deleteToBeginningOfLine:"), {} });
    t.push_back({ Qt::Key_Delete, keyBindingNone, one("deleteForward:"), {} });
    t.push_back({ Qt::Key_Delete, keyBindingCtrl, one("deleteWordForward:"), {} });
    t.push_back({ Qt::Key_Delete, keyBindingAlt, one("deleteWordForward:"), {} });
    t.push_back({ Qt::Key_Delete, keyBindingCtrlShift, one("deleteToEndOfLine:"), {} });

    // Line breaks, tabs and leaving.
    t.push_back({ Qt::Key_Return, keyBindingNone, one("insertNewline:"), {} });
    // Only Return is listed. find() turns the keypad's Enter into Return, so one set of rows
    // serves both keys.
    t.push_back({ Qt::Key_Return, keyBindingShift, one("insertNewline:"), {} });
    t.push_back({ Qt::Key_Return, keyBindingAlt, one("insertNewlineIgnoringFieldEditor:"), {} });
    t.push_back({ Qt::Key_Tab, keyBindingNone, one("insertTab:"), {} });
    // Qt usually reports Shift+Tab as Key_Backtab. find() rewrites that to Tab with Shift, which
    // is the form to use for rows in this table.
    t.push_back({ Qt::Key_Tab, keyBindingShift, one("insertBacktab:"), {} });
    t.push_back({ Qt::Key_Tab, keyBindingAlt, one("insertTabIgnoringFieldEditor:"), {} });
    // Where Tab is typed, Ctrl+Tab and Ctrl+Shift+Tab lead out, as in Qt's own text controls.
    t.push_back({ Qt::Key_Tab, keyBindingCtrl, one("selectNextKeyView:"), {} });
    t.push_back({ Qt::Key_Tab, keyBindingCtrlShift, one("selectPreviousKeyView:"), {} });
    t.push_back({ Qt::Key_Escape, keyBindingNone, one("cancelOperation:"), {} });
    t.push_back({ Qt::Key_Period, keyBindingCtrl, one("cancelOperation:"), {} });
    // Completion (Option+Escape).
    t.push_back({ Qt::Key_Escape, keyBindingAlt, one("complete:"), {} });
    t.push_back({ Qt::Key_Escape, keyBindingAltShift, one("complete:"), {} });
}

// Command shortcuts. A key that has no row here, such as Ctrl+B, makes find() answer null, which
// leaves it to whoever else handles it.
void keyBindingCommands(std::vector<KeyBinding>& t)
{
    const auto one = keyBindingOne;
    t.push_back({ Qt::Key_A, keyBindingCtrl, one("selectAll:"), {} });
    t.push_back({ Qt::Key_C, keyBindingCtrl, one("copy:"), {} });
    t.push_back({ Qt::Key_X, keyBindingCtrl, one("cut:"), {} });
    t.push_back({ Qt::Key_V, keyBindingCtrl, one("paste:"), {} });
    t.push_back({ Qt::Key_Z, keyBindingCtrl, one("undo:"), {} });
    t.push_back({ Qt::Key_Z, keyBindingCtrlShift, one("redo:"), {} });
    // Finding: the argument is the find-panel action.
    t.push_back({ Qt::Key_F, keyBindingCtrl, one("performFindPanelAction:"), 1 });
    // Both G rows run the same command and differ only in the argument, so a caller that reads the
    // selectors alone can't tell next from previous.
    t.push_back({ Qt::Key_G, keyBindingCtrl, one("performFindPanelAction:"), 2 });
    t.push_back({ Qt::Key_G, keyBindingCtrlShift, one("performFindPanelAction:"), 3 });
    // No Ctrl+E for finding the selection: it is the Format menu's Code
    // Span, and a text's own keys win over the window's.
}

// find() takes the first match, so if two rows ever share a key and modifiers, the one appended
// earlier wins.
std::vector<KeyBinding> keyBindingStandardTable()
{
    std::vector<KeyBinding> table;
    keyBindingMovement(table);
    keyBindingEditing(table);
    keyBindingCommands(table);
    return table;
}

// Drops the modifiers that must not affect matching, above all the keypad flag: an arrow on the
// keypad arrives with KeypadModifier set and would otherwise miss its row.
Qt::KeyboardModifiers keyBindingSignificant(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

} // namespace

// Rows get the same reduction as the key presses looked up later. A row that kept a keypad flag
// could never equal a reduced key press.
KeyBindings::KeyBindings(std::vector<KeyBinding> bindings)
    : m_bindings(std::move(bindings))
{
    for (KeyBinding& binding : m_bindings)
        binding.modifiers = keyBindingSignificant(binding.modifiers);
}

// Built on the first call and kept until the program ends, so the reference, and the pointers
// find() gives out from it, stay valid.
const KeyBindings& KeyBindings::standard()
{
    static const KeyBindings table(keyBindingStandardTable());
    return table;
}

// Linear search over the rows. The result points into this object's own vector, so it must not
// outlive the object.
const KeyBinding* KeyBindings::find(int key, Qt::KeyboardModifiers modifiers) const
{
    modifiers = keyBindingSignificant(modifiers);
    // Adding Shift covers a Backtab reported with or without it. Ctrl+Backtab becomes
    // Ctrl+Shift+Tab and finds "selectPreviousKeyView:".
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    } else if (key == Qt::Key_Enter) {
        key = Qt::Key_Return;
    }
    for (const KeyBinding& binding : m_bindings) {
        if (binding.key == key && binding.modifiers == modifiers)
            return &binding;
    }
    return nullptr;
}

const KeyBinding* KeyBindings::find(const QKeyEvent& event) const
{
    return find(event.key(), event.modifiers());
}

// Gives the selectors only and drops the binding's argument. For Ctrl+F this answers
// "performFindPanelAction:" without its 1, so a caller that needs the number has to use find().
QStringList keyBindingSelectors(int key, Qt::KeyboardModifiers modifiers)
{
    const KeyBinding* binding = KeyBindings::standard().find(key, modifiers);
    return binding ? binding->selectors : QStringList();
}

QStringList keyBindingSelectors(const QKeyEvent& event)
{
    return keyBindingSelectors(event.key(), event.modifiers());
}

} // namespace platform
