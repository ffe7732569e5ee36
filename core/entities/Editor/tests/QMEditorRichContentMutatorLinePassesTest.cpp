// Rich line passes: caret line styling, indentation, list renumbering, safe insertion locations and
// previous styles handed on.
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"

#include "QMEditorRichMutatorFixture.h"
#include "QMEditorTextFixture.h"

#include <gtest/gtest.h>

using editortest::TextBuilder;
using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextRange;
using richmutatortest::kBullet;
using richmutatortest::kHeader1;
using richmutatortest::kPlain;
using richmutatortest::LineShape;
using richmutatortest::lineShapes;
using richmutatortest::RichMutatorSetup;
using richmutatortest::shapeOf;
using richmutatortest::styleWith;
using richmutatortest::withoutEditingRepairs;
using LineStyleRef = QMEditorRichContentMutator::LineStyleRef;
using MutableLineStyleRef = QMEditorRichContentMutator::MutableLineStyleRef;

namespace {

// One row of the table below. The command takes the mutator as a parameter because each row runs
// against a setup of its own, built inside the loop. A LineShape holds header level, list style
// and list level in that order, so { 3 } means header level three with no list.
struct EmptyLastLineCase {
    const char* name;
    std::function<void(QMEditorRichContentMutator&, TextRange)> command;
    std::optional<LineShape> typingStyle; // none: the typing attributes keep no line style
};

TEST(QMEditorRichContentMutatorLinePassesTest, caretOnTheEmptyLastLineStylesTheTypingAttributes)
{
    // The ranges come from the loop, so a row names just the command and its outcome. In the
    // numbered row the 1 is the list level, the same place that b2 fills with 2 in the indentation
    // test. The 4 handed to the command is therefore not checked here.
    const EmptyLastLineCase cases[] = {
        { "applyList", [](auto& m, TextRange r) { m.applyList(r); }, kBullet },
        { "applyTask", [](auto& m, TextRange r) { m.applyTask(r); }, LineShape { 0, QMTextLineListStyleChecked, 1 } },
        { "header level", [](auto& m, TextRange r) { m.setHeaderLevelInRange(r, 3); }, LineShape { 3 } },
        { "toggleHeader1", [](auto& m, TextRange r) { m.toggleHeader1(r); }, kHeader1 },
        { "removeBlockStyle", [](auto& m, TextRange r) { m.removeBlockStyle(r, true); }, std::nullopt },
        { "numbered", [](auto& m, TextRange r) { m.applyNumberedListInRange(r, 4); },
            LineShape { 0, QMTextLineListStyleNumbered, 1 } },
    };
    for (const EmptyLastLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // "abc\n" has four characters, so location 4 lies behind the final line break and no
        // character there can carry a line style. The command has to leave its result in the
        // typing attributes, and the text must stay as it was.
        RichMutatorSetup setup(TextBuilder().text("abc\n").build());
        c.command(setup.mutator, TextRange(4, 0));
        EXPECT_EQ(setup.storage.string(), QStringLiteral("abc\n"));
        const LineStyleRef typing
            = lineStyleIn(setup.storage.additionalTypingAttributes().value(QMTextAttributes::lineStyle()));
        if (c.typingStyle) {
            // ASSERT rather than EXPECT: shapeOf reads the style, so a missing one has to end the
            // test before the comparison.
            ASSERT_TRUE(typing);
            EXPECT_EQ(shapeOf(typing), *c.typingStyle);
        } else {
            EXPECT_FALSE(typing);
        }
    }

    // A rule starts from a fresh style: a header replaces the list that the
    // typing attributes held.
    RichMutatorSetup setup(TextBuilder().text("abc\n").build());
    setup.mutator.applyList(TextRange(4, 0));
    // The expected shape { 2 } has no list style. If the header were set on a copy of the bullet
    // style left by applyList, the bullet would still show in the shape.
    setup.mutator.setHeaderLevelInRange(TextRange(4, 0), 2);
    EXPECT_EQ(shapeOf(lineStyleIn(setup.storage.additionalTypingAttributes().value(QMTextAttributes::lineStyle()))),
        LineShape { 2 });

    // The caret at the end of a non-empty last line styles that line.
    RichMutatorSetup last(TextBuilder().text("abc\ndef").build());
    // Location 7 is also the end of the text (3 + 1 + 3), but here the last line has characters, 4
    // to 6, that can hold the style. The line above stays plain.
    last.mutator.applyList(TextRange(7, 0));
    EXPECT_EQ(lineShapes(last.mutator), (std::vector<LineShape> { kPlain, kBullet }));
}

TEST(QMEditorRichContentMutatorLinePassesTest, togglesAtTheEndOfTheTextStyleTheCaretsLine)
{
    // The caret after the last character: the last line gets the format.
    RichMutatorSetup quote(TextBuilder().text("abc\ndef").build());
    // Quoting the last line also closes it with a line break, so the text grows from seven to
    // eight characters. The caret stays at 7, which is now in front of that break and still on the
    // quoted line.
    quote.mutator.toggleQuotes(TextRange(7, 0));
    EXPECT_EQ(quote.storage.string(), QStringLiteral("abc\ndef\n"));
    EXPECT_TRUE(shapeOf(quote.styleAt(4)).quoted);
    EXPECT_EQ(quote.editor.selection, TextRange(7, 0));

    RichMutatorSetup header(TextBuilder().text("abc\ndef").build());
    // Unlike the quote, a header adds no line break. The second toggle at the same caret has to
    // find the header on the line before the caret and take it off again.
    header.mutator.toggleHeader1(TextRange(7, 0));
    EXPECT_EQ(header.storage.string(), QStringLiteral("abc\ndef"));
    EXPECT_EQ(lineShapes(header.mutator), (std::vector<LineShape> { kPlain, kHeader1 }));
    header.mutator.toggleHeader1(TextRange(7, 0));
    EXPECT_EQ(lineShapes(header.mutator), (std::vector<LineShape> { kPlain, kPlain }));
}

// One row of the indentation table: the text before, the range, the direction, and the text and
// line shapes after. expectedLines has one shape per line that has characters, so "a\nb\n" needs
// two and the empty line behind the last break is not counted.
struct IndentCase {
    const char* name;
    std::function<MutableAttributedString()> text;
    TextRange range;
    bool increase;
    QString expectedString;
    std::vector<LineShape> expectedLines;
};

TEST(QMEditorRichContentMutatorLinePassesTest, indentationMovesListItemsAndTabsPlainLines)
{
    const auto bullet = [](qint64 level) { return styleWith(0, QMTextLineListStyleBullet, level); };
    const LineShape b1 = kBullet;
    const LineShape b2 { 0, QMTextLineListStyleBullet, 2 };
    // In the first row the range 2 to 5 covers "a" and "b". "a" follows a plain line, so level 1
    // is as deep as it may go, while "b" may then sit at 2 below it. In the tab row the range of
    // nine characters reaches just the first letter of "three", which is enough to indent that
    // line. Working from the last line up keeps the starts of the earlier lines valid while tabs
    // are inserted.
    const IndentCase cases[] = {
        { "first item below plain text stays, the next ones go one deeper",
            [&] { return TextBuilder().text("P\n").styled("a\n", bullet(1)).styled("b\n", bullet(1)).build(); },
            TextRange(2, 4), true, QStringLiteral("P\na\nb\n"), { kPlain, b1, b2 } },
        { "items below an item of their level all go deeper",
            [&] {
                // "b" goes to level 2 because "a" stays at 1 above it. "c" then goes to 2 as well,
                // as a sibling of the moved "b", not to 3.
                return TextBuilder().styled("a\n", bullet(1)).styled("b\n", bullet(1)).styled("c\n", bullet(1)).build();
            },
            TextRange(2, 4), true, QStringLiteral("a\nb\nc\n"), { b1, b2, b2 } },
        { "never more than one level below the line above",
            [&] { return TextBuilder().styled("a\n", bullet(1)).styled("b\n", bullet(2)).build(); }, TextRange(2, 1),
            true, QStringLiteral("a\nb\n"), { b1, b2 } },
        { "plain lines get tabs, last first", [] { return TextBuilder().text("one\ntwo\nthree").build(); },
            TextRange(0, 9), true, QStringLiteral("\tone\n\ttwo\n\tthree"), { kPlain, kPlain, kPlain } },
        { "outdent takes the nested followers along",
            [&] {
                // The caret is on "a", which goes from 2 to 1. "b" and "c" were nested below it at
                // 3 and follow to 2, which keeps them one level deeper than "a". "d" already had
                // the old level of "a", so it ends the group and stays at 2.
                return TextBuilder()
                    .styled("a\n", bullet(2))
                    .styled("b\n", bullet(3))
                    .styled("c\n", bullet(3))
                    .styled("d\n", bullet(2))
                    .build();
            },
            TextRange(0, 0), false, QStringLiteral("a\nb\nc\nd\n"), { b1, b2, b2, b2 } },
        { "outdent of a level-0 plain line removes one tab", [] { return TextBuilder().text("\t\tx\ny").build(); },
            TextRange(2, 0), false, QStringLiteral("\tx\ny"), { kPlain, kPlain } },
        { "outdent of a plain line without tab changes nothing", [] { return TextBuilder().text("x\ny").build(); },
            TextRange(0, 0), false, QStringLiteral("x\ny"), { kPlain, kPlain } },
        { "outdent of a level-1 item makes it plain",
            [&] { return TextBuilder().styled("a\n", bullet(1)).text("z").build(); }, TextRange(0, 0), false,
            QStringLiteral("a\nz"), { kPlain, kPlain } },
    };
    for (const IndentCase& c : cases) {
        SCOPED_TRACE(c.name);
        RichMutatorSetup setup(c.text());
        if (c.increase)
            setup.mutator.increaseIndent(c.range);
        else
            setup.mutator.decreaseIndent(c.range);
        // Both results are checked in each row, since list items must change level without
        // touching the text, and plain lines must change the text without gaining a line style.
        EXPECT_EQ(setup.storage.string(), c.expectedString);
        EXPECT_EQ(lineShapes(setup.mutator), c.expectedLines);
    }
    // The caret on the empty last line gets a tab and keeps its typing style.
    RichMutatorSetup caret(TextBuilder().text("abc\n").build());
    // There is no character to style on this line either, but the tab goes into the text itself.
    // The typing attributes must not pick up a line style on the way.
    caret.mutator.increaseIndent(TextRange(4, 0));
    EXPECT_EQ(caret.storage.string(), QStringLiteral("abc\n\t"));
    EXPECT_FALSE(caret.storage.additionalTypingAttributes().contains(QMTextAttributes::lineStyle()));
}

TEST(QMEditorRichContentMutatorLinePassesTest, siblingWalkRenumbersOneListLevel)
{
    // The order of arguments differs: the lambda takes level first, then number, while
    // createWithHeaderLevel takes the number third and the level seventh. numbered(2, 7) is an
    // item at level 2 that shows 7.
    const auto numbered = [](qint64 level, qint64 number) {
        return QMTextLineStyle::createWithHeaderLevel(
            0, QMTextLineListStyleNumbered, number, false, false, false, level, QMTextLineStyle::generateIdentifier());
    };
    const auto text = [&] {
        return TextBuilder()
            .styled("one\n", numbered(1, 1)) // 0
            .styled("nested\n", numbered(2, 7)) // 4
            .styled("two\n", numbered(1, 5)) // 11
            .styled("three\n", numbered(1, 9)) // 15
            .styled("bullet\n", styleWith(0, QMTextLineListStyleBullet, 1)) // 21
            .styled("four\n", numbered(1, 3)) // 28
            .build();
    };
    // start may lie anywhere in a line, and visited holds line starts: 5 is inside "nested" and is
    // reported as 4, 22 is inside "bullet" and is reported as 21.
    struct Case {
        qsizetype start;
        std::vector<qsizetype> visited;
        std::vector<qint64> numbers; // of the six lines afterwards
    };
    const Case cases[] = {
        { 11, { 11, 15 }, { 1, 7, 2, 3, 0, 3 } }, // previous sibling "one"; nested item skipped
        { 5, { 4 }, { 1, 1, 5, 9, 0, 3 } }, // a nested item: no earlier sibling, stops at "two"
        { 0, { 0, 11, 15 }, { 1, 7, 2, 3, 0, 3 } }, // stops at the bullet item
        { 22, { 21 }, { 1, 7, 5, 9, 0, 3 } }, // a bullet: no numbered item is its sibling
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // The fixer would renumber the lists before and after the walk.
        RichMutatorSetup setup;
        withoutEditingRepairs(setup);
        // Load only after the repairs are off. The text is numbered 1, 7, 5, 9, 3 on purpose, and
        // the expected rows depend on the untouched lines keeping those numbers.
        setup.load(text());
        std::vector<qsizetype> visited;
        setup.mutator.mutateSiblingListItems(c.start,
            [&](const MutableLineStyleRef& style, const LineStyleRef& previous, const LineStyleRef& next,
                TextRange line) {
                EXPECT_EQ(next, nullptr);
                visited.push_back(line.location);
                if (!style->isListItem() || style->listStyle() != QMTextLineListStyleNumbered)
                    return MutateLineStyleResult::unchanged;
                // previous must already carry the number written one step earlier. Starting at 11,
                // "two" follows "one" with 1 and gets 2, then "three" reads that 2 and gets 3.
                // Were the old style handed on, "three" would read 5 and become 6.
                style->setListNumber(previous ? previous->listNumber() + 1 : 1);
                return MutateLineStyleResult::changed;
            });
        EXPECT_EQ(visited, c.visited);
        std::vector<qint64> numbers;
        for (qsizetype location : { 0, 4, 11, 15, 21, 28 })
            numbers.push_back(setup.styleAt(location)->listNumber());
        EXPECT_EQ(numbers, c.numbers);
    }
}

TEST(QMEditorRichContentMutatorLinePassesTest, safeInsertionLocationAvoidsSplittingAtomicUnits)
{
    const auto photo = editortest::makeContent(QStringLiteral("p.jpg"));
    // Units of three (10...12) and four (20...23) characters.
    MutableAttributedString text = TextBuilder().text("0123456789").placeholder(photo).text("3456789").build();
    text.append(AttributedString(QStringLiteral("abcd"),
        { { QMTextAttributes::atomicUnit(), platform::attributeValue(QMTextAtomicUnit::create()) } }));
    text.append(AttributedString(QStringLiteral("xyz")));
    // No fixer here: it would take the atomic unit off text that is no placeholder.
    QMRichTextStorage storage(text);
    const QMEditorRichContentMutator mutator(storage, nullptr);
    // The first and last location of a unit come back unchanged, and those between move to the
    // nearer of the two: 21 goes to 20 and 22 to 23. 11 is equally far from 10 and 12 and goes to
    // the front. A location past the end, such as 100, is not clamped to the text.
    const std::pair<qsizetype, qsizetype> cases[] = {
        { 5, 5 },
        { 10, 10 },
        { 11, 10 },
        { 12, 12 },
        { 20, 20 },
        { 21, 20 },
        { 22, 23 },
        { 23, 23 },
        { 24, 24 },
        { 100, 100 },
    };
    for (const auto& [location, expected] : cases)
        EXPECT_EQ(mutator.safeInsertionLocation(location), expected) << location;
}

TEST(QMEditorRichContentMutatorLinePassesTest, linePassesHandPreviousStylesAsTheyWereLeft)
{
    RichMutatorSetup setup(TextBuilder()
                               .styled("a\n", styleWith(1))
                               .styled("b\n", styleWith(2))
                               .styled("c\n", styleWith(3))
                               .styled("d\n", styleWith(4))
                               .text("e")
                               .build());
    std::vector<qint64> previousLevels;
    int line = 0;
    // The range 2 to 8 covers "b" to "e", so the callback runs four times and "a" is seen only as
    // a previous style. The switch gives each of these lines a different answer, and -100 marks a
    // missing previous style because no header level here has that value.
    setup.mutator.mutateLineStyles(TextRange(2, 7),
        [&](const MutableLineStyleRef& style, const LineStyleRef& previous, const LineStyleRef&, TextRange) {
            previousLevels.push_back(previous ? previous->headerLevel() : -100);
            switch (line++) {
            case 0:
                style->setHeaderLevel(5);
                return MutateLineStyleResult::changed;
            case 1:
                return MutateLineStyleResult::removeLineStyle;
            case 2:
                return MutateLineStyleResult::unchanged;
            default:
                return MutateLineStyleResult::stop;
            }
        });
    // The first line sees the line before the range; then the written copy,
    // nothing after a removal, the stored style after an unchanged line.
    EXPECT_EQ(previousLevels, (std::vector<qint64> { 1, 5, -100, 4 }));
    EXPECT_EQ(lineShapes(setup.mutator), (std::vector<LineShape> { kHeader1, { 5 }, kPlain, { 4 }, kPlain }));
}

} // namespace

namespace {

TEST(QMEditorRichContentMutatorLinePassesTest, messageFormsReadRawResults)
{
    RichMutatorSetup setup(TextBuilder().text("a\nb\nc").build());
    std::vector<std::pair<qint64, qint64>> ranges;
    // The raw form gives location and length as separate numbers and takes 0 for going on and 1
    // for stopping. The second line answers 1, so { 4, 1 } for "c" is never recorded.
    setup.mutator.enumerateLineStylesFor(TextRange(0, 5),
        [&](const LineStyleRef&, const LineStyleRef&, const LineStyleRef&, qint64 location, qint64 length) {
            ranges.emplace_back(location, length);
            return qint64(ranges.size() < 2 ? 0 : 1);
        });
    EXPECT_EQ(ranges, (std::vector<std::pair<qint64, qint64>> { { 0, 2 }, { 2, 2 } }));

    // 1 writes the copy, 2 removes the style, 3 stops.
    int line = 0;
    setup.mutator.mutateLineStylesFor(TextRange(0, 5),
        [&](const MutableLineStyleRef& style, const LineStyleRef&, const LineStyleRef&, qint64, qint64) {
            style->setHeaderLevel(3);
            return qint64(++line);
        });
    // The callback sets level 3 on each copy, but only the first line keeps it. The second line
    // loses its style through answer 2, and the copy for the third is dropped because a stop
    // writes nothing.
    EXPECT_EQ(lineShapes(setup.mutator), (std::vector<LineShape> { { 3 }, kPlain, kPlain }));
    setup.mutator.safelyAddLineStyleFor(TextRange(4, 1), false, [](const MutableLineStyleRef& style) {
        style->setIsQuoted(true);
        return qint64(1);
    });
    EXPECT_TRUE(shapeOf(setup.styleAt(4)).quoted);

    // Any other answer is a programming error that ends the process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style starts the test program anew for the child process, so the statements
    // above run there again before the failing call. The second argument is a pattern matched
    // against what the dying process prints to standard error, so that message has to go on naming
    // the result type.
    EXPECT_DEATH(setup.mutator.mutateLineStylesFor(TextRange(0, 1), [](auto&&...) { return qint64(4); }),
        "MutateLineStyleResult");
    EXPECT_DEATH(
        setup.mutator.enumerateLineStylesFor(TextRange(0, 1), [](auto&&...) { return qint64(-1); }), "LineStyleResult");
}

} // namespace
