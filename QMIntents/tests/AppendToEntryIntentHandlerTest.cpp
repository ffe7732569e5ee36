// The append-to-entry shortcut: text joined to the last line or on a new
// one, files as attachments of each entry, all or nothing, and the
// resolution of its parameters.

#include "QMIntents/AppendToEntryIntentHandler.h"
#include "QMIntents/IntentHandler.h"
#include "QMIntents/QMIntentObjectConversions.h"

#include "QMIntentsTestSupport.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/foundation/Support/tests/QMTestImages.h"

namespace {

// Runs the append handler on a test store and checks both its answer and what the store holds
// afterwards. Tests put entries in with saved(), name them in an intent, send it through run() and
// read the result back through stored(). Each run() asks the factory for its handler instead of
// keeping one in the fixture. The failure cases compare the stored text with the text saved before
// the call, since a failed call must leave every named entry as it was.
class AppendToEntryIntentHandlerTest : public QMIntentsStoreTest {
protected:
    // Saves at once, so the entry is in the store before a handler looks for it. The returned
    // pointer belongs to the main context.
    QMEntry* saved(const QString& uuid, const QString& markdown)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&main());
        entry->setUuid(uuid);
        entry->setJournal(QMJournal::defaultJournalInContext(main()));
        entry->setMarkdownText(markdown);
        save();
        return entry;
    }

    std::shared_ptr<AppendToEntryIntentHandler> handler()
    {
        // The cast gives null when the factory picks another handler class for this intent.
        return std::dynamic_pointer_cast<AppendToEntryIntentHandler>(
            IntentHandler::handlerFor(AppendToEntryIntent(), dataModel));
    }

    // Relies on the handler answering before handle() returns, as nothing waits for the answer
    // here. Without one the test is marked failed, and a default response lets the caller's
    // remaining checks run.
    AppendToEntryIntentResponse run(const AppendToEntryIntent& intent)
    {
        std::optional<AppendToEntryIntentResponse> answer;
        handler()->handle(intent, [&](AppendToEntryIntentResponse response) { answer = response; });
        EXPECT_TRUE(answer);
        return answer.value_or(AppendToEntryIntentResponse());
    }

    // The entry as the store now has it.
    QMEntry* stored(const QString& uuid)
    {
        // Without the refresh the main context could answer from values it already holds and hide
        // what the handler saved.
        main().refreshAllObjects();
        return QMEntryQueries::entryForUUID(uuid, main());
    }

    // The display text is the same for every entry, so only the uuid tells them apart.
    static QMEntryIntent named(const QString& uuid) { return { { uuid, QStringLiteral("shown"), std::nullopt } }; }
};

TEST_F(AppendToEntryIntentHandlerTest, text_joins_the_last_line_or_starts_a_new_one)
{
    struct Case {
        const char* name;
        std::optional<bool> newParagraph;
        QString expected;
    };
    // The saved text ends in a line break. "Hello\n" with "World" must give "HelloWorld", so the
    // break is dropped before joining unless a new paragraph is asked for. An absent choice counts
    // as false.
    const QList<Case> cases { { "absent", std::nullopt, QStringLiteral("HelloWorld") },
        { "false", false, QStringLiteral("HelloWorld") }, { "true", true, QStringLiteral("Hello\nWorld") } };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new entry per case (entry-1, entry-2, entry-3), so no case starts from text an earlier
        // one appended.
        const QString uuid = QStringLiteral("entry-%1").arg(++n);
        saved(uuid, QStringLiteral("Hello\n"));
        AppendToEntryIntent intent;
        intent.entries = QList<QMEntryIntent> { named(uuid) };
        intent.content = QStringLiteral("World");
        intent.newParagraph = c.newParagraph;
        const AppendToEntryIntentResponse response = run(intent);
        EXPECT_EQ(response.code, QMIntentResponseCode::success);
        EXPECT_EQ(response.entries, intent.entries) << "the entries named, unchanged";
        // Trimmed, so a line break at the end of the stored text does not count as a difference.
        EXPECT_EQ(stored(uuid)->markdownText().trimmed(), c.expected);
    }
}

TEST_F(AppendToEntryIntentHandlerTest, an_unknown_entry_changes_none_of_them)
{
    saved(QStringLiteral("known"), QStringLiteral("Before"));
    AppendToEntryIntent intent;
    // The known entry comes first: a handler that saved entry by entry would have changed it
    // before meeting the unknown one.
    intent.entries = QList<QMEntryIntent> { named(QStringLiteral("known")), named(QStringLiteral("unknown")) };
    intent.content = QStringLiteral(" after");
    EXPECT_EQ(run(intent).code, QMIntentResponseCode::failure);
    EXPECT_EQ(stored(QStringLiteral("known"))->markdownText().trimmed(), QStringLiteral("Before"));

    // An empty list succeeds in handle(), although resolveEntries() reports the same list as
    // unsupported.
    AppendToEntryIntent none;
    none.entries = QList<QMEntryIntent> {};
    const AppendToEntryIntentResponse empty = run(none);
    EXPECT_EQ(empty.code, QMIntentResponseCode::success) << "no entries: nothing to change";
    EXPECT_EQ(empty.entries, QList<QMEntryIntent> {});
}

TEST_F(AppendToEntryIntentHandlerTest, an_entry_whose_stored_text_cannot_be_read_fails_the_shortcut_and_is_kept)
{
    // The JSON breaks off in the middle of an object, so it cannot be parsed.
    const QString unreadable = QStringLiteral(R"({"contents":[{"text":"London entry","futureKind":)");
    QMEntry* entry = saved(QStringLiteral("unreadable"), QString());
    entry->setRichTextJSON(unreadable, QStringLiteral("London entry"));
    // A second save, because saved() stored the entry before the broken text was set.
    save();
    saved(QStringLiteral("readable"), QStringLiteral("Before"));
    for (const bool newParagraph : { false, true }) {
        SCOPED_TRACE(newParagraph);
        AppendToEntryIntent intent;
        // The readable entry is named first, so the failure comes after the handler could already
        // have edited it.
        intent.entries
            = QList<QMEntryIntent> { named(QStringLiteral("readable")), named(QStringLiteral("unreadable")) };
        intent.content = QStringLiteral(" after");
        intent.newParagraph = newParagraph;
        EXPECT_EQ(run(intent).code, QMIntentResponseCode::failure);
        // Drops pending edits in the main context, so the reads below compare what is stored.
        main().rollback();
        EXPECT_EQ(stored(QStringLiteral("unreadable"))->richTextJSON(), unreadable);
        EXPECT_EQ(stored(QStringLiteral("unreadable"))->markdownText(), QStringLiteral("London entry"));
        EXPECT_EQ(stored(QStringLiteral("readable"))->markdownText().trimmed(), QStringLiteral("Before"));
    }
}

TEST_F(AppendToEntryIntentHandlerTest, every_entry_gets_its_own_attachment_of_a_file)
{
    for (const QString& uuid : { QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three") })
        saved(uuid, QStringLiteral("Text"));
    AppendToEntryIntent intent;
    intent.entries = QList<QMEntryIntent> { named(QStringLiteral("one")), named(QStringLiteral("two")),
        named(QStringLiteral("three")) };
    // Bytes only: with no type, no file address and no extension in the name, the handler has just
    // its default for untyped data to go by.
    intent.images
        = QList<QMIntentFile> { { QStringLiteral("picture"), std::nullopt, QMTestJPEG(Qt::red), std::nullopt } };
    EXPECT_EQ(run(intent).code, QMIntentResponseCode::success);
    // A set of pointers, so an attachment shared by two entries would count once and the size
    // would stay below 3.
    QSet<QMAttachment*> all;
    for (const QString& uuid : { QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three") }) {
        QMEntry* entry = stored(uuid);
        ASSERT_EQ(entry->attachments().size(), 1) << uuid.toStdString();
        EXPECT_TRUE(dynamic_cast<QMPhoto*>(entry->attachments().first())) << "data without a type is a jpg photo";
        EXPECT_TRUE(entry->markdownText().startsWith(QStringLiteral("Text"))) << "no text but the reference is added";
        // "Text" has 4 characters; anything longer shows that the reference was added.
        EXPECT_GT(entry->markdownText().size(), 4);
        all.insert(entry->attachments().first());
    }
    EXPECT_EQ(all.size(), 3);
}

TEST_F(AppendToEntryIntentHandlerTest, resolution_asks_for_entries_that_exist_and_a_paragraph_choice)
{
    saved(QStringLiteral("known"), QStringLiteral("x"));
    // Reduces the results to their kinds, in order, so each case below is a single comparison.
    const auto entriesOf = [this](std::optional<QList<QMEntryIntent>> entries) {
        AppendToEntryIntent intent;
        intent.entries = std::move(entries);
        QList<QMResolutionKind> kinds;
        handler()->resolveEntries(intent, [&](QList<QMEntryIntentResolutionResult> results) {
            for (const QMEntryIntentResolutionResult& result : results)
                kinds.append(result.kind);
        });
        return kinds;
    };
    EXPECT_EQ(entriesOf(std::nullopt), QList<QMResolutionKind> { QMResolutionKind::needsValue });
    EXPECT_EQ(entriesOf(QList<QMEntryIntent> {}), QList<QMResolutionKind> { QMResolutionKind::unsupported });
    // One result per entry: a stored one, one with an identifier the store lacks, and one with no
    // identifier. A bad entry does not affect the result of a good one here, whereas in handle()
    // one unknown entry fails the whole call.
    EXPECT_EQ(entriesOf(QList<QMEntryIntent> { named(QStringLiteral("known")), named(QStringLiteral("gone")),
                  QMEntryIntent { { std::nullopt, QString(), std::nullopt } } }),
        (QList<QMResolutionKind> {
            QMResolutionKind::success, QMResolutionKind::unsupported, QMResolutionKind::unsupported }));

    AppendToEntryIntent intent;
    std::optional<QMBooleanResolutionResult> paragraph;
    handler()->resolveNewParagraph(intent, [&](QMBooleanResolutionResult result) { paragraph = result; });
    EXPECT_EQ(paragraph->kind, QMResolutionKind::needsValue);
    // The content is now present but empty, which differs from an absent optional.
    intent.content = QString();
    std::optional<QMStringResolutionResult> content;
    handler()->resolveContent(intent, [&](QMStringResolutionResult result) { content = result; });
    EXPECT_EQ(content->kind, QMResolutionKind::success) << "an empty text included";
}

} // namespace
