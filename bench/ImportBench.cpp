// Importing a JSON export archive of 10,000 entries with media, against
// this run's baseline: parsing the same documents with nlohmann/json plus
// the object store inserting 10,000 entries in one transaction; the
// growth of importing one journal of 20,000, 40,000 and 80,000 entries;
// and the import of one journal of 100,000 entries as the program runs it,
// with the search index following the store, until every entry is indexed.
//
//   build-release/bin/import_bench --benchmark_repetitions=5 --benchmark_filter='Zip|Baseline'
//   build-release/bin/import_bench --benchmark_filter=OneJournal
//   QM_IMPORT_BENCH_ENTRIES=1000 build-release/bin/import_bench   (quick run,
//   or a small one to profile)
//   QM_IMPORT_BENCH_GROWTH=2000,4000 build-release/bin/import_bench --benchmark_filter=OneJournal
//   QM_IMPORT_BENCH_INDEXED=10000 build-release/bin/import_bench --benchmark_filter='Indexed|BaselineOneJournal'
//   QM_IMPORT_BENCH_WRITE_ARCHIVE=/tmp/100k.zip QM_IMPORT_BENCH_ENTRIES=100000 build-release/bin/import_bench
//   (writes the one-journal archive of the indexed runs and ends; bench/window-json-import.sh imports it
//   in the program's window)
//
// The archive is made once in the set-up: two journal documents of 5,000
// entries each (or of half of $QM_IMPORT_BENCH_ENTRIES) (the object-store benchmarks' deterministic entries: uuid,
// date, text, starred, tags) and a photo on every 50th entry (200 small
// JPEGs named by their digest). Each run imports into a new store. The
// goal is under 10 s for the import; the medians of the runs and their
// ratio import / baseline are printed at the end.
//
// The growth runs import an archive of one document of the same entries
// (sizes from $QM_IMPORT_BENCH_GROWTH), each made just before its run. Each
// reports its time per entry and the peak of the process's resident memory
// above what it held when the run started (sampled every 5 ms); the end
// prints both for every size and the time per entry of the largest against
// the smallest, which stays near 1 when the import grows linearly.
//
// The indexed runs (sizes from $QM_IMPORT_BENCH_INDEXED, 100,000 unless
// set), and the archive written for the window's import, carry entries of a
// diary's length (the search benchmarks' prose, about 1.4 KB each), so the
// index has a diary's words to write. The indexed runs import one journal
// with a search maintainer paused by the import, as the data model installs
// it, and then wait until it has indexed every entry (the index's row count
// is checked). Counters: the import's and the indexing's seconds and the
// highest resident memory during each. Their baseline reads the same
// document with nlohmann/json and writes each entry's fields with one
// prepared SQLite insert in one transaction.

#include "BenchMedian.h"
#include "BenchResidentPeak.h"
#include "ObjectStoreBenchSupport.h"
#include "SearchBenchCorpus.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Import/QMImportJSON.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchMaintainer.h"
#include "core/services/Import/QMImporter.h"

#include "platform/dispatch/MainQueueRunner.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <zip.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int documentCount = 2;

int benchEntryCount()
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("QM_IMPORT_BENCH_ENTRIES", &ok);
    return ok && count >= documentCount ? count - count % documentCount : 10000;
}

const int entryCount = benchEntryCount();
constexpr int photoEvery = 50;

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "import_bench: %s\n", qPrintable(what));
    std::abort();
}

struct Fixture {
    QTemporaryDir directory;
    QString archivePath;
    std::vector<QByteArray> documents;
};

QByteArray photoBytes(int number)
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(qRgb(number % 256, (number * 7) % 256, (number * 13) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// The text an archive's entry carries: the object-store benchmarks' short
// lorem (about 500 characters of 24 words), or a diary's usual day (about
// 1.4 KB of prose with a real vocabulary, as the search benchmarks index).
enum class EntryTexts { Lorem, Diary };

QJsonObject entryObject(qint64 index, std::map<QString, QByteArray>& photos, const QString* diaryText)
{
    const objectstorebench::EntryValues values = objectstorebench::entryValues(index);
    QJsonObject object { { "uuid", values.uuid.left(32).toUpper().remove('-') },
        { "creationDate", values.creationDate.toUTC().toString("yyyy-MM-dd'T'HH:mm:ss'Z'") },
        { "text", diaryText ? *diaryText : values.markdownText }, { "starred", values.starred }, { "isPinned", false },
        { "isAllDay", false } };
    QJsonArray tags;
    for (int tag : values.tags)
        tags.append(QStringLiteral("tag%1").arg(tag));
    if (!tags.isEmpty())
        object["tags"] = tags;
    if (index % photoEvery == 0) {
        const QByteArray bytes = photoBytes(int(index / photoEvery));
        const QString digest = qm_MD5(bytes);
        photos[digest] = bytes;
        object["photos"] = QJsonArray { QJsonObject { { "md5", digest }, { "type", "jpeg" }, { "width", 32 },
            { "height", 24 }, { "identifier", digest.toUpper() }, { "favorite", false } } };
    }
    return object;
}

QByteArray documentOf(const QList<QJsonObject>& entries)
{
    QByteArray document = "{\n\"metadata\" : {\n  \"version\" : \"1.0\"\n},\n\"entries\" : [\n";
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i > 0)
            document += ",\n";
        document += QJsonDocument(entries[i]).toJson(QJsonDocument::Indented).trimmed();
    }
    return document + "\n]}";
}

// An archive of `documents` journal documents sharing `entries` entries,
// with their photos.
std::unique_ptr<Fixture> makeFixture(int documents, int entries, EntryTexts texts = EntryTexts::Lorem)
{
    auto f = std::make_unique<Fixture>();
    f->archivePath = f->directory.filePath("export.zip");
    std::map<QString, QByteArray> photos;
    const BenchCorpus diary = texts == EntryTexts::Diary
        ? makeBenchCorpus(BenchCorpusKind::Prose, entries, BenchEntryLength::Journal)
        : BenchCorpus {};
    for (int d = 0; d < documents; ++d) {
        QList<QJsonObject> objects;
        for (int i = 0; i < entries / documents; ++i) {
            const qint64 index = qint64(d) * (entries / documents) + i;
            objects.append(
                entryObject(index, photos, diary.entries.empty() ? nullptr : &diary.entries[size_t(index)].text));
        }
        f->documents.push_back(documentOf(objects));
    }
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(f->archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        fail("cannot create the archive");
    const auto add = [&](const QByteArray& name, const QByteArray& bytes) {
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (zip_file_add(archive, name.constData(), source, 0) < 0)
            fail("cannot add " + QString::fromUtf8(name));
    };
    for (int d = 0; d < documents; ++d)
        add("Journal " + QByteArray::number(d + 1) + ".json", f->documents[size_t(d)]);
    for (const auto& [digest, bytes] : photos)
        add("photos/" + digest.toUtf8() + ".jpg", bytes);
    if (zip_close(archive) != 0)
        fail("cannot write the archive");
    return f;
}

Fixture& fixture()
{
    static Fixture* made = makeFixture(documentCount, entryCount).release();
    return *made;
}

// Entry counts listed in the environment variable `name`, else `fallback`.
QList<int> sizesFromEnvironment(const char* name, const QByteArray& fallback)
{
    QList<int> sizes;
    const QByteArray listed = qgetenv(name);
    for (const QByteArray& part : (listed.isEmpty() ? fallback : listed).split(',')) {
        bool ok = false;
        const int size = part.trimmed().toInt(&ok);
        if (ok && size > 0)
            sizes.append(size);
    }
    return sizes;
}

// A data model on a new store file, installed as the shared one.
std::shared_ptr<QMDataModel> freshModel(QTemporaryDir& directory)
{
    auto model = std::make_shared<QMDataModel>();
    if (!model->prepareStoreAtURL(QUrl::fromLocalFile(directory.filePath("Quillmark.sqlite"))).ok())
        fail("cannot open the store");
    QMDataModel::setSharedDataModel(model);
    return model;
}

// Wall seconds of every run, by benchmark ("import", "baseline").
std::map<std::string, std::vector<double>> runSeconds;

// Runs `timed` once per iteration, each time on a new store installed as
// the shared one, and records the time of each run under `name`. The
// store is made, and what `timed` returns (an importer, a context) is
// released, outside the timing.
void runOnFreshStores(benchmark::State& state, const std::string& name,
    const std::function<std::shared_ptr<void>(QMDataModel& model)>& timed, int entries = entryCount)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            QTemporaryDir directory;
            std::shared_ptr<QMDataModel> model = freshModel(directory);
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            std::shared_ptr<void> leftOver = timed(*model);
            runSeconds[name].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            state.PauseTiming();
            leftOver.reset();
            QMDataModel::setSharedDataModel(nullptr);
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * entries);
}

// Imports the archive at `path` and checks that it made `entries` entries.
std::shared_ptr<void> importArchive(const QString& path, int entries)
{
    auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(path));
    std::atomic<bool> done = false;
    importer->startImport([&](const std::optional<QMError>& error) {
        if (error)
            fail("import failed: " + error->description());
        done = true;
    });
    if (!platform::runMainQueueUntil([&] { return done.load(); }, std::chrono::minutes(30)))
        fail("the import did not finish");
    if (importer->totalEntryCount() != entries)
        fail("wrong entry count");
    return importer;
}

void ImportJSONZip10000(benchmark::State& state)
{
    Fixture& f = fixture();
    runOnFreshStores(state, "import", [&](QMDataModel&) { return importArchive(f.archivePath, entryCount); });
}

struct GrowthRun {
    int entries = 0;
    double seconds = 0;
    double peakBytes = 0;
};
std::vector<GrowthRun> growthRuns;

void ImportOneJournal(benchmark::State& state)
{
    // Made before the timed loop; only the archive on disk is kept.
    const int entries = int(state.range(0));
    std::unique_ptr<Fixture> f = makeFixture(1, entries);
    f->documents.clear();
    const std::string name = "one journal " + std::to_string(entries);
    std::optional<BenchResidentPeak> peak;
    runOnFreshStores(
        state, name,
        [&](QMDataModel&) {
            // Freed memory goes back first, so the peak counts this run only.
            malloc_trim(0);
            peak.emplace();
            std::shared_ptr<void> importer = importArchive(f->archivePath, entries);
            growthRuns.push_back({ entries, 0, peak->peakAbove() });
            return importer;
        },
        entries);
    growthRuns.back().seconds = runSeconds[name].back();
    state.counters["us_per_entry"] = growthRuns.back().seconds * 1e6 / entries;
    state.counters["peak_MB"] = growthRuns.back().peakBytes / 1e6;
}

void BaselineParseAndInsert10000(benchmark::State& state)
{
    Fixture& f = fixture();
    runOnFreshStores(state, "baseline", [&](QMDataModel& model) -> std::shared_ptr<void> {
        std::size_t parsed = 0;
        for (const QByteArray& document : f.documents) {
            const nlohmann::json json
                = nlohmann::json::parse(document.constData(), document.constData() + document.size());
            parsed += json.at("entries").size();
        }
        benchmark::DoNotOptimize(parsed);
        std::unique_ptr<QMManagedObjectContext> context
            = model.contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        context->performAndWait([&] {
            platform::ManagedObject* journal = context->insertNewObjectForEntityForName(QStringLiteral("Journal"));
            journal->setValueForKey(QStringLiteral("name"), QStringLiteral("Baseline"));
            for (qint64 i = 0; i < entryCount; ++i) {
                const objectstorebench::EntryValues v = objectstorebench::entryValues(i);
                platform::ManagedObject* e = context->insertNewObjectForEntityForName(QStringLiteral("Entry"));
                e->setValueForKey(QStringLiteral("uuid"), v.uuid);
                e->setValueForKey(QStringLiteral("creationDate"), v.creationDate);
                e->setValueForKey(QStringLiteral("markdownText"), v.markdownText);
                e->setValueForKey(QStringLiteral("starred"), v.starred);
                e->setValueForKey(QStringLiteral("journal"), QVariant::fromValue(journal));
            }
            if (QMStatus saved = context->save(); !saved)
                fail(saved.error().description());
        });
        return std::shared_ptr<QMManagedObjectContext>(std::move(context));
    });
}

// One journal's archive per size, made once for both sides of a size.
Fixture& oneJournalFixture(int entries)
{
    static std::map<int, std::unique_ptr<Fixture>> made;
    std::unique_ptr<Fixture>& fixture = made[entries];
    if (!fixture) {
        fixture = makeFixture(1, entries, EntryTexts::Diary);
        fixture->documents.clear(); // the baseline reads the archive
    }
    return *fixture;
}

qint64 indexedEntryRows(const QString& indexPath)
{
    sqlite3* db = nullptr;
    qint64 rows = -1;
    if (sqlite3_open_v2(QFile::encodeName(indexPath).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* count = nullptr;
        // The rows the full-text table reads: counting them needs no tokenizer.
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM entry_rows", -1, &count, nullptr) == SQLITE_OK
            && sqlite3_step(count) == SQLITE_ROW)
            rows = sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
    }
    sqlite3_close(db);
    return rows;
}

struct IndexedRun {
    int entries = 0;
    double importSeconds = 0;
    double indexSeconds = 0;
    // Resident memory at its highest while importing, and while indexing.
    double importPeakMB = 0;
    double indexPeakMB = 0;
};
std::vector<IndexedRun> indexedRuns;

// Released after the run, the maintainer before its index's folder.
struct IndexedLeftOver {
    std::shared_ptr<QTemporaryDir> indexDirectory;
    std::shared_ptr<void> importer;
    std::shared_ptr<QMSearchMaintainer> maintainer;
};

// What the program does: the import with the search maintainer following
// the store (paused while the import runs, as the data model installs it),
// then the indexing of every imported entry until the maintainer is idle.
void ImportOneJournalIndexed(benchmark::State& state)
{
    const int entries = int(state.range(0));
    Fixture& f = oneJournalFixture(entries);
    const std::string name = "indexed import " + std::to_string(entries);
    std::optional<BenchResidentPeak> peak;
    IndexedRun run { entries };
    runOnFreshStores(
        state, name,
        [&](QMDataModel& model) -> std::shared_ptr<void> {
            auto indexDirectory = std::make_shared<QTemporaryDir>();
            const QString indexPath = indexDirectory->filePath(QStringLiteral("fts.db"));
            (void)QMSearchIndex::prepareIndexAtFileURL(indexPath);
            std::shared_ptr<QMSearchMaintainer> maintainer
                = QMSearchMaintainer::createSearchMaintainerWithCoordinator(model.coordinator(), indexPath);
            if (!maintainer)
                fail("no search maintainer");
            maintainer->startMaintaining();
            QMImporter::setIndexingPause(
                [maintainer = maintainer.get()](bool paused) { maintainer->setPaused(paused); });
            malloc_trim(0);
            peak.emplace();
            const auto start = std::chrono::steady_clock::now();
            std::shared_ptr<void> importer = importArchive(f.archivePath, entries);
            const auto imported = std::chrono::steady_clock::now();
            run.importPeakMB = peak->peak() / 1e6;
            peak.emplace();
            maintainer->waitUntilIdle();
            run.importSeconds = std::chrono::duration<double>(imported - start).count();
            run.indexSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - imported).count();
            run.indexPeakMB = peak->peak() / 1e6;
            peak->stop();
            QMImporter::setIndexingPause({});
            if (indexedEntryRows(indexPath) != entries)
                fail(QStringLiteral("%1 index rows for %2 entries").arg(indexedEntryRows(indexPath)).arg(entries));
            return std::make_shared<IndexedLeftOver>(
                IndexedLeftOver { std::move(indexDirectory), std::move(importer), std::move(maintainer) });
        },
        entries);
    indexedRuns.push_back(run);
    state.counters["import_s"] = run.importSeconds;
    state.counters["index_s"] = run.indexSeconds;
    state.counters["import_rss_MB"] = run.importPeakMB;
    state.counters["index_rss_MB"] = run.indexPeakMB;
}

// The same document read by nlohmann/json and its entries' fields written
// with one prepared SQLite insert in one transaction.
void BaselineOneJournal(benchmark::State& state)
{
    const int entries = int(state.range(0));
    Fixture& f = oneJournalFixture(entries);
    QByteArray document;
    {
        zip_t* archive = zip_open(QFile::encodeName(f.archivePath).constData(), ZIP_RDONLY, nullptr);
        zip_stat_t stat;
        zip_file_t* file = archive && zip_stat(archive, "Journal 1.json", 0, &stat) == 0
            ? zip_fopen(archive, "Journal 1.json", 0)
            : nullptr;
        if (!file)
            fail("cannot read the archive");
        document.resize(qsizetype(stat.size));
        zip_fread(file, document.data(), stat.size);
        zip_fclose(file);
        zip_close(archive);
    }
    const std::string name = "baseline " + std::to_string(entries);
    runOnFreshStores(
        state, name,
        [&](QMDataModel&) -> std::shared_ptr<void> {
            const nlohmann::json json
                = nlohmann::json::parse(document.constData(), document.constData() + document.size());
            auto directory = std::make_shared<QTemporaryDir>();
            sqlite3* db = nullptr;
            sqlite3_open(QFile::encodeName(directory->filePath("baseline.sqlite")).constData(), &db);
            sqlite3_exec(db,
                "PRAGMA journal_mode=WAL; CREATE TABLE ZENTRY (Z_PK INTEGER PRIMARY KEY, ZUUID TEXT,"
                " ZCREATIONDATE REAL, ZMARKDOWNTEXT TEXT, ZSTARRED INTEGER, ZTAGS TEXT); BEGIN",
                nullptr, nullptr, nullptr);
            sqlite3_stmt* insert = nullptr;
            sqlite3_prepare_v2(db,
                "INSERT INTO ZENTRY (ZUUID, ZCREATIONDATE, ZMARKDOWNTEXT, ZSTARRED, ZTAGS)"
                " VALUES (?, ?, ?, ?, ?)",
                -1, &insert, nullptr);
            for (const nlohmann::json& entry : json.at("entries")) {
                const std::string uuid = entry.at("uuid").get<std::string>();
                const std::string text = entry.at("text").get<std::string>();
                const QDateTime date = QDateTime::fromString(
                    QString::fromStdString(entry.at("creationDate").get<std::string>()), Qt::ISODate);
                const std::string tags = entry.contains("tags") ? entry.at("tags").dump() : std::string();
                sqlite3_bind_text(insert, 1, uuid.data(), int(uuid.size()), SQLITE_TRANSIENT);
                sqlite3_bind_double(insert, 2, double(date.toSecsSinceEpoch()));
                sqlite3_bind_text(insert, 3, text.data(), int(text.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int(insert, 4, entry.at("starred").get<bool>() ? 1 : 0);
                sqlite3_bind_text(insert, 5, tags.data(), int(tags.size()), SQLITE_TRANSIENT);
                if (sqlite3_step(insert) != SQLITE_DONE)
                    fail("baseline insert failed");
                sqlite3_reset(insert);
            }
            sqlite3_finalize(insert);
            if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
                fail("baseline commit failed");
            sqlite3_close(db);
            return directory;
        },
        entries);
}

// Writes the one-journal archive of `entries` entries to `path`, for an
// import run outside this program.
int writeArchive(const QString& path, int entries)
{
    std::unique_ptr<Fixture> f = makeFixture(1, entries, EntryTexts::Diary);
    QFile::remove(path);
    if (!QFile::copy(f->archivePath, path))
        fail("cannot write " + path);
    std::printf("%s: one journal of %d entries\n", qPrintable(path), entries);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (const QString archive = qEnvironmentVariable("QM_IMPORT_BENCH_WRITE_ARCHIVE"); !archive.isEmpty())
        return writeArchive(archive, entryCount);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir home;
    qputenv("QUILLMARK_HOME", home.path().toUtf8());
    if (!QMPrefs::sharedPrefs()) {
        QMResult<std::shared_ptr<QMPrefs>> prefs = QMPrefs::createForTesting();
        if (prefs)
            QMPrefs::setSharedPrefs(*prefs);
    }
    benchmark::RegisterBenchmark("ImportJSONZip10000", ImportJSONZip10000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BaselineParseAndInsert10000", BaselineParseAndInsert10000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();
    benchmark::internal::Benchmark* growth = benchmark::RegisterBenchmark("ImportOneJournal", ImportOneJournal)
                                                 ->Unit(benchmark::kMillisecond)
                                                 ->Iterations(1)
                                                 ->UseRealTime();
    for (int size : sizesFromEnvironment("QM_IMPORT_BENCH_GROWTH", "20000,40000,80000"))
        growth->Arg(size);
    for (int size : sizesFromEnvironment("QM_IMPORT_BENCH_INDEXED", "100000")) {
        benchmark::RegisterBenchmark("BaselineOneJournal", BaselineOneJournal)
            ->Arg(size)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->UseRealTime();
        benchmark::RegisterBenchmark("ImportOneJournalIndexed", ImportOneJournalIndexed)
            ->Arg(size)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    if (!runSeconds["import"].empty() && !runSeconds["baseline"].empty()) {
        const double import = benchMedian(runSeconds["import"]);
        const double baseline = benchMedian(runSeconds["baseline"]);
        std::printf("median of %zu: import %.2f s, baseline %.2f s, ratio %.1f (goal: import under 10 s)\n",
            runSeconds["import"].size(), import, baseline, import / baseline);
    }
    for (const GrowthRun& run : growthRuns)
        std::printf("one journal of %d entries: %.1f s (%.0f us an entry), peak %.0f MB above the start\n", run.entries,
            run.seconds, run.seconds * 1e6 / run.entries, run.peakBytes / 1e6);
    if (growthRuns.size() > 1) {
        const GrowthRun& first = growthRuns.front();
        const GrowthRun& last = growthRuns.back();
        std::printf("time per entry, %d against %d entries: %.2f\n", last.entries, first.entries,
            (last.seconds / last.entries) / (first.seconds / first.entries));
    }
    for (const IndexedRun& run : indexedRuns) {
        const std::vector<double>& baseline = runSeconds["baseline " + std::to_string(run.entries)];
        const double base = baseline.empty() ? 0 : baseline.back();
        std::printf("indexed import of %d entries: import %.1f s against the baseline's %.2f s, ratio %.1f (goal 3);"
                    " indexing %.1f s, %.2f of the import (goal 2); resident at most %.0f MB importing, %.0f MB"
                    " indexing (goal 300)\n",
            run.entries, run.importSeconds, base, base > 0 ? run.importSeconds / base : 0.0, run.indexSeconds,
            run.importSeconds > 0 ? run.indexSeconds / run.importSeconds : 0.0, run.importPeakMB, run.indexPeakMB);
    }
    benchmark::Shutdown();
    return 0;
}
