// Where the focus a screen reader is told lands after a command made by
// keys (AT-SPI on a private bus, tests/xvfb/focus-events.py): one row per
// command, each naming the object the last focus event must name once the
// program has settled.

#include "Quillmark/tests/xvfb/ReaderSession.h"

#include "platform/ui/testing/XvfbSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace focus_path_test {

using namespace readersession;

class FocusPath : public ReaderSession { };

struct FocusStep {
    const char* action;
    // Brings the window to where the action starts.
    std::function<bool()> before;
    QStringList keys;
    // The role and name the last focus event names, as the probe prints them.
    QString landsOn;
};

TEST_F(FocusPath, the_last_focus_told_after_each_command_names_the_object_with_the_keys)
{
    QM_REQUIRE_XVFB();
    const QRegularExpression editor(QStringLiteral("(^|\n)focus\t[^\n]*\tEntry Text\n"));
    const FocusStep steps[] = {
        // The sidebar's count for the journal grows with the new entry; its
        // row must not take the focus back from the new editor.
        { "Ctrl+N while editing an entry",
            [&] {
                const qsizetype start = listener->told().size();
                return keysTo(window, { QStringLiteral("ctrl+n") }) && heardAfter(start, editor)
                    && journalwindowtest::typeText(QStringLiteral("Gulls over the pier"));
            },
            { QStringLiteral("ctrl+n") }, QStringLiteral("focus\ttext\tEntry Text") },
    };
    ASSERT_NO_FATAL_FAILURE(startOnBus(false));
    for (const FocusStep& step : steps) {
        SCOPED_TRACE(step.action);
        ASSERT_TRUE(step.before()) << listener->told().toStdString();
        const qsizetype start = listener->told().size();
        ASSERT_TRUE(keysTo(window, step.keys));
        const QString last = settledFocus();
        EXPECT_EQ(last.toStdString(), step.landsOn.toStdString())
            << "after " << step.action << " the reader was told:\n"
            << listener->told().mid(start).toStdString();
    }
    ASSERT_TRUE(quit());
}

} // namespace focus_path_test
