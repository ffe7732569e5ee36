// The find-entries shortcut: every condition on its own and together, the
// order, the limit and its resolution, and what is dropped silently.

#include "QMIntents/FindEntriesIntentHandler.h"
#include "QMIntents/IntentHandler.h"
#include "QMIntents/QMIntentObjectConversions.h"

#include "QMIntentsTestSupport.h"

#include "core/services/Analytics/tests/QMUsageEventListener.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Tags/QMTag.h"

#include <QTimeZone>

namespace {

// Runs the find-entries shortcut against a small store and compares what it finds with lists of
// entry identifiers. SetUp fills and saves the store before each test, and tests that add or
// delete objects save again before they ask the handler. The find method sends an intent through
// the handler the factory picks and reduces the answer to plain strings, so one comparison covers
// membership and order. The resolve methods are called on the handler directly, each with a
// callback that fills a local variable.
class FindEntriesIntentHandlerTest : public QMIntentsStoreTest {
protected:
    void SetUp() override
    {
        work = savedJournal(QStringLiteral("Work"), false, 1);
        home = savedJournal(QStringLiteral("Home"), false, 2);
        // The journal that differs in its flag: its entry is found when nothing is asked for, but
        // not by day.
        secret = savedJournal(QStringLiteral("Secret"), true, 3);
        // By date, newest first, the four entries read c, b, d, a, which is neither their
        // insertion order nor their identifier order, so a wrong sort shows.
        entry(QStringLiteral("a-work"), work, QDateTime(QDate(2024, 3, 14), QTime(9, 0)), { QStringLiteral("office") });
        entry(
            QStringLiteral("b-home"), home, QDateTime(QDate(2024, 3, 14), QTime(18, 0)), { QStringLiteral("garden") });
        entry(QStringLiteral("c-work"), work, QDateTime(QDate(2024, 3, 15), QTime(9, 0)), {});
        // Shares its day and its tag with a-work: a search by tag finds both, while a search by
        // day leaves this one out.
        entry(QStringLiteral("d-secret"), secret, QDateTime(QDate(2024, 3, 14), QTime(12, 0)),
            { QStringLiteral("office") });
        save();
    }

    // Inserts an entry without saving it, so the caller saves once after adding all it needs.
    void entry(const QString& uuid, QMJournal* journal, const QDateTime& date, const QStringList& tags)
    {
        QMEntry* made = QMEntry::insertInManagedObjectContext(&main());
        made->setUuid(uuid);
        made->setJournal(journal);
        // A QDateTime built from a date and a time is local time, and the system zone goes with
        // it, so the entry falls on the intended calendar day wherever the tests run.
        made->setCreationDate(date, QTimeZone::systemTimeZone());
        QList<QMTag*> tagObjects;
        for (const QString& name : tags)
            tagObjects.append(QMTag::tagWithName(name, main()));
        made->setTags(tagObjects);
    }

    // The empty intent only selects the handler by its type; the intent to answer is passed to the
    // method called on it. The cast gives access to the resolve methods.
    std::shared_ptr<FindEntriesIntentHandler> handler()
    {
        return std::dynamic_pointer_cast<FindEntriesIntentHandler>(
            IntentHandler::handlerFor(FindEntriesIntent(), dataModel));
    }

    // The found entries' identifiers, in answer order; "failure" when it failed.
    QStringList find(const FindEntriesIntent& intent)
    {
        // Stays empty until the callback runs. The callback refers to this local, so the answer
        // has to arrive before handle returns.
        std::optional<FindEntriesIntentResponse> answer;
        handler()->handle(intent, [&](FindEntriesIntentResponse response) { answer = response; });
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(answer) << "answered before handle returns";
        // The marker keeps a failed run apart from a successful one that found nothing, which
        // gives an empty list.
        if (!answer || answer->code != QMIntentResponseCode::success)
            return { QStringLiteral("failure") };
        QStringList ids;
        // An entry without an identifier still adds an empty string, so it cannot vanish from the
        // comparison unnoticed.
        for (const QMEntryIntent& entry : answer->entries.value_or(QList<QMEntryIntent>()))
            ids.append(entry.identifier.value_or(QString()));
        return ids;
    }

    QMJournal* work = nullptr;
    QMJournal* home = nullptr;
    QMJournal* secret = nullptr;
};

TEST_F(FindEntriesIntentHandlerTest, conditions_narrow_the_newest_first_list)
{
    QMDateComponents march14;
    march14.year = 2024;
    march14.month = 3;
    march14.day = 14;
    struct Case {
        const char* name;
        std::function<void(FindEntriesIntent&)> set;
        QStringList expected;
    };
    // The limit is applied after sorting: 2 out of c, b, d, a keeps c and b.
    const QList<Case> cases {
        { "nothing: every entry of every journal", [](FindEntriesIntent&) {},
            { QStringLiteral("c-work"), QStringLiteral("b-home"), QStringLiteral("d-secret"),
                QStringLiteral("a-work") } },
        { "an empty tag list matches nothing", [](FindEntriesIntent& i) { i.tags = QStringList(); }, {} },
        { "any of the tags; an unknown name matches nothing",
            [](FindEntriesIntent& i) {
                // The padded name still finds the office entries, so spaces around a name are
                // ignored in the search. The unknown name adds nothing and does not spoil the
                // match of the other.
                i.tags = QStringList { QStringLiteral(" office "), QStringLiteral("nowhere  ") };
            },
            { QStringLiteral("d-secret"), QStringLiteral("a-work") } },
        { "the journal", [this](FindEntriesIntent& i) { i.journal = QMJournalIntentFromJournal(*work); },
            { QStringLiteral("c-work"), QStringLiteral("a-work") } },
        { "the Any choice restricts nothing", [](FindEntriesIntent& i) { i.journal = QMAnyJournalIntent(); },
            { QStringLiteral("c-work"), QStringLiteral("b-home"), QStringLiteral("d-secret"),
                QStringLiteral("a-work") } },
        { "a day counts in visible journals only", [&](FindEntriesIntent& i) { i.date = march14; },
            { QStringLiteral("b-home"), QStringLiteral("a-work") } },
        { "all three together",
            [&, this](FindEntriesIntent& i) {
                // Each condition alone leaves two entries: the day gives b and a, the tag d and a,
                // the journal c and a. Only a-work is in all three.
                i.date = march14;
                i.tags = QStringList { QStringLiteral("office") };
                i.journal = QMJournalIntentFromJournal(*work);
            },
            { QStringLiteral("a-work") } },
        { "a limit", [](FindEntriesIntent& i) { i.entryLimit = 2; },
            { QStringLiteral("c-work"), QStringLiteral("b-home") } },
        { "a limit of 0 is none", [](FindEntriesIntent& i) { i.entryLimit = 0; },
            { QStringLiteral("c-work"), QStringLiteral("b-home"), QStringLiteral("d-secret"),
                QStringLiteral("a-work") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new intent for each case, so no condition carries over from the one before.
        FindEntriesIntent intent;
        c.set(intent);
        EXPECT_EQ(find(intent), c.expected);
    }
}

TEST_F(FindEntriesIntentHandlerTest, a_journal_deleted_since_resolves_and_then_restricts_nothing)
{
    FindEntriesIntent intent;
    // Taken while the journal still exists; the intent then holds an object for something the
    // store no longer has.
    intent.journal = QMJournalIntentFromJournal(*home);
    main().deleteObject(home);
    save();
    std::optional<QMJournalIntentResolutionResult> resolved;
    handler()->resolveJournal(intent, [&](QMJournalIntentResolutionResult result) { resolved = result; });
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->kind, QMResolutionKind::success);
    // Four entries less b-home, which goes with its journal, make 3. Filtering by the deleted
    // journal would find none, and a failed run would give a list of one.
    EXPECT_EQ(find(intent).size(), 3) << "the search runs without the journal";
}

TEST_F(FindEntriesIntentHandlerTest, two_entries_of_one_moment_come_in_identifier_order)
{
    // Inserted with z before m, so insertion order would give the wrong answer. Both are newer
    // than the entries of SetUp, so a limit of 2 leaves just this pair.
    entry(QStringLiteral("z-same"), work, QDateTime(QDate(2025, 1, 1), QTime(8, 0)), {});
    entry(QStringLiteral("m-same"), work, QDateTime(QDate(2025, 1, 1), QTime(8, 0)), {});
    save();
    FindEntriesIntent intent;
    intent.entryLimit = 2;
    EXPECT_EQ(find(intent), (QStringList { QStringLiteral("m-same"), QStringLiteral("z-same") }));
}

TEST_F(FindEntriesIntentHandlerTest, the_limit_resolves_from_0_to_50)
{
    struct Case {
        std::optional<qint64> limit;
        QMResolutionKind kind;
        std::optional<int> reason;
    };
    // Both ends of the range are accepted: 50 passes and 51 does not. A limit that is not set is
    // not required, which differs from a 0 that was given.
    const QList<Case> cases {
        { std::nullopt, QMResolutionKind::notRequired, std::nullopt },
        { 0, QMResolutionKind::success, std::nullopt },
        { 50, QMResolutionKind::success, std::nullopt },
        { 51, QMResolutionKind::unsupported, int(FindEntriesEntryLimitUnsupportedReason::greaterThanMaximumValue) },
        { -1, QMResolutionKind::unsupported, int(FindEntriesEntryLimitUnsupportedReason::negativeNumbersNotSupported) },
    };
    for (const Case& c : cases) {
        FindEntriesIntent intent;
        intent.entryLimit = c.limit;
        std::optional<FindEntriesEntryLimitResolutionResult> result;
        handler()->resolveEntryLimit(intent, [&](FindEntriesEntryLimitResolutionResult r) { result = r; });
        ASSERT_TRUE(result);
        // The -99 only labels the case without a limit in a failure message; no case uses it as a
        // limit.
        EXPECT_EQ(result->kind, c.kind) << c.limit.value_or(-99);
        EXPECT_EQ(result->reason, c.reason);
    }
}

TEST_F(FindEntriesIntentHandlerTest, resolution_keeps_names_dates_and_the_any_choice_as_given)
{
    FindEntriesIntent intent;
    intent.tags = QStringList { QStringLiteral(" a "), QStringLiteral("b") };
    std::optional<QList<QMStringResolutionResult>> tags;
    handler()->resolveTags(intent, [&](QList<QMStringResolutionResult> results) { tags = results; });
    ASSERT_TRUE(tags && tags->size() == 2);
    // Resolution hands the spaces back, although the search ignores them.
    EXPECT_EQ(tags->at(0).value, QStringLiteral(" a ")) << "names unchanged";
    intent.journal = QMAnyJournalIntent();
    std::optional<QMJournalIntentResolutionResult> journal;
    handler()->resolveJournal(intent, [&](QMJournalIntentResolutionResult result) { journal = result; });
    EXPECT_EQ(journal->kind, QMResolutionKind::notRequired);
    std::optional<QMDateComponentsResolutionResult> date;
    handler()->resolveDate(intent, [&](QMDateComponentsResolutionResult result) { date = result; });
    EXPECT_EQ(date->kind, QMResolutionKind::notRequired);
    std::optional<QList<QMJournalIntent>> options;
    handler()->provideJournalOptions(
        intent, [&](QList<QMJournalIntent> list, std::optional<QString>) { options = list; });
    ASSERT_TRUE(options && !options->isEmpty());
    // The Any choice is recognised by having no identifier.
    EXPECT_FALSE(options->first().identifier) << "Any comes first";
}

TEST_F(FindEntriesIntentHandlerTest, the_run_is_recorded_in_analytics)
{
    // Created before the run so that it is listening when the event is sent.
    QMUsageEventListener events;
    find(FindEntriesIntent());
    const auto runs = events.named(QStringLiteral("mac_intent_run"));
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].value(QStringLiteral("intent_identifier")), QStringLiteral("shortcuts_findEntriesIntent"));
}

} // namespace
