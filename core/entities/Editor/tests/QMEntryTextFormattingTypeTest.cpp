// Formatting commands parse from their string forms, round-trip, and tell block styles.
#include "core/entities/Editor/Editing/QMEntryTextFormattingType.h"

#include <gtest/gtest.h>

using Kind = QMEntryTextFormattingType::Kind;
using FormattingType = QMEntryTextFormattingType;

namespace {

struct ParseCase {
    const char* string;
    // Compared by value, including the header level or list style that belongs to the kind.
    FormattingType expected;
};

TEST(QMEntryTextFormattingTypeTest, parsesStringForms)
{
    // The string is split at each "-": the first piece picks the kind and the second is the
    // number. So "header--1" has an empty second piece and gives level 0, not -1 or 1. A number
    // that cannot be read counts as 0, while a list number without a named style, such as 7, is
    // kept as it is. Kinds that take no number ignore it, and unknown names become none.
    const ParseCase cases[] = {
        { "none", FormattingType::plain(Kind::none) },
        { "header-3", FormattingType::header(3) },
        { "header", FormattingType::header(0) }, // no number
        { "header-", FormattingType::header(0) }, // empty number
        { "header-x", FormattingType::header(0) }, // not a number
        { "header-2-extra", FormattingType::header(2) }, // later pieces ignored
        { "header-+4", FormattingType::header(4) },
        { "header--1", FormattingType::header(0) }, // the second piece is empty
        { "header-99999999999999999999", FormattingType::header(0) }, // out of range
        { "list-2", FormattingType::list(QMTextLineListStyleNumbered) },
        { "list-7", FormattingType::list(static_cast<QMTextLineListStyle>(7)) },
        { "list", FormattingType::list(QMTextLineListStyleNone) },
        { "bold", FormattingType::plain(Kind::bold) },
        { "Bold", FormattingType::plain(Kind::none) }, // case-sensitive
        { "", FormattingType::plain(Kind::none) },
        { "quote-5", FormattingType::plain(Kind::quote) },
        { "insertTab", FormattingType::plain(Kind::insertTab) },
        { "strikethrough", FormattingType::plain(Kind::strikethrough) },
        { "undo", FormattingType::plain(Kind::undo) },
        { "nonsense", FormattingType::plain(Kind::none) },
    };
    for (const ParseCase& c : cases) {
        const FormattingType parsed(QString::fromLatin1(c.string));
        // The message shows the string form of what was parsed, which makes a wrong kind or level
        // visible.
        EXPECT_EQ(parsed, c.expected) << c.string << " -> " << parsed.stringValue().toStdString();
    }
    // The level and list style arguments never change the result.
    EXPECT_EQ(FormattingType(QStringLiteral("bold"), 3, QMTextLineListStyleChecked), FormattingType::plain(Kind::bold));
    // The number in the string wins over the level argument: 2 is kept and 5 is ignored.
    EXPECT_EQ(FormattingType(QStringLiteral("header-2"), 5, QMTextLineListStyleBullet), FormattingType::header(2));
}

TEST(QMEntryTextFormattingTypeTest, stringFormsRoundTripAndTellBlockStyles)
{
    struct Case {
        FormattingType type;
        const char* string;
        // Block styles here are headers, lists, quotes and code blocks. A horizontal rule and the
        // tab commands are not among them.
        bool isBlock;
    };
    // Level 0 is written out as "header-0", so the shorter "header" parses to the same value but
    // is not what stringValue gives back. The unnamed list style 7 must survive the trip too.
    const Case cases[] = {
        { FormattingType::header(0), "header-0", true },
        { FormattingType::header(3), "header-3", true },
        { FormattingType::list(QMTextLineListStyleNumbered), "list-2", true },
        { FormattingType::list(static_cast<QMTextLineListStyle>(7)), "list-7", true },
        { FormattingType::plain(Kind::none), "none", false },
        { FormattingType::plain(Kind::italic), "italic", false },
        { FormattingType::plain(Kind::bold), "bold", false },
        { FormattingType::plain(Kind::highlighted), "highlighted", false },
        { FormattingType::plain(Kind::quote), "quote", true },
        { FormattingType::plain(Kind::insertTab), "insertTab", false },
        { FormattingType::plain(Kind::removeTab), "removeTab", false },
        { FormattingType::plain(Kind::codeBlock), "codeBlock", true },
        { FormattingType::plain(Kind::inlineCode), "inlineCode", false },
        { FormattingType::plain(Kind::link), "link", false },
        { FormattingType::plain(Kind::horizontalRule), "horizontalRule", false },
        { FormattingType::plain(Kind::undo), "undo", false },
        { FormattingType::plain(Kind::strikethrough), "strikethrough", false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.type.stringValue(), QString::fromLatin1(c.string));
        EXPECT_EQ(c.type.isBlockStyle(), c.isBlock) << c.string;
        // Parsing the written form must give an equal value, so a kind added to the writer but not
        // to the parser fails here.
        EXPECT_EQ(FormattingType(c.type.stringValue()), c.type) << c.string;
    }
    EXPECT_EQ(FormattingType::header(3).headerLevel(), 3);
    EXPECT_EQ(FormattingType::list(QMTextLineListStyleChecked).listStyle(), QMTextLineListStyleChecked);
    // A kind without a level reports 0, the same number as header(0), so the level alone does not
    // tell whether a command is a header.
    EXPECT_EQ(FormattingType::plain(Kind::bold).headerLevel(), 0);
    // Equality has to take the level into account; otherwise the comparisons in the tables above
    // would pass with a wrong header level.
    EXPECT_NE(FormattingType::header(2), FormattingType::header(3));
}

} // namespace
