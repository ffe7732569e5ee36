/*
 * Exercises the preview generator from the plain cut up to previews of stored entries. Bodies are
 * built as JSON text by two small helpers and go through the real decoder and formatter. The
 * expected strings depend on the order of work: the body is decoded up to the maximum, then
 * formatted, then cut. An ellipsis therefore shows up when the formatted text exceeds the maximum,
 * not whenever the body was longer.
 */
#include "QMCore/Preview/QMEntryPreviewGenerator.h"

#include "platform/text/AttributedString.h"

#include "QMCore/DataModel/tests/QMTestStore.h"
#include "QMCore/Entries/QMEntry.h"

#include <QFont>

#include <gtest/gtest.h>

using platform::AttributedString;
using platform::TextRange;
namespace Name = platform::AttributeName;

namespace {

// `nodes` is the complete JSON array of text nodes, brackets included.
QString document(const QString& nodes)
{
    return QStringLiteral(R"({"contents":)") + nodes
        + QStringLiteral(R"(,"meta":{"version":1,"small-lines-removed":true,"created":{"platform":"t","version":1}}})");
}

// The text goes into the JSON literal unescaped, so callers pass it already escaped: a backslash
// and n in a raw string become a line break on decoding.
QString plainTextDocument(const QString& text)
{
    return document(QStringLiteral(R"([{"text":")") + text + QStringLiteral(R"("}])"));
}

} // namespace

TEST(QMEntryPreviewGenerator, truncatedPreviewCutsWholeCharactersAndAppendsAnEllipsis)
{
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    struct Case {
        QString text;
        // Counted in UTF-16 units, without the ellipsis.
        qsizetype maximum;
        QString expected;
    };
    // A maximum of 3 would fall inside the surrogate pair of "ab" plus face, so the cut moves back
    // to 2; with 4 the pair fits. An e with a combining accent is also two units that stay
    // together, so a maximum of 1 keeps nothing but the ellipsis.
    const Case cases[] = {
        {QStringLiteral("abc"), 3, QStringLiteral("abc")},
        {QStringLiteral("ab"), 3, QStringLiteral("ab")},
        {QStringLiteral("abcdef"), 3, QStringLiteral("abc…")},
        {QStringLiteral("ab") + face + QStringLiteral("cd"), 3, QStringLiteral("ab…")},
        {QStringLiteral("ab") + face + QStringLiteral("cd"), 4, QStringLiteral("ab") + face + QStringLiteral("…")},
        {face + face, 1, QStringLiteral("…")},
        {QStringLiteral("e\u0301e\u0301"), 1, QStringLiteral("…")},
        {QStringLiteral("e\u0301e\u0301"), 2, QStringLiteral("e\u0301…")},
    };
    for (const Case& c : cases) {
        const AttributedString result = QMEntryPreviewGenerator::truncatedPreview(AttributedString(c.text), c.maximum);
        EXPECT_EQ(result.string(), c.expected) << c.text.toStdString() << " / " << c.maximum;
    }

    // The ellipsis continues the look of the last kept character.
    platform::MutableAttributedString styled(QStringLiteral("ab"), {{Name::foregroundColor, QColor(Qt::red)}});
    // The tail has no colour, so red at index 2, the ellipsis, can come from "b" alone.
    styled.append(AttributedString(QStringLiteral("cd")));
    const AttributedString cut = QMEntryPreviewGenerator::truncatedPreview(styled, 2);
    EXPECT_EQ(cut.string(), QStringLiteral("ab…"));
    EXPECT_EQ(cut.attribute(Name::foregroundColor, 2).value<QColor>(), QColor(Qt::red));
}

TEST(QMEntryPreviewGenerator, richPreviewOfAJSONBody)
{
    QMEntryPreviewGenerator generator;
    generator.setMaximumPreviewLength(10);
    // Decoded up to the maximum length, then formatted: the blank lines go.
    const auto preview
        = generator.richTextPreview(plainTextDocument(QStringLiteral(R"(Hello\n\n\nworld and more text)")));
    ASSERT_TRUE(preview.has_value());
    // The ten decoded units are "Hello", three line breaks and "wo". Two of the breaks go, which
    // leaves eight units, below the maximum, so there is no ellipsis although the body had more
    // text.
    EXPECT_EQ(preview->string(), QStringLiteral("Hello\nwo"));
    EXPECT_TRUE(preview->attribute(Name::font, 0).canConvert<QFont>());

    // Markers make the formatted text longer than the maximum: cut with "…".
    generator.setUsesImagesForListItems(false);
    const auto list = generator.richTextPreview(document(
        QStringLiteral(R"([{"text":"abcdefghij","attributes":{"line":{"indentLevel":1,"listStyle":"bulleted"}}}])")));
    ASSERT_TRUE(list.has_value());
    // Two marker units and ten letters make twelve; the cut keeps ten of them, the marker and
    // eight letters, and adds the ellipsis.
    EXPECT_EQ(list->string(), QStringLiteral("\u2022 abcdefgh…"));
}

TEST(QMEntryPreviewGenerator, noRichPreviewWhenOffEmptyOrUndecodable)
{
    QMEntryPreviewGenerator generator;
    EXPECT_FALSE(generator.richTextPreview(QString()).has_value());
    EXPECT_FALSE(generator.richTextPreview(QStringLiteral("{not json")).has_value());
    generator.setRichPreviewsEnabled(false);
    // The body itself is valid here, so the missing preview is due to the switch.
    EXPECT_FALSE(generator.richTextPreview(plainTextDocument(QStringLiteral("Hi"))).has_value());
}

TEST(QMEntryPreviewGenerator, maximumLengthIsAtLeastOne)
{
    QMEntryPreviewGenerator generator;
    generator.setMaximumPreviewLength(0);
    EXPECT_EQ(generator.maximumPreviewLength(), 1);
    const auto preview = generator.richTextPreview(plainTextDocument(QStringLiteral("abc")));
    ASSERT_TRUE(preview.has_value());
    // Decoding already stopped after one unit, so the final cut finds nothing to shorten and adds
    // no ellipsis.
    EXPECT_EQ(preview->string(), QStringLiteral("a"));
}

TEST(QMEntryPreviewGenerator, entryPreviewFollowsTheEntrysBody)
{
    QMTestStore store;
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    // The cache needs a uuid; without one each call would build the preview anew.
    entry->setUuid(QStringLiteral("E1"));
    entry->setRichTextJSON(plainTextDocument(QStringLiteral("first")), QStringLiteral("first"));

    QMEntryPreviewGenerator generator;
    const auto first = generator.richTextPreviewForEntry(*entry);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->string(), QStringLiteral("first"));
    // Same uuid and same JSON: answered from the cache, and equal in attributes as well as text.
    const auto again = generator.richTextPreviewForEntry(*entry);
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->isEqualToAttributedString(*first));

    // A changed body is never answered from the cache.
    entry->setRichTextJSON(plainTextDocument(QStringLiteral("second")), QStringLiteral("second"));
    // The uuid is unchanged, so it is the differing JSON that forces a new preview.
    const auto changed = generator.richTextPreviewForEntry(*entry);
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(changed->string(), QStringLiteral("second"));

    // Nor after the settings that shape previews change.
    generator.setUsesImagesForListItems(false);
    generator.setMaximumPreviewLength(3);
    const auto shorter = generator.richTextPreviewForEntry(*entry);
    ASSERT_TRUE(shorter.has_value());
    // The body is still "second"; had the setters left the cache alone, the full word would come
    // back.
    EXPECT_EQ(shorter->string(), QStringLiteral("sec"));

    // Turning previews off leaves the cached "sec" in place, so this also shows that the switch is
    // tested before the lookup.
    generator.setRichPreviewsEnabled(false);
    EXPECT_FALSE(generator.richTextPreviewForEntry(*entry).has_value());
}
