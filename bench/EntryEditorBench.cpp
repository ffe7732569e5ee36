// The kit's entry editor on an entry at the editor's size limit (about
// 400,000 of the 409,600 UTF-16 units: 2,000 lines with headers, list items
// and a bold run each, and 50 media groups of three photos), in its edit
// controller in a window:
//  - one typed key: the text view, the editing delegate, the storage with
//    its fixer and stylist, the relayout, and the controller's 4-second
//    write throttle (the clock moves 250 ms a key, so every 16th key writes
//    the body into the entry), against QTextDocument taking a character on
//    the same text and laying it out;
//  - opening the entry (its rich-text JSON) and laying all of it out,
//    against QTextDocument::setMarkdown of the entry's markdown and its
//    layout;
//  - the deferred save, after one typed key and with nothing typed since
//    the last one, against serialising the editor's text once.
// At the end the program prints the ratios of the medians.
//
//   QT_QPA_PLATFORM=offscreen build/bin/entry_editor_bench

#include "BenchEditorText.h"
#include "BenchMedian.h"

#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Entries/Entry/QMEntry.h"

#include "platform/ui/Window.h"
#include "platform/ui/testing/FakeUiClock.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int EntryBenchLines = 2000;
constexpr int EntryBenchGroupEvery = 40; // lines: 50 groups
constexpr int EntryBenchPhotosPerGroup = 3;
constexpr int EntryBenchLineLength = 196;

// The entry's markdown: numbered lines, every 50th a header, every 7th a
// list item, a bold run on every line, a group of photos every 40 lines.
QString entryBenchMarkdown()
{
    QString markdown;
    for (int n = 0; n < EntryBenchLines; ++n) {
        QString line = benchEditorLine(n, EntryBenchLineLength);
        line.chop(1);
        line.insert(5, QStringLiteral("**"));
        line.insert(17, QStringLiteral("**"));
        if (n % 50 == 0)
            line.prepend(QStringLiteral("## "));
        else if (n % 7 == 0)
            line.prepend(QStringLiteral("- "));
        markdown += line + u'\n';
        if (n % EntryBenchGroupEvery == EntryBenchGroupEvery - 1) {
            for (int photo = 0; photo < EntryBenchPhotosPerGroup; ++photo)
                markdown += QStringLiteral("![](quillmark-moment://PHOTO%1X%2)\n").arg(n).arg(photo);
        }
    }
    return markdown;
}

// One store, entry and editor window for every benchmark of the run.
struct EntryBenchSetup {
    platform::uitest::FakeUiClock clock;
    QMTestStore store;
    QMEntry* entry = nullptr;
    QString markdown = entryBenchMarkdown();
    platform::Window window;
    QMXEntryEditViewController* controller = nullptr;

    EntryBenchSetup()
    {
        QMManagedObjectContext& context = store.mainContext();
        for (int n = EntryBenchGroupEvery - 1; n < EntryBenchLines; n += EntryBenchGroupEvery) {
            for (int photo = 0; photo < EntryBenchPhotosPerGroup; ++photo) {
                QMPhoto* made = QMPhoto::insertInManagedObjectContext(&context);
                made->setIdentifier(QStringLiteral("PHOTO%1X%2").arg(n).arg(photo));
                made->setWidthValue(1600);
                made->setHeightValue(1200);
            }
        }
        entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setMarkdownText(markdown);
        // The body as the editor writes it: rich-text JSON.
        QMXEntryEditorView scratch;
        scratch.loadEntry(entry);
        entry->setRichTextJSON(QMEditorRichTextSerialization::JSONString(scratch.attributedString()));
        (void)context.save();

        controller = QMXEntryEditViewController::createFromStoryboard(clock);
        controller->setParent(&window);
        window.setContentViewController(controller);
        window.resize(800, 900);
        window.show();
        QApplication::processEvents();
        controller->setEntry(entry);
        settle();
    }
    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    QMXEditorTextView& textView() { return *controller->editorView()->textView(); }
};

EntryBenchSetup& entryBench()
{
    static EntryBenchSetup* setup = new EntryBenchSetup;
    return *setup;
}

std::vector<double>& baselineKeystrokeTimes()
{
    static std::vector<double> times;
    return times;
}
std::vector<double>& baselineOpenTimes()
{
    static std::vector<double> times;
    return times;
}
std::vector<double>& baselineSerialiseTimes()
{
    static std::vector<double> times;
    return times;
}
double g_keystrokeRatio = 0;
double g_openRatio = 0;
double g_typedSaveRatio = 0;
double g_untouchedSaveRatio = 0;

qsizetype entryBenchTypingLocation(const QString& text)
{
    return text.indexOf(QLatin1String("Line 1001: ")) + 40;
}

void BM_QTextDocumentKeystroke(benchmark::State& state)
{
    QTextDocument document;
    document.setDefaultFont(benchEditorFont(false));
    document.setTextWidth(660);
    document.setMarkdown(entryBench().markdown);
    benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    const int at = int(entryBenchTypingLocation(document.toPlainText()));
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QTextCursor cursor(&document);
        cursor.setPosition(at);
        cursor.insertText(QStringLiteral("x"));
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        cursor.deletePreviousChar();
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
        state.ResumeTiming();
    }
    baselineKeystrokeTimes().push_back(benchMedian(times));
}
BENCHMARK(BM_QTextDocumentKeystroke)->Unit(benchmark::kMicrosecond)->Iterations(400);

void BM_EntryEditorKeystroke(benchmark::State& state)
{
    EntryBenchSetup& bench = entryBench();
    QMXEditorTextView& view = bench.textView();
    view.setFocus();
    view.setSelectedRange(platform::TextRange(entryBenchTypingLocation(view.textStorage()->string()), 0));
    EntryBenchSetup::settle();
    std::vector<double> times;
    const QString before = bench.entry->richTextJSON();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&view, &press);
        view.ensureLayout();
        bench.clock.advance(std::chrono::milliseconds(250));
        QCoreApplication::sendPostedEvents();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["units"] = double(view.textStorage()->length());
    state.counters["written"] = bench.entry->richTextJSON() != before ? 1 : 0;
    if (!baselineKeystrokeTimes().empty() && !times.empty()) {
        g_keystrokeRatio = benchMedian(times) / benchMedian(baselineKeystrokeTimes());
        state.counters["vs_qtextdocument"] = g_keystrokeRatio;
    }
}
BENCHMARK(BM_EntryEditorKeystroke)->Unit(benchmark::kMicrosecond)->Iterations(400);

void BM_QTextDocumentOpen(benchmark::State& state)
{
    const QString& markdown = entryBench().markdown;
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QTextDocument document;
        document.setDefaultFont(benchEditorFont(false));
        document.setTextWidth(660);
        document.setMarkdown(markdown);
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    baselineOpenTimes().push_back(benchMedian(times));
}
BENCHMARK(BM_QTextDocumentOpen)->Unit(benchmark::kMillisecond);

void BM_EntryEditorOpen(benchmark::State& state)
{
    EntryBenchSetup& bench = entryBench();
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        bench.controller->setEntry(nullptr);
        EntryBenchSetup::settle();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        bench.controller->setEntry(bench.entry);
        bench.controller->editorView()->forceLayout();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["units"] = double(bench.controller->editorView()->textStorage().length());
    if (!baselineOpenTimes().empty() && !times.empty()) {
        g_openRatio = benchMedian(times) / benchMedian(baselineOpenTimes());
        state.counters["vs_setmarkdown"] = g_openRatio;
    }
}
BENCHMARK(BM_EntryEditorOpen)->Unit(benchmark::kMillisecond);

void BM_SerialiseEditorText(benchmark::State& state)
{
    EntryBenchSetup& bench = entryBench();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            QMEditorRichTextSerialization::JSONString(bench.controller->editorView()->attributedString()));
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    baselineSerialiseTimes().push_back(benchMedian(times));
}
BENCHMARK(BM_SerialiseEditorText)->Unit(benchmark::kMillisecond)->Iterations(20);

// The save the 10-second timer runs: with `typed`, after one key (the
// write throttle held back); without, with nothing typed since the last.
void entryEditorDeferredSave(benchmark::State& state, bool typed, double& ratio)
{
    EntryBenchSetup& bench = entryBench();
    QMXEditorTextView& view = bench.textView();
    view.setFocus();
    view.setSelectedRange(platform::TextRange(entryBenchTypingLocation(view.textStorage()->string()), 0));
    (void)bench.controller->saveContent();
    EntryBenchSetup::settle();
    std::vector<double> times;
    for (auto _ : state) {
        if (typed) {
            state.PauseTiming();
            // A key 5 s after the last write: the throttle has written it at
            // once, so the key typed next waits for the save.
            bench.clock.advance(std::chrono::seconds(5));
            QKeyEvent first(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QApplication::sendEvent(&view, &first);
            QKeyEvent second(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
            QApplication::sendEvent(&view, &second);
            QCoreApplication::sendPostedEvents();
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        const QMStatus saved = bench.controller->saveContent();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!saved)
            state.SkipWithError("the save failed");
    }
    state.counters["units"] = double(view.textStorage()->length());
    if (!baselineSerialiseTimes().empty() && !times.empty()) {
        ratio = benchMedian(times) / benchMedian(baselineSerialiseTimes());
        state.counters["vs_serialise"] = ratio;
    }
}

void BM_EntryEditorDeferredSaveAfterKey(benchmark::State& state)
{
    entryEditorDeferredSave(state, true, g_typedSaveRatio);
}
BENCHMARK(BM_EntryEditorDeferredSaveAfterKey)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_EntryEditorDeferredSaveUntouched(benchmark::State& state)
{
    entryEditorDeferredSave(state, false, g_untouchedSaveRatio);
}
BENCHMARK(BM_EntryEditorDeferredSaveUntouched)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("keystroke: entry editor / QTextDocument = %.2f\n", g_keystrokeRatio);
    std::printf("opening: entry editor / QTextDocument::setMarkdown = %.2f\n", g_openRatio);
    std::printf("deferred save after a key: save / one serialisation = %.2f\n", g_typedSaveRatio);
    std::printf("deferred save, nothing typed: save / one serialisation = %.2f\n", g_untouchedSaveRatio);
    return 0;
}
