// Reading a printed or exported PDF back for tests: words grouped into lines, page count and page
// pictures.
#include "QMXKit/EntryActions/tests/PrintedPages.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Body/QMEditorTextToNodes.h"
#include "core/entities/Editor/Content/QMEditorContentBuilder.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/Entries/Entry/QMEntry.h"

#include "platform/text/AttributedString.h"

#include <gtest/gtest.h>

#include <poppler/qt6/poppler-qt6.h>

#include <QColor>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace printedpages {

namespace {

// Poppler's words of one page grouped into lines: words whose vertical
// middles lie within half a word's height of each other share a line.
QList<PrintedLine> linesOfPage(Poppler::Page& page, int index)
{
    struct Word {
        QRectF box;
        QString text;
    };
    std::vector<Word> words;
    for (const std::unique_ptr<Poppler::TextBox>& box : page.textList())
        words.push_back({ box->boundingBox(), box->text() });
    // Sorting by vertical middle brings the words of one line next to each other, so the loop
    // below need only look at the latest group.
    std::stable_sort(words.begin(), words.end(),
        [](const Word& a, const Word& b) { return a.box.center().y() < b.box.center().y(); });
    std::vector<std::vector<Word>> grouped;
    QList<QRectF> boxes;
    for (const Word& word : words) {
        if (!grouped.empty()
            && std::abs(boxes.back().center().y() - word.box.center().y())
                < std::max(2.0, std::min(boxes.back().height(), word.box.height()) * 0.5)) {
            grouped.back().push_back(word);
            // The box grows with its words, so the next word is measured against the whole line so
            // far. Spans 100 to 112 and 103 to 115 become 100 to 115, with the middle at 107.5.
            boxes.back() = boxes.back().united(word.box);
            continue;
        }
        grouped.push_back({ word });
        boxes.append(word.box);
    }
    QList<PrintedLine> lines;
    for (std::size_t i = 0; i < grouped.size(); ++i) {
        // Within a line, words from left to right.
        std::stable_sort(grouped[i].begin(), grouped[i].end(),
            [](const Word& a, const Word& b) { return a.box.left() < b.box.left(); });
        // `grouped` and `boxes` grow together above, so index i means the same line in both.
        PrintedLine line { index, boxes.at(qsizetype(i)), {} };
        for (const Word& word : grouped[i])
            line.words.append(word.text);
        lines.append(line);
    }
    return lines;
}

} // namespace

// Everything but letters and digits separates words and is dropped, and case is kept: "don't stop"
// gives "don", "t", "stop". Printed and expected text both pass through here, so they are split by
// the same rule.
QStringList wordsOf(const QString& text)
{
    QStringList words;
    QString current;
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) {
            current.append(c);
        } else if (!current.isEmpty()) {
            words.append(current);
            current.clear();
        }
    }
    // The last word has no separator after it to close it.
    if (!current.isEmpty())
        words.append(current);
    return words;
}

QStringList PrintedDocument::words() const
{
    QStringList all;
    // Each line is split by itself, so the two halves of a word broken across lines stay two words
    // and do not match the whole one.
    for (const PrintedLine& line : lines)
        all.append(wordsOf(line.words.join(QLatin1Char(' '))));
    return all;
}

QList<PrintedLine> PrintedDocument::linesOf(const QString& text, int minimumWords) const
{
    const QStringList expected = wordsOf(text);
    // A set, so the count below is of the line's words that occur anywhere in the text, repeats
    // included: with "the" in the text, the line "the the the" scores 3. Order plays no part.
    const QSet<QString> known(expected.begin(), expected.end());
    QList<PrintedLine> found;
    for (const PrintedLine& line : lines) {
        int matching = 0;
        for (const QString& word : wordsOf(line.words.join(QLatin1Char(' '))))
            matching += known.contains(word) ? 1 : 0;
        if (matching >= minimumWords)
            found.append(line);
    }
    return found;
}

std::optional<PrintedDocument> readPrintedFile(const QString& path)
{
    const std::unique_ptr<Poppler::Document> document(Poppler::Document::load(path));
    if (!document || document->isLocked())
        return std::nullopt;
    PrintedDocument printed;
    for (int index = 0; index < document->numPages(); ++index) {
        const std::unique_ptr<Poppler::Page> page(document->page(index));
        // One unreadable page fails the whole file. Skipping it would shift pageSizes and pages
        // against the page index stored in each line.
        if (!page)
            return std::nullopt;
        printed.pageSizes.append(page->pageSizeF());
        printed.lines.append(linesOfPage(*page, index));
        printed.pages.append(page->renderToImage(72, 72));
    }
    return printed;
}

// Printed words beyond the expected ones, such as a header's, are not reported.
QStringList missingWholeWords(const PrintedDocument& document, const QString& expected)
{
    // Counted, so that a word the text holds twice must be printed twice.
    QHash<QString, int> printed;
    for (const QString& word : document.words())
        printed[word] += 1;
    QStringList missing;
    for (const QString& word : wordsOf(expected)) {
        // operator[] enters 0 for a word that was not printed, which then counts as missing. If
        // "tea" is printed once and expected twice, the first takes the count to 0 and the second
        // is listed.
        int& left = printed[word];
        if (left > 0)
            left -= 1;
        else
            missing.append(word);
    }
    return missing;
}

// The bounds are inclusive and each channel must pass by itself: with tolerance 24, a channel of
// 100 accepts 76 to 124. Transparency is not looked at.
int pixelsOfColour(const QImage& page, const QColor& colour, int tolerance)
{
    int count = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor pixel = page.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) <= tolerance
                && std::abs(pixel.green() - colour.green()) <= tolerance
                && std::abs(pixel.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    return count;
}

// The number is what tells the paragraphs apart: first 5 and count 3 give mornings 5, 6 and 7. No
// newline follows the last one, and a count of 0 gives an empty string.
QString longEntryText(int first, int count)
{
    QStringList body;
    for (int index = first; index < first + count; ++index)
        body.append(QStringLiteral("Morning %1 on the harbour: the ferry crossed the grey water while gulls followed "
                                   "its wake, and children waved from the stone steps below the market.")
                        .arg(index));
    return body.join(QLatin1Char('\n'));
}

void setBodyWithPhoto(platform::ManagedObjectContext& context, QMEntry& entry, const QString& firstHalf,
    const QColor& colour, const QString& file, const QString& secondHalf)
{
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(colour);
    // The file must be written before the import below, which reads the picture from it.
    EXPECT_TRUE(picture.save(file));
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
    photo->setEntry(&entry);
    EXPECT_TRUE(photo->importDataFromURL(QUrl::fromLocalFile(file)).ok());
    platform::MutableAttributedString body;
    // The added newline ends the first half's paragraph, so the photo does not stand in the same
    // line of text.
    body.append(platform::AttributedString(firstHalf + QLatin1Char('\n')));
    // The body refers to the photo by its moment URL; the picture data itself came in through the
    // import above.
    body.append(QMEditorContentBuilder::attributedTextForInsertingEmbeddedContent(
        QMTextEmbeddedContent::create({ QMEmbeddedURL::createWithMomentURL(photo->momentURL()) })));
    body.append(platform::AttributedString(secondHalf));
    // Stored as the JSON of the node document made from the attributed text. The context is not
    // saved here, so that is left to the caller.
    entry.setRichTextJSON(QMEditorTextToNodes::document(body).jsonString());
}

// Collects every difference it finds instead of stopping at the first, so one failing test
// describes the whole layout. Only a document without pages returns early.
QStringList layoutProblems(const PrintedDocument& document, const LayoutExpectation& expected)
{
    QStringList problems;
    if (document.pageCount() == 0)
        return { QStringLiteral("no pages") };
    if (document.pageCount() > expected.maximumPages)
        problems.append(
            QStringLiteral("%1 pages for text that fits %2").arg(document.pageCount()).arg(expected.maximumPages));

    // The body's lines: most are full lines across the column.
    const QList<PrintedLine> body = document.linesOf(expected.text, 3);
    // Lines with fewer than three of the text's words are left out, which also drops a very short
    // last line of a paragraph.
    int fullLines = 0;
    double widest = 0;
    for (const PrintedLine& line : body) {
        fullLines += wordsOf(line.words.join(QLatin1Char(' '))).size() >= 10 ? 1 : 0;
        // Measured against the page the line stands on, as pages may differ in size. On a page 600
        // points wide, some line must span at least 360 to pass the 0.6 limit below.
        widest = std::max(widest, line.box.width() / document.pageSizes.at(line.page).width());
    }
    // At least half of the lines must be full: of 9 lines, 5 are enough (10 against 9) and 4 are
    // not (8 against 9). No body lines at all is a problem as well.
    if (body.isEmpty() || fullLines * 2 < body.size())
        problems.append(QStringLiteral("%1 of %2 body lines hold ten words or more").arg(fullLines).arg(body.size()));
    if (widest < 0.6)
        problems.append(QStringLiteral("the widest body line spans %1 % of the page").arg(int(widest * 100)));

    const QStringList missing = missingWholeWords(document, expected.text);
    if (!missing.isEmpty())
        problems.append(QStringLiteral("%1 words not printed whole, first: %2")
                            .arg(missing.size())
                            .arg(QStringList(missing.mid(0, 8)).join(QLatin1Char(' '))));
    const QStringList written = wordsOf(expected.text);
    // The last six words, or all of them when the text is shorter: three words give a start of -3,
    // which max() lifts to 0.
    const QStringList closing = written.mid(std::max<qsizetype>(0, written.size() - 6));
    QStringList all = document.words();
    // The last page's number stands below the text.
    while (!all.isEmpty() && std::all_of(all.last().begin(), all.last().end(), [](QChar c) { return c.isDigit(); }))
        all.removeLast();
    // The size is compared first, so the start passed to mid() cannot be negative.
    if (all.size() < closing.size() || all.mid(all.size() - closing.size()) != closing)
        problems.append(QStringLiteral("the document does not end with the entry's last words, but with: %1")
                            .arg(QStringList(all.mid(std::max<qsizetype>(0, all.size() - 8))).join(QLatin1Char(' '))));

    if (expected.photo) {
        // The best single page decides. Counts are not added up, so a photo cut in two by a page
        // break must still reach the area on one page.
        int most = 0;
        for (const QImage& page : document.pages)
            most = std::max(most, pixelsOfColour(page, *expected.photo));
        if (most < expected.photoPixels)
            problems.append(QStringLiteral("the photo covers %1 points, not %2").arg(most).arg(expected.photoPixels));
    }
    return problems;
}

} // namespace printedpages
