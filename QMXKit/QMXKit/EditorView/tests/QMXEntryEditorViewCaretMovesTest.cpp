// The arrow keys in the entry editor, typed as a user does: Up and Down
// leave the title line and the lines of the body for the line above or
// below at the column the caret was in, over list items and pictures too,
// and what is typed next lands there.
#include "QMXKit/EditorView/tests/EditorViewTestSupport.h"

#include <gtest/gtest.h>

using editortest::EditorWindow;

namespace {

struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Types `lines` into a new entry (Return between them), presses `steps`,
// types "Z" and answers the editor's text.
QString typeMoveAndType(const QStringList& lines, const std::vector<Step>& steps)
{
    QMTestStore store;
    EditorWindow w;
    w.editor->loadEntry(editortest::makeEntry(store, QString()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(&w.textView(), Qt::Key_Return);
        QTest::keyClicks(&w.textView(), lines[i]);
        EditorWindow::settle();
    }
    for (const Step& step : steps) {
        QTest::keyClick(&w.textView(), step.key, step.modifiers);
        EditorWindow::settle();
    }
    QTest::keyClicks(&w.textView(), QStringLiteral("Z"));
    EditorWindow::settle();
    return w.text();
}

} // namespace

TEST(QMXEntryEditorViewCaretMoves, up_and_down_reach_the_next_line_at_the_same_column)
{
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const struct {
        const char* name;
        QStringList lines;
        std::vector<Step> steps;
        QString expected;
    } cases[] = {
        { "Down from the title line", { "one", "two", "three" }, { { Qt::Key_Home, ctrl }, { Qt::Key_Down } },
            QStringLiteral("one\nZtwo\nthree") },
        { "Down twice from the title line", { "one", "two", "three" },
            { { Qt::Key_Home, ctrl }, { Qt::Key_Down }, { Qt::Key_Down } }, QStringLiteral("one\ntwo\nZthree") },
        { "Up to the title line", { "one", "two", "three" }, { { Qt::Key_End, ctrl }, { Qt::Key_Up }, { Qt::Key_Up } },
            QStringLiteral("oneZ\ntwo\nthree") },
        { "Up from a longer line to the end of a shorter one", { "title", "gamma", "alphabet soup" },
            { { Qt::Key_End, ctrl }, { Qt::Key_Up } }, QStringLiteral("title\ngammaZ\nalphabet soup") },
        { "Up from a longer line to the end of the title", { "gamma", "alphabet soup" },
            { { Qt::Key_End, ctrl }, { Qt::Key_Up } }, QStringLiteral("gammaZ\nalphabet soup") },
        { "Down keeps the column over a shorter line", { "title", "abcdefgh", "ab", "abcdefgh" },
            { { Qt::Key_Home, ctrl }, { Qt::Key_Down }, { Qt::Key_End }, { Qt::Key_Down }, { Qt::Key_Down } },
            QStringLiteral("title\nabcdefgh\nab\nabcdefghZ") },
        { "Down from the last line goes to its end", { "title", "last" },
            { { Qt::Key_Home, ctrl }, { Qt::Key_Down }, { Qt::Key_Down } }, QStringLiteral("title\nlastZ") },
        { "Up from the title line goes to its start", { "title", "last" },
            { { Qt::Key_End }, { Qt::Key_Up }, { Qt::Key_Up } }, QStringLiteral("Ztitle\nlast") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(typeMoveAndType(c.lines, c.steps).toStdString(), c.expected.toStdString()) << c.name;
}
