// What a text view tells screen readers as it changes: typed, deleted,
// pasted, undone and replaced text at its offset, formatting, caret moves
// and selections, list markers that come and go with a paragraph's style;
// and the lines, words and sentences a reader asks for, which always end,
// a picture in the text included.
#include "TextViewTestSupport.h"

#include "platform/text/TextStorage.h"
#include "platform/textview/TextViewAccessibleEvents.h"

#include <QAccessible>
#include <QClipboard>
#include <QFileInfo>

#include <gtest/gtest.h>

using platform::TextRange;
using platform::TextView;
using namespace textviewtest;

namespace {

// One event as a reader hears it.
struct Heard {
    QString kind; // "insert", "delete", "caret", "selection", "attributes", "created", "destroyed"
    // Stays -1 for events compared without a position: attributes, created and destroyed.
    int offset = -1;
    // What it holds depends on the kind: the characters for insert and delete, the accessible name
    // for created and destroyed, and for a selection its end written as digits, since offset
    // already holds the start.
    QString text;

    // Compares all three fields, so an expected event must match in kind, offset and text.
    bool operator==(const Heard&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Heard.
// With it a failed comparison prints readable events such as insert@3 'l'.
std::ostream& operator<<(std::ostream& out, const Heard& heard)
{
    return out << heard.kind.toStdString() << "@" << heard.offset << " '" << heard.text.toStdString() << "'";
}

// Points into the Listening that is alive, and is null when there is none. It does not own the
// vector.
std::vector<Heard>* heardEvents = nullptr;

// Turns a Qt event into Heard entries and appends them in the order they arrive. The type decides
// which event class the static_cast may go to, so a new case needs the class that belongs to its
// type.
void hear(QAccessibleEvent* event)
{
    if (!heardEvents)
        return;
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        heardEvents->push_back({ QStringLiteral("insert"), inserted->changePosition(), inserted->textInserted() });
        break;
    }
    case QAccessible::TextRemoved: {
        auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        heardEvents->push_back({ QStringLiteral("delete"), removed->changePosition(), removed->textRemoved() });
        break;
    }
    // One update becomes a delete and then an insert at the same position. A replacement so
    // compares the same whether it was told as one event or as two: "Q" typed over "el" gives
    // delete 0 "el", insert 0 "Q".
    case QAccessible::TextUpdated: {
        auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        heardEvents->push_back({ QStringLiteral("delete"), updated->changePosition(), updated->textRemoved() });
        heardEvents->push_back({ QStringLiteral("insert"), updated->changePosition(), updated->textInserted() });
        break;
    }
    case QAccessible::TextCaretMoved:
        heardEvents->push_back(
            { QStringLiteral("caret"), static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition(), {} });
        break;
    // A selection from 6 to 7 is kept as offset 6 and text "7".
    case QAccessible::TextSelectionChanged: {
        auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
        heardEvents->push_back(
            { QStringLiteral("selection"), selection->selectionStart(), QString::number(selection->selectionEnd()) });
        break;
    }
    case QAccessible::TextAttributeChanged:
        heardEvents->push_back({ QStringLiteral("attributes"), -1, {} });
        break;
    // The name is read while the event is being handled, so the entry keeps the words as they were
    // at that moment.
    case QAccessible::ObjectCreated:
        heardEvents->push_back(
            { QStringLiteral("created"), -1, event->accessibleInterface()->text(QAccessible::Name) });
        break;
    case QAccessible::ObjectDestroyed:
        heardEvents->push_back(
            { QStringLiteral("destroyed"), -1, event->accessibleInterface()->text(QAccessible::Name) });
        break;
    // Other event types are dropped, so the expected lists need not name them.
    default:
        break;
    }
}

// A screen reader listening: what the views tell, collected.
struct Listening {
    std::vector<Heard> heard;
    // The global pointer takes the address of this object's own vector, so the object must stay
    // where it is while it listens, and only one may listen at a time: a second would draw the
    // events to itself.
    Listening()
    {
        heardEvents = &heard;
        platform::TextViewAccessibleEvents::listenForTesting([](QAccessibleEvent& event) { hear(&event); });
    }
    // The handler is taken off before the pointer is cleared, and both happen before the vector
    // goes away, so no event is written to a dead vector.
    ~Listening()
    {
        platform::TextViewAccessibleEvents::listenForTesting({});
        heardEvents = nullptr;
    }
    // The text events heard since the last call (caret and selection left
    // out unless asked for).
    std::vector<Heard> take(bool withCaret = false)
    {
        // The filter decides only what is returned. The clearing below drops the caret and
        // selection events too, so a later take(true) does not bring them back.
        std::vector<Heard> told;
        for (const Heard& one : heard) {
            if (withCaret || (one.kind != QLatin1String("caret") && one.kind != QLatin1String("selection")))
                told.push_back(one);
        }
        heard.clear();
        return told;
    }
};

// A view that reads a list paragraph (a paragraph style with a list) with
// a bullet before it and a paragraph in a larger bold font as a heading, as
// a view that draws them does.
class MarkingView : public TextView {
public:
    // Only the attributes at the paragraph's first character decide the reading. A style or font
    // set further into the paragraph changes nothing here.
    platform::ParagraphReading readingOfParagraph(qsizetype paragraphStart) const override
    {
        const platform::TextStorage* storage = textStorage();
        // The empty last line of a text starts at length(), where there is no character to take
        // attributes from. It gets the default reading, without a marker or heading level.
        if (!storage || paragraphStart >= storage->length())
            return {};
        const platform::TextAttributes& attributes = storage->attributesAt(paragraphStart);
        platform::ParagraphReading reading;
        const QVariant style = attributes.value(platform::AttributeName::paragraphStyle);
        // canConvert is false for an invalid QVariant, so a paragraph without a style keeps an
        // empty marker. The bullet is given without a space, while the tests hear it as "• ", two
        // characters.
        if (style.canConvert<platform::ParagraphStyle>()
            && !style.value<platform::ParagraphStyle>().textLists.isEmpty())
            reading.marker = QStringLiteral("•");
        const QVariant font = attributes.value(platform::AttributeName::font);
        // The weight alone makes a heading, always of level 1. The font's size is not looked at.
        if (font.canConvert<QFont>() && font.value<QFont>().bold())
            reading.headingLevel = 1;
        return reading;
    }
};

// Makes a shown, focused view with the caret at the start. Events are processed before it is
// returned, so those from showing and focusing it do not run in the middle of a test's steps.
std::unique_ptr<MarkingView> makeMarkingView(const QString& text)
{
    auto view = std::make_unique<MarkingView>();
    view->setFrameShape(QFrame::NoFrame);
    view->setTypingAttributes(testAttributes());
    view->setSpellCheckingLanguage(QStringLiteral("xx_NONE"));
    view->resize(400, 300);
    view->show();
    view->setString(text);
    view->setSelectedRange(TextRange(0, 0));
    view->activateWindow();
    view->setFocus();
    QApplication::processEvents();
    return view;
}

// Puts a new style with a single list on the range. The range counts characters of the view's
// string, without markers, and must cover the paragraph's first character, as readingOfParagraph
// looks only there.
void makeListItem(TextView& view, TextRange range)
{
    platform::ParagraphStyle item;
    item.textLists = { platform::TextList(QStringLiteral("{disc}")) };
    view.textStorage()->addAttribute(platform::AttributeName::paragraphStyle, QVariant::fromValue(item), range);
}

} // namespace

TEST(TextViewAccessibleEvents, typing_deleting_pasting_and_undo_are_told_with_their_text_and_offset)
{
    // Declared before the view and so destroyed after it: events sent while the view goes away
    // still find a live vector.
    Listening listening;
    auto view = makeView(QStringLiteral("hello"), QSize(400, 300));
    // The caret goes between the two l's of "hello". Comparing the old and new text could not tell
    // which l was typed, so the expected offset 3 has to come from where the edit was made.
    view->setSelectedRange(TextRange(3, 0));
    listening.take(true);

    // The steps share one view, and each starts from the text the last one left: "helllo",
    // "hellxylo", "hellxlo", "ellxlo", "pier ellxlo", "ellxlo", "Qlxlo", then "At Qlxlo". Moving
    // or adding a step changes the offsets and texts expected after it.
    const struct {
        const char* name;
        std::function<void(TextView&)> act;
        std::vector<Heard> told;
    } steps[] = {
        { "a letter typed beside the same letter", [](TextView& v) { QTest::keyClicks(&v, QStringLiteral("l")); },
            { { "insert", 3, "l" } } },
        { "two more letters", [](TextView& v) { QTest::keyClicks(&v, QStringLiteral("xy")); },
            { { "insert", 4, "x" }, { "insert", 5, "y" } } },
        { "Backspace", [](TextView& v) { QTest::keyClick(&v, Qt::Key_Backspace); }, { { "delete", 5, "y" } } },
        { "Delete",
            [](TextView& v) {
                // Setting the selection sends caret events of its own. The default take() leaves
                // them out, so only the deletion is compared.
                v.setSelectedRange(TextRange(0, 0));
                QTest::keyClick(&v, Qt::Key_Delete);
            },
            { { "delete", 0, "h" } } },
        { "a paste",
            [](TextView& v) {
                // The paste takes its text from the application's clipboard, so the step fills
                // that first and does not depend on what was there.
                QGuiApplication::clipboard()->setText(QStringLiteral("pier "));
                v.setSelectedRange(TextRange(0, 0));
                v.doCommandBySelector(QStringLiteral("paste:"));
            },
            { { "insert", 0, "pier " } } },
        { "undo of the paste", [](TextView& v) { v.doCommandBySelector(QStringLiteral("undo:")); },
            { { "delete", 0, "pier " } } },
        { "typing over a selection",
            [](TextView& v) {
                v.setSelectedRange(TextRange(0, 2));
                QTest::keyClicks(&v, QStringLiteral("Q"));
            },
            { { "delete", 0, "el" }, { "insert", 0, "Q" } } },
        { "bold over a word",
            [](TextView& v) {
                // Formatting leaves the characters alone, so no delete or insert may be heard
                // beside the attributes event.
                v.setSelectedRange(TextRange(0, 3));
                v.doCommandBySelector(QStringLiteral("addFontTrait:"), QStringLiteral("bold"));
            },
            { { "attributes", -1, {} } } },
        { "a change another part of the program makes",
            [](TextView& v) { v.textStorage()->replaceCharacters(TextRange(0, 0), QStringLiteral("At ")); },
            { { "insert", 0, "At " } } },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Drops what is left from the step before, so the comparison covers this step alone.
        listening.take(true);
        step.act(*view);
        EXPECT_EQ(listening.take(), step.told) << "text now: " << view->string().toStdString();
    }
}

TEST(TextViewAccessibleEvents, caret_moves_and_selections_are_told_at_the_readers_offset)
{
    Listening listening;
    auto view = makeView(QStringLiteral("one\ntwo\nthree"), QSize(400, 300));
    view->setSelectedRange(TextRange(0, 0));
    listening.take(true);
    // The keys run in order from caret 0, and the lines start at 0, 4 and 8. Right goes to 1, Down
    // to the same column at 5, and End to 7, before the break. Left then drops the selection,
    // which is told as an empty one from 6 to 6; Ctrl+End has no selection to drop, so only its
    // caret is told.
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<Heard> told;
    } keys[] = {
        { "Right", Qt::Key_Right, Qt::NoModifier, { { "caret", 1, {} } } },
        { "Down", Qt::Key_Down, Qt::NoModifier, { { "caret", 5, {} } } },
        { "End", Qt::Key_End, Qt::NoModifier, { { "caret", 7, {} } } },
        { "Shift+Left", Qt::Key_Left, Qt::ShiftModifier, { { "caret", 6, {} }, { "selection", 6, "7" } } },
        { "Left", Qt::Key_Left, Qt::NoModifier, { { "caret", 6, {} }, { "selection", 6, "6" } } },
        { "Ctrl+End", Qt::Key_End, Qt::ControlModifier, { { "caret", 13, {} } } },
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        // The caret is not set again between keys, so each expected offset rests on the key before
        // it.
        QTest::keyClick(view.get(), key.key, key.modifiers);
        EXPECT_EQ(listening.take(true), key.told);
    }
    // Typing moves the caret after the letter.
    QTest::keyClicks(view.get(), QStringLiteral("s"));
    EXPECT_EQ(listening.take(true), (std::vector<Heard> { { "insert", 13, "s" }, { "caret", 14, {} } }));
}

TEST(TextViewAccessibleEvents, a_list_marker_is_read_before_its_item_and_told_when_it_comes_and_goes)
{
    Listening listening;
    // In the string "bread" starts at 9 and "milk" at 15. A reader's offsets also count two
    // characters for each marker before them, so the two numberings part once the first item is
    // made.
    auto view = makeMarkingView(QStringLiteral("Shopping\nbread\nmilk"));
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(view.get())->textInterface();
    ASSERT_NE(text, nullptr);
    listening.take(true);

    // The style set: the attributes changed, and a marker came.
    makeListItem(*view, TextRange(9, 6));
    EXPECT_EQ(listening.take(), (std::vector<Heard> { { "attributes", -1, {} }, { "insert", 9, "• " } }));
    // "milk" starts at 15 in the string, but the first item's marker stands before it, so its own
    // marker is told at 17.
    makeListItem(*view, TextRange(15, 4));
    EXPECT_EQ(listening.take(), (std::vector<Heard> { { "attributes", -1, {} }, { "insert", 17, "• " } }));
    EXPECT_EQ(text->text(0, -1), QStringLiteral("Shopping\n• bread\n• milk"));
    // Typed at an item's start, the letter is told after the marker; the
    // caret there stands after it too.
    view->setSelectedRange(TextRange(15, 0));
    // String offset 15 is 19 to the reader: two markers of two characters lie before it, the
    // item's own included.
    EXPECT_EQ(text->cursorPosition(), 19);
    QTest::keyClicks(view.get(), QStringLiteral("M"));
    EXPECT_EQ(listening.take(), (std::vector<Heard> { { "insert", 19, "M" } }));
    // The line a reader reads there starts with the marker.
    int start = -1;
    // Offset 20 is the reader's, on the "m" after the typed "M". The line found there begins at
    // 17, with the marker.
    int end = -1;
    EXPECT_EQ(text->textAtOffset(20, QAccessible::LineBoundary, &start, &end), QStringLiteral("• Mmilk"));
    // A reader's caret put inside a marker lands at the item's start.
    text->setCursorPosition(10);
    EXPECT_EQ(view->selectedRange(), TextRange(9, 0));
    // The style taken off, the marker goes.
    view->textStorage()->removeAttribute(platform::AttributeName::paragraphStyle, TextRange(9, 6));
    EXPECT_EQ(listening.take(), (std::vector<Heard> { { "attributes", -1, {} }, { "delete", 9, "• " } }));
}

TEST(TextViewAccessibleEvents, a_heading_paragraph_is_a_child_of_role_heading_with_its_level)
{
    Listening listening;
    auto view = makeMarkingView(QStringLiteral("Harbour\nThe tide came in."));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view.get());
    // Counts the children there before any heading. The heading is expected after them, so this
    // count is also its index.
    const int widgets = accessible->childCount();
    listening.take(true);
    QFont bold = testFont();
    bold.setBold(true);
    // The bold covers "Harbour" without its break. That is enough, as the reading goes by the
    // first character, and the heading's name has no break in it either.
    view->textStorage()->addAttribute(platform::AttributeName::font, bold, TextRange(0, 7));
    EXPECT_EQ(listening.take(), (std::vector<Heard> { { "attributes", -1, {} }, { "created", -1, "Harbour" } }));
    ASSERT_EQ(accessible->childCount(), widgets + 1);
    QAccessibleInterface* heading = accessible->child(widgets);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->role(), QAccessible::Heading);
    EXPECT_EQ(heading->text(QAccessible::Name), QStringLiteral("Harbour"));
    EXPECT_EQ(heading->text(QAccessible::Description), QStringLiteral("Heading level 1"));
    EXPECT_EQ(heading->parent(), accessible);
    EXPECT_EQ(accessible->indexOfChild(heading), widgets);
    // The heading needs a place on the screen that lies at least partly within the view.
    EXPECT_TRUE(heading->rect().intersects(accessible->rect()));
    // Typed into, it reads its new words and stays the same object.
    view->setSelectedRange(TextRange(7, 0));
    QTest::keyClicks(view.get(), QStringLiteral("s"));
    // Compares the pointers, not only the words: a reader may hold on to the object, so an edit
    // must not replace it with a new one.
    EXPECT_EQ(accessible->child(widgets), heading);
    EXPECT_EQ(heading->text(QAccessible::Name), QStringLiteral("Harbours"));
    listening.take(true);
    // No longer bold, it is no heading.
    view->textStorage()->addAttribute(platform::AttributeName::font, testFont(), TextRange(0, 8));
    // The destroyed event is expected with an empty name, unlike the created one.
    EXPECT_EQ(listening.take(), (std::vector<Heard> { { "attributes", -1, {} }, { "destroyed", -1, {} } }));
    EXPECT_EQ(accessible->childCount(), widgets);
}

TEST(TextViewAccessibleEvents, every_unit_a_reader_asks_for_ends_also_beside_a_picture)
{
    // A picture is one character in the string, so it counts as one in all offsets below.
    const QString picture(platform::AttachmentCharacter);
    // The picture stands alone, before a break, before a paragraph of two sentences, and between a
    // line of text and an empty one.
    const QString texts[] = {
        picture,
        picture + QStringLiteral("\n"),
        picture + QStringLiteral("\nPier at dusk. Boats out."),
        QStringLiteral("Pier\n") + picture + QStringLiteral("\n\nend"),
    };
    const struct {
        QAccessible::TextBoundaryType type;
        const char* name;
    } boundaries[] = {
        { QAccessible::CharBoundary, "character" },
        { QAccessible::WordBoundary, "word" },
        { QAccessible::SentenceBoundary, "sentence" },
        { QAccessible::ParagraphBoundary, "paragraph" },
        { QAccessible::LineBoundary, "line" },
        { QAccessible::NoBoundary, "all" },
    };
    for (const QString& string : texts) {
        auto view = makeView(string, QSize(400, 300));
        platform::TextAttachment box;
        box.bounds = QRectF(0, 0, 80, 50);
        // The attachment goes on the picture's character. Without it the text would hold the bare
        // character and no box of 80 by 50 to lay out.
        view->textStorage()->addAttribute(
            platform::AttributeName::attachment, QVariant::fromValue(box), TextRange(string.indexOf(picture), 1));
        view->ensureLayout();
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(view.get())->textInterface();
        ASSERT_NE(text, nullptr);
        for (const auto& boundary : boundaries) {
            // Runs up to and including size(), the caret position after the last character, where
            // a reader may ask as well.
            for (int offset = 0; offset <= string.size(); ++offset) {
                SCOPED_TRACE(QStringLiteral("%1 at %2 of %3")
                                 .arg(QLatin1String(boundary.name))
                                 .arg(offset)
                                 .arg(string.size())
                                 .toStdString());
                int start = -1;
                int end = -1;
                const QString at = text->textAtOffset(offset, boundary.type, &start, &end);
                // The returned string and the returned offsets must tell of the same piece of
                // text.
                EXPECT_EQ(at, string.mid(start, end - start));
                // On a character, the unit must contain it, so it is never empty and its end lies
                // past the offset. A reader that goes on from the end therefore always moves
                // forward. At size() there is no character to contain.
                if (offset < string.size()) {
                    EXPECT_LE(start, offset);
                    EXPECT_GT(end, offset);
                }
                int before = -1;
                int beforeEnd = -1;
                text->textBeforeOffset(offset, boundary.type, &before, &beforeEnd);
                // The unit before may not reach into the one at the offset. With nothing before,
                // an end of -1 or 0 passes.
                EXPECT_LE(beforeEnd, std::max(start, 0));
                int after = -1;
                int afterEnd = -1;
                text->textAfterOffset(offset, boundary.type, &after, &afterEnd);
                // The unit after may not start before the current one ends, or a reader stepping
                // forward would hear text twice or go round in a loop. At the last unit a start at
                // the end of the text passes.
                EXPECT_GE(after, std::min<int>(end, string.size()));
            }
        }
    }
    // The lines are those on the screen: a wrapped paragraph reads line by line.
    auto narrow = makeView(QStringLiteral("one two three four five six seven eight nine ten"), QSize(120, 300));
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(narrow.get())->textInterface();
    int start = -1;
    int end = -1;
    const QString first = text->textAtOffset(0, QAccessible::LineBoundary, &start, &end);
    EXPECT_EQ(start, 0);
    // An end short of the whole text shows that the paragraph really wrapped at this width;
    // otherwise line and paragraph would give the same answer.
    EXPECT_LT(end, narrow->string().size());
    EXPECT_TRUE(narrow->string().startsWith(first));
}

TEST(TextViewAccessibleEvents, a_misspelled_word_reads_as_its_own_run_marked_invalid_spelling)
{
    // The spelling check needs an installed dictionary, so on a machine without this file the test
    // is skipped and does not fail.
    if (!QFileInfo::exists(QStringLiteral("/usr/share/hunspell/en_US.dic")))
        GTEST_SKIP() << "no en_US dictionary";
    auto view = makeView(QStringLiteral("the harbur wall"), QSize(400, 300));
    view->setSpellCheckingLanguage(QStringLiteral("en_US"));
    // The caret goes to the end of the text, outside the misspelled word.
    view->setSelectedRange(TextRange(15, 0));
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(view.get())->textInterface();
    // "harbur" takes up 4 to 10, end exclusive. The spaces at 3 and 10 belong to the runs beside
    // it, so the mark covers the word and nothing else, and three runs make up the 15 characters.
    const struct {
        int offset;
        int start;
        int end;
        bool misspelled;
    } cases[] = { { 1, 0, 4, false }, { 6, 4, 10, true }, { 12, 10, 15, false } };
    for (const auto& c : cases) {
        int start = -1;
        int end = -1;
        const QString read = text->attributes(c.offset, &start, &end);
        EXPECT_EQ(start, c.start) << c.offset;
        EXPECT_EQ(end, c.end) << c.offset;
        EXPECT_EQ(read.contains(QStringLiteral("invalid:spelling;")), c.misspelled)
            << c.offset << ": " << read.toStdString();
    }
}
