// The content fixer as the user meets it: keys typed through the rich
// editing delegate (key rules, auto-styler) into a storage that runs the
// fixer after every edit.

#include "QMEditorFixerRig.h"
#include "QMEditorTypingHarness.h"

#include "core/entities/Editor/tests/QMEditorTextFixture.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include <gtest/gtest.h>

#include <functional>

using editortest::TextBuilder;
using platform::TextRange;
using typingtest::TypingHarness;

namespace {

// Whether the line style at each line's start runs over the whole line.
bool typingTestOneStylePerLine(const QMTextStorage& storage)
{
    const QString& text = storage.string();
    // Moves from line to line, with each newline counted as part of the line it ends. "a\nb" gives
    // the ranges (0, 2) and (2, 1). An empty text has no lines and passes, and a final newline
    // opens no further line to check.
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        end = end < 0 ? text.size() : end + 1;
        TextRange run;
        // The search is limited to the line, so a style continuing into the next line does not
        // matter. A run shorter than the line means that the style changes partway through it.
        storage.attribute(QMTextAttributes::lineStyle(), start, &run, TextRange(start, end - start));
        if (run != TextRange(start, end - start))
            return false;
        start = end;
    }
    return true;
}

// The text is given as a function so that it is built only when its case runs. `expected` lists
// the lines separated by '/', each with its style after '|': "-" for none, "H1" for a header,
// "L2.1#3" for the numbered item 3 and "[ ]" for an unchecked to-do item.
struct FixerTypingCase {
    const char* name;
    std::function<platform::AttributedString()> text;
    qsizetype caret;
    std::function<void(TypingHarness&)> keys;
    QString expected;
};

std::function<void(TypingHarness&)> typingTestKeys(const QString& keys)
{
    // The keys are captured by value because the returned function runs long after the parameter
    // is gone.
    return [keys](TypingHarness& h) { h.type(keys); };
}

platform::AttributedString typingTestPlain(const QString& text)
{
    return platform::AttributedString(text);
}

} // namespace

// Lists and lines typed key by key: every line keeps a style of its own
// over all of it, list numbers count on, Return on an empty item ends the
// list, and a list that ends the text is followed by a plain last line.
TEST(QMEditorContentFixerTyping, typed_lines_get_their_own_styles_and_numbers)
{
    using editortest::headerStyle;
    using editortest::listStyle;
    // The typed cases start at 6, the empty line after "intro\n". The signs "- ", "1. " and "[ ] "
    // do not show up in the expected text: they turn the line into a list item and disappear.
    // Return then carries the list on to the next line.
    const FixerTypingCase cases[] = {
        { "return on an empty typed list item ends the list", [] { return typingTestPlain(QStringLiteral("intro\n")); },
            6, typingTestKeys(QStringLiteral("- a\n\n")), QStringLiteral("intro|-/a|L1.1/|-/|-/|-") },
        { "a typed numbered list counts on", [] { return typingTestPlain(QStringLiteral("intro\n")); }, 6,
            typingTestKeys(QStringLiteral("1. one\ntwo\nthree")),
            QStringLiteral("intro|-/one|L2.1#1/two|L2.1#2/three|L2.1#3/|-/|-") },
        { "a typed to-do list has one unchecked item per line",
            [] { return typingTestPlain(QStringLiteral("intro\n")); }, 6, typingTestKeys(QStringLiteral("[ ] a\nb\nc")),
            QStringLiteral("intro|-/a|L3.1[ ]/b|L3.1[ ]/c|L3.1[ ]/|-/|-") },
        { "a header joined to a list line keeps the header alone",
            [] {
                return TextBuilder()
                    .styled(QStringLiteral("Head\n"), headerStyle(1))
                    .styled(QStringLiteral("item\n"), listStyle(QMTextLineListStyleBullet))
                    .text(QStringLiteral("end"))
                    .build();
            },
            4,
            [](TypingHarness& h) {
                // Selects the newline at 4 between the header and the item, so the backspace joins
                // them. The joined line "Headitem" must have the header style over all of it, with
                // nothing left of the bullet.
                h.view.setSelectedRange(TextRange(4, 1));
                h.key(QStringLiteral("\b"));
            },
            QStringLiteral("Headitem|H1/end|-") },
        { "a typed character renumbers 1, 2, 5",
            [] {
                // The items start out as 1, 2 and 5. The character is typed in the first line, yet
                // the third has to become 3, so renumbering must reach beyond the edited line.
                return TextBuilder()
                    .styled(QStringLiteral("a\n"), listStyle(QMTextLineListStyleNumbered, 1))
                    .styled(QStringLiteral("b\n"), listStyle(QMTextLineListStyleNumbered, 2))
                    .styled(QStringLiteral("c\n"), listStyle(QMTextLineListStyleNumbered, 5))
                    .text(QStringLiteral("end"))
                    .build();
            },
            1, typingTestKeys(QStringLiteral("x")), QStringLiteral("ax|L2.1#1/b|L2.1#2/c|L2.1#3/end|-") },
        { "a character typed in the last item renumbers it from the list's first",
            [] {
                // The same numbers, but with the caret at 5, after the c of the last item. Its
                // correct number follows only from the items above, so the fixer has to go back to
                // the start of the list.
                return TextBuilder()
                    .styled(QStringLiteral("a\n"), listStyle(QMTextLineListStyleNumbered, 1))
                    .styled(QStringLiteral("b\n"), listStyle(QMTextLineListStyleNumbered, 2))
                    .styled(QStringLiteral("c\n"), listStyle(QMTextLineListStyleNumbered, 5))
                    .text(QStringLiteral("end"))
                    .build();
            },
            5, typingTestKeys(QStringLiteral("x")), QStringLiteral("a|L2.1#1/b|L2.1#2/cx|L2.1#3/end|-") },
        { "an item deleted in the middle: the items below count on",
            [] {
                return TextBuilder()
                    .styled(QStringLiteral("a\n"), listStyle(QMTextLineListStyleNumbered, 1))
                    .styled(QStringLiteral("b\n"), listStyle(QMTextLineListStyleNumbered, 2))
                    .styled(QStringLiteral("c\n"), listStyle(QMTextLineListStyleNumbered, 3))
                    .styled(QStringLiteral("d\n"), listStyle(QMTextLineListStyleNumbered, 4))
                    .text(QStringLiteral("end"))
                    .build();
            },
            2,
            [](TypingHarness& h) {
                // Characters 2 and 3 are "b\n", so a whole item goes and no line is joined. The
                // items c and d have to move from 3 and 4 to 2 and 3.
                h.view.setSelectedRange(TextRange(2, 2));
                h.key(QStringLiteral("\b"));
            },
            QStringLiteral("a|L2.1#1/c|L2.1#2/d|L2.1#3/end|-") },
    };
    for (const FixerTypingCase& c : cases) {
        SCOPED_TRACE(c.name);
        TypingHarness harness;
        harness.load(c.text(), c.caret);
        c.keys(harness);
        // Compared as standard strings so that a failure prints readable text.
        EXPECT_EQ(harness.describe().toStdString(), c.expected.toStdString());
        // Return splits a line in two, and both halves must not end up with the same identifier.
        EXPECT_TRUE(harness.lineIdentifiersAreDistinct()) << harness.lineIdentifiers().join(u' ').toStdString();
        EXPECT_TRUE(typingTestOneStylePerLine(harness.view.storage()));
    }
}

// A placeholder pasted between two letters gets its own line: a newline on
// each side, and the caret after the placeholder's trailing newline.
TEST(QMEditorContentFixerTyping, a_pasted_placeholder_gets_its_newlines)
{
    TypingHarness harness;
    // The caret stands between the letters, so the placeholder lands with text directly on both
    // sides and needs both newlines.
    harness.load(typingTestPlain(QStringLiteral("ab")), 1);
    const auto photo = editortest::makeContent(QStringLiteral("p"));
    const platform::AttributedString pasted = TextBuilder().placeholder(photo, false, false, true).build();
    // The delegate is asked first, as it would be for an edit by the user, and has to allow the
    // change. If it refuses, the test ends here, because the replacement would mean nothing.
    ASSERT_TRUE(harness.delegate.textViewShouldChangeTextInRange(harness.view, TextRange(1, 0), pasted.string()));
    // Only the placeholder is pasted. Its newlines come from the fixer, which the storage runs
    // within this call.
    harness.view.storage().replaceCharacters(TextRange(1, 0), pasted);
    harness.view.setSelectedRange(TextRange(2, 0));

    EXPECT_EQ(fixerrig::shown(harness.view.text()).toStdString(), "a\n@\nb");
    // The newlines join the placeholder's atomic unit.
    TextRange unit;
    // The '@' in the line above stands for the placeholder, now character 2 of 5. Its unit has to
    // run from 1 to 3, taking in both new newlines but neither letter.
    harness.view.storage().attribute(QMTextAttributes::atomicUnit(), 2, &unit, TextRange(0, 5));
    EXPECT_EQ(unit, TextRange(1, 3));
}

// Addresses typed word by word become links the moment they are complete,
// and stop being links when they are edited into something else.
TEST(QMEditorContentFixerTyping, typed_addresses_become_links)
{
    struct Case {
        const char* name;
        QString keys;
        QStringList expectedLinks;
    };
    // The full stop that ends a sentence and the closing parenthesis must not become part of the
    // link. The last case first types a complete address and then erases part of it, so the link
    // it had gained has to go again.
    const Case cases[] = {
        { "an address with www ending a sentence", QStringLiteral("see www.example.com/page. ok"),
            { QStringLiteral("www.example.com/page") } },
        { "an address with a scheme in parentheses", QStringLiteral("(https://example.com/x) "),
            { QStringLiteral("https://example.com/x") } },
        { "two addresses on two lines", QStringLiteral("ftp://host.org/a\nand http://b.io"),
            { QStringLiteral("ftp://host.org/a"), QStringLiteral("http://b.io") } },
        { "the editor's own moment links stay plain", QStringLiteral("quillmark-moment://ABC "), {} },
        { "a scheme without slashes stays plain", QStringLiteral("mailto:someone@example.com "), {} },
        { "an address edited away loses its link", QStringLiteral("www.example.com\b\b\b\b\b\b\b\b\b\b\b\b"), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypingHarness harness;
        // Each case starts empty, so every link found comes from the keys typed.
        harness.load(typingTestPlain(QString()), 0);
        harness.type(c.keys);
        QStringList links;
        const QMTextStorage& storage = harness.view.storage();
        // Automatic links have a key of their own, apart from linkURL. Runs without a value are
        // reported as well and are skipped below.
        storage.enumerateAttribute(QMTextAttributes::autoLinkURL(), TextRange(0, storage.length()),
            platform::EnumerationOptions::Forward, [&](const QVariant& value, TextRange run, bool&) {
                if (value.isValid())
                    links << storage.string().mid(run.location, run.length);
            });
        // Each run adds one entry, so an address whose link is broken into two pieces fails the
        // comparison even if every character of it is linked.
        EXPECT_EQ(links.join(u'|').toStdString(), c.expectedLinks.join(u'|').toStdString())
            << harness.view.text().toStdString();
    }
}
