// The search index against plain SQLite FTS4 (tokenize=unicode61) on one
// generated corpus: indexing every entry, then the two entry searches for a
// rare, a medium and a common term (about 0.05 %, 2 % and 50 % of entries).
//
//   build/bin/search_index_bench
//   QM_SEARCH_BENCH_ENTRIES=5000 build/bin/search_index_bench   (quick run)
//
// The corpus: 100,000 entries (or $QM_SEARCH_BENCH_ENTRIES) of 100 to 400
// words drawn from a Zipf-distributed vocabulary, in sentences, with a fixed
// seed. Both sides write the same rows one statement (and transaction) per
// entry and run the same SQL. Query figures are medians (p50) of the
// thread's CPU time over repeated runs; the ratios index / raw are printed at
// the end.

#include "BenchMedian.h"
#include "QMCore/Search/QMSearchIndex.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

struct BenchEntry {
    QString uuid;
    QString text;
    QString address;
    QDateTime date;
};

struct BenchCorpus {
    std::vector<BenchEntry> entries;
    // Chosen terms and the share of entries that hold them.
    std::vector<std::pair<QString, double>> terms;
};

qsizetype benchEntryCount()
{
    bool ok = false;
    const qsizetype count = qEnvironmentVariableIntValue("QM_SEARCH_BENCH_ENTRIES", &ok);
    return ok && count > 0 ? count : 100000;
}

QString syllableWord(std::mt19937_64& rng)
{
    static const char* const syllables[] = { "ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo", "xe", "zu", "bra",
                                             "cle", "dri", "fro", "glu", "pha", "que", "sto", "tra", "wen" };
    std::uniform_int_distribution<int> count(1, 4);
    std::uniform_int_distribution<int> pick(0, int(std::size(syllables)) - 1);
    QString word;
    for (int i = count(rng); i > 0; --i)
        word += QLatin1String(syllables[pick(rng)]);
    return word;
}

BenchCorpus makeCorpus(qsizetype entryCount)
{
    std::mt19937_64 rng(20261218);
    // A vocabulary of distinct words ranked for a Zipf law (s = 1).
    constexpr int vocabularySize = 50000;
    std::vector<QString> vocabulary;
    {
        QSet<QString> seen;
        while (int(vocabulary.size()) < vocabularySize) {
            QString word = syllableWord(rng);
            if (!seen.contains(word)) {
                seen.insert(word);
                vocabulary.push_back(word);
            }
        }
    }
    std::vector<double> cumulative(vocabularySize);
    double sum = 0;
    for (int rank = 0; rank < vocabularySize; ++rank)
        cumulative[size_t(rank)] = (sum += 1.0 / (rank + 1));
    std::uniform_real_distribution<double> unit(0.0, sum);
    std::uniform_int_distribution<int> length(100, 400);
    std::uniform_int_distribution<int> sentence(6, 18);
    std::uniform_int_distribution<int> percent(0, 99);
    static const char* const streets[] = { "Harbour Road", "Main Street", "Rue de la Paix", "Königsallee",
                                           "Ocean Drive" };

    BenchCorpus corpus;
    corpus.entries.reserve(size_t(entryCount));
    std::vector<int> documentFrequency(vocabularySize, 0);
    std::vector<int> lastSeen(vocabularySize, -1);
    const QDateTime start(QDate(2015, 1, 1), QTime(8, 0), Qt::UTC);
    for (qsizetype e = 0; e < entryCount; ++e) {
        BenchEntry entry;
        const quint64 high = rng();
        const quint64 low = rng();
        entry.uuid = QStringLiteral("%1-%2-%3-%4-%5")
                         .arg(high >> 32, 8, 16, QLatin1Char('0'))
                         .arg((high >> 16) & 0xFFFF, 4, 16, QLatin1Char('0'))
                         .arg(high & 0xFFFF, 4, 16, QLatin1Char('0'))
                         .arg(low >> 48, 4, 16, QLatin1Char('0'))
                         .arg(low & 0xFFFFFFFFFFFFull, 12, 16, QLatin1Char('0'))
                         .toUpper();
        const int words = length(rng);
        int untilStop = sentence(rng);
        bool capital = true;
        for (int w = 0; w < words; ++w) {
            const int rank
                = int(std::lower_bound(cumulative.begin(), cumulative.end(), unit(rng)) - cumulative.begin());
            const int index = std::min(rank, vocabularySize - 1);
            if (lastSeen[size_t(index)] != int(e)) {
                lastSeen[size_t(index)] = int(e);
                ++documentFrequency[size_t(index)];
            }
            QString word = vocabulary[size_t(index)];
            if (capital)
                word[0] = word[0].toUpper();
            capital = false;
            if (w)
                entry.text += QLatin1Char(' ');
            entry.text += word;
            if (--untilStop == 0) {
                entry.text += percent(rng) < 10 ? QLatin1Char('?') : QLatin1Char('.');
                untilStop = sentence(rng);
                capital = true;
            }
        }
        if (percent(rng) < 30)
            entry.address = QStringLiteral("%1 %2").arg(percent(rng) + 1).arg(QString::fromUtf8(streets[percent(rng) % 5]));
        entry.date = start.addSecs(e * 3600);
        corpus.entries.push_back(std::move(entry));
    }
    for (const double share : { 0.0005, 0.02, 0.5 }) {
        int best = 0;
        for (int i = 1; i < vocabularySize; ++i) {
            if (std::abs(documentFrequency[size_t(i)] - share * double(entryCount))
                < std::abs(documentFrequency[size_t(best)] - share * double(entryCount)))
                best = i;
        }
        corpus.terms.emplace_back(vocabulary[size_t(best)], double(documentFrequency[size_t(best)]) / double(entryCount));
    }
    return corpus;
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

struct BenchState {
    BenchCorpus corpus;
    // In memory where the system has it: both sides commit once per entry,
    // and the figures are about the work, not the disk's flushes.
    QTemporaryDir directory { QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/search-bench-XXXXXX")
                                                                       : QDir::tempPath() + QStringLiteral("/search-bench-XXXXXX") };
    std::unique_ptr<QMSearchIndex> index;
    std::unique_ptr<RawFTSIndex> raw;
    sqlite3_stmt* rawUUIDs = nullptr;
    sqlite3_stmt* rawResults = nullptr;
    // Per benchmark name: the time of every iteration, in seconds.
    std::map<std::string, std::vector<double>> samples;
};

BenchState& benchState()
{
    static BenchState state;
    return state;
}

// CPU time of this thread: other programs sharing the machine do not count.
double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void indexBoth(BenchState& state)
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
    const double indexSeconds = threadSeconds() - started;

    sqlite3_stmt* insert = state.raw->prepared(
        "INSERT INTO entries(entry_id, text, address, modified_date) VALUES(?, ?, ?, ?);");
    started = threadSeconds();
    for (const BenchEntry& entry : state.corpus.entries) {
        sqlite3_reset(insert);
        RawFTSIndex::bind(insert, 1, entry.uuid);
        RawFTSIndex::bind(insert, 2, entry.text);
        RawFTSIndex::bind(insert, 3, entry.address);
        sqlite3_bind_double(insert, 4, double(entry.date.toMSecsSinceEpoch()) / 1000.0);
        sqlite3_step(insert);
    }
    const double rawSeconds = threadSeconds() - started;
    state.rawUUIDs = state.raw->prepared(kBenchUUIDsSQL);
    state.rawResults = state.raw->prepared(kBenchResultsSQL);
    std::printf("indexing %zu entries (CPU): QMSearchIndex %.2f s, raw FTS4 %.2f s, ratio %.2f\n",
                state.corpus.entries.size(), indexSeconds, rawSeconds, indexSeconds / rawSeconds);
}

enum class BenchSide { Index, Raw };
enum class BenchQuery { UUIDs, Results };

void BM_Search(benchmark::State& bench, const std::string& name, BenchQuery query, BenchSide side, int termIndex)
{
    BenchState& state = benchState();
    const QString term = state.corpus.terms[size_t(termIndex)].first;
    std::vector<double>& samples = state.samples[name];
    qsizetype hits = 0;
    for (auto _ : bench) {
        const double started = threadSeconds();
        if (side == BenchSide::Index) {
            hits = query == BenchQuery::UUIDs ? state.index->uuidsForSearchString(term).size()
                                              : state.index->resultsForSearchString(term).size();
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
                    snippets.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))));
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

void registerSearchBenchmarks()
{
    for (int term = 0; term < 3; ++term) {
        for (const BenchQuery query : { BenchQuery::UUIDs, BenchQuery::Results }) {
            for (const BenchSide side : { BenchSide::Index, BenchSide::Raw }) {
                const std::string name = std::string(query == BenchQuery::UUIDs ? "uuidsForSearchString"
                                                                                 : "resultsForSearchString")
                    + "/" + kBenchTermNames[term] + "/" + (side == BenchSide::Index ? "index" : "raw");
                // Common-term result lists take seconds each: fewer runs.
                const int runs = term == 2 ? 7 : 51;
                benchmark::RegisterBenchmark(name.c_str(), BM_Search, name, query, side, term)
                    ->UseManualTime()
                    ->Iterations(runs)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

void printRatios()
{
    BenchState& state = benchState();
    std::printf("\np50 per query (ms) and ratio index / raw:\n");
    for (int term = 0; term < 3; ++term) {
        for (const char* query : { "uuidsForSearchString", "resultsForSearchString" }) {
            const std::string prefix = std::string(query) + "/" + kBenchTermNames[term] + "/";
            const double index = benchMedian(state.samples[prefix + "index"]);
            const double raw = benchMedian(state.samples[prefix + "raw"]);
            std::printf("  %-24s %-6s (%-12s %5.2f %% of entries): index %9.3f  raw %9.3f  ratio %.2f\n", query,
                        kBenchTermNames[term], qPrintable(state.corpus.terms[size_t(term)].first),
                        state.corpus.terms[size_t(term)].second * 100, index * 1e3, raw * 1e3,
                        raw > 0 ? index / raw : 0.0);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    BenchState& state = benchState();
    state.corpus = makeCorpus(benchEntryCount());
    indexBoth(state);
    registerSearchBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    printRatios();
    state.index.reset();
    state.raw.reset();
    benchmark::Shutdown();
    return 0;
}
