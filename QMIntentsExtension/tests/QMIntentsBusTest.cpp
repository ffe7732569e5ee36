// Every intent over the session bus, as a shortcut runner calls the
// service: the parameters as JSON, the answer's code and outputs, what
// reaches the shared store, the activities handed to the application, and
// the requests that cannot be served.

#include "QMIntentsExtension/tests/PrivateIntentsBus.h"

#include "QMIntents/QMIntentObjectConversions.h"
#include "QMIntents/QMUserActivityLink.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Templates/QMPrompt.h"
#include "core/entities/Templates/QMPromptDay.h"
#include "core/entities/Templates/QMPromptSchedule.h"
#include "core/entities/Templates/QMTemplate.h"

#include "QMXKit/DataModel/QMXDataModel.h"

#include "platform/testsupport/WaitUntil.h"

#include <QBuffer>
#include <QImage>
#include <QTimeZone>

namespace {

using intentsbus::PrivateBus;

// A text as a newer version might have written it, cut off where this one
// stops understanding it.
const QString kUnreadableJSON = QStringLiteral(R"({"contents":[{"text":"London entry","futureKind":)");

// The suite shares one store and one service. SetUpTestSuite fills the store and then starts the
// bus, tests send requests through call() or s_bus->options(), and the effects are read back
// through stored() for the database and handedOver() for links. In these tests code 4 comes with a
// finished answer, 2 with an activity handed to the application and 5 with a refusal. Nothing is
// reset between tests, so an entry changed by one test stays changed for those that run after it.
class QMIntentsBusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The shared data model is used on the next line, so a failed preparation has to end the
        // setup here; the bus is then never started.
        ASSERT_TRUE(QMXDataModel::prepDataModelWithCreateIfNeeded(true).ok());
        platform::ManagedObjectContext& main = QMXDataModel::sharedDataModel()->mainContext();
        // The block has finished when performAndWait returns, which is why it may capture locals
        // by reference and why the statics it sets are ready afterwards.
        main.performAndWait([&] {
            s_journal = QMJournal::insertInManagedObjectContext(&main);
            s_journal->setName(QStringLiteral("Bus Journal"));
            QMJournal* other = QMJournal::insertInManagedObjectContext(&main);
            other->setName(QStringLiteral("Bus Other"));
            QMJournal* hidden = QMJournal::insertInManagedObjectContext(&main);
            hidden->setName(QStringLiteral("Bus Hidden"));
            // The hidden journal is here to be missing from answers: it must not be offered as a
            // choice, and its entry must not turn up in a search without a journal.
            hidden->setHidden(true);
            // The lambda returns the new entry so that a caller can chain a text onto it, as is
            // done for bus-hello and bus-unreadable.
            const auto entry = [&](const char* uuid, QMJournal* journal, QDateTime date, const QStringList& tags) {
                QMEntry* made = QMEntry::insertInManagedObjectContext(&main);
                made->setUuid(QString::fromLatin1(uuid));
                made->setJournal(journal);
                // The times below are local times and the system zone is stored with them, so an
                // entry meant for 14 March lies on 14 March wherever the test runs.
                made->setCreationDate(date, QTimeZone::systemTimeZone());
                QList<QMTag*> tagged;
                for (const QString& name : tags)
                    tagged.append(QMTag::tagWithName(name, main));
                made->setTags(tagged);
                return made;
            };
            const QDate march14(2024, 3, 14);
            // bus-a and bus-c make up the whole of Bus Journal, and the search test expects
            // exactly these two. A further entry in that journal would change its expected lists.
            entry("bus-a", s_journal, QDateTime(march14, QTime(9, 0)), { QStringLiteral("bus-office") });
            entry("bus-b", other, QDateTime(march14, QTime(18, 0)), { QStringLiteral("bus-garden") });
            entry("bus-c", s_journal, QDateTime(march14.addDays(1), QTime(9, 0)), {});
            // This entry matches the day and the office tag of the search test, so its hidden
            // journal is the one thing that keeps it out of the result.
            entry("bus-d", hidden, QDateTime(march14, QTime(12, 0)), { QStringLiteral("bus-office") });
            // The last three entries lie on 11, 10 and 9 March, in the other journal, so neither
            // the search for 14 March nor the one for Bus Journal finds them.
            entry("bus-hello", other, QDateTime(march14.addDays(-3), QTime(9, 0)), {})
                ->setMarkdownText(QStringLiteral("Hello\n"));
            entry("bus-gone", other, QDateTime(march14.addDays(-4), QTime(9, 0)), {});
            // The JSON ends in the middle of an object and cannot be parsed. The second argument
            // is the plain text that markdownText() is later expected to return for this entry.
            entry("bus-unreadable", other, QDateTime(march14.addDays(-5), QTime(9, 0)), {})
                ->setRichTextJSON(kUnreadableJSON, QStringLiteral("London entry"));
            QMTemplate* morning = QMTemplate::insertInManagedObjectContext(&main);
            morning->setUuid(QStringLiteral("bus-template"));
            morning->setTitle(QStringLiteral("Morning pages"));
            morning->setOrderValue(1);
            QMPrompt* prompt = QMPrompt::insertInManagedObjectContext(&main);
            prompt->setId(QStringLiteral("bus-prompt"));
            prompt->setContent(QStringLiteral("What made you smile?"));
            QMPromptSchedule* schedule = QMPromptSchedule::insertInManagedObjectContext(&main);
            schedule->setId(QStringLiteral("bus-schedule"));
            // The schedule is dated today because the daily prompt is asked for without a date;
            // with a fixed day the prompt tests would find this prompt on that day alone.
            schedule->setDate(QMPromptDay::dayString(QDateTime::currentDateTime()));
            schedule->setPrompt(prompt);
            ASSERT_TRUE(main.save().ok());
            // The entry is saved first and deleted afterwards, so bus-gone is an identifier that
            // did exist in the store and no longer does. Tests use it as a reference that has gone
            // stale.
            main.deleteObject(QMEntryQueries::entryForUUID(QStringLiteral("bus-gone"), main));
            ASSERT_TRUE(main.save().ok());
            // Archived once as a plain map, which tests can put into their parameters without
            // touching the managed object again.
            s_journalObject = QMJournalIntentFromJournal(*s_journal).archived();
        });
        // Started after both saves, so the rows above are in the store before the first request is
        // sent.
        s_bus = new PrivateBus(qEnvironmentVariable("QUILLMARK_HOME"));
    }

    static void TearDownTestSuite()
    {
        // The bus is held by a raw static pointer that nothing else releases, so it has to be
        // deleted here, after the last test.
        delete s_bus;
        s_bus = nullptr;
    }

    // Gives back the code beside the response map. The response repeats the code under its own
    // "code" key, which the refusal test compares as well.
    static std::pair<int, QVariantMap> call(const QString& intent, const QVariantMap& parameters = {})
    {
        return s_bus->handle(intent, parameters);
    }

    // The order of the answer is kept, so comparisons also check sorting. An answer without
    // "entries" gives an empty list, which lets refused requests be compared with {} like the
    // others.
    static QStringList identifiers(const QVariantMap& response)
    {
        QStringList ids;
        for (const QVariant& entry : response.value(QStringLiteral("entries")).toList())
            ids.append(entry.toMap().value(QStringLiteral("identifier")).toString());
        return ids;
    }

    // The display string is the same for whichever entry is meant and matches no seeded text, so a
    // request built from it can succeed only through the identifier.
    static QVariantMap entryObject(const QString& uuid)
    {
        return { { QStringLiteral("identifier"), uuid },
            { QStringLiteral("displayString"), QStringLiteral("an entry") } };
    }

    // The activity the service handed to the application for the last
    // continue-in-app answer.
    static std::optional<platform::UserActivity> handedOver(qsizetype before)
    {
        (void)testsupport::waitUntil([&] { return s_bus->openedLinks().size() > before; });
        // The result of the wait is dropped on purpose: the list is read again and its length
        // decides. The link may arrive after the answer, so a caller must take its count before
        // the call. With before = 3, a fourth link ends the wait and is the one decoded; if none
        // comes, the result is nullopt.
        const QStringList links = s_bus->openedLinks();
        if (links.size() <= before)
            return std::nullopt;
        return QMUserActivityFromContinueURL(QUrl(links.last()));
    }

    // The entry as another process left it in the store.
    static QMEntry* stored(const QString& uuid)
    {
        platform::ManagedObjectContext& main = QMXDataModel::sharedDataModel()->mainContext();
        // The service writes from another process, so objects this context has already loaded may
        // hold old values. Without the refresh a test could compare against the text from before
        // the request.
        main.refreshAllObjects();
        return QMEntryQueries::entryForUUID(uuid, main);
    }

    // Owned by the suite: created at the end of SetUpTestSuite, deleted in TearDownTestSuite, and
    // null outside that span.
    static inline PrivateBus* s_bus = nullptr;
    // Belongs to the main context, not to the suite, so it is not deleted here.
    static inline QMJournal* s_journal = nullptr;
    // The archived form of Bus Journal, passed as the "journal" parameter and compared by
    // identifier with the journal the service offers.
    static inline QVariantMap s_journalObject;
};

TEST_F(QMIntentsBusTest, the_journal_and_template_choices_are_offered_as_objects_the_intents_then_take)
{
    const QVariantMap any = QMAnyJournalIntent().archived();
    const QString journalID = s_journalObject.value(QStringLiteral("identifier")).toString();
    struct Case {
        const char* intent;
        const char* parameter;
        // Whether the choice for any journal must lead the list. False is checked too: for the two
        // intents that create an entry, the first option must be something else.
        bool anyFirst;
    };
    const Case cases[] = {
        { "CreateEntryIntent", "journal", false },
        { "CreateTemplateEntryIntent", "journal", false },
        { "FindEntriesIntent", "journal", true },
        { "RecordIntent", "journal", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.intent) + " " + c.parameter);
        const auto [code, answer] = s_bus->options(QString::fromLatin1(c.intent), QString::fromLatin1(c.parameter));
        // The answers below are read from this map, so a failed request stops the test here and
        // prints the error the service gave.
        ASSERT_EQ(code, 4) << answer.value(QStringLiteral("error")).toString().toStdString();
        EXPECT_EQ(answer.value(QStringLiteral("code")).toInt(), 4);
        const QVariantList options = answer.value(QStringLiteral("options")).toList();
        ASSERT_FALSE(options.isEmpty());
        // The whole archived map is compared, not just its name, so the first option must be in
        // exactly the form QMAnyJournalIntent produces.
        EXPECT_EQ(options.first().toMap() == any, c.anyFirst);
        QStringList names;
        for (const QVariant& option : options) {
            names << option.toMap().value(QStringLiteral("displayString")).toString();
            // This check runs only if the journal is offered at all; the test that the names
            // contain "Bus Journal" after the loop makes sure it was reached.
            if (option.toMap().value(QStringLiteral("displayString")) == QStringLiteral("Bus Journal")) {
                EXPECT_EQ(option.toMap().value(QStringLiteral("identifier")).toString(), journalID);
            }
        }
        EXPECT_TRUE(names.contains(QStringLiteral("Bus Journal")));
        EXPECT_TRUE(names.contains(QStringLiteral("Bus Other")));
        EXPECT_FALSE(names.contains(QStringLiteral("Bus Hidden"))) << "a hidden journal is no choice";
    }

    const auto [code, answer] = s_bus->options(QStringLiteral("CreateTemplateEntryIntent"), QStringLiteral("template"));
    ASSERT_EQ(code, 4);
    QVariantMap morning;
    for (const QVariant& option : answer.value(QStringLiteral("options")).toList()) {
        // Picked by identifier, because the list may hold other templates beside the seeded one.
        if (option.toMap().value(QStringLiteral("identifier")) == QStringLiteral("bus-template"))
            morning = option.toMap();
    }
    // An empty map would go into the next request as the template and make it fail for a
    // misleading reason.
    ASSERT_FALSE(morning.isEmpty());
    EXPECT_EQ(morning.value(QStringLiteral("displayString")).toString(), QStringLiteral("Morning pages"));

    // The template offered is the one the intent then starts an entry from.
    const qsizetype before = s_bus->openedLinks().size();
    // The offered map is sent back unchanged and without a journal, so the template alone must be
    // enough to start an entry.
    const auto [started, response]
        = call(QStringLiteral("CreateTemplateEntryIntent"), { { QStringLiteral("template"), morning } });
    EXPECT_EQ(started, 2)
        << response.value(QStringLiteral("unresolvedParameters")).toStringList().join(u',').toStdString();
    EXPECT_TRUE(handedOver(before).has_value());

    // Three ways to ask for choices that do not exist: a parameter for which this intent offers
    // none, though another intent does, a journal for an intent without one, and an unknown
    // intent.
    for (const auto& [intent, parameter] : { std::pair { "CreateEntryIntent", "template" },
             std::pair { "ShowTodayIntent", "journal" }, std::pair { "NoSuchIntent", "journal" } }) {
        SCOPED_TRACE(std::string(intent) + " " + parameter);
        const auto [refused, error] = s_bus->options(QString::fromLatin1(intent), QString::fromLatin1(parameter));
        // Such a request fails as a D-Bus error, with -1 and the error's name, and not as an
        // answer with code 5 and a list of unresolved parameters.
        EXPECT_EQ(refused, -1);
        EXPECT_EQ(
            error.value(QStringLiteral("error")).toString(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    }
}

TEST_F(QMIntentsBusTest, find_entries_narrows_by_journal_tags_and_day)
{
    // A day is given by its parts without an hour, and it covers the whole day: entries at 9:00
    // and at 18:00 both match.
    const QVariantMap march14 { { QStringLiteral("year"), 2024 }, { QStringLiteral("month"), 3 },
        { QStringLiteral("day"), 14 } };
    struct Case {
        const char* name;
        QVariantMap parameters;
        int code;
        QStringList found;
        QStringList unresolved;
    };
    // Results come newest first: bus-c of 15 March before bus-a of 14 March, and a limit of 1
    // therefore keeps bus-c. Tags match if an entry has either one, and the blanks around "
    // bus-office " do not count. An empty tag list finds nothing instead of lifting the filter.
    // Limits of 51 and -1 are refused, not moved into range.
    const QList<Case> cases {
        { "a journal", { { QStringLiteral("journal"), s_journalObject } }, 4,
            { QStringLiteral("bus-c"), QStringLiteral("bus-a") }, {} },
        { "a day, visible journals only, with either tag",
            { { QStringLiteral("date"), march14 },
                { QStringLiteral("tags"),
                    QVariantList { QStringLiteral(" bus-office "), QStringLiteral("bus-garden") } } },
            4, { QStringLiteral("bus-b"), QStringLiteral("bus-a") }, {} },
        { "all three",
            { { QStringLiteral("journal"), s_journalObject }, { QStringLiteral("date"), march14 },
                { QStringLiteral("tags"), QVariantList { QStringLiteral("bus-office") } } },
            4, { QStringLiteral("bus-a") }, {} },
        { "an empty tag list", { { QStringLiteral("tags"), QVariantList {} } }, 4, {}, {} },
        { "a limit", { { QStringLiteral("journal"), s_journalObject }, { QStringLiteral("entryLimit"), 1 } }, 4,
            { QStringLiteral("bus-c") }, {} },
        { "a limit above 50", { { QStringLiteral("entryLimit"), 51 } }, 5, {}, { QStringLiteral("entryLimit") } },
        { "a negative limit", { { QStringLiteral("entryLimit"), -1 } }, 5, {}, { QStringLiteral("entryLimit") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [code, response] = call(QStringLiteral("FindEntriesIntent"), c.parameters);
        // Code, entries and unresolved parameters are compared for every case, so a refusal must
        // also come without entries and a result without complaints.
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(identifiers(response), c.found);
        EXPECT_EQ(response.value(QStringLiteral("unresolvedParameters")).toStringList(), c.unresolved);
    }
}

TEST_F(QMIntentsBusTest, append_to_entry_changes_the_store_or_nothing)
{
    // Not const, since the same map is changed step by step for the two refusals that follow.
    QVariantMap parameters { { QStringLiteral("entries"), QVariantList { entryObject(QStringLiteral("bus-hello")) } },
        { QStringLiteral("content"), QStringLiteral("World") }, { QStringLiteral("newParagraph"), true } };
    const auto [code, response] = call(QStringLiteral("AppendToEntryIntent"), parameters);
    EXPECT_EQ(code, 4);
    EXPECT_EQ(identifiers(response), QStringList { QStringLiteral("bus-hello") });
    // The text was "Hello" with a line break at its end. Appending "World" as a new paragraph
    // gives "Hello\nWorld": the existing break is used and no blank line appears. Trimming leaves
    // a final line break out of the comparison.
    EXPECT_EQ(stored(QStringLiteral("bus-hello"))->markdownText().trimmed(), QStringLiteral("Hello\nWorld"));

    // An entry that is not there: nothing changes.
    parameters.insert(QStringLiteral("entries"),
        QVariantList { entryObject(QStringLiteral("bus-hello")), entryObject(QStringLiteral("bus-gone")) });
    // The valid entry stands first in the list, so a service that wrote while still checking would
    // already have changed it when it came to bus-gone.
    const auto [refusedCode, refused] = call(QStringLiteral("AppendToEntryIntent"), parameters);
    EXPECT_EQ(refusedCode, 5);
    EXPECT_EQ(refused.value(QStringLiteral("unresolvedParameters")).toStringList(),
        QStringList { QStringLiteral("entries") });
    EXPECT_EQ(stored(QStringLiteral("bus-hello"))->markdownText().trimmed(), QStringLiteral("Hello\nWorld"));
    // Whether to start a new line must be said.
    parameters.remove(QStringLiteral("newParagraph"));
    // bus-gone is still among the entries, so both parameters must be reported, in this order. The
    // parentheses around the expected list keep its comma from being read as one between macro
    // arguments.
    EXPECT_EQ(call(QStringLiteral("AppendToEntryIntent"), parameters)
                  .second.value(QStringLiteral("unresolvedParameters"))
                  .toStringList(),
        (QStringList { QStringLiteral("entries"), QStringLiteral("newParagraph") }));

    // A picture handed over as bytes becomes an attachment.
    QImage image(16, 12, QImage::Format_RGB32);
    // A QImage made from a size has undefined pixels until it is filled.
    image.fill(Qt::darkBlue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file name from which it could be told.
    image.save(&buffer, "PNG");
    // JSON has no form for raw bytes, so the PNG travels as Base64 text.
    const QVariantMap file { { QStringLiteral("fileName"), QStringLiteral("blue.png") },
        { QStringLiteral("typeIdentifier"), QStringLiteral("public.png") },
        { QStringLiteral("data"), QString::fromLatin1(png.toBase64()) } };
    // No content is sent: pictures alone are enough to append. newParagraph is still given, since
    // leaving it out is refused as shown above.
    const auto [pictureCode, picture] = call(QStringLiteral("AppendToEntryIntent"),
        { { QStringLiteral("entries"), QVariantList { entryObject(QStringLiteral("bus-hello")) } },
            { QStringLiteral("images"), QVariantList { file } }, { QStringLiteral("newParagraph"), false } });
    EXPECT_EQ(pictureCode, 4);
    QMEntry* withPicture = stored(QStringLiteral("bus-hello"));
    // Exactly one, which also shows that the earlier text and the refused requests left no
    // attachment behind. It must hold before first() is used below.
    ASSERT_EQ(withPicture->attachments().size(), 1);
    EXPECT_TRUE(dynamic_cast<QMPhoto*>(withPicture->attachments().first()));

    // An entry whose text this version cannot read takes neither words nor
    // a picture, and the answer says why; its text stays as it was.
    for (const QVariantMap& added : { QVariantMap { { QStringLiteral("content"), QStringLiteral("After") } },
             QVariantMap { { QStringLiteral("images"), QVariantList { file } } } }) {
        // The loop variable is a const reference, so the entry and newParagraph are added to a
        // copy.
        QVariantMap appended = added;
        appended.insert(QStringLiteral("entries"), QVariantList { entryObject(QStringLiteral("bus-unreadable")) });
        appended.insert(QStringLiteral("newParagraph"), true);
        const auto [unreadableCode, unreadable] = call(QStringLiteral("AppendToEntryIntent"), appended);
        EXPECT_EQ(unreadableCode, 5);
        // The reason is given here as a sentence under "error", where other refusals are checked
        // by the parameters they name. The escape is the typographic apostrophe, which a plain one
        // would not match.
        EXPECT_TRUE(unreadable.value(QStringLiteral("error")).toString().contains(QStringLiteral("can\u2019t read")))
            << unreadable.value(QStringLiteral("error")).toString().toStdString();
        QMEntry* kept = stored(QStringLiteral("bus-unreadable"));
        // The stored JSON must come back character for character; rewriting it, even with the same
        // visible words, would lose the part that could not be read.
        EXPECT_EQ(kept->richTextJSON(), kUnreadableJSON);
        EXPECT_EQ(kept->markdownText(), QStringLiteral("London entry"));
        EXPECT_TRUE(kept->attachments().isEmpty());
    }
}

TEST_F(QMIntentsBusTest, show_and_edit_hand_their_activities_to_the_application)
{
    // The count of links seen so far. handedOver(links++) passes the old count to wait on and
    // moves on by one, so each successful request must open exactly one link. The refused requests
    // in between open none and leave the count alone.
    qsizetype links = s_bus->openedLinks().size();
    // Showing leaves out the entry that is gone and goes on with the others in their given order,
    // whereas appending refuses the whole request for the same kind of entry.
    const auto [shownCode, shown] = call(QStringLiteral("ShowEntriesIntent"),
        { { QStringLiteral("entries"),
            QVariantList { entryObject(QStringLiteral("bus-a")), entryObject(QStringLiteral("bus-gone")),
                entryObject(QStringLiteral("bus-c")) } } });
    EXPECT_EQ(shownCode, 2);
    std::optional<platform::UserActivity> activity = handedOver(links++);
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->activityType(), QStringLiteral("com.fernwright.quillmark.viewingentry"));
    EXPECT_EQ(activity->userInfo()->value(QStringLiteral("entryIDs")).toStringList(),
        (QStringList { QStringLiteral("bus-a"), QStringLiteral("bus-c") }));
    // An empty list is refused just as a missing one is, which the next check covers.
    EXPECT_EQ(call(QStringLiteral("ShowEntriesIntent"), { { QStringLiteral("entries"), QVariantList {} } }).first, 5);
    EXPECT_EQ(
        call(QStringLiteral("ShowEntriesIntent")).second.value(QStringLiteral("unresolvedParameters")).toStringList(),
        QStringList { QStringLiteral("entries") });

    const auto [editCode, edit] = call(
        QStringLiteral("EditEntryIntent"), { { QStringLiteral("entry"), entryObject(QStringLiteral("bus-a")) } });
    EXPECT_EQ(editCode, 2);
    // The edit answer also carries its activity in the response itself, while those of the next
    // test must not.
    EXPECT_EQ(edit.value(QStringLiteral("userActivity")).toMap().value(QStringLiteral("userInfo")).toMap(),
        (QVariantMap { { QStringLiteral("entryID"), QStringLiteral("bus-a") } }));
    activity = handedOver(links++);
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->activityType(), QStringLiteral("com.fernwright.quillmark.editingentry"));

    const auto [dayCode, day] = call(QStringLiteral("ShowDayIntent"),
        { { QStringLiteral("date"),
            QVariantMap {
                { QStringLiteral("year"), 2021 }, { QStringLiteral("month"), 3 }, { QStringLiteral("day"), 14 } } } });
    EXPECT_EQ(dayCode, 2);
    activity = handedOver(links++);
    ASSERT_TRUE(activity);
    // A shown day is named after its intent, unlike the viewing and editing activities above,
    // which have type names of their own.
    EXPECT_EQ(activity->activityType(), QStringLiteral("ShowDayIntent"));
    EXPECT_EQ(activity->userInfo()->value(QStringLiteral("year")).toInt(), 2021);
    EXPECT_EQ(activity->userInfo()->value(QStringLiteral("day")).toInt(), 14);

    // No date is passed, so the day compared below has to be filled in on the way to the
    // application.
    EXPECT_EQ(call(QStringLiteral("ShowTodayIntent")).first, 2);
    activity = handedOver(links++);
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->activityType(), QStringLiteral("ShowTodayIntent"));
    EXPECT_EQ(activity->userInfo()->value(QStringLiteral("day")).toInt(), QDate::currentDate().day())
        << "today without a date";
}

TEST_F(QMIntentsBusTest, record_open_and_answer_continue_in_the_application_with_their_own_activity)
{
    qsizetype links = s_bus->openedLinks().size();
    struct Case {
        const char* name;
        QString intent;
        QVariantMap parameters;
        int code;
    };
    // Recording and answering the prompt need no parameters; answering relies on the schedule
    // seeded for today.
    const QList<Case> cases {
        { "record", QStringLiteral("RecordIntent"), {}, 2 },
        { "open to a new entry", QStringLiteral("OpenQuillmarkToNewEntryIntent"),
            { { QStringLiteral("journal"), s_journalObject } }, 2 },
        { "answer the prompt", QStringLiteral("AnswerDailyPromptIntent"), {}, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [code, response] = call(c.intent, c.parameters);
        EXPECT_EQ(code, c.code);
        // The activity must reach the application through the link alone.
        EXPECT_FALSE(response.contains(QStringLiteral("userActivity")));
        const std::optional<platform::UserActivity> activity = handedOver(links++);
        ASSERT_TRUE(activity);
        EXPECT_EQ(activity->activityType(), c.intent) << "the intent's class names the activity";
    }
    // A journal that is not the store's: nothing to open.
    const QVariantMap any { { QStringLiteral("displayString"), QStringLiteral("Any") } };
    // The object has a display string but no identifier, so it names no journal in the store. A
    // search may run over any journal, but a new entry needs a definite one.
    EXPECT_EQ(call(QStringLiteral("OpenQuillmarkToNewEntryIntent"), { { QStringLiteral("journal"), any } }).first, 5);
}

TEST_F(QMIntentsBusTest, a_template_of_the_users_own_starts_an_entry_in_the_application)
{
    const qsizetype links = s_bus->openedLinks().size();
    const QVariantMap morning { { QStringLiteral("identifier"), QStringLiteral("bus-template") },
        { QStringLiteral("displayString"), QStringLiteral("Morning pages") } };
    const auto [code, response] = call(QStringLiteral("CreateTemplateEntryIntent"),
        { { QStringLiteral("template"), morning }, { QStringLiteral("journal"), s_journalObject } });
    EXPECT_EQ(code, 2);
    const std::optional<platform::UserActivity> activity = handedOver(links);
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->activityType(), QStringLiteral("CreateTemplateEntryIntent"));
    // The whole map is compared: the template's identifier is its only key, although a journal was
    // sent with the request.
    EXPECT_EQ(activity->userInfo(),
        (QVariantMap { { QStringLiteral("templateIdentifier"), QStringLiteral("bus-template") } }));

    QVariantMap gone = morning;
    // The title stays "Morning pages", which does exist, so the refusal shows that the template is
    // looked up by its identifier and not by its name.
    gone.insert(QStringLiteral("identifier"), QStringLiteral("no-such-template"));
    const auto [refusedCode, refused]
        = call(QStringLiteral("CreateTemplateEntryIntent"), { { QStringLiteral("template"), gone } });
    EXPECT_EQ(refusedCode, 5);
    EXPECT_EQ(refused.value(QStringLiteral("unresolvedParameters")).toStringList(),
        QStringList { QStringLiteral("template") });
}

TEST_F(QMIntentsBusTest, a_value_of_the_wrong_form_is_refused_with_its_parameter_named_and_nothing_is_done)
{
    // The hour defaults to 9, so a case built with this helper is wrong in just the part it
    // changes.
    const auto date = [](int year, int month, int day, int hour = 9) {
        return QVariantMap { { QStringLiteral("year"), year }, { QStringLiteral("month"), month },
            { QStringLiteral("day"), day }, { QStringLiteral("hour"), hour } };
    };
    // QString keeps its own length, so the NUL does not end the text and the second half is sent
    // as well.
    const QString nul = QStringLiteral("before") + QChar(0) + QStringLiteral("after");
    const QVariantMap hello = entryObject(QStringLiteral("bus-hello"));
    struct Case {
        const char* name;
        QString intent;
        QVariantMap parameters;
        // The parameters that must be named, compared in order.
        QStringList refused;
    };
    // Most cases pair the wrong value with an otherwise sufficient request, such as valid content,
    // so the refusal can be put down to that value. Nothing is converted: 0 and "no" are not
    // false, "3" is not the number 3, and 2.5 is not rounded. Values just past a bound are refused
    // too, such as latitude 91, month 13 and hour 25. In a list, one wrong element refuses the
    // whole list, even after a good one.
    const QList<Case> cases {
        { "a NUL in the content", QStringLiteral("CreateEntryIntent"), { { QStringLiteral("content"), nul } },
            { QStringLiteral("content") } },
        { "a date written as text", QStringLiteral("CreateEntryIntent"),
            { { QStringLiteral("content"), QStringLiteral("Dated") },
                { QStringLiteral("date"), QStringLiteral("99999-99-99") } },
            { QStringLiteral("date") } },
        { "month 13", QStringLiteral("CreateEntryIntent"),
            { { QStringLiteral("content"), QStringLiteral("Dated") }, { QStringLiteral("date"), date(2024, 13, 1) } },
            { QStringLiteral("date") } },
        { "30 February", QStringLiteral("CreateEntryIntent"),
            { { QStringLiteral("content"), QStringLiteral("Dated") }, { QStringLiteral("date"), date(2023, 2, 30) } },
            { QStringLiteral("date") } },
        { "the year 99999", QStringLiteral("CreateEntryIntent"),
            { { QStringLiteral("content"), QStringLiteral("Dated") }, { QStringLiteral("date"), date(99999, 12, 31) } },
            { QStringLiteral("date") } },
        { "hour 25", QStringLiteral("CreateEntryIntent"),
            { { QStringLiteral("content"), QStringLiteral("Dated") },
                { QStringLiteral("date"), date(2024, 3, 14, 25) } },
            { QStringLiteral("date") } },
        { "a date without its day", QStringLiteral("CreateEntryIntent"),
            { { QStringLiteral("content"), QStringLiteral("Dated") },
                { QStringLiteral("date"),
                    QVariantMap { { QStringLiteral("year"), 2024 }, { QStringLiteral("month"), 3 } } } },
            { QStringLiteral("date") } },
        { "showInApp \"no\"", QStringLiteral("CreateEntryIntent"),
            { { QStringLiteral("content"), QStringLiteral("Shown?") },
                { QStringLiteral("showInApp"), QStringLiteral("no") } },
            { QStringLiteral("showInApp") } },
        { "showInApp 0", QStringLiteral("CreateEntryIntent"),
            { { QStringLiteral("content"), QStringLiteral("Shown?") }, { QStringLiteral("showInApp"), 0 } },
            { QStringLiteral("showInApp") } },
        { "content as a number", QStringLiteral("CreateEntryIntent"), { { QStringLiteral("content"), 42 } },
            { QStringLiteral("content") } },
        { "tags as one text", QStringLiteral("CreateEntryIntent"),
            { { QStringLiteral("content"), QStringLiteral("Tagged") },
                { QStringLiteral("tags"), QStringLiteral("travel") } },
            { QStringLiteral("tags") } },
        { "a tag that is a number", QStringLiteral("CreateEntryIntent"),
            { { QStringLiteral("content"), QStringLiteral("Tagged") },
                { QStringLiteral("tags"), QVariantList { QStringLiteral("travel"), 5 } } },
            { QStringLiteral("tags") } },
        { "a NUL in a tag", QStringLiteral("CreateEntryIntent"),
            { { QStringLiteral("content"), QStringLiteral("Tagged") },
                { QStringLiteral("tags"), QVariantList { nul } } },
            { QStringLiteral("tags") } },
        { "a journal named by text", QStringLiteral("CreateEntryIntent"),
            { { QStringLiteral("content"), QStringLiteral("Filed") },
                { QStringLiteral("journal"), QStringLiteral("Bus Journal") } },
            { QStringLiteral("journal") } },
        { "a place off the globe", QStringLiteral("CreateEntryIntent"),
            { { QStringLiteral("content"), QStringLiteral("Placed") },
                { QStringLiteral("location"),
                    QVariantMap { { QStringLiteral("latitude"), 91 }, { QStringLiteral("longitude"), 0 } } } },
            { QStringLiteral("location") } },
        { "a place with a latitude alone", QStringLiteral("CreateEntryIntent"),
            { { QStringLiteral("content"), QStringLiteral("Placed") },
                { QStringLiteral("location"), QVariantMap { { QStringLiteral("latitude"), 48.2 } } } },
            { QStringLiteral("location") } },
        { "a place in no time zone", QStringLiteral("CreateEntryIntent"),
            { { QStringLiteral("content"), QStringLiteral("Placed") },
                { QStringLiteral("location"),
                    QVariantMap { { QStringLiteral("name"), QStringLiteral("Olympus") },
                        { QStringLiteral("timeZone"), QStringLiteral("Mars/Olympus") } } } },
            { QStringLiteral("location") } },
        { "image bytes that are not Base64", QStringLiteral("CreateEntryIntent"),
            { { QStringLiteral("images"),
                QVariantList { QVariantMap { { QStringLiteral("fileName"), QStringLiteral("a.png") },
                    { QStringLiteral("data"), QStringLiteral("not Base64!") } } } } },
            { QStringLiteral("images") } },
        { "two at once, in the order they are read", QStringLiteral("CreateEntryIntent"),
            { { QStringLiteral("showInApp"), QStringLiteral("yes") }, { QStringLiteral("content"), nul } },
            { QStringLiteral("content"), QStringLiteral("showInApp") } },
        { "a limit as text", QStringLiteral("FindEntriesIntent"),
            { { QStringLiteral("entryLimit"), QStringLiteral("3") } }, { QStringLiteral("entryLimit") } },
        { "a limit of two and a half", QStringLiteral("FindEntriesIntent"), { { QStringLiteral("entryLimit"), 2.5 } },
            { QStringLiteral("entryLimit") } },
        { "a NUL in appended content", QStringLiteral("AppendToEntryIntent"),
            { { QStringLiteral("entries"), QVariantList { hello } }, { QStringLiteral("content"), nul },
                { QStringLiteral("newParagraph"), true } },
            { QStringLiteral("content") } },
        { "newParagraph \"yes\"", QStringLiteral("AppendToEntryIntent"),
            { { QStringLiteral("entries"), QVariantList { hello } },
                { QStringLiteral("content"), QStringLiteral("More") },
                { QStringLiteral("newParagraph"), QStringLiteral("yes") } },
            { QStringLiteral("newParagraph") } },
        { "an entry named by text", QStringLiteral("AppendToEntryIntent"),
            { { QStringLiteral("entries"), QVariantList { hello, QStringLiteral("bus-a") } },
                { QStringLiteral("content"), QStringLiteral("More") }, { QStringLiteral("newParagraph"), true } },
            { QStringLiteral("entries") } },
        { "a day written as text", QStringLiteral("ShowDayIntent"),
            { { QStringLiteral("date"), QStringLiteral("2024-03-14") } }, { QStringLiteral("date") } },
        { "a medium named by text", QStringLiteral("RecordIntent"),
            { { QStringLiteral("media"), QStringLiteral("audio") } }, { QStringLiteral("media") } },
        { "an entry to edit as a list", QStringLiteral("EditEntryIntent"),
            { { QStringLiteral("entry"), QVariantList { hello } } }, { QStringLiteral("entry") } },
    };
    // Refreshes first for the same reason as stored(), then counts the entries of all journals,
    // hidden ones included. A failed fetch gives -1, which cannot be mistaken for an empty store.
    const auto entryCount = [] {
        platform::ManagedObjectContext& main = QMXDataModel::sharedDataModel()->mainContext();
        main.refreshAllObjects();
        const QMResult<platform::FetchRequestResult> all = main.executeFetchRequest(QMEntry::fetchRequest());
        return all ? all->objects.size() : -1;
    };
    // Read from the store and not written out, because the append test changes this entry when it
    // runs first.
    const QString helloText = stored(QStringLiteral("bus-hello"))->markdownText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both counts are taken anew before each request, so a case that does leave something
        // behind fails alone and does not spoil the ones after it.
        const qsizetype entries = entryCount();
        const qsizetype links = s_bus->openedLinks().size();
        const auto [code, response] = call(c.intent, c.parameters);
        EXPECT_EQ(code, 5);
        EXPECT_EQ(response.value(QStringLiteral("code")).toInt(), 5);
        EXPECT_EQ(response.value(QStringLiteral("unresolvedParameters")).toStringList(), c.refused);
        EXPECT_FALSE(response.contains(QStringLiteral("entry"))) << "no entry was made";
        EXPECT_EQ(entryCount(), entries);
        // The append cases name bus-hello, so it is the entry that would show a partly applied
        // request.
        EXPECT_EQ(stored(QStringLiteral("bus-hello"))->markdownText(), helloText);
        EXPECT_EQ(s_bus->openedLinks().size(), links) << "nothing was handed to the application";
    }

    // A parameter given as null is one not given; the same values in their
    // own form are taken.
    const auto [nullCode, nulls] = call(QStringLiteral("CreateEntryIntent"),
        { { QStringLiteral("content"), QStringLiteral("Nulls") },
            { QStringLiteral("date"), QVariant::fromValue(nullptr) }, { QStringLiteral("showInApp"), false },
            { QStringLiteral("tags"), QVariant::fromValue(nullptr) } });
    // The null date and null tags count as not given, and a real false is accepted for showInApp
    // where 0 and "no" were refused above.
    EXPECT_EQ(nullCode, 4)
        << nulls.value(QStringLiteral("unresolvedParameters")).toStringList().join(u',').toStdString();
    const auto [takenCode, taken] = call(QStringLiteral("CreateEntryIntent"),
        { { QStringLiteral("content"), QStringLiteral("before and after") },
            { QStringLiteral("date"), date(2024, 2, 29) }, { QStringLiteral("showInApp"), false } });
    // The identifier of the new entry is taken from this answer, so there is nothing to look up
    // unless it succeeded.
    ASSERT_EQ(takenCode, 4);
    QMEntry* made = stored(taken.value(QStringLiteral("entry")).toMap().value(QStringLiteral("identifier")).toString());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->markdownText(), QStringLiteral("before and after"));
    // 2024 is a leap year, so 29 February is accepted where 30 February 2023 was not. The moment
    // is converted to the local zone before its date is taken: at UTC+10, 9:00 on the 29th is
    // still 23:00 on the 28th in UTC.
    EXPECT_EQ(made->creationDate().toTimeZone(QTimeZone::systemTimeZone()).date(), QDate(2024, 2, 29));
}

TEST_F(QMIntentsBusTest, the_daily_prompt_of_the_store_answers_with_its_text)
{
    const auto [code, response] = call(QStringLiteral("GetDailyPromptIntent"));
    EXPECT_EQ(code, 4);
    // The text is reached through the schedule dated today, which points to the seeded prompt.
    // Unlike AnswerDailyPromptIntent, this intent answers directly and hands nothing over.
    EXPECT_EQ(response.value(QStringLiteral("prompt")).toString(), QStringLiteral("What made you smile?"));
}

} // namespace
