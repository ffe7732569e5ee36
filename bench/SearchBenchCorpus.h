#pragma once
// Generated corpora for the search index benchmark, both made with fixed
// seeds so every run indexes the same text.
//
// - Prose: journal-like English with capitals, "I" and its contractions,
//   names, commas, quotes, dashes, times of day and paragraphs; about one
//   entry in five holds a sentence of German, French, Spanish, Italian,
//   Swedish or Turkish and one in thirty is written wholly in one of them.
// - Syllables: made-up words of one to four syllables in sentences, the
//   corpus the benchmark first had (almost no capital "I", no other
//   language).
//
// Both draw their words from a Zipf-ranked vocabulary and choose three terms
// found in about 0.05 %, 2 % and 50 % of entries.

#include <QDateTime>
#include <QString>

#include <utility>
#include <vector>

struct BenchEntry {
    QString uuid;
    QString text;
    QString address;
    QDateTime date;
};

struct BenchCorpus {
    std::vector<BenchEntry> entries;
    // The rare, medium and common term and the share of entries that hold it.
    std::vector<std::pair<QString, double>> terms;
};

enum class BenchCorpusKind { Prose, Syllables };

// How long the prose entries run: Long, 100 to 400 words (about 1.75 KB of
// UTF-8 on average), as the search benchmarks have always indexed; Journal,
// 80 to 320 words (about 1.4 KB), a diary's usual day. The syllables keep
// their one length.
enum class BenchEntryLength { Long, Journal };

BenchCorpus makeBenchCorpus(
    BenchCorpusKind kind, qsizetype entryCount, BenchEntryLength length = BenchEntryLength::Long);
