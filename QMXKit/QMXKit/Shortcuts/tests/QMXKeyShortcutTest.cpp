// Global shortcuts: the two sets of modifier masks, the stored key codes,
// the dictionary form and recording in the recorder with real key presses.

#include "QMXKit/Shortcuts/QMXKeyShortcut.h"
#include "QMXKit/Shortcuts/QMXShortcutRecorder.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

// Every row is checked in both directions, so a mask must come back unchanged from the round trip,
// and zero must stay zero.
TEST(QMXKeyShortcut, classic_masks_and_event_flags_convert_both_ways)
{
    // The combined rows are sums of the single ones: 0x100 + 0x200 + 0x800 + 0x1000 gives 0x1B00,
    // just as 0x100000 + 0x20000 + 0x80000 + 0x40000 gives 0x1E0000.
    const struct {
        quint32 classic;
        quint32 event;
    } cases[] = {
        { 0x100, 0x100000 }, // command
        { 0x200, 0x20000 }, // shift
        { 0x800, 0x80000 }, // option
        { 0x1000, 0x40000 }, // control
        { 0x300, 0x120000 }, // command-shift
        { 0x1B00, 0x1E0000 }, // all four
        { 0, 0 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QMXEventFlagsFromClassicModifiers(c.classic), c.event) << c.classic;
        EXPECT_EQ(QMXClassicModifiersFromEventFlags(c.event), c.classic) << c.event;
    }
    // Caps lock (0x10000), the function key (0x800000) and the numeric pad
    // (0x200000) are no part of a stored shortcut, nor are stray classic bits.
    EXPECT_EQ(QMXClassicModifiersFromEventFlags(0x120000 | 0x10000 | 0x800000 | 0x200000), 0x300u);
    // The input is 0x781; only its bits 0x100 and 0x200 have an event flag, which leaves 0x100000
    // | 0x20000.
    EXPECT_EQ(QMXEventFlagsFromClassicModifiers(0x300 | 0x400 | 0x1 | 0x80), 0x120000u);
}

TEST(QMXKeyShortcut, shifted_symbols_record_their_keys)
{
    // With Shift held, Qt may report the symbol instead of the key it sits on, so Key_1 and
    // Key_Exclam must both end as code 18.
    const struct {
        int key;
        int code;
    } cases[] = { { Qt::Key_J, 38 }, { Qt::Key_1, 18 }, { Qt::Key_Exclam, 18 }, { Qt::Key_Question, 44 },
        { Qt::Key_Plus, 24 } };
    for (const auto& c : cases) {
        const std::optional<QMXKeyShortcut> shortcut
            = QMXKeyShortcut::fromQtKey(c.key, Qt::ControlModifier | Qt::ShiftModifier);
        // The assertion ends the test here, before an empty optional would be dereferenced.
        ASSERT_TRUE(shortcut) << c.key;
        EXPECT_EQ(shortcut->keyCode, c.code) << c.key;
    }
    EXPECT_EQ(QMXUnshiftedKey(Qt::Key_Exclam), int(Qt::Key_1));
    EXPECT_EQ(QMXUnshiftedKey(Qt::Key_J), int(Qt::Key_J));
    EXPECT_EQ((QMXKeyShortcut { 18, QMXEventControlFlag }).qtKey(), int(Qt::Key_1)) << "the unshifted key comes back";
    // A code that belongs to no key gives Key_unknown rather than some other key.
    EXPECT_EQ((QMXKeyShortcut { 999, QMXEventControlFlag }).qtKey(), int(Qt::Key_unknown));
}

TEST(QMXKeyShortcut, a_shortcut_needs_a_key_and_a_modifier_beyond_shift)
{
    // The first two fail for want of a modifier other than Shift; the third has Control and fails
    // on its key alone.
    EXPECT_FALSE(QMXKeyShortcut::fromQtKey(Qt::Key_J, Qt::NoModifier));
    EXPECT_FALSE(QMXKeyShortcut::fromQtKey(Qt::Key_J, Qt::ShiftModifier));
    EXPECT_FALSE(QMXKeyShortcut::fromQtKey(Qt::Key_MediaPlay, Qt::ControlModifier));
    // Meta on the Qt side is the command flag on the stored side, and the checks below follow it
    // there and back.
    const std::optional<QMXKeyShortcut> superShiftJ
        = QMXKeyShortcut::fromQtKey(Qt::Key_J, Qt::MetaModifier | Qt::ShiftModifier);
    ASSERT_TRUE(superShiftJ);
    EXPECT_EQ(superShiftJ->keyCode, 38);
    EXPECT_EQ(superShiftJ->modifierFlags, QMXEventCommandFlag | QMXEventShiftFlag);
    EXPECT_EQ(superShiftJ->qtModifiers(), Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_EQ(superShiftJ->qtKey(), int(Qt::Key_J));
    EXPECT_FALSE(superShiftJ->displayText().isEmpty());
}

TEST(QMXKeyShortcut, the_dictionary_form_needs_both_numbers)
{
    const QMXKeyShortcut ctrlShiftD { 2, QMXEventControlFlag | QMXEventShiftFlag };
    // An empty optional is unequal to any shortcut, so this fails on a refused dictionary as well
    // as on a changed value.
    EXPECT_EQ(QMXKeyShortcut::fromDictionary(ctrlShiftD.dictionary()), ctrlShiftD);
    // The first row lacks both numbers and the next two lack one; the last two have both keys, but
    // a value that does not convert to a number.
    const QVariantMap missing[] = {
        {},
        { { "keyCode", 2 } },
        { { "modifierFlags", 0x40000 } },
        { { "keyCode", QStringLiteral("D") }, { "modifierFlags", 0x40000 } },
        { { "keyCode", 2 }, { "modifierFlags", QVariantList() } },
    };
    for (const QVariantMap& dictionary : missing)
        EXPECT_FALSE(QMXKeyShortcut::fromDictionary(dictionary)) << dictionary.size();
}

TEST(QMXShortcutRecorder, recording_clearing_and_escape)
{
    QMXShortcutRecorder recorder;
    // A child widget counts as visible only when its window is shown, and the clear button's
    // visibility is checked further down.
    recorder.show();
    int changes = 0;
    recorder.changeHandler = [&changes] { ++changes; };
    // The handler is already in place, so a report from setShortcut would be counted.
    recorder.setShortcut(QMXKeyShortcut { 2, QMXEventControlFlag | QMXEventShiftFlag });
    EXPECT_EQ(changes, 0) << "showing a stored shortcut is no change";

    QTest::mouseClick(recorder.field(), Qt::LeftButton);
    ASSERT_TRUE(recorder.isRecording());
    QTest::keyClick(recorder.field(), Qt::Key_J); // no modifier: still waiting
    EXPECT_TRUE(recorder.isRecording());
    // The first complete combination ends the recording by itself and counts as one change.
    QTest::keyClick(recorder.field(), Qt::Key_J, Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(recorder.shortcut());
    EXPECT_EQ(recorder.shortcut()->keyCode, 38);

    QTest::mouseClick(recorder.field(), Qt::LeftButton);
    QTest::keyClick(recorder.field(), Qt::Key_Escape);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.shortcut()->keyCode, 38) << "Escape keeps the old shortcut";
    EXPECT_EQ(changes, 1);

    // Recording has to be started again, because Escape ended it; Backspace removes the shortcut
    // only while recording.
    QTest::mouseClick(recorder.field(), Qt::LeftButton);
    QTest::keyClick(recorder.field(), Qt::Key_Backspace);
    EXPECT_FALSE(recorder.shortcut());
    EXPECT_EQ(changes, 2);

    // Setting a shortcut gives the clear button something to clear. It reports nothing, so the
    // step from 2 to 3 comes from the click alone.
    recorder.setShortcut(QMXKeyShortcut { 2, QMXEventControlFlag });
    ASSERT_TRUE(recorder.clearButton()->isVisible());
    QTest::mouseClick(recorder.clearButton(), Qt::LeftButton);
    EXPECT_FALSE(recorder.shortcut());
    EXPECT_EQ(changes, 3);
}
