// Importing a JSON export archive of 10,000 entries with media, against
// this run's baseline: parsing the same documents with nlohmann/json plus
// the object store inserting 10,000 entries in one transaction; and the
// growth of importing one journal of 20,000, 40,000 and 80,000 entries.
//
//   build-release/bin/import_bench --benchmark_repetitions=5 --benchmark_filter='Zip|Baseline'
//   build-release/bin/import_bench --benchmark_filter=OneJournal
//   QM_IMPORT_BENCH_ENTRIES=1000 build-release/bin/import_bench   (quick run,
//   or a small one to profile)
//   QM_IMPORT_BENCH_GROWTH=2000,4000 build-release/bin/import_bench --benchmark_filter=OneJournal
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

#include "BenchMedian.h"
#include "ObjectStoreBenchSupport.h"

#include "QMCore/DataModel/QMDataModel.h"
#include "QMCore/Support/QMMD5.h"
#include "QMCore/Entries/Entry/QMEntry.h"
#include "QMCore/Import/QMImportJSON.h"
#include "QMCore/Journals/QMJournal.h"
#include "QMCore/Preferences/QMPrefs.h"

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

QJsonObject entryObject(qint64 index, std::map<QString, QByteArray>& photos)
{
    const objectstorebench::EntryValues values = objectstorebench::entryValues(index);
    QJsonObject object { { "uuid", values.uuid.left(32).toUpper().remove('-') },
        { "creationDate", values.creationDate.toUTC().toString("yyyy-MM-dd'T'HH:mm:ss'Z'") },
        { "text", values.markdownText }, { "starred", values.starred }, { "isPinned", false },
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
std::unique_ptr<Fixture> makeFixture(int documents, int entries)
{
    auto f = std::make_unique<Fixture>();
    f->archivePath = f->directory.filePath("export.zip");
    std::map<QString, QByteArray> photos;
    for (int d = 0; d < documents; ++d) {
        QList<QJsonObject> objects;
        for (int i = 0; i < entries / documents; ++i)
            objects.append(entryObject(qint64(d) * (entries / documents) + i, photos));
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

// The sizes of the growth runs.
QList<int> growthSizes()
{
    QList<int> sizes;
    const QByteArray listed = qgetenv("QM_IMPORT_BENCH_GROWTH");
    for (const QByteArray& part : (listed.isEmpty() ? QByteArray("20000,40000,80000") : listed).split(',')) {
        bool ok = false;
        const int size = part.trimmed().toInt(&ok);
        if (ok && size > 0)
            sizes.append(size);
    }
    return sizes;
}

std::size_t residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? std::size_t(fields[1].toULongLong()) * std::size_t(sysconf(_SC_PAGESIZE)) : 0;
}

// Samples the resident memory from its creation until peakAbove().
class ResidentPeak {
public:
    ResidentPeak() : m_start(residentBytes()), m_peak(m_start)
    {
        m_sampler = std::thread([this] {
            while (!m_stop.load()) {
                m_peak = std::max(m_peak.load(), residentBytes());
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~ResidentPeak() { stop(); }
    // The peak in bytes above the resident memory at the start.
    double peakAbove()
    {
        stop();
        m_peak = std::max(m_peak.load(), residentBytes());
        return double(m_peak.load()) - double(m_start);
    }

private:
    void stop()
    {
        m_stop = true;
        if (m_sampler.joinable())
            m_sampler.join();
    }
    std::size_t m_start;
    std::atomic<std::size_t> m_peak;
    std::atomic<bool> m_stop = false;
    std::thread m_sampler;
};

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
    std::optional<ResidentPeak> peak;
    runOnFreshStores(state, name, [&](QMDataModel&) {
        // Freed memory goes back first, so the peak counts this run only.
        malloc_trim(0);
        peak.emplace();
        std::shared_ptr<void> importer = importArchive(f->archivePath, entries);
        growthRuns.push_back({ entries, 0, peak->peakAbove() });
        return importer;
    }, entries);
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
            const nlohmann::json json = nlohmann::json::parse(document.constData(), document.constData() + document.size());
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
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
    for (int size : growthSizes())
        growth->Arg(size);
    benchmark::RunSpecifiedBenchmarks();
    if (!runSeconds["import"].empty() && !runSeconds["baseline"].empty()) {
        const double import = benchMedian(runSeconds["import"]);
        const double baseline = benchMedian(runSeconds["baseline"]);
        std::printf("median of %zu: import %.2f s, baseline %.2f s, ratio %.1f (goal: import under 10 s)\n",
                    runSeconds["import"].size(), import, baseline, import / baseline);
    }
    for (const GrowthRun& run : growthRuns)
        std::printf("one journal of %d entries: %.1f s (%.0f us an entry), peak %.0f MB above the start\n",
                    run.entries, run.seconds, run.seconds * 1e6 / run.entries, run.peakBytes / 1e6);
    if (growthRuns.size() > 1) {
        const GrowthRun& first = growthRuns.front();
        const GrowthRun& last = growthRuns.back();
        std::printf("time per entry, %d against %d entries: %.2f\n", last.entries, first.entries,
                    (last.seconds / last.entries) / (first.seconds / first.entries));
    }
    benchmark::Shutdown();
    return 0;
}
