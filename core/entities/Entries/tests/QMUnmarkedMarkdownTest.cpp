// Markdown without marks read without the renderer, checked against the
// renderer's road to plain text (editor text, a text storage and the
// rich-text exporter, as an entry's plain text goes).

#include "core/entities/Body/QMUnmarkedMarkdown.h"

#include "core/entities/Attachments/QMEditorRichTextExporter.h"
#include "core/entities/Body/QMMarkdownToEditorText.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"

#include "platform/text/AttributedString.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

// Plain prose can skip the renderer through a shortcut that returns either the text or nothing,
// and these tests hold it to the renderer's result. This helper is the reference: it turns
// markdown into editor text, puts that into a text storage and exports it as a plain string. One
// test requires ordinary prose to be accepted and to read the same, one requires bodies with marks
// to be refused, and one compares whatever is accepted among random mixtures.
QString throughTheRenderer(const QString& markdown)
{
    auto storage = std::make_shared<QMRichTextStorage>();
    // Only the characters are compared, so styling is turned off here and again in the exporter.
    storage->stylist()->setSkipStyling(true);
    const platform::AttributedString body = *QMMarkdownToEditorText::textStorageString(markdown, std::nullopt);
    storage->insert(body, 0);
    QMEditorRichTextExporter exporter(storage);
    exporter.stylist().setSkipStyling(true);
    exporter.setMomentContext(nullptr);
    exporter.setDefaultMapperUsesTextAttachmentForMoments(false);
    return exporter.exportText(QMEditorRichTextExporter::noOptions).string();
}

TEST(QMUnmarkedMarkdown, reads_plain_prose_as_the_renderer_does)
{
    // Several bodies come close to a mark without being one: a digit inside a line, a hyphen
    // between spaces, a colon followed by a space, a dot that ends a sentence. Their refused
    // counterparts are in the next test, such as "Notes: none" here against "note:here" there.
    const char* const bodies[] = {
        "Entry 7: a day of writing, walking and reading, with \"quotes\", commas, and a second line.\nThe end.",
        "One line",
        "Dinner in Lyon (with Anne) - lovely!\nWhat a day? Yes; it was.",
        "It's late.\nVery late.\nGood night",
        "Caf\u00e9 cr\u00e8me \u00e0 Paris\nStra\u00dfe",
        "\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440\n\u65e5\u8a18",
        "Notes: none",
        "Ends with a dot.",
    };
    for (const char* body : bodies) {
        const QString markdown = QString::fromUtf8(body);
        SCOPED_TRACE(body);
        const std::optional<QString> plain = QMPlainTextOfUnmarkedMarkdown(markdown);
        // Has to stop the test on a refusal, because the next line reads the optional's value.
        ASSERT_TRUE(plain);
        EXPECT_EQ(*plain, throughTheRenderer(markdown));
    }
}

TEST(QMUnmarkedMarkdown, leaves_every_mark_to_the_renderer)
{
    // Each differs from plain prose by one thing the renderer, the link
    // finder or the editor reads.
    const char* const bodies[] = {
        "",
        "# Title",
        "- item",
        "1. first",
        "> quoted",
        "    code",
        "a **bold** word",
        "a *word*",
        "snake_case",
        "a `code` span",
        "~~gone~~",
        "a [link](x)",
        "![](quillmark-moment://P1)",
        "a <b>tag</b>",
        "fish &amp; chips",
        "see www.example.com",
        "mail me@example.com",
        "go to example.com",
        "https://example.com",
        "note:here",
        "a\\*b",
        "two  spaces",
        "trailing space \nnext",
        "blank\n\nline",
        "ends with a break\n",
        "\nstarts with one",
        "Title\n===",
        "a | b",
        "x^2",
        "a ==mark==",
        "a ++ins++",
        "tab\there",
        "12 monkeys",
        "a\r\nb",
        "e.g. this",
        "a\u2028b",
        "\U0001F600 smile",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        // Any refusal is an empty optional, and the empty body is refused too. A refusal only
        // hands the text to the renderer, so the shortcut may be stricter than needed, but it must
        // not accept text that the renderer would change.
        EXPECT_FALSE(QMPlainTextOfUnmarkedMarkdown(QString::fromUtf8(body)));
    }
}

TEST(QMUnmarkedMarkdown, what_it_accepts_among_made_up_bodies_reads_as_through_the_renderer)
{
    // Bodies of words that look like addresses and marks, and the
    // characters around them; a fixed seed keeps the cases the same.
    const QStringList pieces = {
        QStringLiteral("walk"),
        QStringLiteral("A"),
        QStringLiteral("www"),
        QStringLiteral("http"),
        QStringLiteral("com"),
        QStringLiteral("youtube"),
        QStringLiteral("x"),
        QStringLiteral("9"),
        QStringLiteral("\u00e9t\u00e9"),
        QStringLiteral(" "),
        QStringLiteral(" "),
        QStringLiteral(" "),
        QStringLiteral("\n"),
        QStringLiteral("."),
        QStringLiteral(":"),
        QStringLiteral(","),
        QStringLiteral("-"),
        QStringLiteral("!"),
        QStringLiteral("?"),
        QStringLiteral("'"),
        QStringLiteral("\""),
        QStringLiteral("("),
        QStringLiteral(")"),
        QStringLiteral(";"),
        QStringLiteral("*"),
        QStringLiteral("_"),
        QStringLiteral("#"),
        QStringLiteral("/"),
        QStringLiteral("@"),
        QStringLiteral("["),
    };
    QRandomGenerator random(6801);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        // The fixed first word keeps marks off the very start; they still reach the start of a
        // line after a newline piece.
        QString markdown = QStringLiteral("Day");
        // bounded(12) yields 0 to 11, so a body gets 1 to 12 pieces after "Day".
        const int count = 1 + int(random.bounded(12));
        // The space is listed three times among the 30 pieces, so about one draw in ten separates
        // words.
        for (int i = 0; i < count; ++i)
            markdown += pieces.at(int(random.bounded(qsizetype(pieces.size()))));
        const std::optional<QString> plain = QMPlainTextOfUnmarkedMarkdown(markdown);
        if (!plain)
            continue;
        ++accepted;
        // Stops at the first difference and prints the body that caused it.
        ASSERT_EQ(*plain, throughTheRenderer(markdown)) << markdown.toStdString();
    }
    // Enough of them to mean something.
    EXPECT_GT(accepted, 300);
}

} // namespace
