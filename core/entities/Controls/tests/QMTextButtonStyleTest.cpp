// Text button styles: equality ignores only the handler, and type identifiers differ by source
// place and image presence.
#include "core/entities/Editor/Styles/QMTextButtonStyle.h"

#include "core/entities/TextLayout/QMRichTextControl.h"

#include <gtest/gtest.h>

namespace {

// The least control a handler can be called with.
class ButtonStyleTestControl : public QMRichTextControl {
public:
    std::shared_ptr<const QMTextLineStyle> lineStyle() const override { return nullptr; }
    void setLineStyle(std::shared_ptr<const QMTextLineStyle>) override { }
    QMRichTextControlType type() const override { return QMRichTextControlType::codeBlock; }
    void setType(QMRichTextControlType) override { }
    bool isEnabled() const override { return true; }
    void setEnabled(bool) override { }
    QSizeF requestedPadding() const override { return {}; }
    QMRichTextStorage* textStorage() const override { return nullptr; }
    void setTextStorage(QMRichTextStorage*) override { }
    std::shared_ptr<platform::TextContainer> textContainer() const override { return nullptr; }
    void setTextContainer(std::shared_ptr<platform::TextContainer>) override { }
    QRectF frame() const override { return {}; }
    void setFrame(const QRectF&) override { }
    bool isCurrentlyAttachedToContainer() const override { return false; }
    void addToContainerView() override { }
    void removeFromSuperview() override { }
};

} // namespace

TEST(QMTextButtonStyle, equality_ignores_the_handler_only)
{
    // Both styles share this one image object, so the equality check below does not show how two
    // separate images with the same pixels compare.
    const auto image = std::make_shared<const QImage>(4, 4, QImage::Format_ARGB32);
    const QString type
        = QMTextButtonStyle::makeTypeIdentifier(QStringLiteral("/src/Fixer.cpp"), QStringLiteral("place()"), 12);
    // The identifier joins a fixed prefix, the file, the function and the line, with a dot between
    // the last three.
    EXPECT_EQ(type, QStringLiteral("QMTextButtonStyleType-/src/Fixer.cpp.place().12"));

    int clicks = 0;
    QMRichTextControl* clicked = nullptr;
    // The handler captures locals by reference, which works because the style and the locals share
    // the scope of this test.
    const QMTextButtonStyle a(true, image, nullptr, type, [&](QMRichTextControl& control) {
        ++clicks;
        clicked = &control;
    });
    // Same arguments as the first style except for the handler, which is absent here, so a
    // difference in the handler is the one thing that equality and hash must overlook.
    const QMTextButtonStyle b(true, image, nullptr, type, nullptr);
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_EQ(a.hash(), b.hash());
    ButtonStyleTestControl control;
    a.handler()(control);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(clicked, &control);

    struct Case {
        const char* name;
        QMTextButtonStyle other;
    };
    // Each row changes one argument of the first style and leaves the handler out, so a failure
    // names the property that equality missed. The unselected image goes from absent to present,
    // the selected one the other way.
    const Case cases[] = {
        { "selection", QMTextButtonStyle(false, image, nullptr, type, nullptr) },
        { "selected image", QMTextButtonStyle(true, nullptr, nullptr, type, nullptr) },
        { "unselected image", QMTextButtonStyle(true, image, image, type, nullptr) },
        { "type", QMTextButtonStyle(true, image, nullptr, type + QLatin1Char('x'), nullptr) },
    };
    for (const Case& c : cases)
        EXPECT_FALSE(a.isEqual(&c.other)) << c.name;
    // Comparing with null must answer false and not dereference the pointer.
    EXPECT_FALSE(a.isEqual(nullptr));
}

TEST(QMTextButtonStyle, type_identifiers_differ_by_source_place_and_images_count_by_presence)
{
    const QString here = QMTextButtonStyle::makeTypeIdentifier(QStringLiteral("/src/A.cpp"), QStringLiteral("f()"), 7);
    EXPECT_EQ(here, QMTextButtonStyle::makeTypeIdentifier(QStringLiteral("/src/A.cpp"), QStringLiteral("f()"), 7));
    // One line further down in the same function is already another type; the check before it
    // shows that the same place gives the same identifier again.
    EXPECT_NE(here, QMTextButtonStyle::makeTypeIdentifier(QStringLiteral("/src/A.cpp"), QStringLiteral("f()"), 8));
    const auto image = std::make_shared<const QImage>(2, 2, QImage::Format_ARGB32);
    const QMTextButtonStyle with(false, image, nullptr, here, nullptr);
    const QMTextButtonStyle without(false, nullptr, nullptr, here, nullptr);
    // Tested in both directions, since a comparison that looked at the image of one side only
    // could pass one of them.
    EXPECT_FALSE(with.isEqual(&without));
    EXPECT_FALSE(without.isEqual(&with));
    // Stricter than a hash has to be, as unequal values may collide; it shows that the presence of
    // an image feeds the hash.
    EXPECT_NE(with.hash(), without.hash());
}
