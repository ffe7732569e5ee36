// What 10,000 entries of journal prose (SearchBenchCorpus.h), once of the
// search benchmarks' long entries (about 1.75 KB each) and once of a diary's
// usual length (about 1.4 KB), take on disk when written through the
// program's own road: the kit's data model opened
// as the application opens it (store, search maintainer and the other
// post-open services), each entry made in the main context, given its text
// and date and saved in batches, then indexed by the maintainer. Reports the
// counter bytes_per_text_byte: every file below the container (its cache and
// state folders included) over the bytes of the entries' UTF-8 text, and
// prints the largest files and, for each SQLite file, its biggest tables.
// With purged:1 the history of those saves is purged first, as the next
// start's clean-up does.
//
//   build/bin/disk_footprint_bench     (QM_DISK_BENCH_ENTRIES makes it smaller,
//                                       QM_DISK_BENCH_KEEP=folder keeps the files)

#include "BenchMain.h"
#include "SearchBenchCorpus.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/DataModel/QMXProcessComposition.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Search/QMSearchMaintainer.h"
#include "core/sync/Sync/CleanUp/QMWallE.h"

#include "platform/dispatch/DispatchQueue.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

const int kEntries = qEnvironmentVariableIsSet("QM_DISK_BENCH_ENTRIES")
    ? qEnvironmentVariableIntValue("QM_DISK_BENCH_ENTRIES")
    : 10000;
// An import's batch: one save per hundred entries.
constexpr int kSaveEvery = 100;

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "disk_footprint_bench: %s\n", qPrintable(what));
    std::exit(1);
}

struct FileSize {
    QString path;
    qint64 bytes = 0;
};

std::vector<FileSize> filesBelow(const QString& root)
{
    std::vector<FileSize> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files.push_back({ QDir(root).relativeFilePath(it.filePath()), it.fileInfo().size() });
    }
    std::sort(files.begin(), files.end(), [](const FileSize& a, const FileSize& b) { return a.bytes > b.bytes; });
    return files;
}

// The largest tables and indexes of an SQLite file, by dbstat's page sizes;
// nothing where the file is not a database or dbstat is not built in.
void printTables(const QString& file)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db,
            "SELECT name, SUM(pgsize) AS bytes FROM dbstat GROUP BY name ORDER BY bytes DESC LIMIT 10", -1, &query,
            nullptr)
        == SQLITE_OK) {
        while (sqlite3_step(query) == SQLITE_ROW)
            std::printf("      %-40s %10lld\n", reinterpret_cast<const char*>(sqlite3_column_text(query, 0)),
                static_cast<long long>(sqlite3_column_int64(query, 1)));
    }
    sqlite3_finalize(query);
    // Pages no table holds: what a vacuum would give back.
    if (sqlite3_prepare_v2(
            db, "SELECT freelist_count * page_size FROM pragma_freelist_count, pragma_page_size", -1, &query, nullptr)
            == SQLITE_OK
        && sqlite3_step(query) == SQLITE_ROW)
        std::printf("      %-40s %10lld\n", "(free pages)", static_cast<long long>(sqlite3_column_int64(query, 0)));
    sqlite3_finalize(query);
    sqlite3_close(db);
}

// Copies the files to `folder` for a closer look (QM_DISK_BENCH_KEEP).
void keepFiles(const QString& root, const QString& folder, const std::vector<FileSize>& files)
{
    for (const FileSize& file : files) {
        const QString target = QDir(folder).filePath(file.path);
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        QFile::copy(QDir(root).filePath(file.path), target);
    }
}

void writeEntries(const BenchCorpus& corpus)
{
    std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
    platform::ManagedObjectContext& context = model->mainContext();
    context.performAndWait([&] {
        QMJournal::defaultJournalInContext(context);
        int pending = 0;
        for (const BenchEntry& written : corpus.entries) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
            if (!entry)
                fail(QStringLiteral("no entry could be made"));
            entry->setMarkdownText(written.text);
            entry->setCreationDate(written.date);
            if (++pending == kSaveEvery) {
                if (const QMStatus saved = context.save(); !saved.ok())
                    fail(saved.error().description());
                pending = 0;
            }
        }
        if (const QMStatus saved = context.save(); !saved.ok())
            fail(saved.error().description());
    });
}

// Entry rows in the search index below `home`: the figure counts only an
// index that holds every entry.
qint64 indexedEntries(const QString& home)
{
    QDirIterator files(home, { QStringLiteral("fts.db") }, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    if (!files.hasNext())
        return -1;
    sqlite3* db = nullptr;
    qint64 rows = -1;
    if (sqlite3_open_v2(files.next().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* count = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM entry_rows", -1, &count, nullptr) == SQLITE_OK
            && sqlite3_step(count) == SQLITE_ROW)
            rows = sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
    }
    sqlite3_close(db);
    return rows;
}

void BM_DiskFootprint(benchmark::State& state)
{
    const BenchEntryLength length = state.range(0) ? BenchEntryLength::Journal : BenchEntryLength::Long;
    const BenchCorpus corpus = makeBenchCorpus(BenchCorpusKind::Prose, kEntries, length);
    qint64 textBytes = 0;
    for (const BenchEntry& entry : corpus.entries)
        textBytes += entry.text.toUtf8().size();

    for (auto _ : state) {
        QTemporaryDir home;
        if (!home.isValid())
            fail(QStringLiteral("no temporary folder"));
        qputenv("QUILLMARK_HOME", home.path().toLocal8Bit());
        {
            // The services every program of the group installs first.
            QMXProgramComposition composition(QStringLiteral("Quillmark"));
            if (const QMStatus prepared = QMXDataModel::prepDataModelWithCreateIfNeeded(true); !prepared.ok())
                fail(prepared.error().description());
            writeEntries(corpus);
            std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
            if (QMSearchMaintainer* maintainer = model->searchMaintainer())
                maintainer->waitUntilIdle();
            else
                fail(QStringLiteral("the data model started no search maintainer"));
            if (state.range(1)) {
                std::unique_ptr<QMManagedObjectContext> context
                    = model->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
                context->performAndWait([&] { QMWallE::purgeHistory(*context); });
            }
            // Closed as the program ends, so that each file is what stays behind.
            model->tearDown();
            QMDataModel::setSharedDataModel({});
            model.reset();
            platform::DispatchQueue::drainMainQueue();
        }

        if (const qint64 indexed = indexedEntries(home.path()); indexed < kEntries)
            fail(QStringLiteral("the search index holds %1 of %2 entries").arg(indexed).arg(kEntries));
        const std::vector<FileSize> files = filesBelow(home.path());
        qint64 total = 0;
        for (const FileSize& file : files)
            total += file.bytes;
        std::printf("%d entries of %.2f KB, %.2f MB of text; %zu files, %.2f MB: %.2f x the text\n", kEntries,
            double(textBytes) / 1e3 / kEntries, double(textBytes) / 1e6, files.size(), double(total) / 1e6,
            double(total) / double(textBytes));
        for (size_t i = 0; i < files.size() && i < 8; ++i) {
            std::printf("  %10lld  %.2f x  %s\n", static_cast<long long>(files[i].bytes),
                double(files[i].bytes) / double(textBytes), qPrintable(files[i].path));
            printTables(QDir(home.path()).filePath(files[i].path));
        }
        if (const QString keep = qEnvironmentVariable("QM_DISK_BENCH_KEEP"); !keep.isEmpty())
            keepFiles(home.path(), keep, files);
        state.counters["bytes_per_text_byte"] = double(total) / double(textBytes);
        state.counters["text_bytes"] = double(textBytes);
    }
}
// 0: the long entries, 1: entries of a diary's length; then whether the
// history was purged. A diary's length first: it is the figure that counts.
BENCHMARK(BM_DiskFootprint)
    ->ArgNames({ "journal_length", "purged" })
    ->Args({ 1, 0 })
    ->Args({ 1, 1 })
    ->Args({ 0, 0 })
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return qmRunBenchmarks<QCoreApplication>(argc, argv, {});
}
