// The search index against plain SQLite FTS4 (tokenize=unicode61) on
// generated corpora (SearchBenchCorpus.h): indexing every entry, then the two
// entry searches for a rare, a medium and a common term (about 0.05 %, 2 % and
// 50 % of entries), for each corpus and entry count.
//
//   build/bin/search_index_bench
//   QM_SEARCH_BENCH_ENTRIES=5000 QM_SEARCH_BENCH_CORPORA=prose build/bin/search_index_bench   (quick run)
//
// Both sides write the same rows one statement (and transaction) per entry
// and run the same SQL. Query figures are medians (p50) of the thread's CPU
// time over repeated runs; the ratios index / raw are printed at the end,
// with each side's file size against the bytes of text indexed and where
// the index's bytes lie (its stored copy of the rows, its term lists).

#include "BenchMedian.h"
#include "SearchBenchCorpus.h"
#include "core/services/Search/QMSearchIndex.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The cases: $QM_SEARCH_BENCH_ENTRIES (comma-separated counts, "10000,100000"
// by default) of each corpus ($QM_SEARCH_BENCH_CORPORA, "prose,syllables").
struct BenchCase {
    BenchCorpusKind kind;
    qsizetype entries;
    std::string name() const
    {
        return std::string(kind == BenchCorpusKind::Prose ? "prose" : "syllables") + "/" + std::to_string(entries);
    }
};

std::vector<BenchCase> benchCases()
{
    std::vector<qsizetype> counts;
    for (const QString& part : qEnvironmentVariable("QM_SEARCH_BENCH_ENTRIES", QStringLiteral("10000,100000"))
                                   .split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qsizetype count = part.trimmed().toLongLong(&ok);
        if (ok && count > 0)
            counts.push_back(count);
    }
    std::vector<BenchCase> cases;
    for (const QString& corpus : qEnvironmentVariable("QM_SEARCH_BENCH_CORPORA", QStringLiteral("prose,syllables"))
                                     .split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const BenchCorpusKind kind
            = corpus.trimmed() == QStringLiteral("syllables") ? BenchCorpusKind::Syllables : BenchCorpusKind::Prose;
        for (const qsizetype count : counts)
            cases.push_back({ kind, count });
    }
    return cases;
}

// The raw side: one connection, prepared statements, the same SQL.
class RawFTSIndex {
public:
    explicit RawFTSIndex(const QString& path)
    {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        sqlite3_exec(m_db,
            "CREATE VIRTUAL TABLE IF NOT EXISTS entries USING fts4(entry_id, text, address, modified_date, "
            "tokenize=unicode61);",
            nullptr, nullptr, nullptr);
    }
    ~RawFTSIndex()
    {
        for (sqlite3_stmt* statement : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }

    sqlite3_stmt* prepared(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        m_statements.push_back(statement);
        return statement;
    }

    static void bind(sqlite3_stmt* statement, int index, const QString& text)
    {
        if (text.isNull()) {
            sqlite3_bind_null(statement, index);
            return;
        }
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }

    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
};

constexpr const char* kBenchUUIDsSQL
    = "SELECT entry_id FROM entries WHERE text MATCH ? OR entry_id MATCH ? OR address MATCH ? ;";
constexpr const char* kBenchResultsSQL
    = "SELECT entry_id, snippet(entries, '<_fts_match_>', '</_fts_match_>', '…') FROM entries WHERE text MATCH ? "
      "OR entry_id MATCH ? ORDER BY modified_date DESC";

// One case's index pair, made when its first benchmark runs.
struct BenchState {
    BenchCorpus corpus;
    // In memory where the system has it: both sides commit once per entry,
    // and the figures are about the work, not the disk's flushes.
    QTemporaryDir directory { QDir(QStringLiteral("/dev/shm")).exists()
            ? QStringLiteral("/dev/shm/search-bench-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/search-bench-XXXXXX") };
    std::unique_ptr<QMSearchIndex> index;
    // The texts by identifier, as the store gives them for excerpts (here
    // from memory: the index keeps none of its own).
    QMSearchEntryTexts texts;
    std::unique_ptr<RawFTSIndex> raw;
    sqlite3_stmt* rawUUIDs = nullptr;
    sqlite3_stmt* rawResults = nullptr;
};

// What each case measured, kept for the summary.
struct BenchCaseFigures {
    std::vector<std::pair<QString, double>> terms;
    qsizetype entries = 0;
    // Bytes on disk: the UTF-8 text indexed, each side's file, and the
    // index's tables by kind (the rows' copy, the term lists, the rest).
    qint64 textBytes = 0;
    qint64 indexFileBytes = 0;
    qint64 rawFileBytes = 0;
    qint64 indexContentBytes = 0;
    qint64 indexSegmentBytes = 0;
    // A copy of the index as a rebuild leaves it: segments merged, vacuumed.
    qint64 optimizedFileBytes = 0;
    double indexSeconds = 0;
    double rawIndexSeconds = 0;
    // Per benchmark name: the time of every iteration, in seconds.
    std::map<std::string, std::vector<double>> samples;
};

std::map<std::string, BenchCaseFigures>& benchFigures()
{
    static std::map<std::string, BenchCaseFigures> figures;
    return figures;
}

// CPU time of this thread: other programs sharing the machine do not count.
double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Bytes of the pages of the tables whose names hold `part` ("content",
// "segments"), by SQLite's page statistics; 0 where they are not built in.
qint64 tableBytes(sqlite3* db, const char* part)
{
    sqlite3_stmt* statement = nullptr;
    qint64 bytes = 0;
    if (sqlite3_prepare_v2(
            db, "SELECT SUM(pgsize) FROM dbstat WHERE name LIKE '%' || ? || '%'", -1, &statement, nullptr)
        == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, part, -1, SQLITE_STATIC);
        if (sqlite3_step(statement) == SQLITE_ROW)
            bytes = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    return bytes;
}

void measureDisk(BenchState& state, BenchCaseFigures& figures)
{
    for (const BenchEntry& entry : state.corpus.entries)
        figures.textBytes += entry.text.toUtf8().size() + entry.address.toUtf8().size();
    const QDir directory(state.directory.path());
    figures.indexFileBytes = QFileInfo(directory.filePath(QStringLiteral("fts.db"))).size();
    figures.rawFileBytes = QFileInfo(directory.filePath(QStringLiteral("raw.db"))).size();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(
            directory.filePath(QStringLiteral("fts.db")).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        // The rows' copy: the entry rows and their index (an FTS3 table's
        // own content table in files of the older form).
        figures.indexContentBytes = tableBytes(db, "content") + tableBytes(db, "entry_rows");
        figures.indexSegmentBytes = tableBytes(db, "segment");
    }
    sqlite3_close(db);
    const QString copy = directory.filePath(QStringLiteral("fts-optimized.db"));
    if (QFile::copy(directory.filePath(QStringLiteral("fts.db")), copy)) {
        QMSearchIndex optimized(copy);
        if (optimized.openAndReturnError().ok() && optimized.optimizeAndReturnError())
            figures.optimizedFileBytes = QFileInfo(copy).size();
        (void)optimized.closeAndReturnError();
        QFile::remove(copy);
    }
}

void indexBoth(BenchState& state, BenchCaseFigures& figures)
{
    const QString indexPath = QDir(state.directory.path()).filePath(QStringLiteral("fts.db"));
    (void)QMSearchIndex::prepareIndexAtFileURL(indexPath);
    state.index = std::make_unique<QMSearchIndex>(indexPath);
    if (!state.index->openAndReturnError().ok())
        qFatal("cannot open the search index");
    state.raw = std::make_unique<RawFTSIndex>(QDir(state.directory.path()).filePath(QStringLiteral("raw.db")));

    double started = threadSeconds();
    for (const BenchEntry& entry : state.corpus.entries)
        state.index->updateEntryWithID(entry.uuid, entry.text, entry.address, entry.date);
    figures.indexSeconds = threadSeconds() - started;
    for (const BenchEntry& entry : state.corpus.entries)
        state.texts.insert(entry.uuid, entry.text);

    sqlite3_stmt* insert
        = state.raw->prepared("INSERT INTO entries(entry_id, text, address, modified_date) VALUES(?, ?, ?, ?);");
    started = threadSeconds();
    for (const BenchEntry& entry : state.corpus.entries) {
        sqlite3_reset(insert);
        RawFTSIndex::bind(insert, 1, entry.uuid);
        RawFTSIndex::bind(insert, 2, entry.text);
        RawFTSIndex::bind(insert, 3, entry.address);
        sqlite3_bind_double(insert, 4, double(entry.date.toMSecsSinceEpoch()) / 1000.0);
        sqlite3_step(insert);
    }
    figures.rawIndexSeconds = threadSeconds() - started;
    measureDisk(state, figures);
    state.rawUUIDs = state.raw->prepared(kBenchUUIDsSQL);
    state.rawResults = state.raw->prepared(kBenchResultsSQL);
    std::printf("indexing %zu entries (CPU): QMSearchIndex %.2f s, raw FTS4 %.2f s, ratio %.2f\n",
        state.corpus.entries.size(), figures.indexSeconds, figures.rawIndexSeconds,
        figures.indexSeconds / figures.rawIndexSeconds);
}

// The state of `benchCase`, made (and the previous case's let go) when it
// is not the current one: benchmarks run in the order they were registered.
BenchState& benchState(const BenchCase& benchCase)
{
    static std::string current;
    static std::unique_ptr<BenchState> state;
    if (!state || current != benchCase.name()) {
        state.reset();
        state = std::make_unique<BenchState>();
        current = benchCase.name();
        std::printf("%s: generating the corpus\n", current.c_str());
        state->corpus = makeBenchCorpus(benchCase.kind, benchCase.entries);
        BenchCaseFigures& figures = benchFigures()[current];
        figures.terms = state->corpus.terms;
        figures.entries = benchCase.entries;
        indexBoth(*state, figures);
    }
    return *state;
}

enum class BenchSide { Index, Raw };
enum class BenchQuery { UUIDs, Results };

void BM_Search(benchmark::State& bench, const BenchCase& benchCase, const std::string& name, BenchQuery query,
    BenchSide side, int termIndex)
{
    BenchState& state = benchState(benchCase);
    const QString term = state.corpus.terms[size_t(termIndex)].first;
    std::vector<double>& samples = benchFigures()[benchCase.name()].samples[name];
    qsizetype hits = 0;
    for (auto _ : bench) {
        const double started = threadSeconds();
        if (side == BenchSide::Index) {
            const auto texts = [&state](const QStringList& ids) {
                QMSearchEntryTexts found;
                for (const QString& id : ids)
                    found.insert(id, state.texts.value(id));
                return found;
            };
            hits = query == BenchQuery::UUIDs ? state.index->uuidsForSearchString(term).size()
                                              : state.index->resultsForSearchString(term, texts).size();
        } else {
            sqlite3_stmt* statement = query == BenchQuery::UUIDs ? state.rawUUIDs : state.rawResults;
            sqlite3_reset(statement);
            const int parameters = query == BenchQuery::UUIDs ? 3 : 2;
            for (int p = 1; p <= parameters; ++p)
                RawFTSIndex::bind(statement, p, term);
            hits = 0;
            QStringList ids;
            QStringList snippets;
            while (sqlite3_step(statement) == SQLITE_ROW) {
                ids.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
                if (query == BenchQuery::Results)
                    snippets.append(
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))));
                ++hits;
            }
        }
        const double seconds = threadSeconds() - started;
        samples.push_back(seconds);
        bench.SetIterationTime(seconds);
    }
    bench.counters["hits"] = double(hits);
}

const char* const kBenchTermNames[] = { "rare", "medium", "common" };
const char* const kBenchQueryNames[] = { "uuidsForSearchString", "resultsForSearchString" };

void registerSearchBenchmarks(const std::vector<BenchCase>& cases)
{
    for (const BenchCase& benchCase : cases) {
        for (int term = 0; term < 3; ++term) {
            for (const BenchQuery query : { BenchQuery::UUIDs, BenchQuery::Results }) {
                for (const BenchSide side : { BenchSide::Index, BenchSide::Raw }) {
                    const std::string name = std::string(kBenchQueryNames[query == BenchQuery::UUIDs ? 0 : 1]) + "/"
                        + kBenchTermNames[term] + "/" + (side == BenchSide::Index ? "index" : "raw");
                    // Common-term result lists of large cases take seconds each: fewer runs.
                    const int runs = term == 2 && benchCase.entries > 20000 ? 7 : term == 2 ? 21 : 51;
                    benchmark::RegisterBenchmark(
                        (benchCase.name() + "/" + name).c_str(), BM_Search, benchCase, name, query, side, term)
                        ->UseManualTime()
                        ->Iterations(runs)
                        ->Unit(benchmark::kMillisecond);
                }
            }
        }
    }
}

void printRatios(const std::vector<BenchCase>& cases)
{
    for (const BenchCase& benchCase : cases) {
        const auto found = benchFigures().find(benchCase.name());
        if (found == benchFigures().end())
            continue;
        BenchCaseFigures& figures = found->second;
        std::printf("\n%s: indexing %.2f s, raw %.2f s, ratio %.2f\n", benchCase.name().c_str(), figures.indexSeconds,
            figures.rawIndexSeconds, figures.indexSeconds / figures.rawIndexSeconds);
        std::printf("on disk: text %.1f MB, index %.1f MB (%.2f x the text; rows' copy %.1f MB, term lists %.1f MB; "
                    "%.1f MB once optimised), raw FTS4 %.1f MB\n",
            double(figures.textBytes) / 1e6, double(figures.indexFileBytes) / 1e6,
            double(figures.indexFileBytes) / double(figures.textBytes), double(figures.indexContentBytes) / 1e6,
            double(figures.indexSegmentBytes) / 1e6, double(figures.optimizedFileBytes) / 1e6,
            double(figures.rawFileBytes) / 1e6);
        std::printf("p50 per query (ms) and ratio index / raw:\n");
        for (int term = 0; term < 3; ++term) {
            for (const char* query : kBenchQueryNames) {
                const std::string prefix = std::string(query) + "/" + kBenchTermNames[term] + "/";
                if (!figures.samples.count(prefix + "index") || !figures.samples.count(prefix + "raw"))
                    continue;
                const double index = benchMedian(figures.samples[prefix + "index"]);
                const double raw = benchMedian(figures.samples[prefix + "raw"]);
                std::printf("  %-24s %-6s (%-16s %5.2f %% of entries): index %9.3f  raw %9.3f  ratio %.2f\n", query,
                    kBenchTermNames[term], qPrintable(figures.terms[size_t(term)].first),
                    figures.terms[size_t(term)].second * 100, index * 1e3, raw * 1e3, raw > 0 ? index / raw : 0.0);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const std::vector<BenchCase> cases = benchCases();
    registerSearchBenchmarks(cases);
    benchmark::RunSpecifiedBenchmarks();
    printRatios(cases);
    benchmark::Shutdown();
    return 0;
}
