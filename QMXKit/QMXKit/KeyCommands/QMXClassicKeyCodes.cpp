// The quick-entry shortcut's classic key codes and modifier bits, converted to and from Qt's keys.
#include "QMXKit/KeyCommands/QMXClassicKeyCodes.h"

#include <array>
#include <utility>

namespace {

// Classic virtual key codes of the ANSI layout.
constexpr std::pair<int, Qt::Key> kKeys[] = {
    { 0x00, Qt::Key_A },
    { 0x0B, Qt::Key_B },
    { 0x08, Qt::Key_C },
    { 0x02, Qt::Key_D },
    { 0x0E, Qt::Key_E },
    { 0x03, Qt::Key_F },
    { 0x05, Qt::Key_G },
    { 0x04, Qt::Key_H },
    { 0x22, Qt::Key_I },
    { 0x26, Qt::Key_J },
    { 0x28, Qt::Key_K },
    { 0x25, Qt::Key_L },
    { 0x2E, Qt::Key_M },
    { 0x2D, Qt::Key_N },
    { 0x1F, Qt::Key_O },
    { 0x23, Qt::Key_P },
    { 0x0C, Qt::Key_Q },
    { 0x0F, Qt::Key_R },
    { 0x01, Qt::Key_S },
    { 0x11, Qt::Key_T },
    { 0x20, Qt::Key_U },
    { 0x09, Qt::Key_V },
    { 0x0D, Qt::Key_W },
    { 0x07, Qt::Key_X },
    { 0x10, Qt::Key_Y },
    { 0x06, Qt::Key_Z },
    { 0x1D, Qt::Key_0 },
    { 0x12, Qt::Key_1 },
    { 0x13, Qt::Key_2 },
    { 0x14, Qt::Key_3 },
    { 0x15, Qt::Key_4 },
    { 0x17, Qt::Key_5 },
    { 0x16, Qt::Key_6 },
    { 0x1A, Qt::Key_7 },
    { 0x1C, Qt::Key_8 },
    { 0x19, Qt::Key_9 },
    { 0x31, Qt::Key_Space },
    { 0x24, Qt::Key_Return },
    { 0x30, Qt::Key_Tab },
    { 0x33, Qt::Key_Backspace },
    { 0x35, Qt::Key_Escape },
    { 0x75, Qt::Key_Delete },
    { 0x1B, Qt::Key_Minus },
    { 0x18, Qt::Key_Equal },
    { 0x21, Qt::Key_BracketLeft },
    { 0x1E, Qt::Key_BracketRight },
    { 0x2A, Qt::Key_Backslash },
    { 0x29, Qt::Key_Semicolon },
    { 0x27, Qt::Key_Apostrophe },
    { 0x2B, Qt::Key_Comma },
    { 0x2F, Qt::Key_Period },
    { 0x2C, Qt::Key_Slash },
    { 0x32, Qt::Key_QuoteLeft },
    { 0x7A, Qt::Key_F1 },
    { 0x78, Qt::Key_F2 },
    { 0x63, Qt::Key_F3 },
    { 0x76, Qt::Key_F4 },
    { 0x60, Qt::Key_F5 },
    { 0x61, Qt::Key_F6 },
    { 0x62, Qt::Key_F7 },
    { 0x64, Qt::Key_F8 },
    { 0x65, Qt::Key_F9 },
    { 0x6D, Qt::Key_F10 },
    { 0x67, Qt::Key_F11 },
    { 0x6F, Qt::Key_F12 },
    { 0x7B, Qt::Key_Left },
    { 0x7C, Qt::Key_Right },
    { 0x7D, Qt::Key_Down },
    { 0x7E, Qt::Key_Up },
    { 0x73, Qt::Key_Home },
    { 0x77, Qt::Key_End },
};

} // namespace

// Scans the table from the top. Code 0 is a real key, A, so a missing key has to be an empty
// optional and can't be signalled by zero. Each code and each key stands in the table once, so a
// key found here converts back to the same code; a new row must keep that true.
std::optional<Qt::Key> QMXQtKeyForClassicKeyCode(int keyCode)
{
    for (const auto& [code, key] : kKeys)
        if (code == keyCode)
            return key;
    return std::nullopt;
}

// Takes an int so that a character code from text can be passed as well as a Qt::Key. Callers must
// test the optional itself and not its value, because A gives 0.
std::optional<int> QMXClassicKeyCodeForQtKey(int key)
{
    // Qt reports upper-case letters for letter keys; a lower-case code point
    // may come from text.
    if (key >= 'a' && key <= 'z')
        key -= 'a' - 'A';
    // A lower-case 'q' (0x71) has become 0x51, which is Qt::Key_Q, and gives 0x0C.
    for (const auto& [code, known] : kKeys)
        if (known == key)
            return code;
    // Keys outside the table end here, such as Qt::Key_Enter, since only Qt::Key_Return is listed.
    return std::nullopt;
}

Qt::KeyboardModifiers QMXQtModifiersForClassicFlags(int flags)
{
    // Starts empty, so flags of 0 give no modifiers.
    Qt::KeyboardModifiers modifiers;
    // Each bit is tested by itself, so combinations add up: 0x900 holds 0x100 and 0x800 and gives
    // Meta with Alt.
    if (flags & QMXClassicCommandModifier)
        modifiers |= Qt::MetaModifier;
    if (flags & QMXClassicOptionModifier)
        modifiers |= Qt::AltModifier;
    if (flags & QMXClassicControlModifier)
        modifiers |= Qt::ControlModifier;
    if (flags & QMXClassicShiftModifier)
        modifiers |= Qt::ShiftModifier;
    return modifiers;
}

// The reverse mapping, which must stay paired with the one above. Control with Shift gives 0x1000
// + 0x200 = 0x1200.
int QMXClassicFlagsForQtModifiers(Qt::KeyboardModifiers modifiers)
{
    int flags = 0;
    if (modifiers & Qt::MetaModifier)
        flags |= QMXClassicCommandModifier;
    if (modifiers & Qt::AltModifier)
        flags |= QMXClassicOptionModifier;
    if (modifiers & Qt::ControlModifier)
        flags |= QMXClassicControlModifier;
    if (modifiers & Qt::ShiftModifier)
        flags |= QMXClassicShiftModifier;
    // Only the four known bits can be set here. Qt's keypad modifier is therefore lost, and flags
    // of 0x500 sent through both conversions return as 0x100.
    return flags;
}
