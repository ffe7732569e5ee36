// The create-entry shortcut end to end on a store: the entry it saves, the
// answer, journal and tag handling, the files that become attachments, and
// a save that fails. Also the factory that hands out its handler.

#include "QMIntents/CreateEntryIntentHandler.h"
#include "QMIntents/IntentHandler.h"
#include "QMIntents/QMIntentAttachments.h"
#include "QMIntents/QMIntentObjectConversions.h"

#include "QMIntentsTestSupport.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/foundation/Support/tests/QMTestImages.h"
#include "core/entities/Tags/QMTag.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Drives the create-entry handler from an intent to the stored entry, and some of its resolution
// methods on their own. makeHandler() takes the handler from the factory and replaces its weather
// lookup with a counter; run() sends an intent and waits for the answer; savedEntry() finds the
// entry by the identifier in that answer. The counter belongs to the fixture, so it adds up over
// all handlers made in one test. Tests that need the handler itself, to ask it directly or to take
// its stores away, skip run().
class CreateEntryIntentHandlerTest : public QMIntentsStoreTest {
protected:
    std::shared_ptr<CreateEntryIntentHandler> makeHandler()
    {
        // An empty intent is enough to obtain the handler; the intent under test is passed to
        // handle() later.
        CreateEntryIntent probe;
        auto handler = std::dynamic_pointer_cast<CreateEntryIntentHandler>(IntentHandler::handlerFor(probe, dataModel));
        EXPECT_TRUE(handler);
        // No weather service here: the lookup ends at once.
        handler->setWeatherFetch([this](QMEntry&, std::function<void()> done) {
            // done() is called before the fetch returns, so the handler meets a lookup that ends
            // synchronously.
            ++weatherLookups;
            done();
        });
        return handler;
    }

    CreateEntryIntentResponse run(const CreateEntryIntent& intent)
    {
        std::optional<CreateEntryIntentResponse> answer;
        // Held in a local variable, so the handler stays alive while the answer is awaited.
        auto handler = makeHandler();
        handler->handle(intent, [&](CreateEntryIntentResponse response) { answer = response; });
        // The answer may come after handle() has returned. If none comes, the test is marked
        // failed and the caller gets a default response, which the other checks then judge.
        EXPECT_TRUE(runUntil([&] { return answer.has_value(); }));
        return answer.value_or(CreateEntryIntentResponse());
    }

    // The saved entry the answer names, read in the main context.
    QMEntry* savedEntry(const CreateEntryIntentResponse& response)
    {
        // An answer without an entry, or with an entry that has no identifier, gives null, so
        // callers assert the pointer before using it.
        if (!response.entry || !response.entry->identifier)
            return nullptr;
        main().refreshAllObjects();
        return QMEntryQueries::entryForUUID(*response.entry->identifier, main());
    }

    QStringList tagNames(QMEntry* entry)
    {
        QStringList names;
        for (QMTag* tag : entry->tags())
            names.append(tag->name());
        // Sorted, so a test can compare with a fixed list whatever order tags() gives.
        names.sort();
        return names;
    }

    int weatherLookups = 0;
};

TEST_F(CreateEntryIntentHandlerTest, show_in_app_decides_between_continue_in_app_and_success)
{
    CreateEntryIntent intent;
    intent.content = QStringLiteral("*Hello*");
    intent.showInApp = true;
    const CreateEntryIntentResponse shown = run(intent);
    EXPECT_EQ(shown.code, QMIntentResponseCode::continueInApp);
    QMEntry* entry = savedEntry(shown);
    ASSERT_TRUE(entry) << "the entry is in the store";
    EXPECT_TRUE(entry->markdownText().contains(QStringLiteral("*Hello*")));
    // The intent names no journal, so the entry lands in the default one.
    EXPECT_EQ(entry->journal(), QMJournal::defaultJournalInContext(main()));
    EXPECT_TRUE(entry->tags().isEmpty());
    EXPECT_EQ(entry->location(), nullptr);
    EXPECT_EQ(weatherLookups, 0) << "no place, no weather";
    ASSERT_TRUE(shown.userActivity);
    EXPECT_EQ(shown.userActivity->activityType(), QStringLiteral("com.fernwright.quillmark.viewingentry"));
    EXPECT_EQ(shown.userActivity->userInfo()->value(QStringLiteral("entryIDs")).toStringList(),
        QStringList { entry->uuid() });

    intent.showInApp = false;
    const CreateEntryIntentResponse quiet = run(intent);
    EXPECT_EQ(quiet.code, QMIntentResponseCode::success);
    EXPECT_FALSE(quiet.userActivity.has_value());
    EXPECT_TRUE(savedEntry(quiet));
    // The same content sent twice makes two entries; the second run does not reuse the first
    // one's.
    EXPECT_NE(savedEntry(quiet), entry);
}

TEST_F(CreateEntryIntentHandlerTest, content_resolution_depends_on_text_and_images)
{
    struct Case {
        const char* name;
        std::optional<QString> content;
        std::optional<QList<QMIntentFile>> images;
        QMResolutionKind expected;
    };
    // Absent and empty differ for images but not for text. An image list that is present makes the
    // text unnecessary even when it holds nothing, while an empty text counts as no text and asks
    // for a value.
    const Case cases[] = {
        { "text", QStringLiteral("words"), std::nullopt, QMResolutionKind::success },
        { "nothing", std::nullopt, std::nullopt, QMResolutionKind::needsValue },
        { "empty text", QStringLiteral(""), std::nullopt, QMResolutionKind::needsValue },
        { "an empty image list", std::nullopt, QList<QMIntentFile> {}, QMResolutionKind::notRequired },
    };
    auto handler = makeHandler();
    for (const Case& c : cases) {
        CreateEntryIntent intent;
        intent.content = c.content;
        intent.images = c.images;
        std::optional<QMStringResolutionResult> result;
        handler->resolveContent(intent, [&](QMStringResolutionResult r) { result = r; });
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->kind, c.expected) << c.name;
    }
    // With nothing set, showing in the application resolves to true, the tags to an empty list and
    // the date to not required.
    CreateEntryIntent none;
    handler->resolveShowInApp(none, [](QMBooleanResolutionResult r) { EXPECT_EQ(r.value, true); });
    handler->resolveTags(none, [](QList<QMStringResolutionResult> r) { EXPECT_TRUE(r.isEmpty()); });
    handler->resolveDate(
        none, [](QMDateComponentsResolutionResult r) { EXPECT_EQ(r.kind, QMResolutionKind::notRequired); });
}

TEST_F(CreateEntryIntentHandlerTest, tag_names_are_trimmed_and_equal_ones_collapse)
{
    // A tag in use (one without entries would not outlive its save).
    QMTag* existing = QMTag::insertInManagedObjectContext(&main());
    existing->setName(QStringLiteral("garden"));
    QMEntry::insertInManagedObjectContext(&main())->setTags({ existing });
    save();
    CreateEntryIntent intent;
    intent.content = QStringLiteral("x");
    // Four names make two tags: "garden " and "garden" trim to the same name, "\nroses\t" becomes
    // "roses", and the name made of spaces trims to nothing and is left out.
    intent.tags = QStringList { QStringLiteral("garden "), QStringLiteral("garden"), QStringLiteral("\nroses\t"),
        QStringLiteral("  ") };
    QMEntry* entry = savedEntry(run(intent));
    ASSERT_TRUE(entry);
    EXPECT_EQ(tagNames(entry), (QStringList { QStringLiteral("garden"), QStringLiteral("roses") }));
    // Both sides come from the main context, so comparing pointers tells the stored tag from a new
    // one with the same name.
    EXPECT_TRUE(entry->tags().contains(existing)) << "the stored tag of that name is reused";
}

TEST_F(CreateEntryIntentHandlerTest, a_hidden_or_unknown_journal_gives_way_to_the_default_one)
{
    QMJournal* visible = savedJournal(QStringLiteral("Work"), false, 1);
    QMJournal* hidden = savedJournal(QStringLiteral("Hidden"), true, 2);
    struct Case {
        const char* name;
        std::optional<QMJournalIntent> journal;
        QMJournal* expected;
    };
    QMJournalIntent unknown;
    unknown.displayString = QStringLiteral("Work"); // no identifier: not found by the handler
    // The case without an identifier shows the visible journal's name and still expects the
    // default one: a displayed name is not used to find a journal.
    const Case cases[] = {
        { "a visible journal", QMJournalIntentFromJournal(*visible), visible },
        { "a hidden journal", QMJournalIntentFromJournal(*hidden), nullptr },
        { "no identifier", unknown, nullptr },
        { "none", std::nullopt, nullptr },
    };
    for (const Case& c : cases) {
        CreateEntryIntent intent;
        intent.content = QStringLiteral("x");
        intent.journal = c.journal;
        QMEntry* entry = savedEntry(run(intent));
        ASSERT_TRUE(entry) << c.name;
        // Null in the table stands for the default journal, which is looked up here after the run.
        QMJournal* expected = c.expected ? c.expected : QMJournal::defaultJournalInContext(main());
        EXPECT_EQ(entry->journal(), expected) << c.name;
        // Not covered by the check above: if the default lookup itself returned the hidden
        // journal, that comparison would still pass.
        EXPECT_NE(entry->journal(), hidden) << c.name;
    }
}

TEST_F(CreateEntryIntentHandlerTest, a_file_that_cannot_be_read_is_left_out_and_the_others_keep_their_order)
{
    // The folder is deleted when this object goes out of scope, so it has to outlive the run that
    // reads from it.
    QTemporaryDir folder;
    const QString onDisk = folder.filePath(QStringLiteral("third.jpg"));
    QFile out(onDisk);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QMTestJPEG(Qt::blue));
    // Closing writes out buffered bytes, so the handler finds a complete file.
    out.close();

    CreateEntryIntent intent;
    // The first file brings its bytes, the second points to a file that was never written, and the
    // third points to the one on disk. Two attachments must remain, first and third, in that
    // order.
    intent.images = QList<QMIntentFile> {
        { QStringLiteral("first.png"), QStringLiteral("public.png"), QMTestJPEG(Qt::red), std::nullopt },
        { QStringLiteral("gone.jpg"), std::nullopt, {},
            QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone.jpg"))) },
        { QStringLiteral("third.jpg"), std::nullopt, {}, QUrl::fromLocalFile(onDisk) },
    };
    QMEntry* entry = savedEntry(run(intent));
    ASSERT_TRUE(entry);
    const QList<QMAttachment*> attachments = entry->orderedAttachments();
    ASSERT_EQ(attachments.size(), 2);
    auto* first = dynamic_cast<QMPhoto*>(attachments[0]);
    auto* third = dynamic_cast<QMPhoto*>(attachments[1]);
    // The casts give null for an attachment that is not a photo, so this has to hold before the
    // dereferences below.
    ASSERT_TRUE(first && third);
    EXPECT_TRUE(first->filename().endsWith(QStringLiteral(".png")))
        << "the bytes, written under their type's extension";
    EXPECT_EQ(third->filename(), QStringLiteral("third.jpg")) << "the readable file itself";
}

TEST_F(CreateEntryIntentHandlerTest, bytes_become_a_temporary_file_named_by_their_type)
{
    struct Case {
        const char* name;
        std::optional<QString> type;
        bool attached;
    };
    const Case cases[] = {
        { "a PNG image", QStringLiteral("public.png"), true },
        { "no type: taken as JPEG", std::nullopt, true },
        { "plain text", QStringLiteral("public.plain-text"), false },
    };
    for (const Case& c : cases) {
        // Each case has a context of its own, so nothing an earlier case inserted is in it. The
        // attachment is made and examined inside the block, because it belongs to that context's
        // queue.
        auto context
            = dataModel->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        context->performAndWait([&] {
            // The data is the plain word "bytes" and no real image, so the outcome rests on the
            // type identifier and not on the content.
            QMAttachment* attachment = QMAttachmentWithPendingMedia(
                { QStringLiteral("x"), c.type, QByteArray("bytes"), std::nullopt }, *context);
            EXPECT_EQ(attachment != nullptr, c.attached) << c.name;
            if (auto* photo = dynamic_cast<QMPhoto*>(attachment)) {
                const QString expected = c.type ? QStringLiteral(".png") : QStringLiteral(".jpg");
                EXPECT_TRUE(photo->filename().endsWith(expected)) << c.name;
            } else {
                EXPECT_FALSE(attachment) << c.name << ": only photos here";
            }
        });
    }
}

TEST_F(CreateEntryIntentHandlerTest, a_place_with_a_date_sets_the_date_and_then_the_places_zone)
{
    CreateEntryIntent intent;
    intent.content = QStringLiteral("x");
    // Year, month, day, hour, minute and second, in the order the fields are declared.
    intent.date = QMDateComponents { 2023, 7, 14, 9, 15, 0 };
    QMIntentPlacemark place;
    place.location = QMLocationFix::withCoordinate(35.68, 139.69);
    place.placemark.coordinate = place.location.coordinate;
    place.placemark.name = QStringLiteral("Tokyo");
    place.placemark.timeZone = QTimeZone("Asia/Tokyo");
    intent.location = place;
    QMEntry* entry = savedEntry(run(intent));
    ASSERT_TRUE(entry);
    // The order matters: 09:15 is read in the system's zone and fixes the moment, and the place's
    // zone is set without moving it. With the system in UTC the moment is 09:15 UTC, or 18:15 in
    // Tokyo. Had the place's zone come first, 09:15 would mean 00:15 UTC.
    EXPECT_EQ(entry->creationDate(), QDateTime(QDate(2023, 7, 14), QTime(9, 15), QTimeZone::systemTimeZone()))
        << "the date read in the current zone";
    ASSERT_TRUE(entry->location());
    EXPECT_EQ(entry->timeZone().id(), QByteArray("Asia/Tokyo"));
    // One lookup for an entry with a place; the test without a place expects none.
    EXPECT_EQ(weatherLookups, 1);
}

TEST_F(CreateEntryIntentHandlerTest, a_failed_save_answers_failure_without_an_entry)
{
    CreateEntryIntent intent;
    intent.content = QStringLiteral("lost");
    // Showing is asked for, yet a failed save takes precedence: there must be no activity for an
    // entry that was not stored.
    intent.showInApp = true;
    // Made here and not through run(), because the test has to reach this handler's context before
    // the intent is handled.
    auto handler = makeHandler();
    // With every store removed from the coordinator, the handler's context has nowhere to save to,
    // so the save fails.
    platform::PersistentStoreCoordinator* coordinator = handler->context().persistentStoreCoordinator();
    for (const auto& store : coordinator->persistentStores())
        ASSERT_TRUE(coordinator->removePersistentStore(store).ok());
    std::optional<CreateEntryIntentResponse> answer;
    handler->handle(intent, [&](CreateEntryIntentResponse response) { answer = response; });
    ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->code, QMIntentResponseCode::failure);
    EXPECT_FALSE(answer->entry.has_value());
    EXPECT_FALSE(answer->userActivity.has_value());
}

TEST_F(CreateEntryIntentHandlerTest, the_factory_gives_each_request_its_own_handler_and_context)
{
    CreateEntryIntent create;
    // Both handlers are kept alive together, so different addresses mean different objects; the
    // address of a destroyed one could be reused.
    const auto a = std::dynamic_pointer_cast<CreateEntryIntentHandler>(IntentHandler::handlerFor(create, dataModel));
    const auto b = std::dynamic_pointer_cast<CreateEntryIntentHandler>(IntentHandler::handlerFor(create, dataModel));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_NE(&a->context(), &b->context());
    // The resolver shares the handler's context, so the journals it finds belong to the same
    // context the handler works in.
    EXPECT_EQ(&a->journalResolver().context(), &a->context());
    EXPECT_EQ(a->context().concurrencyType(), platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    // The data model is the part that is passed through and shared: the handler holds the very
    // object given to the factory.
    EXPECT_EQ(a->dataModel(), dataModel);

    // Without a data model a handler that works on the store cannot be made.
    EXPECT_FALSE(IntentHandler::handlerFor(create, nullptr));
}

} // namespace
