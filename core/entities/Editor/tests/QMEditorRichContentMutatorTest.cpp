// The rich mutator: line style enumeration, transcription insertion, carried line styles, the
// content fixer, delegates and video-site previews.
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"

#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "QMEditorRichMutatorFixture.h"
#include "QMEditorTextFixture.h"

#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/foundation/Preferences/tests/QMAutomaticPreviewPrefs.h"
#include "core/model/Store/tests/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

using editortest::TextBuilder;
using platform::AttributedString;
using platform::TextRange;
using LineStyleRef = QMEditorRichContentMutator::LineStyleRef;

namespace {

// What one step of the walk reported. own is null for a line without a style, and a null neighbour
// can mean either that there is no such line or that the line has no style.
struct LineStyles {
    LineStyleRef own;
    LineStyleRef previous;
    LineStyleRef next;
    TextRange range;
};

// Collects the steps so that a test can check them by index. Answering proceed each time lets the
// walk run to the end of the range.
std::vector<LineStyles> linesOf(const QMEditorRichContentMutator& mutator, TextRange range)
{
    std::vector<LineStyles> lines;
    mutator.enumerateLineStyles(
        range, [&](const LineStyleRef& own, const LineStyleRef& previous, const LineStyleRef& next, TextRange line) {
            lines.push_back({ own, previous, next, line });
            return LineStyleResult::proceed;
        });
    return lines;
}

TEST(QMEditorRichContentMutatorTest, enumerateLineStylesGivesEachLineWithItsNeighbours)
{
    const auto header = editortest::headerStyle(1);
    const auto quote = editortest::quoteStyle();
    // Three lines: "Title\n" at 0 to 5, the blank line at 6, and "Quote" at 7 to 11 without a
    // closing break. The blank line in the middle has no style, which tells a missing style apart
    // from a missing line.
    QMRichTextStorage storage(TextBuilder().styled("Title\n", header).text("\n").styled("Quote", quote).build());
    QMEditorRichContentMutator mutator(storage, nullptr);

    const auto lines = linesOf(mutator, TextRange(0, storage.length()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].range, TextRange(0, 6));
    EXPECT_EQ(lines[0].own, header);
    EXPECT_EQ(lines[0].previous, nullptr);
    EXPECT_EQ(lines[0].next, nullptr); // the blank line has no style
    EXPECT_EQ(lines[1].range, TextRange(6, 1));
    EXPECT_EQ(lines[1].previous, header);
    EXPECT_EQ(lines[1].next, quote);
    EXPECT_EQ(lines[2].range, TextRange(7, 5));
    EXPECT_EQ(lines[2].own, quote);
    EXPECT_EQ(lines[2].next, nullptr); // the last line

    // A walk starting inside the text sees the line before it as previous.
    const auto tail = linesOf(mutator, TextRange(7, 5));
    // The line before 7 is the blank one, so previous is null although a line exists there. The
    // header two lines up must not be handed on in its place. The walk from 6 below then shows a
    // previous style that does come from outside the range.
    ASSERT_EQ(tail.size(), 1u);
    EXPECT_EQ(tail[0].previous, nullptr);
    const auto fromBlank = linesOf(mutator, TextRange(6, 6));
    ASSERT_FALSE(fromBlank.empty());
    EXPECT_EQ(fromBlank[0].previous, header);

    // The block stops the walk; an empty text has no lines.
    int visits = 0;
    // The counter answers proceed on the first visit and stop on the second, so the third line is
    // not reached.
    mutator.enumerateLineStyles(TextRange(0, storage.length()),
        [&](auto&&...) { return ++visits < 2 ? LineStyleResult::proceed : LineStyleResult::stop; });
    EXPECT_EQ(visits, 2);
    QMRichTextStorage empty;
    EXPECT_TRUE(linesOf(QMEditorRichContentMutator(empty, nullptr), TextRange(0, 0)).empty());
}

TEST(QMEditorRichContentMutatorTest, insertsTranscriptionsOnLinesOfTheirOwn)
{
    const auto image = editortest::makeContent(QStringLiteral("a.jpg"));
    QMRichTextStorage storage(TextBuilder().text("Hello").placeholder(image).build());
    QMEditorRichContentMutator mutator(storage, nullptr);
    const QString object(QChar(0xFFFC));
    // A placeholder takes three characters, a line break, the object character and another line
    // break. Behind "Hello" that is 5 to 7, and the transcription is expected right after it.
    ASSERT_EQ(storage.analyzer().rangeOfEmbeddedContent(image), TextRange(5, 3));

    mutator.addTranscription(QStringLiteral("Spoken words"), image);
    // A horizontal rule follows the transcription on its own line.
    EXPECT_EQ(
        storage.string(), QStringLiteral("Hello\n") + object + QStringLiteral("\nSpoken words\n") + object + u'\n');
    // The last character is the line break that closes the rule, so the object character of the
    // rule is the one before it, at length - 2.
    const auto rule = storage.analyzer().embeddedContentAtLocation(storage.length() - 2);
    ASSERT_TRUE(rule && rule->embeddedURL());
    EXPECT_EQ(rule->embeddedURL()->urlType(), QMEmbeddedURL::embeddedURLForHorizonalRuleLine()->urlType());

    // Below content that text follows: the text keeps its own line after the rule.
    QMRichTextStorage followed(TextBuilder().placeholder(image).text("Later").build());
    // The placeholder's own closing break already ends the line of the content, so "Said" starts
    // right behind it. The rule brings a break on both sides, which puts "Later" on a line of its
    // own without an extra blank one.
    QMEditorRichContentMutator(followed, nullptr).addTranscription(QStringLiteral("Said"), image);
    EXPECT_EQ(followed.string(),
        QStringLiteral("\n") + object + QStringLiteral("\nSaid\n") + object + QStringLiteral("\nLater"));

    // Content that is not in the text changes nothing.
    const QString before = storage.string();
    // The lookup goes by the content that is handed in. With nothing to anchor to, neither the
    // transcription nor its rule may be added.
    mutator.addTranscription(QStringLiteral("x"), editortest::makeContent(QStringLiteral("b.jpg")));
    EXPECT_EQ(storage.string(), before);
    // "Hello" holds no link, so the answer is false and the text stays the same.
    EXPECT_FALSE(mutator.takeRawUrlTextAtRangeAndReplaceOrAddAnyEmbeddedContentObjects(TextRange(0, 5)));
    EXPECT_EQ(storage.string(), before);
}

TEST(QMEditorRichContentMutatorTest, lineStyleOfTheInsertionPointCarriesOverAtALineStart)
{
    const auto quote = editortest::quoteStyle();
    QMRichTextStorage storage(TextBuilder().text("Plain\n").styled("Quote", quote).build());
    const QMEditorRichContentMutator mutator(storage, nullptr);
    const AttributedString plain(QStringLiteral("new"));

    // Reads the style at the first character of the returned text. Null means that the insertion
    // point gave it none.
    const auto styleOf = [](const AttributedString& text) {
        return platform::attributeObject<QMTextLineStyle>(text.attribute(QMTextAttributes::lineStyle(), 0));
    };
    // "Plain\n" fills 0 to 5, so 6 is the start of the quoted line, where new text takes over the
    // quote. 8 is inside that line, 0 is a line start without a style, and 11 is behind the last
    // character.
    EXPECT_EQ(styleOf(mutator.attributedStringFixingLineStyleIn(plain, TextRange(6, 0))), quote);
    EXPECT_EQ(styleOf(mutator.attributedStringFixingLineStyleIn(plain, TextRange(8, 0))), nullptr); // mid-line
    EXPECT_EQ(styleOf(mutator.attributedStringFixingLineStyleIn(plain, TextRange(0, 0))), nullptr); // no style there
    EXPECT_EQ(styleOf(mutator.attributedStringFixingLineStyleIn(plain, TextRange(11, 0))), nullptr); // at the end
    const auto header = editortest::headerStyle(1);
    const AttributedString styled = TextBuilder().styled("new", header).build();
    // Text that brings its own line style keeps it, even at the start of the quoted line.
    EXPECT_EQ(styleOf(mutator.attributedStringFixingLineStyleIn(styled, TextRange(6, 0))), header);
}

TEST(QMEditorRichContentMutatorTest, contentFixerProtectsOnlyContentThatNeedsIt)
{
    const auto image = editortest::makeContent(QStringLiteral("a.jpg"));
    ASSERT_TRUE(image->needProtection());
    platform::MutableAttributedString text = TextBuilder().text("A").placeholder(image).text("B").build();
    QMRichTextStorage storage(text);
    QMEditorRichContentMutator mutator(storage, nullptr);

    // The range to restyle covers at least the range handed in.
    EXPECT_TRUE(
        mutator.fixAttributesWithRange(TextRange(0, storage.length())).contains(TextRange(0, storage.length())));
    // "A" is at 0 and the placeholder at 1 to 3, so location 2 is the object character. It gets
    // the attribute, while the plain text at 0 must stay without it.
    EXPECT_TRUE(storage.attribute(QMTextAttributes::protectedContent(), 2).isValid());
    EXPECT_FALSE(storage.attribute(QMTextAttributes::protectedContent(), 0).isValid());

    const auto rule = editortest::makeContent(QStringLiteral("rule"), QMEmbeddedURLTypeHorizontalRuleLine);
    ASSERT_FALSE(rule->needProtection());
    // The flags put the protection on the rule in advance, which the ASSERT confirms. Without that
    // check the test could pass on a text that was never protected, and would not show that the
    // fixer takes the attribute away.
    QMRichTextStorage ruled(TextBuilder().text("A").placeholder(rule, true, true, true).text("B").build());
    ASSERT_TRUE(ruled.attribute(QMTextAttributes::protectedContent(), 2).isValid());
    QMEditorRichContentMutator(ruled, nullptr).fixAttributesWithRange(TextRange(2, 1));
    EXPECT_FALSE(ruled.attribute(QMTextAttributes::protectedContent(), 2).isValid());

    QMRichTextStorage empty;
    // An empty text gives an empty range at 0, and the fixer adds no characters to it.
    EXPECT_EQ(QMEditorRichContentMutator(empty, nullptr).fixAttributes(), TextRange(0, 0));
    EXPECT_EQ(empty.length(), 0);
}

TEST(QMEditorRichContentMutatorTest, withoutADelegateNothingIsHookedUp)
{
    QMRichTextStorage storage;
    // The null argument stands for the missing editor. The queries below must answer false or null
    // in that state instead of reaching through the pointer, while sendsContentDidChange stays on.
    QMEditorRichContentMutator mutator(storage, nullptr);
    EXPECT_FALSE(mutator.haveDelegate());
    EXPECT_FALSE(mutator.hookedUpToAppleTextView());
    EXPECT_EQ(mutator.undoManager(), nullptr);
    EXPECT_EQ(mutator.managedObjectContext(), nullptr);
    EXPECT_TRUE(mutator.sendsContentDidChange());

    // The edit itself works on the storage alone: the heading marker is consumed and "rendered" is
    // inserted. Only the caret that would follow the edit needs an editor.
    mutator.replaceContentInWithMarkdownString(TextRange(0, 0), QStringLiteral("# rendered"));
    EXPECT_EQ(storage.string(), QStringLiteral("rendered"));
    // No editor to select in: the queued caret is dropped.
    EXPECT_FALSE(mutator.selectionChangeIsQueued());
}

} // namespace

TEST(QMEditorRichContentMutatorTest, aVideoSiteLinkAtALineStartKeepsItsTextAndGetsItsPreviewOnce)
{
    const QString link = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    richmutatortest::RichMutatorSetup setup(AttributedString(link + QStringLiteral("\nAfter")));
    QMEditorRichContentMutator& mutator = setup.mutator;
    EXPECT_FALSE(mutator.takeRawUrlTextAtRangeAndReplaceOrAddAnyEmbeddedContentObjects(TextRange(0, link.size())))
        << "the link's text stays, so nothing was replaced";
    const QString text = setup.string();
    EXPECT_TRUE(text.startsWith(link)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("After")));
    const qsizetype object = text.indexOf(QChar(0xFFFC));
    // The link is 43 characters long and fills 0 to 42, so the object must be at 43 or later.
    // indexOf answers -1 when there is no object, and this comparison fails in that case too.
    ASSERT_GT(object, link.size() - 1) << "the preview follows the link";
    QList<QMEditorContentAnalyzer::EmbeddedContentRef> contents;
    setup.storage.analyzer().enumerateEmbeddedContent([&](const QMEditorContentAnalyzer::EmbeddedContentRef& content,
                                                          TextRange, qsizetype, bool&) { contents.append(content); });
    // Exactly one content object, checked before the first is read: none would mean no preview,
    // and two would mean it was added twice.
    ASSERT_EQ(contents.size(), 1);
    const QMEmbeddedURLRef preview = contents[0]->embeddedURL();
    EXPECT_EQ(preview->urlType(), QMEmbeddedURLTypePreview);
    // The preview keeps two addresses: url is the link as it stands in the text, and contentURL is
    // a separate one that must still name the same video.
    EXPECT_EQ(preview->url(), QUrl(link));
    ASSERT_TRUE(preview->contentURL());
    EXPECT_TRUE(preview->contentURL()->toString().contains(QStringLiteral("dQw4w9WgXcQ")));

    // The same link again: the text already shows its preview.
    mutator.takeRawUrlTextAtRangeAndReplaceOrAddAnyEmbeddedContentObjects(TextRange(0, link.size()));
    EXPECT_EQ(setup.string(), text);
}

TEST(QMEditorRichContentMutatorTest, linksOffALineStartOrOfNoPreviewingSiteChangeNothing)
{
    // Each row fails for a different reason. The first link is to a previewing site but starts at
    // 4, behind "See ". The second starts its line but belongs to no known site, so it depends on
    // the preference set below.
    const struct {
        const char* name;
        QString text;
        TextRange range;
    } cases[] = {
        { "not at a line start", QStringLiteral("See https://www.youtube.com/watch?v=dQw4w9WgXcQ"), TextRange(4, 43) },
        { "a site without previews", QStringLiteral("https://example.org/a/page"), TextRange(0, 26) },
        { "no link at all", QStringLiteral("just words"), TextRange(0, 10) },
    };
    // Automatic previews off: only the known sites preview.
    previewtest::ScopedPreviewPrefs prefs(false);
    for (const auto& c : cases) {
        richmutatortest::RichMutatorSetup setup(AttributedString(c.text));
        EXPECT_FALSE(setup.mutator.takeRawUrlTextAtRangeAndReplaceOrAddAnyEmbeddedContentObjects(c.range)) << c.name;
        EXPECT_EQ(setup.string(), c.text) << c.name;
    }
}

TEST(QMEditorRichContentMutatorTest,
    pasted_editor_text_goes_in_with_the_caret_after_it_and_its_links_expanded_only_when_asked)
{
    const QString link = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    for (const bool expand : { true, false }) {
        SCOPED_TRACE(expand ? "automatic previews on" : "off");
        previewtest::ScopedPreviewPrefs prefs(expand);
        // The archive comes from a second setup, so the pasted bytes are what the editor itself
        // would write for this link. The ASSERT on the result has to come before value() is read.
        richmutatortest::RichMutatorSetup source { AttributedString(link) };
        const QMResult<QByteArray> archive = source.storage.archivedAttributedStringInRange(TextRange(0, link.size()));
        ASSERT_TRUE(archive);

        richmutatortest::RichMutatorSetup setup(AttributedString(QStringLiteral("Notes\n")));
        // 6 is the length of "Notes\n", so the link lands at a line start, the place where a link
        // can get a preview. In the middle of a line the run with previews on would have nothing
        // to expand.
        setup.mutator.replaceCharactersInRange(TextRange(6, 0), archive.value());
        const QString text = setup.string();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Notes\n") + link)) << text.toStdString();
        EXPECT_EQ(text.contains(QChar(0xFFFC)), expand) << "the link's preview follows it only when asked";
        // With previews off the caret is expected at 49, which is 6 + 43. With them on the text is
        // longer, and the caret has to move past the added object as well, so the length is read
        // after the paste.
        EXPECT_EQ(setup.editor.selection, TextRange(text.size(), 0))
            << "the caret follows the pasted text (and its preview)";
    }
}

TEST(QMEditorRichContentMutatorTest, an_unreadable_pasted_archive_is_a_warning_and_changes_nothing)
{
    // The capture has to exist before the paste, or the warning would be missed.
    storeside::LogCapture log;
    richmutatortest::RichMutatorSetup setup(AttributedString(QStringLiteral("ab")));
    // The range covers "a", so a paste that removed the old text before reading the archive would
    // leave only "b". The unchanged "ab" shows that reading comes first.
    setup.mutator.replaceCharactersInRange(TextRange(0, 1), QByteArray("not an archive"));
    EXPECT_EQ(setup.string(), QStringLiteral("ab"));
    const QStringList messages = log.messages();
    // Only the start of the message is compared, since the reason that follows may vary, and other
    // messages in the log do no harm.
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const QString& message) {
        return message.startsWith(QStringLiteral("Unable to paste attributed string: "));
    })) << messages.join(u'\n').toStdString();
}

TEST(QMEditorRichContentMutatorTest, rich_text_of_another_program_keeps_only_the_editor_s_own_attributes)
{
    richmutatortest::RichMutatorSetup setup(AttributedString(QStringLiteral("ab")));
    setup.editor.selection = TextRange(0, 0);
    platform::MutableAttributedString pasted(QStringLiteral("XY"));
    // Bold covers "X" alone and the foreign tag covers both letters. The checks can then tell an
    // attribute kept on its own range from one that was dropped or spread over the whole
    // insertion.
    pasted.addAttribute(QMTextAttributes::bold(), true, TextRange(0, 1));
    pasted.addAttribute(QStringLiteral("otherProgramTag"), QStringLiteral("x"), TextRange(0, 2));
    setup.mutator.replaceCharactersInRangeWithExternalAttributedString(TextRange(1, 0), pasted, 0);
    EXPECT_EQ(setup.string(), QStringLiteral("aXYb"));
    EXPECT_TRUE(setup.storage.attribute(QMTextAttributes::bold(), 1).toBool());
    // toBool answers false both for a missing attribute and for one set to false, so either form
    // passes for "Y".
    EXPECT_FALSE(setup.storage.attribute(QMTextAttributes::bold(), 2).toBool());
    EXPECT_FALSE(setup.storage.attribute(QStringLiteral("otherProgramTag"), 1).isValid())
        << "a foreign attribute is dropped";
    // The text went in at 1, behind the caret at 0, so no shift is due. Unlike the pasted archive
    // above, this call does not put the caret behind the new text.
    EXPECT_EQ(setup.editor.selection, TextRange(0, 0)) << "the caret stays";
}
