// The task checkboxes and code-block buttons: clicks reaching the handler, drawn as stored after
// undo, moving between containers, and staying on their lines as the text is typed or resized.
#include "QMXKit/EditorControls/QMXEditorHorizonalRuleLineView.h"
#include "QMXKit/EditorControls/QMXRichTextControlButton.h"
#include "QMXKit/EditorView/tests/EditorViewTestSupport.h"

#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"
#include "core/entities/TextLayout/QMRichTextContainer.h"

#include <gtest/gtest.h>

using editortest::EditorWindow;

namespace {

// A new style with a fresh identifier on each call; the parameter is the one thing that differs
// between two of them. Tests replace a button's style with another rather than change the one it
// holds.
std::shared_ptr<const QMTextLineStyle> taskLine(bool checked)
{
    return QMTextLineStyle::createWithHeaderLevel(
        0, QMTextLineListStyleChecked, 0, checked, false, false, 0, QMTextLineStyle::generateIdentifier());
}

// Looks at direct children of the document surface, in child order, which need not be the order of
// the lines. Tests that match a box to its line sort by y first. The surface's children are not
// owned by the result, and a layout may change them, so collect them again after one.
std::vector<QMXCheckBoxButton*> checkboxesIn(QMXEditorTextView& view)
{
    std::vector<QMXCheckBoxButton*> found;
    for (QObject* child : view.documentSurface()->children())
        if (auto* box = qobject_cast<QMXCheckBoxButton*>(child))
            found.push_back(box);
    return found;
}

} // namespace

TEST(QMXCheckBoxButton, a_click_reaches_the_handler_and_the_button_shows_its_line_style_again)
{
    auto button = QMXRichTextControlButton::makeShared<QMXCheckBoxButton>();
    // The checked state comes from the line style, so a new style is followed by updateButton()
    // before the state is read.
    button->setLineStyle(taskLine(false));
    button->updateButton();
    // QTest clicks the middle of the widget by default, here about (12, 12), so the button needs a
    // real size.
    button->resize(24, 24);
    std::vector<bool> told;
    // The handler just records what it is told and leaves the line style as it was. In the editor
    // the stored text changes instead, and the box follows that.
    button->setCheckedStateChanged([&](QMRichTextCheckbox&, bool checked) { told.push_back(checked); });
    EXPECT_FALSE(button->isChecked());
    QTest::mouseClick(button.get(), Qt::LeftButton);
    EXPECT_EQ(told, std::vector<bool> { true });
    EXPECT_FALSE(button->isChecked()) << "the line style did not change, so neither does the box";

    button->setLineStyle(taskLine(true));
    button->updateButton();
    EXPECT_TRUE(button->isChecked());
    QTest::mouseClick(button.get(), Qt::LeftButton);
    // The handler gets the state asked for, the opposite of the stored one: true from an unchecked
    // line, then false from a checked one. The box stays checked here because its line still is.
    EXPECT_EQ(told, (std::vector<bool> { true, false }));
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(button->type(), QMRichTextControlType::checkbox);
}

TEST(QMXCheckBoxButton, moving_to_another_container_moves_a_shown_button_only)
{
    // Two windows give two containers with different document surfaces, so the button's parent
    // tells which container it is in.
    EditorWindow first;
    EditorWindow second;
    const auto firstContainer = first.editor->layoutManager().textContainers().front();
    const auto secondContainer = second.editor->layoutManager().textContainers().front();
    auto button = QMXRichTextControlButton::makeShared<QMXCheckBoxButton>();
    button->setFrame(QRectF(4, 8, 20, 20));

    button->setTextContainer(firstContainer);
    EXPECT_FALSE(button->isCurrentlyAttachedToContainer()) << "not shown: only the container is kept";
    button->addToContainerView();
    EXPECT_EQ(button->parentWidget(), first.textView().documentSurface());
    EXPECT_EQ(button->geometry(), QRect(4, 8, 20, 20));

    // An attached button changes its parent at once, with no second addToContainerView().
    button->setTextContainer(secondContainer);
    EXPECT_EQ(button->parentWidget(), second.textView().documentSurface());
    button->removeFromSuperview();
    EXPECT_FALSE(button->isCurrentlyAttachedToContainer());
    // Removal puts the button back in the state it started in: a new container is noted, but the
    // button stays out of the surface until it is added again.
    button->setTextContainer(firstContainer);
    EXPECT_FALSE(button->isCurrentlyAttachedToContainer());
}

TEST(QMXCheckBoxButton, the_editor_shows_a_box_on_each_task_line_and_a_click_checks_the_line)
{
    EditorWindow w;
    w.editor->setString(QStringLiteral("Title\n- [ ] first\n- [x] second\nplain"));
    w.editor->forceLayout();
    EditorWindow::settle();
    std::vector<QMXCheckBoxButton*> boxes = checkboxesIn(w.textView());
    ASSERT_EQ(boxes.size(), 2u);
    // After sorting by y, boxes[0] belongs to "first" and boxes[1] to "second".
    std::sort(boxes.begin(), boxes.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    EXPECT_FALSE(boxes[0]->isChecked());
    EXPECT_TRUE(boxes[1]->isChecked());
    EXPECT_TRUE(boxes[0]->isVisible());
    // The box stands on its line.
    const QRectF line
        = w.editor->convertRectToTextView(w.editor->boundingRectForCharacterRange(platform::TextRange(6, 5)));
    // "Title" and its line break take up positions 0 to 5, so the measured range starts at 6, on
    // the first task line. A box standing a full line height away from that line's centre fails.
    EXPECT_LT(std::abs(boxes[0]->geometry().center().y() - line.center().y()), line.height());

    QTest::mouseClick(boxes[0], Qt::LeftButton);
    w.editor->forceLayout();
    EditorWindow::settle();
    EXPECT_TRUE(w.editor->string().contains(QStringLiteral("- [x] first"), Qt::CaseInsensitive))
        << w.editor->string().toStdString();
    // The click and the layout may have replaced the buttons, so the old pointers are not used
    // again. No sorting is needed here, since both boxes must be checked.
    boxes = checkboxesIn(w.textView());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0]->isChecked() && boxes[1]->isChecked());
}

// Undo takes a click back: the box is drawn as its line is stored, and the
// next click changes the line again.
TEST(QMXCheckBoxButton, after_a_click_and_undo_the_box_shows_the_stored_state_and_the_next_click_toggles)
{
    EditorWindow w;
    w.editor->setString(QStringLiteral("Title\n- [ ] first\nplain"));
    w.editor->forceLayout();
    EditorWindow::settle();
    // Gives null unless there is exactly one box, so the null checks below also catch a stale
    // second box left behind by a layout. It is looked up anew for each use because a layout may
    // replace the button.
    const auto box = [&]() -> QMXCheckBoxButton* {
        const std::vector<QMXCheckBoxButton*> boxes = checkboxesIn(w.textView());
        return boxes.size() == 1 ? boxes.front() : nullptr;
    };
    const auto stored = [&] { return w.editor->string(); };
    const auto settleLayout = [&] {
        w.editor->forceLayout();
        EditorWindow::settle();
        EditorWindow::settle();
    };
    ASSERT_NE(box(), nullptr);
    ASSERT_FALSE(box()->isChecked());

    QTest::mouseClick(box(), Qt::LeftButton);
    settleLayout();
    ASSERT_TRUE(stored().contains(QStringLiteral("- [x] first"), Qt::CaseInsensitive)) << stored().toStdString();
    ASSERT_NE(box(), nullptr);
    EXPECT_TRUE(box()->isChecked());

    // Undo goes in as a key press on the text view, the way a user gives it, not as a call on the
    // editor.
    QTest::keyClick(&w.textView(), Qt::Key_Z, Qt::ControlModifier);
    settleLayout();
    ASSERT_TRUE(stored().contains(QStringLiteral("- [ ] first"))) << stored().toStdString();
    ASSERT_NE(box(), nullptr);
    EXPECT_FALSE(box()->isChecked()) << "drawn as the line is stored";

    // A click asks for the opposite of the state the button holds. Had the box stayed checked
    // after the undo, this click would ask for unchecked and the line would remain "- [ ]".
    QTest::mouseClick(box(), Qt::LeftButton);
    settleLayout();
    EXPECT_TRUE(stored().contains(QStringLiteral("- [x] first"), Qt::CaseInsensitive))
        << "the next click checks the line again: " << stored().toStdString();
    ASSERT_NE(box(), nullptr);
    EXPECT_TRUE(box()->isChecked());
}

TEST(QMXCheckBoxButton, the_boxes_stay_on_their_lines_when_the_window_is_resized_without_an_edit)
{
    // Narrow first: the long line wraps and pushes the task lines down.
    EditorWindow w(QSize(260, 400));
    w.editor->setString(QStringLiteral("Title\nA line long enough to wrap a few times in a narrow window, and then "
                                       "some more words\n- [ ] first\n- [x] second"));
    w.editor->forceLayout();
    EditorWindow::settle();
    // True when there are two boxes and each is less than a line height off its line's centre and
    // ends at or before the left edge of the text. Positions are looked up and measured anew on
    // each call, so it can be asked before and after the resize.
    const auto onTheirLines = [&] {
        std::vector<QMXCheckBoxButton*> boxes = checkboxesIn(w.textView());
        if (boxes.size() != 2)
            return false;
        std::sort(boxes.begin(), boxes.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
        const QString text = w.text();
        for (int i = 0; i < 2; ++i) {
            // The first three characters of the word are enough to give the line's height, its
            // vertical place and where its text begins.
            const qsizetype at = text.indexOf(i == 0 ? QStringLiteral("first") : QStringLiteral("second"));
            const QRectF line
                = w.editor->convertRectToTextView(w.editor->boundingRectForCharacterRange(platform::TextRange(at, 3)));
            if (std::abs(boxes[i]->geometry().center().y() - line.center().y()) >= line.height()
                || boxes[i]->geometry().right() > line.left())
                return false;
        }
        return true;
    };
    // Establishes that the boxes start out right, so a later failure is down to the resize.
    ASSERT_TRUE(onTheirLines());
    const int narrowY = checkboxesIn(w.textView()).front()->y();
    w.window.resize(700, 400);
    // No edit and no explicit layout: only what a resize brings about.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Settling inside the condition lets pending work run before each look; the wait gives
            // up after ten seconds.
            EditorWindow::settle();
            return onTheirLines();
        },
        10000));
    // Had the resize not rewrapped the text, the boxes would still be on their old lines and the
    // wait above would pass. The changed y shows that the lines really moved.
    EXPECT_NE(checkboxesIn(w.textView()).front()->y(), narrowY) << "the lines moved up, and the boxes with them";
}

namespace {

// Lays out a text with a rule between two lines; the rule view the editor
// put in its document surface, or none.
QMXEditorHorizonalRuleLineView* ruleLaidOutIn(EditorWindow& w)
{
    // The blank lines matter: in Markdown, dashes right under a line of text turn that line into a
    // heading instead of making a rule.
    w.editor->setString(QStringLiteral("Title\nabove\n\n---\n\nbelow"));
    w.editor->forceLayout();
    EditorWindow::settle();
    QMXEditorHorizonalRuleLineView* rule = nullptr;
    // The surface owns the view, so the pointer is good while the window lives and no later layout
    // removes it. Callers must check for null before using it.
    for (QObject* child : w.textView().documentSurface()->children())
        if (auto* found = qobject_cast<QMXEditorHorizonalRuleLineView*>(child))
            rule = found;
    return rule;
}

} // namespace

TEST(QMXEditorHorizonalRuleLineView, a_rule_in_the_text_is_a_view_in_the_document_surface)
{
    EditorWindow w;
    QMXEditorHorizonalRuleLineView* rule = ruleLaidOutIn(w);
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(rule->isVisible());
    EXPECT_GT(rule->width(), 100);
    // Positions 6 to 10 are the word "above", right after "Title" and its line break.
    const QRectF above
        = w.editor->convertRectToTextView(w.editor->boundingRectForCharacterRange(platform::TextRange(6, 5)));
    EXPECT_GT(rule->y(), above.top());
}

TEST(QMXEditorHorizonalRuleLineView, a_rule_spans_the_text_column_and_draws_a_bar_in_its_middle)
{
    EditorWindow w;
    QMXEditorHorizonalRuleLineView* rule = ruleLaidOutIn(w);
    ASSERT_NE(rule, nullptr);

    // The column: the container less the text margin on both sides, shifted
    // by the content margins into the text view.
    const QMRichLayoutManager& layout = w.editor->layoutManager();
    ASSERT_NE(layout.textContainer(), nullptr);
    const double margin = layout.textMargin();
    ASSERT_GT(margin, 0) << "the fixture must have a text margin to tell the column from the container";
    // With a content margin of 20, a text margin of 5 and an embedded margin of 0, the column
    // starts at 25; a container 600 wide then gives a column of 600 - 2 * 5 = 590. The content
    // margins shift the column but do not narrow it.
    const double columnLeft = layout.contentMargins().left + margin + layout.embeddedContentMargin().left;
    const double columnWidth = layout.textContainer()->size().width() - 2 * margin;
    EXPECT_NEAR(rule->x(), columnLeft, 1);
    EXPECT_NEAR(rule->width(), columnWidth, 1) << "the rule stops where the text does";
    // Five points high; the frame is aligned to whole pixels, which adds one
    // when the line sits on a half point.
    EXPECT_GE(rule->height(), 5);
    // A line from 10.5 to 15.5 touches pixel rows 10 to 15, which makes six; one from 10 to 15
    // makes five.
    EXPECT_LE(rule->height(), 6);

    // A 2-point bar at rows floor(height / 2) and the one below; nothing
    // above or below it.
    QImage painted(rule->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared first; otherwise the alpha test below
    // would read leftovers.
    painted.fill(Qt::transparent);
    // Passing DrawChildren alone leaves out the window background, which would otherwise fill the
    // rows and hide where the bar is.
    rule->render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
    const int x = painted.width() / 2;
    // Integer division rounds down: a height of 5 puts the bar on rows 2 and 3, a height of 6 on
    // rows 3 and 4.
    const int barTop = rule->height() / 2;
    for (int row = 0; row < painted.height(); ++row) {
        const bool bar = row == barTop || row == barTop + 1;
        // Compares both ways, so a missing bar row fails as well as paint outside the bar.
        EXPECT_EQ(qAlpha(painted.pixel(x, row)) > 0, bar) << "row " << row << " of " << painted.height();
    }
}

namespace {

// A code block's line style whose button runs the given handler. The image is transparent but for
// one black pixel at (8, 8), so a test can look at one pixel inside the shape and one outside it;
// without an image the style gets null for both states.
std::shared_ptr<const QMTextLineStyle> codeBlockLine(QMTextButtonStyle::Handler handler, bool withImage)
{
    auto style = QMMutableTextLineStyle::create();
    style->setIsCodeBlock(true);
    std::shared_ptr<const QImage> image;
    if (withImage) {
        QImage drawn(16, 16, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        drawn.setPixelColor(8, 8, Qt::black);
        image = std::make_shared<const QImage>(drawn);
    }
    // Both states get the same image, so a difference between the button's checked and unchecked
    // images comes from the button's own colouring.
    style->setButtonStyle(
        std::make_shared<QMTextButtonStyle>(false, image, image, QStringLiteral("run"), std::move(handler)));
    return style;
}

} // namespace

TEST(QMXCodeBlockButton, a_click_hands_the_button_to_its_style_and_without_a_style_does_nothing)
{
    const struct {
        const char* name;
        bool withStyle;
        bool withImage;
        int calls;
    } cases[] = {
        { "a style with an image", true, true, 1 },
        { "a style without an image draws its own mark", true, false, 1 },
        { "no button style", false, false, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto button = QMXRichTextControlButton::makeShared<QMXCodeBlockButton>();
        int calls = 0;
        const QMRichTextControl* handed = nullptr;
        if (c.withStyle) {
            button->setLineStyle(codeBlockLine(
                [&](QMRichTextControl& control) {
                    ++calls;
                    handed = &control;
                },
                c.withImage));
        } else {
            // Still a code block, but with no button style, so there is no handler to run and no
            // mark to draw.
            auto plain = QMMutableTextLineStyle::create();
            plain->setIsCodeBlock(true);
            button->setLineStyle(plain);
        }
        button->updateButton();
        button->resize(28, 28);
        EXPECT_EQ(button->type(), QMRichTextControlType::codeBlock);
        // Without an image in the style the button reports a null one, and its mark must come from
        // its own drawing, which the painted check at the end looks for.
        EXPECT_EQ(button->uncheckedImage().isNull(), !c.withImage);
        if (c.withImage) {
            // The image's shape in the two colours of the button's states.
            EXPECT_NE(button->uncheckedImage().pixelColor(8, 8), button->checkedImage().pixelColor(8, 8));
            EXPECT_EQ(button->uncheckedImage().pixelColor(0, 0).alpha(), 0) << "transparent parts stay transparent";
        }
        QTest::mouseClick(button.get(), Qt::LeftButton);
        EXPECT_EQ(calls, c.calls);
        // Compared by address: the handler must be given this very button, seen as a
        // QMRichTextControl, and nothing when no call is due.
        EXPECT_EQ(handed, c.calls ? static_cast<const QMRichTextControl*>(button.get()) : nullptr);
        EXPECT_FALSE(button->isChecked()) << "a click leaves no checked state behind";
        const QImage painted = button->grab().toImage();
        bool inked = false;
        // The corner pixel stands for the background; the search stops at the first pixel that
        // differs from it.
        for (int y = 0; y < painted.height() && !inked; ++y)
            for (int x = 0; x < painted.width() && !inked; ++x)
                inked = painted.pixelColor(x, y) != painted.pixelColor(0, 0);
        EXPECT_EQ(inked, c.withStyle) << "a mark shows exactly when there is something to run";
    }
}

// Each key typed into a code block is laid out before the views below it
// are placed: the block's button stays right under its last line and a
// task's box on its line. Placed before the key's edit was laid out, they
// were measured at the characters' old places, a line lower than their own,
// until the next key.
TEST(QMXCodeBlockButton, the_views_below_stay_on_their_lines_while_keys_are_typed_above_them)
{
    EditorWindow w;
    w.editor->setString(QStringLiteral("Title\n```\nlet x = 1;\nprint(x)\n```\n\n- [ ] milk\nend"));
    w.editor->forceLayout();
    EditorWindow::settle();
    // Either pointer is null when its view is missing. The pair is fetched afresh for each
    // measurement, since a layout may have replaced the views.
    const auto views = [&] {
        QMXCodeBlockButton* button = nullptr;
        QMXCheckBoxButton* box = nullptr;
        for (QObject* child : w.textView().documentSurface()->children()) {
            if (auto* found = qobject_cast<QMXCodeBlockButton*>(child))
                button = found;
            if (auto* found = qobject_cast<QMXCheckBoxButton*>(child))
                box = found;
        }
        return std::pair { button, box };
    };
    // Finds the word in the present text, because each typed key shifts what follows it. EXPECT is
    // used because GoogleTest's ASSERT macros cannot return from a function that gives back a
    // value.
    const auto lineOf = [&](const QString& word) {
        const qsizetype at = w.text().indexOf(word);
        EXPECT_GE(at, 0) << word.toStdString();
        return w.editor->convertRectToTextView(
            w.editor->boundingRectForCharacterRange(platform::TextRange(at, word.size())));
    };
    // How far the button lies below the block's last line, and the box's
    // centre from its line's.
    const auto offsets = [&] {
        const auto [button, box] = views();
        EXPECT_NE(button, nullptr);
        EXPECT_NE(box, nullptr);
        // The missing view has already been reported as a failure; the zeros just keep the code
        // below from following a null pointer.
        if (!button || !box)
            return std::pair { 0.0, 0.0 };
        // Distances, not positions, so they hold when the lines move. With the last line's bottom
        // at 120 and the button's top at 124 the first is 4; a new line above moves both down and
        // it is still 4.
        return std::pair { button->geometry().top() - lineOf(QStringLiteral("print(x)")).bottom(),
            box->geometry().center().y() - lineOf(QStringLiteral("milk")).center().y() };
    };
    const auto [buttonBelow, boxOff] = offsets();
    // Allows one pixel of overlap for rounding.
    ASSERT_GT(buttonBelow, -1) << "the button starts under the block";
    ASSERT_LT(std::abs(boxOff), lineOf(QStringLiteral("milk")).height() / 2) << "the box starts on its line";

    // An empty selection right behind the semicolon of "let x = 1;", so the typed keys go to the
    // end of that line, inside the block and above its last line.
    w.textView().setSelectedRange(platform::TextRange(w.text().indexOf(QStringLiteral("1;")) + 2, 0));
    EditorWindow::settle();
    const struct {
        const char* name;
        Qt::Key key;
        char text;
    } keys[] = { { "a space", Qt::Key_Space, ' ' }, { "a slash", Qt::Key_Slash, '/' }, { "a letter", Qt::Key_A, 'a' },
        { "a new line", Qt::Key_Return, 0 }, { "a letter on it", Qt::Key_B, 'b' } };
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        const qsizetype length = w.text().size();
        QTest::keyClick(&w.textView(), key.key);
        // Each key must add exactly one character. This shows that it reached the text, and that
        // Return puts in a bare line break with no indentation.
        ASSERT_EQ(w.text().size(), length + 1) << w.text().toStdString();
        // Right after the key, before anything queued runs.
        const auto [button, box] = offsets();
        // One pixel allows for rounding; a view left a line behind would be off by a whole line
        // height.
        EXPECT_NEAR(button, buttonBelow, 1) << w.text().toStdString();
        EXPECT_NEAR(box, boxOff, 1) << w.text().toStdString();
        // Pending work is run before the next key, so each key is measured from a settled start.
        EditorWindow::settle();
    }
    // A space, a slash and "a" extend "let x = 1;" to "let x = 1; /a"; Return and "b" then make
    // the new line before "print(x)".
    EXPECT_TRUE(w.text().contains(QStringLiteral("let x = 1; /a\nb\nprint(x)"))) << w.text().toStdString();
    // Measured once more after settling, since work queued by the last key must not move the views
    // off their lines either.
    const auto [button, box] = offsets();
    EXPECT_NEAR(button, buttonBelow, 1);
    EXPECT_NEAR(box, boxOff, 1);
}
