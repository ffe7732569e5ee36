// Text boxes wrap a text with a long run that has no place to break
// anywhere, and every other text at word boundaries.

#include "platform/ui/text/LongLineWrapping.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

// Checks how the longest stretch of text without a break decides the wrap mode, first on bare
// strings and then in a shown text box. The table runs longestUnbreakableRun and quickWrapModeFor
// over the same texts. The second test puts a long run and then prose into one box through
// setPlainTextWrappedQuickly, so the mode has to change back, and reads the result from the box's
// own layout.
TEST(LongLineWrapping, the_longest_run_without_a_break_picks_the_wrap_mode)
{
    const struct {
        const char* name;
        QString text;
        // The space that ends a run counts with it: "walked " gives 7, and 300000 letters followed
        // by " end" give 300001.
        qsizetype run;
        // The limit is inclusive: a run of 2000 still wraps at words, one of 2001 wraps anywhere.
        QTextOption::WrapMode mode;
    } cases[] = {
        { "empty", QString(), 0, QTextOption::WrapAtWordBoundaryOrAnywhere },
        { "one word", QStringLiteral("harbour"), 7, QTextOption::WrapAtWordBoundaryOrAnywhere },
        { "lines", QStringLiteral("one two\nthree"), 5, QTextOption::WrapAtWordBoundaryOrAnywhere },
        { "prose", QStringLiteral("We walked to the river. ").repeated(5000), 7,
            QTextOption::WrapAtWordBoundaryOrAnywhere },
        { "a run at the limit", QString(2000, u'x'), 2000, QTextOption::WrapAtWordBoundaryOrAnywhere },
        { "a longer run", QString(2001, u'x'), 2001, QTextOption::WrapAnywhere },
        { "a run between words", QStringLiteral("see ") + QString(300000, u'A') + QStringLiteral(" end"), 300001,
            QTextOption::WrapAnywhere },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::longestUnbreakableRun(c.text), c.run) << c.name;
        EXPECT_EQ(platform::quickWrapModeFor(c.text), c.mode) << c.name;
    }
}

namespace {

// The lines of the text box's first paragraph, as laid out.
QStringList laidOutLines(QPlainTextEdit& edit)
{
    const QTextBlock block = edit.document()->firstBlock();
    QTextLayout* layout = block.layout();
    QStringList lines;
    // A block without a layout gives an empty list.
    for (int index = 0; layout && index < layout->lineCount(); ++index) {
        const QTextLine line = layout->lineAt(index);
        lines.append(block.text().mid(line.textStart(), line.textLength()));
    }
    return lines;
}

} // namespace

TEST(LongLineWrapping, a_long_run_wraps_within_the_box_and_prose_wraps_between_words)
{
    QPlainTextEdit edit;
    edit.resize(300, 200);
    edit.show();
    // The box must be on screen at its real width before line counts mean anything.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));

    const QString run(30000, u'x');
    platform::setPlainTextWrappedQuickly(edit, run);
    EXPECT_EQ(edit.toPlainText(), run);
    EXPECT_EQ(edit.wordWrapMode(), QTextOption::WrapAnywhere);
    // Lets events queued by the new text run before the lines and the scroll bar are read.
    QTest::qWait(0);
    // More than 100 lines for 30000 letters means fewer than 300 letters to a line on average, in
    // a box 300 pixels wide.
    EXPECT_GT(laidOutLines(edit).size(), 100) << "wrapped within the box's width";
    EXPECT_EQ(edit.horizontalScrollBar()->maximum(), 0);

    const QString prose = QStringLiteral("We walked to the river and back again. ").repeated(20);
    platform::setPlainTextWrappedQuickly(edit, prose);
    EXPECT_EQ(edit.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QStringList lines = laidOutLines(edit);
    // With one line or none the loop below would check nothing and pass.
    ASSERT_GT(lines.size(), 3);
    // The last line is left out, since it ends with the text and not at a wrap.
    for (qsizetype index = 0; index + 1 < lines.size(); ++index)
        EXPECT_TRUE(lines.at(index).endsWith(u' ')) << "a word broken: " << lines.at(index).toStdString();
}
