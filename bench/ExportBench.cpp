// A JSON ZIP export of 10,000 entries (two of 100 tags each, one photo in
// ten, each photo its own file)
// against the same run's baseline: nlohmann/json writing the same entry
// objects as one document, the document and the media files written to a
// folder. Both read from one store made once per run in a scratch folder.
//
//   build/bin/export_bench --benchmark_filter=...

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStoreStack.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Export/QMJSONExporter.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "platform/foundation/Archives/QMVariantJSON.h"
#include "core/entities/Tags/QMTag.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>
#include <cstdlib>

namespace {

// Compares the exporter's ZIP output with plain JSON dumping and file copying over the same
// entries. benchStore builds the data on first use and keeps three views of it: object IDs for the
// exporter, ready-made JSON objects for the baseline and the URLs of the stored photo files. That
// setup runs before the first timed loop, so neither benchmark's loop pays for it. The two results
// appear as separate rows, with no ratio computed.
constexpr int kExportEntries = 10000;
constexpr int kPhotoEvery = 10;
constexpr int kPhotoBytes = 16 * 1024;
constexpr int kTagCount = 100;
constexpr int kJournalCount = 10;
// 10,000 entries make 50 saves. The entry count must stay a multiple of this, or the last entries
// are never saved.
constexpr int kSaveEvery = 200;

struct ExportBenchStore {
    QTemporaryDir scratch;
    std::unique_ptr<QMSharedTestStoreStack> shared;
    QList<platform::ManagedObjectID> ids;
    // Converted during setup, so the baseline times only the dumping and writing, whereas the
    // exporter starts from IDs and has to read the entries itself.
    std::vector<nlohmann::json> entries; // the baseline's objects
    QList<QUrl> media;
};

// The store is made by the first call and never deleted, so the references handed out stay valid
// until the program ends.
ExportBenchStore& benchStore()
{
    static ExportBenchStore* store = [] {
        auto* made = new ExportBenchStore;
        // Set before the preferences and the store stack are created, so that whatever in them
        // reads the variable finds the scratch folder.
        qputenv("QUILLMARK_HOME", made->scratch.filePath(QStringLiteral("home")).toUtf8());
        if (QMResult<std::shared_ptr<QMPrefs>> prefs = QMPrefs::createForTesting())
            QMPrefs::setSharedPrefs(*prefs);
        made->shared = std::make_unique<QMSharedTestStoreStack>();
        platform::ManagedObjectContext& context = made->shared->stack->store.mainContext();
        // Journals of 1,000 entries: the store's per-change check of a
        // to-many relationship grows with its size.
        QList<QMJournal*> journals;
        for (int journal = 0; journal < kJournalCount; ++journal)
            journals.append(QMJournal::journalWithName(QStringLiteral("Journal %1").arg(journal), context));
        QList<QMTag*> tags;
        for (int tag = 0; tag < kTagCount; ++tag)
            tags.append(QMTag::tagWithName(QStringLiteral("tag %1").arg(tag), context));
        const QDateTime start(QDate(2015, 1, 1), QTime(8, 0), QTimeZone::utc());
        for (int index = 0; index < kExportEntries; ++index) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
            entry->setJournal(journals.at(index % kJournalCount));
            entry->setCreationDate(start.addSecs(qint64(index) * 3600));
            entry->setMarkdownText(QStringLiteral("Entry %1: a day of writing, walking and reading, with a few "
                                                  "lines about the weather and the people met on the way.")
                                       .arg(index));
            // The first tag changes with every entry, the second every 100 entries: entry 205 gets
            // tags 5 and 2. Over 10,000 entries each ordered pair occurs once, including the 100
            // entries, such as 0, 101 and 202, where both are the same tag.
            entry->setTags({ tags.at(index % kTagCount), tags.at((index / kTagCount) % kTagCount) });
            if (index % kPhotoEvery == 0) {
                QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
                photo->setType(QStringLiteral("jpeg"));
                photo->setEntry(entry);
                // The fill byte repeats, for example in entries 0 and 2510, so the appended index
                // is what keeps every photo's content different. Photo 2510 is 16,384 + 4 bytes
                // long.
                QByteArray bytes(kPhotoBytes, char(index % 251));
                bytes.append(QByteArray::number(index));
                if (!photo->importDataBytes(bytes).ok()) {
                    std::fprintf(stderr, "export_bench: photo data not stored\n");
                    std::exit(1);
                }
                // Taken only after the import has succeeded, since the baseline copies the file
                // behind this URL.
                made->media.append(photo->dataURL());
            }
            // Saved in batches: the store's change bookkeeping grows with
            // what is unsaved.
            if (index % kSaveEvery == kSaveEvery - 1 && !context.save().ok()) {
                std::fprintf(stderr, "export_bench: store not saved\n");
                std::exit(1);
            }
        }
        platform::FetchRequest request;
        request.entityName = QStringLiteral("Entry");
        // Creation dates are an hour apart in index order, so this gives both lists below the
        // order in which the entries were made.
        request.sortDescriptors = { { QStringLiteral("creationDate"), true } };
        const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
        if (!fetched) {
            std::fprintf(stderr, "export_bench: entries not fetched\n");
            std::exit(1);
        }
        for (platform::ManagedObject* object : fetched->objects) {
            // The unchecked cast relies on the request naming the Entry entity.
            auto* entry = static_cast<QMEntry*>(object);
            // The qualified call picks the base class's objectID, whatever QMEntry itself declares
            // under that name.
            made->ids.append(entry->platform::ManagedObject::objectID());
            made->entries.push_back(*qm_JSONFromVariant(entry->dictionaryForJSONExport()));
        }
        return made;
    }();
    return *store;
}

void BM_ExportZip(benchmark::State& state)
{
    ExportBenchStore& store = benchStore();
    // Every pass exports to this one path, so the size reported after the loop is that of the last
    // archive, in millions of bytes.
    const QString zip = store.scratch.filePath(QStringLiteral("export.zip"));
    for (auto _ : state) {
        if (!QMExportEntriesToZipFile(store.ids, zip).ok())
            state.SkipWithError("export failed");
    }
    state.counters["entries"] = kExportEntries;
    state.counters["archive_MB"] = double(QFileInfo(zip).size()) / 1e6;
}
BENCHMARK(BM_ExportZip)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BaselineNlohmannAndWrite(benchmark::State& state)
{
    ExportBenchStore& store = benchStore();
    const QString folder = store.scratch.filePath(QStringLiteral("baseline"));
    for (auto _ : state) {
        // QFile::copy does not overwrite, so with the previous pass's photos still there the
        // copies would fail and later passes would do less work. The removal is part of the
        // measured time.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder + QStringLiteral("/photos"));
        // The wrapper is written by hand around the dumped objects, and the whole document is held
        // in memory before anything reaches the disk.
        std::string document = "{\n\"metadata\" : {\"version\" : \"1.0\"},\n\"entries\" : [\n";
        for (size_t index = 0; index < store.entries.size(); ++index) {
            // The separator goes before every entry but the first, which avoids a trailing comma
            // and keeps an empty list valid.
            if (index)
                document += ",\n";
            document += store.entries[index].dump(2);
        }
        document += "\n]}";
        QFile file(folder + QStringLiteral("/Journal.json"));
        if (!file.open(QIODevice::WriteOnly) || file.write(document.data(), qint64(document.size())) < 0)
            state.SkipWithError("document not written");
        // Flushes what QFile still buffers, so the document's write falls within the pass.
        file.close();
        // Copies the 1,000 photo files under their stored names into a single folder, so those
        // names have to be distinct.
        for (const QUrl& url : store.media)
            QFile::copy(url.toLocalFile(), folder + QStringLiteral("/photos/") + url.fileName());
    }
    state.counters["entries"] = kExportEntries;
}
BENCHMARK(BM_BaselineNlohmannAndWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The store is built lazily inside RunSpecifiedBenchmarks, so a filter that matches neither
// benchmark builds none.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
