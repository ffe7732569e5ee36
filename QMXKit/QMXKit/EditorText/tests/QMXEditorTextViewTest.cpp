// The editor text view: backspace at the start, lasting spelling switches, font-size relayout and
// the editing delegate.
#include "QMXKit/EditorView/tests/EditorViewTestSupport.h"

#include "QMXKit/EditorText/QMXEditorTextView.h"

#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/RichEditing/QMRichEditorEditingDelegate.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/ui/Responder.h"

#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using editortest::EditorWindow;
using platform::TextRange;

namespace {

// Stands behind the editor in the chain and counts the commands that reach it.
class CommandSink : public QWidget, public platform::Responder {
public:
    // Each action appends its own selector, so the list shows both which commands came and in what
    // order. The lambda keeps a bare pointer, which stays valid because it points to a string
    // literal.
    CommandSink()
    {
        for (const char* selector : { "moveUp:", "moveDown:", "moveLeft:", "moveRight:" })
            registerAction(QString::fromLatin1(selector),
                [this, selector](const platform::ActionSender&) { received << QString::fromLatin1(selector); });
    }
    QStringList received;
};

QString lines(int count)
{
    QStringList all;
    for (int i = 0; i < count; ++i)
        all << QStringLiteral("Line %1 of a longer entry").arg(i);
    return all.join(QLatin1Char('\n'));
}

} // namespace

TEST(QMXEditorTextView, backspace_at_the_very_start_asks_the_editing_delegate_and_deletes_elsewhere)
{
    EditorWindow w;
    w.editor->setString(QStringLiteral("Hello"));
    // An empty range at 0 is a caret with nothing before it. This is the one case of the three in
    // which the text must stay as it was.
    w.textView().setSelectedRange(TextRange(0, 0));
    QTest::keyClick(&w.textView(), Qt::Key_Backspace);
    EXPECT_EQ(w.text(), QStringLiteral("Hello")) << "the delegate refused the deletion at the start";

    w.textView().setSelectedRange(TextRange(5, 0));
    QTest::keyClick(&w.textView(), Qt::Key_Backspace);
    EXPECT_EQ(w.text(), QStringLiteral("Hell"));

    // Same location as the refused case but with a length of 2, so "He" goes and "ll" is left. A
    // refusal that looked at the location alone would fail here.
    w.textView().setSelectedRange(TextRange(0, 2));
    QTest::keyClick(&w.textView(), Qt::Key_Backspace);
    EXPECT_EQ(w.text(), QStringLiteral("ll")) << "a selection from the start is deleted";
}

TEST(QMXEditorTextView, the_spelling_switches_are_kept_for_every_editor_that_comes_later)
{
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    // The preferences are shared by the whole process, so the values found here are kept and put
    // back at the end.
    const bool spelling = prefs.editorSpellCheckEnabled();
    const bool grammar = prefs.editorGrammarCheckEnabled();
    {
        EditorWindow first;
        // Switching to the opposite of the stored value makes the write visible whatever the
        // preferences held before.
        first.textView().setContinuousSpellCheckingEnabled(!spelling);
        first.textView().setGrammarCheckingEnabled(!grammar);
        EXPECT_EQ(prefs.editorSpellCheckEnabled(), !spelling);
        EXPECT_EQ(prefs.editorGrammarCheckEnabled(), !grammar);
        // Created after the switches were changed and never told of them, so the values it shows
        // can only have come from the preferences.
        EditorWindow second;
        EXPECT_EQ(second.textView().isContinuousSpellCheckingEnabled(), !spelling);
        EXPECT_EQ(second.textView().isGrammarCheckingEnabled(), !grammar);
        EXPECT_FALSE(second.textView().isAutomaticDashSubstitutionEnabled());

        // A change posted by a preferences screen reaches editors in windows.
        prefs.setEditorSpellCheckEnabled(spelling);
        platform::NotificationCenter::defaultCenter().post(QMXSpellingAndGrammarSettingsDidChangeNotification);
        EXPECT_EQ(second.textView().isContinuousSpellCheckingEnabled(), spelling);
    }
    // The EXPECT checks above record a failure and carry on, so these two lines are reached, and
    // later tests find the old settings, even when a check has failed.
    prefs.setEditorSpellCheckEnabled(spelling);
    prefs.setEditorGrammarCheckEnabled(grammar);
}

TEST(QMXEditorTextView, a_font_size_change_lays_the_text_out_again_without_an_edit)
{
    EditorWindow w;
    w.editor->setString(lines(4));
    EditorWindow::settle();
    // Changes the host heard of while it was not ignoring them. fontChanged() in the editor view
    // brackets its restyling with setShouldIgnoreTextChange, so this count must stand still
    // although textChanges itself may grow.
    const auto counted = [&] { return w.host.textChanges - w.host.textChangesWhileIgnoring; };
    const int changesBefore = counted();
    const QString textBefore = w.text();
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    const double size = prefs.fontSize();
    prefs.setFontSize(float(size + 6));
    EditorWindow::settle();
    EXPECT_EQ(counted(), changesBefore) << "every change the restyling made came while the host ignored changes";
    EXPECT_FALSE(w.host.ignoring);
    EXPECT_EQ(w.text(), textBefore);
    EXPECT_FALSE(w.textView().ignoreTextChanges());
    // font() multiplies the preference by the scaling factor and rounds up, so a size of 13.5 plus
    // 6 gives 20. The expected value leaves the factor out, which fits a factor of 1.
    EXPECT_EQ(w.editor->font().pointSizeF(), std::ceil(size + 6));
    // Puts the shared preference back and lets the open editor settle on it before the window
    // goes.
    prefs.setFontSize(float(size));
    EditorWindow::settle();
}

TEST(QMXEditorTextView, the_editing_delegate_hears_of_typing_only_while_the_view_is_in_a_window)
{
    EditorWindow w;
    int heard = 0;
    // The callback writes to a local by reference, so heard has to stay alive for as long as the
    // editor can still call it.
    w.editor->editingDelegate().setTextChangedCallback([&] { ++heard; });
    QTest::keyClicks(&w.textView(), QStringLiteral("ab"));
    EXPECT_EQ(w.text(), QStringLiteral("ab"));
    EXPECT_EQ(heard, 2);
    // At least 2 and not exactly 2: the editor view reports to its host from both textDidChange()
    // and editorContentDidChange(), so one key may be reported more than once.
    EXPECT_GE(w.host.textChanges, 2);

    // The same editor out of any window of the system.
    w.window.takeCentralWidget();
    // Without a parent the editor belongs to nobody, which is why the test deletes it itself at
    // the end.
    w.editor->setParent(nullptr);
    // The text must still change, to "abc", while the count stays at 2: being out of a window
    // silences the callback but does not block the edit.
    w.textView().insertText(QStringLiteral("c"));
    EXPECT_EQ(w.text(), QStringLiteral("abc"));
    EXPECT_EQ(heard, 2);
    delete w.editor;
}

TEST(QMXEditorTextView, formatting_actions_reach_the_editor_as_its_commands)
{
    const struct {
        const char* action;
        const char* expectedLine;
    } cases[] = {
        { "doHeader2:", "## Word" },
        { "doBold:", "**Word**" },
        { "doItalic:", "*Word*" },
        // A list that ends the text closes with a line break.
        { "doList:", "- Word\n" },
        { "doCheckList:", "- [ ] Word\n" },
        { "doTask:", "- [ ] Word\n" },
        { "doQuoteBlock:", "> Word" },
    };
    // Each case gets a window of its own, so no style or undo state carries over from the command
    // before.
    for (const auto& c : cases) {
        EditorWindow w;
        // The first line is the entry's title; the command acts on the second.
        w.editor->setString(QStringLiteral("Title\nWord"));
        // "Title" and its line break take up positions 0 to 5, so "Word" starts at 6 and is 4
        // long.
        w.textView().setSelectedRange(TextRange(6, 4));
        ASSERT_TRUE(w.textView().respondsToSelector(QString::fromLatin1(c.action)));
        w.textView().doCommandBySelector(QString::fromLatin1(c.action));
        // After the title line; a header stands after a blank line.
        const QString markdown = w.editor->string();
        // For a header the text is "Title", a blank line, then "## Word". Cutting after the first
        // line break leaves one more in front, which the loop removes; for the other commands the
        // loop has nothing to do.
        QString rest = markdown.mid(markdown.indexOf(QLatin1Char('\n')) + 1);
        while (rest.startsWith(QLatin1Char('\n')))
            rest.remove(0, 1);
        EXPECT_EQ(rest, QString::fromLatin1(c.expectedLine)) << c.action;
    }
}

TEST(QMXEditorTextView, a_read_only_text_scrolls_with_the_arrows_and_then_lets_them_go_behind_it)
{
    platform::Window window;
    // The sink becomes the parent of the editor, which puts it behind the editor in the responder
    // chain. The window owns the sink and the sink owns the editor, so neither is deleted by hand.
    auto* sink = new CommandSink;
    auto* layout = new QVBoxLayout(sink);
    auto* editor = new QMXEntryEditorView;
    layout->addWidget(editor);
    window.setCentralWidget(sink);
    window.resize(400, 220);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Forty lines do not fit in a window 220 high, which gives the arrows something to scroll.
    editor->setString(lines(40));
    editor->setReadOnly(true);
    QMXEditorTextView& view = *editor->textView();
    view.setFocus();
    EditorWindow::settle();
    // Set by hand after settling, so the first key press finds the view at its top wherever
    // loading the text had left it.
    view.scrollToPoint(QPointF(0, 0));

    // At the top: up goes behind; down scrolls.
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(sink->received, QStringList { QStringLiteral("moveUp:") });
    // Read from the view and not taken to be 0, as the check below is only about the direction of
    // the movement.
    const double top = view.visibleRect().y();
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_GT(view.visibleRect().y(), top);
    EXPECT_EQ(sink->received.size(), 1);

    // At the end: down goes behind.
    view.scrollToPoint(QPointF(0, 1e6));
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(sink->received.last(), QStringLiteral("moveDown:"));
    // The text does not scroll sideways, so left and right go straight to the sink. It already
    // holds moveUp: and moveDown:, hence the comparison from index 2 on.
    QTest::keyClick(&view, Qt::Key_Left);
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(sink->received.mid(2), (QStringList { QStringLiteral("moveLeft:"), QStringLiteral("moveRight:") }));

    // Editable, the arrows are the text's own.
    editor->setReadOnly(false);
    // Taken after the switch to editable, so the check covers just the two key presses that
    // follow.
    const qsizetype before = sink->received.size();
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_EQ(sink->received.size(), before);
}

TEST(QMXEditorTextView, the_content_range_leaves_out_a_final_form_feed_and_owns_a_caret_at_its_end)
{
    EditorWindow w;
    // Written straight into the storage, past the typing path, so the form feed arrives as a plain
    // character. The text is then 4 long and its content is the first 3.
    w.editor->textStorage().replaceCharacters(TextRange(0, 0), QStringLiteral("abc\f"));
    w.textView().ensureLayout();
    EXPECT_EQ(w.textView().contentRange(), TextRange(0, 3));
    EXPECT_EQ(w.textView().textContainerIndex(), 0);
    // The content ends at 3. A caret there still belongs to it, and so does (1, 2), which ends at
    // 3; (3, 1) covers the form feed itself and does not.
    const struct {
        TextRange selection;
        bool contained;
    } cases[] = {
        { TextRange(3, 0), true },
        { TextRange(0, 0), true },
        { TextRange(1, 2), true },
        { TextRange(3, 1), false },
    };
    for (const auto& c : cases) {
        w.textView().setSelectedRange(c.selection);
        EXPECT_EQ(w.textView().containsSelectedRange(), c.contained)
            << c.selection.location << "," << c.selection.length;
    }
}

TEST(QMXEditorTextView, resizing_the_window_never_scrolls_the_editor)
{
    EditorWindow w(QSize(400, 300));
    w.editor->setString(lines(60));
    EditorWindow::settle();
    // The caret goes to the end, far outside the view, so a resize that brought it back into sight
    // would show up as a changed offset.
    w.textView().setSelectedRange(TextRange(w.text().size(), 0));
    // Comes after the selection is set, so a scroll caused by moving the caret cannot replace this
    // position.
    w.textView().scrollToPoint(QPointF(0, 200));
    const double offset = w.textView().contentOffset().y();
    w.window.resize(420, 320);
    EditorWindow::settle();
    EXPECT_EQ(w.textView().contentOffset().y(), offset);
    EXPECT_FALSE(w.textView().ignoreScrollRequests());
}

TEST(QMXEditorTextView, the_caret_is_drawn_in_its_own_colour)
{
    EditorWindow w;
    // White ground and a black colour passed in: a caret that was not drawn, or one drawn in the
    // colour handed over, would each fail the comparison.
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    w.textView().drawInsertionPoint(painter, QRectF(5, 0, 2, 20), Qt::black, true);
    // The painter has to finish with the image before its pixels are read. The sampled point (5,
    // 10) lies in the caret, which covers x from 5 to 7.
    painter.end();
    EXPECT_EQ(QColor(image.pixel(5, 10)), QMXEditorTextView::insertionColor());
    EXPECT_EQ(QMXEditorTextView::insertionColor(), QColor(0x33, 0x9B, 0xCB));
}

TEST(QMXEditorTextView, typed_text_takes_the_style_of_its_line_and_markdown_shortcuts_style_as_typed)
{
    const struct {
        const char* keys; // "\n" is the Return key
        const char* markdown;
    } cases[] = {
        // A list that ends the text closes with a line break.
        { "Trip\n- bread and cheese", "Trip\n- bread and cheese\n" },
        { "Trip\n1. first item", "Trip\n1. first item\n" },
        { "Trip\n> quoted words", "Trip\n> quoted words" },
    };
    for (const auto& c : cases) {
        EditorWindow w;
        const QStringList parts = QString::fromLatin1(c.keys).split(QLatin1Char('\n'));
        // Return is pressed between the parts and not before the first, so "Trip\n> quoted words"
        // is typed as "Trip", Return, "> quoted words".
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                QTest::keyClick(&w.textView(), Qt::Key_Return);
            QTest::keyClicks(&w.textView(), parts[i]);
        }
        EXPECT_EQ(w.editor->string(), QString::fromLatin1(c.markdown)) << c.keys;
    }
}

// Types `keys`, "\n" standing for the Return key.
void editorTypeWithReturns(QMXEditorTextView& view, const QString& keys)
{
    // Two breaks in a row give an empty part: "- a\n\nafter" splits into "- a", "" and "after".
    // Nothing is typed for the empty one, so the second Return falls on the fresh empty item.
    const QStringList parts = keys.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            QTest::keyClick(&view, Qt::Key_Return);
        QTest::keyClicks(&view, parts[i]);
    }
}

TEST(QMXEditorTextView, return_continues_a_typed_list_and_an_empty_item_ends_it)
{
    // The numbered row shows the difference between the two modes: as characters "1. a" is not
    // continued and "b" stands bare, while as a line style the next item gets its "2.". A null
    // markdown sends the row to the style checks at the end of the loop.
    const struct {
        const char* keys;
        const char* literal; // the text with markdown shortcuts off: markers stay characters
        const char* markdown; // with them on: markers become line styles
    } cases[] = {
        { "- a\nb", "- a\n- b", "- a\n- b\n" },
        { "1. a\nb", "1. a\nb", "1. a\n2. b\n" },
        { "- [ ] a\nb", "- [ ] a\n- [ ] b", "- [ ] a\n- [ ] b\n" },
        // The empty item ends the list: "after" is a plain line (checked below).
        { "- a\n\nafter", "- a\n\nafter", nullptr },
    };
    for (const auto& c : cases) {
        EditorWindow literal;
        // Has to be switched off before any typing, or the first "- " would already have become a
        // line style.
        literal.editor->textStorage().setAutoStyleMarkdownSyntax(false);
        editorTypeWithReturns(literal.textView(), QString::fromUtf8(c.keys));
        EXPECT_EQ(literal.text().toStdString(), c.literal) << "shortcuts off: " << c.keys;
        // The caret must stand behind everything typed, including a marker that Return put in by
        // itself.
        EXPECT_EQ(literal.textView().selectedRange(), TextRange(literal.text().size(), 0)) << c.keys;

        EditorWindow styled;
        editorTypeWithReturns(styled.textView(), QString::fromUtf8(c.keys));
        if (c.markdown) {
            EXPECT_EQ(styled.editor->string().toStdString(), c.markdown) << "shortcuts on: " << c.keys;
            continue;
        }
        const QString text = styled.text();
        // With shortcuts on, the marker is a style and not part of the text, so "a" is at 0, the
        // line break at 1 and "after" starts at 2. Those are the positions asked for below.
        ASSERT_TRUE(text.startsWith(QStringLiteral("a\nafter"))) << text.toStdString();
        const auto itemStyle = lineStyleIn(styled.editor->textStorage().attribute(QMTextAttributes::lineStyle(), 0));
        const auto afterStyle = lineStyleIn(styled.editor->textStorage().attribute(QMTextAttributes::lineStyle(), 2));
        ASSERT_TRUE(itemStyle);
        EXPECT_TRUE(itemStyle->isListItem());
        // The line may have no style at all or one that is not a list item; both count as plain.
        EXPECT_FALSE(afterStyle && afterStyle->isListItem()) << "the list ended at the empty item";
    }
}

TEST(QMXEditorTextView, an_inline_completion_in_marked_text_shows_as_provisional_text)
{
    EditorWindow w;
    QTest::keyClicks(&w.textView(), QStringLiteral("see "));
    platform::MutableAttributedString marked { platform::AttributedString(QStringLiteral("tomorrow")) };
    // "to" stands for what was typed and "morrow", 6 characters from position 2, for the
    // completion offered.
    marked.addAttribute(QStringLiteral("NSTextCompletion"), true, TextRange(2, 6));
    // No replacement location: the marks go where the view put the marked text.
    w.textView().setMarkedText(marked, TextRange(2, 0), TextRange::notFound());
    // "see " takes up 4 characters, so the marked text starts at 4 and its completed part at 4 + 2
    // = 6.
    ASSERT_EQ(w.textView().markedRange(), TextRange(4, 8));
    TextRange run;
    const QVariant provisional = w.editor->textStorage().attribute(QMTextAttributes::provisional(), 6, &run);
    EXPECT_EQ(provisional, QVariant(true));
    // The run filled in by the attribute call must be just the completion; the check at position 4
    // makes sure that the typed "to" is left out.
    EXPECT_EQ(run, TextRange(6, 6));
    EXPECT_FALSE(w.editor->textStorage().attribute(QMTextAttributes::provisional(), 4).isValid());
}

TEST(QMXEditorTextView, views_in_the_document_surface_stand_at_their_document_frame_and_scroll_with_the_text)
{
    EditorWindow w(QSize(400, 300));
    w.editor->setString(lines(80));
    EditorWindow::settle();
    auto* view = new QWidget(w.textView().documentSurface());
    view->setGeometry(QRect(30, 500, 100, 40));
    // A child added to a parent that is already on screen stays hidden until it is shown.
    view->show();
    w.textView().scrollToPoint(QPointF(0, 0));
    EditorWindow::settle();
    const auto inViewport = [&] { return view->mapTo(w.textView().viewport(), QPoint(0, 0)); };
    EXPECT_EQ(inViewport(), QPoint(30, 500) - w.textView().contentOffset().toPoint());
    w.textView().scrollToPoint(QPointF(0, 300));
    EditorWindow::settle();
    // Placed at 500 in the document and scrolled by 300, it appears at 200, while x stays at 30.
    EXPECT_EQ(inViewport(), QPoint(30, 200));
    EXPECT_GE(w.textView().documentSurface()->height(), int(w.textView().documentSize().height()));

    // A click on the surface beside the view goes on to the text under it.
    w.textView().setSelectedRange(TextRange(0, 0));
    // The surface takes document coordinates: y 310 is 10 below the top of the visible part, and x
    // 250 is clear of the view, which ends before 130. The caret was put at 0 just before, so a
    // later position proves that the click reached the text.
    QTest::mouseClick(w.textView().documentSurface(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 300 + 10));
    EXPECT_GT(w.textView().selectedRange().location, 0);
}

TEST(QMXEditorTextView, a_point_finds_the_embedded_view_over_the_text_the_text_view_elsewhere_and_nothing_outside)
{
    EditorWindow w(QSize(400, 300));
    w.editor->setString(lines(10));
    EditorWindow::settle();
    QMXEditorTextView& text = w.textView();
    auto* view = new QWidget(text.documentSurface());
    view->setGeometry(QRect(30, 20, 100, 40));
    view->show();
    text.scrollToPoint(QPointF(0, 0));
    EditorWindow::settle();
    // hitTest takes its point in the coordinates of the text view's parent, so each point is
    // converted from the widget in which it is easiest to name.
    const auto inParent = [&](QWidget* from, QPoint point) { return from->mapTo(text.parentWidget(), point); };

    EXPECT_EQ(text.hitTest(inParent(view, QPoint(5, 5))), view);
    // The embedded view covers x from 30 to 129, so 250 is over bare text.
    QWidget* onText = text.hitTest(inParent(text.viewport(), QPoint(250, 60)));
    ASSERT_NE(onText, nullptr);
    // The answer may be the text view or a widget inside it, such as its viewport; what matters is
    // that it is not the embedded view.
    EXPECT_TRUE(onText == &text || text.isAncestorOf(onText));
    EXPECT_NE(onText, view);
    EXPECT_EQ(text.hitTest(inParent(&text, QPoint(-3, -3))), nullptr);
    EXPECT_EQ(text.hitTest(inParent(&text, QPoint(text.width() + 2, 10))), nullptr);
    // The embedded view keeps its frame when its ancestor is hidden, so the same point that found
    // it above must now find nothing.
    text.hide();
    EXPECT_EQ(text.hitTest(inParent(view, QPoint(5, 5))), nullptr) << "a hidden view is never under the point";
}
