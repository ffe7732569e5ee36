// Entry creation: the default journal, body kinds, templates with tags, missing templates, creation
// errors and activity options.
#include "core/entities/Entries/tests/QMEntryContentTestSupport.h"

#include "core/entities/Body/QMRichTextJSONDocument.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Entries/Metadata/QMEntryMetadataFetcher.h"
#include "core/entities/Entries/tests/QMRecordedMetadataRequests.h"
#include "core/entities/EntryContext/QMUserActivity.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/tests/LogCapture.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Templates/QMTemplate.h"

#include "platform/objectstore/predicate/Expression.h"

#include <gtest/gtest.h>

using namespace entrycontent;
using platform::Expression;

namespace {

using FetchKind = QMEntryMetadataFetcher::Kind;

using RecordedRequests = QMRecordedMetadataRequests;

// Filters the context's inserted objects, which are those still waiting for their first save. An
// empty result therefore means that a later save of this context would write no new entry. Entries
// that have already been saved do not show up here.
QList<QMEntry*> insertedEntries(platform::ManagedObjectContext& context)
{
    QList<QMEntry*> entries;
    for (platform::ManagedObject* object : context.insertedObjects()) {
        // The cast gives null for other kinds of object, so a pending tag or journal is skipped.
        if (auto* entry = dynamic_cast<QMEntry*>(object))
            entries.append(entry);
    }
    return entries;
}

// GoogleTest builds a new fixture for each test, so journals, templates and recorded requests made
// in one test are not seen by the next.
class QMEntryCreationTest : public ::testing::Test {
protected:
    // Declared first so that it is destroyed last: defaultJournal and the objects the tests create
    // live in its main context.
    QMTestStore store;
    RecordedRequests requests;
    QMJournal* defaultJournal = nullptr;

    // Transformers are registered before the first object is made, the same order newEntry()
    // follows. If the assertion fails, GoogleTest skips the test body, so the tests can use
    // defaultJournal without checking it.
    void SetUp() override
    {
        QMRegisterValueTransformers();
        defaultJournal = QMJournal::defaultJournalInContext(store.mainContext());
        ASSERT_NE(defaultJournal, nullptr);
    }

    platform::ManagedObjectContext& context() { return store.mainContext(); }

    // Entries as the store holds them, read through a fresh context.
    qint64 storedEntryCount()
    {
        auto reader = store.newPrivateContext();
        // Starts at -1 so that a failed count cannot pass for an empty store in the checks that
        // expect 0.
        qint64 count = -1;
        reader->performAndWait([&] {
            // With no predicate the request matches every entry, whichever journal it belongs to.
            const QMResult<qint64> counted
                = reader->countForFetchRequest(QMEntryQueries::fetchRequestWithPredicate(std::nullopt));
            if (counted)
                count = *counted;
        });
        return count;
    }
    bool isStored(const QString& uuid) { return entrycontent::isEntryStored(store, uuid); }

    // The template is named by a plain string, not by a relationship, so a journal can be saved
    // with an ID that no template has. The missing-template test depends on this. Saving here
    // keeps the journal out of the unsaved changes that the tests examine later.
    QMJournal* savedJournal(const QString& name, const QString& templateID)
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context());
        journal->setName(name);
        journal->setTemplateID(templateID);
        QMTestStore::save(context());
        return journal;
    }
    // Tags given here are separate from hashtags inside the text: the template stores both, and it
    // is entry creation that is expected to merge them.
    QMTemplate* savedTemplate(const QString& uuid, const QString& text, const QStringList& tags)
    {
        QMTemplate* made = QMTemplate::insertInManagedObjectContext(&context());
        made->setUuid(uuid);
        made->setRichTextJSON(entrycontent::textDocument(text));
        made->setTags(tags);
        QMTestStore::save(context());
        return made;
    }
    // Waits until the entry's metadata requests have all run.
    void waitForFetching(QMEntry* entry)
    {
        bool done = false;
        // The flag is set from a callback, so the wait has to go on processing events; a plain
        // blocking wait could keep the callback from ever running.
        entry->addFetchingDoneCompletionBlock([&done] { done = true; });
        // A timeout returns from this helper alone. The test is then marked as failed, but the
        // caller's next checks still run.
        ASSERT_TRUE(runUntil([&done] { return done; }));
    }
};

TEST_F(QMEntryCreationTest, empty_markdown_entry_is_saved_in_the_default_journal)
{
    // The capture must exist before create() runs, or the message checked below would be missed.
    storeside::LogCapture log;
    // A null journal asks for the default one, and the empty option asks for no activity.
    const QMResult<QMEntry*> created
        = QMEntry::create(context(), nullptr, QMEntry::Content::markdown(QString()), std::nullopt);

    ASSERT_TRUE(created.ok()) << created.error().description().toStdString();
    QMEntry* entry = *created;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->journal(), defaultJournal);
    EXPECT_TRUE(entry->markdownText().isEmpty());
    EXPECT_TRUE(entry->tags().isEmpty());
    EXPECT_EQ(entry->userActivity(), nullptr);
    // create() saves the context itself, so the caller has nothing left to save.
    EXPECT_FALSE(context().hasChanges());
    EXPECT_TRUE(isStored(entry->uuid()));
    EXPECT_TRUE(log.messages().contains(QStringLiteral("QMEntryCreator.create called")));

    // The capture of place and weather was started, and only that.
    waitForFetching(entry);
    // Read after the wait, because requests may still be running when create() returns.
    EXPECT_EQ(requests.kinds(), QList<FetchKind> { FetchKind::CurrentLocation });
}

TEST_F(QMEntryCreationTest, given_journal_and_body_kinds)
{
    QMJournal* other = savedJournal(QStringLiteral("Other"), QString());
    const struct {
        const char* name;
        QMEntry::Content content;
        QString markdown;
        bool richText;
        // Both [x] and [X] count as done: of milk, eggs and tea, the last two are ticked, which
        // gives 3 items in total and 2 completed.
        qint64 checklistTotal;
        qint64 checklistDone;
    } cases[] = {
        { "rich text", QMEntry::Content::richTextJSON(entrycontent::textDocument(QStringLiteral("Hello there"))),
            QStringLiteral("Hello there"), true, 0, 0 },
        { "markdown", QMEntry::Content::markdown(QStringLiteral("- [ ] milk\n- [x] eggs\n- [X] tea")),
            QStringLiteral("- [ ] milk\n- [x] eggs\n- [X] tea"), false, 3, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QMResult<QMEntry*> created = QMEntry::create(context(), other, c.content, std::nullopt);
        ASSERT_TRUE(created.ok());
        QMEntry* entry = *created;
        EXPECT_EQ(entry->journal(), other);
        EXPECT_EQ(entry->markdownText(), c.markdown);
        // A markdown body leaves the rich text empty, while a rich text body also yields markdown,
        // as the first case shows.
        EXPECT_EQ(!entry->richTextJSON().isEmpty(), c.richText);
        EXPECT_EQ(entry->checklistTotalItemsValue(), c.checklistTotal);
        EXPECT_EQ(entry->checklistCompletedItemsValue(), c.checklistDone);
        EXPECT_TRUE(isStored(entry->uuid()));
    }
}

TEST_F(QMEntryCreationTest, template_gives_body_link_and_tags_with_hashtags)
{
    QMTemplate* tagged = savedTemplate(QStringLiteral("T-TAGGED"), QStringLiteral("Plan the #trip"),
        { QStringLiteral("Work"), QStringLiteral("Home") });
    QMTemplate* untagged = savedTemplate(QStringLiteral("T-PLAIN"), QStringLiteral("Notes on #reading"), {});
    QMJournal* withTemplate = savedJournal(QStringLiteral("Planned"), QStringLiteral("T-TAGGED"));
    const struct {
        const char* name;
        QMJournal* journal;
        QMEntry::TemplateOption option;
        QMTemplate* expected;
        QString markdown;
        // Listed in the order sortedTagNames() returns. The sort is case-sensitive, so capitals
        // come first: Home and Work from the template's tags, then trip from the hashtag in its
        // text.
        QStringList tags;
    } cases[] = {
        { "by id", nullptr, QMEntry::TemplateOption::specific(QStringLiteral("T-TAGGED")), tagged,
            QStringLiteral("Plan the #trip"),
            { QStringLiteral("Home"), QStringLiteral("Work"), QStringLiteral("trip") } },
        { "by journal", withTemplate, QMEntry::TemplateOption::journal(), tagged, QStringLiteral("Plan the #trip"),
            { QStringLiteral("Home"), QStringLiteral("Work"), QStringLiteral("trip") } },
        { "without tags", nullptr, QMEntry::TemplateOption::specific(QStringLiteral("T-PLAIN")), untagged,
            QStringLiteral("Notes on #reading"), { QStringLiteral("reading") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QMResult<QMEntry*> created
            = QMEntry::create(context(), c.journal, QMEntry::Content::template_(c.option), std::nullopt);
        ASSERT_TRUE(created.ok());
        QMEntry* entry = *created;
        EXPECT_EQ(entry->template_(), c.expected);
        // The template does not choose the journal: when it is picked by ID and no journal is
        // given, the entry still goes to the default one.
        EXPECT_EQ(entry->journal(), c.journal ? c.journal : defaultJournal);
        EXPECT_EQ(entry->richTextJSON(), c.expected->richTextJSON());
        EXPECT_EQ(entry->markdownText(), c.markdown);
        EXPECT_EQ(entrycontent::sortedTagNames(entry), c.tags);
        EXPECT_TRUE(isStored(entry->uuid()));
    }
    EXPECT_FALSE(context().hasChanges());
}

// A template option that names nothing fails before anything is saved, and
// the half-made entry does not stay behind for a later save of the caller;
// the caller's other unsaved changes are left alone.
TEST_F(QMEntryCreationTest, missing_template_fails_and_leaves_no_entry_in_the_context)
{
    // One real template is present, so the failures below come from the lookup itself and not from
    // a store without templates.
    savedTemplate(QStringLiteral("T-KNOWN"), QStringLiteral("Known"), {});
    QMJournal* noTemplate = savedJournal(QStringLiteral("Bare"), QString());
    QMJournal* staleTemplate = savedJournal(QStringLiteral("Stale"), QStringLiteral("T-GONE"));
    const struct {
        const char* name;
        QMJournal* journal;
        QMEntry::TemplateOption option;
    } cases[] = {
        { "unknown id", nullptr, QMEntry::TemplateOption::specific(QStringLiteral("T-GONE")) },
        { "journal without template id", noTemplate, QMEntry::TemplateOption::journal() },
        { "journal naming no template", staleTemplate, QMEntry::TemplateOption::journal() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An unsaved change of the caller, with a different name in each case. It shows whether
        // create() removes just its own entry or discards everything pending.
        QMTag* pending = QMTag::createTagWithName(QString::fromLatin1(c.name), context());
        const QMResult<QMEntry*> created
            = QMEntry::create(context(), c.journal, QMEntry::Content::template_(c.option), std::nullopt);

        ASSERT_FALSE(created.ok());
        EXPECT_EQ(created.error().domain(), QMEntryCreationErrorDomain);
        // The error carries the option that failed, so this comparison checks the option as well
        // as the kind.
        EXPECT_EQ(QMEntry::EntryCreationError::fromError(created.error()),
            QMEntry::EntryCreationError::noTemplateForOption(c.option));
        EXPECT_TRUE(insertedEntries(context()).isEmpty());
        EXPECT_TRUE(context().insertedObjects().contains(pending));
        EXPECT_EQ(storedEntryCount(), 0);

        // The caller saves its own work: still no entry.
        QMTestStore::save(context());
        EXPECT_EQ(storedEntryCount(), 0);
        // A temporary ID is replaced by a permanent one on saving, so this proves that the pending
        // tag survived the failure and reached the store.
        EXPECT_FALSE(pending->objectID().isTemporaryID());
    }
    // Metadata fetching must not start for an entry that was never created.
    EXPECT_TRUE(requests.kinds().isEmpty());
}

TEST_F(QMEntryCreationTest, creation_error_round_trips_through_qmerror)
{
    const QMEntry::EntryCreationError errors[] = {
        QMEntry::EntryCreationError::noJournalWithID(defaultJournal->objectID()),
        QMEntry::EntryCreationError::noTemplateForOption(QMEntry::TemplateOption::specific(QStringLiteral("X"))),
        QMEntry::EntryCreationError::noTemplateForOption(QMEntry::TemplateOption::journal()),
    };
    for (const auto& e : errors) {
        const QMError error = e.error();
        EXPECT_EQ(error.domain(), QMEntryCreationErrorDomain);
        EXPECT_EQ(error.code(), static_cast<int>(e.kind));
        // Domain and code alone cannot rebuild the error: the last two share a kind and so a code,
        // yet differ in their option. The payload has to travel inside the QMError too.
        EXPECT_EQ(QMEntry::EntryCreationError::fromError(error), e);
    }
    EXPECT_NE(errors[1], errors[2]);
    // An error from another domain is not converted, even though it has a code.
    EXPECT_EQ(QMEntry::EntryCreationError::fromError(QMError(QMCocoaErrorDomain, QMCocoaErrorCode(1))), std::nullopt);
}

TEST_F(QMEntryCreationTest, activity_options)
{
    const struct {
        const char* name;
        std::optional<QMEntry::UserActivityOption> option;
        QString activityName; // null: no activity record
        QList<FetchKind> requested;
    } cases[] = {
        { "none", std::nullopt, QString(), { FetchKind::CurrentLocation } },
        { "fetch", QMEntry::UserActivityOption::fetch(), QString(),
            { FetchKind::CurrentLocation, FetchKind::UserActivity } },
        // A named activity is used as given; the fetcher is not asked.
        { "specific", QMEntry::UserActivityOption::specific(QStringLiteral("Running")), QStringLiteral("Running"),
            { FetchKind::CurrentLocation } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so that requests from earlier cases do not add to the list
        // compared below.
        RecordedRequests fresh;
        const QMResult<QMEntry*> created
            = QMEntry::create(context(), nullptr, QMEntry::Content::markdown(QStringLiteral("Walk")), c.option);
        ASSERT_TRUE(created.ok());
        QMEntry* entry = *created;
        waitForFetching(entry);
        QList<FetchKind> kinds = fresh.kinds();
        // The order in which requests arrive is not part of the check. Sorting is by enum value,
        // so the expected lists must be written in that order as well.
        std::sort(kinds.begin(), kinds.end());
        EXPECT_EQ(kinds, c.requested);
        if (c.activityName.isNull()) {
            EXPECT_EQ(entry->userActivity(), nullptr);
        } else {
            QMUserActivity* activity = entry->userActivity();
            ASSERT_NE(activity, nullptr);
            EXPECT_EQ(activity->activityName(), c.activityName);
            // The optional is filled with -1; it is not left empty.
            EXPECT_EQ(activity->stepCount(), std::optional<qint64>(-1));
            // The activity record is saved together with the entry, with no further save by the
            // caller.
            EXPECT_FALSE(activity->objectID().isTemporaryID());
        }
    }
}

// A failing save returns the store's own error and rolls the context back:
// no new entry and none of the caller's unsaved changes remain.
TEST_F(QMEntryCreationTest, failing_save_rolls_back_and_returns_the_store_error)
{
    // Saved first so that both contexts work on the same stored tag and can then conflict over it.
    QMTag* tag = QMTag::createTagWithName(QStringLiteral("original"), context());
    QMTestStore::save(context());
    auto other = store.newPrivateContext();
    // Blocks until the other context has saved, so "theirs" is in the store before the main
    // context makes its own change.
    other->performAndWait([&] {
        other->objectWithID(tag->objectID())->setValueForKey(QStringLiteral("name"), QStringLiteral("theirs"));
        ASSERT_TRUE(other->save().ok());
    });
    // The main context still builds on the "original" version, so saving this change collides with
    // the newer stored one.
    tag->setName(QStringLiteral("mine"));
    // What the store answers for this conflict on its own.
    const QMStatus direct = context().save();
    // The failed save leaves "mine" pending, so the save inside create() runs into the same
    // conflict.
    ASSERT_FALSE(direct.ok());
    EXPECT_TRUE(direct.error().is(QMCocoaErrorDomain, platform::NSManagedObjectMergeError));

    const QMResult<QMEntry*> created
        = QMEntry::create(context(), nullptr, QMEntry::Content::markdown(QStringLiteral("Lost")),
            QMEntry::UserActivityOption::specific(QStringLiteral("Cycling")));

    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error().domain(), direct.error().domain());
    EXPECT_EQ(created.error().code(), direct.error().code());
    // The store's error comes back unwrapped, so it does not convert to a creation error.
    EXPECT_EQ(QMEntry::EntryCreationError::fromError(created.error()), std::nullopt);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_TRUE(insertedEntries(context()).isEmpty());
    // The rollback drops "mine", and the tag then shows the stored value "theirs", not the
    // "original" this context first saved.
    EXPECT_EQ(tag->name(), QStringLiteral("theirs"));
    EXPECT_EQ(storedEntryCount(), 0);
}

} // namespace
