// Stylist line layout: indentation, right-to-left tail indents, no base style, header spacing and
// the automatic header rule.
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"
#include "core/entities/Editor/tests/QMEditorTextFixture.h"
#include "core/model/Model/QMAppPlatform.h"

#include <gtest/gtest.h>

using platform::MutableAttributedString;
using platform::ParagraphStyle;
using platform::TextRange;
namespace Name = platform::AttributeName;

namespace {

// Puts line styles on short texts, runs the stylist over them and compares the indents and spacing
// found in the resulting paragraph styles. The expected numbers are sums of a base indent, a share
// per level and extras for code or level-6 headers, scaled by the font size. The interface here
// reports a right-to-left layout, which changes how the tail indent is worked out. Two tests alter
// process-wide state, the shared platform object or the automatic header switch, and hold a guard
// that resets both on exit. The last test calls the header validator directly, without a styling
// pass.
struct RightToLeftInterface : QMAppPlatformSupport {
    bool canOpenURL(const QUrl&) const override { return false; }
    void openURL(const QUrl&) override { }
    QObject* sharedApplication() const override { return nullptr; }
    bool isActive() const override { return true; }
    bool isBackgrounded() const override { return false; }
    bool isUserInterfaceRTL() const override { return true; }
    QString appStateDescription() const override { return {}; }
};

// Restores the process-wide switches a test changes.
struct StylistSwitchesGuard {
    // Runs on each way out of a test, including an early return from a failed ASSERT, so later
    // tests in the same process don't inherit the change. It writes fixed values and does not
    // remember what was set before.
    ~StylistSwitchesGuard()
    {
        QMTextStylist::setAutoHeaderEnabledByDefault(true);
        QMAppPlatform::setShared(nullptr);
    }
};

// The factory takes no scalable offset, so the style is built first and the offset is set on a
// mutable copy, which is what the caller gets.
std::shared_ptr<QMTextLineStyle> layoutLineStyle(
    qint64 indent, double offset, bool code, qint64 header, QMTextLineListStyle list = QMTextLineListStyleNone)
{
    auto style = QMTextLineStyle::createWithHeaderLevel(
        header, list, 0, false, false, code, indent, QMTextLineStyle::generateIdentifier());
    auto mutableStyle = style->mutableCopy();
    mutableStyle->setScalableOffset(offset);
    return mutableStyle;
}

ParagraphStyle paragraphAt(const MutableAttributedString& text, qsizetype index)
{
    // A missing attribute turns into a default-constructed ParagraphStyle here. A test that must
    // tell "absent" from "default" has to check isValid() on the attribute itself.
    return text.attribute(Name::paragraphStyle, index).value<ParagraphStyle>();
}

// A stylist at `size` points whose base paragraph style indents the first
// line by 3 and the others by 5.
QMTextStylist indentingStylist(double size)
{
    QMTextStylist stylist;
    QFont font;
    font.setPointSizeF(size);
    stylist.setBaseFont(font);
    ParagraphStyle base;
    base.firstLineHeadIndent = 3;
    base.headIndent = 5;
    stylist.setBaseParagraphStyle(base);
    return stylist;
}

} // namespace

// Leading extras go on both the first-line indent (base 3) and the head indent (base 5), so the
// two stay 2 apart in each case. The tail is the negated base head indent, plus the padding of
// code or a level-6 header, once such an extra applies.
TEST(QMTextStylistLineLayout, indentationFromLineStyles)
{
    struct Case {
        const char* name;
        double size;
        std::shared_ptr<QMTextLineStyle> style;
        double firstLine, head, tail;
    };
    // The checked case traced: 2 levels x 22 + 7.2 + offset 3 = 54.2, giving 57.2 and 59.2. A
    // level-6 header adds 7, so 10 and 12, with a tail of -(5 + 7). Pulled back by 10 the sum is 7
    // - 10 = -3, giving 0 and 2. An offset of 0.05 is too small to change anything, even the tail.
    const Case cases[] = {
        // Level 0, no offset, no extras: the base indents stay.
        { "plain", 18, layoutLineStyle(0, 0, false, 0), 3, 5, 0 },
        { "tiny offset", 18, layoutLineStyle(0, 0.05, false, 0), 3, 5, 0 },
        // Code block: 12 more on both leading indents; tail -(5 + 12).
        { "code", 18, layoutLineStyle(0, 0, true, 0), 15, 17, -17 },
        // One level: 22 + the base offset 7.2.
        { "bullet", 18, layoutLineStyle(1, 0, false, 0, QMTextLineListStyleBullet), 32.2, 34.2, -5 },
        { "checked", 18, layoutLineStyle(2, 3, false, 0, QMTextLineListStyleChecked), 57.2, 59.2, -5 },
        { "header 6", 18, layoutLineStyle(0, 0, false, 6), 10, 12, -12 },
        // A negative total still applies while the extra is positive.
        { "pulled header 6", 18, layoutLineStyle(0, -10, false, 6), 0, 2, -12 },
        // At 9 points: 11 per level, 3.6 base offset, code padding 12.
        { "code at 9", 9, layoutLineStyle(1, 0, true, 0), 29.6, 31.6, -17 },
    };
    for (const Case& c : cases) {
        MutableAttributedString text(QStringLiteral("before\nline\nafter"));
        // The style covers "line" with its line break, 7 to 12. Index 8 lies inside it; 0 and 13
        // fall in the lines before and after.
        text.addAttributes(editortest::lineStyleAttributes(c.style), TextRange(7, 5));
        QMTextStylist stylist = indentingStylist(c.size);
        stylist.style(text);
        const ParagraphStyle styled = paragraphAt(text, 8);
        EXPECT_DOUBLE_EQ(styled.firstLineHeadIndent, c.firstLine) << c.name;
        EXPECT_DOUBLE_EQ(styled.headIndent, c.head) << c.name;
        EXPECT_DOUBLE_EQ(styled.tailIndent, c.tail) << c.name;
        // Lines without a line style keep the base indents.
        for (qsizetype unstyled : { 0, 13 }) {
            EXPECT_DOUBLE_EQ(paragraphAt(text, unstyled).headIndent, 5) << c.name;
            EXPECT_DOUBLE_EQ(paragraphAt(text, unstyled).firstLineHeadIndent, 3) << c.name;
        }
    }
}

// In the left-to-right code cases above the tail stays at -17. Here it takes the whole first-line
// indent, negated, level share included.
TEST(QMTextStylistLineLayout, rightToLeftInterfaceMirrorsTheTailIndent)
{
    // Declared before the platform is replaced, so the reset happens however the test ends.
    StylistSwitchesGuard guard;
    QMAppPlatform::setShared(std::make_shared<RightToLeftInterface>());
    MutableAttributedString text(
        QStringLiteral("code"), editortest::lineStyleAttributes(layoutLineStyle(1, 0, true, 0)));
    QMTextStylist stylist = indentingStylist(18);
    stylist.style(text);
    // 22 + 7.2 + 12 on top of the first-line base 3.
    EXPECT_DOUBLE_EQ(paragraphAt(text, 0).tailIndent, -44.2);
    // The leading side is computed as usual: 5 + 41.2.
    EXPECT_DOUBLE_EQ(paragraphAt(text, 0).headIndent, 46.2);
}

TEST(QMTextStylistLineLayout, noBaseParagraphStyleLeavesIndentsAlone)
{
    MutableAttributedString text(
        QStringLiteral("code"), editortest::lineStyleAttributes(layoutLineStyle(1, 0, true, 0)));
    QMTextStylist stylist;
    stylist.style(text);
    // Checks for the attribute itself, since paragraphAt would hand back a default style and hide
    // the difference. Without a base style even a code line at level 1 gets no paragraph style.
    EXPECT_FALSE(text.attribute(Name::paragraphStyle, 0).isValid());
}

// The values at 18 points are 8 after and 24 before. At 27 they grow by 1.5 to 12 and 36. Level 6
// adds its own scaled extra after the paragraph: 6.2 at 18 points, 3.1 at 9.
TEST(QMTextStylistLineLayout, headerSpacingScalesWithTheBaseFont)
{
    struct Case {
        double size;
        qint64 level;
        double spacing, before;
    };
    const Case cases[] = {
        { 18, 2, 8, 24 },
        { 27, 2, 12, 36 },
        { 9, 6, 4 + 3.1, 12 },
        { 18, 6, 8 + 6.2, 24 },
    };
    for (const Case& c : cases) {
        MutableAttributedString text(QStringLiteral("body\nTitle\nbody"));
        text.addAttributes(editortest::lineStyleAttributes(editortest::headerStyle(c.level)), TextRange(5, 6));
        QMTextStylist stylist = indentingStylist(c.size);
        stylist.style(text);
        EXPECT_DOUBLE_EQ(paragraphAt(text, 6).paragraphSpacing, c.spacing) << c.size << " " << c.level;
        EXPECT_DOUBLE_EQ(paragraphAt(text, 6).paragraphSpacingBefore, c.before) << c.size << " " << c.level;
    }
}

// Styling again (an undo brings back the styled attributes, then the storage
// restyles them) must not add the header spacing a second time.
TEST(QMTextStylistLineLayout, restylingAHeaderKeepsItsSpacing)
{
    MutableAttributedString text(QStringLiteral("body\nTitle\nbody"));
    text.addAttributes(editortest::lineStyleAttributes(editortest::headerStyle(2)), TextRange(5, 6));
    // No base paragraph style is set, yet a header must still get spacing.
    QMTextStylist stylist;
    stylist.style(text);
    const double once = paragraphAt(text, 6).paragraphSpacing;
    // Without this check a spacing of zero would pass the comparison below for the wrong reason.
    EXPECT_GT(once, 0);
    stylist.style(text);
    stylist.style(text);
    EXPECT_DOUBLE_EQ(paragraphAt(text, 6).paragraphSpacing, once);
}

TEST(QMTextStylistLineLayout, automaticHeaderRule)
{
    StylistSwitchesGuard guard;
    const QString longLine(300, QLatin1Char('x'));
    MutableAttributedString text(longLine + QStringLiteral("\nsee example.com today"));
    // The line break and "see " take 5 characters after the 300, so the link starts at 305 and
    // covers the 11 characters of "example.com".
    const TextRange link(longLine.size() + 5, 11);
    text.addAttribute(QMTextAttributes::autoLinkURL(), true, link);

    struct Case {
        bool enabled;
        TextRange range;
        bool accepted;
    };
    // At the start of the text 100 characters pass and 101 do not. The range 301 to 321 runs over
    // the link and is refused, while 301 to 305 ends right before it and passes. With the switch
    // off even short ranges are refused, wherever they start.
    const Case cases[] = {
        { true, { 0, 100 }, true },
        { true, { 0, 101 }, false },
        { true, { 1, 250 }, true }, // away from the start any length goes
        { true, { link.location - 4, 20 }, false },
        { true, { link.location - 4, 4 }, true },
        { false, { 0, 5 }, false },
        { false, { 1, 5 }, false },
    };
    QMTextStylist stylist;
    // Fetched once, before the loop flips the switch. The validator must therefore look at the
    // switch when it is called, not when it is obtained.
    const auto validator = stylist.editorConfig().automaticHeaderValidator();
    ASSERT_TRUE(validator);
    for (const Case& c : cases) {
        QMTextStylist::setAutoHeaderEnabledByDefault(c.enabled);
        EXPECT_EQ(validator(text, c.range), c.accepted)
            << c.enabled << " " << c.range.location << "+" << c.range.length;
    }
}
