#pragma once
// The generated homes of the window benchmark: a QUILLMARK_HOME whose store
// the program made at a first launch, then `entries` entries written into
// it by SQL (EntryListBenchStore.h), each a diary's day of about 1.4 KB of
// prose, some under a heading or with a list, one in a hundred about a
// harbour, and the program's search index rebuilt by its own maintainer;
// beside it a plain FTS4 table of the same texts for the raw search. Cached
// in the build tree (program-window-bench-cache/<entries>/; a home made by
// a build before the entries were a day's length is to be deleted).

#include <QString>

namespace programwindowbench {

// The rare word searched for: in one entry in kSearchWordEvery.
inline const QString kSearchWord = QStringLiteral("harbour");
constexpr int kSearchWordEvery = 100;
// The common word searched for: in every entry without the rare one.
inline const QString kCommonSearchWord = QStringLiteral("walking");

struct BenchHome {
    int entries = 0;
    QString home;
    QString store;
    // The plain FTS4 table "texts" of the same texts.
    QString plainIndex;
    // The first 50 entries by date, newest first, as the baseline window
    // reads them: one column of text.
    QString firstScreenSQL;
};

// Made on first use with the program at `program`, or found in the cache;
// exits the benchmark with a message when it cannot be made.
const BenchHome& benchHome(const QString& cacheDirectory, const QString& program, int entries);

} // namespace programwindowbench
