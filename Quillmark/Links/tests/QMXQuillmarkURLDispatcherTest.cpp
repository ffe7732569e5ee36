// The URL actions of the application's scheme against fake windows and a
// store of the shipped model.

#include "Quillmark/Windows/tests/FakeManagedWindows.h"

#include "Quillmark/Links/QMXQuillmarkURLDispatcher.h"

#include "QMXKit/Locking/QMXAppLockingManager.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Templates/QMPrompt.h"
#include "core/entities/Templates/QMSuggestedTemplateAndPromptManager.h"

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>

namespace {

// Feeds links to a dispatcher and judges each one by its boolean answer, by the calls the fake
// windows write to a shared log, and by what reached the store. Each test goes through `handle`,
// which builds a fresh dispatcher from the fixture's members, so state carries from one link to
// the next in the store, the window manager and the log, not in the dispatcher. Saved entries are
// read back through a second context, which shows what was really saved. Tests that handle several
// links clear the log between them wherever an old call could satisfy a new expectation.
class QMXQuillmarkURLDispatcherTest : public ::testing::Test {
protected:
    QMXQuillmarkURLDispatcherTest()
        : manager(&locking)
    {
        // Runs in the body because it needs `manager`, `store`, `log` and `ready` already built;
        // all of them get their values from the member initialisers further down.
        useFakeWindows(manager, store.mainContext(), log, ready);
    }

    // Handles one link with an environment made on the spot, so a test that assigns `observer`
    // changes the calls after that and not the earlier ones. `schedule` false stands for the call
    // the observer itself makes, which must not ask to be called again.
    bool handle(const QString& url, bool schedule = true)
    {
        QMXQuillmarkURLDispatcher::Environment environment;
        environment.windowManager = &manager;
        environment.mainContext = &store.mainContext();
        environment.hasMainWindow = [] { return true; };
        // Copies the current observer; while no test has set one it is an empty function, which
        // the dispatcher sees as having nobody to wait with.
        environment.observeMissingEntryURL = observer;
        environment.promptManager = &prompts;
        environment.showEncryptionKey = [this] { log->calls.append(QStringLiteral("encryption key")); };
        environment.confirmEmailChange
            = [this](const QString& token) { log->calls.append(QStringLiteral("email ") + token); };
        // Message and information are joined with a bar, so one `contains` on a refusal searches
        // both.
        environment.refuseLink = [this](const QString& message, const QString& information) {
            refusals.append(message + QLatin1Char('|') + information);
        };
        return QMXQuillmarkURLDispatcher(environment).handleQuillmarkURL(url, schedule);
    }

    // Inserts an entry in the default journal and saves it, so that a link can find it by its
    // `uuid()`. The pointer belongs to the store's main context.
    QMEntry* savedEntry(const QString& text)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        entry->setMarkdownText(text);
        entry->setJournal(QMJournal::defaultJournalInContext(store.mainContext()));
        QMTestStore::save(store.mainContext());
        return entry;
    }

    // The entries the store holds, as a second context reads them.
    QList<QMEntry*> storedEntriesWithText(platform::ManagedObjectContext& context, const QString& text)
    {
        QList<QMEntry*> found;
        // The whole store is fetched and filtered by hand. The objects belong to `context`, so use
        // the result inside its `performAndWait` and while that context lives.
        const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(QMEntry::fetchRequest());
        EXPECT_TRUE(fetched.ok());
        // A failed fetch is reported by the expectation above and then read as an empty list, so
        // the loop never touches a missing result.
        for (platform::ManagedObject* object : fetched ? fetched->objects : QList<platform::ManagedObject*>()) {
            auto* entry = dynamic_cast<QMEntry*>(object);
            // The whole text must be equal: a search for "Hello" does not find "Hello Work".
            if (entry && entry->markdownText() == text)
                found.append(entry);
        }
        return found;
    }

    // The order of these members matters. `manager` is given the address of `locking`, and
    // `prompts` is built from `store`, so each must be declared after what it uses; destruction
    // runs in reverse and takes the users away first.
    QMTestStore store;
    QMXAppLockingManager locking;
    QMXWindowManager manager;
    std::shared_ptr<FakeWindowLog> log = std::make_shared<FakeWindowLog>();
    std::shared_ptr<bool> ready = std::make_shared<bool>(true);
    std::function<void(const QString&)> observer;
    QStringList refusals;
    QMSuggestedTemplateAndPromptManager prompts { store.mainContext(), promptEnvironment(store) };

    // The returned environment captures `store` by reference, so the store has to outlive the
    // manager that receives it, which the member order ensures.
    static QMSuggestedTemplateAndPromptManager::Environment promptEnvironment(QMTestStore& store)
    {
        QMSuggestedTemplateAndPromptManager::Environment environment
            = QMSuggestedTemplateAndPromptManager::defaultEnvironment();
        environment.mainContext = [&store]() -> platform::ManagedObjectContext* { return &store.mainContext(); };
        environment.endpoint = QUrl(); // no content service: fetches fail
        return environment;
    }
};

// One link with its expected answer and the exact log it leaves, in order. `calls` is written as
// if no window existed before the link.
struct URLCase {
    const char* url;
    bool answer;
    QStringList calls;
    int windowsMade;
};

TEST_F(QMXQuillmarkURLDispatcherTest, actions_answer_and_reach_the_window_as_the_table_says)
{
    // The rows are independent of each other, since the loop drops all windows and empties the log
    // before each one.
    const URLCase cases[] = {
        { "quillmark://open?date=2024-05-01", false, { QStringLiteral("show") }, 1 },
        // En dashes are read like hyphens; the day goes to the frontmost window.
        { "quillmark://open?date=2024\u2013"
          "05\u2013"
          "01",
            false, { QStringLiteral("show"), QStringLiteral("day 2024-05-01") }, 1 },
        // An unreadable date ends the handling: not even a window is made.
        { "quillmark://open?date=yesterday", false, {}, 0 },
        { "quillmark://open?day=07-04", false, { QStringLiteral("show"), QStringLiteral("on this day 07-04") }, 1 },
        { "quillmark://entries?source=widget", true, { QStringLiteral("show"), QStringLiteral("timeline") }, 1 },
        { "quillmark://starred", true, { QStringLiteral("show"), QStringLiteral("timeline") }, 1 },
        { "quillmark://calendar", true, { QStringLiteral("show"), QStringLiteral("calendar") }, 1 },
        { "quillmark2://maps", true, { QStringLiteral("show"), QStringLiteral("maps") }, 1 },
        { "quillmark2://filter?tag=work%20notes", true,
            { QStringLiteral("show"), QStringLiteral("filter tag=work notes") }, 1 },
        // Recognised by no action: only a window is made sure of.
        { "quillmark://recentPrompts", false, { QStringLiteral("show") }, 1 },
        { "quillmark2://masterkey?userString=abc", false, { QStringLiteral("show") }, 1 },
        // The key's sheet over the preferences window.
        { "quillmark://encryption-key", false, { QStringLiteral("show"), QStringLiteral("encryption key") }, 1 },
        // The confirmation link of an e-mail change hands its token on;
        // one without a token confirms nothing.
        { "quillmark2://confirm-email-change?token=ch%2B42", false,
            { QStringLiteral("show"), QStringLiteral("email ch+42") }, 1 },
        { "quillmark2://confirm-email-change?token=", false, { QStringLiteral("show") }, 1 },
        { "quillmark2://confirm-email-change", false, { QStringLiteral("show") }, 1 },
        // Scheme and action are compared as written.
        { "Quillmark://entries", false, {}, 0 },
        { "quillmark://Entries", false, { QStringLiteral("show") }, 1 },
        { "https://entries", false, {}, 0 },
    };
    for (const URLCase& c : cases) {
        SCOPED_TRACE(c.url);
        manager.removeAllControllers();
        // Emptied after the controllers are removed, so nothing that removal might log is counted
        // for the row.
        log->calls.clear();
        log->journalWindowsMade = 0;
        // The open date case without a window first shows the window the
        // open could not use; with one already there the day reaches it.
        const QString url = QString::fromUtf8(c.url);
        // Picks the rows whose open action has a result beyond "show". `open?day=07-04` expects
        // two calls and comes in here; `open?date=2024-05-01` expects "show" alone and
        // `open?date=yesterday` expects nothing, so both take the plain path below. Testing the
        // size first also keeps `front()` off an empty list.
        if (c.calls.size() > 1 && c.calls.front() == QStringLiteral("show") && url.contains(QStringLiteral("open"))) {
            manager.openNewWindowForJournal(nullptr);
            // Making the window logs calls of its own, which must not be mistaken for those of the
            // link.
            log->calls.clear();
            log->journalWindowsMade = 0;
            EXPECT_EQ(handle(url), c.answer);
            // The window is already there, so the leading "show" is dropped: for `day=07-04` the
            // log must be just "on this day 07-04".
            EXPECT_EQ(log->calls, c.calls.mid(1));
            continue;
        }
        EXPECT_EQ(handle(url), c.answer);
        // Compares whole lists, so an extra call or a different order fails as well as a missing
        // one.
        EXPECT_EQ(log->calls, c.calls);
        EXPECT_EQ(log->journalWindowsMade, c.windowsMade);
    }
}

// Checks posted entries from the store's side and from the window's side. The second link repeats
// tag `a` and names a journal that exists; the third names one that does not and must land in the
// default journal.
TEST_F(QMXQuillmarkURLDispatcherTest, post_creates_the_entry_with_text_tags_and_journal)
{
    QMJournal* work = QMJournal::insertInManagedObjectContext(&store.mainContext());
    work->setName(QStringLiteral("Work"));
    // The journal has to be saved before the links are handled, as the reading context compares
    // against it by name.
    QMTestStore::save(store.mainContext());

    const struct {
        const char* url;
        const char* text;
        bool inWork;
    } cases[] = {
        { "quillmark2://post?entry=Hello&tags=a,b", "Hello", false },
        { "quillmark2://post?entry=Hello%20Work&tags=a,b,a&journal=Work", "Hello Work", true },
        { "quillmark2://post?entry=Nowhere&journal=Missing", "Nowhere", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_TRUE(handle(QString::fromUtf8(c.url)));
        // A new context sees what was saved, not what is merely pending in the main context, so an
        // entry left unsaved would not be found.
        const std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
        reader->performAndWait([&] {
            const QList<QMEntry*> stored = storedEntriesWithText(*reader, QString::fromUtf8(c.text));
            // A failed assertion in here leaves the lambda alone; the loop still goes on to the
            // log check and the next link.
            ASSERT_EQ(stored.size(), 1) << "the entry was not saved";
            QMEntry* entry = stored.front();
            ASSERT_NE(entry->journal(), nullptr);
            EXPECT_EQ(entry->journal()->name(),
                c.inWork ? QStringLiteral("Work") : QMJournal::defaultJournalInContext(*reader)->name());
        });
        // The log is not cleared between these links, which does no harm because the three texts
        // differ and `contains` compares whole items.
        EXPECT_TRUE(log->calls.contains(QStringLiteral("edit ") + QString::fromUtf8(c.text)));
    }
    const std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
    reader->performAndWait([&] {
        QStringList names;
        for (QMTag* tag : storedEntriesWithText(*reader, QStringLiteral("Hello Work")).front()->tags())
            names.append(tag->name());
        // Sorted because the order of the tags is not part of the check. With `tags=a,b,a`, a tag
        // attached twice would give a, a, b and fail.
        names.sort();
        EXPECT_EQ(names, (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
    });
}

// Each link must be answered with false and exactly one refusal, and the store must show no trace
// of it afterwards.
TEST_F(QMXQuillmarkURLDispatcherTest, hostile_links_are_refused_with_a_message_and_make_nothing)
{
    QStringList observed;
    // An observer is set so that a link kept for later would show up in `observed`. It holds that
    // local by reference, so links may be handled only while this body runs.
    observer = [&observed](const QString& url) { observed.append(url); };
    const struct {
        const char* url;
        // A fragment that must appear in the message or the information of the refusal.
        const char* says;
    } cases[] = {
        { "quillmark2://post?entry=before%00after", "NUL" },
        { "quillmark2://post?entry=Fine&tags=a%00b", "NUL" },
        { "quillmark2://edit?entryId=../../../etc/passwd", "../../../etc/passwd" },
        { "quillmark2://edit?entryId=%2Fetc%2Fpasswd", "/etc/passwd" },
        { "quillmark2://view?entryId=..%2F..%2Fsecret", "not the identifier" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        refusals.clear();
        log->calls.clear();
        EXPECT_FALSE(handle(QString::fromUtf8(c.url)));
        // An assertion, not an expectation, because the next line reads the first refusal.
        ASSERT_EQ(refusals.size(), 1);
        EXPECT_TRUE(refusals.first().contains(QString::fromUtf8(c.says))) << refusals.first().toStdString();
        EXPECT_FALSE(log->calls.contains(QStringLiteral("new entry")));
    }
    EXPECT_TRUE(observed.isEmpty()) << "a refused link was kept for later";
    const std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
    reader->performAndWait([&] {
        // Looks for the part ahead of `%00`: a text cut at the NUL would have been stored as
        // "before".
        EXPECT_TRUE(storedEntriesWithText(*reader, QStringLiteral("before")).isEmpty());
        // The text of this link was fine and just its tag was not, so finding it would mean the
        // entry was made before the tags were checked.
        EXPECT_TRUE(storedEntriesWithText(*reader, QStringLiteral("Fine")).isEmpty());
        EXPECT_TRUE(storedEntriesWithText(*reader, QString()).isEmpty()) << "an empty entry was left";
    });

    // Identifiers of every form an entry has had still pass.
    refusals.clear();
    // No such entry exists, so both answers are those for a missing entry: edit without scheduling
    // starts a new one, and view is handed to the observer.
    EXPECT_TRUE(handle(QStringLiteral("quillmark2://edit?entryId=NOSUCHENTRY"), false));
    EXPECT_TRUE(handle(QStringLiteral("quillmark2://view?entryId=3F2504E0-4F89-11D3-9A0C-0305E82C3301")));
    EXPECT_TRUE(refusals.isEmpty());
}

// The first link makes the entry's window and the second must find that same window again.
TEST_F(QMXQuillmarkURLDispatcherTest, edit_opens_the_entry_at_the_position_and_width_given)
{
    QMEntry* entry = savedEntry(QStringLiteral("Placed"));
    const QString url
        = QStringLiteral("quillmark://edit?entryId=%1&xValue=100&yValue=200&wValue=400").arg(entry->uuid());
    EXPECT_TRUE(handle(url));
    // The link gives a width and no height; the expected size of 400x400 uses the 400 for both.
    EXPECT_TRUE(log->calls.contains(QStringLiteral("placed 100,200 400x400")))
        << log->calls.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(log->calls.contains(QStringLiteral("save frame 0")));

    // Without this the "entry window shown" of the first link could satisfy the last check.
    log->calls.clear();
    EXPECT_TRUE(handle(QStringLiteral("quillmark://edit?entryId=%1").arg(entry->uuid())));
    // The entry's window exists: it is brought forward, not made again.
    EXPECT_FALSE(log->calls.contains(QStringLiteral("cascaded")));
    EXPECT_TRUE(log->calls.contains(QStringLiteral("entry window shown")));
}

TEST_F(QMXQuillmarkURLDispatcherTest, missing_entries_wait_for_the_observer_or_answer_as_the_action_says)
{
    const QString view = QStringLiteral("quillmark://view?entryId=NOSUCHENTRY");
    // Must come before `observer` is assigned, since it checks the answer when there is none.
    EXPECT_FALSE(handle(view)) << "without an observer a missing entry cannot be waited for";

    QStringList observed;
    observer = [&observed](const QString& url) { observed.append(url); };
    EXPECT_TRUE(handle(view));
    EXPECT_FALSE(handle(view, false)) << "the observer's own call answers no while the entry is missing";
    // A single item after two calls proves that the unscheduled one did not register the link
    // again.
    EXPECT_EQ(observed, QStringList { view });

    // Edit of a missing entry without scheduling starts a new entry instead.
    log->calls.clear();
    EXPECT_TRUE(handle(QStringLiteral("quillmark://edit?entryId=NOSUCHENTRY"), false));
    EXPECT_TRUE(log->calls.contains(QStringLiteral("new entry")));
}

TEST_F(QMXQuillmarkURLDispatcherTest, view_of_an_existing_entry_opens_its_window)
{
    QMEntry* entry = savedEntry(QStringLiteral("Seen"));
    // The link comes from the dispatcher's own builder, so this also checks that what it builds is
    // what it can read.
    EXPECT_TRUE(handle(QMXQuillmarkURLDispatcher::urlForViewingEntryWithID(entry->uuid()).toString()));
    EXPECT_TRUE(log->calls.contains(QStringLiteral("cascaded")));
}

// The answer is false although an entry is made: the work finishes after `handleQuillmarkURL` has
// returned, so the test waits for the window before it looks in the store.
TEST_F(QMXQuillmarkURLDispatcherTest, a_daily_prompt_url_makes_an_entry_of_the_prompt_in_its_own_window)
{
    QMPrompt* prompt = QMPrompt::insertInManagedObjectContext(&store.mainContext());
    prompt->setId(QStringLiteral("prompt-1"));
    prompt->setContent(QStringLiteral("What made you smile?"));
    QMTestStore::save(store.mainContext());
    prompts.setDailyPrompt(prompt);

    const char* urls[] = {
        "quillmark://new/daily-prompt?source=widget",
        // A prompt that cannot be fetched keeps today's.
        "quillmark://new/daily-prompt?promptId=unknown",
    };
    // Entries stay in the store from one link to the next, so the expected count grows with each:
    // 1 after the first, 2 after the second.
    int made = 0;
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        // Needed before each link, as a window logged for the previous one would end the wait at
        // once.
        log->calls.clear();
        EXPECT_FALSE(handle(QString::fromUtf8(url)));
        ++made;
        // Runs the event loop for up to five seconds; if no window shows, the test ends here
        // rather than reading the store too early.
        ASSERT_TRUE(QTest::qWaitFor([&] { return log->calls.contains(QStringLiteral("entry window shown")); }, 5000));
        const std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
        reader->performAndWait([&] {
            const QMResult<platform::FetchRequestResult> fetched = reader->executeFetchRequest(QMEntry::fetchRequest());
            ASSERT_TRUE(fetched.ok());
            int fromPrompt = 0;
            for (platform::ManagedObject* object : fetched->objects) {
                if (auto* entry = dynamic_cast<QMEntry*>(object);
                    entry && entry->promptID() == QStringLiteral("prompt-1"))
                    ++fromPrompt;
            }
            EXPECT_EQ(fromPrompt, made) << "the entry was not saved";
        });
    }
    log->calls.clear();
    EXPECT_FALSE(handle(QStringLiteral("quillmark://new/other")));
    // A window the other path made would show before the next prompt's.
    EXPECT_FALSE(handle(QString::fromUtf8(urls[0])));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log->calls.contains(QStringLiteral("entry window shown")); }, 5000));
    EXPECT_EQ(log->calls.count(QStringLiteral("entry window shown")), 1) << "other paths make nothing";
}

// Uses the static functions alone, so it needs no fixture, store or windows.
TEST(QMXQuillmarkURLDispatcher, recognises_its_schemes_as_written)
{
    EXPECT_TRUE(QMXQuillmarkURLDispatcher::isQuillmarkURL(QStringLiteral("quillmark://view")));
    EXPECT_TRUE(QMXQuillmarkURLDispatcher::isQuillmarkURL(QStringLiteral("quillmark2://post")));
    EXPECT_FALSE(QMXQuillmarkURLDispatcher::isQuillmarkURL(QStringLiteral("Quillmark://view")));
    EXPECT_FALSE(QMXQuillmarkURLDispatcher::isQuillmarkURL(QStringLiteral("/home/user/quillmark.txt")));
    // The action keeps its capitals and loses the query. `QUrl` turns a host into lower case, so
    // an action taken from there would not match.
    EXPECT_EQ(QMXQuillmarkURLDispatcher::actionOf(QStringLiteral("quillmark2://signInWithAppleLoginIdTokenReady?x=1")),
        QStringLiteral("signInWithAppleLoginIdTokenReady"));
}

} // namespace
