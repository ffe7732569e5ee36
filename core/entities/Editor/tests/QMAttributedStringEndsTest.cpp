// A final line feed is ensured, and trimming keeps the attributes of what stays.
#include "core/entities/Editor/QMAttributedStringEnds.h"

#include "core/entities/Editor/Styles/QMTextAttributes.h"

#include <QColor>

#include <gtest/gtest.h>

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextAttributes;
using platform::TextRange;

namespace {

const TextAttributes endsRed { { QStringLiteral("foregroundColor"), QColor(Qt::red) } };

// Takes a whole Unicode scalar rather than a UTF-16 unit, as the trimming functions expect of
// their predicate.
bool endsIsWhiteSpace(char32_t scalar)
{
    return QChar::isSpace(scalar);
}

TEST(QMAttributedStringEnds, aFinalLineFeedIsEnsured)
{
    const struct {
        const char* name;
        QString text;
        // True where the input needs no change and the very same shared object must come back, not
        // an equal copy.
        bool sameObject;
        QString expected;
    } cases[] = {
        { "empty text", QString(), false, QStringLiteral("\n") },
        { "ends in a line feed", QStringLiteral("a\n"), true, QStringLiteral("a\n") },
        { "ends in a word", QStringLiteral("a"), false, QStringLiteral("a\n") },
        { "ends in CR LF, one character that is no line feed", QStringLiteral("a\r\n"), false,
            QStringLiteral("a\r\n\n") },
        { "ends in a form feed", QStringLiteral("a\f"), false, QStringLiteral("a\f\n") },
    };
    for (const auto& c : cases) {
        const auto text = std::make_shared<const AttributedString>(c.text, endsRed);
        const auto result = qm_stringByEnsuringLastCharacterIsNewline(text);
        // Compares the shared pointers, so equal text in a new object would not pass as the same.
        EXPECT_EQ(result == text, c.sameObject) << c.name;
        EXPECT_EQ(result->string(), c.expected) << c.name;
        if (!c.sameObject) {
            // The added line feed must not inherit the red of the text before it.
            EXPECT_TRUE(result->attributesAt(result->length() - 1).isEmpty()) << c.name << ": the line feed is plain";
            // With empty text, index 0 is the added line feed itself, which is plain, so the red
            // check would not apply.
            if (!c.text.isEmpty()) {
                EXPECT_EQ(result->attributesAt(0), endsRed) << c.name;
            }
        }
    }
    // A null pointer is treated like empty text and gives a lone line feed.
    EXPECT_EQ(qm_stringByEnsuringLastCharacterIsNewline(nullptr)->string(), QStringLiteral("\n"));
}

TEST(QMAttributedStringEnds, trimmingKeepsTheAttributesOfWhatStays)
{
    // Three pieces make "  inner  ": plain spaces, a red "in", then a plain "ner" with its spaces.
    // After trimming, red must cover indexes 0 and 1 and stop before 2, which shows that
    // attributes move with their characters.
    MutableAttributedString text { AttributedString(QStringLiteral("  ")) };
    text.append(AttributedString(QStringLiteral("in"), endsRed));
    text.append(AttributedString(QStringLiteral("ner  ")));
    const AttributedString trimmed = qm_attributedStringByTrimmingCharacterSet(text, endsIsWhiteSpace);
    EXPECT_EQ(trimmed.string(), QStringLiteral("inner"));
    EXPECT_EQ(trimmed.attributesAt(0), endsRed);
    EXPECT_EQ(trimmed.attributesAt(1), endsRed);
    EXPECT_TRUE(trimmed.attributesAt(2).isEmpty());
    EXPECT_EQ(text.string(), QStringLiteral("  inner  ")) << "the copy is trimmed, not the original";

    // Text made wholly of trimmed characters shrinks to nothing, with the scans from both ends
    // meeting inside it.
    MutableAttributedString blank { AttributedString(QStringLiteral(" \t\n ")) };
    qm_trimCharactersInSet(blank, endsIsWhiteSpace);
    EXPECT_EQ(blank.length(), 0);

    const AttributedString untouched(QStringLiteral("  keep  "), endsRed);
    // The predicate matches none of the characters, so text and attributes both compare equal to
    // the input.
    EXPECT_EQ(qm_attributedStringByTrimmingCharacterSet(untouched, [](char32_t c) { return c == U'x'; }), untouched);

    // A set of scalars outside the basic plane trims whole surrogate pairs.
    MutableAttributedString emoji { AttributedString(QString::fromUtf8("\U0001F600a\U0001F600\U0001F600")) };
    // Each emoji takes two UTF-16 units, so the text goes from 7 units to 1. Testing single units
    // would never match the predicate.
    qm_trimCharactersInSet(emoji, [](char32_t c) { return c == U'\U0001F600'; });
    EXPECT_EQ(emoji.string(), QStringLiteral("a"));
}

} // namespace
