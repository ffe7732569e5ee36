// The link text view: HTML in its own font with coloured, plain links, and empty text for textless
// HTML.
#include "QMXKit/EditorControls/QMXLinkTextView.h"

#include "platform/text/TextStorage.h"
#include "platform/text/TextValues.h"

#include <gtest/gtest.h>

// Feeds HTML to the view and reads the result back from its text storage, as a string and as
// attributes at character positions, so no window or painting is involved. Font and text colour
// are set before the HTML, the link colour is changed after it, which covers both a setting that
// waits for text and one that must reach text already shown. The second test replaces a shown text
// with HTML that holds no visible characters and expects an empty string.
TEST(QMXLinkTextView, shows_html_in_its_own_font_with_links_coloured_and_not_underlined)
{
    QMXLinkTextView view;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(11);
    view.setTextFontForHTML(font);
    view.setTextColor(QColor(0x22, 0x22, 0x22));
    EXPECT_EQ(view.linkColor(), QColor(0x06, 0x66, 0x85));
    view.setHTML(QStringLiteral("Read the <a href=\"https://example.com/guide\">guide</a> <b>first</b>."));
    const platform::TextStorage& text = *view.textStorage();
    ASSERT_EQ(text.string(), QStringLiteral("Read the guide first."));
    // "Read the " is nine characters long, so this is 9; position 0 lies outside the link and
    // stands for the plain text.
    const qsizetype link = text.string().indexOf(QLatin1String("guide"));
    EXPECT_EQ(
        text.attribute(platform::AttributeName::link, link).toUrl(), QUrl(QStringLiteral("https://example.com/guide")));
    EXPECT_EQ(text.attribute(platform::AttributeName::foregroundColor, link).value<QColor>(), QColor(0x06, 0x66, 0x85));
    EXPECT_EQ(text.attribute(platform::AttributeName::cursor, link).toInt(), int(Qt::PointingHandCursor));
    // An invalid variant also converts to 0, so this holds for an explicit "no underline" and for
    // an absent attribute.
    EXPECT_EQ(text.attribute(platform::AttributeName::underlineStyle, link).toInt(), 0);
    EXPECT_EQ(text.attribute(platform::AttributeName::foregroundColor, 0).value<QColor>(), QColor(0x22, 0x22, 0x22));
    EXPECT_EQ(text.attribute(platform::AttributeName::font, 0).value<QFont>().pointSizeF(), 11);
    EXPECT_FALSE(text.attribute(platform::AttributeName::link, 0).isValid());

    // Another link colour applies to the text shown.
    view.setLinkColor(Qt::red);
    EXPECT_EQ(
        view.textStorage()->attribute(platform::AttributeName::foregroundColor, link).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(view.isEditable());
}

TEST(QMXLinkTextView, html_that_gives_no_text_shows_an_empty_text)
{
    QMXLinkTextView view;
    view.setHTML(QStringLiteral("Something"));
    // Without this, a view that ignored its HTML altogether would pass the loop below.
    ASSERT_FALSE(view.textStorage()->string().isEmpty());
    for (const char* html : { "", "   ", "<p></p>" }) {
        view.setHTML(QString::fromLatin1(html));
        EXPECT_EQ(view.textStorage()->string(), QString()) << html;
    }
}
