// Completing slash commands and tags in a real editor window: keys typed
// with xdotool open the completion list, arrows and Return choose, Escape
// closes, and what was chosen is what the store keeps. Screenshots go to
// docs/screenshots/media/.

#include "QMXKit/EditController/tests/xvfb/EditorWindowTestSupport.h"

#include "core/entities/RichEditing/QMEditorRichAutoStyler.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"

#include <QApplication>
#include <QTest>

using namespace editorwindowtest;

namespace {

// Works the completion list with real keys and then checks the entry's markdown. The test is one
// chain in a single document: each step starts from the text and list state that the step before
// left behind. Keys travel through the X server and take effect later, so the waits on list and
// text keep a key from arriving in the wrong state. The helper widens its screenshot to the
// visible top-level windows, since a list in a window of its own would otherwise be cut off.
Screenshot shotWithCompletions(Window* window, const QString& name)
{
    QRect area = window->frameGeometry();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top != window)
            area |= top->frameGeometry();
    return saveScreenshot(settledScreenImage(area), QStringLiteral("media"), name);
}

} // namespace

TEST(EditorCompletionWindow, a_slash_command_and_a_tag_chosen_from_the_list_are_what_the_store_keeps)
{
    QM_REQUIRE_XVFB();
    EditorStore store;
    // The tag is in the store before the window opens, so that "#tr" has something to complete to.
    QMTag* travel = QMTag::insertInManagedObjectContext(&store.context());
    travel->setName(QStringLiteral("travel"));
    // The entry starts empty, which makes the slash the first character of its line.
    QMEntry* entry = store.newEntry(QString());
    {
        EditorWindow w(entry);
        QMXEditorTextView& text = *w.editor().textView();
        ASSERT_TRUE(typeText(QStringLiteral("/")));
        ASSERT_TRUE(waitUntil([&] { return text.isShowingCompletions(); }));
        EXPECT_EQ(text.shownCompletions().size(), int(StylingDefinitionMap::menuSlashCommands().size()));
        // An index of -1 means that no row is highlighted: opening the list does not choose
        // anything yet.
        EXPECT_EQ(text.highlightedCompletion(), -1);
        const Screenshot table = shotWithCompletions(w.window, QStringLiteral("completion-slash-commands"));
        EXPECT_TRUE(table.ok()) << table.problem.toStdString();

        // Escape closes the list and leaves the slash.
        ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
        ASSERT_TRUE(waitUntil([&] { return !text.isShowingCompletions(); }));
        EXPECT_EQ(w.editor().textStorage().string(), QStringLiteral("/"));

        // The slash is still there after Escape, so this key makes the text "/h" and the list
        // opens again.
        ASSERT_TRUE(typeText(QStringLiteral("h")));
        ASSERT_TRUE(waitUntil([&] { return text.isShowingCompletions(); }));
        ASSERT_TRUE(pressKeys(QStringLiteral("Down")));
        ASSERT_TRUE(pressKeys(QStringLiteral("Down")));
        // From -1, the first Down goes to row 0 and the second to row 1.
        ASSERT_TRUE(waitUntil([&] { return text.highlightedCompletion() == 1; }));
        const Screenshot chosen = shotWithCompletions(w.window, QStringLiteral("completion-chosen"));
        EXPECT_TRUE(chosen.ok()) << chosen.problem.toStdString();
        // With a row highlighted, Return takes the completion; the Return after "Harbour" comes
        // with the list closed and ends the line.
        ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
        ASSERT_TRUE(waitUntil([&] { return !text.isShowingCompletions(); }));
        ASSERT_TRUE(typeText(QStringLiteral("Harbour")));
        ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
        ASSERT_TRUE(typeText(QStringLiteral("Off on a trip #tr")));
        ASSERT_TRUE(waitUntil([&] { return text.isShowingCompletions(); }));
        EXPECT_EQ(text.shownCompletions(), QStringList { QStringLiteral("#travel") });
        const Screenshot tags = shotWithCompletions(w.window, QStringLiteral("completion-tags"));
        EXPECT_TRUE(tags.ok()) << tags.problem.toStdString();
        // Nothing is highlighted at first here either, so Down is needed even though the list has
        // a single row.
        ASSERT_TRUE(pressKeys(QStringLiteral("Down")));
        ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
        ASSERT_TRUE(waitUntil([&] {
            return w.editor().textStorage().string().contains(QStringLiteral("trip #travel"));
        })) << w.editor().textStorage().string().toStdString();

        // The same list in the dark.
        {
            // The look is held by a local object, so the braces set how long it lasts.
            const platform::uitest::DesktopLookScope darkLook(platform::uitest::otherLooks[0]);
            ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
            ASSERT_TRUE(typeText(QStringLiteral("/to")));
            ASSERT_TRUE(waitUntil([&] { return text.isShowingCompletions(); }));
            const Screenshot dark = shotWithCompletions(w.window, QStringLiteral("completion-dark"));
            EXPECT_TRUE(dark.ok()) << dark.problem.toStdString();
            ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
            // Escape leaves "/to" in the text. Three BackSpaces remove those characters and the
            // fourth removes the line break typed before them, which puts the caret back after the
            // tag.
            for (int i = 0; i < 4; ++i)
                ASSERT_TRUE(pressKeys(QStringLiteral("BackSpace")));
        }

        // Escape without a list saves and leaves editing.
        ASSERT_TRUE(waitUntil([&] { return !text.isShowingCompletions(); }));
        ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
        // The markdown is read after the window has gone, so the test first waits until the
        // context has nothing left to save.
        ASSERT_TRUE(waitUntil([&] { return !store.context().hasChanges(); }));
        w.window->close();
    }
    const QString markdown = entry->markdownText();
    EXPECT_TRUE(markdown.startsWith(QStringLiteral("## Harbour\n"))) << markdown.toStdString();
    EXPECT_TRUE(markdown.contains(QStringLiteral("Off on a trip #travel"))) << markdown.toStdString();
    // The typed "/h" was only the way to the command and must be replaced by it, not kept beside
    // the heading.
    EXPECT_FALSE(markdown.contains(QStringLiteral("/h"))) << markdown.toStdString();
}
