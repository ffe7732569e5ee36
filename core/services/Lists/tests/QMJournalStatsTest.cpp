// The fourteen counts of journal statistics over one file store: one
// journal, two journals and a filter by tag, place and dates; the entries'
// own counts against their definitions across days, weeks, zones and hidden
// journals; sharing by predicate; completions; and a save by another
// process reaching them through history replay once.

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/DataModel/tests/QMHistoryStoreStack.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/History/QMHistoryReplay.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMJournalStats.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/entities/Tags/QMTag.h"
#include "core/foundation/Dates/QMCalendar.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/foundation/WallClock.h"
#include "platform/objectstore/history/HistoryConstants.h"
#include "platform/objectstore/predicate/Expression.h"
#include "platform/objectstore/store/StoreConstants.h"
#include "platform/testsupport/SelfProcess.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTimeZone>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

const char* kStatsWriterStoreVariable = "QM_STATS_WRITER_STORE";

QDateTime statsNoon(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0), QTimeZone::utc());
}

// Counts the change notifications of one statistics object.
class StatsNotificationCount {
public:
    explicit StatsNotificationCount(const QMJournalStats* stats)
    {
        m_token = platform::NotificationCenter::defaultCenter().addObserver(
            QMJournalStatsDidChangeNotification, stats, {}, [this](const platform::Notification&) { ++count; });
    }
    int count = 0;

private:
    platform::ObserverToken m_token;
};

class QMJournalStatsTest : public testing::Test {
protected:
    void SetUp() override
    {
        directory = testsupport::makeScratchDirectory(QStringLiteral("journal-stats"));
        path = QDir(directory).filePath(QStringLiteral("Quillmark.sqlite"));
        stack = std::make_shared<QMHistoryStoreStack>(path, QStringLiteral("com.quillmark.tests.stats-reader"));
        previous = QMStoreStack::exchangeShared(stack);
        fillStore();
    }
    void TearDown() override { QMStoreStack::exchangeShared(std::move(previous)); }

    platform::ManagedObjectContext& context() { return stack->mainContext(); }

    QMEntry* addEntry(QMJournal* journal, const QDateTime& date, const QString& uuid)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setUuid(uuid);
        entry->setJournal(journal);
        entry->setCreationDate(date, QTimeZone::utc());
        return entry;
    }
    QMLocation* place(const QString& name, const QString& locality)
    {
        QMLocation* location = QMLocation::insertInManagedObjectContext(&context());
        location->setPlaceName(name);
        location->setLocalityName(locality);
        return location;
    }
    // A photo marked as a drawing or not, or (none) never marked, as most
    // imported photos are.
    void addPhoto(QMEntry* entry, std::optional<bool> sketch)
    {
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
        if (sketch)
            photo->setIsSketchValue(*sketch);
        photo->setEntry(entry);
    }
    void addAudio(QMEntry* entry, double seconds)
    {
        QMAudio* audio = QMAudio::insertInManagedObjectContext(&context());
        audio->setDuration(seconds);
        audio->setEntry(entry);
    }

    // Work: today (starred; a photo, a drawing, 1.6 s of audio; "alpha";
    // the quay), 5 March 2024 twice (a video and 1.6 s of audio, "beta",
    // the market; a photo, "alpha", the quay). Home: 1 July 2023 (a photo,
    // "gamma", the bridge).
    void fillStore()
    {
        work = QMJournal::insertInManagedObjectContext(&context());
        work->setName(QStringLiteral("Work"));
        home = QMJournal::insertInManagedObjectContext(&context());
        home->setName(QStringLiteral("Home"));
        quay = place(QStringLiteral("Quay"), QStringLiteral("Harbourtown"));
        QMLocation* market = place(QStringLiteral("Market"), QStringLiteral("Inland"));
        QMLocation* bridge = place(QStringLiteral("Bridge"), QStringLiteral("Rivertown"));
        alpha = QMTag::createTagWithName(QStringLiteral("alpha"), context());
        QMTag* beta = QMTag::createTagWithName(QStringLiteral("beta"), context());
        QMTag* gamma = QMTag::createTagWithName(QStringLiteral("gamma"), context());

        QMEntry* today = addEntry(work, QDateTime::currentDateTimeUtc(), QStringLiteral("TODAY"));
        today->setStarredValue(true);
        addPhoto(today, false);
        addPhoto(today, true);
        addAudio(today, 1.6);
        today->setTags({ alpha });
        today->setLocation(quay);

        QMEntry* march = addEntry(work, statsNoon(2024, 3, 5), QStringLiteral("MARCH-A"));
        QMVideo* video = QMVideo::insertInManagedObjectContext(&context());
        video->setEntry(march);
        addAudio(march, 1.6);
        march->setTags({ beta });
        march->setLocation(market);

        QMEntry* marchAgain = addEntry(work, statsNoon(2024, 3, 5).addSecs(3600), QStringLiteral("MARCH-B"));
        addPhoto(marchAgain, std::nullopt);
        marchAgain->setTags({ alpha });
        marchAgain->setLocation(quay);

        QMEntry* summer = addEntry(home, statsNoon(2023, 7, 1), QStringLiteral("SUMMER"));
        addPhoto(summer, std::nullopt);
        summer->setTags({ gamma });
        summer->setLocation(bridge);
        QMTestStore::save(context());
    }

    // Waits for the first publication of `stats`.
    static void waitForStats(QMJournalStats& stats)
    {
        bool done = false;
        stats.requestStatsWhenCalculated([&done] { done = true; });
        ASSERT_TRUE(platform::runMainQueueUntil([&] { return done; }, 60s));
    }

    QString directory;
    QString path;
    std::shared_ptr<QMHistoryStoreStack> stack;
    std::shared_ptr<QMStoreStack> previous;
    QMJournal* work = nullptr;
    QMJournal* home = nullptr;
    QMLocation* quay = nullptr;
    QMTag* alpha = nullptr;
};

// entries, days, week, today, starred, attachments, videos, audio, audio
// seconds, photos, photos without drawings, drawings, tags, places.
struct StatsCase {
    const char* name;
    QMJournalStatValues expected;
};

std::string describeStats(const QMJournalStatValues& values)
{
    std::string text;
    for (int i = 0; i < QMJournalStatCount; ++i)
        text += QMJournalStats::statNames()[size_t(i)].toStdString() + "=" + std::to_string(values[size_t(i)]) + " ";
    return text;
}

} // namespace

TEST_F(QMJournalStatsTest, fourteen_counts_for_journals_and_a_criteria_with_tag_place_and_dates)
{
    std::shared_ptr<QMFilteredEntriesCriteria> filtered = QMFilteredEntriesCriteria::criteriaWithContext(&context());
    filtered->setTags(QSet<QMTag*> { alpha });
    filtered->setLocation(quay);
    filtered->setStartDate(statsNoon(2024, 1, 1));
    filtered->setEndDate(statsNoon(2024, 12, 31));

    const QList<std::pair<StatsCase, std::shared_ptr<QMJournalStats>>> cases = {
        { { "Work", { 3, 2, 1, 1, 1, 6, 1, 2, 3, 3, 2, 1, 2, 2 } }, QMJournalStats::statsWithJournals({ work }) },
        { { "Work and Home", { 4, 3, 1, 1, 1, 7, 1, 2, 3, 4, 3, 1, 3, 3 } },
            QMJournalStats::statsWithJournals({ work, home }) },
        { { "alpha at the quay in 2024", { 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1 } },
            QMJournalStats::statsWithCriteria(*filtered) },
    };
    for (const auto& [statsCase, stats] : cases) {
        waitForStats(*stats);
        EXPECT_TRUE(stats->hasInitialStats()) << statsCase.name;
        EXPECT_EQ(stats->values(), statsCase.expected) << statsCase.name << ": " << describeStats(stats->values())
                                                       << " expected " << describeStats(statsCase.expected);
    }
}

// Long lists are counted another way than short ones (the identifiers of a
// thousand entries or attachments at most; twenty here, so the edges take
// few entries): at the edges of both the counts stay the same. Each entry of
// the bulk journal has a never-marked photo and one second of audio, all on
// one day with one tag; every tenth is starred.
TEST_F(QMJournalStatsTest, counts_stay_the_same_past_the_short_list_of_entries_and_attachments)
{
    struct ShortList {
        ShortList()
            : kept(QMJournalStats::shortListLimit())
        {
            QMJournalStats::setShortListLimit(20);
        }
        ~ShortList() { QMJournalStats::setShortListLimit(kept); }
        qsizetype kept;
    } shortList;
    struct BulkCase {
        const char* name;
        quint64 entries;
    };
    const BulkCase cases[] = {
        { "10 entries, 20 attachments", 10 },
        { "11 entries, 22 attachments", 11 },
        { "20 entries", 20 },
        { "21 entries", 21 },
    };
    QMTag* bulkTag = QMTag::createTagWithName(QStringLiteral("bulk"), context());
    for (const BulkCase& bulkCase : cases) {
        QMJournal* bulk = QMJournal::insertInManagedObjectContext(&context());
        bulk->setName(QString::fromLatin1(bulkCase.name));
        for (quint64 i = 0; i < bulkCase.entries; ++i) {
            QMEntry* entry = addEntry(bulk, statsNoon(2022, 2, 3).addSecs(qint64(i)),
                QStringLiteral("%1-%2").arg(QString::fromLatin1(bulkCase.name)).arg(i));
            entry->setStarredValue(i % 10 == 0);
            entry->setTags({ bulkTag });
            addPhoto(entry, std::nullopt);
            addAudio(entry, 1.0);
        }
        QMTestStore::save(context());
        const quint64 n = bulkCase.entries;
        const QMJournalStatValues expected = { n, 1, 0, 0, (n + 9) / 10, 2 * n, 0, n, n, n, n, 0, 1, 0 };
        const std::shared_ptr<QMJournalStats> stats = QMJournalStats::statsWithJournals({ bulk });
        waitForStats(*stats);
        EXPECT_EQ(stats->values(), expected)
            << bulkCase.name << ": " << describeStats(stats->values()) << " expected " << describeStats(expected);
    }
}

TEST_F(QMJournalStatsTest, equal_predicates_share_one_object_and_completions_run_once)
{
    std::shared_ptr<QMJournalStats> first = QMJournalStats::statsWithJournals({ work });
    std::shared_ptr<QMJournalStats> second = QMJournalStats::statsWithJournals({ work });
    EXPECT_EQ(first, second);
    EXPECT_NE(first, QMJournalStats::statsWithJournals({ home }));

    int early = 0;
    first->requestStatsWhenCalculated([&early] { ++early; });
    waitForStats(*first);
    EXPECT_EQ(early, 1);
    EXPECT_EQ(first->entryCount(), 3u);

    int late = 0;
    first->requestStatsWhenCalculated([&late] { ++late; });
    EXPECT_EQ(late, 1) << "answered at once, on the caller's thread";

    // A forced recalculation is announced although nothing changed; the
    // earlier completion does not run again.
    StatsNotificationCount notifications(first.get());
    bool recalculated = false;
    first->recalculateWithCompletion([&recalculated] { recalculated = true; });
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return recalculated; }, 60s));
    EXPECT_EQ(notifications.count, 1);
    EXPECT_EQ(early, 1);

    // Once nobody holds it, a new object is made and counts from scratch
    // (its results are published on the main queue, not run yet).
    std::weak_ptr<QMJournalStats> weak = first;
    first.reset();
    second.reset();
    // A calculation that has just published may still hold it for a moment.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return weak.expired(); }, 60s));
    std::shared_ptr<QMJournalStats> again = QMJournalStats::statsWithJournals({ work });
    EXPECT_FALSE(again->hasInitialStats());
    EXPECT_EQ(again->entryCount(), 0u);
    waitForStats(*again);
    EXPECT_EQ(again->entryCount(), 3u);
}

// The counts read on a connection of their own: a window reading its rows
// through the store's shared reader neither waits for them nor holds them up.
TEST_F(QMJournalStatsTest, count_while_another_thread_holds_the_shared_reader)
{
    std::mutex& reader = stack->coordinator().persistentStores().first()->reader().mutex();
    std::mutex holding;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
    // Let go after 20 s at most, so that counts blocked behind it fail the
    // test late instead of never ending it.
    std::thread holder([&] {
        std::lock_guard readerHeld(reader);
        std::unique_lock lock(holding);
        held = true;
        changed.notify_all();
        changed.wait_for(lock, 20s, [&] { return released; });
    });
    {
        std::unique_lock lock(holding);
        changed.wait(lock, [&] { return held; });
    }
    // Asking for them reads too (the journals' predicate): timed with the
    // counts.
    const auto asked = std::chrono::steady_clock::now();
    std::shared_ptr<QMJournalStats> stats = QMJournalStats::statsWithJournals({ work, home });
    const bool counted = platform::runMainQueueUntil([&] { return stats->hasInitialStats(); }, 10s)
        && std::chrono::steady_clock::now() - asked < 10s;
    {
        std::lock_guard lock(holding);
        released = true;
    }
    changed.notify_all();
    holder.join();
    ASSERT_TRUE(counted) << "waited for the shared reader";
    EXPECT_EQ(stats->entryCount(), 4u);
    EXPECT_EQ(stats->photoCount(), 4u);
    EXPECT_EQ(stats->tagCount(), 3u);
}

// The other process: a photo entry written into "Work" today.
TEST(QMJournalStatsWriterProcess, DISABLED_WriteAnEntryWithAPhoto)
{
    const char* storePath = std::getenv(kStatsWriterStoreVariable);
    if (!storePath)
        GTEST_SKIP();
    QMHistoryStoreStack store(QString::fromLocal8Bit(storePath), QString());
    auto context = store.contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    context->performAndWait([&] {
        platform::FetchRequest request = QMJournal::fetchRequest();
        request.predicate = platform::Expression::keyPath(QMJournalAttributes::name())
                                .equalTo(platform::Expression::constant(QStringLiteral("Work")));
        const auto fetched = context->executeFetchRequest(request);
        ASSERT_TRUE(fetched.ok());
        ASSERT_EQ(fetched->objects.size(), 1);
        QMEntry* entry = QMEntry::insertInManagedObjectContext(context.get());
        entry->setUuid(QStringLiteral("ELSEWHERE"));
        entry->setJournal(dynamic_cast<QMJournal*>(fetched->objects.first()));
        entry->setCreationDate(QDateTime::currentDateTimeUtc(), QTimeZone::utc());
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(context.get());
        photo->setEntry(entry);
        const QMStatus saved = context->save();
        ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
    });
}

TEST_F(QMJournalStatsTest, a_save_in_another_process_updates_the_counts_once)
{
    std::shared_ptr<QMJournalStats> stats = QMJournalStats::statsWithJournals({ work });
    waitForStats(*stats);
    ASSERT_EQ(stats->entryCount(), 3u);
    StatsNotificationCount notifications(stats.get());

    QMHistoryTokenStore tokens(QStringLiteral("com.quillmark.tests.stats-reader"));
    QMHistoryReplay replay(*stack, tokens);
    replay.registerRemoteChangeObserver();
    const testsupport::SelfRun run
        = testsupport::runSelf(QStringLiteral("QMJournalStatsWriterProcess.DISABLED_WriteAnEntryWithAPhoto"),
            { { QString::fromLatin1(kStatsWriterStoreVariable), path } });
    ASSERT_TRUE(run.helperPassed()) << run.output.toStdString();

    ASSERT_TRUE(platform::runMainQueueUntil([&] { return notifications.count > 0; }, 60s));
    EXPECT_EQ(notifications.count, 1);
    EXPECT_EQ(stats->entryCount(), 4u);
    EXPECT_EQ(stats->entryCountForToday(), 2u);
    EXPECT_EQ(stats->photoCount(), 4u);
    EXPECT_EQ(stats->attachmentCount(), 7u);

    // A calculation that finds nothing new is not announced: only the forced
    // one below is, so the other process's save was counted exactly once.
    bool recalculated = false;
    stats->recalculateWithCompletion([&recalculated] { recalculated = true; });
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return recalculated; }, 60s));
    EXPECT_EQ(notifications.count, 2);
    EXPECT_EQ(stats->entryCount(), 4u);
}

// Held, as at the program's start until its first window is drawn, no
// statistics are counted; released, each counts the store as it is then, and
// the block given runs on the statistics' queue behind those counts.
TEST_F(QMJournalStatsTest, held_calculations_count_once_released_then_the_block_given_runs)
{
    struct Hold {
        Hold() { QMJournalStats::holdCalculations(); }
        ~Hold() { QMJournalStats::releaseCalculations(); }
    } hold;
    std::shared_ptr<QMJournalStats> ofWork = QMJournalStats::statsWithJournals({ work });
    std::shared_ptr<QMJournalStats> ofBoth = QMJournalStats::statsWithJournals({ work, home });
    // Written after the statistics were asked for: counted only when the
    // calculation runs after it.
    addEntry(work, statsNoon(2021, 4, 5), QStringLiteral("WRITTEN-WHILE-HELD"));
    QMTestStore::save(context());
    EXPECT_FALSE(
        platform::runMainQueueUntil([&] { return ofWork->hasInitialStats() || ofBoth->hasInitialStats(); }, 500ms))
        << "counted while held";

    // Shared with the block, which may outlive a failed assertion.
    const auto blockRan = std::make_shared<std::atomic<bool>>(false);
    QMJournalStats::releaseCalculations([blockRan] { *blockRan = true; });
    waitForStats(*ofWork);
    waitForStats(*ofBoth);
    EXPECT_EQ(ofWork->entryCount(), 4u);
    EXPECT_EQ(ofBoth->entryCount(), 5u);
    EXPECT_EQ(ofWork->daysWithEntriesCount(), 3u);
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return blockRan->load(); }, 60s));

    // With nothing held the block runs at once on the queue, and new
    // statistics count without waiting.
    const auto again = std::make_shared<std::atomic<bool>>(false);
    QMJournalStats::releaseCalculations([again] { *again = true; });
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return again->load(); }, 60s));
    std::shared_ptr<QMJournalStats> ofHome = QMJournalStats::statsWithJournals({ home });
    waitForStats(*ofHome);
    EXPECT_EQ(ofHome->entryCount(), 1u);
}

namespace {

// The five counts of the entries themselves, worked out from each entry's
// stored values as the statistics define them.
struct EntryCountsByDefinition {
    quint64 entries = 0;
    quint64 days = 0;
    quint64 thisWeek = 0;
    quint64 today = 0;
    quint64 starred = 0;
    quint64 places = 0;
    quint64 tags = 0;
    quint64 attachments = 0;
    quint64 videos = 0;
    quint64 audio = 0;
    quint64 audioSeconds = 0;
    quint64 photos = 0;
    quint64 photosNotDrawings = 0;
    quint64 drawings = 0;
};

// `journals` none: every journal not hidden.
EntryCountsByDefinition entryCountsByDefinition(
    const QList<QMEntry*>& all, const std::optional<QSet<QMJournal*>>& journals)
{
    const QDateTime now = QMClock::currentDateUtc();
    // This week: the week of now's wall-clock date in the local zone, from
    // the locale's first day, in normalised (GMT) dates.
    const QMCalendar local = QMCalendar::current();
    const QDate localDay = now.toTimeZone(local.timeZone()).date();
    const int back = (localDay.dayOfWeek() - int(local.locale().firstDayOfWeek()) + 7) % 7;
    const QDateTime weekStart(localDay.addDays(-back), QTime(0, 0), QTimeZone::utc());
    const QDateTime weekEnd = weekStart.addDays(7);
    // Today: the entry's own day (in its zone) is the system zone's today,
    // in a journal not hidden.
    const QDate today = now.toTimeZone(QTimeZone::systemTimeZone()).date();

    EntryCountsByDefinition counts;
    QSet<QString> days;
    QSet<QStringList> places;
    QSet<QMTag*> tags;
    double seconds = 0;
    for (QMEntry* entry : all) {
        QMJournal* journal = entry->journal();
        const bool visible = journal && !journal->hiddenValue();
        if (journals ? !journals->contains(journal) : !visible)
            continue;
        ++counts.entries;
        const auto part
            = [](std::optional<qint64> value) { return value ? QString::number(*value) : QStringLiteral("-"); };
        days.insert(part(entry->gregorianYear()) + QLatin1Char('/') + part(entry->gregorianMonth()) + QLatin1Char('/')
            + part(entry->gregorianDay()));
        const QDateTime normalized = entry->normalizedGMTDate();
        if (normalized >= weekStart && normalized < weekEnd)
            ++counts.thisWeek;
        if (visible && entry->gregorianYear() == today.year() && entry->gregorianMonth() == today.month()
            && entry->gregorianDay() == today.day())
            ++counts.today;
        if (entry->starred().value_or(false))
            ++counts.starred;
        // A place: the five names of an entry's location, a missing name
        // told apart from an empty one.
        if (QMLocation* location = entry->location()) {
            QStringList names;
            for (const QString& name : { location->placeName(), location->localityName(),
                     location->administrativeArea(), location->country(), location->userLabel() })
                names.append(name.isNull() ? QString() : QLatin1Char('=') + name);
            places.insert(names);
        }
        for (QMTag* tag : entry->tags())
            tags.insert(tag);
        // Attachments by kind; a photo never marked either way is no drawing.
        for (QMAttachment* attachment : entry->attachments()) {
            ++counts.attachments;
            if (dynamic_cast<QMVideo*>(attachment))
                ++counts.videos;
            if (auto* audio = dynamic_cast<QMAudio*>(attachment)) {
                ++counts.audio;
                seconds += audio->duration().value_or(0);
            }
            if (auto* photo = dynamic_cast<QMPhoto*>(attachment)) {
                ++counts.photos;
                const bool drawing = photo->isSketch().value_or(false);
                ++(drawing ? counts.drawings : counts.photosNotDrawings);
            }
        }
    }
    counts.audioSeconds = quint64(seconds);
    counts.days = quint64(days.size());
    counts.places = quint64(places.size());
    counts.tags = quint64(tags.size());
    return counts;
}

std::string describeEntryCounts(const EntryCountsByDefinition& c)
{
    const std::pair<const char*, quint64> named[] = {
        { "entries", c.entries },
        { "days", c.days },
        { "week", c.thisWeek },
        { "today", c.today },
        { "starred", c.starred },
        { "places", c.places },
        { "tags", c.tags },
        { "attachments", c.attachments },
        { "videos", c.videos },
        { "audio", c.audio },
        { "seconds", c.audioSeconds },
        { "photos", c.photos },
        { "photosNotDrawings", c.photosNotDrawings },
        { "drawings", c.drawings },
    };
    std::string text;
    for (const auto& [name, value] : named)
        text += std::string(name) + "=" + std::to_string(value) + " ";
    return text;
}

} // namespace

// Entries, days, this week, today and starred come from one grouped read,
// places are not grouped where no entry has one, tags are asked of their
// own entries, the photos' counts come from one pass and the recordings'
// with their seconds: on a small store with
// entries across days, week edges and time zones, starred, located and
// deleted ones, and a hidden journal, each count is its definition over
// the entries' stored values, by identifiers and by the filter alike, with
// no entry located and then with some, and more tags and attachments.
TEST_F(QMJournalStatsTest, entry_counts_match_their_definitions_across_days_weeks_zones_and_journals)
{
    // A fixed now: the week's edges and today are known to the entries.
    const QDateTime now(QDate(2026, 3, 11), QTime(15, 0), QTimeZone::utc());
    platform::WallClock::Override clock { [now] { return now; } };
    const QMCalendar local = QMCalendar::current();
    const QDate localToday = now.toTimeZone(QTimeZone::systemTimeZone()).date();
    const QDate localDay = now.toTimeZone(local.timeZone()).date();
    const QDate weekStart = localDay.addDays(-((localDay.dayOfWeek() - int(local.locale().firstDayOfWeek()) + 7) % 7));
    const QTimeZone kiritimati("Pacific/Kiritimati"); // UTC+14
    const QTimeZone pagoPago("Pacific/Pago_Pago"); // UTC-11
    const QTimeZone tokyo("Asia/Tokyo");
    const QTimeZone newYork("America/New_York");
    ASSERT_TRUE(kiritimati.isValid() && pagoPago.isValid() && tokyo.isValid() && newYork.isValid());

    QMJournal* travel = QMJournal::insertInManagedObjectContext(&context());
    travel->setName(QStringLiteral("Travel"));
    QMJournal* night = QMJournal::insertInManagedObjectContext(&context());
    night->setName(QStringLiteral("Night"));
    QMJournal* hidden = QMJournal::insertInManagedObjectContext(&context());
    hidden->setName(QStringLiteral("Hidden"));
    hidden->setHiddenValue(true);
    struct Written {
        QMJournal* journal;
        QDate day;
        QTime time;
        QTimeZone zone;
        bool starred;
    };
    const QTimeZone utc = QTimeZone::utc();
    const QTimeZone system = QTimeZone::systemTimeZone();
    const Written written[] = {
        // Today early in the system zone, and today late far east.
        { travel, localToday, QTime(0, 30), system, false },
        { travel, localToday, QTime(23, 30), kiritimati, true },
        // The same instant as the first, a day earlier far west.
        { travel, QDateTime(localToday, QTime(0, 30), system).toTimeZone(pagoPago).date(),
            QDateTime(localToday, QTime(0, 30), system).toTimeZone(pagoPago).time(), pagoPago, false },
        // The week's edges, in wall-clock time.
        { travel, weekStart, QTime(0, 0), utc, false },
        { travel, weekStart.addDays(-1), QTime(23, 59), tokyo, true },
        { travel, weekStart.addDays(6), QTime(23, 59), newYork, false },
        { travel, weekStart.addDays(7), QTime(0, 0), kiritimati, true },
        { night, localToday, QTime(12, 0), system, true },
        { night, QDate(2025, 12, 31), QTime(23, 59), newYork, false },
        { night, QDate(2025, 12, 31), QTime(23, 59), tokyo, false },
        { hidden, localToday, QTime(12, 0), system, true },
        { hidden, weekStart.addDays(2), QTime(9, 0), utc, false },
    };
    int made = 0;
    QList<QMEntry*> mine;
    for (const Written& w : written) {
        QMEntry* entry = addEntry(w.journal, QDateTime(w.day, w.time, w.zone), QStringLiteral("W%1").arg(++made));
        entry->setTimeZone(w.zone);
        entry->setStarredValue(w.starred);
        mine.append(entry);
    }
    // Deleted entries count nowhere.
    QMEntry* gone = addEntry(night, QDateTime(localToday, QTime(9, 0), system), QStringLiteral("GONE"));
    gone->setStarredValue(true);
    QMTestStore::save(context());
    context().deleteObject(gone);
    QMTestStore::save(context());

    platform::FetchRequest everyEntry = QMEntry::fetchRequest();
    const QMResult<platform::FetchRequestResult> fetched = context().executeFetchRequest(everyEntry);
    ASSERT_TRUE(fetched.ok());
    QList<QMEntry*> all;
    for (platform::ManagedObject* object : fetched->objects)
        all.append(dynamic_cast<QMEntry*>(object));
    // First no entry has a place; then some, two of them at places of the
    // same names, one in the hidden journal.
    QHash<QMEntry*, QMLocation*> keptPlaces;
    for (QMEntry* entry : all) {
        if (entry->location())
            keptPlaces.insert(entry, entry->location());
        entry->setLocation(nullptr);
    }
    QMTestStore::save(context());

    struct EntryCountsCase {
        const char* name;
        std::optional<QSet<QMJournal*>> journals;
    };
    const EntryCountsCase cases[] = {
        { "every journal not hidden", std::nullopt },
        { "Travel", QSet<QMJournal*> { travel } },
        { "Travel and Night", QSet<QMJournal*> { travel, night } },
        { "the hidden journal", QSet<QMJournal*> { hidden } },
        { "Night and the hidden journal", QSet<QMJournal*> { night, hidden } },
    };
    struct ShortList {
        qsizetype kept = QMJournalStats::shortListLimit();
        ~ShortList() { QMJournalStats::setShortListLimit(kept); }
    } shortList;
    const auto checkEveryCase = [&](const char* located) {
        for (const qsizetype limit : { shortList.kept, qsizetype(2) }) {
            QMJournalStats::setShortListLimit(limit);
            for (const EntryCountsCase& entryCase : cases) {
                const EntryCountsByDefinition expected = entryCountsByDefinition(all, entryCase.journals);
                std::shared_ptr<QMJournalStats> stats;
                if (entryCase.journals) {
                    stats = QMJournalStats::statsWithJournals(*entryCase.journals);
                } else {
                    stats = QMJournalStats::statsWithCriteria(
                        *QMFilteredEntriesCriteria::criteriaWithContext(&context()));
                }
                waitForStats(*stats);
                const EntryCountsByDefinition counted { stats->entryCount(), stats->daysWithEntriesCount(),
                    stats->entryCountForThisWeek(), stats->entryCountForToday(), stats->entryCountForStarred(),
                    stats->placeCount(), stats->tagCount(), stats->attachmentCount(), stats->videoCount(),
                    stats->audioCount(), stats->audioDuration(), stats->photoCount(),
                    stats->photoCountExcludingDrawings(), stats->drawingCount() };
                EXPECT_EQ(describeEntryCounts(counted), describeEntryCounts(expected))
                    << entryCase.name << ", short list of " << limit << ", " << located;
                // Made afresh for the next pass.
                const std::weak_ptr<QMJournalStats> weak = stats;
                stats.reset();
                ASSERT_TRUE(platform::runMainQueueUntil([&] { return weak.expired(); }, 60s));
            }
        }
    };
    checkEveryCase("no entry located");
    EXPECT_EQ(entryCountsByDefinition(all, std::nullopt).places, 0u);

    for (auto it = keptPlaces.constBegin(); it != keptPlaces.constEnd(); ++it)
        it.key()->setLocation(it.value());
    mine[0]->setLocation(quay);
    mine[3]->setLocation(place(QStringLiteral("Quay"), QStringLiteral("Harbourtown")));
    mine[7]->setLocation(place(QStringLiteral("Lighthouse"), QString()));
    mine[10]->setLocation(place(QStringLiteral("Cellar"), QStringLiteral("")));
    // Tags: one shared with the first store's entries, one of two journals,
    // one of the hidden journal alone, one of no entry.
    QMTag* trip = QMTag::createTagWithName(QStringLiteral("trip"), context());
    QMTag* secret = QMTag::createTagWithName(QStringLiteral("secret"), context());
    QMTag::createTagWithName(QStringLiteral("unused"), context());
    mine[1]->setTags({ alpha, trip });
    mine[8]->setTags({ trip });
    mine[11]->setTags({ secret });
    // Attachments: photos marked both ways and never, recordings whose
    // seconds add up past a whole one, a video; some in the hidden journal.
    addPhoto(mine[0], true);
    addPhoto(mine[0], std::nullopt);
    addPhoto(mine[4], false);
    addAudio(mine[4], 2.7);
    addAudio(mine[8], 0.6);
    addAudio(mine[8], 0.5);
    QMVideo* video = QMVideo::insertInManagedObjectContext(&context());
    video->setEntry(mine[9]);
    addPhoto(mine[10], true);
    addAudio(mine[11], 4.0);
    QMTestStore::save(context());
    checkEveryCase("some entries located");

    // The store tells the counts apart: fewer days than entries, and the
    // week, today and the starred each a part of them.
    const EntryCountsByDefinition visible = entryCountsByDefinition(all, std::nullopt);
    EXPECT_LT(visible.days, visible.entries);
    for (const quint64 part : { visible.thisWeek, visible.today, visible.starred }) {
        EXPECT_GT(part, 0u);
        EXPECT_LT(part, visible.entries);
    }
    EXPECT_EQ(entryCountsByDefinition(all, QSet<QMJournal*> { hidden }).today, 0u);
    EXPECT_GT(entryCountsByDefinition(all, QSet<QMJournal*> { hidden }).entries, 0u);
    EXPECT_GT(visible.places, 0u);
    EXPECT_LT(visible.places, visible.entries);
    EXPECT_EQ(entryCountsByDefinition(all, QSet<QMJournal*> { hidden }).places, 1u);
    EXPECT_GT(visible.tags, 0u);
    EXPECT_EQ(entryCountsByDefinition(all, QSet<QMJournal*> { hidden }).tags, 1u);
    EXPECT_GT(visible.drawings, 0u);
    EXPECT_GT(visible.photosNotDrawings, visible.drawings);
    EXPECT_LT(visible.audio, visible.attachments);
    EXPECT_GT(visible.audioSeconds, 0u);
}
