// The entry editor end to end in a real window on an X server: a small test
// window of the window layer hosts the edit controller over the store of a
// fresh QUILLMARK_HOME, and real keys (xdotool) type and format. The
// screenshots of the editor go to docs/screenshots/editor/.

#include "QMXKit/EditController/tests/xvfb/EditorWindowTestSupport.h"

#include "QMXKit/EditorControls/QMXAssistantEditorController.h"
#include "QMXKit/EditorControls/QMXAssistantEditorPopover.h"
#include "QMXKit/EditorControls/QMXRichTextControlButton.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Entries/Queries/QMEntryQueries.h"

#include "platform/ui/testing/RealClicks.h"
#include "platform/ui/testing/Screenshots.h"

#include <QApplication>
#include <QTest>

using namespace editorwindowtest;

// Drives the entry editor with real keys and clicks and checks the outcome in the live view, in
// the saved entry and in the pixels on screen. Each test builds an EditorStore, then an entry from
// it, then an EditorWindow on that entry; the window needs the entry and the entry needs the
// store, and C++ destroys the locals in the reverse order. Keys from xdotool reach the application
// as X events some time after they are sent, so a step that depends on their effect first polls
// with waitUntil. ASSERT marks the conditions later steps rely on, EXPECT those the test can
// outlive.
TEST(EditorWindow, typed_and_formatted_text_comes_back_the_same_after_reopening)
{
    QM_REQUIRE_XVFB();
    EditorStore store;
    QMEntry* entry = store.newEntry(QString());
    // Kept as a plain string because the fresh context below has to look up its own object for the
    // same entry.
    const QString uuid = entry->uuid();
    // Declared outside the block so that the JSON outlives the first window and can be compared
    // after it is gone.
    QString typedJSON;
    {
        // The inner scope destroys this window and its edit controller before a second one opens
        // on the same entry.
        EditorWindow w(entry);
        ASSERT_TRUE(typeText(QStringLiteral("Trip notes")));
        ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
        ASSERT_TRUE(typeText(QStringLiteral("We walked along the river")));
        // The five shift+Left presses count back from the end of the text, so the last typed
        // letter must have arrived before they start.
        ASSERT_TRUE(waitUntil([&] { return w.editor().textStorage().string().endsWith(QStringLiteral("river")); }));
        // "river" selected with the keyboard and made bold from the menu's shortcut.
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(pressKeys(QStringLiteral("shift+Left")));
        // All five letters must be selected before ctrl+b goes out; a shortcut handled at length 3
        // would make only "ver" bold.
        ASSERT_TRUE(waitUntil([&] { return w.editor().selectedRange().length == 5; }));
        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+b")));
        ASSERT_TRUE(waitUntil([&] { return w.editor().string().contains(QStringLiteral("**river**")); }))
            << w.editor().string().toStdString();
        // End drops the selection and puts the caret at the end of the line; with "river" still
        // selected, Return would replace the word.
        ASSERT_TRUE(pressKeys(QStringLiteral("End")));
        ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
        ASSERT_TRUE(typeText(QStringLiteral("- bread and cheese")));
        ASSERT_TRUE(waitUntil([&] { return w.editor().string().contains(QStringLiteral("- bread and cheese")); }))
            << w.editor().string().toStdString();
        const Screenshot shot = screenshotOfWindow(w.window, editorScreenshots, QStringLiteral("typed-and-formatted"));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
        // Taken before Escape, so the later comparisons are against what the editor held before
        // the save.
        typedJSON = editorJSON(w.editor());
        // Escape saves and asks the host to leave editing.
        ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
        // A main context without changes is the sign that the save triggered by Escape has gone
        // through; closing the window earlier would mix two ways of ending the edit.
        ASSERT_TRUE(waitUntil([&] { return !store.context().hasChanges(); }));
        w.window->close();
    }
    // Reads the same in-memory object the editor worked on, so this proves the hand-over to the
    // entry but not yet the write to the store.
    EXPECT_EQ(entry->richTextJSON(), typedJSON) << "what was saved is what the editor showed";

    // Reopened from a context that reads the store afresh.
    std::unique_ptr<QMManagedObjectContext> fresh = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    // Stays empty when no entry has the uuid, which makes the comparison with the typed JSON fail.
    // performAndWait returns after its block has run, so capturing the locals by reference works
    // and the result is ready below it.
    QString storedJSON;
    fresh->performAndWait([&] {
        if (QMEntry* stored = QMEntryQueries::entryForUUID(uuid, *fresh))
            storedJSON = stored->richTextJSON();
    });
    EXPECT_EQ(storedJSON, typedJSON);
    // Opens on the entry of the main context, not on the one read by the fresh context: the store
    // was checked above, here it is the way from entry back to editor text.
    EditorWindow reopened(entry);
    EXPECT_EQ(editorJSON(reopened.editor()), typedJSON);
    EXPECT_TRUE(reopened.editor().string().contains(QStringLiteral("**river**")));
}

// Nothing is typed here: the Markdown comes in through the entry, and only its "- [ ]" and "- [x]"
// lines may produce boxes, so the plain bullets and numbered lines must not raise the count above
// two.
TEST(EditorWindow, headers_lists_and_links_as_the_editor_shows_them)
{
    QM_REQUIRE_XVFB();
    EditorStore store;
    QMEntry* entry = store.newEntry(QStringLiteral("# A day by the sea\n"
                                                   "## Morning\n"
                                                   "We took the early train and walked to the harbour. The [tide "
                                                   "table](https://example.com/tides) said low water at nine.\n"
                                                   "### Things to bring next time\n"
                                                   "- a warmer coat\n"
                                                   "- the small camera\n"
                                                   "- [ ] book the ferry\n"
                                                   "- [x] check the weather\n"
                                                   "1. breakfast at the pier\n"
                                                   "2. lighthouse\n"
                                                   "> The sea does not reward those who are too anxious.\n"));
    EditorWindow w(entry);
    // Each task line shows its box, checked as its line is.
    const auto boxes = [&] {
        // Searched anew on each call, since the poll below runs while the editor may still be
        // creating and placing boxes. Hidden or zero-sized ones are left out.
        QList<QMXCheckBoxButton*> shown;
        for (QMXCheckBoxButton* box : w.editor().textView()->documentSurface()->findChildren<QMXCheckBoxButton*>())
            if (box->isVisible() && !box->size().isEmpty())
                shown << box;
        // findChildren gives no order by position. Sorted from top to bottom, index 0 is the ferry
        // line and index 1 the weather line, as in the `lines` table further down.
        std::sort(shown.begin(), shown.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
        return shown;
    };
    // Only an EXPECT, so that a wrong count still leaves a screenshot to look at; the ASSERT
    // before the loop stops the test afterwards.
    EXPECT_TRUE(waitUntil([&] { return boxes().size() == 2; })) << boxes().size();
    if (boxes().size() == 2) {
        EXPECT_FALSE(boxes()[0]->isChecked());
        EXPECT_TRUE(boxes()[1]->isChecked());
    }
    const Screenshot headers
        = settledScreenshotOfWindow(w.window, editorScreenshots, QStringLiteral("headers-lists-links"));
    EXPECT_TRUE(headers.ok()) << headers.problem.toStdString();
    // The boxes are on screen, each on its own line: inside the text's
    // visible area, level with its line, and drawn (what the X server shows
    // there is not just the page's white).
    QWidget* viewport = w.editor().textView()->viewport();
    // In global coordinates, like the box rectangles it is compared with. A box scrolled out of
    // the viewport falls outside it.
    const QRect visible(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    const struct {
        const char* line;
        bool checked;
    } lines[] = { { "book the ferry", false }, { "check the weather", true } };
    // Fetched again after the screenshot has settled, so the positions belong to the final layout.
    const QList<QMXCheckBoxButton*> shown = boxes();
    ASSERT_EQ(shown.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(lines[i].line);
        QMXCheckBoxButton* box = shown[i];
        const QRect onScreen(box->mapToGlobal(QPoint(0, 0)), box->size());
        EXPECT_TRUE(visible.contains(onScreen)) << "box at " << onScreen.x() << "," << onScreen.y();
        // The offset comes from the text storage, whose positions boundingRectForCharacterRange is
        // given; indexOf yields -1 for a missing line, which the next check stops.
        const qsizetype at = w.editor().textStorage().string().indexOf(QString::fromLatin1(lines[i].line));
        ASSERT_GE(at, 0);
        // Four characters ("book", "chec") are enough to find the line and keep the rectangle
        // close to the box.
        const QRectF line = w.editor().boundingRectForCharacterRange(platform::TextRange(at, 4));
        const QPoint lineCentre = w.editor().mapToGlobal(line.center().toPoint());
        // The centres may differ by less than one line height: with a line of 20 pixels, 19 passes
        // and 20 fails, so a box a whole line off is caught.
        EXPECT_LT(std::abs(onScreen.center().y() - lineCentre.y()), int(line.height()));
        EXPECT_LT(onScreen.right(), lineCentre.x()) << "before its text";
        // Read from the screen rather than rendered from the widget, so a box that is covered or
        // never painted does not pass.
        const QImage pixels = grabScreenImage(onScreen);
        ASSERT_FALSE(pixels.isNull());
        int inked = 0;
        int accent = 0;
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x) {
                const QColor c = pixels.pixelColor(x, y);
                // Lightness runs from 0 to 255, so white paper is not counted while a grey outline
                // is.
                if (c.lightness() < 230)
                    ++inked;
                // Strong blue with little red: (0, 122, 255) counts, white and mid grey do not.
                // Such a pixel can count as inked too.
                if (c.blue() > 150 && c.red() < 120)
                    ++accent;
            }
        // For a box of 16 by 16, 256 pixels, more than 25 must be inked and more than 64 blue to
        // count as filled. A one-pixel outline has 60, enough for drawn but not for filled.
        EXPECT_GT(inked, pixels.width() * pixels.height() / 10) << "the box is drawn";
        // Compared as an equality, so it fails both for a checked box without fill and for an
        // unchecked one with it.
        EXPECT_EQ(accent > pixels.width() * pixels.height() / 4, lines[i].checked) << "filled only when checked";
    }
}

TEST(EditorWindow, the_format_popover_over_a_selection_and_an_emoji_clicked_into_the_text)
{
    QM_REQUIRE_XVFB();
    EditorStore store;
    QMEntry* entry = store.newEntry(QStringLiteral("# Harbour walk\nThe boats came in at noon.\n"));
    // Set before the window opens and the text is selected, because the selection is what should
    // bring up the popover.
    QMXPrefs::sharedPrefs().setShowTextToolbar(true);
    EditorWindow w(entry);
    const QString text = w.editor().textStorage().string();
    // Looked up rather than written as a number, so the test does not depend on how the header
    // line is stored.
    const qsizetype boats = text.indexOf(QStringLiteral("boats"));
    ASSERT_GE(boats, 0);
    w.editor().setSelectedRange(platform::TextRange(boats, 5));
    QMXAssistantEditorPopover* popover = nullptr;
    // The popover comes up after a delay, so the pointer is fetched again on each poll and tested
    // for null before use.
    ASSERT_TRUE(waitUntil([&] {
        popover = w.editor().currentAssistantPopover();
        return popover && popover->isShown() && popover->popoverWindow()->isVisible();
    }));
    // Popover and picker are windows of their own and may reach past the editor's frame, so the
    // area is widened to take in each visible top-level window.
    const auto shotOfScreen = [&](const QString& name) {
        QRect area = w.window->frameGeometry();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != w.window)
                area |= top->frameGeometry();
        return saveScreenshot(settledScreenImage(area), editorScreenshots, name);
    };
    const Screenshot shown = shotOfScreen(QStringLiteral("format-popover"));
    EXPECT_TRUE(shown.ok()) << shown.problem.toStdString();
    // By now the popover is on the screen, and the focus would have gone to it.
    EXPECT_TRUE(w.editor().textView()->hasFocus()) << "the keyboard stays with the text";

    // A real click on the emoji button, then on the first emoji offered.
    const auto click = [](QWidget* widget) { return clickCentreWhenReady(widget); };
    QMXAssistantEditorController* controller = popover->controller();
    ASSERT_TRUE(click(controller->emojiButton()));
    // The picker is created by the first click on the emoji button, hence the null test before
    // isVisible.
    ASSERT_TRUE(waitUntil([&] { return controller->emojiPicker() && controller->emojiPicker()->isVisible(); }));
    const Screenshot picker = shotOfScreen(QStringLiteral("emoji-picker"));
    EXPECT_TRUE(picker.ok()) << picker.problem.toStdString();
    // Taken from the picker's own list, so a change to that list does not break the test.
    const QString emoji = QMXEmojiPicker::offeredEmoji().first();
    ASSERT_TRUE(click(controller->emojiPicker()->buttonForEmoji(emoji)));
    ASSERT_TRUE(waitUntil([&] { return w.editor().textStorage().string().contains(QStringLiteral("boats") + emoji); }))
        << w.editor().textStorage().string().toStdString();
    EXPECT_FALSE(controller->emojiPicker()->isVisible());
    // The caret is an empty range behind the emoji. size() counts UTF-16 units: with "boats" at 17
    // and an emoji of two units it is 17 + 5 + 2 = 24.
    EXPECT_EQ(w.editor().selectedRange(), platform::TextRange(boats + 5 + emoji.size(), 0));
}
