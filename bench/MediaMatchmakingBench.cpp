// Local media matchmaking over 10,000 photos missing their data against a
// photo-library folder of 10,000 pictures ($QM_MATCHMAKING_BENCH_COUNT makes
// both smaller): the matchmaker's candidate selection (its two fetches and
// the requests), the re-check of each request and its one-second library
// search, against one raw SQL query of the candidates sorted by capture time
// merged with the library's assets sorted the same way. Same run, same
// files; the ratio matchmaker / baseline is printed at the end.
//   media_matchmaking_bench --benchmark_filter=...

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/MediaRepair/QMLocalMediaMatchmaker.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/images/ExifMetadata.h"
#include "platform/images/ImageMetadataKeys.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Fills a scratch folder with a picture library and a store of photos without data, then times two
// ways of finding which photos have a picture taken in the same second. The world is built once,
// on the first benchmark's call, and shared by both. Each benchmark has the library scan its
// folder before the loop, times its iterations by hand and keeps the fastest in a global, which
// main turns into the ratio. The count is read from the environment, and an unset, unreadable,
// zero or negative value gives 10,000.
int benchCount()
{
    const int configured = qEnvironmentVariableIntValue("QM_MATCHMAKING_BENCH_COUNT");
    return configured > 0 ? configured : 10000;
}

// Capture times: one every 7 s from a fixed local time; every other
// attachment has its picture in the library, the others match nothing.
QDateTime captureTime(int i)
{
    // The 250 ms part leaves room to shift a picture within the same second. Photo 0 is at
    // 08:00:00.250 and photo 1 at 08:00:07.250; 10,000 of them span a little over 19 hours.
    return QDateTime(QDate(2023, 3, 1), QTime(8, 0, 0, 250)).addSecs(qint64(i) * 7);
}

// Members are destroyed in reverse order, so the store goes before the temporary directory that
// holds its file.
struct BenchWorld {
    QTemporaryDir directory;
    QString storePath;
    QString libraryFolder;
    std::unique_ptr<QMTestStore> store;

    BenchWorld()
    {
        storePath = QDir(directory.path()).filePath(QStringLiteral("Quillmark.sqlite"));
        libraryFolder = QDir(directory.path()).filePath(QStringLiteral("Pictures"));
        QDir().mkpath(libraryFolder);
        const int count = benchCount();

        // One small picture is encoded once. The loop below changes just the metadata, so the
        // files differ in their capture time and not in their pixels.
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        namespace keys = platform::imagekeys;
        for (int i = 0; i < count; ++i) {
            // Half of the library lies in the seconds of the attachments,
            // half in between.
            const QDateTime taken = i % 2 == 0 ? captureTime(i).addMSecs(300) : captureTime(i).addSecs(3);
            const QVariantMap metadata { { keys::Exif,
                QVariantMap { { keys::DateTimeOriginal, taken.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")) },
                    { keys::SubsecTimeOriginal,
                        QStringLiteral("%1").arg(taken.time().msec(), 3, 10, QLatin1Char('0')) } } } };
            // The five-digit number keeps the file names unique. A file that can't be written is
            // reported on stderr and the run goes on with a smaller library, which shows as a
            // lower "matched" counter.
            QFile file(QDir(libraryFolder).filePath(QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'))));
            if (!file.open(QIODevice::WriteOnly)
                || file.write(platform::writeJPEGMetadata(jpeg, metadata).value()) <= 0)
                std::fprintf(stderr, "media_matchmaking_bench: library file not written\n");
        }

        store = std::make_unique<QMTestStore>(storePath);
        platform::ManagedObjectContext& context = store->mainContext();
        // Thirty days back puts the entries well before the seven-day limit that the baseline
        // query applies to the creation date.
        const QDateTime created = QMClock::currentDateUtc().addDays(-30);
        for (int i = 0; i < count; ++i) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
            entry->setCreationDate(created);
            // No data is ever given to the photo, so it counts as missing its media. Each photo
            // has an entry of its own, which both selections look at through the creation date.
            QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
            photo->setDate(captureTime(i));
            photo->setEntry(entry);
        }
        if (!context.save().ok())
            std::fprintf(stderr, "media_matchmaking_bench: store not saved\n");
    }
    platform::PhotoLibrary library() const
    {
        return platform::PhotoLibrary(libraryFolder, QDir(directory.path()).filePath(QStringLiteral("index.json")));
    }
};

BenchWorld& world()
{
    // The first call does all the file writing and saving, so the benchmarks call this before they
    // start a timer.
    static BenchWorld instance;
    return instance;
}

// Fastest iteration so far in seconds. Zero means that none has run yet, which both the minimum
// below and main's last check rely on.
double g_matchmakerSeconds = 0;
double g_baselineSeconds = 0;

void BM_MatchmakerSelectionAndMatching(benchmark::State& state)
{
    BenchWorld& w = world();
    const platform::PhotoLibrary library = w.library();
    (void)library.allAssets(); // the scan the library keeps, outside the timing
    QMLocalMediaMatchmaker::Dependencies dependencies;
    dependencies.library = library;
    qint64 matched = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // A new matchmaker is made in each iteration, inside the timed span, so the cost of
        // setting it up is part of the result.
        QMLocalMediaMatchmaker matchmaker(w.store->coordinator(), dependencies);
        QList<QMRepairRequest> requests;
        // The attachments belong to the matchmaker's context and are used just inside this block.
        // What leaves it are the requests, which the matching loop can go through outside the
        // context.
        matchmaker.context().performAndWait([&] {
            const QDateTime now = QMClock::currentDateUtc();
            const QMResult<QList<QMAttachment*>> candidates
                = QMLocalMediaMatchmaker::fetchMissingMediaQualifyingForLocalMatchmaking(matchmaker.context(), now);
            // A failed fetch is treated as an empty list, so it shows up as a "matched" counter of
            // 0 and not as an error. Attachments that yield no request are passed over.
            for (QMAttachment* attachment : candidates.valueOr(QList<QMAttachment*>()))
                if (const std::optional<QMRepairRequest> request
                    = QMLocalMediaMatchmaker::makeRepairRequest(attachment))
                    requests.append(*request);
        });
        matched = 0;
        // Each request goes back to the context on its own for the re-check, while the library
        // search runs outside it. With 10,000 requests that makes 10,000 separate round trips, all
        // of them timed.
        for (const QMRepairRequest& request : requests) {
            bool eligible = false;
            matchmaker.context().performAndWait([&] { eligible = matchmaker.requestIsStillEligible(request); });
            if (eligible && !library.fetchAssets(QMLocalMediaMatchmaker::matchingAssetOptions(request)).isEmpty())
                ++matched;
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        g_matchmakerSeconds = g_matchmakerSeconds == 0 ? seconds : std::min(g_matchmakerSeconds, seconds);
    }
    state.counters["matched"] = double(matched);
}
// The reported time is the one given to SetIterationTime. The fixed count means three iterations,
// of which the global keeps the best.
BENCHMARK(BM_MatchmakerSelectionAndMatching)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BaselineSQLQueryAndSortMerge(benchmark::State& state)
{
    BenchWorld& w = world();
    const platform::PhotoLibrary library = w.library();
    (void)library.allAssets();
    const QByteArray path = QFile::encodeName(w.storePath);
    qint64 matched = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // The connection is opened, used and closed within each iteration, so opening the file and
        // compiling the SQL are timed as well.
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* query = nullptr;
        // Milliseconds since the epoch, the unit in which the query compares the creation date.
        const qint64 weekAgo = QMClock::currentDateUtc().addDays(-7).toMSecsSinceEpoch();
        sqlite3_prepare_v2(db,
            "SELECT a.ZIDENTIFIER, a.ZDATE FROM ZATTACHMENT a JOIN ZENTRY e ON e.Z_PK = a.ZENTRY"
            " WHERE (a.ZHASDATA = 0 OR a.ZHASDATA IS NULL) AND a.ZQM_ENTITYNAME IN ('Photo', 'Video')"
            " AND a.ZLASTMEDIAMATCHATTEMPTDATE IS NULL AND a.ZDATE IS NOT NULL"
            " AND a.ZIDENTIFIER IS NOT NULL AND e.ZCREATIONDATE < ?"
            " AND NOT EXISTS (SELECT 1 FROM ZREMOTEMOMENT m WHERE m.ZMOMENTID = a.ZIDENTIFIER"
            " AND (m.ZISPROMISE IS NULL OR m.ZISPROMISE = 0))"
            " ORDER BY a.ZDATE",
            -1, &query, nullptr);
        sqlite3_bind_int64(query, 1, weekAgo);
        // Whole seconds, cut down from milliseconds. A photo at .250 and its picture at .550 end
        // up as the same number. The query's ORDER BY makes this list ascending, as the merge
        // below needs.
        std::vector<qint64> seconds;
        while (sqlite3_step(query) == SQLITE_ROW)
            seconds.push_back(sqlite3_column_int64(query, 1) / 1000);
        sqlite3_finalize(query);
        sqlite3_close(db);

        // Assets without a capture time or that are not images are left out. The list has to be
        // sorted, because the merge never steps back.
        std::vector<qint64> assets;
        for (const platform::PhotoAsset& asset : library.allAssets())
            if (asset.creationDate && asset.mediaType == platform::PhotoMediaType::Image)
                assets.push_back(asset.creationDate->toMSecsSinceEpoch() / 1000);
        std::sort(assets.begin(), assets.end());
        matched = 0;
        size_t a = 0;
        // Both lists are walked once. With photos at seconds 0, 7 and 14 and pictures at 0, 10 and
        // 14, second 0 matches, 7 stops at 10 without a match, and 14 moves on to 14 and matches,
        // giving 2. The position stays put after a match, so two photos in one second could both
        // match the same picture.
        for (const qint64 second : seconds) {
            while (a < assets.size() && assets[a] < second)
                ++a;
            if (a < assets.size() && assets[a] == second)
                ++matched;
        }
        const double elapsed = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(elapsed);
        g_baselineSeconds = g_baselineSeconds == 0 ? elapsed : std::min(g_baselineSeconds, elapsed);
    }
    state.counters["matched"] = double(matched);
}
BENCHMARK(BM_BaselineSQLQueryAndSortMerge)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // The shared preferences are set before any benchmark builds its store.
    auto prefs = QMPrefs::createForTesting();
    if (prefs.ok())
        QMPrefs::setSharedPrefs(*prefs);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Both globals are above zero just when both benchmarks ran, so a filter that picks one of
    // them prints no ratio.
    if (g_matchmakerSeconds > 0 && g_baselineSeconds > 0)
        std::printf("matchmaking of %d attachments against %d assets (best run): matchmaker %.3f s, SQL query and "
                    "sort-merge %.3f s, ratio %.1f\n",
            benchCount(), benchCount(), g_matchmakerSeconds, g_baselineSeconds,
            g_matchmakerSeconds / g_baselineSeconds);
    return 0;
}
