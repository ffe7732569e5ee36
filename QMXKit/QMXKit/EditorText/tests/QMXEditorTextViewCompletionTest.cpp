// The editor's completion: word ranges, completion ranges, slash commands, and tags from the
// delegate.
#include "QMXKit/EditorView/tests/EditorViewTestSupport.h"

#include "QMXKit/EditorText/QMXEditorTextView.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/RichEditing/QMEditorRichAutoStyler.h"
#include "core/entities/Tags/QMTag.h"

#include <gtest/gtest.h>

using editortest::EditorWindow;
using platform::TextRange;

namespace {

// Answers tag look-ups from a fixed list, in its order, and notes the prefixes asked.
class TagHost : public editortest::RecordingHost {
public:
    QList<QMTag*> tags;
    QStringList prefixes;
    QList<QMTag*> editorViewTagsWithPrefix(QMXEntryEditorView&, const QString& prefix) override
    {
        prefixes << prefix;
        // The prefix does not narrow the list, so a test can hand over names that the text view
        // itself has to drop.
        return tags;
    }
};

// The map keeps its commands without the slash; it is added here to match what the completion
// offers.
QStringList slashTable()
{
    QStringList all;
    for (const auto& command : StylingDefinitionMap::menuSlashCommands())
        all << QStringLiteral("/") + command.command;
    return all;
}

} // namespace

TEST(QMXEditorTextViewCompletion, current_word_range_table)
{
    struct Case {
        QString text;
        qsizetype location;
        TextRange expected;
    };
    // In "line\n/h" the break at 4 stops the search, so the word starts at 5 and is two long. In
    // "a  b" location 2 has a space on either side, which gives an empty range there.
    const Case cases[] = {
        { QStringLiteral("#tag"), 4, TextRange(0, 4) },
        { QStringLiteral("#tag"), 2, TextRange(0, 4) },
        { QStringLiteral("one #tag two"), 8, TextRange(4, 4) },
        { QStringLiteral("line\n/h"), 7, TextRange(5, 2) },
        { QStringLiteral("tab\t/x"), 6, TextRange(4, 2) },
        { QStringLiteral("a  b"), 2, TextRange(2, 0) },
        { QStringLiteral(""), 0, TextRange(0, 0) },
        { QStringLiteral("word"), 99, TextRange(0, 4) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QMXEditorTextView::currentWordRangeForCursorLocation(c.text, c.location), c.expected)
            << c.text.toStdString() << " at " << c.location;
}

TEST(QMXEditorTextViewCompletion, range_for_user_completion_table)
{
    struct Case {
        QString text;
        TextRange selection;
        TextRange expected;
    };
    // In the third row "Morning" and the line break take eight characters, so the word is (8, 3)
    // and ends at the caret, 11.
    const Case cases[] = {
        { QStringLiteral("#tr"), TextRange(3, 0), TextRange(0, 3) },
        { QStringLiteral("/"), TextRange(1, 0), TextRange(0, 1) },
        { QStringLiteral("Morning\n/he"), TextRange(11, 0), TextRange(8, 3) },
        // Inside or before a trigger word: no completion at all.
        { QStringLiteral("#travel"), TextRange(3, 0), TextRange::notFound() },
        { QStringLiteral("#travel"), TextRange(0, 0), TextRange::notFound() },
        // A selection of several characters: the ordinary word completion.
        { QStringLiteral("#travel"), TextRange(1, 3), TextRange::notFound() },
        // A plain word: the ordinary range of the word before the caret.
        { QStringLiteral("hello wor"), TextRange(9, 0), TextRange(6, 3) },
    };
    for (const Case& c : cases) {
        EditorWindow w;
        w.editor->setString(c.text);
        w.textView().setSelectedRange(c.selection);
        EXPECT_EQ(w.textView().rangeForUserCompletion(), c.expected) << c.text.toStdString();
    }
}

TEST(QMXEditorTextViewCompletion, slash_commands_offered_with_the_slash_and_nothing_preselected)
{
    struct Case {
        QString text;
        QStringList expected;
    };
    const Case cases[] = {
        { QStringLiteral("/"), slashTable() },
        { QStringLiteral("/to"),
            { QStringLiteral("/tomorrow"), QStringLiteral("/today-full"), QStringLiteral("/todo") } },
        // The typed command itself is never offered back.
        { QStringLiteral("/todo"), {} },
        { QStringLiteral("/zz"), {} },
    };
    // The first row compares two answers of the same map, and two empty lists would be equal. The
    // count rules that out.
    ASSERT_EQ(slashTable().size(), 14);
    for (const Case& c : cases) {
        EditorWindow w;
        w.editor->setString(c.text);
        // Starts at 0, so the -1 below shows that the method wrote it, also in the rows that offer
        // nothing.
        int selected = 0;
        EXPECT_EQ(w.textView().completionsForPartialWordRange(TextRange(0, c.text.size()), selected), c.expected)
            << c.text.toStdString();
        EXPECT_EQ(selected, -1);
    }
}

TEST(QMXEditorTextViewCompletion, tags_come_from_the_delegate_valid_and_not_equal_to_the_typed_text)
{
    // Declared first and so destroyed last, after the host, which holds bare pointers to tags made
    // in the store's context.
    QMTestStore store;
    TagHost host;
    // "tr" is dropped because it equals the typed text and "two words" because it is no valid
    // hashtag. The other two stay in the host's order.
    for (const char* name : { "travel", "tr", "two words", "trains" }) {
        QMTag* tag = QMTag::insertInManagedObjectContext(&store.mainContext());
        tag->setName(QString::fromUtf8(name));
        host.tags << tag;
    }
    host.tags << QMTag::insertInManagedObjectContext(&store.mainContext()); // no name

    EditorWindow w;
    w.editor->setDelegate(&host);
    w.editor->setString(QStringLiteral("#tr"));
    int selected = 0;
    EXPECT_EQ(w.textView().completionsForPartialWordRange(TextRange(0, 3), selected),
        QStringList({ QStringLiteral("#travel"), QStringLiteral("#trains") }));
    EXPECT_EQ(selected, -1);
    EXPECT_EQ(host.prefixes, QStringList { QStringLiteral("tr") });

    // "#" alone asks nobody and offers nothing.
    w.editor->setString(QStringLiteral("#"));
    EXPECT_TRUE(w.textView().completionsForPartialWordRange(TextRange(0, 1), selected).isEmpty());
    // Still the one prefix from the first look-up.
    EXPECT_EQ(host.prefixes.size(), 1);
    w.editor->setDelegate(&w.host);
}

TEST(QMXEditorTextViewCompletion, typing_a_slash_shows_the_table_arrows_change_nothing_return_styles)
{
    EditorWindow w;
    QTest::keyClick(&w.textView(), Qt::Key_Slash);
    ASSERT_TRUE(w.textView().isShowingCompletions());
    // The slash alone opens the list, without a command to ask for it.
    EXPECT_EQ(w.textView().shownCompletions(), slashTable());
    EXPECT_EQ(w.textView().highlightedCompletion(), -1);

    QTest::keyClick(&w.textView(), Qt::Key_H);
    ASSERT_TRUE(w.textView().isShowingCompletions());
    EXPECT_EQ(w.textView().shownCompletions().first(), QStringLiteral("/h1"));
    // Nothing is highlighted at first, so the first Down reaches "/h1" and the second the entry
    // after it. The header level of 2 at the end shows which one was taken.
    QTest::keyClick(&w.textView(), Qt::Key_Down);
    QTest::keyClick(&w.textView(), Qt::Key_Down);
    EXPECT_EQ(w.text(), QStringLiteral("/h")) << "moving through the list keeps what was typed";
    QTest::keyClick(&w.textView(), Qt::Key_Return);
    EXPECT_FALSE(w.textView().isShowingCompletions());
    // Return first puts the whole command into the text; the auto styler then takes it out and
    // styles the line.
    EXPECT_FALSE(w.text().contains(QStringLiteral("/h"))) << w.text().toStdString();
    const auto style = lineStyleIn(w.editor->textStorage().attribute(QMTextAttributes::lineStyle(), 0));
    ASSERT_TRUE(style);
    EXPECT_EQ(style->headerLevel(), 2);
}

TEST(QMXEditorTextViewCompletion, escape_closes_the_list_and_keeps_the_typed_text)
{
    EditorWindow w;
    QTest::keyClicks(&w.textView(), QStringLiteral("/to"));
    ASSERT_TRUE(w.textView().isShowingCompletions());
    // Highlights an entry first, so that Escape has a choice to discard.
    QTest::keyClick(&w.textView(), Qt::Key_Down);
    QTest::keyClick(&w.textView(), Qt::Key_Escape);
    EXPECT_FALSE(w.textView().isShowingCompletions());
    EXPECT_EQ(w.text(), QStringLiteral("/to"));
}

TEST(QMXEditorTextViewCompletion, a_chosen_tag_stays_in_the_text_after_its_hash)
{
    QMTestStore store;
    TagHost host;
    QMTag* tag = QMTag::insertInManagedObjectContext(&store.mainContext());
    tag->setName(QStringLiteral("travel"));
    host.tags << tag;

    EditorWindow w;
    w.editor->setDelegate(&host);
    // The word starts at 4, after "Off ", and its "#" is part of the replaced range. The entry
    // brings its own, so the text ends up with one.
    QTest::keyClicks(&w.textView(), QStringLiteral("Off #tr"));
    ASSERT_TRUE(w.textView().isShowingCompletions());
    EXPECT_EQ(w.textView().shownCompletions(), QStringList { QStringLiteral("#travel") });
    QTest::keyClick(&w.textView(), Qt::Key_Down);
    QTest::keyClick(&w.textView(), Qt::Key_Return);
    // The auto styler is called after a tag as well and must leave it in place.
    EXPECT_EQ(w.text(), QStringLiteral("Off #travel"));
    w.editor->setDelegate(&w.host);
}
