// Text attributes: stored key spellings, removal sparing protected runs, filtering, typing
// attributes, appending and the horizontal rule.
#include "core/entities/Editor/Styles/QMTextAttributes.h"

#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/model/Model/QMUniversallyUniqueAttribute.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include "platform/text/TextValues.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QUrl>

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextAttributes;
using platform::TextRange;

namespace {

// Checks the text attribute helpers directly on attributed strings, without a text storage. A
// table fixes the spelling of each key and whether it belongs to the own set, and the removal and
// filtering tests build on that split: one takes own keys away, the other keeps nothing else. Both
// use the sample from mixedText, so a change to its runs shifts the indexes they check. Line
// styles are compared by pointer, which means the same object has to come through.
struct AttributeKeyCase {
    // Points to the static function that returns the key, so each row checks the live accessor
    // against the literal text beside it.
    const QString& (*accessor)();
    const char* text;
    bool own;
};

// Twenty rows, sixteen of them own. The list item, table header, task list item and hashtag keys
// share the prefix but are outside the set, so the prefix says nothing about membership.
const AttributeKeyCase kKeys[] = {
    { &QMTextAttributes::bold, "QMTextAttributeBold", true },
    { &QMTextAttributes::italic, "QMTextAttributeItalic", true },
    { &QMTextAttributes::inlineCode, "QMTextAttributeInlineCode", true },
    { &QMTextAttributes::listItem, "QMTextAttributeListItem", false },
    { &QMTextAttributes::tableHeader, "QMTextAttributeTableHeader", false },
    { &QMTextAttributes::linkURL, "QMTextAttributeLinkURL", true },
    { &QMTextAttributes::embeddedContent, "QMTextAttributeEmbeddedContent", true },
    { &QMTextAttributes::protectedContent, "QMTextAttributeProtectedContent", true },
    { &QMTextAttributes::atomicUnit, "QMTextAttributeAtomicUnit", true },
    { &QMTextAttributes::strikethrough, "QMTextAttributeStrikethrough", true },
    { &QMTextAttributes::autoLinkURL, "QMTextAttributeAutoLinkURL", true },
    { &QMTextAttributes::horizontalRuleLine, "QMTextAttributeHorizontalRuleLine", true },
    { &QMTextAttributes::taskListItem, "QMTextAttributeTaskListItem", false },
    { &QMTextAttributes::lineStyle, "QMTextAttributeLineStyle", true },
    { &QMTextAttributes::expansion, "QMTextAttributeExpansion", true },
    { &QMTextAttributes::cursorPlacement, "QMTextAttributeCursorPlacement", true },
    { &QMTextAttributes::highlighted, "QMTextAttributeHighlighted", true },
    { &QMTextAttributes::hashtag, "QMTextAttributeHashtag", false },
    { &QMTextAttributes::linkedReference, "QMTextAttributeLinkedReference", true },
    { &QMTextAttributes::provisional, "QMTextAttributeProvisional", true },
};

// This key and the next stand for attributes outside the own set. Tests give them plain integers,
// because only their survival or removal is checked.
const QString kFont = QStringLiteral("NSFont");
const QString kParagraphStyle = QStringLiteral("NSParagraphStyle");

} // namespace

TEST(QMTextAttributes, keys_are_spelled_as_stored_and_belong_to_the_own_set_as_listed)
{
    int own = 0;
    for (const AttributeKeyCase& key : kKeys) {
        // The match is exact, since text stored under one spelling would not be found under
        // another.
        EXPECT_EQ(key.accessor(), QString::fromLatin1(key.text));
        EXPECT_EQ(QMTextAttributes::isAttribute(key.accessor()), key.own) << key.text;
        own += key.own ? 1 : 0;
    }
    // The rows marked own and the set itself both number 16. As each of those rows is also found
    // in the set, the set holds nothing that the table leaves out. A new own attribute needs a row
    // here and both numbers raised.
    EXPECT_EQ(own, 16);
    EXPECT_EQ(QMTextAttributes::ownAttributes().size(), 16);
    // The bare prefix is among the refused keys, which rules out a test by prefix alone.
    for (const QString& other : { kFont, kParagraphStyle, QStringLiteral(""), QStringLiteral("QMTextAttribute") })
        EXPECT_FALSE(QMTextAttributes::isAttribute(other)) << other.toStdString();
}

// "ab" bold, "cd" protected+bold+line style+font, "ef" italic+hashtag+font.
MutableAttributedString mixedText(const std::shared_ptr<const QMTextLineStyle>& style)
{
    MutableAttributedString text;
    // The font values 12, 14 and 16 differ from run to run, so a check can tell which run an
    // attribute came from.
    text.append(AttributedString(QStringLiteral("ab"), { { QMTextAttributes::bold(), true }, { kFont, 12 } }));
    text.append(AttributedString(QStringLiteral("cd"),
        { { QMTextAttributes::bold(), true },
            { QMTextAttributes::protectedContent(), platform::attributeValue(QMTextProtectedContent::create()) },
            { QMTextAttributes::lineStyle(), platform::attributeValue(style) }, { kFont, 14 } }));
    text.append(AttributedString(QStringLiteral("ef"),
        { { QMTextAttributes::italic(), true }, { QMTextAttributes::hashtag(), true }, { kFont, 16 } }));
    return text;
}

TEST(QMTextAttributes, removing_own_attributes_spares_protected_runs_only_when_asked)
{
    const auto style = QMTextLineStyle::create();
    {
        MutableAttributedString text = mixedText(style);
        // Sparing applies to the whole protected run: "cd" keeps its bold and line style as well
        // as the protection. The result is true because the runs around it did lose attributes.
        EXPECT_TRUE(QMTextAttributes::removeAllQMTextAttributesFromString(text, fullRange(text), true));
        EXPECT_EQ(text.attributesAt(0), (TextAttributes { { kFont, 12 } }));
        const TextAttributes& kept = text.attributesAt(2);
        EXPECT_TRUE(kept.contains(QMTextAttributes::bold()));
        EXPECT_TRUE(kept.contains(QMTextAttributes::protectedContent()));
        EXPECT_EQ(platform::attributeObject<QMTextLineStyle>(kept.value(QMTextAttributes::lineStyle())), style);
        // Italic is gone, while the hashtag and the font stay because neither is in the own set.
        EXPECT_EQ(text.attributesAt(4), (TextAttributes { { QMTextAttributes::hashtag(), true }, { kFont, 16 } }));
    }
    {
        MutableAttributedString text = mixedText(style);
        EXPECT_TRUE(QMTextAttributes::removeAllQMTextAttributesFromString(text, fullRange(text), false));
        // The protection mark is an own attribute too, so without sparing it goes with the rest
        // and only the font is left.
        EXPECT_EQ(text.attributesAt(2), (TextAttributes { { kFont, 14 } }));
        EXPECT_EQ(text.string(), QStringLiteral("abcdef"));
    }
    {
        // Only the range is touched.
        MutableAttributedString text = mixedText(style);
        // Takes in just the b, so the bold run "ab" is split and a keeps its bold.
        EXPECT_TRUE(QMTextAttributes::removeAllQMTextAttributesFromString(text, TextRange(1, 1), false));
        EXPECT_TRUE(text.attributesAt(0).contains(QMTextAttributes::bold()));
        EXPECT_FALSE(text.attributesAt(1).contains(QMTextAttributes::bold()));
        EXPECT_TRUE(text.attributesAt(2).contains(QMTextAttributes::bold()));
    }
    {
        // Nothing of the own set left: nothing removed.
        MutableAttributedString text(QStringLiteral("plain"), { { kFont, 10 }, { QMTextAttributes::hashtag(), true } });
        EXPECT_FALSE(QMTextAttributes::removeAllQMTextAttributesFromString(text, fullRange(text), false));
        MutableAttributedString protectedOnly = mixedText(style);
        // The range is exactly the protected run, so with sparing on there is nothing to remove
        // and the result is false.
        EXPECT_FALSE(QMTextAttributes::removeAllQMTextAttributesFromString(protectedOnly, TextRange(2, 2), true));
        MutableAttributedString empty;
        // The range reaches past the end of an empty text; the expected answer is false, the same
        // as when nothing is removed.
        EXPECT_FALSE(QMTextAttributes::removeAllQMTextAttributesFromString(empty, TextRange(0, 3), false));
    }
}

TEST(QMTextAttributes, filtering_keeps_exactly_the_own_attributes_and_the_characters)
{
    const auto style = QMTextLineStyle::create();
    const auto content = QMTextEmbeddedContent::create({ QMEmbeddedURL::embeddedURLForHorizonalRuleLine() });
    MutableAttributedString text = mixedText(style);
    // Lands at index 6, after the six sample characters, with three own attributes and one foreign
    // paragraph style.
    text.append(AttributedString(QStringLiteral("\uFFFC"),
        { { QMTextAttributes::embeddedContent(), platform::attributeValue(content) },
            { QMTextAttributes::linkURL(), QUrl(QStringLiteral("https://example.com/")) },
            { QMTextAttributes::highlighted(), QColor(Qt::yellow) }, { kParagraphStyle, 3 } }));

    const MutableAttributedString filtered = textWithOnlyQuillmarkAttributes(text);
    EXPECT_EQ(filtered.string(), text.string());
    EXPECT_EQ(filtered.attributesAt(0), (TextAttributes { { QMTextAttributes::bold(), true } }));
    EXPECT_EQ(filtered.attributesAt(4), (TextAttributes { { QMTextAttributes::italic(), true } }));
    const TextAttributes& last = filtered.attributesAt(6);
    // The three left are the embedded content, the link and the highlight; the paragraph style has
    // been dropped.
    EXPECT_EQ(last.size(), 3);
    // Filtering passes on the same content object instead of building an equal one.
    EXPECT_EQ(
        platform::attributeObject<QMTextEmbeddedContent>(last.value(QMTextAttributes::embeddedContent())), content);
    EXPECT_EQ(last.value(QMTextAttributes::linkURL()).toUrl(), QUrl(QStringLiteral("https://example.com/")));
    EXPECT_EQ(platform::attributeObject<QMTextLineStyle>(filtered.attributesAt(2).value(QMTextAttributes::lineStyle())),
        style);
    // Walks all runs, so a foreign key is also caught at positions that are not checked one by one
    // above.
    for (const AttributedString::Run& run : filtered.runs()) {
        for (auto it = run.attributes.cbegin(); it != run.attributes.cend(); ++it)
            EXPECT_TRUE(QMTextAttributes::isAttribute(it.key())) << it.key().toStdString();
    }
    // The source keeps its attributes.
    EXPECT_TRUE(text.attributesAt(4).contains(QMTextAttributes::hashtag()));
}

TEST(QMTextAttributes, typing_attributes_lose_protection_embedded_content_and_atomic_units)
{
    // The embedded content is a plain true here, so it has to be dropped by its key, whatever its
    // value.
    const TextAttributes typing {
        { QMTextAttributes::protectedContent(), platform::attributeValue(QMTextProtectedContent::create()) },
        { QMTextAttributes::atomicUnit(), platform::attributeValue(QMTextAtomicUnit::create()) },
        { QMTextAttributes::embeddedContent(), true },
        { QMTextAttributes::bold(), true },
        { kFont, 12 },
    };
    // This differs from the own-set filter: the font is foreign and stays, while three own
    // attributes go.
    EXPECT_EQ(QMTextAttributes::removeProtectedContentFromTypingAttributes(typing),
        (TextAttributes { { QMTextAttributes::bold(), true }, { kFont, 12 } }));
}

TEST(QMTextAttributes, appending_and_full_range)
{
    MutableAttributedString text(QStringLiteral("x"), { { QMTextAttributes::bold(), true } });
    qm_appendString(text, QStringLiteral("yz"), { { QMTextAttributes::italic(), true } });
    EXPECT_EQ(text.string(), QStringLiteral("xyz"));
    EXPECT_EQ(fullRange(text), TextRange(0, 3));
    // Appended text gets exactly the attributes passed in; the bold of the x before it does not
    // spread.
    EXPECT_EQ(text.attributesAt(1), (TextAttributes { { QMTextAttributes::italic(), true } }));
    EXPECT_EQ(fullRange(AttributedString()), TextRange(0, 0));
}

TEST(QMTextAttributes, horizontal_rule_is_an_unprotected_atomic_placeholder)
{
    const AttributedString rule = QMTextAttributes::attrStringForHorizontalRule();
    ASSERT_EQ(rule.string(), QStringLiteral("\n\uFFFC\n"));
    // Index 1 is the object replacement character between the two line feeds, and it alone carries
    // the embedded content.
    const auto content
        = platform::attributeObject<QMTextEmbeddedContent>(rule.attribute(QMTextAttributes::embeddedContent(), 1));
    ASSERT_TRUE(content);
    ASSERT_EQ(content->embeddedURLs().size(), 1);
    EXPECT_EQ(content->embeddedURL()->urlType(), QMEmbeddedURLTypeHorizontalRuleLine);
    EXPECT_FALSE(rule.attribute(QMTextAttributes::embeddedContent(), 0).isValid());
    EXPECT_FALSE(rule.attribute(QMTextAttributes::embeddedContent(), 2).isValid());
    // Without protection the rule is not spared when own attributes are removed with sparing on.
    EXPECT_FALSE(rule.containsAttribute(QMTextAttributes::protectedContent()));
    TextRange unit;
    // Also returns the extent of the run through the pointer. Starting at 0 it covers all three
    // characters, so the line feeds belong to the same unit as the placeholder.
    EXPECT_TRUE(rule.attribute(QMTextAttributes::atomicUnit(), 0, &unit).isValid());
    EXPECT_EQ(unit, TextRange(0, 3));
}

TEST(QMTextAttributes, styling_outside_a_storage_turns_own_attributes_into_fonts)
{
    platform::MutableAttributedString text(QStringLiteral("plain bold\nnext"));
    text.addAttribute(QMTextAttributes::bold(), true, platform::TextRange(6, 4));
    // The returned range may be wider than the one asked for: index 0 lies outside 6 to 9, yet it
    // is expected to have a font below.
    const platform::TextRange touched = applyStylingForQMTextAttributesInRange(text, platform::TextRange(6, 4));
    EXPECT_TRUE(touched.contains(platform::TextRange(6, 4)));
    EXPECT_EQ(text.string(), QStringLiteral("plain bold\nnext"));
    const struct {
        qsizetype index;
        bool bold;
    } cases[] = { { 0, false }, { 6, true }, { 9, true } };
    for (const auto& c : cases) {
        const QVariant font = text.attribute(platform::AttributeName::font, c.index);
        ASSERT_TRUE(font.isValid()) << c.index;
        // Bold must match in both directions, so a plain character that ended up with a bold font
        // fails as well.
        EXPECT_EQ(font.value<QFont>().weight() == QFont::Bold, c.bold) << c.index;
    }
    // The own attributes stay as they were.
    EXPECT_TRUE(text.attribute(QMTextAttributes::bold(), 6).toBool());
    // Styling adds fonts without writing own attributes onto text that had none.
    EXPECT_FALSE(text.attribute(QMTextAttributes::bold(), 0).isValid());
}
