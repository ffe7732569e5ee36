// Plain storage defaults for pasted text, marked-text completions and unmarking in rich storage,
// and line style runs.
#include "core/entities/Editor/Storage/QMPlainTextStorage.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Storage/QMTextStorageLineStyles.h"

#include "QMEditorTextFixture.h"

#include "platform/text/TextValues.h"

#include <QColor>
#include <QFont>

#include <gtest/gtest.h>

using platform::AttributedString;
using platform::TextAttributes;
using platform::TextRange;
using namespace editortest;

namespace {

// Drives the text storages by direct calls and reads the stored attributes back. One path edits a
// plain storage that has defaults set and looks at single characters. Another hands marked text to
// a rich storage, where completion runs turn into provisional runs, then takes them away by
// unmarking. The last asks for a map from ranges to line style identifiers. The helpers build the
// inputs and collect the provisional runs, so most checks compare plain lists of ranges; the
// paragraph style made here differs from a default one by its head indent.
platform::ParagraphStyle storagesIndentedStyle(double indent)
{
    platform::ParagraphStyle style;
    style.headIndent = indent;
    return style;
}

// The pasted run brings its own font, an indent of 40 and a colour. The storage must overwrite the
// first two and leave the third, so a paste cannot change the look of plain text beyond its
// colour.
TEST(QMPlainTextStorage, pastedTextTakesTheDefaultFontAndParagraphStyleButKeepsItsColour)
{
    QMPlainTextStorage storage(QStringLiteral("Hello"));
    QFont defaultFont(QStringLiteral("DejaVu Sans"), 13);
    storage.setDefaultFont(defaultFont);
    storage.setDefaultParagraphStyle(storagesIndentedStyle(4));

    QFont bold(QStringLiteral("DejaVu Serif"), 30);
    bold.setBold(true);
    const TextAttributes pasted {
        { platform::AttributeName::font, QVariant::fromValue(bold) },
        { platform::AttributeName::paragraphStyle, QVariant::fromValue(storagesIndentedStyle(40)) },
        { platform::AttributeName::foregroundColor, QColor(Qt::red) },
    };
    // A zero-length range at 5, the end of "Hello", makes this an insertion. The new text takes
    // indexes 5 to 10.
    storage.replaceCharacters(TextRange(5, 0), AttributedString(QStringLiteral(" world"), pasted));

    // Index 0 is old text, 5 the first pasted character and 10 the last, so both sides of the seam
    // and the far end are covered.
    for (qsizetype index : { 0, 5, 10 }) {
        const TextAttributes attributes = storage.attributesAt(index);
        EXPECT_EQ(attributes.value(platform::AttributeName::font).value<QFont>(), defaultFont) << index;
        EXPECT_EQ(
            attributes.value(platform::AttributeName::paragraphStyle).value<platform::ParagraphStyle>().headIndent, 4)
            << index;
    }
    EXPECT_EQ(storage.attribute(platform::AttributeName::foregroundColor, 7).value<QColor>(), QColor(Qt::red));
    // The red must not spread backwards over the text that was there before the paste.
    EXPECT_FALSE(storage.attribute(platform::AttributeName::foregroundColor, 2).isValid());
}

// Replacing nothing with nothing in an empty storage leaves no character to carry a default. The
// same storage then takes its first letter, which must still receive a font.
TEST(QMPlainTextStorage, anEmptyStorageOnlyRunsTheBaseFixing)
{
    QMPlainTextStorage storage;
    storage.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 13));
    storage.replaceCharacters(TextRange(0, 0), QString());
    EXPECT_EQ(storage.length(), 0);
    storage.replaceCharacters(TextRange(0, 0), QStringLiteral("a"));
    EXPECT_TRUE(storage.attribute(platform::AttributeName::font, 0).isValid());
}

// Completion ranges count from the start of the marked text, not from the place in the storage
// where it will land.
AttributedString storagesMarkedText(const QString& text, std::initializer_list<TextRange> completions)
{
    platform::MutableAttributedString marked { AttributedString(text) };
    for (const TextRange run : completions)
        marked.addAttribute(QMTextCompletionAttributeName, true, run);
    return marked;
}

std::vector<TextRange> storagesProvisionalRuns(const QMTextStorage& storage)
{
    std::vector<TextRange> runs;
    storage.enumerateAttribute(QMTextAttributes::provisional(), TextRange(0, storage.length()),
        platform::EnumerationOptions::Forward, [&runs](const QVariant& value, TextRange run, bool&) {
            // The enumeration may also report stretches without the attribute, as an invalid
            // value. Those are dropped; a stored false would still count as a run, because
            // validity is tested and not truth.
            if (value.isValid())
                runs.push_back(run);
        });
    return runs;
}

TEST(QMRichTextStorageMarkedText, completionRunsBecomeProvisionalAtTheReplacementLocation)
{
    QMRichTextStorage storage(QString(60, QLatin1Char('x')));
    // The run offset is added to the replacement location: 40 + 3 = 43, with the length of 4
    // unchanged. The replacement length of 2 plays no part in the expected run.
    qm_applyAttributesFromMarkedText(
        storage, storagesMarkedText(QStringLiteral("abcdefgh"), { TextRange(3, 4) }), TextRange(40, 2));
    EXPECT_EQ(storagesProvisionalRuns(storage), (std::vector<TextRange> { TextRange(43, 4) }));

    // A completion that would reach past the text, and a replacement
    // range without a location, mark nothing.
    QMRichTextStorage shortText(QStringLiteral("abc"));
    // 2 + 1 puts the run at 3 to 6, while "abc" ends at 3.
    qm_applyAttributesFromMarkedText(
        shortText, storagesMarkedText(QStringLiteral("abcd"), { TextRange(1, 3) }), TextRange(2, 0));
    qm_applyAttributesFromMarkedText(
        shortText, storagesMarkedText(QStringLiteral("ab"), { TextRange(0, 2) }), TextRange::notFound());
    EXPECT_TRUE(storagesProvisionalRuns(shortText).empty());

    // A false completion flag is no completion.
    platform::MutableAttributedString notCompletion { AttributedString(QStringLiteral("ab")) };
    notCompletion.addAttribute(QMTextCompletionAttributeName, false, TextRange(0, 2));
    qm_applyAttributesFromMarkedText(storage, notCompletion, TextRange(0, 0));
    // The run from the first call is still there and nothing has been added at 0.
    EXPECT_EQ(storagesProvisionalRuns(storage), (std::vector<TextRange> { TextRange(43, 4) }));
}

// The text must come out equal to the snapshot, and the storage must not be left in an editing
// state, which would show an editing pass that was opened and not closed.
TEST(QMRichTextStorageMarkedText, markedTextWithoutCompletionsStillMakesOneEditingPass)
{
    QMRichTextStorage storage(QStringLiteral("hello"));
    const AttributedString before = storage.text();
    qm_applyAttributesFromMarkedText(storage, storagesMarkedText(QStringLiteral("he"), {}), TextRange(0, 0));
    EXPECT_TRUE(storagesProvisionalRuns(storage).empty());
    EXPECT_EQ(AttributedString(storage.text()), before);
    EXPECT_FALSE(storage.isEditing());
}

TEST(QMRichTextStorageMarkedText, unmarkingRemovesTheMarkWithinTheText)
{
    QMRichTextStorage storage(QStringLiteral("0123456789"));
    // Marks 2 to 8 as provisional; the calls below cut this run down step by step.
    qm_applyAttributesFromMarkedText(
        storage, storagesMarkedText(QStringLiteral("0123456789"), { TextRange(2, 6) }), TextRange(0, 0));
    qm_unmarkText(storage, TextRange(20, 5)); // wholly past the end
    EXPECT_EQ(storagesProvisionalRuns(storage), (std::vector<TextRange> { TextRange(2, 6) }));
    // 6 to 16 is cut to the text, so 6 to 10 is unmarked. Of the run 2 to 8 this leaves 2 to 6,
    // which is location 2 with length 4.
    qm_unmarkText(storage, TextRange(6, 10)); // reaches past the end
    EXPECT_EQ(storagesProvisionalRuns(storage), (std::vector<TextRange> { TextRange(2, 4) }));
    qm_unmarkText(storage, TextRange::notFound());
    qm_unmarkText(storage, TextRange(0, 10));
    EXPECT_TRUE(storagesProvisionalRuns(storage).empty());
}

// An empty storage gives an empty map, while text without styles gives one run of its full 14
// characters under the string "NULL". Unstyled text is therefore reported and not left out.
TEST(QMTextStorageLineStyles, lineStyleRunsByIdentifier)
{
    QMTextStorage empty;
    EXPECT_TRUE(qm_lineStyleIDsPerRange(empty).empty());

    QMTextStorage plain(QStringLiteral("no styles here"));
    EXPECT_EQ(qm_lineStyleIDsPerRange(plain),
        (std::map<TextRange, QString, QMTextRangeLess> { { TextRange(0, 14), QStringLiteral("NULL") } }));

    const auto quote = quoteStyle();
    const auto bullet = listStyle(QMTextLineListStyleBullet);
    // A line break belongs to the line it ends, hence runs of 6, 6 and 4 characters that meet
    // without gaps.
    QMTextStorage styled(TextBuilder().styled("quote\n", quote).text("plain\n").styled("item", bullet).build());
    const std::map<TextRange, QString, QMTextRangeLess> expected {
        { TextRange(0, 6), quote->identifier() },
        { TextRange(6, 6), QStringLiteral("NULL") },
        { TextRange(12, 4), bullet->identifier() },
    };
    EXPECT_EQ(qm_lineStyleIDsPerRange(styled), expected);
}

} // namespace
