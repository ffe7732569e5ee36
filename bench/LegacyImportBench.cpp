// Importing a generated legacy journal package of 1,000 entries (one
// property list each, read, made into entries and saved in batches) against
// the same run's plain-text import of the same entries (one file parsed
// into a child context, then saved). The ratio is printed after the runs.
//
//   build/bin/legacy_import_bench   (QM_LEGACY_IMPORT_BENCH_ENTRIES changes the count)

#include "core/services/DataModel/QMDataModel.h"
#include "core/services/Import/JournalImporter.h"
#include "core/services/Import/TXTJournalImporter.h"
#include "core/services/Legacy/QMJournalPackageImporter.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/foundation/Archives/PropertyList.h"

#include "BenchSeconds.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// Read once during static initialization, before main. A variable that is set but isn't a number
// gives 0, not the default of 1000.
const int kEntries = qEnvironmentVariableIsSet("QM_LEGACY_IMPORT_BENCH_ENTRIES")
    ? qEnvironmentVariableIntValue("QM_LEGACY_IMPORT_BENCH_ENTRIES")
    : 1000;

// Ends the whole process and is meant for set-up, where no benchmark could go on. Faults inside a
// timed run go through SkipWithError instead.
[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "legacy_import_bench: %s\n", what);
    std::exit(1);
}

struct LegacyBenchStore {
    QTemporaryDir scratch;
    std::shared_ptr<QMDataModel> model;
    QString packagePath;
    QString textFile;
};

// Both inputs take their bodies from here, so the two importers get identical text. The body
// contains a blank line of its own, so a blank line alone doesn't mark the end of an entry in the
// text file.
QString entryText(int index)
{
    return QStringLiteral("Entry %1: a day of writing, walking and reading.\nA second line.\n\nThe end.").arg(index);
}

LegacyBenchStore& benchStore()
{
    // Built by the first benchmark that asks and shared by the later one. The object is never
    // deleted, so its destructor doesn't run during program exit.
    static LegacyBenchStore* store = [] {
        auto* made = new LegacyBenchStore;
        // Has to come before the preferences and the model are created, so that anything they look
        // up under QUILLMARK_HOME lands in the scratch directory.
        qputenv("QUILLMARK_HOME", made->scratch.filePath(QStringLiteral("home")).toUtf8());
        if (QMResult<std::shared_ptr<QMPrefs>> prefs = QMPrefs::createForTesting())
            QMPrefs::setSharedPrefs(*prefs);
        made->model = std::make_shared<QMDataModel>();
        if (!made->model->prepareStoreAtURL(
                QUrl::fromLocalFile(made->scratch.filePath(QStringLiteral("Quillmark.sqlite")))))
            fail("store not opened");
        // Shared only after its store has opened; on failure the process has already exited.
        QMDataModel::setSharedDataModel(made->model);

        // The same entries both ways: date, star on every seventh, text.
        made->packagePath = made->scratch.filePath(QStringLiteral("Bench.quillmark"));
        QDir().mkpath(made->packagePath + QStringLiteral("/entries"));
        QDir().mkpath(made->packagePath + QStringLiteral("/photos"));
        QString text;
        // This is local time. The property list gets the moment converted to UTC, the text file
        // the local clock time without a zone. Entries are an hour apart, so index 24 falls on 2
        // January 2015 at 08:00, barring a clock change.
        const QDateTime start(QDate(2015, 1, 1), QTime(8, 0));
        for (int index = 0; index < kEntries; ++index) {
            const QDateTime date = start.addSecs(qint64(index) * 3600);
            // The index plus one as 32 upper-case hex digits, padded with zeros: index 9 gives 31
            // zeros and an A. It serves as both the UUID and the file name, so it must be unique
            // per entry.
            const QString id = QStringLiteral("%1").arg(index + 1, 32, 16, QLatin1Char('0')).toUpper();
            const QVariantMap plist { { QStringLiteral("UUID"), id },
                { QStringLiteral("Entry Text"), entryText(index) }, { QStringLiteral("Creation Date"), date.toUTC() },
                { QStringLiteral("Starred"), index % 7 == 0 } };
            if (!platform::PropertyList::writeFile(made->packagePath + QStringLiteral("/entries/%1.qmentry").arg(id),
                    plist, platform::PropertyListFormat::XML))
                fail("entry file not written");
            if (index > 0)
                text += QStringLiteral("\n\n");
            text += QStringLiteral("\tDate:\t") + date.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + u'\n';
            // Indexes 0, 7, 14 and so on, 143 of the default 1000. An unstarred entry simply lacks
            // this line, while its property list says false explicitly.
            if (index % 7 == 0)
                text += QStringLiteral("\tStarred\n");
            text += u'\n' + entryText(index);
        }
        made->textFile = made->scratch.filePath(QStringLiteral("Bench.txt"));
        // Local to the lambda, so it is closed and flushed when the lambda returns, before a
        // benchmark can open the path.
        QFile file(made->textFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
            fail("text file not written");
        return made;
    }();
    return *store;
}

// Turns the importer's three possible endings into one number to wait on: 0 still running, 1
// finished, 2 failed, 3 cancelled. It is atomic so that a callback may arrive on another thread
// than the one polling it.
class WaitingDelegate : public JournalImporterDelegate {
public:
    void importerDidFinish(JournalImporter&) override { done = 1; }
    void importerDidFailWithError(JournalImporter&, const QMError&) override { done = 2; }
    void importWasCancelled(JournalImporter&) override { done = 3; }
    std::atomic<int> done = 0;
};

void BM_LegacyPackageImport(benchmark::State& state)
{
    LegacyBenchStore& store = benchStore();
    // The name given here is the key under which main looks up the seconds. Store set-up happens
    // before this call and isn't part of the timed body.
    benchTimedSeconds(state, "legacy_import", kEntries, [&](benchmark::State& s) {
        QMResult<std::shared_ptr<QMJournalPackageFile>> package
            = QMJournalPackageFile::open(QUrl::fromLocalFile(store.packagePath), false);
        std::unique_ptr<QMJournalPackageImporter> importer
            = QMJournalPackageImporter::withJournalName(QStringLiteral("Legacy"));
        if (!package || !importer) {
            s.SkipWithError("package or importer missing");
            return;
        }
        std::optional<QMError> error;
        importer->importJournalPackage(*package, &error);
        // The count is checked as well as the error, so an import that quietly dropped entries
        // isn't accepted as a fast one.
        if (error || importer->importedEntriesCount() != quint64(kEntries))
            s.SkipWithError("legacy import failed");
    });
}

void BM_TextImportOfTheSameEntries(benchmark::State& state)
{
    LegacyBenchStore& store = benchStore();
    benchTimedSeconds(state, "text_import_baseline", kEntries, [&](benchmark::State& s) {
        auto importer = std::make_shared<TXTJournalImporter>();
        importer->setFileURL(QUrl::fromLocalFile(store.textFile));
        // The parsed count is compared before the import begins, so a misread file fails here and
        // not as a suspiciously quick import.
        if (!importer->parseFiles() || importer->numberOfEntries() != kEntries) {
            s.SkipWithError("parse failed");
            return;
        }
        auto delegate = std::make_shared<WaitingDelegate>();
        importer->beginImportWithDelegate(delegate);
        // The import reports back through the delegate, so the main queue is run here until it
        // does. A ten-minute timeout fails on the first condition, an error or a cancellation (2
        // or 3) on the second.
        if (!platform::runMainQueueUntil([&] { return delegate->done != 0; }, std::chrono::minutes(10))
            || delegate->done != 1)
            s.SkipWithError("text import failed");
    });
}

BENCHMARK(BM_LegacyPackageImport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TextImportOfTheSameEntries)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto& figures = benchSeconds();
    // A figure exists only if its benchmark ran, which a filter can prevent, and a zero baseline
    // can't be divided by. 1.2 s against 0.4 s would print a ratio of 3.00.
    if (figures.count("legacy_import") && figures.count("text_import_baseline")
        && figures.at("text_import_baseline") > 0)
        std::printf("legacy_import: %.3f s against %.3f s, ratio %.2f\n", figures.at("legacy_import"),
            figures.at("text_import_baseline"), figures.at("legacy_import") / figures.at("text_import_baseline"));
    return 0;
}
