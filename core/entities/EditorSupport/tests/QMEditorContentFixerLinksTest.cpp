// Web addresses marked by the content fixer: exactly what the shared
// expression finds on the edited lines, nothing inside code blocks.

#include "QMEditorFixerRig.h"

#include "core/entities/Editor/tests/QMEditorTextFixture.h"

#include "platform/text/RegularExpression.h"

#include <gtest/gtest.h>

using editortest::TextBuilder;
using fixerrig::FixerRig;
using platform::AttributedString;
using platform::TextRange;

namespace {

std::string linksTestMarked(const FixerRig& rig)
{
    return rig.markedTexts(QMTextAttributes::autoLinkURL()).join(u'|').toStdString();
}

} // namespace

TEST(QMEditorContentFixerLinks, addresses_are_found_as_the_expression_reads_them)
{
    struct Case {
        const char* line;
        const char* expected;
    };
    const Case cases[] = {
        { "see www.example.com/page.", "www.example.com/page" },
        { "(https://example.com/a) and more", "https://example.com/a" },
        { "WWW.EXAMPLE.ORG/X and HTTPS://CASE.IO", "WWW.EXAMPLE.ORG/X|HTTPS://CASE.IO" },
        { "ab://x.y is a scheme of two", "ab://x.y" },
        { "a://x.y has a scheme of one", "" },
        { "note:thing has no slashes", "" },
        { "quillmark-moment://ABC stays the editor's own", "" },
        { "wordwww.example.com needs a boundary", "" },
        { "say \"http://q.io/p\" quoted", "http://q.io/p" },
        { "ends in a slash http://a.io/b/", "http://a.io/b/" },
        { "file:///tmp/x three slashes", "file:///tmp/x" },
        { "Www.Mixed.Case/path in mixed case", "Www.Mixed.Case/path" },
        { "hTTp://Mixed.io/A", "hTTp://Mixed.io/A" },
        { "http:/one-slash.io and www,comma.io", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FixerRig rig(AttributedString(QString::fromUtf8(c.line)));
        rig.fixer().setPreventInsertingOrRemovingCharacters(true);
        rig.fix(TextRange(0, 1));
        EXPECT_EQ(linksTestMarked(rig), c.expected);
    }
    // One shared expression, compiled once, with the options the pattern needs.
    EXPECT_EQ(&QMEditorContentFixerSteps::urlDetectionRegex(), &QMEditorContentFixerSteps::urlDetectionRegex());
    EXPECT_EQ(QMEditorContentFixerSteps::urlDetectionRegex().options(),
        platform::RegularExpression::CaseInsensitive | platform::RegularExpression::UseUnixLineSeparators);
}

// The quick test that lets most lines skip the expression never skips a line
// the expression would mark.
TEST(QMEditorContentFixerLinks, only_lines_the_expression_cannot_match_skip_it)
{
    struct Case {
        const char* line;
        bool mayHold;
    };
    const Case cases[] = {
        { "plain words of a diary", false }, { "http:/x.io and w.w.w.io", false }, { "www", false },
        { "ww.w.example", false }, { "see www.example.com/page.", true }, { "WWW.EXAMPLE.ORG", true },
        { "wWw.a.io", true }, { "ab://x.y", true }, { "FILE:///tmp/x", true },
        { "a://x.y has a scheme of one", true }, // may hold; the expression then says no
    };
    const platform::RegularExpression& expression = QMEditorContentFixerSteps::urlDetectionRegex();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const QString line = QString::fromUtf8(c.line);
        EXPECT_EQ(QMEditorContentFixerSteps::mayHoldAddress(line), c.mayHold);
        if (!c.mayHold) {
            EXPECT_EQ(expression.numberOfMatches(line, 0, TextRange(0, line.size())), 0);
        }
    }
    // A skipped line still loses a stale mark, and the address typed into it
    // later is marked.
    auto text = TextBuilder().text("no address here").build();
    text.addAttribute(QMTextAttributes::autoLinkURL(), true, TextRange(3, 7));
    FixerRig rig(text);
    rig.fixer().setPreventInsertingOrRemovingCharacters(true);
    rig.fix(TextRange(0, 1));
    EXPECT_EQ(linksTestMarked(rig), "");
    rig.mutator.replaceContentInRange(TextRange(3, 7), AttributedString(QStringLiteral("WWW.x.io")), QString());
    EXPECT_EQ(linksTestMarked(rig), "WWW.x.io");
}

TEST(QMEditorContentFixerLinks, marks_follow_the_text_of_the_edited_lines)
{
    const QString key = QMTextAttributes::autoLinkURL();
    // An address in a code block is not marked, and a mark already on it goes.
    {
        auto text = TextBuilder().styled("http://code.io/x\n", editortest::codeStyle()).text("after").build();
        text.addAttribute(key, true, TextRange(0, 16));
        FixerRig rig(text);
        rig.fixer().setPreventInsertingOrRemovingCharacters(true);
        rig.fix(TextRange(2, 1));
        EXPECT_EQ(linksTestMarked(rig), "");
    }
    // One character edited inside a marked address: the old run loses the
    // mark, the new address carries it.
    {
        auto text = TextBuilder().text("go http://ab.io now").build();
        text.addAttribute(key, true, TextRange(3, 12));
        FixerRig rig(text);
        rig.fixer().setPreventInsertingOrRemovingCharacters(true);
        rig.mutator.replaceContentInRange(TextRange(12, 0), AttributedString(QStringLiteral("c")), QString());
        EXPECT_EQ(linksTestMarked(rig), "http://abc.io");
        EXPECT_EQ(rig.marks(key).toStdString(),
            "000"
            "1111111111111"
            "0000");
    }
    // A mark on text that is no address goes; lines outside the edit keep theirs.
    {
        auto text = TextBuilder().text("plain words\nold mark").build();
        text.addAttribute(key, true, TextRange(0, 5));
        text.addAttribute(key, true, TextRange(12, 3));
        FixerRig rig(text);
        rig.fixer().setPreventInsertingOrRemovingCharacters(true);
        rig.fix(TextRange(1, 1));
        EXPECT_EQ(rig.markedTexts(key).join(u'|').toStdString(), "old");
    }
    // Deleting the end of an address at the end of the text re-reads the last line.
    {
        auto text = TextBuilder().text("www.a.io").build();
        text.addAttribute(key, true, TextRange(0, 8));
        FixerRig rig(text);
        rig.fixer().setPreventInsertingOrRemovingCharacters(true);
        rig.mutator.replaceContentInRange(TextRange(3, 5), AttributedString(), QString());
        EXPECT_EQ(rig.text(), QStringLiteral("www"));
        EXPECT_EQ(linksTestMarked(rig), "");
    }
}
