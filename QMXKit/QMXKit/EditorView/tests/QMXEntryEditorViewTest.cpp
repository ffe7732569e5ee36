// The entry editor view: loading no entry, rich and unreadable bodies, editability, and clamped
// selection.
#include "QMXKit/EditorView/tests/EditorViewTestSupport.h"

#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/ManagedObjects/QMUndoRegistration.h"

#include <QFontInfo>

#include <gtest/gtest.h>

using editortest::EditorWindow;
using platform::TextRange;

// Drives the entry editor from outside: a test loads an entry or a string, sends keys, commands or
// preference changes, and compares the editor, its text view, its text storage and the counters of
// the window's host. Tests that need an editor build their own EditorWindow, so no editor state
// passes from one to the next. The preferences are shared by the whole process, so a test that
// changes one reads the old value first and puts it back at its end.
TEST(QMXEntryEditorView, loading_no_entry_leaves_an_empty_read_only_editor)
{
    QMTestStore store;
    EditorWindow w;
    QMEntry* entry = editortest::makeEntry(store, QStringLiteral("Some words"));
    w.editor->loadEntry(entry);
    EXPECT_EQ(w.text(), QStringLiteral("Some words"));
    EXPECT_EQ(w.editor->context(), &store.mainContext());
    EXPECT_FALSE(w.editor->readOnly());

    // Null is loaded after a real entry, so the checks below show that text, context and entry are
    // dropped and not merely unset from the start.
    w.editor->loadEntry(nullptr);
    EXPECT_EQ(w.text(), QString());
    EXPECT_EQ(w.editor->context(), nullptr);
    EXPECT_EQ(w.editor->entry(), nullptr);
    EXPECT_TRUE(w.editor->readOnly());
    EXPECT_FALSE(w.textView().isEditable());
}

TEST(QMXEntryEditorView, a_rich_text_body_loads_from_its_json_and_an_unreadable_one_from_its_markdown)
{
    QMTestStore store;
    EditorWindow w;
    // The JSON of a body made in the editor.
    w.editor->setString(QStringLiteral("Title\n**bold** words"));
    const QString json = QMEditorRichTextSerialization::JSONString(w.editor->attributedString());
    // Unloads the text set as a string, so that what is seen after the next load must come from
    // the entry's JSON.
    w.editor->loadEntry(nullptr);

    // The markdown differs from the JSON on purpose: the text on screen then tells which of the
    // two was read.
    QMEntry* rich = editortest::makeEntry(store, QStringLiteral("markdown that is not shown"));
    rich->setRichTextJSON(json);
    ASSERT_TRUE(rich->usingRichText());
    w.editor->loadEntry(rich);
    // The asterisks are gone because the JSON carries bold as an attribute of the text and not as
    // characters in it.
    EXPECT_EQ(w.text(), QStringLiteral("Title\nbold words"));
    EXPECT_FALSE(w.editor->lastLoadFailed());
    EXPECT_TRUE(w.editor->textStorage().userEditable());

    QMEntry* broken = editortest::makeEntry(store, QStringLiteral("the markdown **text**"));
    // Stored as another device might have written it: the entry's own
    // setter refuses it.
    broken->_QMEntry::setRichTextJSON(QStringLiteral("{\"not\": \"a document\""));
    // The entry must still count as rich text, or the load below would not show what happens when
    // the JSON cannot be read.
    ASSERT_TRUE(broken->usingRichText());
    w.editor->loadEntry(broken);
    EXPECT_TRUE(w.editor->lastLoadFailed());
    EXPECT_EQ(w.text(), QStringLiteral("the markdown **text**")) << "shown as plain text";
    EXPECT_FALSE(w.editor->textStorage().userEditable());
    EXPECT_EQ(broken->markdownText(), QStringLiteral("the markdown **text**")) << "the entry is not changed";
    // Nothing typed into that text could be kept: it takes no keys, also
    // when the host switches to editing, until a readable body is loaded.
    EXPECT_FALSE(w.textView().isEditable());
    // Going through true first makes the second call a real change to editable, which the view
    // must still refuse for this body.
    w.editor->setReadOnly(true);
    w.editor->setReadOnly(false);
    EXPECT_FALSE(w.textView().isEditable());
    EXPECT_FALSE(w.editor->acceptsEdits());
    // The block belongs to the failed load, not to the editor: a readable entry in the same editor
    // takes edits again.
    w.editor->loadEntry(rich);
    EXPECT_TRUE(w.textView().isEditable());
    EXPECT_TRUE(w.editor->acceptsEdits());
}

TEST(QMXEntryEditorView, every_load_decides_whether_the_entry_may_be_edited)
{
    QMTestStore store;
    EditorWindow w;
    QMEntry* editable = editortest::makeEntry(store, QStringLiteral("Mine"));
    QMEntry* trashed = editortest::makeEntry(store, QStringLiteral("In the trash"));
    trashed->setJournal(QMJournal::trashJournalInContext(store.mainContext()));
    // Guards the setup: being in the trash journal is what makes this entry read-only.
    ASSERT_TRUE(trashed->isReadOnly());

    // The two kinds alternate, so each state is entered from the other one and a result left over
    // from the previous load would show.
    const struct {
        QMEntry* entry;
        bool userEditable;
    } loads[] = { { editable, true }, { trashed, false }, { editable, true }, { trashed, false } };
    for (const auto& load : loads) {
        w.editor->loadEntry(load.entry);
        EXPECT_EQ(w.editor->textStorage().userEditable(), load.userEditable)
            << load.entry->markdownText().toStdString();
    }
}

TEST(QMXEntryEditorView, the_selection_is_clamped_to_the_text)
{
    EditorWindow w;
    w.editor->setString(QStringLiteral("abcdef"));
    // The text has 6 characters. A range that starts inside keeps its start and loses what reaches
    // past the end: (4, 10) becomes (4, 2). A start past the end moves to the end with nothing
    // selected: (20, 3) becomes (6, 0).
    const struct {
        TextRange set;
        TextRange expected;
    } cases[] = {
        { TextRange(2, 2), TextRange(2, 2) },
        { TextRange(4, 10), TextRange(4, 2) },
        { TextRange(20, 3), TextRange(6, 0) },
        { TextRange(6, 0), TextRange(6, 0) },
    };
    for (const auto& c : cases) {
        w.editor->setSelectedRange(c.set);
        EXPECT_EQ(w.editor->selectedRange(), c.expected) << c.set.location << "," << c.set.length;
    }
}

TEST(QMXEntryEditorView, setting_the_text_already_shown_rebuilds_nothing_but_an_empty_text_always_rebuilds)
{
    EditorWindow w;
    w.editor->setString(QStringLiteral("Same text"));
    EditorWindow::settle();
    // The caret stands after "Same", so the typed x gives "Samex text" and leaves the caret at 5,
    // the position expected after the second setString.
    w.textView().setSelectedRange(TextRange(4, 0));
    QMUndoManager* undo = w.editor->undoManagerForEditorContent();
    ASSERT_NE(undo, nullptr);
    QTest::keyClicks(&w.textView(), QStringLiteral("x"));
    ASSERT_TRUE(undo->canUndo());
    const QString typed = w.text();
    // Read after the typing, so any further count comes from setString alone.
    const int changes = w.host.textChanges;

    w.editor->setString(typed);
    EXPECT_EQ(w.host.textChanges, changes);
    EXPECT_TRUE(undo->canUndo()) << "the storage was not rebuilt";
    EXPECT_EQ(w.textView().selectedRange(), TextRange(5, 0));

    w.editor->setString(QString());
    EXPECT_EQ(w.text(), QString());
    // The undo step of the typed x serves as the marker: it survives when the text is left alone
    // and is lost when the storage is rebuilt.
    EXPECT_FALSE(undo->canUndo()) << "a rebuilt storage starts with no undo";
}

TEST(QMXEntryEditorView, the_automatic_title_is_refused_for_long_first_ranges_and_links)
{
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    const bool saved = prefs.autoBoldFirstLine();
    prefs.setAutoBoldFirstLine(true);
    platform::MutableAttributedString linked(QStringLiteral("see example.com today"));
    // Characters 4 to 14 are "example.com", so the range (0, 3) in the table ends before the link.
    linked.addAttribute(QMTextAttributes::autoLinkURL(), true, TextRange(4, 11));
    const platform::AttributedString plain(QString(150, QLatin1Char('a')));
    // The length limit holds for ranges that start the text: 100 characters from 0 pass and 101 do
    // not, while 101 characters from offset 10 pass. A range that holds a detected link is refused
    // though it is short.
    const struct {
        const char* name;
        platform::AttributedString text;
        TextRange range;
        bool allowed;
    } cases[] = {
        { "a short first line", plain, TextRange(0, 40), true },
        { "100 characters", plain, TextRange(0, 100), true },
        { "101 characters from the start", plain, TextRange(0, 101), false },
        { "101 characters further on", plain, TextRange(10, 101), true },
        { "a detected link", linked, TextRange(0, linked.length()), false },
        { "text before the link", linked, TextRange(0, 3), true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMXEntryEditorView::automaticHeaderValidator(c.text, c.range), c.allowed) << c.name;
    prefs.setAutoBoldFirstLine(false);
    // Ten plain characters from the start are well within the limit, so only the preference can be
    // the reason for the refusal.
    EXPECT_FALSE(QMXEntryEditorView::automaticHeaderValidator(plain, TextRange(0, 10)));
    prefs.setAutoBoldFirstLine(saved);
}

TEST(QMXEntryEditorView, a_font_preference_change_changes_only_the_font)
{
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    const QString savedStyle = prefs.textStyle();
    // Starts from a known font, so that the switch to Roboto below is a change whatever style was
    // saved.
    prefs.setTextStyle(QStringLiteral("Lato"));
    EditorWindow::settle();
    EditorWindow w;
    w.editor->setString(QStringLiteral("Title\nSome body text"));
    EditorWindow::settle();
    const QString text = w.text();
    const QString markdown = w.editor->string();
    // Leaves out the text changes that came while the host was told to ignore them; what remains
    // is what the host would take for edits.
    const auto counted = [&] { return w.host.textChanges - w.host.textChangesWhileIgnoring; };
    const int changes = counted();

    prefs.setTextStyle(QStringLiteral("Roboto"));
    EditorWindow::settle();
    EXPECT_EQ(QFontInfo(w.editor->font()).family(), QStringLiteral("Roboto"));
    EXPECT_EQ(QFontInfo(*w.editor->textStorage().defaultFont()).family(), QStringLiteral("Roboto"));
    EXPECT_EQ(w.text(), text);
    EXPECT_EQ(w.editor->string(), markdown);
    EXPECT_EQ(counted(), changes) << "the restyling counted as no edit";
    EXPECT_GE(w.host.ignoreOn, 1);
    // Each start of ignoring needs its end, or the host would go on missing real edits after the
    // restyling.
    EXPECT_EQ(w.host.ignoreOn, w.host.ignoreOff);

    // The scaling factor of small renderings applies to the preference's size.
    w.editor->setFontScalingFactor(0.77);
    // The scaled size is rounded up: a preference of 15 would give 0.77 * 15 = 11.55, so 12.
    EXPECT_EQ(w.editor->font().pointSizeF(), std::ceil(0.77 * prefs.fontSize()));
    prefs.setTextStyle(savedStyle);
    EditorWindow::settle();
}

TEST(QMXEntryEditorView, read_only_follows_into_the_text_view_and_the_storage)
{
    EditorWindow w;
    w.editor->setString(QStringLiteral("Text"));
    // One switch governs both the editing in the text view and the automatic markdown styling in
    // the storage, and both must come back when it is turned off.
    w.editor->setReadOnly(true);
    EXPECT_FALSE(w.textView().isEditable());
    EXPECT_FALSE(w.editor->textStorage().autoStyleMarkdownSyntax());
    // The keys go straight to the text view, where typing arrives, not through the editor's own
    // methods.
    QTest::keyClicks(&w.textView(), QStringLiteral("zz"));
    EXPECT_EQ(w.text(), QStringLiteral("Text"));
    w.editor->setReadOnly(false);
    EXPECT_TRUE(w.textView().isEditable());
    EXPECT_TRUE(w.editor->textStorage().autoStyleMarkdownSyntax());
    w.editor->setSelectable(false);
    EXPECT_FALSE(w.textView().isSelectable());
}

TEST(QMXEntryEditorView, formatting_commands_edit_the_selection_and_may_move_the_caret_after_it)
{
    const struct {
        void (QMXEntryEditorView::*command)();
        const char* name;
        // Null where the test asks only that the markdown changes, as for the indent.
        const char* expectedLine;
        bool caretMoves; // with the sync switch on
    } cases[] = {
        { &QMXEntryEditorView::doBold, "bold", "**Word**", true },
        { &QMXEntryEditorView::doItalic, "italic", "*Word*", true },
        { &QMXEntryEditorView::doHeader3, "header 3", "### Word", true },
        { &QMXEntryEditorView::doCodeSpan, "code span", "`Word`", true },
        // A list that ends the text closes with a line break.
        { &QMXEntryEditorView::doNumberedList, "numbered list", "1. Word\n", true },
        { &QMXEntryEditorView::doIndent, "indent", nullptr, false },
        { &QMXEntryEditorView::doLink, "link", "Word", false },
    };
    // Seven commands with the switch off and on make 14 runs, each in a new window, so no command
    // sees the result of another.
    for (bool sync : { false, true }) {
        for (const auto& c : cases) {
            EditorWindow w;
            w.editor->setString(QStringLiteral("Title\nWord"));
            w.editor->setSyncSelectionStyleChangeToRightSide(sync);
            // "Title" and its line break take offsets 0 to 5, so this selects exactly "Word".
            w.editor->setSelectedRange(TextRange(6, 4));
            const QString before = w.editor->string();
            (w.editor->*c.command)();
            // After the title line; a header stands after a blank line.
            const QString markdown = w.editor->string();
            QString last = markdown.mid(markdown.indexOf(QLatin1Char('\n')) + 1);
            // Drops the blank line a header brings: "Title\n\n### Word" is compared as "### Word".
            while (last.startsWith(QLatin1Char('\n')))
                last.remove(0, 1);
            if (c.expectedLine)
                EXPECT_EQ(last, QString::fromLatin1(c.expectedLine)) << c.name;
            else
                EXPECT_NE(w.editor->string(), before) << c.name;
            const TextRange selection = w.editor->selectedRange();
            // The selection collapses to a caret only with the switch on and a command that moves
            // it; indent and link keep theirs in both runs.
            if (sync && c.caretMoves)
                EXPECT_EQ(selection.length, 0) << c.name;
            else
                EXPECT_GT(selection.length, 0) << c.name << " keeps its selection";
        }
    }
}

TEST(QMXEntryEditorView, the_host_menus_reach_the_editor_commands_through_the_chain)
{
    EditorWindow w;
    w.editor->setString(QStringLiteral("Title\nWord"));
    w.editor->setSelectedRange(TextRange(6, 4));
    ASSERT_TRUE(w.editor->respondsToAction(QStringLiteral("doBold:")));
    // The command is reached by its name alone, as a menu would do it, and must leave the same
    // markdown as a direct doBold call.
    EXPECT_TRUE(w.editor->performAction(QStringLiteral("doBold:"), {}));
    EXPECT_EQ(w.editor->string().split(QLatin1Char('\n')).last(), QStringLiteral("**Word**"));
}
