// CSV and plain-text export of 10,000 entries, and the CSV import of the
// exported file, each against the same run's baseline:
// - export: one SQL query over the store file writing the same fields
//   (CSV rows through the same CSV layer, or date and text);
// - import: the same file parsed by the plain CSV reader and its rows
//   inserted with prepared SQLite statements in one transaction; and the
//   rows the import wrote inserted into a file of the store's own entry
//   table and indexes.
// The ratios are printed after the runs.
//
//   build/bin/csv_bench     (QM_CSV_BENCH_ENTRIES makes the store smaller)

#include "core/services/DataModel/tests/QMTestStoreStack.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Export/QMCSVExporter.h"
#include "core/services/Export/QMPlainTextExporter.h"
#include "core/services/Import/QMCSVImporter.h"
#include "core/services/Import/QMCSVText.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/objectstore/sql/SQLFunctions.h"

#include "BenchSeconds.h"
#include "SameSchemaInserts.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>

namespace {

const int kEntries
    = qEnvironmentVariableIsSet("QM_CSV_BENCH_ENTRIES") ? qEnvironmentVariableIntValue("QM_CSV_BENCH_ENTRIES") : 10000;
constexpr int kSaveEvery = 500;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "csv_bench: %s\n", what);
    std::exit(1);
}

struct CSVBenchStore {
    QTemporaryDir scratch;
    std::shared_ptr<QMStoreStack> saved;
    QString storePath;
    QList<platform::ManagedObjectID> ids;
    QString exportedCSV;
};

// Made on first use, let go by releaseBenchStore() before the program
// ends, which puts the previous store stack back and removes the
// temporary folder with the store and the exports.
std::unique_ptr<CSVBenchStore>& benchStoreSlot()
{
    static std::unique_ptr<CSVBenchStore> store;
    return store;
}

CSVBenchStore& benchStore()
{
    std::unique_ptr<CSVBenchStore>& store = benchStoreSlot();
    if (!store) {
        auto made = std::make_unique<CSVBenchStore>();
        qputenv("QUILLMARK_HOME", made->scratch.filePath(QStringLiteral("home")).toUtf8());
        if (QMResult<std::shared_ptr<QMPrefs>> prefs = QMPrefs::createForTesting())
            QMPrefs::setSharedPrefs(*prefs);
        made->storePath = made->scratch.filePath(QStringLiteral("Quillmark.sqlite"));
        auto stack = std::make_shared<QMTestStoreStack>(made->storePath);
        made->saved = QMStoreStack::exchangeShared(stack);
        platform::ManagedObjectContext& context = stack->mainContext();
        QMJournal* journal = QMJournal::journalWithName(QStringLiteral("Bench"), context);
        const QDateTime start(QDate(2015, 1, 1), QTime(8, 0), QTimeZone::utc());
        for (int index = 0; index < kEntries; ++index) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
            entry->setJournal(journal);
            entry->setCreationDate(start.addSecs(qint64(index) * 3600));
            entry->setModifiedDate(start.addSecs(qint64(index) * 3600 + 60));
            entry->setCreationDevice(QStringLiteral("Desk"));
            entry->setMarkdownText(QStringLiteral("Entry %1: a day of writing, walking and reading, with \"quotes\", "
                                                  "commas, and a second line.\nThe end.")
                                       .arg(index));
            entry->setStarredValue(index % 7 == 0);
            if (index % kSaveEvery == kSaveEvery - 1 && !context.save().ok())
                fail("store not saved");
        }
        if (!context.save().ok())
            fail("store not saved");
        platform::FetchRequest request;
        request.entityName = QStringLiteral("Entry");
        request.resultType = platform::FetchRequestResultType::ManagedObjectIDs;
        const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
        if (!fetched)
            fail("entries not fetched");
        made->ids = fetched->objectIDs;
        store = std::move(made);
    }
    return *store;
}

void releaseBenchStore()
{
    std::unique_ptr<CSVBenchStore>& store = benchStoreSlot();
    if (!store)
        return;
    QMStoreStack::exchangeShared(std::move(store->saved));
    store.reset();
}

QUrl exportToFolder(const std::shared_ptr<QMExporter>& exporter)
{
    std::promise<QUrl> done;
    std::future<QUrl> result = done.get_future();
    exporter->exportToTemporaryFolder(
        [&done](bool success, const QUrl& folder) { done.set_value(success ? folder : QUrl()); });
    return result.get();
}

QString onlyFileIn(const QUrl& folder, const QString& pattern)
{
    const QStringList files = QDir(folder.toLocalFile()).entryList({ pattern }, QDir::Files);
    return files.size() == 1 ? QDir(folder.toLocalFile()).filePath(files.first()) : QString();
}

template <class Work> void timed(benchmark::State& state, const char* name, Work work)
{
    benchTimedSeconds(state, name, kEntries, work);
}

void BM_CSVExport(benchmark::State& state)
{
    CSVBenchStore& store = benchStore();
    timed(state, "csv_export", [&](benchmark::State& s) {
        auto exporter = std::make_shared<QMCSVExporter>(store.ids);
        const QUrl folder = exportToFolder(exporter);
        const QString file = onlyFileIn(folder, QStringLiteral("*.csv"));
        if (file.isEmpty())
            s.SkipWithError("export failed");
        else if (store.exportedCSV.isEmpty()) {
            store.exportedCSV = store.scratch.filePath(QStringLiteral("Bench.csv"));
            QFile::copy(file, store.exportedCSV);
        }
    });
}

void BM_PlainTextExport(benchmark::State& state)
{
    CSVBenchStore& store = benchStore();
    timed(state, "text_export", [&](benchmark::State& s) {
        auto exporter = std::make_shared<QMPlainTextExporter>(store.ids);
        if (onlyFileIn(exportToFolder(exporter), QStringLiteral("*.txt")).isEmpty())
            s.SkipWithError("export failed");
    });
}

QString msDate(sqlite3_stmt* statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return {};
    return QMCSVText::formatDate(
        QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(statement, column), QTimeZone::utc()));
}

QString textAt(sqlite3_stmt* statement, int column)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column)) : QString();
}

// One query over the store file, written as `format` gives each row.
template <class Row> void sqlExport(benchmark::State& state, const QString& output, Row row)
{
    CSVBenchStore& store = benchStore();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(store.storePath).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK)
        fail("store file not opened");
    // Long entry texts are stored packed; qm_text gives their text.
    if (!platform::registerObjectStoreFunctions(db).ok())
        fail("no SQL functions");
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db,
            "SELECT ZCREATIONDATE, qm_text(ZMARKDOWNTEXT), ZUUID, ZDURATION, ZSTARRED, ZISPINNED, ZEDITINGTIME,"
            " ZMODIFIEDDATE, ZCREATIONDEVICE FROM ZENTRY ORDER BY ZCREATIONDATE",
            -1, &statement, nullptr)
        != SQLITE_OK)
        fail(sqlite3_errmsg(db));
    QString text;
    bool first = true;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        row(text, statement, first);
        first = false;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    QFile file(output);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        state.SkipWithError("baseline not written");
}

void BM_BaselineSQLToCSV(benchmark::State& state)
{
    const QString output = benchStore().scratch.filePath(QStringLiteral("baseline.csv"));
    timed(state, "csv_export_baseline", [&](benchmark::State& s) {
        sqlExport(s, output, [](QString& text, sqlite3_stmt* row, bool first) {
            if (first)
                QMCSVText::appendRow(text, QMCSVEntry::columnNames(), u',');
            QStringList fields(QMCSVEntry::columnCount);
            fields[QMCSVEntry::date] = msDate(row, 0);
            fields[QMCSVEntry::text] = textAt(row, 1);
            fields[QMCSVEntry::uuid] = textAt(row, 2);
            fields[QMCSVEntry::duration] = QString::number(sqlite3_column_int64(row, 3));
            fields[QMCSVEntry::starred] = sqlite3_column_int(row, 4) ? QStringLiteral("true") : QStringLiteral("false");
            fields[QMCSVEntry::isPinned]
                = sqlite3_column_int(row, 5) ? QStringLiteral("true") : QStringLiteral("false");
            fields[QMCSVEntry::editingTime] = *QMCSVText::formatDouble(sqlite3_column_double(row, 6));
            fields[QMCSVEntry::modifiedDate] = msDate(row, 7);
            fields[QMCSVEntry::creationDevice] = textAt(row, 8);
            QMCSVText::appendRow(text, fields, u',');
        });
    });
}

void BM_BaselineSQLToText(benchmark::State& state)
{
    const QString output = benchStore().scratch.filePath(QStringLiteral("baseline.txt"));
    timed(state, "text_export_baseline", [&](benchmark::State& s) {
        sqlExport(s, output, [](QString& text, sqlite3_stmt* row, bool first) {
            if (!first)
                text += QStringLiteral("\n\n");
            text += QStringLiteral("\tDate:\t") + msDate(row, 0) + QStringLiteral("\n\n") + textAt(row, 1);
        });
    });
}

void BM_CSVImport(benchmark::State& state)
{
    CSVBenchStore& store = benchStore();
    if (store.exportedCSV.isEmpty())
        fail("no exported file to import");
    timed(state, "csv_import", [&](benchmark::State& s) {
        auto importer = std::make_shared<QMCSVImporter>(QUrl::fromLocalFile(store.exportedCSV));
        std::promise<bool> done;
        std::future<bool> result = done.get_future();
        importer->startImport([&done](const std::optional<QMError>& error) { done.set_value(!error); });
        if (!result.get() || importer->totalEntryCount() != kEntries)
            s.SkipWithError("import failed");
    });
}

void BM_BaselineReaderAndSQLInserts(benchmark::State& state)
{
    CSVBenchStore& store = benchStore();
    const QString path = store.scratch.filePath(QStringLiteral("baseline-import.sqlite"));
    timed(state, "csv_import_baseline", [&](benchmark::State& s) {
        QFile::remove(path);
        sqlite3* db = nullptr;
        if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
            fail("baseline store not opened");
        sqlite3_exec(db,
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
            "CREATE TABLE ZENTRY (Z_PK INTEGER PRIMARY KEY, ZUUID TEXT, ZCREATIONDATE INTEGER,"
            " ZMARKDOWNTEXT TEXT, ZSTARRED INTEGER, ZMODIFIEDDATE INTEGER, ZCREATIONDEVICE TEXT)",
            nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
            "INSERT INTO ZENTRY (ZUUID, ZCREATIONDATE, ZMARKDOWNTEXT, ZSTARRED, ZMODIFIEDDATE,"
            " ZCREATIONDEVICE) VALUES (?, ?, ?, ?, ?, ?)",
            -1, &insert, nullptr);
        QFile file(store.exportedCSV);
        if (!file.open(QIODevice::ReadOnly))
            fail("exported file not read");
        const QString text = QString::fromUtf8(file.readAll());
        QMCSVReader reader(text, u',');
        (void)reader.nextRow();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        qint64 rows = 0;
        while (true) {
            QMResult<std::optional<QStringList>> row = reader.nextRow();
            if (!row || !row->has_value())
                break;
            const QStringList& fields = **row;
            const QByteArray uuid = QUuid::createUuid().toByteArray(QUuid::Id128);
            const QByteArray body = fields[QMCSVEntry::text].toUtf8();
            const QByteArray device = fields[QMCSVEntry::creationDevice].toUtf8();
            sqlite3_bind_text(insert, 1, uuid.constData(), int(uuid.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 2, QMCSVText::parseDate(fields[QMCSVEntry::date])->toMSecsSinceEpoch());
            sqlite3_bind_text(insert, 3, body.constData(), int(body.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 4, QMCSVText::parseBool(fields[QMCSVEntry::starred]).value_or(false));
            sqlite3_bind_int64(insert, 5, QMCSVText::parseDate(fields[QMCSVEntry::modifiedDate])->toMSecsSinceEpoch());
            sqlite3_bind_text(insert, 6, device.constData(), int(device.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
            ++rows;
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(insert);
        sqlite3_close(db);
        if (rows != kEntries)
            s.SkipWithError("baseline rows missing");
    });
}

// The entries the last import wrote, with every column it filled, inserted
// again into a file with the store's entry table and its indexes.
void BM_BaselineSameSchemaInserts(benchmark::State& state)
{
    CSVBenchStore& store = benchStore();
    const SameSchemaRows rows = readLastRows(store.storePath, "ZENTRY", kEntries);
    if (rows.rowCount() != kEntries)
        fail("the imported rows were not read");
    const QString path = store.scratch.filePath(QStringLiteral("same-schema.sqlite"));
    timed(state, "csv_import_same_schema", [&](benchmark::State& s) {
        if (insertIntoSameSchema(path, rows) != kEntries)
            s.SkipWithError("same-schema rows missing");
    });
}

BENCHMARK(BM_CSVExport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BaselineSQLToCSV)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainTextExport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BaselineSQLToText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CSVImport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BaselineReaderAndSQLInserts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BaselineSameSchemaInserts)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto ratio = [](const char* name, const char* baseline) {
        const auto& figures = benchSeconds();
        if (figures.count(name) && figures.count(baseline) && figures.at(baseline) > 0)
            std::printf("%s: %.3f s against %.3f s, ratio %.1f\n", name, figures.at(name), figures.at(baseline),
                figures.at(name) / figures.at(baseline));
    };
    ratio("csv_export", "csv_export_baseline");
    ratio("text_export", "text_export_baseline");
    ratio("csv_import", "csv_import_baseline");
    if (const auto& figures = benchSeconds(); figures.count("csv_import") && figures.count("csv_import_same_schema")
        && figures.at("csv_import_same_schema") > 0)
        std::printf("csv_import: %.3f s against the same rows in the same schema %.3f s, ratio %.2f\n",
            figures.at("csv_import"), figures.at("csv_import_same_schema"),
            figures.at("csv_import") / figures.at("csv_import_same_schema"));
    releaseBenchStore();
    return 0;
}
