// A text view as screen readers read it: an editable text with the view's
// string, caret and selection, and read-only when the view is; each link a
// child of its own, found with its words and its address; the caret's line
// of a list told by the list's kind and level in the description.

#include "platform/text/TextStorage.h"
#include "platform/text/TextValues.h"
#include "platform/textview/TextView.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QFont>
#include <QUrl>

#include <gtest/gtest.h>

using platform::TextRange;
using platform::TextView;

// The view is never shown here: string, caret and selection are read without a window on the
// screen.
TEST(TextViewAccessible, the_text_interface_gives_string_caret_and_selection)
{
    TextView view;
    view.setString(QStringLiteral("The tide was out"));
    view.setAccessibleName(QStringLiteral("Entry text"));
    // Selects "tide", which starts at 4 and is 4 long. The reader gets the same selection as start
    // 4 and end 8, with the end exclusive.
    view.setSelectedRange(TextRange(4, 4));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Entry text"));
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), 16);
    EXPECT_EQ(text->text(0, 8), QStringLiteral("The tide"));
    EXPECT_EQ(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 8);

    // A reader moving the caret or selecting moves the view's selection.
    text->setCursorPosition(13);
    EXPECT_EQ(view.selectedRange().location, 13);
    EXPECT_EQ(view.selectedRange().length, 0);
    EXPECT_EQ(text->selectionCount(), 0);
    // The ends are given backwards, from 16 to 9. The view's range still starts at the lower one
    // and has a positive length, 7.
    text->setSelection(0, 16, 9);
    EXPECT_EQ(view.selectedRange().location, 9);
    EXPECT_EQ(view.selectedRange().length, 7);
    // A position past the end is brought back to 16, the length of the text.
    text->setCursorPosition(500);
    EXPECT_EQ(view.selectedRange().location, 16) << "clamped to the text";
}

TEST(TextViewAccessible, a_view_that_cannot_be_edited_reads_as_read_only)
{
    TextView view;
    view.setString(QStringLiteral("Kept"));
    // One view goes through both settings, so the state has to follow the change and cannot be
    // fixed when the interface is first made.
    for (const bool editable : { true, false }) {
        view.setEditable(editable);
        // The state is a set of bits returned by value, a snapshot, so it is asked for again after
        // each change.
        const QAccessible::State state = QAccessible::queryAccessibleInterface(&view)->state();
        // The two bits must always be opposite; checking only one would miss a view that claims
        // both or neither.
        EXPECT_EQ(bool(state.readOnly), !editable);
        EXPECT_EQ(bool(state.editable), editable);
    }
}

TEST(TextViewAccessible, each_run_reads_with_its_weight_style_size_link_and_list)
{
    // "Harbour" a bold title, "tide" italic, "map" a link, the last line a task item.
    TextView view;
    // Line starts are 0, 8 and 21 and the length is 31. "tide" is at 12 to 16 and "map" at 17 to
    // 20, ends exclusive.
    view.setString(QStringLiteral("Harbour\nThe tide map\ncheck nets"));
    platform::TextStorage* storage = view.textStorage();
    ASSERT_NE(storage, nullptr);
    QFont plain(QStringLiteral("DejaVu Sans"), 12);
    QFont title = plain;
    title.setPointSizeF(20);
    title.setBold(true);
    QFont slanted = plain;
    slanted.setItalic(true);
    // The plain font goes over the whole text first and the title and italic fonts over parts of
    // it after. In the other order the plain font would replace them.
    storage->addAttribute(platform::AttributeName::font, QVariant::fromValue(plain), TextRange(0, storage->length()));
    storage->addAttribute(platform::AttributeName::font, QVariant::fromValue(title), TextRange(0, 7));
    storage->addAttribute(platform::AttributeName::font, QVariant::fromValue(slanted), TextRange(12, 4));
    storage->addAttribute(
        platform::AttributeName::link, QUrl(QStringLiteral("https://example.org/map")), TextRange(17, 3));
    platform::ParagraphStyle task;
    task.textLists = { platform::TextList(QStringLiteral("{check}")) };
    storage->addAttribute(platform::AttributeName::paragraphStyle, QVariant::fromValue(task), TextRange(21, 10));

    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(&view)->textInterface();
    ASSERT_NE(text, nullptr);
    struct Case {
        // The offset asked about lies inside the run, and runStart and runEnd are the bounds
        // expected back, the end exclusive.
        int offset;
        int runStart;
        int runEnd;
        QStringList has;
        // Catches an attribute that leaks in from a neighbouring run, such as the title's weight
        // showing up in plain text.
        QStringList lacks;
    };
    // A run ends where the attributes change, not where a line does: the one asked for at 9 starts
    // at 7, on the title's break, which the title font does not cover, and ends at 12, where the
    // italic begins.
    const Case cases[] = {
        { 3, 0, 7, { "font-weight:bold", "font-size:20pt" }, { "font-style:italic", "list-item" } },
        { 9, 7, 12, { "font-weight:normal", "font-size:12pt" }, { "font-style:italic", "link:" } },
        { 13, 12, 16, { "font-style:italic" }, { "font-weight:bold" } },
        { 18, 17, 20, { "link:https://example.org/map" }, {} },
        { 25, 21, 31, { "list-item:task", "list-level:1" }, { "link:" } },
    };
    for (const Case& c : cases) {
        int start = -1;
        int end = -1;
        // The attributes come as one string of name:value pairs, so each case looks for pieces of
        // it and does not depend on their order.
        const QString read = text->attributes(c.offset, &start, &end);
        EXPECT_EQ(start, c.runStart) << c.offset;
        EXPECT_EQ(end, c.runEnd) << c.offset;
        for (const QString& wanted : c.has)
            EXPECT_TRUE(read.contains(wanted)) << c.offset << ": " << read.toStdString();
        for (const QString& unwanted : c.lacks)
            EXPECT_FALSE(read.contains(unwanted)) << c.offset << ": " << read.toStdString();
    }
    int start = -1;
    int end = -1;
    EXPECT_TRUE(text->attributes(500, &start, &end).isEmpty()) << "past the text there is nothing";
}

TEST(TextViewAccessible, underlined_and_struck_words_read_by_the_names_the_platform_bridge_passes_on)
{
    TextView view;
    view.setString(QStringLiteral("keep this not that"));
    platform::TextStorage* storage = view.textStorage();
    // "this" is at 5 to 9 and "that" at 14 to 18. Both get the same style value, so only the
    // attribute's name tells an underline from a strike.
    storage->addAttribute(
        platform::AttributeName::underlineStyle, int(platform::UnderlineStyleSingle), TextRange(5, 4));
    storage->addAttribute(
        platform::AttributeName::strikethroughStyle, int(platform::UnderlineStyleSingle), TextRange(14, 4));
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(&view)->textInterface();
    int start = -1;
    int end = -1;
    EXPECT_TRUE(text->attributes(6, &start, &end).contains(QStringLiteral("text-underline-type:single;")));
    // The run covers the underlined word alone, without the spaces around it.
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 9);
    EXPECT_TRUE(text->attributes(15, &start, &end).contains(QStringLiteral("text-line-through-type:single;")));
    // Looks for the shorter prefix, so that an underline of any type on a plain word would fail.
    EXPECT_FALSE(text->attributes(1, &start, &end).contains(QStringLiteral("text-underline")));
}

TEST(TextViewAccessible, each_link_is_a_child_named_by_its_words_with_its_address)
{
    TextView view;
    view.setString(QStringLiteral("See the harbour map and the tide table."));
    platform::TextStorage* storage = view.textStorage();
    ASSERT_NE(storage, nullptr);
    // The ranges cover just the words: "harbour map" is 8 to 19, and "tide table" is 28 to 38,
    // without the full stop.
    const struct {
        TextRange range;
        const char* address;
    } links[] = {
        { TextRange(8, 11), "https://example.org/map" },
        { TextRange(28, 10), "https://example.org/tides" },
    };
    for (const auto& link : links)
        storage->addAttribute(platform::AttributeName::link, QUrl(QString::fromLatin1(link.address)), link.range);

    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(text, nullptr);
    QList<QAccessibleInterface*> found;
    // The view can have children that are not links, so the links are picked out by role and not
    // by index.
    for (int index = 0; index < text->childCount(); ++index) {
        QAccessibleInterface* child = text->child(index);
        if (child && child->role() == QAccessible::Link)
            found.append(child);
    }
    // Has to stop the test when it fails, as the loop below indexes found[0] and found[1].
    ASSERT_EQ(found.size(), 2);
    const QString words[] = { QStringLiteral("harbour map"), QStringLiteral("tide table") };
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(found[i]->text(QAccessible::Name), words[i]);
        EXPECT_EQ(found[i]->text(QAccessible::Description), QString::fromLatin1(links[i].address));
        // Links come after the other children, in the order of the text: with n children they are
        // at n - 2 and n - 1.
        EXPECT_EQ(text->indexOfChild(found[i]), text->childCount() - 2 + i);
        EXPECT_EQ(found[i]->parent(), text);
    }
    // A link taken off is a child no more.
    storage->removeAttribute(platform::AttributeName::link, links[0].range);
    int left = 0;
    // The children are counted afresh and the pointers in found are not used again, since one of
    // them belonged to the link just removed.
    for (int index = 0; index < text->childCount(); ++index)
        left += text->child(index) && text->child(index)->role() == QAccessible::Link ? 1 : 0;
    EXPECT_EQ(left, 1);
}

TEST(TextViewAccessible, the_description_tells_the_kind_and_level_of_the_list_the_caret_is_in)
{
    TextView view;
    // The paragraphs with their breaks are 0 to 8, 8 to 19, 19 to 29 and 29 to 35, which is where
    // the ranges below come from.
    view.setString(QStringLiteral("Harbour\ncheck nets\nmend sail\nfirst\n"));
    platform::TextStorage* storage = view.textStorage();
    ASSERT_NE(storage, nullptr);
    // Gives the paragraph one list for each marker, and the number of lists is the level: two
    // markers read as level 2. Each call sets a new style, so its lists do not add to those of
    // another paragraph.
    const auto listOf = [&](std::initializer_list<const char*> markers, TextRange range) {
        platform::ParagraphStyle style;
        for (const char* marker : markers)
            style.textLists.append(platform::TextList(QString::fromLatin1(marker)));
        storage->addAttribute(platform::AttributeName::paragraphStyle, QVariant::fromValue(style), range);
    };
    listOf({ "{check}" }, TextRange(8, 11));
    listOf({ "{disc}", "{hyphen}" }, TextRange(19, 10));
    listOf({ "{decimal}." }, TextRange(29, 6));
    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(text, nullptr);
    // One caret for each paragraph. At 3 it stands in the title, which has no list, so the
    // description must be empty.
    const struct {
        qsizetype caret;
        const char* told;
    } cases[] = {
        { 3, "" },
        { 10, "Task list item, level 1" },
        { 22, "Bullet list item, level 2" },
        { 31, "Numbered list item, level 1" },
    };
    for (const auto& c : cases) {
        // The description follows the caret, so the caret is set first and the same interface
        // asked again each time.
        view.setSelectedRange(TextRange(c.caret, 0));
        EXPECT_EQ(text->text(QAccessible::Description).toStdString(), c.told) << c.caret;
    }
}
