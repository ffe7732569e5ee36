// The markdown parser script in each JavaScript engine this build found
// (JavaScriptCore, the core's engine, always; Duktape and QJSEngine when
// their packages are installed), on ordinary entries of 10 KB and 100 KB and on hostile
// unclosed emphasis (4 KB and 12 KB), plus the core's own parser class as
// built. The script is the one the core ships, run unchanged. The program
// ends with the ratio of the core's parser (markdown to nodes) to the core's
// engine parsing the same 100 KB text alone (ParseAlone/, no tokens handed
// out), both measured in the same run.
//   build/bin/markdown_engine_bench --benchmark_filter=Parse
#include "MarkdownEngineBench.h"

#include "bench/BenchMean.h"

#include "core/entities/Body/QMMarkdownParser.h"
#include "core/entities/Body/QMMarkdownTokenStream.h"
#include "core/foundation/Support/QMCoreBundle.h"

#include <QCoreApplication>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using EngineFactory = std::function<std::unique_ptr<BenchScriptEngine>()>;

struct NamedEngine {
    const char* name;
    EngineFactory make;
};

std::vector<NamedEngine> availableEngines()
{
    std::vector<NamedEngine> engines { { "JavaScriptCore", makeJavaScriptCoreBenchEngine } };
#ifdef QM_BENCH_HAVE_DUKTAPE
    engines.push_back({ "Duktape", makeDuktapeBenchEngine });
#endif
#ifdef QM_BENCH_HAVE_QJSENGINE
    engines.push_back({ "QJSEngine", makeQJSEngineBenchEngine });
#endif
    return engines;
}

QString scriptResource(const QString& name)
{
    const QMResult<QString> script = Remarkable::loadScript(QMCoreBundle::bundle(), name);
    if (!script) {
        std::fprintf(stderr, "%s\n", qPrintable(script.error().description()));
        std::abort();
    }
    return *script;
}

// The same set-up the core's parser runs, with the checkbox plug-in (the
// instance entry lists and titles go through), and one entry point that
// parses and hands the tokens back as JSON, as the core reads them.
QStringList setupSources()
{
    return {
        QStringLiteral(
            "if (typeof console === 'undefined') { var console = { log: function () {}, info: function () {},"
            " warn: function () {}, error: function () {}, debug: function () {} }; }"),
        scriptResource(QStringLiteral("remarkable.min")),
        QStringLiteral("if (typeof Remarkable !== 'function') { Remarkable = remarkable.Remarkable; }"),
        QStringLiteral("var remarkable = new Remarkable({ html: true, breaks: true, linkify: true });"),
        QStringLiteral("remarkable.block.ruler.enable(['footnote']);"),
        QStringLiteral("remarkable.inline.ruler.enable(['mark']);"),
        QStringLiteral("remarkable.inline.validateLink = function(x) { return true }"),
        QStringLiteral("var installRemarkableChecklistPluginGlobalFunc = function(r) {};"),
        scriptResource(QStringLiteral("remarkable-task-checkbox")),
        QStringLiteral("installRemarkableChecklistPluginGlobalFunc(remarkable);"),
        QStringLiteral("function qmBenchParse(text) { return JSON.stringify(remarkable.parse(text, {})); }"),
        QStringLiteral("function qmBenchParseAlone(text) { return String(remarkable.parse(text, {}).length); }"),
    };
}

std::unique_ptr<BenchScriptEngine> loadedEngine(const EngineFactory& make, const QStringList& sources)
{
    std::unique_ptr<BenchScriptEngine> engine = make();
    for (const QString& source : sources) {
        if (!engine->evaluate(source)) {
            std::fprintf(stderr, "set-up script failed: %s\n", qPrintable(source.left(80)));
            std::abort();
        }
    }
    return engine;
}

// A journal entry's usual mix, repeated to the size asked for.
QString ordinaryMarkdown(qsizetype bytes)
{
    static const QString block = QStringLiteral(
        "# Saturday by the lake\n\n"
        "Woke up early and walked down to the **water** before anyone else was up. The mist sat on the lake "
        "like a _blanket_ and the only sound was a heron lifting off. Zoë called at nine; we talked about the "
        "trip in ==September== and the [cabin listing](https://example.com/cabins/42) she found.\n\n"
        "## Things to do\n\n"
        "- [x] pack the tent\n- [ ] buy `fuel` for the stove\n- [ ] call the ranger station\n\n"
        "1. Coffee\n2. Swim\n3. Read *The Long Way* by the fire\n\n"
        "> The best time to plant a tree was twenty years ago.\n> The second best time is now.\n\n"
        "Notes from the evening, written late:\nwind from the west, cold hands,\nand a sky full of stars.\n\n"
        "| day | km | weather |\n|:--|--:|:--:|\n| Fri | 12 | rain |\n| Sat | 18 | clear |\n\n"
        "```\nlet route = ['north', 'ridge', 'lake'];\n```\n\n---\n\n");
    QString text;
    text.reserve(bytes + block.size());
    while (text.size() < bytes)
        text += block;
    return text.left(bytes);
}

// Emphasis openers that never close: the parser rescans the rest of the
// line for each of them.
QString unclosedEmphasis(qsizetype bytes)
{
    return QStringLiteral("*a ").repeated(bytes / 3 + 1).left(bytes);
}

// Mean wall-clock times of the two sides of the printed ratio.
using Mean = BenchMean;
Mean engineParseMean;
Mean nodesMean;
const char* const ratioInput = "normal100k";

struct NamedInput {
    const char* name;
    QString markdown;
};

std::vector<NamedInput> inputs()
{
    return { { "normal10k", ordinaryMarkdown(10 * 1024) }, { "normal100k", ordinaryMarkdown(100 * 1024) },
        { "unclosedEmphasis4k", unclosedEmphasis(4 * 1024) }, { "unclosedEmphasis12k", unclosedEmphasis(12 * 1024) } };
}

void registerBenchmarks()
{
    const QStringList sources = setupSources();
    for (const NamedEngine& engine : availableEngines()) {
        // A fresh engine with the scripts loaded: what each parse would
        // pay if contexts were not kept.
        benchmark::RegisterBenchmark((std::string("Load/") + engine.name).c_str(),
            [engine, sources](benchmark::State& state) {
                for (auto _ : state)
                    benchmark::DoNotOptimize(loadedEngine(engine.make, sources));
            })
            ->Unit(benchmark::kMillisecond);
        // A context made for one parse: loading plus a parse the engine has
        // not warmed up to, against Parse/ on a context kept between parses.
        benchmark::RegisterBenchmark((std::string("LoadAndParseOnce/") + engine.name + "/normal10k").c_str(),
            [engine, sources, markdown = ordinaryMarkdown(10 * 1024)](benchmark::State& state) {
                for (auto _ : state) {
                    const std::unique_ptr<BenchScriptEngine> loaded = loadedEngine(engine.make, sources);
                    benchmark::DoNotOptimize(loaded->callWithText(QStringLiteral("qmBenchParse"), markdown));
                }
            })
            ->Unit(benchmark::kMillisecond);
        for (const NamedInput& input : inputs()) {
            benchmark::RegisterBenchmark((std::string("Parse/") + engine.name + "/" + input.name).c_str(),
                [engine, sources, markdown = input.markdown](benchmark::State& state) {
                    const std::unique_ptr<BenchScriptEngine> loaded = loadedEngine(engine.make, sources);
                    for (auto _ : state) {
                        const QString tokens = loaded->callWithText(QStringLiteral("qmBenchParse"), markdown);
                        if (tokens.isEmpty())
                            state.SkipWithError("the parse failed");
                        benchmark::DoNotOptimize(tokens);
                    }
                })
                ->Unit(benchmark::kMillisecond);
        }
    }
    // The core's engine parsing alone: the tokens stay in the engine.
    for (const NamedInput& input : inputs()) {
        Mean* mean = std::string(input.name) == ratioInput ? &engineParseMean : nullptr;
        benchmark::RegisterBenchmark((std::string("ParseAlone/JavaScriptCore/") + input.name).c_str(),
            [sources, mean, markdown = input.markdown](benchmark::State& state) {
                const std::unique_ptr<BenchScriptEngine> loaded = loadedEngine(makeJavaScriptCoreBenchEngine, sources);
                for (auto _ : state) {
                    const auto start = std::chrono::steady_clock::now();
                    const QString count = loaded->callWithText(QStringLiteral("qmBenchParseAlone"), markdown);
                    if (mean)
                        mean->add(start);
                    if (count.isEmpty())
                        state.SkipWithError("the parse failed");
                    benchmark::DoNotOptimize(count);
                }
            })
            ->Unit(benchmark::kMillisecond);
    }
    // The engine's part of the core's parse: the parse and the tokens
    // written in their compact text form, handed out as one string.
    {
        QStringList withStream = sources;
        withStream << MarkdownTokenStream::script()
                   << QStringLiteral("function qmBenchStream(text) { return quillmarkTokenStream.parse(text, {}); }");
        for (const NamedInput& input : inputs()) {
            benchmark::RegisterBenchmark((std::string("ParseToStream/JavaScriptCore/") + input.name).c_str(),
                [withStream, markdown = input.markdown](benchmark::State& state) {
                    const std::unique_ptr<BenchScriptEngine> loaded
                        = loadedEngine(makeJavaScriptCoreBenchEngine, withStream);
                    for (auto _ : state) {
                        const QString stream = loaded->callWithText(QStringLiteral("qmBenchStream"), markdown);
                        if (stream.isEmpty())
                            state.SkipWithError("the parse failed");
                        benchmark::DoNotOptimize(stream);
                    }
                })
                ->Unit(benchmark::kMillisecond);
        }
    }
    // The core's parser class as built, time limit and all, up to the nodes.
    for (const NamedInput& input : inputs()) {
        Mean* mean = std::string(input.name) == ratioInput ? &nodesMean : nullptr;
        benchmark::RegisterBenchmark((std::string("Remarkable/") + input.name).c_str(),
            [mean, markdown = input.markdown](benchmark::State& state) {
                Remarkable parser(true);
                for (auto _ : state) {
                    const auto start = std::chrono::steady_clock::now();
                    benchmark::DoNotOptimize(parser.parse(markdown));
                    if (mean)
                        mean->add(start);
                }
            })
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (engineParseMean.runs && nodesMean.runs)
        std::printf("markdown of %s to nodes: %.1f ms, the engine's parse alone: %.1f ms, ratio %.1f\n", ratioInput,
            nodesMean.value(), engineParseMean.value(), nodesMean.value() / engineParseMean.value());
    return 0;
}
