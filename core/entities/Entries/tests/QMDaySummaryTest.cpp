// Day summaries: display asset order, entries, events, visits and earlier years, disallowed sources
// and pictures delivered once.
#include "core/entities/Attachments/PhotoLibrary/QMPhotoImageManager.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Days/QMDaySummaryBuilder.h"
#include "core/entities/Entries/Days/QMOnThisDayManager.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"

#include "platform/calendar/CalendarEventStore.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/testsupport/TestHome.h"
#include "platform/testsupport/WaitUntil.h"
#include "platform/dispatch/MainQueueRunner.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QThread>

#include <chrono>
#include <future>
#include <memory>

namespace {

// Dates made by at() carry the machine's own zone, so a day named in a test is a local calendar
// day wherever the tests run.
const QTimeZone kLocal = QTimeZone::systemTimeZone();

// The default hour is noon, which keeps a date that stands for a whole day well away from midnight
// on either side.
QDateTime at(int year, int month, int day, int hour = 12, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), kLocal);
}

// Runs this thread's events and main queue until `done` holds.
bool spinUntil(const std::function<bool()>& done)
{
    // A false result means the limit ran out first. Callers assert on it, so a callback that does
    // not come fails the test and does not hang it.
    return platform::runMainQueueUntil(done, testsupport::kWaitLimit);
}

// Each asset gets the same coordinates, so differences in the selection cannot come from place.
// What varies is the time, the favourite flag, the file name and the position in the list.
platform::PhotoAsset asset(
    const QString& id, const QDateTime& created, bool favorite = false, const QString& fileName = {})
{
    platform::PhotoAsset result;
    result.localIdentifier = id;
    result.mediaType = platform::PhotoMediaType::Image;
    result.creationDate = created;
    result.isFavorite = favorite;
    result.location = platform::PhotoAssetLocation { 48.85, 2.35, std::nullopt };
    // Without a file name the path follows the identifier: "a1" becomes /photos/a1.jpg. A name
    // that is given replaces this whole, extension included, and that is how the screenshot cases
    // mark their pictures.
    result.filePath = QStringLiteral("/photos/") + (fileName.isEmpty() ? id + QStringLiteral(".jpg") : fileName);
    return result;
}

// Keeps the order of the assets, so comparing the result checks the sequence as well as the
// membership.
QStringList ids(const QList<platform::PhotoAsset>& assets)
{
    QStringList result;
    for (const platform::PhotoAsset& asset : assets)
        result.append(asset.localIdentifier);
    return result;
}

// The table fixes the selection rules: at most four assets, favourites ahead of the rest, then one
// asset from each group per turn, and screenshots that are not favourites after ordinary pictures.
TEST(QMDaySummaryDisplayAssetsTest, favourites_then_one_per_group_in_turn_then_screenshots)
{
    struct Case {
        const char* name;
        QList<platform::PhotoAsset> assets;
        QStringList expected;
    };
    // The hours run from 8 to 17, so list order and time order agree and f0 to f3 come first by
    // either.
    QList<platform::PhotoAsset> tenFavourites;
    for (int i = 0; i < 10; ++i)
        tenFavourites.append(asset(QStringLiteral("f%1").arg(i), at(2024, 3, 5, 8 + i), true));
    // The a pictures lie ten minutes apart from 10:00 to 10:30 and the b pictures start at 15:00,
    // so the long gap makes two groups. Taking one from each in turn gives a1, b1, a2, b2; the
    // limit of four is then reached and a3 and a4 stay out.
    const QList<platform::PhotoAsset> twoGroups {
        asset(QStringLiteral("a1"), at(2024, 3, 5, 10, 0)),
        asset(QStringLiteral("a2"), at(2024, 3, 5, 10, 10)),
        asset(QStringLiteral("a3"), at(2024, 3, 5, 10, 20)),
        asset(QStringLiteral("a4"), at(2024, 3, 5, 10, 30)),
        asset(QStringLiteral("b1"), at(2024, 3, 5, 15, 0)),
        asset(QStringLiteral("b2"), at(2024, 3, 5, 15, 10)),
    };
    // In the screenshot case the screenshot is both earlier and first in the list, yet must come
    // second. In the favourite screenshot case the flag outweighs the name. In the last case the
    // favourite lies between a1 and a2 in time and must still move to the front.
    const QList<Case> cases {
        { "no assets", {}, {} },
        { "ten favourites give the first four", tenFavourites,
            { QStringLiteral("f0"), QStringLiteral("f1"), QStringLiteral("f2"), QStringLiteral("f3") } },
        { "groups of four and two alternate", twoGroups,
            { QStringLiteral("a1"), QStringLiteral("b1"), QStringLiteral("a2"), QStringLiteral("b2") } },
        { "an ordinary picture before a screenshot",
            { asset(QStringLiteral("shot"), at(2024, 3, 5, 9), false, QStringLiteral("Screenshot from 2024-03-05.png")),
                asset(QStringLiteral("plain"), at(2024, 3, 5, 11)) },
            { QStringLiteral("plain"), QStringLiteral("shot") } },
        { "a favourite screenshot counts as a favourite",
            { asset(QStringLiteral("plain"), at(2024, 3, 5, 9)),
                asset(QStringLiteral("fav-shot"), at(2024, 3, 5, 11), true, QStringLiteral("Screenshot 1.png")) },
            { QStringLiteral("fav-shot"), QStringLiteral("plain") } },
        { "favourites first, then the groups",
            { asset(QStringLiteral("a1"), at(2024, 3, 5, 10, 0)),
                asset(QStringLiteral("fav"), at(2024, 3, 5, 10, 5), true),
                asset(QStringLiteral("a2"), at(2024, 3, 5, 10, 10)) },
            { QStringLiteral("fav"), QStringLiteral("a1"), QStringLiteral("a2") } },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(ids(QMDaySummaryBuilder::selectDisplayAssets(testCase.assets)), testCase.expected);
    }
}

// Runs the builder against a test store and a scratch directory. A test inserts records through
// the main context, saves them where the builder has to fetch them, gets a configured builder from
// builder() and runs it with build(), or with buildKeepingTheMainQueue() when the main queue must
// stand still.
class QMDaySummaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The journal has to exist before any test body runs: entry() files its entries there, and
        // builder() passes it as the one journal to read.
        journal = QMJournal::insertInManagedObjectContext(&context());
        journal->setName(QStringLiteral("Diary"));
        // Just the paths are set here. The folders come into being when a test writes a picture or
        // a calendar, so a test that writes neither runs with those sources absent.
        const QDir scratch(testsupport::makeScratchDirectory(QStringLiteral("day-summary")));
        photoFolder = scratch.filePath(QStringLiteral("Pictures"));
        calendarFolder = scratch.filePath(QStringLiteral("Calendars"));
    }

    QMManagedObjectContext& context() { return store.mainContext(); }

    // The entry is inserted but not saved; the calling test saves the context once its records are
    // complete.
    QMEntry* entry(const QString& uuid, const QDateTime& date)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setUuid(uuid);
        entry->setJournal(journal);
        entry->setCreationDate(date, kLocal);
        return entry;
    }

    // Without a departure the date stays unset, which makes an open stay. Without a place name the
    // visit has no location at all. Each named visit gets a location record of its own, so two
    // visits to "Cafe" share the name and not the object.
    QMVisit* visit(const QString& name, const QString& device, const QDateTime& arrival,
        const std::optional<QDateTime>& departure, const QString& place = {})
    {
        QMVisit* visit = QMVisit::insertInManagedObjectContext(&context());
        visit->setUuid(name);
        visit->setDeviceIdentifier(device);
        visit->setArrivalDate(arrival);
        if (departure)
            visit->setDepartureDate(*departure);
        if (!place.isEmpty()) {
            QMLocation* location = QMLocation::insertInManagedObjectContext(&context());
            location->setPlaceName(place);
            visit->setLocation(location);
        }
        return visit;
    }

    // visit() stores the test's name for a visit as its uuid, so this gives those names back in
    // list order.
    static QStringList names(const QList<QMVisit*>& visits)
    {
        QStringList result;
        for (QMVisit* visit : visits)
            result.append(visit->uuid());
        return result;
    }

    // The file gets the current time, so it counts as a picture of today. The function returns
    // void because ASSERT_TRUE can be used only in a function that does.
    void writePicture(const QString& name)
    {
        QDir().mkpath(photoFolder);
        // Both sides are larger than the 32 by 32 the picture test asks for, which leaves room to
        // check how the picture was scaled.
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(QDir(photoFolder).filePath(name), "PNG"));
    }

    // The body must hold whole components with CRLF line ends, since just the calendar's opening
    // and closing lines are added around it. A second call would replace the file, because
    // WriteOnly truncates.
    void writeCalendar(const QString& body)
    {
        QDir().mkpath(calendarFolder);
        QFile file(QDir(calendarFolder).filePath(QStringLiteral("home.ics")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + body.toUtf8() + "END:VCALENDAR\r\n");
    }

    // By default the size is zero, which asks for no pictures, and the main context is read. A
    // caller that passes its own reader must keep that context alive for the build.
    QMDaySummaryBuilder builder(
        const QDateTime& date, QSize imageSize = QSize(0, 0), platform::ManagedObjectContext* reader = nullptr)
    {
        QMDaySummaryBuilder builder(date, imageSize, QList<QMJournal*> { journal }, reader ? reader : &context());
        builder.setPhotoLibrary(
            platform::PhotoLibrary(photoFolder, QDir(photoFolder).filePath(QStringLiteral("../index.json"))));
        builder.setEventStore(platform::CalendarEventStore(calendarFolder));
        // The address of the fixture's member is handed over, so a test may assign another manager
        // to the member after making the builder and before starting the build.
        builder.setImageManager(&imageManager);
        // The flag is read when the builder asks, not when this line runs. The lambda holds the
        // fixture's address, so the builder must not outlive the fixture.
        builder.setVisitsEnabled([this] { return visitsEnabled; });
        return builder;
    }

    // Runs the main queue while it waits, so a builder that reads the main context can get on. The
    // result is null if the limit passes first, hence the ASSERT_TRUE on it in the tests.
    std::shared_ptr<QMDaySummary> build(const QMDaySummaryBuilder& builder)
    {
        std::shared_ptr<QMDaySummary> summary;
        std::atomic<bool> done = false;
        // The returned operation must be kept until the callback has come: releasing it cancels
        // the callback. The summary is stored before the atomic flag is set, so a waiter that sees
        // the flag also sees the summary.
        const auto operation = builder.buildDaySummary([&](const std::shared_ptr<QMDaySummary>& built) {
            summary = built;
            done = true;
        });
        EXPECT_TRUE(spinUntil([&] { return done.load(); }));
        return summary;
    }

    // Waits for the build without running the main queue, where the
    // summary's pictures arrive: they cannot come before the test is ready
    // for them. The builder must read a context of its own queue.
    static std::shared_ptr<QMDaySummary> buildKeepingTheMainQueue(const QMDaySummaryBuilder& builder)
    {
        // The callback shares ownership of the promise, so one that comes after the time limit
        // still finds a live object. The shared pointer also makes the lambda copyable, which a
        // promise captured by value would not.
        auto built = std::make_shared<std::promise<std::shared_ptr<QMDaySummary>>>();
        std::future<std::shared_ptr<QMDaySummary>> summary = built->get_future();
        const auto operation
            = builder.buildDaySummary([built](const std::shared_ptr<QMDaySummary>& made) { built->set_value(made); });
        // ADD_FAILURE is used because an ASSERT macro cannot return from a function that has a
        // result.
        if (summary.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the build never ended";
            return nullptr;
        }
        return summary.get();
    }

    // Declared first and so destroyed last: the journal pointer below refers to an object in this
    // store's context.
    QMTestStore store;
    QMJournal* journal = nullptr;
    QString photoFolder;
    QString calendarFolder;
    bool visitsEnabled = true;
    // Starts with a library that has no folder. The picture test puts a manager for its own folder
    // in its place.
    QMPhotoImageManager imageManager { platform::PhotoLibrary(QString(), QString()) };
};

TEST_F(QMDaySummaryTest, a_day_gathers_entries_events_visits_and_earlier_years)
{
    // The later entry is inserted first, so the expected order of early before late cannot come
    // from the order of insertion.
    entry(QStringLiteral("late"), at(2024, 3, 5, 18));
    entry(QStringLiteral("early"), at(2024, 3, 5, 8));
    entry(QStringLiteral("next-day"), at(2024, 3, 6, 8));
    entry(QStringLiteral("last-year"), at(2023, 3, 5, 9));
    visit(
        QStringLiteral("cafe"), QStringLiteral("phone"), at(2024, 3, 5, 9), at(2024, 3, 5, 10), QStringLiteral("Cafe"));
    QMTestStore::save(context());
    // The start is 14:00 local time written as the same instant in UTC, as the final Z says. The
    // event therefore falls on 5 March locally, even where the UTC date differs.
    writeCalendar(QStringLiteral("BEGIN:VEVENT\r\nUID:e1\r\nSUMMARY:Dentist\r\nDTSTART:%1\r\nEND:VEVENT\r\n")
                      .arg(at(2024, 3, 5, 14).toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"))));

    // The builder gets 15:00, yet entries at 8:00 and at 18:00 are expected: the date picks a
    // whole day and is not a cut-off.
    const std::shared_ptr<QMDaySummary> summary = build(builder(at(2024, 3, 5, 15)));
    ASSERT_TRUE(summary);
    QStringList entries;
    for (QMEntry* entry : summary->entries)
        entries.append(entry->uuid());
    EXPECT_EQ(entries, (QStringList { QStringLiteral("early"), QStringLiteral("late") }));
    ASSERT_EQ(summary->events.size(), 1);
    EXPECT_EQ(summary->events[0].title, QStringLiteral("Dentist"));
    EXPECT_EQ(names(summary->visits), (QStringList { QStringLiteral("cafe") }));
    // Not today: every year of the day, its own year included.
    QStringList onThisDay;
    for (QMEntry* entry : summary->onThisDayEntries)
        onThisDay.append(entry->uuid());
    EXPECT_TRUE(onThisDay.contains(QStringLiteral("last-year")));
    EXPECT_TRUE(onThisDay.contains(QStringLiteral("early")));
    EXPECT_FALSE(summary->images().has_value()) << "a zero size loads no pictures";
}

TEST_F(QMDaySummaryTest, sources_not_allowed_contribute_nothing)
{
    // A saved visit lies within the day, so an empty list can only mean that the switch kept it
    // out.
    visit(QStringLiteral("cafe"), QStringLiteral("phone"), at(2024, 3, 5, 9), at(2024, 3, 5, 10));
    QMTestStore::save(context());
    visitsEnabled = false;
    // No calendar folder and no picture folder: neither is authorised.
    const std::shared_ptr<QMDaySummary> summary = build(builder(at(2024, 3, 5)));
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->visits.isEmpty());
    EXPECT_TRUE(summary->events.isEmpty());
    EXPECT_TRUE(summary->mediaAssets.isEmpty());
}

TEST_F(QMDaySummaryTest, on_this_day_for_today_leaves_out_this_year)
{
    const QDateTime now = QDateTime::currentDateTime();
    entry(QStringLiteral("today"), now.addSecs(-60));
    entry(QStringLiteral("year-ago"), now.addYears(-1));
    QMTestStore::save(context());
    QStringList today;
    // The flag decides whether entries of the current year belong: false leaves just the one from
    // a year ago, true gives both with the newest first.
    for (QMEntry* entry : QMOnThisDayManager::onThisDayEntries(now, false, context()))
        today.append(entry->uuid());
    EXPECT_EQ(today, (QStringList { QStringLiteral("year-ago") }));
    QStringList including;
    for (QMEntry* entry : QMOnThisDayManager::onThisDayEntries(now, true, context()))
        including.append(entry->uuid());
    EXPECT_EQ(including, (QStringList { QStringLiteral("today"), QStringLiteral("year-ago") }));
}

TEST_F(QMDaySummaryTest, visits_of_the_day_drop_an_open_stay_from_another_day_and_repeated_places)
{
    // The overnight stay arrived on 4 March and has no departure, so it goes. cafe-2 follows
    // cafe-1 at the same place and goes too, while cafe-3 stays because the park lies between. Two
    // visits without a place do not count as a repeat, and an open stay that began on the day
    // itself is kept.
    const QList<QMVisit*> visits {
        visit(QStringLiteral("home-overnight"), QStringLiteral("tablet"), at(2024, 3, 4, 20), std::nullopt),
        visit(QStringLiteral("cafe-1"), QStringLiteral("phone"), at(2024, 3, 5, 8), at(2024, 3, 5, 9),
            QStringLiteral("Cafe")),
        visit(QStringLiteral("cafe-2"), QStringLiteral("phone"), at(2024, 3, 5, 9), at(2024, 3, 5, 10),
            QStringLiteral("Cafe")),
        visit(QStringLiteral("park"), QStringLiteral("phone"), at(2024, 3, 5, 11), at(2024, 3, 5, 12),
            QStringLiteral("Park")),
        visit(QStringLiteral("cafe-3"), QStringLiteral("phone"), at(2024, 3, 5, 13), at(2024, 3, 5, 14),
            QStringLiteral("Cafe")),
        visit(QStringLiteral("unnamed-1"), QStringLiteral("phone"), at(2024, 3, 5, 15), at(2024, 3, 5, 16)),
        visit(QStringLiteral("unnamed-2"), QStringLiteral("phone"), at(2024, 3, 5, 16), at(2024, 3, 5, 17)),
        visit(QStringLiteral("open-today"), QStringLiteral("phone"), at(2024, 3, 5, 18), std::nullopt),
    };
    // The visits are passed in directly, so nothing needs saving or fetching here.
    EXPECT_EQ(names(QMDaySummaryBuilder::dayVisits(visits, at(2024, 3, 5))),
        (QStringList { QStringLiteral("cafe-1"), QStringLiteral("park"), QStringLiteral("cafe-3"),
            QStringLiteral("unnamed-1"), QStringLiteral("unnamed-2"), QStringLiteral("open-today") }));
}

TEST_F(QMDaySummaryTest, pictures_arrive_once_on_the_main_queue_and_wake_the_last_waiter)
{
    writePicture(QStringLiteral("one.png"));
    writePicture(QStringLiteral("two.png"));
    const QDateTime today = QDateTime::currentDateTime();
    // The main queue stands still during this build, so a main-queue context could not serve it.
    // The builder gets a bare pointer, so this owner must last until the build is over.
    const std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
    QMDaySummaryBuilder daily = builder(today, QSize(32, 32), reader.get());
    // The builder already points at this member, so the assignment changes what it will load from.
    // It has to come before the build starts.
    imageManager = QMPhotoImageManager(
        platform::PhotoLibrary(photoFolder, QDir(photoFolder).filePath(QStringLiteral("../index.json"))));
    const std::shared_ptr<QMDaySummary> summary = buildKeepingTheMainQueue(daily);
    ASSERT_TRUE(summary);
    ASSERT_EQ(summary->mediaAssets.size(), 2) << "the files were made today";
    EXPECT_EQ(summary->photoCount(), 2);
    EXPECT_EQ(summary->videoCount(), 0);

    int firstCalls = 0;
    QList<QImage> delivered;
    // Both handlers are set before any picture can arrive. The second takes the place of the
    // first, so the first count stays at zero.
    summary->onImagesLoaded([&](const QList<QImage>&) { ++firstCalls; });
    summary->onImagesLoaded([&](const QList<QImage>& images) { delivered = images; });
    ASSERT_TRUE(spinUntil([&] { return summary->images().has_value(); }));
    EXPECT_EQ(firstCalls, 0);
    ASSERT_EQ(delivered.size(), 2);
    // The bounds let the picture cover the requested square without being enlarged: 43 by 32 would
    // pass, while 32 by 24 would fail on its shorter side.
    for (const QImage& image : delivered) {
        EXPECT_FALSE(image.isNull());
        EXPECT_LE(image.width(), 64);
        EXPECT_GE(std::min(image.width(), image.height()), 32);
    }
    bool atOnce = false;
    // With the pictures already there, the handler runs inside this call; the queue is not run
    // again before the check.
    summary->onImagesLoaded([&](const QList<QImage>& images) { atOnce = images.size() == 2; });
    EXPECT_TRUE(atOnce);
}

TEST_F(QMDaySummaryTest, a_day_without_pictures_gets_an_empty_picture_list)
{
    // The folder exists but is empty, which is different from an absent one. The list must then be
    // present with nothing in it, so that a waiter can tell "no pictures" from "not loaded yet".
    QDir().mkpath(photoFolder);
    const std::shared_ptr<QMDaySummary> summary = build(builder(at(2024, 3, 5), QSize(32, 32)));
    ASSERT_TRUE(summary);
    ASSERT_TRUE(spinUntil([&] { return summary->images().has_value(); }));
    EXPECT_TRUE(summary->images()->isEmpty());
}

TEST_F(QMDaySummaryTest, a_released_operation_never_calls_back)
{
    // Hold the queue so the build cannot start before the release.
    std::atomic<bool> release = false;
    QMDaySummaryBuilder::daySummaryQueue().async(
        [&] { EXPECT_TRUE(testsupport::waitUntil([&] { return release.load(); })); });
    std::atomic<int> calls = 0;
    {
        // The operation dies at the end of this block, while its build is still held behind the
        // blocking work on the queue.
        const auto operation = builder(at(2024, 3, 5)).buildDaySummary([&](const auto&) { ++calls; });
    }
    std::atomic<bool> after = false;
    // This build is queued behind the released one. Once it has called back, the first has had its
    // turn, and a count of zero means it was dropped and not merely late.
    const auto later = builder(at(2024, 3, 5)).buildDaySummary([&](const auto&) { after = true; });
    release = true;
    ASSERT_TRUE(spinUntil([&] { return after.load(); }));
    EXPECT_EQ(calls, 0);
}

TEST_F(QMDaySummaryTest, a_build_whose_context_has_gone_reads_nothing_from_the_store)
{
    // The entry lies on the day that is built, so finding no entries shows that the store was not
    // read.
    entry(QStringLiteral("saved"), at(2024, 3, 5, 9));
    QMTestStore::save(context());
    std::atomic<bool> release = false;
    QMDaySummaryBuilder::daySummaryQueue().async(
        [&] { EXPECT_TRUE(testsupport::waitUntil([&] { return release.load(); })); });
    std::shared_ptr<QMDaySummary> summary;
    std::atomic<bool> done = false;
    // Declared outside the block so that it outlives the reader. If it went away with the context,
    // the callback would be lost and the test could not see the result.
    std::shared_ptr<QMDaySummaryOperation> operation;
    {
        std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
        QMDaySummaryBuilder gone(at(2024, 3, 5), QSize(0, 0), std::nullopt, reader.get());
        gone.setPhotoLibrary(
            platform::PhotoLibrary(photoFolder, QDir(photoFolder).filePath(QStringLiteral("../index.json"))));
        gone.setEventStore(platform::CalendarEventStore(calendarFolder));
        gone.setVisitsEnabled([] { return true; });
        operation = gone.buildDaySummary([&](const std::shared_ptr<QMDaySummary>& built) {
            summary = built;
            done = true;
        });
    }
    release = true;
    // The callback must still come, and with a summary: a context that has gone gives empty entry
    // lists, not a null result or silence.
    ASSERT_TRUE(spinUntil([&] { return done.load(); }));
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->entries.isEmpty());
    EXPECT_TRUE(summary->onThisDayEntries.isEmpty());
}

} // namespace
