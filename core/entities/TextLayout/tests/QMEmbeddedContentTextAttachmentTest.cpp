// Embedded content attachments: their box with margins, default boxes, cells only on the main
// thread, and pasted text.
#include "core/entities/Editor/Embedded/QMEmbeddedContentTextAttachment.h"

#include "core/entities/Editor/Storage/QMTextStorage.h"
#include "core/entities/Editor/tests/QMEditorTextFixture.h"
#include "core/entities/TextLayout/QMLayoutManager.h"

#include "platform/text/AttributedStringArchiving.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using platform::TextContainer;
using platform::TextRange;

namespace {

// "ab" and a placeholder whose U+FFFC (index 3) carries `content` and an
// embedded-content attachment.
platform::MutableAttributedString attachmentTestText(const std::shared_ptr<QMTextEmbeddedContent>& content)
{
    platform::MutableAttributedString text = editortest::TextBuilder().text(QStringLiteral("ab")).build();
    if (content) {
        text = editortest::TextBuilder().text(QStringLiteral("ab")).placeholder(content).build();
    } else {
        text.append(QString(u'\n') + platform::AttachmentCharacter + u'\n');
    }
    text.addAttribute(platform::AttributeName::attachment,
        platform::attributeValue(QMEmbeddedContentTextAttachment::create()), TextRange(3, 1));
    return text;
}

std::shared_ptr<QMTextEmbeddedContent> styledContent(QSizeF size)
{
    auto content = editortest::makeContent(QStringLiteral("photo"));
    content->setStyle(std::make_shared<QMTextEmbeddedContentStyle>(size, QMEdgeInsets { 5, 6, 7, 8 }));
    return content;
}

} // namespace

TEST(QMEmbeddedContentTextAttachment, the_box_is_the_style_size_plus_the_layout_managers_margin)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::shared_ptr<QMTextEmbeddedContent> content;
        QMEdgeInsets margin;
        double containerWidth;
        QRectF expected;
    };
    const std::vector<Case> cases = {
        { "style size and margins", styledContent(QSizeF(300, 200)), { 1, 2, 3, 4 }, 800, QRectF(0, 0, 306, 204) },
        { "negative width: the container's", styledContent(QSizeF(-1, 50)), { 0, 0, 0, 0 }, 500,
            QRectF(0, 0, 500, 50) },
        { "NaN width: the container's", styledContent(QSizeF(nan, 70)), { 0, 0, 0, 0 }, 480, QRectF(0, 0, 480, 70) },
        { "content without style", editortest::makeContent(QStringLiteral("bare")), { 1, 2, 3, 4 }, 800,
            QRectF(0, 0, 6, 14) },
        { "no content", nullptr, { 1, 2, 3, 4 }, 800, QRectF(0, 0, 6, 14) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::TextStorage storage(attachmentTestText(c.content));
        QMLayoutManager layoutManager;
        layoutManager.setEmbeddedContentMargin(c.margin);
        auto container = std::make_shared<TextContainer>(QSizeF(c.containerWidth, 1000));
        layoutManager.addTextContainer(container);
        storage.addLayoutManager(&layoutManager);
        const auto attachment = platform::attributeObject<QMEmbeddedContentTextAttachment>(
            storage.attribute(platform::AttributeName::attachment, 3));
        ASSERT_TRUE(attachment);
        EXPECT_EQ(attachment->attachmentBounds(container.get(), QRectF(0, 40, 123, 9), QPointF(7, 8), 3), c.expected);
        // The cell answers the same.
        ASSERT_NE(attachment->attachmentCell(), nullptr);
        EXPECT_EQ(attachment->attachmentCell()->cellFrame(container.get(), QRectF(), QPointF(), 3), c.expected);
    }
}

TEST(QMEmbeddedContentTextAttachment, without_container_or_editor_layout_manager_it_has_a_default_box)
{
    platform::TextStorage storage(attachmentTestText(styledContent(QSizeF(300, 200))));
    const auto attachment = platform::attributeObject<QMEmbeddedContentTextAttachment>(
        storage.attribute(platform::AttributeName::attachment, 3));
    ASSERT_TRUE(attachment);
    EXPECT_EQ(attachment->attachmentBounds(nullptr, QRectF(0, 0, 100, 20), QPointF(), 3), QRectF());

    platform::LayoutManager plain; // not an editor layout manager: its content is not looked at
    auto container = std::make_shared<TextContainer>(QSizeF(800, 1000));
    plain.addTextContainer(container);
    storage.addLayoutManager(&plain);
    EXPECT_EQ(attachment->attachmentBounds(container.get(), QRectF(), QPointF(), 3), QRectF(0, 0, 0, 10));
    EXPECT_TRUE(attachment->image(QRectF(0, 0, 10, 10), container.get(), 3).isNull());
}

TEST(QMEmbeddedContentTextAttachment, a_cell_exists_only_for_attachments_made_on_the_main_thread)
{
    const auto onMain = QMEmbeddedContentTextAttachment::create();
    EXPECT_TRUE(onMain->initedOnMainThread());
    ASSERT_NE(onMain->attachmentCell(), nullptr);
    EXPECT_EQ(onMain->attachmentCell()->attachment(), onMain.get());

    std::shared_ptr<QMEmbeddedContentTextAttachment> offMain;
    std::thread([&] { offMain = QMEmbeddedContentTextAttachment::create(); }).join();
    EXPECT_FALSE(offMain->initedOnMainThread());
    EXPECT_EQ(offMain->attachmentCell(), nullptr);
    offMain->setAttachmentCell(std::make_unique<QMTextAttachmentCell>());
    EXPECT_EQ(offMain->attachmentCell(), nullptr);

    // A cell without attachment reports the zero rect.
    QMTextAttachmentCell lone;
    TextContainer container(QSizeF(100, 100));
    EXPECT_EQ(lone.cellFrame(&container, QRectF(0, 0, 100, 20), QPointF(), 0), QRectF());
}

TEST(QMEmbeddedContentTextAttachment, pasted_text_never_decodes_one)
{
    const platform::MutableAttributedString text = attachmentTestText(styledContent(QSizeF(300, 200)));
    const QMResult<QByteArray> archived = platform::archivedData(text);
    ASSERT_TRUE(archived.ok());
    EXPECT_FALSE(QMTextStorage::secureCodingClasses().contains(QStringLiteral("QMEmbeddedContentTextAttachment")));
    const auto decoded = platform::unarchivedAttributedString(*archived, QMTextStorage::secureCodingClasses());
    if (decoded.ok()) {
        EXPECT_FALSE(decoded->attribute(platform::AttributeName::attachment, 3).isValid());
    }
    // Two attachments carry nothing and so are equal.
    EXPECT_TRUE(QMEmbeddedContentTextAttachment::create()->isEqual(*QMEmbeddedContentTextAttachment::create()));
}
