// The entry editor end to end in a real window on an X server: a small test
// window of the window layer hosts the edit controller over the store of a
// fresh QUILLMARK_HOME, and real keys (xdotool) type and format. The
// screenshots of the editor go to docs/screenshots/editor/.

#include "QMXKit/EditController/tests/xvfb/EditorWindowTestSupport.h"

#include "QMXKit/EditorControls/QMXRichTextControlButton.h"

#include "QMCore/Entries/QMEntryQueries.h"

#include "platform/ui/testing/Screenshots.h"

#include <QApplication>
#include <QTest>

using namespace editorwindowtest;

TEST(EditorWindow, typed_and_formatted_text_comes_back_the_same_after_reopening)
{
    QM_REQUIRE_XVFB();
    EditorStore store;
    QMEntry* entry = store.newEntry(QString());
    const QString uuid = entry->uuid();
    QString typedJSON;
    {
        EditorWindow w(entry);
        ASSERT_TRUE(typeText(QStringLiteral("Trip notes")));
        ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
        ASSERT_TRUE(typeText(QStringLiteral("We walked along the river")));
        ASSERT_TRUE(waitUntil([&] { return w.editor().textStorage().string().endsWith(QStringLiteral("river")); }));
        // "river" selected with the keyboard and made bold from the menu's shortcut.
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(pressKeys(QStringLiteral("shift+Left")));
        ASSERT_TRUE(waitUntil([&] { return w.editor().selectedRange().length == 5; }));
        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+b")));
        ASSERT_TRUE(waitUntil([&] { return w.editor().string().contains(QStringLiteral("**river**")); }))
            << w.editor().string().toStdString();
        ASSERT_TRUE(pressKeys(QStringLiteral("End")));
        ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
        ASSERT_TRUE(typeText(QStringLiteral("- bread and cheese")));
        ASSERT_TRUE(waitUntil([&] { return w.editor().string().contains(QStringLiteral("- bread and cheese")); }))
            << w.editor().string().toStdString();
        const Screenshot shot = screenshotOfWindow(w.window, editorScreenshots, QStringLiteral("typed-and-formatted"));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
        typedJSON = editorJSON(w.editor());
        // Escape saves and asks the host to leave editing.
        ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
        ASSERT_TRUE(waitUntil([&] { return !store.context().hasChanges(); }));
        w.window->close();
    }
    EXPECT_EQ(entry->richTextJSON(), typedJSON) << "what was saved is what the editor showed";

    // Reopened from a context that reads the store afresh.
    std::unique_ptr<QMManagedObjectContext> fresh = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    QString storedJSON;
    fresh->performAndWait([&] {
        if (QMEntry* stored = QMEntryQueries::entryForUUID(uuid, *fresh))
            storedJSON = stored->richTextJSON();
    });
    EXPECT_EQ(storedJSON, typedJSON);
    EditorWindow reopened(entry);
    EXPECT_EQ(editorJSON(reopened.editor()), typedJSON);
    EXPECT_TRUE(reopened.editor().string().contains(QStringLiteral("**river**")));
}

TEST(EditorWindow, headers_lists_and_links_as_the_editor_shows_them)
{
    QM_REQUIRE_XVFB();
    EditorStore store;
    QMEntry* entry = store.newEntry(QStringLiteral(
        "# A day by the sea\n"
        "## Morning\n"
        "We took the early train and walked to the harbour. The [tide table](https://example.com/tides) said low water at nine.\n"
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
        QList<QMXCheckBoxButton*> shown;
        for (QMXCheckBoxButton* box : w.editor().textView()->documentSurface()->findChildren<QMXCheckBoxButton*>())
            if (box->isVisible() && !box->size().isEmpty())
                shown << box;
        std::sort(shown.begin(), shown.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
        return shown;
    };
    EXPECT_TRUE(waitUntil([&] { return boxes().size() == 2; })) << boxes().size();
    if (boxes().size() == 2) {
        EXPECT_FALSE(boxes()[0]->isChecked());
        EXPECT_TRUE(boxes()[1]->isChecked());
    }
    QTest::qWait(100);
    const Screenshot headers = screenshotOfWindow(w.window, editorScreenshots, QStringLiteral("headers-lists-links"));
    EXPECT_TRUE(headers.ok()) << headers.problem.toStdString();
}
