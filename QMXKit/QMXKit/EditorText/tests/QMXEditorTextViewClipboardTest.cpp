// The editor text view's context menu (Format and Link submenus), which
// commands it enables, copy and cut as the exporter's forms, paste through
// the editor delegate first, copy as markdown and the link commands.

#include "QMXKit/EditorView/tests/EditorViewTestSupport.h"

#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/Pasteboard/QMXPasteboardReading.h"

#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/ui/Pasteboard.h"
#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

using editortest::EditorWindow;
using platform::TextRange;

namespace {

// Records pastes and link requests; accepts pastes when told to.
class PasteHost : public editortest::RecordingHost {
public:
    // The range is noted even when the paste is refused, so a test can see that the delegate was
    // asked. The result decides whether the text view goes on with its own paste.
    bool editorViewPasteWithPasteboard(QMXEntryEditorView&, platform::Pasteboard&, TextRange range) override
    {
        pasteRanges.append(range);
        return acceptPastes;
    }
    void editorViewRequestsAttachEmbeddedMoments(QMXEntryEditorView&) override { ++attachRequests; }
    void presentAddEditLinkViewForTextView(QMXEditorTextView&, const std::optional<QString>& text) override
    {
        linkSheets.append(text.value_or(QStringLiteral("<none>")));
    }
    // Refusing is the default, so a paste runs through the text view unless a test sets this.
    bool acceptPastes = false;
    QList<TextRange> pasteRanges;
    int attachRequests = 0;
    QStringList linkSheets;
};

// An editor with a plain title and a line holding one link. "Title" and its line break take six
// characters, so TextRange(6, 3) in the tests is "See". The link shows only its label in the text,
// ten characters from `link` on.
struct ClipboardEditor {
    ClipboardEditor()
    {
        w.editor->setDelegate(&host);
        w.editor->setString(QStringLiteral("Title\nSee the [tide table](https://example.com/tides) today"));
        // The text is read for the label only after the editor has settled.
        EditorWindow::settle();
        link = w.text().indexOf(QStringLiteral("tide table"));
    }
    // Members are destroyed in reverse order, so `host` goes before `w`. The editor has to be
    // given back the window's own host first, or it would hold a dangling delegate while it is
    // torn down.
    ~ClipboardEditor() { w.editor->setDelegate(&w.host); }
    QMenu* menu()
    {
        QMenu* made = w.textView().menuForEvent(QPoint(5, 5));
        // Validation sets the enabled state of the items, which the tests read. The caller owns
        // the menu and keeps it in a unique_ptr.
        w.textView().validateMenu(made);
        return made;
    }
    EditorWindow w;
    PasteHost host;
    qsizetype link = -1;
};

// Searches depth first: an action's own selector is compared before its submenu is entered, and
// the first match wins. Null means that no level of the menu has the selector, which one test
// relies on to show that an item is gone.
QAction* actionWithSelector(QMenu* menu, const QString& selector)
{
    for (QAction* action : menu->actions()) {
        if (platform::TextView::selectorOfAction(action) == selector)
            return action;
        if (action->menu())
            if (QAction* inner = actionWithSelector(action->menu(), selector))
                return inner;
    }
    return nullptr;
}

} // namespace

TEST(QMXEditorTextViewClipboard, the_menu_has_the_format_submenu_then_link_between_separators)
{
    ClipboardEditor e;
    std::unique_ptr<QMenu> menu(e.menu());
    const QList<QAction*> items = menu->actions();
    qsizetype format = -1;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i]->data().toInt() == 1111)
            format = i;
    // -1 would mean not found, and 0 would leave no item before it for the separator check.
    ASSERT_GT(format, 0);
    EXPECT_EQ(items[format]->text(), QStringLiteral("Format"));
    EXPECT_TRUE(items[format - 1]->isSeparator());
    ASSERT_NE(items[format]->menu(), nullptr);
    QStringList selectors;
    for (QAction* action : items[format]->menu()->actions())
        selectors << platform::TextView::selectorOfAction(action);
    // The lists are compared in order, so a command that moves within the submenu fails this too.
    EXPECT_EQ(selectors,
        (QStringList {
            "doHeader1:", "doHeader2:", "doHeader3:", "doBold:", "doItalic:", "doCodeSpan:", "doList:", "doCheckList:",
            "doNumberedList:", "doQuoteBlock:", "doCodeBlock:", "doIndent:", "doOutdent:", "removeFormatting:" }));
    EXPECT_EQ(actionWithSelector(menu.get(), QStringLiteral("addFontTrait:")), nullptr)
        << "the platform's font items are gone";
    // Makes sure that the two items after Format exist before they are read.
    ASSERT_LT(format + 2, items.size());
    EXPECT_EQ(items[format + 1]->text(), QStringLiteral("Link"));
    ASSERT_NE(items[format + 1]->menu(), nullptr);
    EXPECT_TRUE(items[format + 2]->isSeparator());
}

TEST(QMXEditorTextViewClipboard, the_link_submenu_and_its_validation_follow_the_selection)
{
    ClipboardEditor e;
    // Only a selection that lies wholly inside the link counts as the link: ten characters from
    // its start offer Edit, eleven take in the space after it and offer Add. With just a caret the
    // Add item is still in the menu but disabled.
    const struct {
        const char* name;
        TextRange selection;
        QString first;
        bool addEnabled;
        bool removeEnabled;
    } cases[] = {
        { "nothing selected", TextRange(3, 0), QStringLiteral("addLink:"), false, false },
        { "plain words", TextRange(6, 3), QStringLiteral("addLink:"), true, false },
        { "the whole link", TextRange(e.link, 10), QStringLiteral("editLink:"), true, true },
        { "inside the link", TextRange(e.link + 2, 4), QStringLiteral("editLink:"), true, true },
        { "the link and one more character", TextRange(e.link, 11), QStringLiteral("addLink:"), true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The selection comes before the menu, since both the choice of Add or Edit and the
        // enabled states depend on it.
        e.w.textView().setSelectedRange(c.selection);
        std::unique_ptr<QMenu> menu(e.menu());
        QAction* first = actionWithSelector(menu.get(), c.first);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->text(),
            c.first == QLatin1String("addLink:") ? QStringLiteral("Add Link...") : QStringLiteral("Edit Link..."));
        QAction* remove = actionWithSelector(menu.get(), QStringLiteral("removeLink:"));
        ASSERT_NE(remove, nullptr);
        EXPECT_EQ(remove->isEnabled(), c.removeEnabled);
        // Asked by selector and not through the menu, because the menu holds "editLink:" instead
        // of "addLink:" when the selection is in the link.
        EXPECT_EQ(e.w.textView().validateUserInterfaceItem(QStringLiteral("addLink:")), c.addEnabled);
    }
}

TEST(QMXEditorTextViewClipboard, a_read_only_text_offers_only_copying_selecting_speech_and_find)
{
    ClipboardEditor e;
    e.w.editor->setReadOnly(true);
    // The same three characters allow "addLink:" in an editable text, so the refusals below come
    // from the read-only state and not from an empty selection.
    e.w.textView().setSelectedRange(TextRange(6, 3));
    const struct {
        const char* selector;
        bool enabled;
    } cases[] = {
        { "copy:", true },
        { "copyAsMarkdown:", true },
        { "selectAll:", true },
        { "startSpeaking:", true },
        { "stopSpeaking:", true },
        { "performFindPanelAction:", true },
        { "paste:", false },
        { "cut:", false },
        { "doBold:", false },
        { "addLink:", false },
        { "removeLink:", false },
        { "doHeader1:", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(e.w.textView().validateUserInterfaceItem(QString::fromLatin1(c.selector)), c.enabled) << c.selector;
}

TEST(QMXEditorTextViewClipboard, cut_leaves_one_item_with_the_exporters_forms_of_the_removed_text)
{
    ClipboardEditor e;
    platform::Pasteboard& pasteboard = platform::Pasteboard::general();
    const qsizetype see = e.w.text().indexOf(QStringLiteral("See"));
    e.w.textView().setSelectedRange(TextRange(see, 3));
    e.w.textView().doCommandBySelector(QStringLiteral("cut:"));
    // The space belongs to the searched text because only the word was selected: what followed it
    // now starts the line.
    EXPECT_FALSE(e.w.text().contains(QStringLiteral("See "))) << e.w.text().toStdString();
    const QList<platform::PasteboardItem> items = pasteboard.items();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(
        items[0].stringForType(platform::TypeIdentifier::UTF8PlainText).value_or(QString()), QStringLiteral("See"));
    EXPECT_FALSE(items[0].dataForType(qmArchivedAttributedString()).isEmpty()) << "the editor's own form goes along";
}

TEST(QMXEditorTextViewClipboard, copy_as_markdown_writes_the_markdown_of_the_selection_only)
{
    ClipboardEditor e;
    // Starts four characters before the label to take in "the ", so 4 + 10 = 14 ends exactly at
    // the label's end. "See" and "today" must not show up in the result.
    e.w.textView().setSelectedRange(TextRange(e.link - 4, 14));
    e.w.textView().doCommandBySelector(QStringLiteral("copyAsMarkdown:"));
    const QList<platform::PasteboardItem> items = platform::Pasteboard::general().items();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].stringForType(platform::TypeIdentifier::UTF8PlainText).value_or(QString()),
        QStringLiteral("the [tide table](https://example.com/tides)"));
}

TEST(QMXEditorTextViewClipboard, a_paste_the_delegate_takes_never_reaches_the_text)
{
    ClipboardEditor e;
    platform::Pasteboard& pasteboard = platform::Pasteboard::general();
    // The general pasteboard is shared by all tests in the process, so what an earlier one left
    // there is cleared first.
    pasteboard.clearContents();
    platform::PasteboardItem item;
    item.setString(QStringLiteral("pasted words"), platform::TypeIdentifier::UTF8PlainText);
    pasteboard.writeItems({ item });
    const QString before = e.w.text();
    e.host.acceptPastes = true;
    e.w.textView().setSelectedRange(TextRange(6, 3));
    e.w.textView().doCommandBySelector(QStringLiteral("paste:"));
    // The condition is never true, so this waits the full 200 ms. A paste can reach the text later
    // through the main queue, and checking at once would prove nothing.
    platform::runMainQueueUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(e.host.pasteRanges, QList<TextRange> { TextRange(6, 3) });
    EXPECT_EQ(e.w.text(), before);

    // The same pasteboard and the same selection again, now with the delegate refusing: the text
    // view must do the paste itself.
    e.host.acceptPastes = false;
    e.w.textView().doCommandBySelector(QStringLiteral("paste:"));
    // The text arrives through the main queue, so the test waits for it, for at most ten seconds.
    EXPECT_TRUE(platform::runMainQueueUntil(
        [&] { return e.w.text().contains(QStringLiteral("pasted words")); }, std::chrono::seconds(10)))
        << e.w.text().toStdString();
    EXPECT_FALSE(e.w.text().contains(QStringLiteral("See the"))) << "the pasted text replaced the selection";
}

TEST(QMXEditorTextViewClipboard, pasted_editor_text_keeps_its_styles_and_asks_for_its_media)
{
    ClipboardEditor e;
    // A second editor is the source, so the styles can reach the first one only by way of the
    // pasteboard.
    EditorWindow source;
    source.editor->setString(QStringLiteral("Title\n**Bold** words"));
    EditorWindow::settle();
    const qsizetype bold = source.text().indexOf(QStringLiteral("Bold"));
    // "Bold words" is ten characters: 4 + 1 + 5. The markers around the bold word are not part of
    // the text.
    source.textView().setSelectedRange(TextRange(bold, 10));
    source.textView().doCommandBySelector(QStringLiteral("copy:"));

    const qsizetype end = e.w.text().size();
    // An empty selection at the end, so the paste adds text and replaces none.
    e.w.textView().setSelectedRange(TextRange(end, 0));
    e.w.textView().doCommandBySelector(QStringLiteral("paste:"));
    // The request for the media serves as the sign that the paste is done; the text is read only
    // after it.
    EXPECT_TRUE(platform::runMainQueueUntil([&] { return e.host.attachRequests == 1; }, std::chrono::seconds(10)));
    // Bold right after a word is set off by invisible separators in markdown.
    const QString markdown = e.w.editor->string();
    EXPECT_TRUE(markdown.contains(QStringLiteral("**Bold**"))) << markdown.toStdString();
    EXPECT_TRUE(markdown.endsWith(QStringLiteral(" words"))) << markdown.toStdString();
    EXPECT_TRUE(markdown.contains(QStringLiteral("today"))) << "pasted at the end, nothing replaced";

    // Pasted at the start, the caret ends after the pasted words.
    const qsizetype before = e.w.text().size();
    e.w.textView().setSelectedRange(TextRange(0, 0));
    // The pasteboard still holds the copied words, so no second copy is needed. The host's count
    // goes on from 1 to 2.
    e.w.textView().doCommandBySelector(QStringLiteral("paste:"));
    EXPECT_TRUE(platform::runMainQueueUntil([&] { return e.host.attachRequests == 2; }, std::chrono::seconds(10)));
    EditorWindow::settle();
    // Nothing was selected, so the growth of the text is the length of what was pasted. The caret
    // must stand exactly there, with nothing selected.
    const qsizetype pasted = e.w.text().size() - before;
    ASSERT_GT(pasted, 0);
    EXPECT_EQ(e.w.textView().selectedRange(), TextRange(pasted, 0));
}

TEST(QMXEditorTextViewClipboard, the_link_commands_open_the_sheet_with_the_selections_address)
{
    ClipboardEditor e;
    // "addLink:" passes no address even when a link is selected, and "editLink:" passes none on
    // plain words. "handleAddEditLink:" passes the address when the selection is in the link, here
    // three characters from its second one on.
    const struct {
        const char* selector;
        TextRange selection;
        QString sheet;
    } cases[] = {
        { "addLink:", TextRange(e.link, 10), QStringLiteral("<none>") },
        { "editLink:", TextRange(e.link, 10), QStringLiteral("https://example.com/tides") },
        { "editLink:", TextRange(6, 3), QStringLiteral("<none>") },
        { "handleAddEditLink:", TextRange(e.link + 1, 3), QStringLiteral("https://example.com/tides") },
        { "handleAddEditLink:", TextRange(6, 3), QStringLiteral("<none>") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        e.host.linkSheets.clear();
        e.w.textView().setSelectedRange(c.selection);
        e.w.textView().doCommandBySelector(QString::fromLatin1(c.selector));
        // The list was cleared for this row, so equality also means that the sheet was asked for
        // just once.
        EXPECT_EQ(e.host.linkSheets, QStringList { c.sheet });
    }
    // What the sheet hands back becomes the selection's link; Remove Link takes it away.
    e.w.textView().setSelectedRange(TextRange(6, 3));
    // The call names no range: the address goes to what is selected at that moment, here "See".
    e.w.textView().handleLinkText(QStringLiteral("https://example.com/see"));
    EXPECT_TRUE(e.w.editor->string().contains(QStringLiteral("[See](https://example.com/see)")))
        << e.w.editor->string().toStdString();
    // The label is looked up again after the edit above. Its first match is the label itself,
    // since the address is not in the text.
    e.w.textView().setSelectedRange(TextRange(e.w.text().indexOf(QStringLiteral("tide")), 10));
    e.w.textView().doCommandBySelector(QStringLiteral("removeLink:"));
    // Searches for the link's markdown with its bracket, not for the address alone.
    EXPECT_FALSE(e.w.editor->string().contains(QStringLiteral("](https://example.com/tides)")))
        << e.w.editor->string().toStdString();
}
