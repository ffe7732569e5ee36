// Entry text: JSON-equal rich text, markdown refresh, both forms stored, rich-text mode, checklist
// counts and titles.
#include "core/entities/Entries/tests/QMEntryContentTestSupport.h"

#include "core/model/Store/tests/LogCapture.h"
#include "core/entities/Body/QMMarkdownParser.h"
#include "core/entities/Entries/Entry/QMEntryReference.h"

#include "platform/foundation/Process/Bundle.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

using namespace entrycontent;

namespace {

// Drives an entry's two stored bodies, rich text JSON and markdown, through their setters and
// checks what the entry then derives from them: titles, counts, collapsed text, links and
// references. A write to the JSON form normally refreshes the markdown, and the counts and
// references follow that markdown, so many checks read the markdown after a JSON write. Where
// change IDs or references matter, the main context is saved between steps to set a new baseline.
// Refused writes are checked twice, by the body staying as it was and by the message a LogCapture
// collected around the call.
const QString kLinkedX = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA1");
const QString kLinkedY = QStringLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB2");

// Returns a set, so order and duplicates are lost. A test that cares about a doubled reference
// must also check the size of relatedEntryReferences().
QSet<QString> referencedIDs(QMEntry* entry)
{
    QSet<QString> ids;
    for (QMEntryReference* reference : entry->relatedEntryReferences())
        ids.insert(reference->entryID());
    return ids;
}

class QMEntryTextTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for every test, so each test starts with its own
    // store and no entries of another test.
    QMTestStore store;
};

TEST_F(QMEntryTextTest, rich_text_equal_as_json_changes_nothing)
{
    QMEntry* entry = newEntry(store);
    const QString json = QStringLiteral(R"({"contents":[{"text":"Hi","attributes":{"bold":true}}],"meta":{"v":1}})");
    entry->setRichTextJSON(json);
    QMTestStore::save(store.mainContext());
    // Taken after the save, as the baseline for the second save below.
    const QString changeID = entry->changeID();

    // The same document with its members reordered and respaced. A plain string comparison would
    // see a change here; a comparison of the parsed JSON does not.
    entry->setRichTextJSON(
        QStringLiteral(R"({ "meta" : {"v":1},  "contents":[{"attributes":{"bold":true},"text":"Hi"}]})"));

    // The first spelling stays stored. The equal document is dropped, not written over it.
    EXPECT_EQ(entry->richTextJSON(), json);
    EXPECT_FALSE(entry->hasChanges());
    // A save with nothing pending must not give the entry a new change ID, or an edit that changed
    // nothing would look like a new version.
    QMTestStore::save(store.mainContext());
    EXPECT_EQ(entry->changeID(), changeID);
}

TEST_F(QMEntryTextTest, rich_text_refreshes_markdown_and_clearing_keeps_it)
{
    QMEntry* entry = newEntry(store);
    // Three things to convert: a level 1 header, a checked checkbox line at indent level 1, and an
    // embedded photo.
    entry->setRichTextJSON(QStringLiteral(
        R"({"contents":[{"text":"Plan","attributes":{"line":{"identifier":null,"header":1}}},{"text":"\n"},)"
        R"({"text":"milk","attributes":{"line":{"identifier":null,"indentLevel":1,"listStyle":"checkbox","checked":true}}},)"
        R"({"text":"\n"},{"embeddedObjects":[{"type":"photo","identifier":"P1"}]}]})"));
    // The header becomes "# Plan", the checked item "- [X] milk" without leading space at indent
    // level 1, and the photo an image reference with an empty label, set off by a blank line. The
    // one checkbox line gives the counts 1 of 1.
    EXPECT_EQ(entry->markdownText(), QStringLiteral("# Plan\n- [X] milk\n\n![](quillmark-moment://P1)"));
    EXPECT_EQ(entry->checklistTotalItemsValue(), 1);
    EXPECT_EQ(entry->checklistCompletedItemsValue(), 1);

    // Clearing the JSON passes no markdown. The markdown made from the old document stays, so the
    // entry keeps its text.
    entry->setRichTextJSON(QString());
    EXPECT_TRUE(entry->richTextJSON().isNull());
    EXPECT_EQ(entry->markdownText(), QStringLiteral("# Plan\n- [X] milk\n\n![](quillmark-moment://P1)"));
}

TEST_F(QMEntryTextTest, both_forms_are_stored_without_conversion)
{
    QMEntry* entry = newEntry(store);
    // With both forms given, neither is derived from the other. The texts differ on purpose: a
    // conversion would turn the markdown into "from json".
    entry->setRichTextJSON(QStringLiteral(R"({"contents":[{"text":"from json"}]})"), QStringLiteral("given markdown"));
    EXPECT_EQ(entry->markdownText(), QStringLiteral("given markdown"));
    EXPECT_EQ(entry->richTextJSON(), QStringLiteral(R"({"contents":[{"text":"from json"}]})"));
}

TEST_F(QMEntryTextTest, rich_text_mode_follows_the_bodies)
{
    QMEntry* entry = newEntry(store);
    // Both bodies are emptied explicitly, so the check does not depend on what newEntry puts into
    // them.
    entry->setMarkdownText(QString());
    entry->setRichTextJSON(QString());
    EXPECT_TRUE(entry->usingRichText()) << "a new entry with both bodies empty uses rich text";
    entry->setMarkdownText(QStringLiteral("only markdown"));
    EXPECT_FALSE(entry->usingRichText());
    // The markdown is the same as before. Only the added JSON turns the mode back to rich text.
    entry->setRichTextJSON(QStringLiteral(R"({"contents":[{"text":"x"}]})"), QStringLiteral("only markdown"));
    EXPECT_TRUE(entry->usingRichText());
}

TEST_F(QMEntryTextTest, checklist_counts_follow_markdown)
{
    // "- [ ] a" and "- [x] b" count, which gives 2 items with 1 completed. The plain list item and
    // the "[x]" in the middle of a line count for nothing.
    QMEntry* entry = newEntry(store, QStringLiteral("- [ ] a\n- [x] b\n* [X] c\n- not a box\ntext [x]"));
    EXPECT_EQ(entry->checklistTotalItemsValue(), 2) << "an asterisk item is no checklist item";
    EXPECT_EQ(entry->checklistCompletedItemsValue(), 1);
    EXPECT_TRUE(entry->hasChecklist());
    // Replacing the text must bring the counts down again, not leave those of the old markdown.
    entry->setMarkdownText(QStringLiteral("none"));
    EXPECT_EQ(entry->checklistTotalItemsValue(), 0);
    EXPECT_FALSE(entry->hasChecklist());
}

TEST_F(QMEntryTextTest, title_is_a_first_line_below_one_hundred_units)
{
    // The limit falls between 99 and 100 units: 99 letters are a title, 100 are none. An overlong
    // first line gives no title even when a short line follows; the search does not move on to it.
    // Leading blank lines and spaces are skipped, so "\n\n  Hello\nworld" gives "Hello". Empty
    // text yields an empty title, which differs from nullopt, the answer for a line that is too
    // long.
    const struct {
        QString text;
        std::optional<QString> title;
    } cases[] = {
        { QStringLiteral("\n\n  Hello\nworld"), QStringLiteral("Hello") },
        { QString(100, QLatin1Char('a')), std::nullopt },
        { QString(99, QLatin1Char('a')), QString(99, QLatin1Char('a')) },
        { QString(100, QLatin1Char('b')) + QStringLiteral("\nshort"), std::nullopt },
        { QString(99, QLatin1Char('b')) + QStringLiteral("\nshort"), QString(99, QLatin1Char('b')) },
        { QString(), QString() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMEntry::extractTitleFromText(c.text), c.title) << c.text.toStdString();
}

TEST_F(QMEntryTextTest, collapsed_text_joins_non_empty_paragraphs_and_is_cached)
{
    // Blank paragraphs and a photo stand between the two texts, and the first is indented. None of
    // that may show up as a paragraph of its own in the result.
    QMEntry* entry = newEntry(
        store, QStringLiteral("\n  First\n\n\n") + photoEmbed(QStringLiteral("P1")) + QStringLiteral("\nSecond\n\n"));
    EXPECT_EQ(entry->collapsedEntryText(), QStringLiteral("First \nSecond"));
    // The call above fills this field, so the order of the two checks matters.
    EXPECT_EQ(entry->cachedCollapsedText, QStringLiteral("First \nSecond"));
    // The setter has to drop the cached text. Otherwise the next call would still answer "First
    // \nSecond".
    entry->setMarkdownText(QStringLiteral("Other"));
    EXPECT_EQ(entry->collapsedEntryText(), QStringLiteral("Other"));
}

TEST_F(QMEntryTextTest, user_input_ignores_embedded_moments)
{
    // Nothing but whitespace around a photo, which does not count as text the user typed.
    QMEntry* entry = newEntry(store, QStringLiteral(" \n") + photoEmbed(QStringLiteral("P1")) + QStringLiteral("\n"));
    EXPECT_FALSE(entry->hasUserInputText());
    entry->setMarkdownText(photoEmbed(QStringLiteral("P1")) + QStringLiteral(" words"));
    EXPECT_TRUE(entry->hasUserInputText());
    // Only the embed itself is cut out. The space that followed it stays, so the result is not
    // trimmed.
    EXPECT_EQ(entry->entryTextByRemovingEmbeddedMoments(), QStringLiteral(" words"));
}

TEST_F(QMEntryTextTest, rich_text_character_count_leaves_out_embedded_objects)
{
    QMEntry* entry = newEntry(store);
    entry->setRichTextJSON(QStringLiteral(
        R"({"contents":[{"text":"Hello"},{"embeddedObjects":[{"type":"photo","identifier":"P1"},{"type":"audio","identifier":"A1"}]}]})"));
    // The five letters of "Hello". The photo and the audio add nothing, not even a placeholder
    // character each.
    EXPECT_EQ(entry->characterCount(), 5);
}

// The words a reader sees: no link addresses, list markers or image
// references of the markdown.
TEST_F(QMEntryTextTest, word_count_counts_the_words_a_reader_sees)
{
    // The first row counts Read, the, guide, first, pack and sleep: 6, without the address or the
    // list numbers. The image row counts only "It sat", so the label of an image is left out as
    // well. In the code row the lone "=" is no word, which leaves 4 words of prose and let, x and
    // 1: 7. The table row counts its four cells and not the dashes of the separator.
    const struct {
        const char* markdown;
        qsizetype words;
    } cases[] = {
        { "Read [the guide](https://example.org/guide) first.\n\n1. pack\n2. sleep", 6 },
        { "Read [the guide](https://example.org/guide) first.\n\n1. pack the bag\n2. sleep well tonight", 10 },
        { "- [ ] buy milk\n- [x] call mum\n\t- at six", 6 },
        { "# Trip\n\nSome **bold** and *italic* ~~words~~", 6 },
        { "![a cat on a mat](https://example.org/cat.png)\n\nIt sat", 2 },
        { "A view\n\n![](quillmark-moment://0123456789ABCDEF0123456789ABCDEF)", 2 },
        { "Say `hello there` and\n\n```\nlet x = 1\n```", 7 },
        { "| Day | Miles |\n| --- | --- |\n| Mon | 3 |", 4 },
        { "> quoted words here", 3 },
        { "plain words only", 3 },
        { "", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown);
        QMEntry* entry = newEntry(store, QString::fromUtf8(c.markdown));
        EXPECT_EQ(entry->wordCount(), c.words) << "plain text: " << entry->plainText().toStdString();
    }
}

TEST_F(QMEntryTextTest, prepend_goes_to_the_start_of_either_body)
{
    // This entry was given markdown only, so the text goes straight to the front of that string.
    QMEntry* markdown = newEntry(store, QStringLiteral("body"));
    markdown->prependText(QStringLiteral("Top "));
    EXPECT_EQ(markdown->markdownText(), QStringLiteral("Top body"));

    QMEntry* rich = newEntry(store);
    rich->setRichTextJSON(QStringLiteral(R"({"contents":[{"text":"body"}]})"));
    rich->prependText(QStringLiteral("Top "));
    // The text was put into the document, and the markdown is refreshed from it, so both kinds of
    // body end up with the same markdown.
    EXPECT_EQ(rich->markdownText(), QStringLiteral("Top body"));
}

TEST_F(QMEntryTextTest, prepend_failure_leaves_the_body_and_logs)
{
    QMEntry* rich = newEntry(store, QStringLiteral("kept"));
    // Valid JSON, but an array and not a document. The call with both forms stores it, while the
    // call with the JSON alone refuses the same string, as the next test shows.
    rich->setRichTextJSON(QStringLiteral("[1, 2]"), QStringLiteral("kept"));
    storeside::LogCapture log;
    rich->prependText(QStringLiteral("Top "));
    EXPECT_EQ(rich->richTextJSON(), QStringLiteral("[1, 2]"));
    // A failed prepend must not change one form alone, or the two would no longer tell the same
    // text.
    EXPECT_EQ(rich->markdownText(), QStringLiteral("kept"));
    EXPECT_TRUE(log.messages().join(QLatin1Char('\n')).contains(QStringLiteral("Can't prependText for entry")));
}

TEST_F(QMEntryTextTest, rich_text_that_does_not_decode_is_refused_and_logged)
{
    // A good document goes in first, so that a refused one has something to leave in place. The
    // bad ones cover three failures: valid JSON of the wrong shape, no JSON at all, and a document
    // cut off in the middle.
    const QString document = QStringLiteral(R"({"contents":[{"text":"kept"}]})");
    for (const QString& bad :
        { QStringLiteral("[1, 2]"), QStringLiteral("not json"), QStringLiteral(R"({"contents":)") }) {
        SCOPED_TRACE(bad.toStdString());
        QMEntry* entry = newEntry(store);
        entry->setRichTextJSON(document);
        ASSERT_EQ(entry->markdownText(), QStringLiteral("kept"));
        storeside::LogCapture log;
        entry->setRichTextJSON(bad);
        EXPECT_EQ(entry->richTextJSON(), document);
        EXPECT_EQ(entry->markdownText(), QStringLiteral("kept"));
        EXPECT_TRUE(
            log.messages().join(QLatin1Char('\n')).contains(QStringLiteral("Can't set rich text JSON for entry")));
    }
}

TEST_F(QMEntryTextTest, entry_links_are_rewritten_only_with_identifiers_of_the_right_size)
{
    // Two spellings of a link: the one entryLink makes, and one written out with the quillmark2
    // scheme. Both must be found.
    QMEntry* entry = newEntry(store,
        QStringLiteral("see ") + entrycontent::entryLink(kLinkedX) + QStringLiteral(" and quillmark2://view?entryId=")
            + kLinkedY);
    QStringList seen;
    // Returning nullopt leaves a link as it is. The handler replaces X with Y and declines for Y,
    // yet is asked about both, in text order.
    entry->enumerateEmbeddedEntryLinksWithHandler([&](const QString& id) -> std::optional<QString> {
        seen.append(id);
        return id == kLinkedX ? std::optional(kLinkedY) : std::nullopt;
    });
    EXPECT_EQ(seen, (QStringList { kLinkedX, kLinkedY }));
    // Both links now name Y, but each keeps its own scheme: only the identifier is exchanged, not
    // the whole link.
    EXPECT_EQ(entry->markdownText(),
        QStringLiteral("see ") + entrycontent::entryLink(kLinkedY) + QStringLiteral(" and quillmark2://view?entryId=")
            + kLinkedY);

    storeside::LogCapture log;
    const QString before = entry->markdownText();
    // 31 units are one short of an identifier. Such a replacement is dropped with a log message,
    // since writing it would leave a link that no longer parses as one to an entry.
    entry->enumerateEmbeddedEntryLinksWithHandler(
        [](const QString&) { return std::optional(QString(31, QLatin1Char('C'))); });
    EXPECT_EQ(entry->markdownText(), before);
    EXPECT_TRUE(
        log.messages()
            .join(QLatin1Char('\n'))
            .contains(QStringLiteral(
                "Attempted to update an embedded entry ID with something that is not the size of an entry ID.")));
}

TEST_F(QMEntryTextTest, entry_links_inside_json_with_escaped_slashes_are_rewritten)
{
    QMEntry* entry = newEntry(store);
    // JSON allows a slash to be written as "\/", and the raw string literal keeps those
    // backslashes. A search for the plain "://" would miss this link.
    entry->setRichTextJSON(
        QStringLiteral(R"({"contents":[{"text":"x","attributes":{"linkURL":"quillmark:\/\/view?entryId=%1"}}]})")
            .arg(kLinkedX));
    entry->enumerateEmbeddedEntryLinksWithHandler([](const QString&) { return std::optional(kLinkedY); });
    EXPECT_TRUE(entry->richTextJSON().contains(kLinkedY));
    EXPECT_FALSE(entry->richTextJSON().contains(kLinkedX));
}

TEST_F(QMEntryTextTest, references_mirror_the_linked_entries)
{
    // X is linked twice and Y once, so three links must become two references.
    QMEntry* entry = newEntry(store,
        entrycontent::entryLink(kLinkedX) + QStringLiteral(" ") + entrycontent::entryLink(kLinkedX)
            + QStringLiteral(" ") + entrycontent::entryLink(kLinkedY));
    entry->updateRelatedEntries();
    EXPECT_EQ(referencedIDs(entry), (QSet<QString> { kLinkedX, kLinkedY }));
    EXPECT_EQ(entry->relatedEntryReferences().size(), 2) << "linking X twice keeps one reference";
    QMTestStore::save(store.mainContext());

    // With the links to X gone, the update has to remove its reference too, not just add missing
    // ones.
    entry->setMarkdownText(entrycontent::entryLink(kLinkedY));
    entry->updateRelatedEntries();
    QMTestStore::save(store.mainContext());
    EXPECT_EQ(referencedIDs(entry), (QSet<QString> { kLinkedY }));
}

TEST_F(QMEntryTextTest, references_stay_when_the_markdown_did_not_change)
{
    QMEntry* entry = newEntry(store, entrycontent::entryLink(kLinkedX));
    entry->updateRelatedEntries();
    QMTestStore::save(store.mainContext());
    // Gives the entry an unsaved change that is not a change of its markdown.
    entry->setStarredValue(true);
    // A marker: the text links to X while the reference is made to say Y. Had
    // updateRelatedEntries() worked the references out again, X would be back.
    entry->relatedEntryReferences().first()->setEntryID(kLinkedY);
    entry->updateRelatedEntries();
    EXPECT_EQ(referencedIDs(entry), (QSet<QString> { kLinkedY })) << "no markdown change, no recomputation";
}

TEST_F(QMEntryTextTest, links_of_the_entry)
{
    QMEntry* entry = newEntry(store, QStringLiteral("**Trip**\nmore text"));
    entry->setUuid(kLinkedX);
    EXPECT_EQ(entry->viewLink(), entrycontent::entryLink(kLinkedX));
    const std::optional<QString> markdown = entry->markdownLink();
    ASSERT_TRUE(markdown);
    // The bold marks are gone from the label. Its end is not checked here, only that it goes on
    // after "Trip ".
    EXPECT_TRUE(markdown->startsWith(QStringLiteral("[Trip "))) << markdown->toStdString();
    EXPECT_TRUE(markdown->endsWith(QStringLiteral("](") + entrycontent::entryLink(kLinkedX) + QLatin1Char(')')));
    EXPECT_FALSE(markdown->contains(QStringLiteral("**")));

    // Without an identifier there is nothing to link to, so both calls give nullopt and not a link
    // with an empty ID.
    entry->setUuid(QString());
    EXPECT_FALSE(entry->viewLink());
    EXPECT_FALSE(entry->markdownLink());
}

TEST_F(QMEntryTextTest, the_link_label_is_plain_text_also_without_a_markdown_parser)
{
    // A parser whose scripts are missing, as where the script engine cannot run.
    const platform::Bundle* noScripts
        = platform::Bundle::atPath(testsupport::makeScratchDirectory(QStringLiteral("no-parser-scripts")));
    ASSERT_NE(noScripts, nullptr);
    // Kept so that it can be put back: the shared parser is used by everything in the process,
    // including tests that run later.
    const std::shared_ptr<Remarkable> working = Remarkable::sharedWithCheckboxParsing();
    const auto unavailable = std::make_shared<Remarkable>(true, *noScripts);
    ASSERT_FALSE(unavailable->isAvailable());
    Remarkable::setSharedWithCheckboxParsing(unavailable);
    // The destructor puts the working parser back on every way out, also when a failing ASSERT
    // returns from the test early.
    struct Restore {
        std::shared_ptr<Remarkable> parser;
        ~Restore() { Remarkable::setSharedWithCheckboxParsing(parser); }
    } restore { working };

    // Without the parser the label must still lose its marks. The second row drops the heading
    // sign, the emphasis and the link address, and keeps the link's words: "Trip to the sea".
    const struct {
        const char* text;
        const char* labelStart;
    } cases[] = {
        { "**Trip**\nmore text", "[Trip " },
        { "# *Trip* to the [sea](https://example.com)\n", "[Trip to the sea " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QMEntry* entry = newEntry(store, QString::fromUtf8(c.text));
        entry->setUuid(kLinkedX);
        const std::optional<QString> markdown = entry->markdownLink();
        ASSERT_TRUE(markdown);
        EXPECT_TRUE(markdown->startsWith(QString::fromUtf8(c.labelStart))) << markdown->toStdString();
    }
}

} // namespace
