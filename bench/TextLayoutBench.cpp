// The text layout at the editor's size limit (409,600 UTF-16 units: 2,000
// lines, 200 attachment boxes, a bold run every line) against QTextDocument
// with the same text: loading (lay out everything) and one typed character
// (relayout of what it touched, then everything placed again).
//
//   QT_QPA_PLATFORM=offscreen build/bin/text_layout_bench

#include "BenchEditorText.h"

#include "platform/text/LayoutManager.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"
#include "platform/text/TextValues.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// Compares the platform's layout manager with QTextDocument on one generated text, for a full load
// and for a single inserted character. layoutBenchStorage() builds the attributed text; the
// QTextDocument side takes only its plain string, set in the same base font and width. The load
// benchmarks create a new layout in each iteration, while the keystroke ones keep one layout alive
// and undo every edit outside the timing.
constexpr int LineCount = 2000;
constexpr int AttachmentEvery = 10; // lines
constexpr double ContainerWidth = 624;

std::unique_ptr<platform::TextStorage> layoutBenchStorage()
{
    QString text;
    for (int n = 0; n < LineCount; ++n) {
        // 2,000 lines of 204 and 200 boxes of 2: 408,400 units.
        text += benchEditorLine(n, 203);
        if (n % AttachmentEvery == 0)
            text += QString(platform::AttachmentCharacter) + u'\n';
    }
    auto storage = std::make_unique<platform::TextStorage>(
        text, platform::TextAttributes { { platform::AttributeName::font, benchEditorFont(false) } });
    platform::TextAttachment box;
    box.bounds = QRectF(0, 0, 600, 200);
    storage->beginEditing();
    const QString& all = storage->string();
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all.at(i) == platform::AttachmentCharacter)
            storage->addAttribute(
                platform::AttributeName::attachment, QVariant::fromValue(box), platform::TextRange(i, 1));
        else if (i > 0 && all.at(i - 1) == u'\n')
            storage->addAttribute(platform::AttributeName::font, benchEditorFont(true), platform::TextRange(i, 4));
    }
    storage->endEditing();
    return storage;
}

// The caller owns the returned document; both callers put it in a unique_ptr.
QTextDocument* layoutBenchDocument(const QString& text)
{
    auto* document = new QTextDocument;
    // Font and width are set before the text, so the text is laid out with them from the start.
    document->setDefaultFont(platform::LayoutManager::layoutFont(benchEditorFont(false)));
    document->setTextWidth(ContainerWidth);
    document->setPlainText(text);
    return document;
}

void BM_LayoutLoad(benchmark::State& state)
{
    const auto storage = layoutBenchStorage();
    state.counters["units"] = double(storage->length());
    for (auto _ : state) {
        // A new manager in each iteration means no earlier layout can be reused.
        platform::LayoutManager manager;
        // The height is the largest a container takes, so the single container is not meant to
        // fill up.
        auto container
            = std::make_shared<platform::TextContainer>(QSizeF(ContainerWidth, platform::TextContainer::LargestSize));
        manager.addTextContainer(container);
        storage->addLayoutManager(&manager);
        manager.ensureLayoutForTextContainer(*container);
        benchmark::DoNotOptimize(manager.usedRectForTextContainer(*container));
        // The storage outlives this manager and was given its bare address, so it has to let go of
        // it before the iteration ends.
        storage->removeLayoutManager(&manager);
    }
}
BENCHMARK(BM_LayoutLoad)->Unit(benchmark::kMillisecond);

void BM_QTextDocumentLoad(benchmark::State& state)
{
    // The string is copied here, as the temporary storage is gone at the end of this statement.
    const QString text = layoutBenchStorage()->string();
    for (auto _ : state) {
        std::unique_ptr<QTextDocument> document(layoutBenchDocument(text));
        // The size of the whole document depends on all its blocks, so asking for it brings the
        // layout to its end.
        benchmark::DoNotOptimize(document->documentLayout()->documentSize());
    }
}
BENCHMARK(BM_QTextDocumentLoad)->Unit(benchmark::kMillisecond);

void BM_LayoutKeystroke(benchmark::State& state)
{
    const auto storage = layoutBenchStorage();
    platform::LayoutManager manager;
    auto container
        = std::make_shared<platform::TextContainer>(QSizeF(ContainerWidth, platform::TextContainer::LargestSize));
    manager.addTextContainer(container);
    storage->addLayoutManager(&manager);
    manager.ensureLayoutForTextContainer(*container);
    const qsizetype at = storage->length() / 2;
    // Taken after the first full layout, so the load does not count as keystroke work.
    const qint64 laidOutBefore = manager.paragraphLayoutCount();
    for (auto _ : state) {
        storage->replaceCharacters(platform::TextRange(at, 0), QStringLiteral("x"));
        manager.ensureLayoutForTextContainer(*container);
        state.PauseTiming();
        // Taking the character back, and laying that out, keeps every timed insertion at the same
        // place in a text of the same length.
        storage->deleteCharacters(platform::TextRange(at, 1));
        manager.ensureLayoutForTextContainer(*container);
        state.ResumeTiming();
    }
    // An iteration makes two edits, the insertion and the untimed deletion, and both are in the
    // count. 200 paragraphs over 100 iterations give 1.
    state.counters["paragraphs/keystroke"]
        = double(manager.paragraphLayoutCount() - laidOutBefore) / double(2 * state.iterations());
}
BENCHMARK(BM_LayoutKeystroke)->Unit(benchmark::kMicrosecond);

void BM_QTextDocumentKeystroke(benchmark::State& state)
{
    const QString text = layoutBenchStorage()->string();
    std::unique_ptr<QTextDocument> document(layoutBenchDocument(text));
    benchQTextDocumentKeystrokes(state, *document, int(text.size() / 2));
}
BENCHMARK(BM_QTextDocumentKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The final 0 keeps a value the user has set. It has to come before the application object,
    // which picks its platform plugin when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
