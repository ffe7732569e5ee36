// The record button's looks and enabled state in each of its states.
#include "QMXKit/MediaViews/QMXRecordButton.h"

#include "QMXKit/Controls/QMSharedControls.h"

#include <gtest/gtest.h>

using State = QMXRecordButton::State;

// Each row takes a fresh button through some earlier states, may disable it, sets one more state
// and compares label, spinner and enabled flag. Entering Starting disables the button, and leaving
// it enables the button again; other changes keep the flag as it was.
TEST(QMXRecordButton, states_table)
{
    struct Case {
        const char* name;
        std::vector<State> before;
        bool disabledBefore;
        State next;
        QString label;
        bool spinning;
        bool enabled;
    };
    const Case cases[] = {
        { "starting then recording", { State::Starting }, false, State::Recording, QStringLiteral("Pause"), false,
            true },
        { "paused then starting", {}, false, State::Starting, QStringLiteral("Starting"), true, false },
        { "a disabled button stays disabled", {}, true, State::Recording, QStringLiteral("Pause"), false, false },
        { "disabled, paused", { State::Recording }, true, State::Paused, QStringLiteral("Record"), false, false },
        { "starting twice", { State::Starting }, false, State::Starting, QStringLiteral("Starting"), true, false },
        { "leaving starting enables even after the recorder disabled it", { State::Starting }, true, State::Paused,
            QStringLiteral("Record"), false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMXRecordButton button;
        button.resize(60, 60);
        // The spinner's isVisible() is true only while its parent is shown too, so the button must
        // be on screen.
        button.show();
        for (State state : c.before)
            button.setButtonState(state);
        // Comes after the earlier states and before the last one, as the order decides the result:
        // Recording, disabled, Paused stays disabled, while Starting, disabled, Paused ends
        // enabled.
        if (c.disabledBefore)
            button.setEnabled(false);
        button.setButtonState(c.next);
        EXPECT_EQ(button.buttonState(), c.next);
        EXPECT_EQ(button.accessibleName(), c.label);
        EXPECT_EQ(button.progressIndicator()->isAnimating(), c.spinning);
        EXPECT_EQ(button.progressIndicator()->isVisible(), c.spinning);
        EXPECT_EQ(button.isEnabled(), c.enabled);
    }
    // The picture names depend on the state alone and need no button.
    EXPECT_EQ(QMXRecordButton::pictureName(State::Paused), QStringLiteral("video-recorder-record"));
    EXPECT_EQ(QMXRecordButton::pictureName(State::Recording), QStringLiteral("video-recorder-pause"));
    EXPECT_EQ(QMXRecordButton::pictureName(State::Starting), QStringLiteral("video-recorder-empty"));
}
