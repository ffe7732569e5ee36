// Caret moves by line, page, line end and document end, with and without
// Shift, checked against QTextEdit showing the same plain lines in the same
// font at the same width (both lay their lines out with QTextLayout, so the
// lines are the same): the caret and selection must land where QTextEdit's
// do. Then the lines QTextEdit has no counterpart for: a title line set
// larger with room after it, list items, a picture in the text.
#include "TextViewTestSupport.h"

#include "platform/text/TextStorage.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <gtest/gtest.h>

using platform::TextRange;
using platform::TextView;
using namespace textviewtest;

namespace {

constexpr int lineWidth = 300;
const QSize viewSize(lineWidth + 40, 200);

// A QTextEdit that lays `text` out as the view does: no margins, the test
// font at the size the view lays it out in, lines wrapped at `lineWidth`.
std::unique_ptr<QTextEdit> makeReference(const QString& text)
{
    auto edit = std::make_unique<QTextEdit>();
    edit->setFrameShape(QFrame::NoFrame);
    edit->setAcceptRichText(false);
    edit->document()->setDocumentMargin(0);
    edit->document()->setDefaultFont(platform::LayoutManager::layoutFont(testFont()));
    edit->setLineWrapMode(QTextEdit::FixedPixelWidth);
    edit->setLineWrapColumnOrWidth(lineWidth);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->resize(viewSize);
    edit->setPlainText(text);
    edit->show();
    edit->activateWindow();
    edit->setFocus();
    QApplication::processEvents();
    return edit;
}

std::unique_ptr<TextView> makeComparedView(const QString& text)
{
    auto view = makeView(text, viewSize);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->textContainer()->setWidthTracksTextView(false);
    view->textContainer()->setLineFragmentPadding(0);
    view->textContainer()->setSize(QSizeF(lineWidth, platform::TextContainer::LargestSize));
    view->ensureLayout();
    return view;
}

struct Key {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

const Key keys[] = {
    { "Up", Qt::Key_Up, Qt::NoModifier },
    { "Down", Qt::Key_Down, Qt::NoModifier },
    { "Page Up", Qt::Key_PageUp, Qt::NoModifier },
    { "Page Down", Qt::Key_PageDown, Qt::NoModifier },
    { "Home", Qt::Key_Home, Qt::NoModifier },
    { "End", Qt::Key_End, Qt::NoModifier },
    { "Ctrl+Home", Qt::Key_Home, Qt::ControlModifier },
    { "Ctrl+End", Qt::Key_End, Qt::ControlModifier },
    { "Shift+Up", Qt::Key_Up, Qt::ShiftModifier },
    { "Shift+Down", Qt::Key_Down, Qt::ShiftModifier },
    { "Shift+Page Up", Qt::Key_PageUp, Qt::ShiftModifier },
    { "Shift+Page Down", Qt::Key_PageDown, Qt::ShiftModifier },
    { "Shift+Home", Qt::Key_Home, Qt::ShiftModifier },
    { "Shift+End", Qt::Key_End, Qt::ShiftModifier },
    { "Ctrl+Shift+Home", Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier },
    { "Ctrl+Shift+End", Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier },
};

bool isVertical(const Key& key)
{
    return key.modifiers.testFlag(Qt::ControlModifier) == false
        && (key.key == Qt::Key_Up || key.key == Qt::Key_Down || key.key == Qt::Key_PageUp
            || key.key == Qt::Key_PageDown);
}

// Where QTextEdit's caret is (the selection as a range) after `key` from a
// caret at `from`, with two differences that are this view's own: Up and
// Page Up on the first line go to the text's start and Down and Page Down on
// the last line to its end (QTextEdit stays put); and a caret sent past the
// space a line wraps at (End, or a column beyond that space's middle) stays
// past it, drawn at the end of that line, where QTextEdit stops before the
// space.
TextRange referenceMove(QTextEdit& edit, qsizetype from, const Key& key)
{
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(int(from));
    edit.setTextCursor(cursor);
    edit.verticalScrollBar()->setValue(0);
    edit.ensureCursorVisible();
    const double column = edit.cursorRect().left() + edit.horizontalScrollBar()->value();
    QTest::keyClick(&edit, key.key, key.modifiers);
    int position = edit.textCursor().position();
    const int length = edit.document()->characterCount() - 1;
    const bool up = key.key == Qt::Key_Up || key.key == Qt::Key_PageUp;
    if (isVertical(key) && position == from) {
        const QTextBlock block = edit.document()->findBlock(int(from));
        const QTextLine line = block.layout()->lineForTextPosition(int(from - block.position()));
        const bool firstLine = !block.previous().isValid() && line.lineNumber() == 0;
        const bool lastLine = !block.next().isValid() && line.lineNumber() == block.layout()->lineCount() - 1;
        if (up && firstLine)
            position = 0;
        else if (!up && lastLine)
            position = length;
    }
    const bool toLineEnd = key.key == Qt::Key_End && !key.modifiers.testFlag(Qt::ControlModifier);
    if (toLineEnd || isVertical(key)) {
        const QTextBlock block = edit.document()->findBlock(position);
        const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
        const int lineEnd = line.textStart() + line.textLength();
        const int inBlock = position - block.position();
        const bool beforeWrappingSpace = line.lineNumber() < block.layout()->lineCount() - 1 && inBlock == lineEnd - 1
            && block.text().at(inBlock).isSpace();
        const double spaceMiddle = (line.cursorToX(lineEnd - 1) + line.cursorToX(lineEnd)) / 2;
        if (beforeWrappingSpace && (toLineEnd || column > spaceMiddle))
            position = block.position() + lineEnd;
    }
    const int anchor = key.modifiers.testFlag(Qt::ShiftModifier) ? int(from) : position;
    return TextRange(std::min(anchor, position), std::abs(position - anchor));
}

TextRange viewMove(TextView& view, qsizetype from, const Key& key)
{
    view.setSelectedRange(TextRange(from, 0));
    view.scrollToPoint(QPointF(0, 0));
    QTest::keyClick(&view, key.key, key.modifiers);
    return view.selectedRange();
}

// Where each line starts, for QTextEdit and for the view.
std::vector<qsizetype> lineStartsOf(QTextEdit& edit)
{
    std::vector<qsizetype> starts;
    for (QTextBlock block = edit.document()->firstBlock(); block.isValid(); block = block.next()) {
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            starts.push_back(block.position() + block.layout()->lineAt(i).textStart());
    }
    return starts;
}

std::vector<qsizetype> lineStartsOf(TextView& view)
{
    std::vector<qsizetype> starts;
    const qsizetype length = view.string().size();
    for (qsizetype index = 0; index < length;) {
        TextRange line;
        view.layoutManager()->lineFragmentRectForGlyphAtIndex(index, &line);
        starts.push_back(line.location);
        index = line.end();
    }
    if (length == 0 || view.string().endsWith(QLatin1Char('\n')))
        starts.push_back(length);
    return starts;
}

std::string describe(TextRange range)
{
    return "(" + std::to_string(range.location) + ", " + std::to_string(range.length) + ")";
}

// Every key from every caret position of `text`: the same caret as QTextEdit's.
void expectMovesLikeQTextEdit(const QString& text)
{
    auto edit = makeReference(text);
    auto view = makeComparedView(text);
    // The same lines, or the comparison means nothing.
    ASSERT_EQ(lineStartsOf(*edit), lineStartsOf(*view));
    // Qt's document layout rounds its line heights up; a page holds as many
    // lines in both when the viewports hold the same number of lines.
    const double editLine = edit->document()->firstBlock().layout()->lineAt(0).height();
    const double viewLine = view->layoutManager()->lineFragmentRectForGlyphAtIndex(0).height();
    edit->resize(viewSize.width(), int(std::lround(view->viewport()->height() * editLine / viewLine)));
    QApplication::processEvents();
    for (qsizetype from = 0; from <= text.size(); ++from) {
        for (const Key& key : keys) {
            const TextRange expected = referenceMove(*edit, from, key);
            const TextRange got = viewMove(*view, from, key);
            EXPECT_EQ(got, expected) << key.name << " from " << from << ": got " << describe(got) << ", QTextEdit "
                                     << describe(expected);
        }
    }
}

QString numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("line %1 of the page").arg(i).left(6 + (i * 7) % 14);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TEST(TextViewCaretMoves, every_key_from_every_caret_position_moves_like_qtextedit)
{
    const struct {
        const char* name;
        QString text;
    } texts[] = {
        { "short lines", QStringLiteral("one\ntwo\nthree") },
        { "lines of other lengths and an empty one", QStringLiteral("gamma\nalphabet soup\nab\n\nlast line") },
        { "a wrapped paragraph",
            QStringLiteral("short\nA paragraph long enough to wrap over several lines at this width, so the moves "
                           "cross wraps.\nend") },
        { "pages of lines", numberedLines(30) },
        { "a text that ends with an empty line", QStringLiteral("first\nsecond\n") },
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.name);
        expectMovesLikeQTextEdit(text.text);
    }
}

TEST(TextViewCaretMoves, repeated_presses_keep_the_column_like_qtextedit)
{
    const QString text = QStringLiteral("a long first line\nab\n\nanother long line\nend of it");
    auto edit = makeReference(text);
    auto view = makeComparedView(text);
    const std::vector<std::vector<Key>> runs = {
        { keys[1], keys[1], keys[1], keys[1] }, // Down ×4
        { keys[0], keys[0], keys[0] }, // Up ×3
        { keys[9], keys[9], keys[8] }, // Shift+Down ×2, Shift+Up
    };
    for (qsizetype from = 0; from <= text.size(); ++from) {
        for (const auto& run : runs) {
            QTextCursor cursor = edit->textCursor();
            cursor.setPosition(int(from));
            edit->setTextCursor(cursor);
            view->setSelectedRange(TextRange(from, 0));
            for (const Key& key : run) {
                const int before = edit->textCursor().position();
                QTest::keyClick(edit.get(), key.key, key.modifiers);
                QTest::keyClick(view.get(), key.key, key.modifiers);
                const QTextCursor moved = edit->textCursor();
                const TextRange expected(moved.selectionStart(), moved.selectionEnd() - moved.selectionStart());
                if (moved.position() == before)
                    break; // the first or last line, where the view goes to the text's ends
                EXPECT_EQ(view->selectedRange(), expected)
                    << key.name << " in a run from " << from << ": got " << describe(view->selectedRange())
                    << ", QTextEdit " << describe(expected);
            }
        }
    }
}

namespace {

struct Line {
    qsizetype start = 0;
    qsizetype end = 0; // the last caret position on the line
};

// The view's lines with the caret positions each holds: up to its break, or
// up to the space a line wraps at (past it, drawn at the end of the line).
std::vector<Line> caretLines(TextView& view)
{
    std::vector<Line> lines;
    const QString text = view.string();
    const std::vector<qsizetype> starts = lineStartsOf(view);
    for (size_t i = 0; i < starts.size(); ++i) {
        const qsizetype next = i + 1 < starts.size() ? starts[i + 1] : text.size();
        const bool broken = next > starts[i] && text.at(next - 1) == u'\n';
        lines.push_back({ starts[i], broken ? next - 1 : next });
    }
    return lines;
}

size_t lineOfCaret(const std::vector<Line>& lines, qsizetype caret)
{
    for (size_t i = lines.size(); i-- > 0;) {
        if (caret >= lines[i].start)
            return i;
    }
    return 0;
}

// On `line`, the caret position whose caret stands nearest `x`.
qsizetype nearestOnLine(TextView& view, const Line& line, double x, const std::vector<Line>& lines)
{
    qsizetype best = line.start;
    double distance = std::numeric_limits<double>::max();
    const bool wraps = &line != &lines.back() && line.end == (&line + 1)->start;
    for (qsizetype i = line.start; i <= line.end; ++i) {
        const auto affinity
            = i == line.end && wraps ? platform::SelectionAffinity::Upstream : platform::SelectionAffinity::Downstream;
        const double here = std::abs(view.insertionRectForCharacterIndex(i, affinity).left() - x);
        if (here < distance) {
            distance = here;
            best = i;
        }
    }
    return best;
}

} // namespace

TEST(TextViewCaretMoves, up_and_down_cross_a_title_list_items_a_wrapped_line_and_a_picture_at_the_same_column)
{
    const QString picture(platform::AttachmentCharacter);
    const QString text = QStringLiteral("Harbour\nfirst item\nsecond item\n") + picture
        + QStringLiteral("\nA line long enough to wrap at this width, and then to wrap once more, and again, and then "
                         "once again.\nsee ")
        + picture + QStringLiteral(" there\nlast");
    auto view = makeComparedView(text);
    platform::TextStorage& storage = *view->textStorage();
    // The title: larger and bold, with room after it.
    QFont title = testFont(24);
    title.setBold(true);
    platform::ParagraphStyle titleStyle;
    titleStyle.paragraphSpacing = 14;
    storage.addAttribute(platform::AttributeName::font, title, TextRange(0, 8));
    storage.addAttribute(platform::AttributeName::paragraphStyle, QVariant::fromValue(titleStyle), TextRange(0, 8));
    // Two list items, indented past their bullets, with room before each.
    platform::ParagraphStyle item;
    item.firstLineHeadIndent = 24;
    item.headIndent = 24;
    item.paragraphSpacingBefore = 6;
    item.textLists = { platform::TextList(QStringLiteral("{disc}")) };
    storage.addAttribute(platform::AttributeName::paragraphStyle, QVariant::fromValue(item), TextRange(8, 23));
    // A picture on a line of its own, and one among words.
    platform::TextAttachment box;
    box.bounds = QRectF(0, 0, 80, 50);
    for (qsizetype at = text.indexOf(picture); at >= 0; at = text.indexOf(picture, at + 1))
        storage.addAttribute(platform::AttributeName::attachment, QVariant::fromValue(box), TextRange(at, 1));
    view->ensureLayout();
    const std::vector<Line> lines = caretLines(*view);
    ASSERT_EQ(lines.size(), 9u) << "the long line wraps twice";

    const struct {
        Qt::Key key;
        int direction;
    } moves[] = { { Qt::Key_Up, -1 }, { Qt::Key_Down, 1 } };
    for (const auto& move : moves) {
        for (qsizetype from = 0; from <= text.size(); ++from) {
            view->setSelectedRange(TextRange(from, 0));
            const double x = view->insertionRectForCharacterIndex(from).left();
            const size_t line = lineOfCaret(lines, from);
            qsizetype expected = 0;
            if (move.direction < 0 && line == 0)
                expected = 0;
            else if (move.direction > 0 && line + 1 == lines.size())
                expected = text.size();
            else
                expected = nearestOnLine(*view, lines[line + move.direction], x, lines);
            QTest::keyClick(view.get(), move.key);
            EXPECT_EQ(view->selectedRange(), TextRange(expected, 0))
                << (move.direction < 0 ? "Up" : "Down") << " from " << from << " on line " << line;
        }
    }
}
