// Text view selection: movement commands, Linux keys, kept columns, wrapped line ends, clicks,
// drags, triple clicks and links.
#include "TextViewTestSupport.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

using platform::TextRange;
using platform::TextView;
using namespace textviewtest;

// Starts from a known selection, applies a command, key or mouse event and compares the resulting
// range. Commands and keys run through tables, in which each case sets its own starting range and
// so does not depend on the one before, although they share a view. Keys are sent to the view
// itself, mouse events to its viewport, with document positions converted first. Ranges are
// location and length, so a length of 0 is a caret.
TEST(TextViewSelection, movement_commands_move_and_extend_the_caret)
{
    // Three paragraphs; the middle one is empty.
    const QString text = QStringLiteral("Hello big world\n\nlast line here");
    struct Case {
        const char* selector;
        TextRange from;
        TextRange to;
    };
    // The offsets follow from the text: "Hello" 0 to 5, "big" 6 to 9, "world" 10 to 15, breaks at
    // 15 and 16, "last" from 17, and 31 as the end. Moving right by words stops at a word's end,
    // moving left at its start. Selecting a paragraph takes its break along, hence 16 characters
    // for the first.
    const std::vector<Case> cases = {
        { "moveRight:", TextRange(0, 0), TextRange(1, 0) },
        { "moveLeft:", TextRange(0, 0), TextRange(0, 0) },
        { "moveLeft:", TextRange(2, 3), TextRange(2, 0) }, // collapses to its start
        { "moveRight:", TextRange(2, 3), TextRange(5, 0) },
        { "moveRightAndModifySelection:", TextRange(2, 0), TextRange(2, 1) },
        { "moveWordRight:", TextRange(0, 0), TextRange(5, 0) },
        { "moveWordRight:", TextRange(15, 0), TextRange(21, 0) }, // across the empty paragraph
        { "moveWordLeft:", TextRange(17, 0), TextRange(10, 0) },
        { "moveWordLeftAndModifySelection:", TextRange(9, 0), TextRange(6, 3) },
        { "moveToEndOfLine:", TextRange(3, 0), TextRange(15, 0) },
        { "moveToBeginningOfLine:", TextRange(20, 0), TextRange(17, 0) },
        { "moveToEndOfParagraph:", TextRange(0, 0), TextRange(15, 0) },
        { "moveToBeginningOfParagraph:", TextRange(20, 0), TextRange(17, 0) },
        { "moveParagraphForwardAndModifySelection:", TextRange(15, 0), TextRange(15, 1) },
        { "moveParagraphBackwardAndModifySelection:", TextRange(17, 0), TextRange(16, 1) },
        { "moveToEndOfDocument:", TextRange(0, 0), TextRange(31, 0) },
        { "moveToBeginningOfDocumentAndModifySelection:", TextRange(20, 0), TextRange(0, 20) },
        { "moveDown:", TextRange(2, 0), TextRange(16, 0) }, // onto the empty line
        { "moveDown:", TextRange(22, 0), TextRange(31, 0) }, // from the last line: the end
        { "moveUp:", TextRange(3, 0), TextRange(0, 0) }, // from the first line: the start
        { "selectAll:", TextRange(4, 0), TextRange(0, 31) },
        { "selectWord:", TextRange(7, 0), TextRange(6, 3) },
        { "selectParagraph:", TextRange(3, 0), TextRange(0, 16) },
    };
    // Wide enough that no paragraph wraps, so line and paragraph commands end at the same offsets.
    auto view = makeView(text, QSize(600, 300));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selector) + " from " + std::to_string(c.from.location));
        view->setSelectedRange(c.from);
        view->doCommandBySelector(QString::fromLatin1(c.selector));
        EXPECT_EQ(view->selectedRange(), c.to);
    }
}

TEST(TextViewSelection, keys_move_by_words_lines_paragraphs_and_the_document_as_on_linux)
{
    const QString text = QStringLiteral("Hello big world\n\nlast line here");
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        TextRange from;
        TextRange to;
    };
    // The text is the one used for the commands, so the offsets can be compared directly. Control
    // with Up steps to the start of the current paragraph first, and from there to the paragraph
    // before, which here is the empty one at 16.
    const std::vector<Case> cases = {
        { Qt::Key_Right, ctrl, TextRange(0, 0), TextRange(5, 0) },
        { Qt::Key_Left, ctrl, TextRange(9, 0), TextRange(6, 0) },
        { Qt::Key_Right, ctrlShift, TextRange(6, 0), TextRange(6, 3) },
        { Qt::Key_Home, Qt::NoModifier, TextRange(20, 0), TextRange(17, 0) },
        { Qt::Key_End, Qt::NoModifier, TextRange(3, 0), TextRange(15, 0) },
        { Qt::Key_End, Qt::ShiftModifier, TextRange(10, 0), TextRange(10, 5) },
        { Qt::Key_Home, ctrl, TextRange(20, 0), TextRange(0, 0) },
        { Qt::Key_End, ctrl, TextRange(3, 0), TextRange(31, 0) },
        { Qt::Key_Home, ctrlShift, TextRange(20, 0), TextRange(0, 20) },
        { Qt::Key_Down, ctrl, TextRange(0, 0), TextRange(15, 0) }, // the paragraph's end
        { Qt::Key_Up, ctrl, TextRange(20, 0), TextRange(17, 0) }, // the paragraph's start
        { Qt::Key_Up, ctrl, TextRange(17, 0), TextRange(16, 0) }, // then the one before
        { Qt::Key_Left, Qt::AltModifier, TextRange(9, 0), TextRange(6, 0) },
    };
    auto view = makeView(text, QSize(600, 300));
    for (const Case& c : cases) {
        // The key is printed in hexadecimal, the form in which Qt's key codes are listed.
        SCOPED_TRACE(QStringLiteral("key %1 from %2").arg(c.key, 0, 16).arg(c.from.location).toStdString());
        view->setSelectedRange(c.from);
        QTest::keyClick(view.get(), Qt::Key(c.key), c.modifiers);
        EXPECT_EQ(view->selectedRange(), c.to);
    }
}

TEST(TextViewSelection, up_and_down_keep_the_column_across_a_short_line)
{
    auto view = makeView(QStringLiteral("a long first line\nab\nanother long line"), QSize(600, 300));
    view->setSelectedRange(TextRange(10, 0));
    // The caret's x is what has to be kept, not the character count, as letters differ in width.
    const double x = view->insertionRectForCharacterIndex(10).left();
    QTest::keyClick(view.get(), Qt::Key_Down);
    // The short line runs from 18 to 20, so the caret stops at 20 although the wanted column lies
    // further right.
    EXPECT_EQ(view->selectedRange(), TextRange(20, 0)); // the end of "ab"
    QTest::keyClick(view.get(), Qt::Key_Down);
    const qsizetype third = view->selectedRange().location;
    EXPECT_GT(third, 21);
    // The column must come from the first line. Taken from the end of "ab" the caret would come
    // down only about two letters into the third line. The tolerance of 8 is there because the
    // caret can stand only between characters.
    EXPECT_NEAR(view->insertionRectForCharacterIndex(third).left(), x, 8);
    QTest::keyClick(view.get(), Qt::Key_Up, Qt::ShiftModifier);
    // The anchor stays at the third line's position and the moving end goes back to 20, so the
    // length is the distance between the two.
    EXPECT_EQ(view->selectedRange(), TextRange(20, third - 20));
}

TEST(TextViewSelection, the_end_of_a_wrapped_line_keeps_the_caret_on_that_line)
{
    QString text;
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("word%1 ").arg(i);
    // Narrow enough that the twelve words wrap, with no line break in the text to end a line.
    auto view = makeView(text, QSize(220, 300));
    view->setSelectedRange(TextRange(0, 0));
    view->doCommandBySelector(QStringLiteral("moveToEndOfLine:"));
    const TextRange end = view->selectedRange();
    // Guards the premise: if the text did not wrap, the line's end would be the text's end and
    // there would be no second line to confuse it with.
    ASSERT_LT(end.location, text.size());
    // At a wrap one index has two places, the end of the upper line and the start of the lower
    // one. Upstream affinity picks the upper.
    EXPECT_EQ(view->selectionAffinity(), platform::SelectionAffinity::Upstream);
    const QRectF upstream = view->insertionRectForCharacterIndex(end.location, platform::SelectionAffinity::Upstream);
    // Without an affinity argument the rect is the one at the start of the next line, so it lies
    // lower and further left.
    const QRectF downstream = view->insertionRectForCharacterIndex(end.location);
    EXPECT_LT(upstream.top(), downstream.top()); // drawn at the end of the first line
    EXPECT_GT(upstream.left(), downstream.left());
    // Typing there goes on at that position.
    QTest::keyClicks(view.get(), QStringLiteral("Z"));
    EXPECT_EQ(view->string().at(end.location), u'Z');
}

TEST(TextViewSelection, clicks_place_the_caret_double_clicks_take_words_and_a_drag_extends)
{
    auto view = makeView(QStringLiteral("alpha beta gamma\nsecond paragraph"), QSize(600, 300));
    RecordingDelegate delegate;
    view->setDelegate(&delegate);
    // The rect of the "b" of "beta", at index 6. Its two halves decide between the caret positions
    // 6 and 7.
    const QRectF b = view->boundingRectForCharacterRange(TextRange(6, 1));
    // The left part of "b" puts the caret before it, the right part after.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
        view->viewportPointFromDocument(QPointF(b.left() + 1, b.center().y())).toPoint());
    EXPECT_EQ(view->selectedRange(), TextRange(6, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
        view->viewportPointFromDocument(QPointF(b.right() - 1, b.center().y())).toPoint());
    EXPECT_EQ(view->selectedRange(), TextRange(7, 0));
    // Past the end of a line: before its break.
    QTest::mouseClick(
        view->viewport(), Qt::LeftButton, {}, view->viewportPointFromDocument(QPointF(590, b.center().y())).toPoint());
    // The break is at 16, so the caret stays on the clicked line and does not slip to 17, the
    // start of the next paragraph.
    EXPECT_EQ(view->selectedRange(), TextRange(16, 0));

    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centreOfCharacter(*view, 12));
    // The double click lands inside "gamma", which starts at 11 and is five letters long.
    EXPECT_EQ(view->selectedRange(), TextRange(11, 5));

    // A drag from "beta" to "second": the notifications wait for the release.
    const int before = delegate.selectionChanges;
    // The delay of 1000 ms sets this press apart from the double click before it, which could
    // otherwise make it count as a third click.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, centreOfCharacter(*view, 7), 1000);
    QTest::mouseMove(view->viewport(), centreOfCharacter(*view, 12));
    // Built by hand so that it carries the left button as held. For a move the button that caused
    // the event is NoButton, and the held ones go in the argument after it.
    QMouseEvent move(QEvent::MouseMove, QPointF(leadingEdgeOfCharacter(*view, 20)),
        view->viewport()->mapToGlobal(QPointF(leadingEdgeOfCharacter(*view, 20))), Qt::NoButton, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    // The selection may already follow the pointer, but the delegate has not been told.
    EXPECT_EQ(delegate.selectionChanges, before);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, leadingEdgeOfCharacter(*view, 20));
    EXPECT_EQ(view->selectedRange().location, 7);
    EXPECT_EQ(view->selectedRange().end(), 20);
    // The whole drag amounts to one notification, however many moves it had.
    EXPECT_EQ(delegate.selectionChanges, before + 1);

    // Shift-click extends from the anchor.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, leadingEdgeOfCharacter(*view, 2), 1000);
    // The anchor is still 7 from the drag, so a click at 2 selects from 2 to 7 and lets go of the
    // part up to 20.
    EXPECT_EQ(view->selectedRange(), TextRange(2, 5));
    // The delegate was declared after the view and is destroyed before it, so it is detached while
    // both still exist.
    view->setDelegate(nullptr);
}

TEST(TextViewSelection, three_clicks_in_a_row_select_the_paragraph)
{
    auto view = makeView(QStringLiteral("first paragraph\nsecond one\nthird"), QSize(600, 300));
    const QPointF at = centreOfCharacter(*view, 19);
    const QPointF global = view->viewport()->mapToGlobal(at);
    // The timestamps are made up, 100 apart with each release 10 after its press, so the result
    // does not depend on how fast the machine runs the test.
    quint64 time = 50000;
    for (int click = 0; click < 3; ++click) {
        // All three presses are plain MouseButtonPress events and none is a double-click event, so
        // the view has to count them itself from time and position.
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        press.setTimestamp(time);
        QApplication::sendEvent(view->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        release.setTimestamp(time + 10);
        QApplication::sendEvent(view->viewport(), &release);
        time += 100;
    }
    // The paragraph runs from 16 to its break at 26, and the break is part of it: 11 characters.
    EXPECT_EQ(view->selectedRange(), TextRange(16, 11));
}

TEST(TextViewSelection, a_click_on_a_link_goes_to_the_delegate)
{
    auto view = makeView(QStringLiteral("see the site now"), QSize(600, 300));
    // The attribute covers "site", indexes 8 to 11, so the click on 9 is inside the link and the
    // later one on 2 is outside.
    view->textStorage()->addAttribute(
        platform::AttributeName::link, QUrl(QStringLiteral("https://example.org/")), TextRange(8, 4));
    RecordingDelegate delegate;
    view->setDelegate(&delegate);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOfCharacter(*view, 9));
    // Asserted and not just expected, because the next line reads the first element.
    ASSERT_EQ(delegate.links.size(), 1u);
    EXPECT_EQ(delegate.links[0].toUrl(), QUrl(QStringLiteral("https://example.org/")));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOfCharacter(*view, 2), 1000);
    // The count is still 1 after the click on plain text, so the delegate hears of clicks on the
    // link alone.
    EXPECT_EQ(delegate.links.size(), 1u);
    view->setDelegate(nullptr);
}
