// Entries written as markdown (as the command line writes them), opened in
// the entry editor in a real window on an X server, edited by one key and
// saved: the stored markdown keeps the links and the code block of a list
// item that were there.

#include "QMXKit/EditController/tests/xvfb/EditorWindowTestSupport.h"

#include "core/foundation/Preferences/tests/QMAutomaticPreviewPrefs.h"

using namespace editorwindowtest;

namespace {

TEST(EditorMarkdownEditsWindow, one_key_typed_keeps_links_and_code_of_an_item)
{
    QM_REQUIRE_XVFB();
    EditorStore store;
    previewtest::ScopedPreviewPrefs prefs(false);
    const struct {
        const char* markdown;
        const char* anchor; // the key goes right after it
        const char* stored; // in the stored markdown, below the title the editor makes of the first line
    } cases[] = {
        { "Links\n\nSee [example.com/y](https://example.com/y) now\n", "now",
            "See [example\\.com/y](https://example.com/y) now\\!" },
        { "Links\n\nSee [words](https://x.org) and www.x.org now\n", "now",
            "See [words](https://x.org) and www\\.x\\.org now\\!" },
        { "Code list\n\n1. item with code:\n\n   ```\n   let x = 1\n   ```\n\n2. item two\n", "item two",
            "\n1. item with code:\n\n   ```\n   let x = 1\n   ```\n\n2. item two\\!" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown);
        QMEntry* entry = store.newEntry(QString::fromUtf8(c.markdown));
        EditorWindow w(entry);
        const QMRichTextStorage& storage = w.editor().textStorage();
        const QString anchor = QString::fromUtf8(c.anchor);
        const qsizetype at = storage.string().indexOf(anchor);
        ASSERT_GE(at, 0) << storage.string().toStdString();
        w.editor().setSelectedRange(platform::TextRange(at + anchor.size(), 0));
        ASSERT_TRUE(typeText(QStringLiteral("!")));
        ASSERT_TRUE(waitUntil([&] { return storage.string().contains(anchor + QLatin1Char('!')); }))
            << "the editor holds " << storage.string().toStdString();
        w.controller.editor->updateEntryTextFromEditor(true);
        EXPECT_TRUE(entry->markdownText().contains(QString::fromUtf8(c.stored)))
            << "stored " << entry->markdownText().toStdString();
        w.window->close();
    }
}

} // namespace
