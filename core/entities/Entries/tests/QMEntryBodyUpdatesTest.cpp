// Entry body updates: editor saves of both forms, unchanged and unreadable documents, checklist
// counts and appended text.
#include "core/entities/Entries/tests/QMEntryContentTestSupport.h"

#include "core/entities/Attachments/QMEditorRichTextExporter.h"
#include "core/entities/Body/QMEditorTextToNodes.h"
#include "core/entities/Body/QMMarkdownParser.h"
#include "core/entities/Body/QMRichTextFromDocument.h"
#include "core/entities/Body/QMRichTextJSONDocument.h"
#include "core/entities/Body/QMRichTextJSONToMarkdownConverter.h"
#include "core/entities/Body/QMUnmarkedMarkdown.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Entries/Entry/QMEntryBodyText.h"
#include "core/entities/Entries/Entry/QMEntryBodyUpdates.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/model/Store/tests/LogCapture.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <optional>
#include <thread>

using namespace entrycontent;

namespace {

// The document's text with each embedded group as "[E]"; "<none>" when the
// JSON does not decode.
QString textWithEmbedMarks(const QString& json)
{
    // An undecodable document gives a marker instead of an empty text, so a comparison fails with
    // a readable value and an empty body can't be mistaken for a broken one.
    const std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(json);
    if (!document)
        return QStringLiteral("<none>");
    QString text;
    // Nodes are joined with no separator, so runs split only by their style read as one text. A
    // node with embedded objects gives one mark however many it holds: an intro, an audio node and
    // "After" read as "Intro\n[E]After".
    for (const EditorTextNode& node : document->contents)
        text += node.hasEmbeddedObjects() ? QStringLiteral("[E]") : node.text();
    return text;
}

// The messages are searched as one string, so a check passes whichever logged line holds the
// phrase and doesn't depend on how many were logged.
QString joined(const storeside::LogCapture& log)
{
    return log.messages().join(QLatin1Char('\n'));
}

// GoogleTest builds a new fixture object for each test, so each starts with its own store and
// entries never carry over. The entries are handled as plain pointers and are not deleted by the
// tests.
class QMEntryBodyUpdatesTest : public ::testing::Test {
protected:
    QMTestStore store;

    QMEntry* richEntry(const QString& text)
    {
        QMEntry* entry = newEntry(store);
        entry->setRichTextJSON(entrycontent::textDocument(text));
        return entry;
    }
};

// ---- The editor's save ----

namespace {

// Markdown appended to a body, with or without the line-break flag.
struct AppendCase {
    // One test takes this as the text of a rich text document, the other as the entry's markdown.
    QString body;
    QString markdown;
    bool flag;
    // What this is compared with depends on the test. For a rich text entry it is the document's
    // text, where "- item" shows as "item" because the markdown was parsed; for a markdown entry
    // it is the stored markdown itself, marks included.
    QString expected;
};

} // namespace

TEST_F(QMEntryBodyUpdatesTest, editor_save_writes_the_document_and_the_storage_markdown)
{
    QMEntry* entry = newEntry(store);
    QMRichTextStorage storage;
    storage.stylist()->setSkipStyling(true);
    // The two runs differ only in the bold attribute. They have to come back as two nodes, with
    // the space kept at the start of the second one.
    storage.append(platform::AttributedString(QStringLiteral("Bold"), { { QMTextAttributes::bold(), true } }));
    storage.append(platform::AttributedString(QStringLiteral(" and plain")));

    entry->updateRichTextJSON(storage);

    const std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(entry->richTextJSON());
    ASSERT_TRUE(document);
    // The size is asserted, not just expected, because the lines below index both nodes and must
    // not run on a shorter list.
    ASSERT_EQ(document->contents.size(), 2);
    EXPECT_EQ(document->contents[0].text(), QStringLiteral("Bold"));
    ASSERT_TRUE(document->contents[0].attributes());
    EXPECT_EQ(document->contents[0].attributes()->bold, true);
    EXPECT_EQ(document->contents[1].text(), QStringLiteral(" and plain"));
    // Equality with current() alone would also hold if both sides lacked a creator or changed
    // together. The checks that follow therefore fix the values: a creator is present, the version
    // is 1 and small lines are marked as removed.
    EXPECT_EQ(document->meta, QMRichTextJSONDocument::MetadataNode::current());
    ASSERT_TRUE(document->meta && document->meta->created);
    EXPECT_EQ(document->meta->version, 1);
    EXPECT_EQ(document->meta->smallLinesRemoved, true);

    // The expected markdown comes from the converter run on the same storage, so this test doesn't
    // fix how bold is written. The check after it keeps two empty strings from passing as equal.
    EXPECT_EQ(entry->markdownText(), QMRichTextJSONToMarkdownConverter::markdownTextFromTextStorage(storage));
    EXPECT_TRUE(entry->markdownText().contains(QStringLiteral("Bold"))) << entry->markdownText().toStdString();
}

TEST_F(QMEntryBodyUpdatesTest, editor_save_of_json_equal_text_writes_nothing)
{
    QMEntry* entry = newEntry(store);
    QMRichTextStorage storage(platform::AttributedString(QStringLiteral("Same text")));
    storage.stylist()->setSkipStyling(true);
    entry->updateRichTextJSON(storage);
    QMTestStore::save(store.mainContext());
    // The change ID is read after the store is saved, so that the comparison further down sees
    // only what the next save did.
    const QString changeID = entry->changeID();
    const QString json = entry->richTextJSON();

    // The same document with other key order and spacing, beside a markdown
    // the storage would not give: an unchanged save must leave both alone.
    const QString reformatted
        = QStringLiteral(" { \"meta\" : %1 , \"contents\" : [ {\"text\" : \"Same text\"} ] } ")
              .arg(QString::fromStdString(QMRichTextJSONDocument::document(json)->toJSON()["meta"].dump(2)));
    entry->setValueViaOriginalCoreDataMethod(reformatted, QMEntryAttributes::richTextJSON());
    entry->setMarkdownText(QStringLiteral("kept markdown"));
    QMTestStore::save(store.mainContext());
    const QString changeIDBefore = entry->changeID();
    // This proves that a real change followed by a save gives a new change ID. Without it, the
    // equal IDs checked after the unchanged editor save would say nothing.
    EXPECT_NE(changeIDBefore, changeID);

    // The same storage is saved again, this time through updateRichTextJSONWithTextStorage. The
    // stored string differs from what the storage would write only in its layout, so the
    // comparison has to be made on decoded content, not on characters.
    entry->updateRichTextJSONWithTextStorage(storage);

    // Pending changes are checked before the next store save, which would clear them and hide a
    // needless write.
    EXPECT_FALSE(entry->hasChanges());
    EXPECT_EQ(entry->richTextJSON(), reformatted);
    EXPECT_EQ(entry->markdownText(), QStringLiteral("kept markdown"));
    QMTestStore::save(store.mainContext());
    EXPECT_EQ(entry->changeID(), changeIDBefore);

    // A real edit must still be written. This shows that the earlier save was skipped because the
    // documents were equal, and that the odd markdown is replaced once the text differs.
    storage.appendText(QStringLiteral(" more"));
    entry->updateRichTextJSON(storage);
    EXPECT_EQ(textWithEmbedMarks(entry->richTextJSON()), QStringLiteral("Same text more"));
    EXPECT_EQ(entry->markdownText(), QStringLiteral("Same text more"));
}

TEST_F(QMEntryBodyUpdatesTest, editor_save_over_an_unreadable_document_leaves_both_forms_as_stored)
{
    // A body a newer version wrote (cut off here), and two that are JSON
    // but no document; the editor shows each from its markdown.
    const QString stored[] = {
        QStringLiteral(R"({"contents":[{"text":"London entry","futureKind":)"),
        QStringLiteral("[1, 2]"),
        QStringLiteral(R"({"contents":"London entry"})"),
    };
    for (const QString& json : stored) {
        SCOPED_TRACE(json.toStdString());
        QMEntry* entry = newEntry(store);
        entry->setRichTextJSON(json, QStringLiteral("London entry"));
        // Saving first clears the changes made by the setup, so hasChanges() below reports only
        // what the editor's save did.
        QMTestStore::save(store.mainContext());
        ASSERT_TRUE(entry->hasUnreadableRichText());
        QMRichTextStorage storage(platform::AttributedString(QStringLiteral("London entry, typed over")));
        storage.stylist()->setSkipStyling(true);

        storeside::LogCapture log;
        entry->updateRichTextJSONWithTextStorage(storage);

        EXPECT_FALSE(entry->hasChanges());
        EXPECT_EQ(entry->richTextJSON(), json);
        EXPECT_EQ(entry->markdownText(), QStringLiteral("London entry"));
        EXPECT_TRUE(joined(log).contains(QStringLiteral("Can't save the editor's text"))) << joined(log).toStdString();
    }
    // A readable body, and none at all, take the editor's text.
    for (QMEntry* entry : { richEntry(QStringLiteral("London entry")), newEntry(store) }) {
        EXPECT_FALSE(entry->hasUnreadableRichText());
        QMRichTextStorage storage(platform::AttributedString(QStringLiteral("London entry, typed over")));
        storage.stylist()->setSkipStyling(true);
        entry->updateRichTextJSON(storage);
        EXPECT_EQ(textWithEmbedMarks(entry->richTextJSON()), QStringLiteral("London entry, typed over"));
    }
}

// Shown from its markdown, an unreadable document is also read from it for
// its plain text, words and search text: it gave none, so the entry the list
// showed could not be found.
TEST_F(QMEntryBodyUpdatesTest, an_unreadable_document_is_read_from_its_markdown_for_its_text_and_counts)
{
    // The text has no markdown marks, so its plain text, its title and the markdown are the same
    // string, and the counts can be taken from it directly: 3 words and 17 characters.
    const QString markdown = QStringLiteral("Deep harbour walk");
    // The first string is valid JSON whose node is an array; the second breaks off inside a
    // string. Salvaging the second would give "Deep harb", two words instead of three, so the
    // checks also rule out a partial read.
    for (const QString& json :
        { QStringLiteral(R"({"contents":[[[]]]})"), QStringLiteral(R"({"contents":[{"text":"Deep harb)") }) {
        SCOPED_TRACE(json.toStdString());
        QMEntry* entry = newEntry(store);
        entry->setRichTextJSON(json, markdown);
        ASSERT_TRUE(entry->hasUnreadableRichText());
        EXPECT_EQ(QMEntryBodyText::plainTextOfBody(markdown, json), markdown);
        EXPECT_EQ(QMEntryBodyText::plainText(*entry), markdown);
        EXPECT_EQ(QMEntryBodyText::title(*entry), markdown);
        EXPECT_EQ(entry->wordCount(), 3);
        EXPECT_EQ(entry->characterCount(), markdown.size());
    }
    // A readable document is still read, not its markdown.
    QMEntry* readable = richEntry(QStringLiteral("From the document"));
    // The two forms are made to disagree on purpose, so that the result shows which of them was
    // read.
    readable->setMarkdownText(QStringLiteral("Other words"));
    EXPECT_EQ(QMEntryBodyText::plainText(*readable), QStringLiteral("From the document"));
}

// ---- Checklist counts ----

// A text without an item's hyphen and bracket is not read item by item.
TEST_F(QMEntryBodyUpdatesTest, checklist_counts_take_hyphen_items_only)
{
    // In the first case the indented item and the capital X count, the starred line doesn't: 3
    // items, 2 done. The second has a missing space, an unknown mark, a double space and an item
    // in mid-line, so none counts. In the third a tab may come before the item and nothing need
    // follow the brackets. The last two differ in the scan only: "-[x]" and "- \[x" don't start
    // one, while the link's "- [" does and still counts nothing.
    const struct {
        QString markdown;
        qint64 total;
        qint64 completed;
        bool scanned;
    } cases[] = {
        { QStringLiteral("- [x] milk\n- [ ] eggs\n   - [X] bread\n* [x] starred"), 3, 2, true },
        { QStringLiteral("-[x] tight\n- [y] other\n-  [x] wide\ntext - [x] inline"), 0, 0, true },
        { QStringLiteral("\t- [ ] tab\n\n- [ ]"), 2, 0, true },
        { QString(), 0, 0, false },
        { QStringLiteral("A day by the sea.\n- a list\n-[x] \\- \\[x\\]"), 0, 0, false },
        { QStringLiteral("A day by the sea.\n- [a link](https://example.com)"), 0, 0, true },
    };
    for (const auto& c : cases) {
        QMEntry* entry = newEntry(store);
        // The counter runs on over the whole process, so only its growth is compared. It is read
        // after the entry is made, which leaves any scan done while creating the entry out of the
        // difference.
        const quint64 scans = QMEntryBodyUpdates::checklistScanCount();
        entry->setMarkdownText(c.markdown);
        EXPECT_EQ(QMEntryBodyUpdates::checklistScanCount() - scans, c.scanned ? 1u : 0u) << c.markdown.toStdString();
        // The counts are optional values and must be set even when no scan ran. A text without
        // items stores 0 and 0, not an absent count.
        ASSERT_TRUE(entry->checklistTotalItems()) << c.markdown.toStdString();
        ASSERT_TRUE(entry->checklistCompletedItems()) << c.markdown.toStdString();
        EXPECT_EQ(*entry->checklistTotalItems(), c.total) << c.markdown.toStdString();
        EXPECT_EQ(*entry->checklistCompletedItems(), c.completed) << c.markdown.toStdString();
    }
}

// ---- Appending ----

TEST_F(QMEntryBodyUpdatesTest, append_text_follows_the_kind_of_entry)
{
    // An entry that has markdown and no JSON stays a markdown entry when text is appended: no
    // document is made for it, and the text is joined on without a separator.
    QMEntry* markdown = newEntry(store, QStringLiteral("Old"));
    markdown->appendText(QStringLiteral(" new"));
    EXPECT_EQ(markdown->markdownText(), QStringLiteral("Old new"));
    EXPECT_TRUE(markdown->richTextJSON().isNull());
    EXPECT_FALSE(markdown->usingRichText());

    QMEntry* rich = richEntry(QStringLiteral("Old"));
    rich->appendText(QStringLiteral("new"));
    EXPECT_EQ(textWithEmbedMarks(rich->richTextJSON()), QStringLiteral("Oldnew"));
    EXPECT_EQ(rich->markdownText(), QStringLiteral("Oldnew"));
    EXPECT_EQ(
        QMRichTextJSONDocument::document(rich->richTextJSON())->meta, QMRichTextJSONDocument::MetadataNode::current());

    // With neither form present there is no kind to keep, so the first appended text turns the
    // entry into a rich text one.
    QMEntry* empty = newEntry(store);
    empty->appendText(QStringLiteral("first"));
    EXPECT_EQ(textWithEmbedMarks(empty->richTextJSON()), QStringLiteral("first"));
    EXPECT_TRUE(empty->usingRichText());
}

TEST_F(QMEntryBodyUpdatesTest, a_body_made_ahead_is_written_only_into_an_empty_rich_text_entry)
{
    // Elsewhere the text is appended as without it.
    QMEntry* rich = richEntry(QStringLiteral("Old"));
    // The ready body is made from "new" alone. Writing it here in place of the stored document
    // would lose "Old", so the entry's own content has to decide whether it may be used.
    QMEntryBodyUpdates::appendText(*rich, QStringLiteral("new"), QMEntryBodyUpdates::plainBody(QStringLiteral("new")));
    EXPECT_EQ(textWithEmbedMarks(rich->richTextJSON()), QStringLiteral("Oldnew"));
    EXPECT_EQ(rich->markdownText(), QStringLiteral("Oldnew"));

    // An entry with markdown but no JSON must not be taken for an empty one. Testing only for a
    // missing document would overwrite "Old" and switch the entry to rich text.
    QMEntry* markdown = newEntry(store, QStringLiteral("Old"));
    QMEntryBodyUpdates::appendText(
        *markdown, QStringLiteral(" new"), QMEntryBodyUpdates::plainBody(QStringLiteral(" new")));
    EXPECT_EQ(markdown->markdownText(), QStringLiteral("Old new"));
    EXPECT_FALSE(markdown->usingRichText());

    QMEntry* empty = newEntry(store);
    QMEntryBodyUpdates::appendText(
        *empty, QStringLiteral("first"), QMEntryBodyUpdates::plainBody(QStringLiteral("first")));
    EXPECT_EQ(textWithEmbedMarks(empty->richTextJSON()), QStringLiteral("first"));
    EXPECT_EQ(empty->markdownText(), QStringLiteral("first"));
}

// Text appended to a new entry, plain prose or not: the JSON holds the
// text and the markdown is what that JSON reads as, the same for bodies
// the markdown is taken from directly and for the others.
TEST_F(QMEntryBodyUpdatesTest, text_appended_to_a_new_entry_gives_the_markdown_its_json_reads_as)
{
    QStringList bodies = {
        QStringLiteral(
            "Entry 7: a day of writing, walking and reading, with \"quotes\", commas, and a second line.\nThe end."),
        QStringLiteral("One line"),
        QStringLiteral("Dinner in Lyon (with Anne) - lovely!\nWhat a day? Yes; it was."),
        QStringLiteral("Caf\u00e9 cr\u00e8me\n\u65e5\u8a18"),
        QStringLiteral("Ends with a dot."),
        QStringLiteral("a **bold** word"),
        QStringLiteral("- item\n- other"),
        QStringLiteral("see www.example.com"),
        QStringLiteral("blank\n\nline"),
        QStringLiteral("ends with a break\n"),
        QStringLiteral("snake_case and 2 * 3"),
        QStringLiteral("# Title"),
    };
    // Made-up bodies of words, address pieces and marks (fixed seed).
    const QStringList pieces = {
        QStringLiteral("walk"),
        QStringLiteral("A"),
        QStringLiteral("www"),
        QStringLiteral("com"),
        QStringLiteral("9"),
        QStringLiteral("\u00e9t\u00e9"),
        QStringLiteral(" "),
        QStringLiteral(" "),
        QStringLiteral("\n"),
        QStringLiteral("."),
        QStringLiteral(":"),
        QStringLiteral(","),
        QStringLiteral("-"),
        QStringLiteral("!"),
        QStringLiteral("'"),
        QStringLiteral("\""),
        QStringLiteral("("),
        QStringLiteral(")"),
        QStringLiteral("*"),
        QStringLiteral("_"),
        QStringLiteral("#"),
        QStringLiteral("["),
        QStringLiteral("\\"),
        QStringLiteral(">"),
    };
    QRandomGenerator random(6802);
    for (int round = 0; round < 400; ++round) {
        // The fixed start keeps the body from being empty and puts a letter before the drawn
        // pieces. Marks such as "#" and ">" can still open a line, but only after a drawn line
        // break.
        QString body = QStringLiteral("Day");
        // bounded(12) gives 0 to 11, so each body gets 1 to 12 pieces. The space is listed twice
        // among the 24 pieces and is drawn about once in 12, twice as often as any other.
        const int count = 1 + int(random.bounded(12));
        for (int i = 0; i < count; ++i)
            body += pieces.at(int(random.bounded(qsizetype(pieces.size()))));
        bodies.append(body);
    }
    int prose = 0;
    for (const QString& body : std::as_const(bodies)) {
        SCOPED_TRACE(body.toStdString());
        QMEntry* entry = newEntry(store);
        entry->appendText(body);
        ASSERT_FALSE(entry->richTextJSON().isEmpty());
        // Appended text is taken literally, not parsed: "a **bold** word" keeps its asterisks in
        // the document's text, and a trailing line break stays too.
        EXPECT_EQ(textWithEmbedMarks(entry->richTextJSON()), body);
        EXPECT_EQ(entry->markdownText(),
            QMRichTextJSONToMarkdownConverter::markdownTextFromRichTextJSON(entry->richTextJSON()));
        // The document a text storage holding the body gives, whichever way
        // the entry made it.
        QMRichTextStorage storage;
        storage.stylist()->setSkipStyling(true);
        storage.appendText(body);
        // The JSON strings are compared character by character, so a shorter way of making the
        // document must match the storage's way in key order, node splitting and metadata, not
        // just in text.
        EXPECT_EQ(entry->richTextJSON(),
            QMEditorTextToNodes::document(textWithOnlyQuillmarkAttributes(storage)).jsonString());
        // The same body made ahead on another thread, as an import makes it.
        std::optional<QMEntryBodyUpdates::PlainBody> ahead;
        // The thread is joined at once, before the captured variable is read, so the write is
        // finished and visible here. Only the text is handed to plainBody; the entry and the store
        // are not touched from the other thread.
        std::thread([&] { ahead = QMEntryBodyUpdates::plainBody(body); }).join();
        // A body is made ahead for exactly those texts that QMPlainTextOfUnmarkedMarkdown accepts.
        // For the others the optional is empty, and appendText below must then reach the same JSON
        // and markdown by itself.
        EXPECT_EQ(ahead.has_value(), QMPlainTextOfUnmarkedMarkdown(body).has_value());
        QMEntry* madeAhead = newEntry(store);
        QMEntryBodyUpdates::appendText(*madeAhead, body, ahead);
        EXPECT_EQ(madeAhead->richTextJSON(), entry->richTextJSON());
        EXPECT_EQ(madeAhead->markdownText(), entry->markdownText());
        if (QMPlainTextOfUnmarkedMarkdown(body))
            ++prose;
    }
    // Both kinds in good numbers.
    EXPECT_GT(prose, 50);
    EXPECT_GT(bodies.size() - prose, 50);
}

TEST_F(QMEntryBodyUpdatesTest, append_markdown_to_rich_text_puts_line_breaks_as_the_flag_and_list_ask)
{
    // Line breaks at the end of the body are dropped first, whatever the flag says: three breaks
    // become one with the flag, and "\r\n", U+2029 and "\n" vanish without it. A list item with
    // the flag gets two breaks, and its hyphen becomes formatting, not text. Empty markdown leaves
    // "Hello" as it was.
    const AppendCase cases[] = {
        { QStringLiteral("Hello"), QStringLiteral("World"), false, QStringLiteral("HelloWorld") },
        { QStringLiteral("Hello"), QStringLiteral("World"), true, QStringLiteral("Hello\nWorld") },
        { QStringLiteral("Hello"), QStringLiteral("- item"), true, QStringLiteral("Hello\n\nitem") },
        { QStringLiteral("Hello\n\n\n"), QStringLiteral("World"), true, QStringLiteral("Hello\nWorld") },
        { QStringLiteral("Hello\r\n\u2029\n"), QStringLiteral("World"), false, QStringLiteral("HelloWorld") },
        { QStringLiteral("Hello"), QString(), false, QStringLiteral("Hello") },
    };
    for (const auto& c : cases) {
        QMEntry* entry = richEntry(c.body);
        entry->appendMarkdown(c.markdown, c.flag);
        EXPECT_EQ(textWithEmbedMarks(entry->richTextJSON()), c.expected)
            << c.body.toStdString() << " + " << c.markdown.toStdString() << " flag " << c.flag;
    }

    QMEntry* onNewLine = richEntry(QStringLiteral("Hello"));
    onNewLine->appendMarkdownOnNewLine(QStringLiteral("**World**"));
    const std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(onNewLine->richTextJSON());
    ASSERT_TRUE(document);
    EXPECT_EQ(textWithEmbedMarks(onNewLine->richTextJSON()), QStringLiteral("Hello\nWorld"));
    // The last node holds the word alone, so the line break belongs to an earlier node and isn't
    // bold. The asterisks became an attribute and come back only in the markdown.
    EXPECT_EQ(document->contents.last().text(), QStringLiteral("World"));
    ASSERT_TRUE(document->contents.last().attributes());
    EXPECT_EQ(document->contents.last().attributes()->bold, true);
    EXPECT_TRUE(onNewLine->markdownText().contains(QStringLiteral("**World**")))
        << onNewLine->markdownText().toStdString();
}

TEST_F(QMEntryBodyUpdatesTest, append_markdown_to_a_markdown_entry_stays_markdown)
{
    // White space at the end goes only from the first line break on: "text\n  \n " loses all of
    // it, while the two spaces in "text  " stay. A list item starts a new line even without the
    // flag, since its mark wouldn't begin a list in mid-line. With the flag it gets a second
    // break, but not when the body was only breaks: "\n\n" gives "\n- item".
    const AppendCase cases[] = {
        { QStringLiteral("text\n\n"), QStringLiteral("- item"), true, QStringLiteral("text\n\n- item") },
        { QStringLiteral("text\n  \n "), QStringLiteral("more"), true, QStringLiteral("text\nmore") },
        { QStringLiteral("text\n\n"), QStringLiteral("more"), false, QStringLiteral("textmore") },
        { QStringLiteral("text"), QStringLiteral("* star"), false, QStringLiteral("text\n* star") },
        { QStringLiteral("text  "), QStringLiteral("more"), true, QStringLiteral("text  \nmore") },
        { QStringLiteral("\n\n"), QStringLiteral("- item"), true, QStringLiteral("\n- item") },
    };
    for (const auto& c : cases) {
        QMEntry* entry = newEntry(store, c.body);
        entry->appendMarkdown(c.markdown, c.flag);
        EXPECT_EQ(entry->markdownText(), c.expected) << c.body.toStdString() << " + " << c.markdown.toStdString();
        EXPECT_TRUE(entry->richTextJSON().isEmpty()) << c.body.toStdString();
    }
}

TEST_F(QMEntryBodyUpdatesTest, append_rich_text_json_adds_the_nodes_and_keeps_the_stored_metadata)
{
    QMEntry* entry = newEntry(store);
    QMRichTextJSONDocument stored({ EditorTextNode::text(QStringLiteral("Hello")) });
    // These values differ from current(), which marks small lines as removed and names a creator.
    // The check on the result can therefore tell kept metadata from metadata written anew.
    stored.meta = QMRichTextJSONDocument::MetadataNode { 1, false, std::nullopt };
    entry->setRichTextJSON(stored.jsonString());

    QMRichTextJSONDocument appended(
        { EditorTextNode::text(QStringLiteral("World")), EditorTextNode::embeddedContent({}) });
    // The appended document brings no metadata of its own, so taking over its empty value would
    // also show up as a loss.
    appended.meta = std::nullopt;
    entry->appendRichTextJSON(appended.jsonString(), false);

    const std::optional<QMRichTextJSONDocument> result = QMRichTextJSONDocument::document(entry->richTextJSON());
    ASSERT_TRUE(result);
    EXPECT_EQ(textWithEmbedMarks(entry->richTextJSON()), QStringLiteral("HelloWorld[E]"));
    EXPECT_EQ(result->meta, stored.meta);
    EXPECT_EQ(
        entry->markdownText(), QMRichTextJSONToMarkdownConverter::markdownTextFromRichTextJSON(entry->richTextJSON()));

    QMEntry* onNewLine = richEntry(QStringLiteral("Hello"));
    onNewLine->appendRichTextJSON(entrycontent::textDocument(QStringLiteral("World")), true);
    EXPECT_EQ(textWithEmbedMarks(onNewLine->richTextJSON()), QStringLiteral("Hello\nWorld"));

    // The line break asked for is left out when the document ends in an embedded object. The
    // markdown given beside it ends in a break, so the two forms differ here and the result
    // follows from the document.
    QMEntry* endsWithObject = newEntry(store);
    endsWithObject->setRichTextJSON(
        QMRichTextJSONDocument({ EditorTextNode::embeddedContent({}) }).jsonString(), QStringLiteral("line\n"));
    endsWithObject->appendRichTextJSON(entrycontent::textDocument(QStringLiteral("World")), true);
    EXPECT_EQ(textWithEmbedMarks(endsWithObject->richTextJSON()), QStringLiteral("[E]World"))
        << "no text at the end of either body: no line break";
}

TEST_F(QMEntryBodyUpdatesTest, append_rich_text_json_converts_a_markdown_entry)
{
    // The markdown is parsed before the append, so "**old**" becomes a bold run and the document's
    // text has no asterisks. There is no stored metadata to keep, hence current() below, and the
    // markdown made from the new document has to show the bold again.
    QMEntry* entry = newEntry(store, QStringLiteral("Some **old** text"));
    ASSERT_FALSE(entry->usingRichText());
    entry->appendRichTextJSON(entrycontent::textDocument(QStringLiteral("New")), true);

    EXPECT_TRUE(entry->usingRichText());
    EXPECT_EQ(textWithEmbedMarks(entry->richTextJSON()), QStringLiteral("Some old text\nNew"));
    const std::optional<QMRichTextJSONDocument> result = QMRichTextJSONDocument::document(entry->richTextJSON());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->meta, QMRichTextJSONDocument::MetadataNode::current());
    EXPECT_TRUE(entry->markdownText().contains(QStringLiteral("**old**"))) << entry->markdownText().toStdString();
    EXPECT_TRUE(entry->markdownText().endsWith(QStringLiteral("New"))) << entry->markdownText().toStdString();
}

TEST_F(QMEntryBodyUpdatesTest, append_rich_text_json_refuses_text_that_is_not_a_document)
{
    QMEntry* entry = richEntry(QStringLiteral("Hello"));
    const QString before = entry->richTextJSON();
    const QString markdownBefore = entry->markdownText();
    storeside::LogCapture log;
    // The text is valid JSON with the right key but a number where the nodes belong, so parsing
    // alone isn't enough to accept it. Without the line break flag, nothing at all may change.
    entry->appendRichTextJSON(QStringLiteral("{\"contents\": 5}"), false);
    EXPECT_EQ(entry->richTextJSON(), before);
    EXPECT_EQ(entry->markdownText(), markdownBefore);
    EXPECT_TRUE(
        joined(log).contains(QStringLiteral("Attempted to append invalid rich text JSON to an existing entry")));

    // The line break asked for comes first and stays.
    entry->appendRichTextJSON(QStringLiteral("not json"), true);
    EXPECT_EQ(textWithEmbedMarks(entry->richTextJSON()), QStringLiteral("Hello\n"));
}

TEST_F(QMEntryBodyUpdatesTest, appending_to_an_undecodable_body_leaves_it_unchanged)
{
    // The second and third operations also ask for a line break. The exact comparisons below show
    // that not even this is written when the entry's own body can't be decoded, unlike the case of
    // a good body and bad appended text.
    const std::function<void(QMEntry*)> appends[] = {
        [](QMEntry* e) { e->appendText(QStringLiteral("x")); },
        [](QMEntry* e) { e->appendMarkdown(QStringLiteral("x"), true); },
        [](QMEntry* e) { e->appendRichTextJSON(entrycontent::textDocument(QStringLiteral("x")), true); },
        [](QMEntry* e) { e->prependText(QStringLiteral("x")); },
    };
    int index = 0;
    for (const auto& append : appends) {
        QMEntry* entry = newEntry(store);
        entry->setRichTextJSON(QStringLiteral("[1, 2]"), QStringLiteral("kept"));
        // The capture is made anew for each operation, so a message logged by an earlier one can't
        // satisfy the check for a later one.
        storeside::LogCapture log;
        append(entry);
        EXPECT_EQ(entry->richTextJSON(), QStringLiteral("[1, 2]")) << "operation " << index;
        EXPECT_EQ(entry->markdownText(), QStringLiteral("kept")) << "operation " << index;
        EXPECT_TRUE(joined(log).contains(QStringLiteral("Can't "))) << "operation " << index;
        ++index;
    }
}

// ---- Transcriptions ----

TEST_F(QMEntryBodyUpdatesTest, transcription_goes_below_its_audio_in_rich_text_only)
{
    const QString audioJSON = QStringLiteral(
        R"({"contents":[{"text":"Intro\n"},{"embeddedObjects":[{"type":"audio","identifier":"A1"}]},{"text":"After"}],)"
        R"("meta":{"version":1,"small-lines-removed":true,"created":{"platform":"test","version":1}}})");
    // The content the editor hands over: the one its text shows.
    const std::shared_ptr<QMRichTextStorage> shown
        = QMRichTextFromDocument::buildTextStorage(*QMRichTextJSONDocument::document(audioJSON));
    // U+FFFC is the object replacement character, which stands in the storage's string for the
    // embedded audio. The attribute has to be read at exactly that position, and indexOf gives -1
    // when it is missing, so the index is asserted before use.
    const qsizetype objectIndex = shown->string().indexOf(QChar(0xFFFC));
    ASSERT_GE(objectIndex, 0);
    const std::shared_ptr<const QMTextEmbeddedContent> audio = platform::attributeObject<QMTextEmbeddedContent>(
        shown->attribute(QMTextAttributes::embeddedContent(), objectIndex));
    ASSERT_TRUE(audio);
    const auto otherAudio
        = QMTextEmbeddedContent::createWithMomentURLs({ QUrl(QStringLiteral("quillmark-moment:///audio/B2")) });

    QMEntry* entry = newEntry(store);
    entry->setRichTextJSON(audioJSON);
    // The audio has text on both sides, so the result shows the exact place: right below the audio
    // and before "After", not at the end of the entry.
    entry->insertTranscriptionText(QStringLiteral("spoken words"), audio);
    // The words, then a horizontal rule that sets them apart from what follows.
    EXPECT_EQ(textWithEmbedMarks(entry->richTextJSON()), QStringLiteral("Intro\n[E]spoken words[E]After"));
    EXPECT_TRUE(entry->richTextJSON().contains(QStringLiteral(R"("type":"horizontalRuleLine")")))
        << entry->richTextJSON().toStdString();

    const QString afterFirst = entry->richTextJSON();
    // This content names an audio the document doesn't hold. There is no place to put the words,
    // so they must not land at the end or below the other audio.
    entry->insertTranscriptionText(QStringLiteral("elsewhere"), otherAudio);
    EXPECT_EQ(textWithEmbedMarks(entry->richTextJSON()), textWithEmbedMarks(afterFirst));

    // The markdown does refer to the same audio, so the refusal comes from the kind of entry and
    // not from a failed search.
    QMEntry* markdown = newEntry(store, QStringLiteral("![](quillmark-moment:///audio/A1)"));
    storeside::LogCapture log;
    markdown->insertTranscriptionText(QStringLiteral("spoken words"), audio);
    EXPECT_EQ(markdown->markdownText(), QStringLiteral("![](quillmark-moment:///audio/A1)"));
    EXPECT_TRUE(markdown->richTextJSON().isNull());
    EXPECT_TRUE(joined(log).contains(
        QStringLiteral("Please insert transcription text into an entry that has been converted to richTextJSON")));

    QMEntry* empty = newEntry(store);
    empty->insertTranscriptionText(QStringLiteral("spoken words"), audio);
    EXPECT_TRUE(empty->richTextJSON().isNull());
}

// ---- Derived text ----

TEST_F(QMEntryBodyUpdatesTest, title_is_the_first_line_of_at_most_eighty_units)
{
    // The line is longer than the limit, so 100 characters give a title of 80. U+2029 ends the
    // first line just as "\n" does, and both kinds of entry follow the same rules.
    const QString longLine = QString(100, QLatin1Char('a'));
    const struct {
        QString body;
        bool rich;
        QString title;
    } cases[] = {
        { QStringLiteral("First line\nSecond line"), true, QStringLiteral("First line") },
        { longLine + QStringLiteral("\nSecond"), true, QString(80, QLatin1Char('a')) },
        { QStringLiteral("No breaks at all"), true, QStringLiteral("No breaks at all") },
        { QStringLiteral("Para\u2029graph"), true, QStringLiteral("Para") },
        { QStringLiteral("Markdown first\nrest"), false, QStringLiteral("Markdown first") },
        { longLine, false, QString(80, QLatin1Char('a')) },
    };
    for (const auto& c : cases) {
        QMEntry* entry = c.rich ? richEntry(c.body) : newEntry(store, c.body);
        EXPECT_EQ(entry->title(), c.title) << c.body.toStdString();
    }
    EXPECT_EQ(newEntry(store)->title(), QString());
}

TEST_F(QMEntryBodyUpdatesTest, plain_text_drops_styling_and_adds_no_attachments)
{
    QMEntry* entry = newEntry(store);
    entry->setRichTextJSON(
        QStringLiteral(R"({"contents":[{"text":"Bold","attributes":{"bold":true}},{"text":"\nplain"}]})"));
    // The photo belongs to the entry but its body doesn't show it. richTextExporter() would write
    // it into the document, so this guards against plain text being made that way, where mere
    // reading would change the entry.
    newAttachment<QMPhoto>(store, QStringLiteral("P1"), entry);

    EXPECT_EQ(entry->plainText(), QStringLiteral("Bold\nplain"));
    EXPECT_FALSE(entry->richTextJSON().contains(QStringLiteral("P1"))) << "plain text must not embed attachments";

    QMEntry* markdown = newEntry(store, QStringLiteral("Just markdown"));
    EXPECT_EQ(markdown->plainText(), QStringLiteral("Just markdown"));
}

TEST_F(QMEntryBodyUpdatesTest, title_and_plain_text_keep_the_markdown_when_its_parse_runs_out_of_time)
{
    // The shared parser, with a time limit already spent: every run fails.
    struct SharedParserSwap {
        // The member's initializer runs before the constructor's body, so the parser in use is
        // kept before it is replaced. The destructor puts it back however the test ends; otherwise
        // later tests in the same process would have each parse fail.
        std::shared_ptr<Remarkable> saved = Remarkable::sharedWithCheckboxParsing();
        SharedParserSwap()
        {
            auto outOfTime = std::make_shared<Remarkable>(true);
            outOfTime->setRunLimits({ std::chrono::milliseconds(0) });
            Remarkable::setSharedWithCheckboxParsing(outOfTime);
        }
        ~SharedParserSwap() { Remarkable::setSharedWithCheckboxParsing(saved); }
    } swap;
    // The unpaired marks make the fallback visible: they must come through unchanged, and the
    // title is still cut at the line break although nothing was parsed.
    QMEntry* entry = newEntry(store, QStringLiteral("Dear *diary, _unclosed\nsecond line"));

    storeside::LogCapture log;
    // Output printed during the two calls is caught and dropped. The results are checked only
    // after the capture ends, because GoogleTest reports failures on stdout too and they would be
    // swallowed.
    testing::internal::CaptureStdout();
    const QString title = entry->title();
    const QString plain = entry->plainText();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(title, QStringLiteral("Dear *diary, _unclosed"));
    EXPECT_EQ(plain, QStringLiteral("Dear *diary, _unclosed\nsecond line"));
    EXPECT_TRUE(joined(log).contains(QStringLiteral("Parsing markdown failed"))) << joined(log).toStdString();
}

TEST_F(QMEntryBodyUpdatesTest, exporter_embeds_missing_attachments_and_resolves_in_the_context)
{
    QMEntry* entry = richEntry(QStringLiteral("Text"));
    newAttachment<QMPhoto>(store, QStringLiteral("P1"), entry);

    // Asking for the exporter changes the entry: the photo missing from the body is written into
    // the stored JSON, as the next check shows. Callers that only want to read should know this.
    QMEditorRichTextExporter exporter = entry->richTextExporter();

    EXPECT_TRUE(entry->richTextJSON().contains(QStringLiteral("P1"))) << entry->richTextJSON().toStdString();
    EXPECT_EQ(exporter.momentContext(), &store.mainContext());
    ASSERT_TRUE(exporter.richText());
    EXPECT_TRUE(exporter.richText()->string().startsWith(QStringLiteral("Text")));
    EXPECT_TRUE(exporter.richText()->string().contains(QChar(0xFFFC)));
    EXPECT_TRUE(exporter.richText()->stylist()->skipStyling());
}

TEST_F(QMEntryBodyUpdatesTest, modify_text_maps_each_embedded_attachment)
{
    QMEntry* entry = newEntry(store);
    QMPhoto* photo = newAttachment<QMPhoto>(store, QStringLiteral("P1"), entry);
    // The text has an embed with a matching photo, one whose identifier isn't found, and an audio
    // the entry doesn't have. This covers a found attachment and a failed lookup for both types.
    const QString text = QStringLiteral("a ") + photoEmbed(QStringLiteral("P1")) + QStringLiteral(" b ")
        + photoEmbed(QStringLiteral("MISSING")) + QStringLiteral(" c ![](quillmark-moment:///audio/A9)");

    QList<QMAttachment*> seen;
    // The function is called once for each embed, in text order, and gets null when no attachment
    // is found, so it has to test the pointer first. What it returns replaces the whole embed, and
    // the text between stays as it is.
    const QString result = entry->modifyText(text, [&](QMAttachment* attachment) {
        seen.append(attachment);
        return attachment ? QStringLiteral("<") + attachment->identifier() + QStringLiteral(">")
                          : QStringLiteral("<?>");
    });

    EXPECT_EQ(result, QStringLiteral("a <P1> b <?> c <?>"));
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], photo);
    EXPECT_EQ(seen[1], nullptr);
}

} // namespace
