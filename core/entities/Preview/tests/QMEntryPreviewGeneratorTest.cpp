// The preview generator: truncation with an ellipsis, rich previews of JSON bodies, no limit at
// zero, and the caller's cache.
#include "core/entities/Preview/QMEntryPreviewGenerator.h"

#include "platform/text/AttributedString.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Preview/QMEntryPreviewCache.h"

#include <QFont>

#include <gtest/gtest.h>

using platform::AttributedString;
using platform::TextRange;
namespace Name = platform::AttributeName;

namespace {

// Wraps a JSON array of text nodes in the envelope a rich body needs. The argument is pasted in
// verbatim, so it must already be valid JSON, brackets included.
QString document(const QString& nodes)
{
    return QStringLiteral(R"({"contents":)") + nodes
        + QStringLiteral(R"(,"meta":{"version":1,"small-lines-removed":true,"created":{"platform":"t","version":1}}})");
}

// A body of one node without attributes. The text lands inside a JSON string literal unescaped: a
// raw \n in it is an escape that decoding turns into a line break, and a bare quote would end the
// string early and make the body undecodable.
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
        qsizetype maximum;
        QString expected;
    };
    // The maximum counts UTF-16 units and leaves out the ellipsis, so "abcdef" at 3 gives four
    // units. A cut that would split a character moves back to its start: in "ab", face, "cd" the
    // face takes units 2 and 3, so a maximum of 3 keeps only "ab" while 4 keeps the face too. The
    // same holds for a letter with its combining accent, and when not even the first character
    // fits, the ellipsis stands alone.
    const Case cases[] = {
        { QStringLiteral("abc"), 3, QStringLiteral("abc") },
        { QStringLiteral("ab"), 3, QStringLiteral("ab") },
        { QStringLiteral("abcdef"), 3, QStringLiteral("abc…") },
        { QStringLiteral("ab") + face + QStringLiteral("cd"), 3, QStringLiteral("ab…") },
        { QStringLiteral("ab") + face + QStringLiteral("cd"), 4, QStringLiteral("ab") + face + QStringLiteral("…") },
        { face + face, 1, QStringLiteral("…") },
        { QStringLiteral("e\u0301e\u0301"), 1, QStringLiteral("…") },
        { QStringLiteral("e\u0301e\u0301"), 2, QStringLiteral("e\u0301…") },
    };
    for (const Case& c : cases) {
        const AttributedString result = QMEntryPreviewGenerator::truncatedPreview(AttributedString(c.text), c.maximum);
        EXPECT_EQ(result.string(), c.expected) << c.text.toStdString() << " / " << c.maximum;
    }

    // The ellipsis continues the look of the last kept character.
    platform::MutableAttributedString styled(QStringLiteral("ab"), { { Name::foregroundColor, QColor(Qt::red) } });
    // The appended half carries no attributes, so red on the ellipsis at index 2 can only have
    // come from the "b" before it, not from the "c" it replaces.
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
    // The first ten decoded units are "Hello", three line breaks and "wo". Dropping the blank
    // lines leaves eight, which is within the maximum, so no ellipsis is added even though the
    // body goes on.
    EXPECT_EQ(preview->string(), QStringLiteral("Hello\nwo"));
    EXPECT_TRUE(preview->attribute(Name::font, 0).canConvert<QFont>());

    // Markers make the formatted text longer than the maximum: cut with "…".
    generator.setUsesImagesForListItems(false);
    const auto list = generator.richTextPreview(document(
        QStringLiteral(R"([{"text":"abcdefghij","attributes":{"line":{"indentLevel":1,"listStyle":"bulleted"}}}])")));
    ASSERT_TRUE(list.has_value());
    // All ten letters are decoded, but the bullet and its space bring the formatted text to twelve
    // units. The cut at ten therefore keeps the marker and eight letters.
    EXPECT_EQ(list->string(), QStringLiteral("\u2022 abcdefgh…"));
}

TEST(QMEntryPreviewGenerator, noRichPreviewWhenOffEmptyOrUndecodable)
{
    QMEntryPreviewGenerator generator;
    EXPECT_FALSE(generator.richTextPreview(QString()).has_value());
    EXPECT_FALSE(generator.richTextPreview(QStringLiteral("{not json")).has_value());
    generator.setRichPreviewsEnabled(false);
    // This body is valid and not empty, so the missing preview is due to the switch alone.
    EXPECT_FALSE(generator.richTextPreview(plainTextDocument(QStringLiteral("Hi"))).has_value());
}

TEST(QMEntryPreviewGenerator, maximumLengthOfZeroMeansNoLimit)
{
    QMEntryPreviewGenerator generator;
    EXPECT_EQ(generator.maximumPreviewLength(), 0);
    // A negative maximum is stored as zero, so it also means no limit.
    generator.setMaximumPreviewLength(-5);
    EXPECT_EQ(generator.maximumPreviewLength(), 0);
    const QString longText = QString(700, QLatin1Char('a'));
    const auto preview = generator.richTextPreview(plainTextDocument(longText));
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(preview->string(), longText);
}

TEST(QMEntryPreviewGenerator, entryPreviewFollowsTheEntrysBody)
{
    QMTestStore store;
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    entry->setUuid(QStringLiteral("E1"));
    // The JSON and the plain text are set together and must say the same, because the end of this
    // test previews with rich previews off.
    entry->setRichTextJSON(plainTextDocument(QStringLiteral("first")), QStringLiteral("first"));

    QMEntryPreviewGenerator generator;
    const AttributedString first = generator.richTextPreviewForEntry(*entry);
    EXPECT_EQ(first.string(), QStringLiteral("first"));
    const AttributedString again = generator.richTextPreviewForEntry(*entry);
    EXPECT_TRUE(again.isEqualToAttributedString(first));

    // Without a cache a changed body is built again.
    entry->setRichTextJSON(plainTextDocument(QStringLiteral("second")), QStringLiteral("second"));
    EXPECT_EQ(generator.richTextPreviewForEntry(*entry).string(), QStringLiteral("second"));

    // So are changed settings.
    generator.setUsesImagesForListItems(false);
    generator.setMaximumPreviewLength(3);
    // No ellipsis here: decoding stops after three units, and the formatted "sec" is then no
    // longer than the maximum. The plain preview below is cut from longer text and does get one.
    EXPECT_EQ(generator.richTextPreviewForEntry(*entry).string(), QStringLiteral("sec"));

    // Rich previews off: the plain preview in the preview attributes, cut.
    generator.setRichPreviewsEnabled(false);
    const AttributedString plain = generator.richTextPreviewForEntry(*entry);
    EXPECT_EQ(plain.string(), QStringLiteral("sec…"));
    EXPECT_EQ(plain.attribute(Name::font, 0), generator.richTextAttributes().value(Name::font));
}

TEST(QMEntryPreviewGenerator, richPreviewsLiveInTheCallersCache)
{
    QMTestStore store;
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    entry->setUuid(QStringLiteral("E2"));
    entry->setRichTextJSON(plainTextDocument(QStringLiteral("kept text")), QStringLiteral("kept text"));
    ASSERT_TRUE(store.mainContext().save());

    QMEntryPreviewCache cache;
    QMEntryPreviewGenerator generator;
    // The generator is handed a pointer to the caller's cache. The cache is declared first, so it
    // is destroyed after the generator that points to it.
    generator.setPreviewCache(&cache);
    // Both keys are taken once and used to the end of the test: a change of body does not change
    // the key, which is why the old preview is still found after the edit below.
    const QString richKey = QMEntryPreviewGenerator::keyForCachingRichTextPreviewOfEntry(*entry);
    const QString plainKey = QMEntryPreviewGenerator::keyForCachingPlainTextPreviewOfEntry(*entry);
    ASSERT_TRUE(richKey.startsWith(QStringLiteral("rich-")));

    EXPECT_EQ(generator.richTextPreviewForEntry(*entry).string(), QStringLiteral("kept text"));
    ASSERT_TRUE(cache.richText(richKey));
    EXPECT_EQ(cache.richText(richKey)->string(), QStringLiteral("kept text"));

    // A cached preview is answered as it is, whatever the body says now.
    entry->setRichTextJSON(plainTextDocument(QStringLiteral("new text")), QStringLiteral("new text"));
    EXPECT_EQ(generator.richTextPreviewForEntry(*entry).string(), QStringLiteral("kept text"));

    // clearCacheForEntry drops the rich preview only.
    generator.plainTextPreviewForEntry(*entry);
    ASSERT_TRUE(cache.plainText(plainKey));
    // Whoever changes a body has to make this call before the new text can show, as the cached
    // preview is otherwise returned unchanged.
    generator.clearCacheForEntry(*entry);
    EXPECT_FALSE(cache.richText(richKey));
    EXPECT_TRUE(cache.plainText(plainKey));
    EXPECT_EQ(generator.richTextPreviewForEntry(*entry).string(), QStringLiteral("new text"));

    // The read just above put a rich preview back beside the plain one, so a count of zero shows
    // that both kinds are dropped.
    generator.clearCache();
    EXPECT_EQ(cache.count(), 0);
}

TEST(QMEntryPreviewGenerator, colourEmojiLoseTheirColourOnEveryReadButNotInTheCache)
{
    QMTestStore store;
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    entry->setUuid(QStringLiteral("E3"));
    ASSERT_TRUE(store.mainContext().save());
    QMEntryPreviewCache cache;
    QMEntryPreviewGenerator generator;
    generator.setPreviewCache(&cache);

    QFont emoji(QStringLiteral("Noto Color Emoji"));
    QFont text(QStringLiteral("Helvetica"));
    // Both runs are red and differ only in font, so the font decides which one loses its colour.
    // "hi " fills indexes 0 to 2 and the emoji starts at 3.
    platform::MutableAttributedString planted(QStringLiteral("hi "),
        { { Name::font, QVariant::fromValue(text) }, { Name::foregroundColor, QColor(Qt::red) } });
    planted.append(AttributedString(QString::fromUtf8("\xF0\x9F\x98\x80"),
        { { Name::font, QVariant::fromValue(emoji) }, { Name::foregroundColor, QColor(Qt::red) } }));
    const QString key = QMEntryPreviewGenerator::keyForCachingRichTextPreviewOfEntry(*entry);
    // The entry was given no body, so the previews read below can only come from this planted
    // value.
    cache.setRichText(key, AttributedString(planted));

    // The second read shows that the colour is taken off again each time, from a cached copy that
    // still has it.
    for (int read = 0; read < 2; ++read) {
        const AttributedString preview = generator.richTextPreviewForEntry(*entry);
        EXPECT_EQ(preview.attribute(Name::foregroundColor, 0).value<QColor>(), QColor(Qt::red)) << read;
        EXPECT_FALSE(preview.attribute(Name::foregroundColor, 3).isValid()) << read;
        EXPECT_TRUE(cache.richText(key)->attribute(Name::foregroundColor, 3).isValid()) << read;
    }
}

TEST(QMEntryPreviewGenerator, theEnvironmentSwitchReadsTrueValues)
{
    // Case and surrounding spaces are ignored, as "YES" and " on " show. An empty or unknown word
    // such as "maybe" leaves rich previews on.
    const struct {
        const char* value;
        bool disables;
    } cases[] = { { "1", true }, { "true", true }, { "YES", true }, { " on ", true }, { "", false }, { "0", false },
        { "false", false }, { "no", false }, { "maybe", false } };
    for (const auto& c : cases)
        EXPECT_EQ(QMEntryPreviewGenerator::disablesRichPreview(QByteArray(c.value)), c.disables) << c.value;
    // This test process does not set the variable.
    EXPECT_TRUE(QMEntryPreviewGenerator::renderRichTextForPreview());
    // A new generator starts with rich previews on. The tests above rely on this, since none of
    // them switches the previews on itself.
    EXPECT_TRUE(QMEntryPreviewGenerator().richPreviewsEnabled());
}
