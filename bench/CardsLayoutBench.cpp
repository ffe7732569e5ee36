// 200 entry cards laid out in flowing columns, against the same texts laid
// out in QTextDocument, measured in the same run on the offscreen platform:
// - the cards: the first 200 entries of the generated 100,000-entry store
//   (EntryListBenchStore.h) in a collection view 1,000 points wide under the
//   flowing-columns layout, every card measured on the shared off-screen
//   card with a fresh text cache (so each text is built again), the layout's
//   full height computed and the visible cards painted;
// - the same cards again with their texts already in the list's cache;
// - the documents: one QTextDocument per text, given the markdown, laid
//   out at the column width and its height read, and the first screenful
//   painted.
// Prints the means and the ratios.

#include "BenchMain.h"
#include "EntryListBenchStore.h"

#include "Quillmark/MultipleEntries/QMXMultiEntryHeightGenerator.h"
#include "Quillmark/MultipleEntries/QMXMultipleEntryViewItem.h"

#include "QMXKit/CollectionView/QMXCollectionView.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/FlowingColumns/QMFlowingColumnsLayout.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/entities/Preview/QMEditorTextCache.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/Store/QMQuillmarkModel.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QTextDocument>

#include <cstdio>
#include <memory>

using namespace entrylistbench;

namespace {

constexpr int kCards = 200;
constexpr int kWidth = 1000;
constexpr int kHeight = 900;

BenchMean cardsLayout, cardsWarm, documentsLayout;

struct Cards : QMXCollectionViewDataSource, QMXCollectionViewDelegate, QMFlowingColumnsLayoutDelegate {
    std::unique_ptr<platform::PersistentStoreCoordinator> coordinator;
    std::unique_ptr<QMManagedObjectContext> context;
    std::shared_ptr<QMFilteredEntriesResultsController> filter;
    QList<QMEntry*> entries;
    std::shared_ptr<QMEditorTextCache> cache;
    std::unique_ptr<QMXMultiEntryHeightGenerator> heights;
    std::unique_ptr<QMXCollectionView> view;
    QMFlowingColumnsLayout* layout = nullptr;

    std::optional<qint64> numberOfSections(QMXCollectionView*) override { return 1; }
    qint64 numberOfItemsInSection(QMXCollectionView*, qint64) override { return entries.size(); }
    QMXCollectionViewItem* itemForRepresentedObjectAtIndexPath(
        QMXCollectionView* collection, const QMIndexPath& indexPath) override
    {
        auto* card = static_cast<QMXMultipleEntryViewItem*>(
            collection->makeItem(QMXMultipleEntryViewItem::itemIdentifier(), indexPath));
        card->setTextCache(cache);
        card->setRepresentedObject(QVariant::fromValue(entries.at(indexPath.itemIndex())));
        return card;
    }
    double collectionViewItemHeight(QMCollectionViewLayoutHost*, const QMIndexPath& indexPath, double width) override
    {
        return heights->heightForEntry(entries.at(indexPath.itemIndex()), width);
    }
};

Cards& cards()
{
    static Cards* shared = [] {
        auto* c = new Cards;
        const ListBenchStore& store = listBenchStore(QStringLiteral(QM_BENCH_CACHE_DIR));
        c->coordinator = std::make_unique<platform::PersistentStoreCoordinator>(QMQuillmarkModel());
        if (!c->coordinator->addPersistentStore(platform::SQLiteStoreType, store.file))
            benchStoreFailure(QStringLiteral("cannot open the store"));
        c->context = std::make_unique<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::MainQueue);
        c->context->setPersistentStoreCoordinator(c->coordinator.get());
        c->filter = QMFilteredEntriesResultsController::create(c->context.get());
        QCoreApplication::processEvents();
        for (const QMFetchedResultsItem& item : c->filter->resultsWithSections(false)) {
            if (auto* entry = dynamic_cast<QMEntry*>(item.object()))
                c->entries.append(entry);
            if (c->entries.size() == kCards)
                break;
        }
        c->view = std::make_unique<QMXCollectionView>();
        c->cache = std::make_shared<QMEditorTextCache>(c->context.get());
        c->heights = std::make_unique<QMXMultiEntryHeightGenerator>(
            c->view.get(), c->cache, QMXMultipleEntryViewItem::itemIdentifier());
        c->view->registerItem(QMXMultipleEntryViewItem::itemIdentifier(), [] { return new QMXMultipleEntryViewItem; });
        auto layout = std::make_unique<QMFlowingColumnsLayout>();
        c->layout = layout.get();
        c->view->setCollectionViewLayout(std::move(layout));
        c->view->setDataSource(c);
        c->view->setDelegate(c);
        c->view->resize(kWidth, kHeight);
        c->view->show();
        return c;
    }();
    return *shared;
}

void BM_CardsInFlowingColumns(benchmark::State& state)
{
    Cards& c = cards();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        c.cache = std::make_shared<QMEditorTextCache>(c.context.get());
        c.heights = std::make_unique<QMXMultiEntryHeightGenerator>(
            c.view.get(), c.cache, QMXMultipleEntryViewItem::itemIdentifier());
        c.view->reloadData();
        // The full height: every card measured.
        c.layout->invalidateLayout();
        benchmark::DoNotOptimize(c.layout->collectionViewContentSize().height());
        c.view->layoutIfNeeded();
        benchmark::DoNotOptimize(c.view->viewport()->grab().cacheKey());
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        cardsLayout.add(elapsed);
        state.SetIterationTime(elapsed / 1000);
    }
    state.counters["cards"] = double(c.entries.size());
}
BENCHMARK(BM_CardsInFlowingColumns)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The same with the texts already in the list's cache (a relayout after a
// width change or a reload): measuring without building any text.
void BM_CardsWithBuiltTexts(benchmark::State& state)
{
    Cards& c = cards();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        c.view->reloadData();
        c.layout->invalidateLayout();
        benchmark::DoNotOptimize(c.layout->collectionViewContentSize().height());
        c.view->layoutIfNeeded();
        benchmark::DoNotOptimize(c.view->viewport()->grab().cacheKey());
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        cardsWarm.add(elapsed);
        state.SetIterationTime(elapsed / 1000);
    }
}
BENCHMARK(BM_CardsWithBuiltTexts)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_SameTextsInTextDocuments(benchmark::State& state)
{
    Cards& c = cards();
    QStringList texts;
    for (QMEntry* entry : std::as_const(c.entries))
        texts.append(entry->markdownText());
    const double columnWidth = c.layout->layoutAlgorithm().columnWidth();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        std::vector<std::unique_ptr<QTextDocument>> documents;
        double total = 0;
        for (const QString& text : std::as_const(texts)) {
            auto document = std::make_unique<QTextDocument>();
            document->setMarkdown(text);
            document->setTextWidth(columnWidth);
            total += document->size().height();
            documents.push_back(std::move(document));
        }
        QPixmap picture(kWidth, kHeight);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        double y = 0;
        for (const auto& document : documents) {
            if (y > kHeight)
                break;
            painter.save();
            painter.translate(16, y);
            document->drawContents(&painter);
            painter.restore();
            y += document->size().height() + 10;
        }
        painter.end();
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(picture.cacheKey());
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        documentsLayout.add(elapsed);
        state.SetIterationTime(elapsed / 1000);
    }
}
BENCHMARK(BM_SameTextsInTextDocuments)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QUILLMARK_HOME", QByteArrayLiteral(QM_BENCH_CACHE_DIR "/entry-list-bench-cache/home"));
    return qmRunBenchmarks<QApplication>(argc, argv, [] {
        if (cardsLayout.runs && documentsLayout.runs)
            std::printf("%d cards: flowing columns %.1f ms, QTextDocument %.1f ms, ratio %.1f\n", kCards,
                cardsLayout.value(), documentsLayout.value(), cardsLayout.value() / documentsLayout.value());
        if (cardsWarm.runs && documentsLayout.runs)
            std::printf("%d cards with their texts built: %.1f ms, ratio %.1f to QTextDocument\n", kCards,
                cardsWarm.value(), cardsWarm.value() / documentsLayout.value());
    });
}
