// The timeline over the generated 100,000-entry store (EntryListBenchStore.h),
// on the offscreen platform, in two pairs measured in the same run:
// - scrolling one page: the timeline list (its model over the filter and its
//   cells, which read each new entry's excerpt and metadata) moved down by
//   its height and painted, against a QListView over a QStandardItemModel of
//   the same excerpts doing the same;
// - a batch of 1,000 changes (900 text edits, 100 date moves) applied to the
//   timeline's rows as row moves and data changes, against a reset of the
//   same model; both under the same list, laid out and painted afterwards;
// - the save of such a batch and the results controller's processing, up to
//   the moment the timeline is handed the change list, against applying the
//   same change list to a QStandardItemModel of as many rows.
// Prints the means and ratios.

#include "BenchMain.h"
#include "EntryListBenchStore.h"

#include "Quillmark/Timeline/QMXTimelineItemDelegate.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"

#include "QMXKit/Controls/InteractionTableView.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/entities/Preview/QMEntryPreviewCache.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/Store/QMQuillmarkModel.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScrollBar>
#include <QStandardItemModel>

#include <cstdio>
#include <memory>

using namespace entrylistbench;

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 900;
constexpr int kBatch = 1000;

using Mean = BenchMean;
Mean timelineScroll, standardScroll, timelineBatch, timelineReset, saveProcessing, plainApply;

// The store opened once, with the timeline of all its entries.
struct Timeline {
    std::unique_ptr<platform::PersistentStoreCoordinator> coordinator;
    std::unique_ptr<QMManagedObjectContext> context;
    std::shared_ptr<QMFilteredEntriesResultsController> filter;
    QMEntryPreviewCache previews;
    std::unique_ptr<QMXTimelineModel> model;
    std::unique_ptr<InteractionTableView> list;
    QMXTimelineItemDelegate* delegate = nullptr;
    QList<QMEntry*> entries;
    platform::ObserverToken changes;
    // The time the last batch took to reach the rows.
    double lastBatchMilliseconds = 0;
    // The time the change lists of the last save spent in the handler
    // below, and how many lists it got.
    double lastHandlerMilliseconds = 0;
    int lastChangeLists = 0;
    // The change lists of the last save, in the order handed over.
    QList<QList<QMFetchedResultsChange>> lastChanges;
};

Timeline& timeline()
{
    static Timeline* shared = [] {
        auto* t = new Timeline;
        const ListBenchStore& store = listBenchStore(QStringLiteral(QM_BENCH_CACHE_DIR));
        t->coordinator = std::make_unique<platform::PersistentStoreCoordinator>(QMQuillmarkModel());
        if (!t->coordinator->addPersistentStore(platform::SQLiteStoreType, store.file))
            benchStoreFailure(QStringLiteral("cannot open the store"));
        t->context = std::make_unique<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::MainQueue);
        t->context->setPersistentStoreCoordinator(t->coordinator.get());
        t->filter = QMFilteredEntriesResultsController::create(t->context.get());
        QCoreApplication::processEvents();
        for (const QMFetchedResultsItem& item : t->filter->resultsWithSections(false)) {
            if (auto* entry = dynamic_cast<QMEntry*>(item.object()))
                t->entries.append(entry);
        }
        t->model = std::make_unique<QMXTimelineModel>(t->filter);
        t->list = std::make_unique<InteractionTableView>();
        t->delegate = new QMXTimelineItemDelegate(&t->previews, t->list.get());
        t->list->setItemDelegate(t->delegate);
        t->list->setModel(t->model.get());
        t->list->resize(kWidth, kHeight);
        t->list->show();
        t->list->doItemsLayout();
        t->changes
            = platform::NotificationCenter::defaultCenter().addObserver(QMFilteredEntriesAppliedChangesNotification,
                t->filter.get(), {}, [t](const platform::Notification& notification) {
                    QElapsedTimer clock;
                    clock.start();
                    t->lastChanges.append(notification.userInfo.value(QMFilteredEntriesAppliedChangesInfoKey)
                                              .value<QList<QMFetchedResultsChange>>());
                    t->model->applyChanges(t->lastChanges.last());
                    t->list->doItemsLayout();
                    benchmark::DoNotOptimize(t->list->viewport()->grab().cacheKey());
                    // A save may tell its changes in more than one cycle.
                    t->lastBatchMilliseconds += double(clock.nsecsElapsed()) / 1e6;
                    t->lastHandlerMilliseconds += double(clock.nsecsElapsed()) / 1e6;
                    ++t->lastChangeLists;
                });
        return t;
    }();
    return *shared;
}

void scrollOnePage(QListView& list)
{
    QScrollBar* bar = list.verticalScrollBar();
    const int next = bar->value() + list.viewport()->height();
    bar->setValue(next > bar->maximum() ? 0 : next);
    // Painted as the screen would get it (offscreen windows paint only when
    // asked for a picture).
    const QPixmap picture = list.viewport()->grab();
    benchmark::DoNotOptimize(picture.cacheKey());
}

void BM_TimelineScrollPage(benchmark::State& state)
{
    Timeline& t = timeline();
    t.list->verticalScrollBar()->setValue(0);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        scrollOnePage(*t.list);
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        timelineScroll.add(elapsed);
        state.SetIterationTime(elapsed / 1000);
    }
}
BENCHMARK(BM_TimelineScrollPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

void BM_StandardItemListScrollPage(benchmark::State& state)
{
    Timeline& t = timeline();
    QStandardItemModel model;
    for (QMEntry* entry : std::as_const(t.entries)) {
        auto* item = new QStandardItem(entry->markdownText());
        item->setSizeHint(QSize(kWidth, QMXTimelineModel::entryRowHeight));
        model.appendRow(item);
    }
    QListView list;
    list.setModel(&model);
    list.setWordWrap(true);
    list.resize(kWidth, kHeight);
    list.show();
    list.doItemsLayout();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        scrollOnePage(list);
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        standardScroll.add(elapsed);
        state.SetIterationTime(elapsed / 1000);
    }
}
BENCHMARK(BM_StandardItemListScrollPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

// 900 text edits and 100 date moves, spread over the whole list and
// different in each round.
void editBatch(Timeline& t, int round)
{
    const int step = int(t.entries.size() / kBatch);
    for (int i = 0; i < kBatch; ++i) {
        QMEntry* entry = t.entries.at(i * step + round % step);
        if (i % 10 == 0)
            entry->setCreationDate(entry->creationDate().addSecs(60));
        else
            entry->setMarkdownText(QStringLiteral("Edited %1 in round %2").arg(i).arg(round));
    }
}

// Saves the batch and lets its changes reach the timeline; answers the
// milliseconds the save and the results controllers took, the timeline's
// own handling left out.
double saveBatch(Timeline& t)
{
    t.lastBatchMilliseconds = 0;
    t.lastHandlerMilliseconds = 0;
    t.lastChangeLists = 0;
    t.lastChanges.clear();
    QElapsedTimer clock;
    clock.start();
    if (const QMStatus saved = t.context->save(); !saved.ok())
        benchStoreFailure(saved.error().description());
    QCoreApplication::processEvents();
    const double total = double(clock.nsecsElapsed()) / 1e6;
    if (t.lastChanges.isEmpty())
        benchStoreFailure(QStringLiteral("a saved batch reached the timeline with no changes"));
    return total - t.lastHandlerMilliseconds;
}

int changeRound = 0;

void BM_TimelineChangeBatch(benchmark::State& state)
{
    Timeline& t = timeline();
    for (auto _ : state) {
        editBatch(t, ++changeRound);
        saveBatch(t);
        timelineBatch.add(t.lastBatchMilliseconds);
        state.SetIterationTime(t.lastBatchMilliseconds / 1000);
    }
}
BENCHMARK(BM_TimelineChangeBatch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_TimelineSaveAndProcessing(benchmark::State& state)
{
    Timeline& t = timeline();
    for (auto _ : state) {
        editBatch(t, ++changeRound);
        const double processing = saveBatch(t);
        saveProcessing.add(processing);
        state.SetIterationTime(processing / 1000);
        state.counters["change_lists"] = t.lastChangeLists;
    }
}
BENCHMARK(BM_TimelineSaveAndProcessing)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The last save's change lists, applied one change after another to plain
// rows: what any model does with them at the least.
void BM_StandardItemModelApplyChanges(benchmark::State& state)
{
    Timeline& t = timeline();
    const QList<QList<QMFetchedResultsChange>> lists = t.lastChanges;
    qsizetype changeCount = 0;
    for (const QList<QMFetchedResultsChange>& changes : lists)
        changeCount += changes.size();
    const int rows = t.model->rowCount();
    const auto flattened = [](const std::optional<QMResultPosition>& position) {
        return position ? int(position->flattenedIndex()) : -1;
    };
    for (auto _ : state) {
        state.PauseTiming();
        QStandardItemModel model(rows, 1);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        for (const QList<QMFetchedResultsChange>& changes : lists) {
            for (const QMFetchedResultsChange& change : changes) {
                const int from = flattened(change.fromPosition);
                const int to = flattened(change.toPosition);
                switch (change.type) {
                case QMFetchedResultsChangeInsert:
                    model.insertRow(to);
                    break;
                case QMFetchedResultsChangeDelete:
                    model.removeRow(from);
                    break;
                case QMFetchedResultsChangeMove:
                    // A list move: `to` counts the rows without the moved one.
                    model.insertRow(to, model.takeRow(from));
                    break;
                case QMFetchedResultsChangeUpdate:
                    model.setData(model.index(from, 0), QStringLiteral("updated"));
                    break;
                }
            }
        }
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        plainApply.add(elapsed);
        state.SetIterationTime(elapsed / 1000);
    }
    state.counters["changes"] = double(changeCount);
}
BENCHMARK(BM_StandardItemModelApplyChanges)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_TimelineModelReset(benchmark::State& state)
{
    Timeline& t = timeline();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        t.model->reload();
        t.list->doItemsLayout();
        benchmark::DoNotOptimize(t.list->viewport()->grab().cacheKey());
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        timelineReset.add(elapsed);
        state.SetIterationTime(elapsed / 1000);
    }
}
BENCHMARK(BM_TimelineModelReset)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QUILLMARK_HOME", QByteArrayLiteral(QM_BENCH_CACHE_DIR "/entry-list-bench-cache/home"));
    return qmRunBenchmarks<QApplication>(argc, argv, [] {
        if (timelineScroll.runs && standardScroll.runs)
            std::printf("one page of %d entries: timeline %.2f ms, QStandardItemModel list %.2f ms, ratio %.1f\n",
                kListEntries, timelineScroll.value(), standardScroll.value(),
                timelineScroll.value() / standardScroll.value());
        if (timelineBatch.runs && timelineReset.runs)
            std::printf("%d changes: row changes %.2f ms, reset %.2f ms, ratio %.2f\n", kBatch, timelineBatch.value(),
                timelineReset.value(), timelineBatch.value() / timelineReset.value());
        if (saveProcessing.runs && plainApply.runs)
            std::printf("%d changes saved and processed %.1f ms, the same change list on a QStandardItemModel %.2f ms, "
                        "ratio %.1f\n",
                kBatch, saveProcessing.value(), plainApply.value(), saveProcessing.value() / plainApply.value());
    });
}
