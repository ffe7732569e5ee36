// The paper catalogue: identifiers, sizes, margins, look-up by identifier.

#include "core/services/PDFContext/QMPDFPaper.h"

#include <gtest/gtest.h>

namespace {

// The table is matched by index, so its row order is also the order `defaultPapers()` has to keep.
TEST(QMPDFPaper, the_catalogue_papers_and_their_values)
{
    const struct {
        const char* id;
        const char* name;
        QSizeF size;
        QMEdgeInsets margins;
        double smallerRow;
        double largerRow;
    } cases[] = {
        { "612.0pt x 792.0pt", "8.5 x 11", { 612, 792 }, { 27, 64, 27, 64 }, 270, 370 },
        { "396.0pt x 612.0pt", "5.5 x 8.5", { 396, 612 }, { 27, 30, 27, 30 }, 170, 270 },
        { "598.0pt x 842.0pt", "8.3 x 11.7", { 598, 842 }, { 27, 64, 27, 64 }, 270, 370 },
    };
    const auto& papers = QMPDFPaper::defaultPapers();
    // This has to be an ASSERT: the loop runs to `papers.size()` and indexes `cases` with the same
    // counter, so a fourth paper would read past the three rows.
    ASSERT_EQ(papers.size(), 3);
    for (qsizetype i = 0; i < papers.size(); ++i) {
        const auto& c = cases[i];
        const QMPDFPaper& paper = *papers[i];
        SCOPED_TRACE(c.id);
        EXPECT_EQ(paper.id(), QString::fromLatin1(c.id));
        EXPECT_EQ(paper.name(), QString::fromLatin1(c.name));
        EXPECT_EQ(paper.description(), paper.name());
        EXPECT_EQ(paper.localizedName(), paper.name());
        EXPECT_EQ(paper.size(), c.size);
        EXPECT_EQ(paper.baseMargins(), c.margins);
        EXPECT_EQ(paper.smallerMaxRowHeight(), c.smallerRow);
        EXPECT_EQ(paper.largerMaxRowHeight(), c.largerRow);
        EXPECT_EQ(paper.textMargin(), 18);
        EXPECT_EQ(paper.innerMarginShift(), 13);
    }
    // Made once.
    EXPECT_EQ(&QMPDFPaper::defaultPapers(), &papers);
    // Compares addresses, not values: a later call has to hand out the same paper objects, since
    // the look-up test below relies on pointer equality too.
    EXPECT_EQ(QMPDFPaper::defaultPapers()[0].get(), papers[0].get());
}

// The default paper equals the first catalogue paper in identifier, size and margins, yet is a
// separate object. Looking up their shared identifier yields the catalogue's object, so code must
// not compare a looked-up paper with `defaultPaper()` by pointer.
TEST(QMPDFPaper, default_and_book_papers_are_papers_of_their_own)
{
    const auto& letter = QMPDFPaper::defaultPaper();
    const auto& first = QMPDFPaper::defaultPapers().first();
    EXPECT_NE(letter.get(), first.get());
    EXPECT_EQ(letter->id(), first->id());
    EXPECT_EQ(letter->size(), first->size());
    EXPECT_EQ(letter->baseMargins(), first->baseMargins());
    EXPECT_EQ(QMPDFPaper::defaultPaperWithID(letter->id()).get(), first.get());

    // Same size, margins and name as the 396 x 612 catalogue paper; the identifier is what tells
    // them apart.
    const auto& book = QMPDFPaper::defaultBookPaper();
    EXPECT_EQ(book->id(), QStringLiteral("5.5 x 8.5 - book"));
    EXPECT_EQ(book->name(), QStringLiteral("5.5 x 8.5"));
    EXPECT_EQ(book->size(), QSizeF(396, 612));
    EXPECT_EQ(book->baseMargins(), (QMEdgeInsets { 27, 30, 27, 30 }));
    EXPECT_EQ(book->smallerMaxRowHeight(), 170);
}

TEST(QMPDFPaper, look_up_by_identifier)
{
    // The misses cover no identifier, a size close to a catalogue one (595 against 598), the book
    // paper, which is outside the catalogue, and a known identifier in capitals, as matching is
    // case-sensitive.
    const struct {
        std::optional<QString> id;
        qsizetype expectedIndex; // -1: none
    } cases[] = {
        { std::nullopt, -1 },
        { QStringLiteral("595.0pt x 842.0pt"), -1 },
        { QStringLiteral("5.5 x 8.5 - book"), -1 },
        { QStringLiteral("396.0pt x 612.0pt"), 1 },
        { QStringLiteral("598.0pt x 842.0pt"), 2 },
        { QStringLiteral("598.0PT X 842.0PT"), -1 },
    };
    for (const auto& c : cases) {
        const auto found = QMPDFPaper::defaultPaperWithID(c.id);
        if (c.expectedIndex < 0) {
            EXPECT_EQ(found, nullptr) << c.id.value_or(QStringLiteral("none")).toStdString();
        } else {
            EXPECT_EQ(found.get(), QMPDFPaper::defaultPapers()[c.expectedIndex].get());
        }
    }
}

TEST(QMPDFPaper, a_paper_of_only_a_size_takes_the_defaults_and_its_generated_name)
{
    // The defaults don't scale with the size: 500 x 700 gets the same margins and row heights as
    // 612 x 792.
    const QMPDFPaper paper(QSizeF(500, 700));
    EXPECT_EQ(paper.id(), QStringLiteral("500.0pt x 700.0pt"));
    EXPECT_EQ(paper.name(), QStringLiteral("500.0pt x 700.0pt"));
    EXPECT_EQ(paper.baseMargins(), (QMEdgeInsets { 27, 64, 27, 64 }));
    EXPECT_EQ(paper.textMargin(), 18);
    EXPECT_EQ(paper.innerMarginShift(), 13);
    EXPECT_EQ(paper.smallerMaxRowHeight(), 270);
    EXPECT_EQ(paper.largerMaxRowHeight(), 370);

    // Whole numbers keep one decimal (612 gives 612.0), fractions keep their own digits, and 1e21
    // turns to exponent form without a decimal.
    const struct {
        QSizeF size;
        const char* name;
    } names[] = {
        { { 612, 792 }, "612.0pt x 792.0pt" },
        { { 419.53, 595.28 }, "419.53pt x 595.28pt" },
        { { 0.1, 1e21 }, "0.1pt x 1e+21pt" },
    };
    for (const auto& n : names)
        EXPECT_EQ(QMPDFPaper::generatedName(n.size), QString::fromLatin1(n.name));

    // A given name replaces only the name: the identifier still comes from the size, 100 x 200.
    QMPDFPaper::Options options;
    options.name = QStringLiteral("Card");
    options.textMargin = 4;
    const QMPDFPaper named(QSizeF(100, 200), options);
    EXPECT_EQ(named.name(), QStringLiteral("Card"));
    EXPECT_EQ(named.id(), QStringLiteral("100.0pt x 200.0pt"));
    EXPECT_EQ(named.textMargin(), 4);
}

} // namespace
