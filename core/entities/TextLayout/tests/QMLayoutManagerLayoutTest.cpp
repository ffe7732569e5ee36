// The editor layout manager over real text layout: the placeholder's box
// comes from its embedded-content attachment and the view lies over it.

#include "core/entities/TextLayout/QMLayoutManager.h"

#include "core/entities/Editor/Storage/QMTextStorage.h"
#include "core/entities/Editor/tests/QMEditorTextFixture.h"
#include "core/entities/Editor/Embedded/QMEmbeddedContentTextAttachment.h"
#include "core/entities/TextLayout/tests/QMLayoutTestSupport.h"

#include "platform/text/tests/FontProcess.h"

#include <gtest/gtest.h>

using platform::TextContainer;
using platform::TextRange;

// Real text layout drives the view's geometry here, first on attaching, then after a style change
// and after typing above. The first box is the 600 x 200 style plus the default embedded margin of
// 10 above and below, so 600 x 220. The view starts at x 30 + 12 = 42, the left content margin
// plus the text margin, and 20 + 10 = 30 below the top of its line fragment: the top content
// margin plus the embedded margin.
TEST(QMLayoutManagerLayout, the_view_lies_over_the_box_its_attachment_reserves)
{
    // The U+FFFC is character 11: ten characters of text come first, then the placeholder's
    // leading line feed. Typing "Title" and a line feed moves it by six, hence box + 6 below. A
    // style width of -1 becomes the container's 624 points, and the height of 80 becomes 100 with
    // the margins. The storage was given the layout manager's address and is destroyed after it,
    // being declared first, so the manager is detached at the end of the block.
    EXPECT_WITH_FONTS({
        auto content = editortest::makeContent(QStringLiteral("photo"));
        content->setStyle(std::make_shared<QMTextEmbeddedContentStyle>(QSizeF(600, 200), QMEdgeInsets {}));
        platform::MutableAttributedString text(
            QStringLiteral("First line"), { { platform::AttributeName::font, texttest::dejaVuSans(18) } });
        text.append(editortest::TextBuilder().placeholder(content).build());
        text.append(platform::AttributedString(
            QStringLiteral("after"), { { platform::AttributeName::font, texttest::dejaVuSans(18) } }));
        const qsizetype box = 11; // the U+FFFC
        text.addAttribute(platform::AttributeName::attachment,
            platform::attributeValue(QMEmbeddedContentTextAttachment::create()), TextRange(box, 1));

        QMTextStorage storage(text);
        QMLayoutManager layoutManager;
        auto container = std::make_shared<TextContainer>(QSizeF(624, TextContainer::LargestSize));
        container->setLineFragmentPadding(0);
        layoutManager.addTextContainer(container);
        layouttest::Factory factory;
        layoutManager.setHandlerForMomentType(factory.function());
        layoutManager.setTextMargin(12);
        layoutManager.setContentMargins({ 20, 30, 0, 0 });
        storage.addLayoutManager(&layoutManager);

        EXPECT_EQ(layoutManager.attachmentSizeForGlyphAtIndex(box), QSizeF(600, 220));
        const QRectF line = layoutManager.lineFragmentRectForGlyphAtIndex(box);
        EXPECT_GT(line.y(), 0);
        EXPECT_GE(line.height(), 220);
        ASSERT_EQ(factory.made.size(), 1u);
        EXPECT_EQ(factory.made.front()->frame(), QRectF(42, line.y() + 30, 600, 200));

        // A full-width style: the box takes the container's width.
        factory.made.front()->wantedStyle
            = [](QMMutableTextEmbeddedContentStyle& style) { style.setSize(QSizeF(-1, 80)); };
        factory.made.front()->styleNeeded = true;
        layoutManager.queueMomentHandlerUpdates();
        EXPECT_EQ(layoutManager.attachmentSizeForGlyphAtIndex(box), QSizeF(624, 100));
        EXPECT_EQ(factory.made.front()->frame(), QRectF(42, line.y() + 30, 624, 80));

        // Text typed above moves the view with its line.
        storage.replaceCharacters(TextRange(0, 0), QStringLiteral("Title\n"));
        const QRectF moved = layoutManager.lineFragmentRectForGlyphAtIndex(box + 6);
        EXPECT_GT(moved.y(), line.y());
        EXPECT_EQ(factory.made.front()->frame().y(), moved.y() + 30);
        storage.removeLayoutManager(&layoutManager);
    });
}

// An empty text has no character to report, so the range is empty and the rectangle is the extra
// line fragment: as wide as the container, 300 points, and as tall as a line of the default font.
TEST(QMLayoutManagerLayout, no_character_at_a_point_gives_the_extra_line_fragment)
{
    // The expected height comes from the default font's metrics, so this test needs fonts although
    // it lays out no text.
    EXPECT_WITH_FONTS({
        QMTextStorage storage((platform::AttributedString()));
        QMLayoutManager layoutManager;
        auto container = std::make_shared<TextContainer>(QSizeF(300, TextContainer::LargestSize));
        layoutManager.addTextContainer(container);
        storage.addLayoutManager(&layoutManager);
        const auto line = layoutManager.lineRectAndRange(QPointF(10, 10));
        EXPECT_EQ(line.lineCharRage, TextRange(0, 0));
        EXPECT_EQ(line.lineRect,
            QRectF(0, 0, 300, layoutManager.defaultLineHeightForFont(platform::LayoutManager::defaultFont())));
        EXPECT_EQ(layoutManager.lineRect(QPointF(10, 10)), line.lineRect);
        storage.removeLayoutManager(&layoutManager);
    });
}
