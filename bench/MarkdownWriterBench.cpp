// Writing an entry's markdown from editor text: a 400,000-unit entry with
// 2,000 styled runs (bold, italic, inline code, struck through, links) on
// lines that are list items, headers and code, against the same-run
// baseline of writing the same characters as plain markdown-escaped UTF-8.
// The ratio is the price of the run-by-run conversion (marks, prefixes,
// fences) over escaping alone.
//
//   build/bin/markdown_writer_bench

#include "BenchMean.h"

#include "core/entities/Editor/Markdown/QMAttributedStringMarkdownConverter.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"

#include "platform/text/AttributedString.h"
#include "platform/text/TextAttributeObject.h"

#include <benchmark/benchmark.h>

#include <QUrl>

#include <chrono>
#include <cstdio>

namespace {

// Builds one styled text on first use and times two ways of turning its characters into UTF-8
// bytes. The text is made line by line: a line style picked from the line number, then, on some
// even lines, a middle run with inline attributes laid over that style. Both benchmarks share this
// static text, and each adds its timings to its own file-level accumulator. main reads the two
// accumulators after the benchmarks have finished, so the ratio needs both of them to have run.
constexpr qsizetype WriterBenchLength = 400000;
constexpr int WriterBenchStyledRuns = 2000;

BenchMean writerBenchOurs;
BenchMean writerBenchBaseline;

std::shared_ptr<QMTextLineStyle> writerBenchLineStyle(int line)
{
    const QString identifier = QMTextLineStyle::generateIdentifier();
    switch (line % 10) {
    case 1:
        return QMTextLineStyle::createWithHeaderLevel(
            2, QMTextLineListStyleNone, 0, false, false, false, 1, identifier);
    case 2:
    case 3:
        return QMTextLineStyle::createWithHeaderLevel(
            0, QMTextLineListStyleBullet, 0, false, false, false, 1 + line % 3, identifier);
    case 4:
        return QMTextLineStyle::createWithHeaderLevel(
            0, QMTextLineListStyleNumbered, line, false, false, false, 1, identifier);
    case 5:
        // Among the lines ending in 5, line % 4 == 1 alternates: true for 5 and 25, false for 15
        // and 35.
        return QMTextLineStyle::createWithHeaderLevel(
            0, QMTextLineListStyleChecked, 0, line % 4 == 1, false, false, 1, identifier);
    case 6:
        return QMTextLineStyle::createWithHeaderLevel(0, QMTextLineListStyleNone, 0, false, true, false, 1, identifier);
    case 8:
    case 9:
        return QMTextLineStyle::createWithHeaderLevel(0, QMTextLineListStyleNone, 0, false, false, true, 1, identifier);
    default:
        return nullptr;
    }
}

// Cycles through five attribute sets by run number, so neighbouring runs differ. Runs 1, 6 and 11
// carry two attributes at once. Runs 4, 9 and 14 get a link with the run number in it, so no two
// links are equal.
platform::TextAttributes writerBenchRunAttributes(int run)
{
    platform::TextAttributes attributes;
    switch (run % 5) {
    case 0:
        attributes.insert(QMTextAttributes::bold(), true);
        break;
    case 1:
        attributes.insert(QMTextAttributes::italic(), true);
        attributes.insert(QMTextAttributes::bold(), true);
        break;
    case 2:
        attributes.insert(QMTextAttributes::inlineCode(), true);
        break;
    case 3:
        attributes.insert(QMTextAttributes::strikethrough(), true);
        break;
    default:
        attributes.insert(QMTextAttributes::linkURL(), QUrl(QStringLiteral("example.com/page_%1").arg(run)));
        break;
    }
    return attributes;
}

// Lines of 100 units with markdown syntax in them; every other plain line
// holds one styled run of eleven units in its middle.
const platform::AttributedString& writerBenchText()
{
    // Both benchmarks make their first call before their loops, so building the text stays out of
    // the timings.
    static const platform::AttributedString text = [] {
        platform::MutableAttributedString built;
        int styledRuns = 0;
        for (int line = 0; built.length() < WriterBenchLength; ++line) {
            QString words = QStringLiteral("Day %1 (notes): a walk, a #tag and 3.5 km - done! ").arg(line);
            while (words.size() < 99)
                words += QStringLiteral("more [words] *here* ");
            words.truncate(99);
            words += u'\n';
            const auto style = writerBenchLineStyle(line);
            platform::TextAttributes base;
            if (style)
                base.insert(QMTextAttributes::lineStyle(), platform::attributeValue(style));
            // A code-block line takes no styled run, and styledRuns then stays put, so the cycle
            // of attribute sets does not skip a step.
            const bool styled = !style || !style->isCodeBlock();
            if (styled && styledRuns < WriterBenchStyledRuns && line % 2 == 0) {
                platform::TextAttributes inline_ = base;
                const platform::TextAttributes extra = writerBenchRunAttributes(styledRuns);
                // The run starts as a copy of the line's attributes and gets its own on top.
                // Without that copy the middle of the line would lose its line style.
                for (auto it = extra.cbegin(); it != extra.cend(); ++it)
                    inline_.insert(it.key(), it.value());
                // The pieces are 40, 11 and 49 units long. The newline is in the last one and so
                // carries the line's attributes without the inline ones.
                built.append(platform::AttributedString(words.left(40), base));
                built.append(platform::AttributedString(words.mid(40, 11), inline_));
                built.append(platform::AttributedString(words.mid(51), base));
                ++styledRuns;
            } else {
                built.append(platform::AttributedString(words, base));
            }
        }
        return platform::AttributedString(built);
    }();
    return text;
}

void BM_MarkdownWriting(benchmark::State& state)
{
    const platform::AttributedString& text = writerBenchText();
    QMAttributedStringMarkdownConverter converter;
    qsizetype bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QByteArray markdown = converter.convertAttributedStringToMarkdown(text).toUtf8();
        writerBenchOurs.add(start);
        bytes = markdown.size();
        benchmark::DoNotOptimize(markdown.constData());
    }
    state.counters["units"] = double(text.length());
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_MarkdownWriting)->Unit(benchmark::kMillisecond);

void BM_PlainEscapedUTF8(benchmark::State& state)
{
    const QString& string = writerBenchText().string();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The conversion to UTF-8 is inside the timed span here as in the other benchmark, so both
        // sides end with encoded bytes.
        const QByteArray markdown = QMAttributedStringMarkdownConverter::escapedMarkdownSyntaxFromString(
            string, platform::TextRange(0, string.size()))
                                        .toUtf8();
        writerBenchBaseline.add(start);
        benchmark::DoNotOptimize(markdown.constData());
    }
}
BENCHMARK(BM_PlainEscapedUTF8)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double ours = writerBenchOurs.value();
    const double baseline = writerBenchBaseline.value();
    // If a filter kept both benchmarks from running, the length call builds the text here. A
    // baseline that is not above zero prints the ratio as 0.00 instead of dividing by it.
    std::printf(
        "markdown writing of %lld units with %d styled runs: %.2f ms vs %.2f ms plain escaped UTF-8, ratio %.2f\n",
        static_cast<long long>(writerBenchText().length()), WriterBenchStyledRuns, ours, baseline,
        baseline > 0 ? ours / baseline : 0.0);
    return 0;
}
