// The shortcuts continued in the main application (record, open to a new
// entry, edit, start from a template, show entries, a day or today, answer
// the prompt) and the one that reads today's prompt: their resolution,
// their answers and the activities they hand over.

#include "QMIntents/CreateTemplateEntryIntentHandler.h"
#include "QMIntents/DailyPromptIntentHandlers.h"
#include "QMIntents/EditEntryIntentHandler.h"
#include "QMIntents/IntentHandler.h"
#include "QMIntents/OpenQuillmarkToNewEntryIntentHandler.h"
#include "QMIntents/QMIntentObjectConversions.h"
#include "QMIntents/RecordIntentHandler.h"
#include "QMIntents/ShowIntentHandlers.h"

#include "QMIntentsTestSupport.h"

#include "core/services/Analytics/tests/QMUsageEventListener.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Activities/QMEntryUserActivity.h"
#include "core/entities/Templates/QMPrompt.h"
#include "core/entities/Templates/QMTemplate.h"

#include <QCoreApplication>
#include <QThread>

namespace {

class InAppIntentHandlersTest : public QMIntentsStoreTest {
protected:
    // The caller names the handler type and the intent type is deduced. A factory that returns
    // another type makes the cast null, which the expectation reports.
    template <typename Handler, typename Intent> std::shared_ptr<Handler> handlerOf(const Intent& intent)
    {
        auto handler = std::dynamic_pointer_cast<Handler>(IntentHandler::handlerFor(intent, dataModel));
        EXPECT_TRUE(handler);
        return handler;
    }

    // The answer of the handler the factory gives, delivered within the call.
    template <typename Handler, typename Response, typename Intent> Response answer(const Intent& intent)
    {
        std::optional<Response> response;
        handlerOf<Handler>(intent)->handle(intent, [&](Response r) { response = r; });
        EXPECT_TRUE(response);
        // With no reply the failure is already recorded, and a default response lets the calling
        // test go on.
        return response.value_or(Response());
    }

    // Puts the entry in the default journal and saves at once. The returned pointer lets a test
    // delete the entry later, while its identifier can still be named in an intent.
    QMEntry* saved(const QString& uuid)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&main());
        entry->setUuid(uuid);
        entry->setJournal(QMJournal::defaultJournalInContext(main()));
        save();
        return entry;
    }

    // Only the identifier ties this object to a stored entry; the display text is a fixed filler.
    // It can therefore also name an entry that has been deleted.
    static QMEntryIntent named(const QString& uuid) { return { { uuid, QStringLiteral("shown"), std::nullopt } }; }
};

TEST_F(InAppIntentHandlersTest, record_resolves_the_default_journal_and_always_continues_in_the_app)
{
    // Nothing is set yet, so the first resolution has to fall back to the default journal.
    RecordIntent intent;
    const auto handler = handlerOf<RecordIntentHandler>(intent);
    std::optional<QMJournalIntentResolutionResult> journal;
    handler->resolveJournal(intent, [&](QMJournalIntentResolutionResult result) { journal = result; });
    ASSERT_EQ(journal->kind, QMResolutionKind::success);
    QMJournal* fallback = QMJournal::defaultJournalInContext(main());
    ASSERT_TRUE(fallback);
    EXPECT_EQ(journal->value, QMJournalIntentFromJournal(*fallback));
    // An explicit Any is not replaced by the default journal, unlike a journal that is absent.
    intent.journal = QMAnyJournalIntent();
    handler->resolveJournal(intent, [&](QMJournalIntentResolutionResult result) { journal = result; });
    EXPECT_EQ(journal->value, QMAnyJournalIntent()) << "Any is taken as it is";
    std::optional<MediaTypeResolutionResult> media;
    handler->resolveMedia(intent, [&](MediaTypeResolutionResult result) { media = result; });
    EXPECT_EQ(media->kind, QMResolutionKind::success);
    // A media type that was not given resolves successfully to unknown, so the shortcut does not
    // stop to ask for one.
    EXPECT_EQ(media->value, MediaType::unknown);

    QMUsageEventListener events;
    const RecordIntentResponse response = answer<RecordIntentHandler, RecordIntentResponse>(intent);
    EXPECT_EQ(response.code, QMIntentResponseCode::continueInApp);
    EXPECT_FALSE(response.userActivity) << "the activity is the intent's own";
    // Taking value(0) yields an empty record when no event came, so the comparison fails instead
    // of reading past the end.
    EXPECT_EQ(events.named(QStringLiteral("mac_intent_run")).value(0).value(QStringLiteral("intent_identifier")),
        QStringLiteral("shortcuts_recordAudioIntent"));
}

TEST_F(InAppIntentHandlersTest, open_to_a_new_entry_needs_a_journal_the_store_still_holds)
{
    QMJournal* renamed = savedJournal(QStringLiteral("Old name"));
    QMJournal* deleted = savedJournal(QStringLiteral("Doomed"));
    // Both objects are made before the rename and the deletion, so they describe the journals as
    // they were. The renamed one must still be accepted, which shows that the old name is not what
    // finds it.
    const QMJournalIntent renamedObject = QMJournalIntentFromJournal(*renamed);
    const QMJournalIntent deletedObject = QMJournalIntentFromJournal(*deleted);
    renamed->setName(QStringLiteral("New name"));
    main().deleteObject(deleted);
    save();
    struct Case {
        const char* name;
        std::optional<QMJournalIntent> journal;
        QMIntentResponseCode code;
    };
    // A journal is required here: Any and no journal at all fail just as a deleted one does.
    const QList<Case> cases { { "renamed since", renamedObject, QMIntentResponseCode::continueInApp },
        { "deleted since", deletedObject, QMIntentResponseCode::failure },
        { "Any", QMAnyJournalIntent(), QMIntentResponseCode::failure },
        { "none", std::nullopt, QMIntentResponseCode::failure } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenQuillmarkToNewEntryIntent intent;
        intent.journal = c.journal;
        // The same value in each case, so the journal alone decides the response code.
        intent.entryInitialContent = 3;
        const auto response
            = answer<OpenQuillmarkToNewEntryIntentHandler, OpenQuillmarkToNewEntryIntentResponse>(intent);
        EXPECT_EQ(response.code, c.code);
        EXPECT_FALSE(response.userActivity);
    }
}

TEST_F(InAppIntentHandlersTest, edit_hands_over_the_entrys_editing_activity)
{
    saved(QStringLiteral("kept"));
    // Stored first and then deleted, so its identifier was once valid but no longer leads to an
    // entry.
    QMEntry* gone = saved(QStringLiteral("gone"));
    main().deleteObject(gone);
    save();
    struct Case {
        const char* name;
        std::optional<QMEntryIntent> entry;
        // Empty when the activity should carry no user information at all, which is not the same
        // as an empty map.
        std::optional<QString> entryID;
    };
    const QList<Case> cases { { "stored", named(QStringLiteral("kept")), QStringLiteral("kept") },
        { "deleted", named(QStringLiteral("gone")), std::nullopt }, { "none", std::nullopt, std::nullopt } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditEntryIntent intent;
        intent.entry = c.entry;
        const EditEntryIntentResponse response = answer<EditEntryIntentHandler, EditEntryIntentResponse>(intent);
        // A missing entry is no failure: the application is still opened with an editing activity,
        // only without an identifier in it.
        EXPECT_EQ(response.code, QMIntentResponseCode::continueInApp);
        ASSERT_TRUE(response.userActivity);
        EXPECT_EQ(response.userActivity->activityType(), QMEditingEntryActivityType);
        if (c.entryID)
            EXPECT_EQ(response.userActivity->userInfo(), (QVariantMap { { QStringLiteral("entryID"), *c.entryID } }));
        else
            EXPECT_FALSE(response.userActivity->userInfo()) << "no user information";
    }
    EditEntryIntent none;
    std::optional<QMEntryIntentResolutionResult> resolved;
    handlerOf<EditEntryIntentHandler>(none)->resolveEntry(none, [&](QMEntryIntentResolutionResult r) { resolved = r; });
    // Leaving the entry out is allowed, so resolution does not ask for one.
    EXPECT_EQ(resolved->kind, QMResolutionKind::notRequired);
}

TEST_F(InAppIntentHandlersTest, templates_are_offered_in_order_and_handed_over_by_identifier)
{
    // Inserts a template without saving; the test saves once after all three.
    const auto made = [this](const QString& uuid, const QString& title, double order, bool suggested = false) {
        QMTemplate* stored = QMTemplate::insertInManagedObjectContext(&main());
        stored->setUuid(uuid);
        stored->setTitle(title);
        stored->setOrderValue(order);
        stored->setIsSuggestedValue(suggested);
        return stored;
    };
    // Inserted against their order values, so the list has to be sorted to put t1 (1) before t2
    // (2). The suggested one has 0 and would come first if it were not left out.
    made(QStringLiteral("t2"), QStringLiteral("Second"), 2);
    made(QStringLiteral("t1"), QString(), 1);
    made(QStringLiteral("gallery"), QStringLiteral("Suggested"), 0, true);
    save();
    CreateTemplateEntryIntent intent;
    const auto handler = handlerOf<CreateTemplateEntryIntentHandler>(intent);
    QList<QMTemplateIntent> options;
    handler->provideTemplateOptions(
        intent, [&](QList<QMTemplateIntent> list, std::optional<QString>) { options = list; });
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(options.size(), 2) << "the user's own templates only";
    EXPECT_EQ(options[0].identifier, QStringLiteral("t1"));
    // The template was stored with an empty title, so the list shows a substitute for it.
    EXPECT_EQ(options[0].displayString, QStringLiteral("Untitled"));
    EXPECT_EQ(options[1].displayString, QStringLiteral("Second"));

    std::optional<QMTemplateIntentResolutionResult> resolved;
    // Each call replaces both the intent's template and the last result, so resolved can be
    // examined right after a call. The last call leaves the intent without a template, which is
    // why it is set again further down.
    const auto resolveWith = [&](std::optional<QMTemplateIntent> object) {
        intent.templateObject = std::move(object);
        handler->resolveTemplate(intent, [&](QMTemplateIntentResolutionResult r) { resolved = r; });
        return resolved->kind;
    };
    EXPECT_EQ(resolveWith(options[1]), QMResolutionKind::success);
    EXPECT_EQ(resolved->value, options[1]) << "the given object itself";
    // An object with an empty identifier counts as no template, so the user is asked for one.
    EXPECT_EQ(resolveWith(QMTemplateIntent { { QString(), QStringLiteral("x"), std::nullopt } }),
        QMResolutionKind::needsValue);
    EXPECT_EQ(resolveWith(std::nullopt), QMResolutionKind::needsValue);

    intent.templateObject = options[1];
    // Set only to show that it leaves no trace in the activity's user information.
    intent.journal = QMAnyJournalIntent();
    const auto response = answer<CreateTemplateEntryIntentHandler, CreateTemplateEntryIntentResponse>(intent);
    EXPECT_EQ(response.code, QMIntentResponseCode::continueInApp);
    ASSERT_TRUE(response.userActivity);
    EXPECT_EQ(response.userActivity->activityType(), QStringLiteral("CreateTemplateEntryIntent"));
    EXPECT_EQ(response.userActivity->userInfo(),
        (QVariantMap { { QStringLiteral("templateIdentifier"), QStringLiteral("t2") } }))
        << "the journal does not travel";
    // Without a template there is nothing to start from, so the run fails, whereas editing without
    // an entry still continues.
    intent.templateObject.reset();
    EXPECT_EQ((answer<CreateTemplateEntryIntentHandler, CreateTemplateEntryIntentResponse>(intent).code),
        QMIntentResponseCode::failure);
}

TEST_F(InAppIntentHandlersTest, show_entries_names_the_stored_ones_in_order)
{
    saved(QStringLiteral("first"));
    // Deleted below but still named in the intent. It has to drop out while the others keep their
    // order: first, second, third becomes first, third.
    QMEntry* gone = saved(QStringLiteral("second"));
    saved(QStringLiteral("third"));
    main().deleteObject(gone);
    save();
    ShowEntriesIntent intent;
    intent.entries = QList<QMEntryIntent> { named(QStringLiteral("first")), named(QStringLiteral("second")),
        named(QStringLiteral("third")) };
    const ShowEntriesIntentResponse response = answer<ShowEntriesIntentHandler, ShowEntriesIntentResponse>(intent);
    EXPECT_EQ(response.code, QMIntentResponseCode::continueInApp);
    ASSERT_TRUE(response.userActivity);
    EXPECT_EQ(response.userActivity->activityType(), QMViewingEntryActivityType);
    EXPECT_EQ(response.userActivity->userInfo()->value(QStringLiteral("entryIDs")).toStringList(),
        (QStringList { QStringLiteral("first"), QStringLiteral("third") }));

    // No list at all is a failure, unlike a list in which one entry is gone.
    intent.entries.reset();
    EXPECT_EQ(
        (answer<ShowEntriesIntentHandler, ShowEntriesIntentResponse>(intent).code), QMIntentResponseCode::failure);
    // Collects the first result of each resolution in call order: an absent list asks for a value,
    // while an empty one is unsupported.
    QList<QMResolutionKind> kinds;
    const auto handler = handlerOf<ShowEntriesIntentHandler>(intent);
    handler->resolveEntries(intent, [&](QList<QMEntryIntentResolutionResult> r) { kinds.append(r.value(0).kind); });
    intent.entries = QList<QMEntryIntent> {};
    handler->resolveEntries(intent, [&](QList<QMEntryIntentResolutionResult> r) { kinds.append(r.value(0).kind); });
    EXPECT_EQ(kinds, (QList<QMResolutionKind> { QMResolutionKind::needsValue, QMResolutionKind::unsupported }));
}

TEST_F(InAppIntentHandlersTest, the_day_activities_carry_the_days_components)
{
    QMDateComponents full;
    full.year = 2021;
    full.month = 3;
    full.day = 14;
    // Present only to show that it is dropped; year, month and day are what the activity carries.
    full.hour = 9;
    ShowDayIntent day;
    day.date = full;
    const ShowDayIntentResponse shown = answer<ShowDayIntentHandler, ShowDayIntentResponse>(day);
    EXPECT_EQ(shown.code, QMIntentResponseCode::continueInApp);
    EXPECT_EQ(shown.userActivity->activityType(), QStringLiteral("ShowDayIntent"));
    EXPECT_EQ(shown.userActivity->userInfo(),
        (QVariantMap {
            { QStringLiteral("year"), 2021 }, { QStringLiteral("month"), 3 }, { QStringLiteral("day"), 14 } }))
        << "the hour does not travel";

    // A date without a year must leave the key out altogether, not send a made-up year such as 0.
    QMDateComponents monthAndDay;
    monthAndDay.month = 3;
    monthAndDay.day = 14;
    day.date = monthAndDay;
    EXPECT_FALSE((answer<ShowDayIntentHandler, ShowDayIntentResponse>(day).userActivity->userInfo()->contains(
        QStringLiteral("year"))));

    // Its date stays unset, so the handler has to supply the current day itself.
    ShowTodayIntent today;
    const QDate now = QDate::currentDate();
    const ShowTodayIntentResponse todays = answer<ShowTodayIntentHandler, ShowTodayIntentResponse>(today);
    EXPECT_EQ(todays.userActivity->activityType(), QStringLiteral("ShowTodayIntent"));
    EXPECT_EQ(todays.userActivity->userInfo(),
        (QVariantMap { { QStringLiteral("year"), now.year() }, { QStringLiteral("month"), now.month() },
            { QStringLiteral("day"), now.day() } }));
    std::optional<QMDateComponentsResolutionResult> resolved;
    // Built directly rather than through the factory, since this resolution needs nothing from the
    // store.
    ShowTodayIntentHandler().resolveDate(today, [&](QMDateComponentsResolutionResult r) { resolved = r; });
    EXPECT_EQ(resolved->kind, QMResolutionKind::success);
    EXPECT_EQ(resolved->value, QMTodaysDateComponents()) << "today when there is no date";
}

TEST_F(InAppIntentHandlersTest, answering_the_prompt_continues_in_the_app_once_recorded)
{
    // Listening starts before the run, and exactly one event must follow from the one call.
    QMUsageEventListener events;
    const auto response
        = answer<AnswerDailyPromptIntentHandler, AnswerDailyPromptIntentResponse>(AnswerDailyPromptIntent());
    EXPECT_EQ(response.code, QMIntentResponseCode::continueInApp);
    // The application is opened without an activity to carry anything over.
    EXPECT_FALSE(response.userActivity);
    const auto runs = events.named(QStringLiteral("mac_intent_run"));
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].value(QStringLiteral("intent_identifier")), QStringLiteral("shortcuts_answerDailyPromptIntent"));
}

TEST_F(InAppIntentHandlersTest, the_daily_prompt_answers_with_its_text_or_fails_without_one)
{
    QMPrompt* prompt = QMPrompt::insertInManagedObjectContext(&main());
    prompt->setId(QStringLiteral("p"));
    prompt->setContent(QStringLiteral("What surprised you?"));
    // Given an identifier but no content, to tell a prompt without text from no prompt.
    QMPrompt* empty = QMPrompt::insertInManagedObjectContext(&main());
    empty->setId(QStringLiteral("e"));
    save();
    struct Case {
        const char* name;
        QMPrompt* given;
        QMIntentResponseCode code;
        std::optional<QString> text;
    };
    // Success depends on having a prompt, not on its text: the one without content succeeds with
    // no text, and only the null one fails.
    const QList<Case> cases { { "a prompt", prompt, QMIntentResponseCode::success,
                                  QStringLiteral("What surprised you?") },
        { "a prompt without text", empty, QMIntentResponseCode::success, std::nullopt },
        { "none", nullptr, QMIntentResponseCode::failure, std::nullopt } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool askedOnMain = false;
        // The handler takes the function that fetches the prompt, so each case can supply its own
        // and reply at once.
        GetDailyPromptIntentHandler handler([&](std::function<void(QMPrompt*)> reply) {
            // The application object lives on the main thread, so this records whether the prompt
            // was requested there. The flag also stays false if the function is never called.
            askedOnMain = QThread::currentThread() == QCoreApplication::instance()->thread();
            reply(c.given);
        });
        std::optional<GetDailyPromptIntentResponse> response;
        handler.handle(GetDailyPromptIntent(), [&](GetDailyPromptIntentResponse r) { response = r; });
        // The answer may come after handle returns, so the test waits for it. The wait also keeps
        // the locals the callbacks refer to alive until then.
        ASSERT_TRUE(runUntil([&] { return response.has_value(); }));
        EXPECT_TRUE(askedOnMain);
        EXPECT_EQ(response->code, c.code);
        EXPECT_EQ(response->prompt, c.text);
    }
}

} // namespace
