// Search excerpts read as text: markdown marks go, the matched runs follow
// the words they marked.

#include "Quillmark/Toolbar/QMXSearchExcerpt.h"

#include "QtTestPrinters.h"

#include <gtest/gtest.h>

namespace {

using Runs = QList<std::pair<int, int>>;

// The texts of the runs, for readable failures.
QStringList runTexts(const QString& text, const Runs& runs)
{
    // QString::mid cuts a length that runs past the end, so a misplaced run shows up as a wrong or
    // short text in the comparison, not as a crash.
    QStringList texts;
    for (const auto& [start, length] : runs)
        texts.append(text.mid(start, length));
    return texts;
}

TEST(QMXSearchExcerptTest, marks_are_dropped_and_runs_follow_their_words)
{
    // Each run is a start and a length in the marked snippet, and the expected texts are read at
    // the shifted places. In "a **harbour** view" the run { 4, 7 } must become { 2, 7 }, because
    // the two asterisks before the word go.
    const struct {
        const char* name;
        const char* snippet;
        Runs runs;
        const char* expected;
        QStringList expectedRuns;
    } cases[] = {
        { "heading", "# Harbour walk at dawn", { { 2, 7 } }, "Harbour walk at dawn", { "Harbour" } },
        { "heading then body", "## Harbour walk\nthe boats in the harbour", { { 3, 7 }, { 33, 7 } },
            "Harbour walk\nthe boats in the harbour", { "Harbour", "harbour" } },
        { "emphasis around the word", "a **harbour** view", { { 4, 7 } }, "a harbour view", { "harbour" } },
        { "link text", "see [the harbour](https://example.org) now", { { 9, 7 } }, "see the harbour now",
            { "harbour" } },
        { "list and quote", "> - harbour day", { { 4, 7 } }, "harbour day", { "harbour" } },
        { "plain text stays", "harbour walk", { { 0, 7 } }, "harbour walk", { "harbour" } },
        { "no runs", "# Harbour", {}, "Harbour", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The call rewrites the runs in place and the case is const, so it works on a copy.
        Runs runs = c.runs;
        const QString plain = QMXSearchExcerptPlainText(QString::fromUtf8(c.snippet), &runs);
        EXPECT_EQ(plain, QString::fromUtf8(c.expected));
        EXPECT_EQ(runTexts(plain, runs), c.expectedRuns);
    }
}

TEST(QMXSearchExcerptTest, a_run_inside_a_links_address_goes_with_the_address)
{
    // The index matches words of the address too; the reader never sees it.
    const QString snippet = QStringLiteral("see [the quay](https://harbour.example.org) and the harbour");
    // The first run, { 23, 7 }, lies in the link's address and the second, { 52, 7 }, on the last
    // word.
    Runs runs { { int(snippet.indexOf(QStringLiteral("harbour"))), 7 },
        { int(snippet.lastIndexOf(QStringLiteral("harbour"))), 7 } };
    const QString plain = QMXSearchExcerptPlainText(snippet, &runs);
    EXPECT_EQ(plain, QStringLiteral("see the quay and the harbour"));
    // One text left means the address's run was removed, not moved onto a neighbouring word.
    EXPECT_EQ(runTexts(plain, runs), QStringList { QStringLiteral("harbour") });
    // The surviving run moves from 52 to 21, past the brackets and the whole address.
    EXPECT_EQ(runs.first().first, int(plain.lastIndexOf(QStringLiteral("harbour"))));
}

} // namespace
