// Plain text holding markdown, copied by another program (xclip) and pasted
// with Ctrl+V into the entry editor in a real window on an X server, goes in
// rendered: a bold run, a link and list items, not the marks as text; the
// stored entry keeps them as markdown once the editor has saved.

#include "QMXKit/EditController/tests/xvfb/EditorWindowTestSupport.h"

#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/foundation/Preferences/tests/QMAutomaticPreviewPrefs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

using namespace editorwindowtest;

namespace {

TEST(EditorPasteMarkdownWindow, pasted_markdown_text_goes_in_rendered_and_the_store_keeps_it)
{
    QM_REQUIRE_XVFB();
    EditorStore store;
    previewtest::ScopedPreviewPrefs prefs(false);
    QMEntry* entry = store.newEntry(QStringLiteral("Market notes"));
    EditorWindow w(entry);
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+End")));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));

    const QString markdown = QStringLiteral("**bold words** and a [link](https://example.com) here\n\n- eggs\n- flour");
    const ToolRun copied = runTool(QStringLiteral("xclip"),
        { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i") }, markdown.toUtf8());
    ASSERT_TRUE(copied.ok()) << copied.errors.toStdString();
    ASSERT_TRUE(waitUntil([&] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->text() == markdown;
    }));
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+v")));

    const QMRichTextStorage& storage = w.editor().textStorage();
    const QString rendered = QStringLiteral("bold words and a link here");
    ASSERT_TRUE(waitUntil([&] { return storage.string().contains(rendered); })) << storage.string().toStdString();
    const QString text = storage.string();
    EXPECT_FALSE(text.contains(QStringLiteral("**"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("](")));
    const qsizetype bold = text.indexOf(QStringLiteral("bold words"));
    EXPECT_TRUE(storage.attribute(QMTextAttributes::bold(), bold).toBool());
    EXPECT_TRUE(storage.attribute(QMTextAttributes::bold(), bold + 9).toBool());
    EXPECT_FALSE(storage.attribute(QMTextAttributes::bold(), bold + 11).toBool()) << "only the marked words are bold";
    const qsizetype link = text.indexOf(QStringLiteral("link here"));
    EXPECT_EQ(
        storage.attribute(QMTextAttributes::linkURL(), link).toUrl(), QUrl(QStringLiteral("https://example.com")));
    for (const QString& item : { QStringLiteral("eggs"), QStringLiteral("flour") }) {
        const auto style = w.editor().contentAnalyzer().lineStyleAtLocation(text.indexOf(item));
        ASSERT_TRUE(style) << item.toStdString();
        EXPECT_TRUE(style->isListItem()) << item.toStdString();
    }

    // The stored entry, as the editor writes it.
    w.controller.editor->updateEntryTextFromEditor(true);
    const QString stored = entry->markdownText();
    EXPECT_TRUE(stored.contains(QStringLiteral("**bold words**"))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("[link](https://example.com)"))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("eggs")) && stored.contains(QStringLiteral("flour")));
}

} // namespace
