// A string dressed in a font and a colour: one run over the whole text that
// holds the two attributes and no others.

#include "core/foundation/Text/QMStringTransforms.h"

#include "platform/text/AttributedString.h"
#include "platform/text/TextValues.h"

#include <QColor>
#include <QFont>

#include <gtest/gtest.h>

TEST(QMStringAttributes, the_whole_text_carries_exactly_the_font_and_the_colour)
{
    QFont font(QStringLiteral("DejaVu Serif"), 17);
    font.setItalic(true);
    const QColor color(12, 34, 56, 200);
    // A surrogate pair and a combining mark: the run covers UTF-16 units.
    for (const QString& text :
        { QStringLiteral("Title"), QStringLiteral("a\U0001F600e\u0301 b"), QStringLiteral(" ") }) {
        const platform::AttributedString attributed = attributedStringWithFont(text, font, color);
        EXPECT_EQ(attributed.string(), text);
        ASSERT_EQ(attributed.runs().size(), 1u) << text.toStdString();
        const platform::AttributedString::Run& run = attributed.runs().front();
        EXPECT_EQ(run.range, platform::TextRange(0, text.size())) << text.toStdString();
        EXPECT_EQ(run.attributes.keys(),
            (QStringList { platform::AttributeName::font, platform::AttributeName::foregroundColor }))
            << text.toStdString();
        EXPECT_EQ(run.attributes.value(platform::AttributeName::font).value<QFont>(), font);
        EXPECT_EQ(run.attributes.value(platform::AttributeName::foregroundColor).value<QColor>(), color);
        // The last unit too: nothing is left without the attributes.
        EXPECT_EQ(
            attributed.attribute(platform::AttributeName::foregroundColor, text.size() - 1).value<QColor>(), color);
    }
}

TEST(QMStringAttributes, an_empty_text_gives_an_empty_attributed_string)
{
    const platform::AttributedString attributed = attributedStringWithFont(QString(), QFont(), QColor(Qt::red));
    EXPECT_EQ(attributed.length(), 0);
    EXPECT_TRUE(attributed.runs().empty());
}
