// Cost of finding the embedded URLs of an entry at its longest (409,600
// UTF-16 units): an ordinary entry, and single lines built to make a
// backtracking search start over at every position.
#include "core/entities/Editor/Embedded/QMEmbeddedURLFinder.h"

#include <benchmark/benchmark.h>

namespace {

// Builds texts by repeating one piece up to a fixed length, then times a full URL search over
// each. The text is made once, before the timed loop in findAll, so only the search and the
// finder's setup are measured.
constexpr qsizetype entryLimit = 409600;

// Adds whole pieces only, so the result may fall a little short: the 6-unit piece " ![a] " fits
// 68,266 times and gives 409,596 units. The piece must not be empty, or the loop would not end.
QString repeatedUpToTheLimit(const QString& piece)
{
    QString text;
    text.reserve(entryLimit);
    while (text.size() + piece.size() <= entryLimit)
        text += piece;
    return text;
}

QString ordinaryEntry()
{
    return repeatedUpToTheLimit(QStringLiteral(
        "Walked along the river with Sam this morning; the light on the water was *gorgeous* and we stopped "
        "for coffee at the corner café before the rain.\n\n"
        "![](quillmark-moment://3F2A9C1E5B7D4E0A8C6B2D9F1E3A5C7B)\n\n"
        "Later we watched https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=42 and played "
        "https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC while cooking. Same as "
        "quillmark://view?entryId=A1B2C3D4 last year.\n"
        "- bread\n- eggs\n- [ ] call the plumber\n\n"));
}

void findAll(benchmark::State& state, const QString& text)
{
    for (auto _ : state) {
        QMEmbeddedURLFinder finder = QMEmbeddedURLFinder::finderWithAllTypes();
        finder.addFindTypes({ QMEmbeddedURLTypeExternalVideo, QMEmbeddedURLTypeExternalAudio });
        benchmark::DoNotOptimize(finder.findEmbeddedURLs(text));
    }
    // Items are UTF-16 units, so texts of slightly different length remain comparable.
    state.SetItemsProcessed(state.iterations() * text.size());
}

void OrdinaryEntry(benchmark::State& state)
{
    findAll(state, ordinaryEntry());
}
BENCHMARK(OrdinaryEntry)->Unit(benchmark::kMillisecond);

// The brackets close but no parenthesis follows, so each image opening fails late.
void LineOfImageOpenings(benchmark::State& state)
{
    findAll(state, repeatedUpToTheLimit(QStringLiteral(" ![a] ")));
}
BENCHMARK(LineOfImageOpenings)->Unit(benchmark::kMillisecond);

// The address stops after one slash and its parenthesis is never closed.
void LineOfMomentURLOpenings(benchmark::State& state)
{
    findAll(state, repeatedUpToTheLimit(QStringLiteral(" ![](quillmark-moment:/")));
}
BENCHMARK(LineOfMomentURLOpenings)->Unit(benchmark::kMillisecond);

// The watch path has no query, hence no video id.
void LineOfWatchPagesWithoutAVideo(benchmark::State& state)
{
    findAll(state, repeatedUpToTheLimit(QStringLiteral(" youtube.com/watch")));
}
BENCHMARK(LineOfWatchPagesWithoutAVideo)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
