// The plain-text import of 10,000 entries (parse into the importer's child
// context, then both saves into a store file) against the same run's
// baseline: the same file split by a plain reader and its records inserted
// with prepared SQLite statements in one transaction. The file has the
// text export's layout (tab-indented headers, a topic and a starred mark
// on some records) with numeric dates. A second baseline inserts the rows
// the import wrote into a file of the store's own entry table and indexes.
// The ratios are printed after the runs.
//
//   build/bin/text_import_bench   (QM_TEXT_IMPORT_BENCH_ENTRIES makes it smaller)

#include "core/services/DataModel/QMDataModel.h"
#include "core/services/Import/JournalImporter.h"
#include "core/services/Import/TXTJournalImporter.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/dispatch/MainQueueRunner.h"

#include "BenchSeconds.h"
#include "SameSchemaInserts.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

// Times a full text import, then two SQLite baselines for the same amount of data, and prints how
// they compare. The benchmarks share one lazily made store, which holds the generated text file
// and the data model. Order matters: the same-schema baseline reads back rows that the import has
// put into that store. Each benchmark reports under a name that main() later looks up in
// benchSeconds(), after the store has been released.
const int kEntries = qEnvironmentVariableIsSet("QM_TEXT_IMPORT_BENCH_ENTRIES")
    ? qEnvironmentVariableIntValue("QM_TEXT_IMPORT_BENCH_ENTRIES")
    : 10000;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "text_import_bench: %s\n", what);
    std::exit(1);
}

// Members are destroyed in reverse order, so the folder, declared first, outlives the model whose
// database lies in it.
struct TextBenchStore {
    QTemporaryDir scratch;
    std::shared_ptr<QMDataModel> model;
    QString textFile;
};

// Made on first use, let go by releaseBenchStore() before the program
// ends, which closes the store and removes its temporary folder.
std::unique_ptr<TextBenchStore>& benchStoreSlot()
{
    static std::unique_ptr<TextBenchStore> store;
    return store;
}

TextBenchStore& benchStore()
{
    std::unique_ptr<TextBenchStore>& store = benchStoreSlot();
    if (!store) {
        auto made = std::make_unique<TextBenchStore>();
        // Set before the preferences and the model are made, so that code reading the variable
        // while they are built finds the scratch folder.
        qputenv("QUILLMARK_HOME", made->scratch.filePath(QStringLiteral("home")).toUtf8());
        if (QMResult<std::shared_ptr<QMPrefs>> prefs = QMPrefs::createForTesting())
            QMPrefs::setSharedPrefs(*prefs);
        made->model = std::make_shared<QMDataModel>();
        if (!made->model->prepareStoreAtURL(
                QUrl::fromLocalFile(made->scratch.filePath(QStringLiteral("Quillmark.sqlite")))))
            fail("store not opened");
        QMDataModel::setSharedDataModel(made->model);

        QString text;
        const QDateTime start(QDate(2015, 1, 1), QTime(8, 0));
        for (int index = 0; index < kEntries; ++index) {
            // The separator goes before each record but the first, so the file neither starts nor
            // ends with a blank line.
            if (index > 0)
                text += QStringLiteral("\n\n");
            // Entries are an hour apart from 2015-01-01 08:00 on; index 25 falls on 2015-01-02 at
            // 09:00.
            text += QStringLiteral("\tDate:\t")
                + start.addSecs(qint64(index) * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm")) + u'\n';
            // The two optional headers have different periods, so all four combinations occur:
            // index 0 has both, 5 only a topic, 7 only the star, 1 neither.
            if (index % 5 == 0)
                text += QStringLiteral("\tTopic:\tDay %1\n").arg(index);
            if (index % 7 == 0)
                text += QStringLiteral("\tStarred\n");
            text += QStringLiteral("\tTags:\twalking, reading\n\n");
            // The body holds a blank line of its own, so a reader may not take every blank line
            // for the end of a record.
            text += QStringLiteral("Entry %1: a day of writing, walking and reading.\nA second line.\n\nThe end.")
                        .arg(index);
        }
        made->textFile = made->scratch.filePath(QStringLiteral("Bench.txt"));
        // The file object leaves scope at the end of this block, which flushes and closes it
        // before a benchmark reads the text.
        QFile file(made->textFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
            fail("text file not written");
        // The slot is filled last, so a store found in it has its model open and its text file
        // written.
        store = std::move(made);
    }
    return *store;
}

// Does nothing when no benchmark asked for the store, as when a filter matched none. It must run
// while the application object still exists, so main() calls it before returning.
void releaseBenchStore()
{
    std::unique_ptr<TextBenchStore>& store = benchStoreSlot();
    if (!store)
        return;
    // The shared registration is cleared first, then the slot's own reference, and the folder goes
    // last, when the database in it should no longer be in use.
    QMDataModel::setSharedDataModel(nullptr);
    store->model.reset();
    store.reset();
}

template <class Work> void timed(benchmark::State& state, const char* name, Work work)
{
    benchTimedSeconds(state, name, kEntries, work);
}

class WaitingDelegate : public JournalImporterDelegate {
public:
    void importerDidFinish(JournalImporter&) override { done = 1; }
    void importerDidFailWithError(JournalImporter&, const QMError&) override { done = 2; }
    void importWasCancelled(JournalImporter&) override { done = 3; }
    // 0 while the import runs, then 1 for finished, 2 for failed, 3 for cancelled. Being atomic,
    // it may be set on another thread than the one that waits.
    std::atomic<int> done = 0;
};

void BM_TextImport(benchmark::State& state)
{
    TextBenchStore& store = benchStore();
    timed(state, "text_import", [&](benchmark::State& s) {
        // Parsing is part of the timed work. The store is not emptied here, so each iteration
        // imports on top of what earlier ones left.
        auto importer = std::make_shared<TXTJournalImporter>();
        importer->setFileURL(QUrl::fromLocalFile(store.textFile));
        if (!importer->parseFiles() || importer->numberOfEntries() != kEntries) {
            s.SkipWithError("parse failed");
            return;
        }
        auto delegate = std::make_shared<WaitingDelegate>();
        importer->beginImportWithDelegate(delegate);
        // The main queue has to be run while waiting, or callbacks delivered through it would not
        // arrive. A timeout makes the first test true; a failed or cancelled import is caught by
        // the second.
        if (!platform::runMainQueueUntil([&] { return delegate->done != 0; }, std::chrono::minutes(10))
            || delegate->done != 1)
            s.SkipWithError("import failed");
    });
}

void BM_BaselineReaderAndSQLInserts(benchmark::State& state)
{
    TextBenchStore& store = benchStore();
    const QString path = store.scratch.filePath(QStringLiteral("baseline-import.sqlite"));
    timed(state, "text_import_baseline", [&](benchmark::State& s) {
        // Each iteration starts from an empty database; with the old file in place the CREATE
        // TABLE would fail and rows would add up. Closing the last connection removes the
        // write-ahead log, so the main file is the one to delete.
        QFile::remove(path);
        sqlite3* db = nullptr;
        if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
            fail("baseline store not opened");
        sqlite3_exec(db,
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
            "CREATE TABLE ZENTRY (Z_PK INTEGER PRIMARY KEY, ZUUID TEXT, ZCREATIONDATE INTEGER,"
            " ZMARKDOWNTEXT TEXT, ZSTARRED INTEGER)",
            nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO ZENTRY (ZUUID, ZCREATIONDATE, ZMARKDOWNTEXT, ZSTARRED) VALUES (?, ?, ?, ?)",
            -1, &insert, nullptr);
        QFile file(store.textFile);
        if (!file.open(QIODevice::ReadOnly))
            fail("text file not read");
        // A leading separator makes the first record read like the others.
        const QString text = QStringLiteral("\n\n") + QString::fromUtf8(file.readAll());
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        qint64 rows = 0;
        // Splitting at a blank line followed by the date header leaves the blank lines inside
        // bodies alone. The empty piece before the first separator is skipped, and each record
        // starts just after "Date:", with the tab and the date.
        for (QStringView record : QStringView(text).split(u"\n\n\tDate:", Qt::SkipEmptyParts)) {
            // The date line, further header lines up to the blank line, then the body.
            const qsizetype blank = record.indexOf(u"\n\n");
            // For index 0 this gives four lines: the date, Topic, Starred and Tags.
            const QList<QStringView> header = record.left(blank).split(u'\n');
            const QStringView body = record.mid(blank + 2);
            const QDateTime date
                = QDateTime::fromString(header.first().trimmed().toString(), QStringLiteral("yyyy-MM-dd HH:mm"));
            QString topic;
            bool starred = false;
            // The date line is skipped, and a Tags line matches neither test, so tags are not
            // stored here.
            for (QStringView line : header.mid(1)) {
                line = line.trimmed();
                if (line.startsWith(u"Topic:"))
                    topic = line.mid(6).trimmed().toString();
                else if (line.startsWith(u"Starred"))
                    starred = true;
            }
            const QByteArray uuid = QUuid::createUuid().toByteArray(QUuid::Id128);
            // A topic becomes the first paragraph of the text, with a blank line after it.
            const QByteArray markdown
                = (topic.isEmpty() ? body.toString() : topic + QStringLiteral("\n\n") + body.toString()).toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy, as the byte arrays end with this
            // pass of the loop. Sizes are in UTF-8 bytes, not characters.
            sqlite3_bind_text(insert, 1, uuid.constData(), int(uuid.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 2, date.toMSecsSinceEpoch());
            sqlite3_bind_text(insert, 3, markdown.constData(), int(markdown.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 4, starred);
            sqlite3_step(insert);
            // A statement has to be reset before new values can be bound to it for the next row.
            sqlite3_reset(insert);
            // A date that does not parse is not counted, so a misread layout shows as a shortfall
            // against kEntries below.
            if (date.isValid())
                ++rows;
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        // The statement goes before the connection, since sqlite3_close refuses to close while a
        // prepared statement remains.
        sqlite3_finalize(insert);
        sqlite3_close(db);
        if (rows != kEntries)
            s.SkipWithError("baseline rows missing");
    });
}

// The entries the import wrote, with every column it filled, inserted again
// into a file with the store's entry table and its indexes.
void BM_BaselineSameSchemaInserts(benchmark::State& state)
{
    TextBenchStore& store = benchStore();
    const QList<std::shared_ptr<platform::PersistentStore>> stores = store.model->coordinator().persistentStores();
    if (stores.isEmpty())
        fail("no store");
    // Read once, outside the timed work, so only the inserts are measured. Taking the last
    // kEntries rows picks one import's worth even when several iterations have filled the store.
    const SameSchemaRows rows = readLastRows(stores.first()->path(), "ZENTRY", kEntries);
    // Running this benchmark alone through a filter ends the program here, as no import has filled
    // the store.
    if (rows.rowCount() != kEntries)
        fail("the imported rows were not read (run the import first)");
    const QString path = store.scratch.filePath(QStringLiteral("same-schema.sqlite"));
    timed(state, "text_import_same_schema", [&](benchmark::State& s) {
        if (insertIntoSameSchema(path, rows) != kEntries)
            s.SkipWithError("same-schema rows missing");
    });
}

// Benchmarks run in the order they are registered, so the import must stay ahead of the
// same-schema baseline.
BENCHMARK(BM_TextImport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BaselineReaderAndSQLInserts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BaselineSameSchemaInserts)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    releaseBenchStore();
    const auto& figures = benchSeconds();
    // A figure is absent when a filter left its benchmark out, so both are looked for before at(),
    // which throws on a missing key. The last test keeps the division from a zero time.
    if (figures.count("text_import") && figures.count("text_import_baseline") && figures.at("text_import_baseline") > 0)
        std::printf("text_import: %.3f s against %.3f s, ratio %.1f\n", figures.at("text_import"),
            figures.at("text_import_baseline"), figures.at("text_import") / figures.at("text_import_baseline"));
    if (figures.count("text_import") && figures.count("text_import_same_schema")
        && figures.at("text_import_same_schema") > 0)
        std::printf("text_import: %.3f s against the same rows in the same schema %.3f s, ratio %.2f\n",
            figures.at("text_import"), figures.at("text_import_same_schema"),
            figures.at("text_import") / figures.at("text_import_same_schema"));
    return 0;
}
