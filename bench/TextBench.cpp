// Attributed text at editor scale: 100k characters in 10k runs.
#include "platform/text/AttributedString.h"

#include <benchmark/benchmark.h>

#include <random>

using platform::EnumerationOptions;
using platform::MutableAttributedString;
using platform::TextRange;

namespace {

// Measures four operations on an attributed string that makeText() fills with many short runs:
// lookup at random places, enumeration of a sparse attribute, insertion in the middle, and
// attributes added over random ranges. The read-only benchmarks build the text once before their
// loop, while the typing one rebuilds it for each iteration. The random generators have fixed
// seeds, so the sequences they draw repeat from run to run.
constexpr qsizetype kLength = 100'000;
constexpr qsizetype kRunLength = 10; // 10k runs

MutableAttributedString makeText()
{
    MutableAttributedString text(QString(kLength, QLatin1Char('x')));
    text.beginEditing();
    for (qsizetype at = 0; at < kLength; at += kRunLength) {
        // The value alternates 0, 1, 0, so neighbouring runs differ and cannot be merged into one.
        text.addAttribute(QStringLiteral("run"), int(at / kRunLength % 2), TextRange(at, kRunLength));
        // Every seventh run gets a mark: 0, 70, 140 and so on. Its value is its own position, so
        // no two marks are equal.
        if (at % (kRunLength * 7) == 0) {
            text.addAttribute(QStringLiteral("mark"), int(at), TextRange(at, kRunLength));
        }
    }
    text.endEditing();
    return text;
}

void BM_AttributesAt(benchmark::State& state)
{
    const MutableAttributedString text = makeText();
    std::mt19937 random(1);
    // Both ends of this distribution are included, hence the - 1.
    std::uniform_int_distribution<qsizetype> index(0, kLength - 1);
    for (auto _ : state) {
        TextRange range;
        benchmark::DoNotOptimize(&text.attributesAt(index(random), &range));
        benchmark::DoNotOptimize(range);
    }
    state.counters["runs"] = double(text.runs().size());
}
BENCHMARK(BM_AttributesAt);

void BM_EnumerateAttribute(benchmark::State& state)
{
    const MutableAttributedString text = makeText();
    const auto options = state.range(0) ? EnumerationOptions::Reverse : EnumerationOptions::Forward;
    for (auto _ : state) {
        qsizetype groups = 0;
        text.enumerateAttribute(QStringLiteral("mark"), TextRange(0, kLength), options,
            [&](const QVariant&, TextRange, bool&) { ++groups; });
        benchmark::DoNotOptimize(groups);
    }
}
BENCHMARK(BM_EnumerateAttribute)->Arg(0)->Arg(1);

void BM_TypeInTheMiddle(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh text for each iteration keeps the 1,000 insertions from piling up; building it
        // is not timed.
        MutableAttributedString text = makeText();
        state.ResumeTiming();
        text.beginEditing();
        for (int i = 0; i < 1000; ++i) {
            text.replaceCharacters(TextRange(kLength / 2 + i, 0), QStringLiteral("y"));
        }
        text.endEditing();
        benchmark::DoNotOptimize(text.length());
    }
}
BENCHMARK(BM_TypeInTheMiddle)->Unit(benchmark::kMillisecond);

void BM_AddAttributeRandomRanges(benchmark::State& state)
{
    MutableAttributedString text = makeText();
    std::mt19937 random(2);
    std::uniform_int_distribution<qsizetype> location(0, kLength - 1);
    std::uniform_int_distribution<qsizetype> length(1, 200);
    for (auto _ : state) {
        text.addAttribute(QStringLiteral("random"), int(random() % 3), TextRange(location(random), length(random)));
    }
    // The text is not rebuilt between iterations, so this is the run count after all the added
    // ranges.
    state.counters["runs"] = double(text.runs().size());
}
BENCHMARK(BM_AddAttributeRandomRanges);

} // namespace

BENCHMARK_MAIN();
