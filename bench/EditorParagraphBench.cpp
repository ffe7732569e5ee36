// The editor content analyzer's paragraph queries on texts of one and four
// times a size, each against a plain scan of the same text as a same-run
// baseline:
//  - the walk over all editor paragraphs, against splitting the string at
//    its blank lines;
//  - the paragraph around a position in the middle, against finding the
//    blank lines around that position in the string.
// Linear work shows as a ratio to the baseline that stays the same from one
// size to four times it.
//
//   build/bin/editor_paragraph_bench

#include "BenchEditorText.h"

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"

#include "platform/text/AttributedString.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int ParagraphBenchLinesPerParagraph = 4;
constexpr int ParagraphBenchParagraphsPerStep = 250;

// `steps` × 250 paragraphs of four 80-character lines, blank lines between.
const platform::AttributedString& paragraphBenchText(int steps)
{
    static std::vector<platform::AttributedString> texts(5);
    platform::AttributedString& text = texts.at(size_t(steps));
    if (text.length() == 0) {
        QString string;
        for (int n = 0; n < steps * ParagraphBenchParagraphsPerStep; ++n) {
            for (int line = 0; line < ParagraphBenchLinesPerParagraph; ++line)
                string += benchEditorLine(n * ParagraphBenchLinesPerParagraph + line, 80);
            string += u'\n';
        }
        text = platform::AttributedString(string);
    }
    return text;
}

void BM_AnalyzerParagraphWalk(benchmark::State& state)
{
    const platform::AttributedString& text = paragraphBenchText(int(state.range(0)));
    const QMEditorContentAnalyzer analyzer(text);
    qsizetype paragraphs = 0;
    for (auto _ : state) {
        paragraphs = 0;
        analyzer.enumerateEditorParagraphsWithBlock([&](platform::TextRange) { ++paragraphs; });
        benchmark::DoNotOptimize(paragraphs);
    }
    state.counters["paragraphs"] = double(paragraphs);
}
BENCHMARK(BM_AnalyzerParagraphWalk)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_StringParagraphSplit(benchmark::State& state)
{
    const QString& string = paragraphBenchText(int(state.range(0))).string();
    for (auto _ : state) {
        qsizetype paragraphs = 0;
        for (qsizetype at = 0; at < string.size();) {
            const qsizetype blank = string.indexOf(QLatin1String("\n\n"), at);
            ++paragraphs;
            at = blank < 0 ? string.size() : blank + 2;
        }
        benchmark::DoNotOptimize(paragraphs);
    }
}
BENCHMARK(BM_StringParagraphSplit)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

qsizetype paragraphBenchMiddle(const QString& string)
{
    return string.indexOf(u'\n', string.size() / 2) + 10;
}

void BM_AnalyzerParagraphAtPosition(benchmark::State& state)
{
    const platform::AttributedString& text = paragraphBenchText(int(state.range(0)));
    const QMEditorContentAnalyzer analyzer(text);
    const qsizetype position = paragraphBenchMiddle(text.string());
    for (auto _ : state)
        benchmark::DoNotOptimize(analyzer.paragraphRangeForInsertionPosition(position));
}
BENCHMARK(BM_AnalyzerParagraphAtPosition)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_StringParagraphAtPosition(benchmark::State& state)
{
    const QString& string = paragraphBenchText(int(state.range(0))).string();
    const qsizetype position = paragraphBenchMiddle(string);
    for (auto _ : state) {
        const qsizetype start = string.lastIndexOf(QLatin1String("\n\n"), position);
        const qsizetype end = string.indexOf(QLatin1String("\n\n"), position);
        benchmark::DoNotOptimize(start);
        benchmark::DoNotOptimize(end);
    }
}
BENCHMARK(BM_StringParagraphAtPosition)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
