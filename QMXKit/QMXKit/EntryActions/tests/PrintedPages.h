#pragma once
// A printed or exported PDF read back as a reader sees it: the words of
// each page grouped into lines (with where they stand), the page count, and
// the pages as pictures, so that tests can check the layout an entry got,
// not only that its words are somewhere in the file.

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

class QMEntry;
namespace platform {
class ManagedObjectContext;
}

namespace printedpages {

struct PrintedLine {
    int page = 0;
    QRectF box; // in points, origin at the page's top left
    QStringList words;
};

struct PrintedDocument {
    QList<QSizeF> pageSizes;
    QList<PrintedLine> lines; // page by page, top to bottom
    QList<QImage> pages; // each page at 72 dpi, one pixel per point

    int pageCount() const { return int(pageSizes.size()); }
    // Every word in reading order.
    QStringList words() const;
    // The lines of the document that hold at least `minimumWords` words of
    // `text` (the header's date and place lines hold few or none).
    QList<PrintedLine> linesOf(const QString& text, int minimumWords = 1) const;
};

// The file read back; nothing when it is not a readable PDF.
std::optional<PrintedDocument> readPrintedFile(const QString& path);

// The words of `text` as a reader splits them: letters and digits only.
QStringList wordsOf(const QString& text);

// The words of `expected` that the document does not hold whole, in
// order: a word split over two lines, or one never printed, is listed.
QStringList missingWholeWords(const PrintedDocument& document, const QString& expected);

// Pixels of `page` within `tolerance` of `colour` on each channel.
int pixelsOfColour(const QImage& page, const QColor& colour, int tolerance = 24);

// A long entry's text: `count` paragraphs (one a line) of about twenty
// words, numbered from `first`.
QString longEntryText(int first, int count);

// Gives `entry` the body `firstHalf`, a photo of 800 x 600 points in the
// flat `colour` (written to `file` and taken in), then `secondHalf`.
void setBodyWithPhoto(platform::ManagedObjectContext& context, QMEntry& entry, const QString& firstHalf,
    const QColor& colour, const QString& file, const QString& secondHalf);

struct LayoutExpectation {
    QString text; // the entry's body as written
    int maximumPages = 0; // the text's pages with room to spare
    std::optional<QColor> photo; // a flat colour that must cover an area
    int photoPixels = 0; // of at least this many points on one page
};

// What differs from the layout a reader expects: the body's lines fill
// the text column (many words a line, none split), every word printed
// whole and the text's last words last, a sane page count, the photo
// drawn. Empty when the document looks right.
QStringList layoutProblems(const PrintedDocument& document, const LayoutExpectation& expected);

} // namespace printedpages
