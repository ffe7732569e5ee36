// Live fetched results over the 100,000-entry store of the object-store
// benchmarks: the first fetch, and one change (a move, an insertion, a
// deletion, a save merged from another context) placed in the results.
//
//   build/bin/fetchedresults_bench [--benchmark_filter=Move]

#include "ObjectStoreBenchSupport.h"

#include "platform/objectstore/context/FetchedResultsController.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace platform;
using namespace objectstorebench;

namespace {

// Size of the scratch store and also the modulus for the dates the benchmarks write, so the
// indices given to entryDate stay between 0 and 100,000 however many iterations run.
constexpr int storeEntries = 100000;

// Aborts rather than returning, so a failed set-up or a broken check can't end up reported as a
// timing.
[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "fetched-results bench: %s\n", qPrintable(what));
    std::abort();
}

// Counts the object changes of each cycle.
class CountingDelegate : public FetchedResultsControllerDelegate {
public:
    // A running total that is not reset between iterations, so the counter reported from it grows
    // with the iteration count.
    qint64 changes = 0;
    void controllerWillChangeContent(FetchedResultsController&) override { }
    void controllerDidChangeSection(FetchedResultsController&, const std::shared_ptr<FetchedResultsSectionInfo>&,
        qint64, FetchedResultsChangeType) override
    {
    }
    void controllerDidChangeObject(FetchedResultsController&, ManagedObject*, const std::optional<FetchedIndexPath>&,
        FetchedResultsChangeType, const std::optional<FetchedIndexPath>&) override
    {
        ++changes;
    }
    void controllerDidChangeContent(FetchedResultsController&) override { }
};

// One scratch copy of the store, a main-queue context and its results
// (newest first, optionally in one section per journal).
struct LiveResults {
    explicit LiveResults(bool byJournal)
        : coordinator(benchModel())
        , context(ManagedObjectContextConcurrencyType::MainQueue)
    {
        if (!coordinator.addPersistentStore(SQLiteStoreType, scratchCopy(storeEntries, QStringLiteral("frc"))))
            fail(QStringLiteral("open store"));
        context.setPersistentStoreCoordinator(&coordinator);
        FetchRequest request;
        request.entityName = QStringLiteral("Entry");
        // The section key has to be the first sort key too, so that the entries of one journal lie
        // next to each other and form one section.
        if (byJournal)
            request.sortDescriptors.append({ QStringLiteral("journal.name"), true });
        request.sortDescriptors.append({ QStringLiteral("creationDate"), false });
        // Breaks ties between equal dates, which gives every entry one definite place in the
        // order.
        request.sortDescriptors.append({ QStringLiteral("uuid"), true });
        results = std::make_unique<FetchedResultsController>(
            request, &context, byJournal ? QStringLiteral("journal.name") : QString());
        results->setDelegate(&delegate);
    }

    // Kept apart from the constructor so that a caller can time the fetch without the store copy
    // and the set-up.
    void fetch()
    {
        if (!results->performFetch())
            fail(QStringLiteral("fetch"));
    }

    // The order of these four members matters: they are destroyed in reverse, so the results go
    // before the delegate and context they point to, and the context before its coordinator.
    PersistentStoreCoordinator coordinator;
    ManagedObjectContext context;
    CountingDelegate delegate;
    std::unique_ptr<FetchedResultsController> results;
};

void BM_FetchedResultsFetch(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto live = std::make_unique<LiveResults>(state.range(0) != 0);
        state.ResumeTiming();
        live->fetch();
        benchmark::DoNotOptimize(live->results->sections().size());
        state.PauseTiming();
        // Tears down the context and results while the clock is stopped; left to the end of the
        // scope, this would be timed.
        live.reset();
        state.ResumeTiming();
    }
}
// The count is fixed because the library would otherwise choose it from the timed part alone, and
// each iteration also pays for an untimed store copy.
BENCHMARK(BM_FetchedResultsFetch)->Arg(0)->Arg(1)->ArgName("byJournal")->Unit(benchmark::kMillisecond)->Iterations(3);

// One entry's date changes so that it moves far through the results.
void BM_FetchedResultsMoveOne(benchmark::State& state)
{
    LiveResults live(state.range(0) != 0);
    live.fetch();
    // A copy in the order of the first fetch, so the choice of entries doesn't depend on the moves
    // already made.
    const QList<ManagedObject*> listed = live.results->fetchedObjects();
    qint64 i = 0;
    for (auto _ : state) {
        // 7919 shares no factor with 100,000, so with that many entries listed each is picked once
        // before any repeats: positions 0, 7919, 15838, and 2947 at i = 13.
        ManagedObject* entry = listed.at((i * 7919) % listed.size());
        // The index runs from 100,000 down to 1: i = 0 gives 100,000, i = 1 gives 95,271 and i = 2
        // gives 90,542.
        entry->setValueForKey(QStringLiteral("creationDate"), entryDate(storeEntries - (i * 104729) % storeEntries));
        live.context.processPendingChanges();
        ++i;
    }
    // The one fetch is the call before the loop. A second would mean the loop had timed a refetch
    // instead of placing a change.
    if (live.results->statistics().fetches != 1)
        fail(QStringLiteral("a change fetched again"));
    state.counters["changes"] = double(live.delegate.changes);
}
BENCHMARK(BM_FetchedResultsMoveOne)->Arg(0)->Arg(1)->ArgName("byJournal")->Unit(benchmark::kMicrosecond);

void BM_FetchedResultsInsertAndDeleteOne(benchmark::State& state)
{
    LiveResults live(state.range(0) != 0);
    live.fetch();
    // Every inserted entry joins this one journal, so in the sectioned run they all land in the
    // same section. The list must not be empty here.
    ManagedObject* journal = live.results->fetchedObjects().first()->objectForKey(QStringLiteral("journal"));
    qint64 i = 0;
    for (auto _ : state) {
        ManagedObject* entry = live.context.insertNewObjectForEntityForName(QStringLiteral("Entry"));
        entry->setValueForKey(QStringLiteral("uuid"), QStringLiteral("bench-%1").arg(i));
        entry->setValueForKey(QStringLiteral("creationDate"), entryDate((i * 104729) % storeEntries));
        entry->setValueForKey(QStringLiteral("journal"), QVariant::fromValue(journal));
        // Processed before the deletion, so the results see an insertion and then a deletion as
        // two changes. Each iteration thus ends with as many entries as it began with.
        live.context.processPendingChanges();
        live.context.deleteObject(entry);
        live.context.processPendingChanges();
        ++i;
    }
    if (live.results->statistics().fetches != 1)
        fail(QStringLiteral("a change fetched again"));
    state.counters["changes"] = double(live.delegate.changes);
}
BENCHMARK(BM_FetchedResultsInsertAndDeleteOne)->Arg(0)->Arg(1)->ArgName("byJournal")->Unit(benchmark::kMicrosecond);

// Another context saves one changed entry; the save is merged.
void BM_FetchedResultsMergeOne(benchmark::State& state)
{
    LiveResults live(false);
    live.fetch();
    ManagedObjectContext other(ManagedObjectContextConcurrencyType::MainQueue);
    // Both contexts share one coordinator, so an object ID taken from one can be looked up in the
    // other.
    other.setPersistentStoreCoordinator(&live.coordinator);
    const QList<ManagedObject*> listed = live.results->fetchedObjects();
    qint64 i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Only the ID passes between the contexts; the change is made on the other context's own
        // object.
        const ManagedObjectID id = listed.at((i * 7919) % listed.size())->objectID();
        ManagedObject* entry = *other.existingObjectWithID(id);
        entry->setValueForKey(QStringLiteral("creationDate"), entryDate(storeEntries - (i * 104729) % storeEntries));
        // Saved before the merge, while the clock is stopped, so the new date is already in the
        // store and the save's cost isn't counted.
        if (!other.save())
            fail(QStringLiteral("save"));
        // The notification of the last save, as a merge receives it.
        QVariantMap saved { { NSUpdatedObjectsKey, QVariantList { QVariant::fromValue(id) } } };
        state.ResumeTiming();
        // The only timed step, with the live context as the single target.
        ManagedObjectContext::mergeChangesFromRemoteContextSave(saved, { &live.context });
        ++i;
    }
    state.counters["changes"] = double(live.delegate.changes);
}
BENCHMARK(BM_FetchedResultsMergeOne)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Stops on a mistyped flag before the store is built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    (void)cachedStore(storeEntries); // built (or found) before anything is timed
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
