// The window benchmark's homes: a first-launch store filled with entries by SQL, its rebuilt search
// index and a raw FTS4 table beside it.
#include "ProgramWindowBenchHome.h"

#include "bench/EntryListBenchStore.h"
#include "bench/SearchBenchCorpus.h"
#include "ProgramWindowBenchProcess.h"

#include "Quillmark/tests/HelperOfferAnswered.h"

#include "core/services/Search/QMSearchMaintainer.h"
#include "core/model/Store/QMQuillmarkModel.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/objectstore/store/StoreConstants.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <iterator>
#include <map>
#include <memory>

namespace programwindowbench {

namespace {

using benchcache::benchStoreFailure;
using entrylistbench::checkListSQL;

// The titles of the entries that open with a heading.
const char* const kEntryTitles[] = { "Morning", "At the market", "A quiet evening", "Notes from the train", "Sunday",
    "By the river", "Rain again", "Letters" };

// A diary's day of about 1.4 KB (SearchBenchCorpus.h): prose with its
// punctuation, every third entry under a heading, every fourth with a short
// list after its first paragraph, and the sentence that holds the searched
// words: the rare one in one entry of kSearchWordEvery, the common one in
// every other.
QByteArray entryText(const BenchCorpus& corpus, int index)
{
    QString text = corpus.entries[size_t(index - 1)].text;
    if (index % 4 == 0) {
        const qsizetype paragraph = text.indexOf(QStringLiteral("\n\n"));
        const QString list = QStringLiteral("\n\n- bread and figs\n- a new notebook\n- the ferry times\n\n");
        if (paragraph > 0)
            text.replace(paragraph, 2, list);
        else
            text += list.trimmed().prepend(QStringLiteral("\n\n"));
    }
    if (index % 3 == 0)
        text.prepend(
            QStringLiteral("## %1\n").arg(QString::fromUtf8(kEntryTitles[index / 3 % std::size(kEntryTitles)])));
    if (index % kSearchWordEvery == 0)
        text += QStringLiteral("\n\nEntry %1: the %2 ferry was late again, so I walked along the quay and read.")
                    .arg(index)
                    .arg(kSearchWord);
    else
        text += QStringLiteral("\n\nEntry %1: a day of writing, %2 and reading.").arg(index).arg(kCommonSearchWord);
    return text.toUtf8();
}

// The store the program made in `home`; empty while there is none.
QString storeIn(const QString& home)
{
    QDirIterator files(QDir(home).filePath(QStringLiteral("Group Containers")), { QStringLiteral("Quillmark.sqlite") },
        QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext() ? files.next() : QString();
}

// The program's search index below `home`; empty without one.
QString searchIndexIn(const QString& home)
{
    QDirIterator files(home, { QStringLiteral("fts.db") }, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    return files.hasNext() ? files.next() : QString();
}

// Rows in the program's search index below `home`; -1 without an index.
qint64 indexedEntries(const QString& home)
{
    const QString index = searchIndexIn(home);
    if (index.isEmpty())
        return -1;
    sqlite3* db = nullptr;
    qint64 rows = -1;
    if (sqlite3_open_v2(index.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* count = nullptr;
        // The index's own table of rows, readable without its tokenizer.
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM entry_rows", -1, &count, nullptr) == SQLITE_OK
            && sqlite3_step(count) == SQLITE_ROW)
            rows = sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
    }
    sqlite3_close(db);
    return rows;
}

qint64 firstJournal(const QString& store, const entrylistbench::ListBenchSchema& schema)
{
    sqlite3* db = nullptr;
    checkListSQL(db, sqlite3_open_v2(store.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), "open");
    sqlite3_stmt* query = nullptr;
    const QByteArray sql
        = QStringLiteral("SELECT Z_PK FROM %1 ORDER BY Z_PK LIMIT 1").arg(schema.journalTable).toUtf8();
    checkListSQL(db, sqlite3_prepare_v2(db, sql.constData(), -1, &query, nullptr), "prepare journal");
    const qint64 journal = sqlite3_step(query) == SQLITE_ROW ? sqlite3_column_int64(query, 0) : 0;
    sqlite3_finalize(query);
    sqlite3_close(db);
    if (journal == 0)
        benchStoreFailure(QStringLiteral("the program's store has no journal"));
    return journal;
}

// The texts with their entries' dates (the entries are filled ever later,
// so the index stands for the date), which the first page is ordered by.
void writePlainIndex(const QString& file, const BenchCorpus& corpus, int entries)
{
    QFile::remove(file);
    sqlite3* db = nullptr;
    checkListSQL(db, sqlite3_open(file.toUtf8().constData(), &db), "open plain index");
    checkListSQL(db,
        sqlite3_exec(db,
            "CREATE VIRTUAL TABLE texts USING fts4(text, date, notindexed=date, tokenize=unicode61); BEGIN", nullptr,
            nullptr, nullptr),
        "create plain index");
    sqlite3_stmt* insert = nullptr;
    checkListSQL(db,
        sqlite3_prepare_v2(db, "INSERT INTO texts (docid, text, date) VALUES (?1, ?2, ?1)", -1, &insert, nullptr),
        "prepare plain index");
    for (int index = 1; index <= entries; ++index) {
        const QByteArray text = entryText(corpus, index);
        sqlite3_bind_int(insert, 1, index);
        sqlite3_bind_text(insert, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        checkListSQL(db, sqlite3_step(insert), "fill plain index");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    checkListSQL(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit plain index");
    sqlite3_close(db);
}

QString firstScreenSQL(const entrylistbench::ListBenchSchema& s)
{
    return QStringLiteral(
        "SELECT e.%1 FROM %2 e JOIN %3 j ON e.%4 = j.Z_PK WHERE j.%5 = 0%6 ORDER BY e.%7 DESC LIMIT 50")
        .arg(s.text, s.entryTable, s.journalTable, s.journal, s.hidden,
            s.entryRestriction.isEmpty() ? QString() : QStringLiteral(" AND ") + s.entryRestriction)
        .arg(s.normalizedDate);
}

BenchHome makeHome(const QString& cacheDirectory, const QString& program, int entries)
{
    // A new folder whenever what a home holds changes (here the plain
    // index's dates and the search index's entry dates), so that no older
    // home is measured.
    const benchcache::CachedStoreFile cache = benchcache::cachedStoreFile(
        cacheDirectory, QStringLiteral("program-window-bench-cache-2/%1").arg(entries), QStringLiteral("home"));
    BenchHome made;
    made.entries = entries;
    made.home = cache.file;
    made.plainIndex = QFileInfo(cache.file).dir().filePath(QStringLiteral("plain-index.sqlite"));
    const QMap<QString, QString> environment { { QStringLiteral("QUILLMARK_HOME"), made.home } };
    if (!cache.cached) {
        std::fprintf(stderr, "making a home of %d entries in %s\n", entries, qPrintable(made.home));
        if (!QDir().mkpath(made.home) || !testsupport::presetHelperOfferAnswered(made.home))
            benchStoreFailure(QStringLiteral("cannot prepare %1").arg(made.home));
        // The program makes its store, as at a user's first launch.
        {
            QMap<QString, QString> once = environment;
            once.insert(QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"), QStringLiteral("1"));
            BenchProgram first(program, {}, once);
            if (!first.finishes(120000))
                benchStoreFailure(
                    QStringLiteral("the first launch failed: %1").arg(QString::fromUtf8(first.messages())));
        }
    }
    made.store = storeIn(made.home);
    if (made.store.isEmpty())
        benchStoreFailure(QStringLiteral("the program made no store in %1").arg(made.home));
    entrylistbench::ListBenchSchema schema;
    {
        platform::PersistentStoreCoordinator coordinator(QMQuillmarkModel());
        auto opened = coordinator.addPersistentStore(platform::SQLiteStoreType, made.store);
        if (!opened)
            benchStoreFailure(opened.error().description());
        schema = entrylistbench::listBenchSchemaOf(**opened);
        if (!coordinator.removePersistentStore(*opened).ok())
            benchStoreFailure(QStringLiteral("cannot close the program's store"));
    }
    made.firstScreenSQL = firstScreenSQL(schema);
    if (cache.cached)
        return made;

    const BenchCorpus corpus = makeBenchCorpus(BenchCorpusKind::Prose, entries, BenchEntryLength::Journal);
    entrylistbench::fillListEntries(made.store, schema, firstJournal(made.store, schema), entries,
        [&corpus](int index) { return entryText(corpus, index); });
    // The program's own index rebuild on the file its first launch made,
    // as a rebuild leaves it, so that its next start finds every entry
    // indexed.
    const QString index = searchIndexIn(made.home);
    if (index.isEmpty())
        benchStoreFailure(QStringLiteral("the first launch made no search index in %1").arg(made.home));
    {
        platform::PersistentStoreCoordinator coordinator(QMQuillmarkModel());
        if (!coordinator.addPersistentStore(platform::SQLiteStoreType, made.store))
            benchStoreFailure(QStringLiteral("cannot open the filled store"));
        std::unique_ptr<QMSearchMaintainer> maintainer
            = QMSearchMaintainer::createSearchMaintainerWithCoordinator(coordinator, index);
        if (!maintainer)
            benchStoreFailure(QStringLiteral("no search maintainer for %1").arg(index));
        maintainer->rebuildSearchIndexWithProgressBlock();
        maintainer->waitUntilIdle();
    }
    if (indexedEntries(made.home) < entries)
        benchStoreFailure(QStringLiteral("the rebuilt index has %1 entries").arg(indexedEntries(made.home)));
    writePlainIndex(made.plainIndex, corpus, entries);
    benchcache::markCachedStoreReady(cache);
    return made;
}

} // namespace

const BenchHome& benchHome(const QString& cacheDirectory, const QString& program, int entries)
{
    static std::map<int, BenchHome> homes;
    auto found = homes.find(entries);
    if (found == homes.end())
        found = homes.emplace(entries, makeHome(cacheDirectory, program, entries)).first;
    return found->second;
}

} // namespace programwindowbench
