#pragma once
// The size of a printed book's full cover sheet and where its parts go: the
// trimmed face of each cover (the book's page size), the bleed that the
// printer trims away, and the spine, whose width follows from the page count
// and the paper. A soft cover is the faces and the spine with 1/8 inch of
// bleed at every outer edge. A hard cover wraps boards that stand 1/8 inch
// beyond the pages at the head, tail and fore-edge: each face is that much
// larger, 3/4 inch wraps around the boards' edges, a 3/8 inch hinge parts
// each board from the spine, and the spine adds the two boards' thickness.
// All lengths in points.

#include "qmcoreservices_export.h"
#include <QSizeF>

class QMPDFFullCover;

enum class QMBookPaperStock {
    // The black-and-white interior paper: 444 pages to the inch.
    standard,
    // The heavier paper of colour interiors: 400 pages to the inch.
    color,
};

struct QMCORESERVICES_EXPORT QMBookCoverSheet {
    static constexpr double bleed = 9;
    static constexpr double hardCoverWrap = 54;
    static constexpr double hardCoverBoardOverhang = 9;
    static constexpr double hardCoverHinge = 27;
    static constexpr double hardCoverBoards = 18;

    // The pages to an inch of a paper stock.
    static double pagesPerInch(QMBookPaperStock stock);
    // The thickness of the pages: the count rounded up to whole leaves (an
    // even count; none below 0) over the stock's pages per inch.
    static double pageBlockThickness(int pageCount, QMBookPaperStock stock);
    // The page block, and for a hard cover the boards too.
    static double spineWidth(int pageCount, QMBookPaperStock stock, bool hardCover);

    // The sheet of a book of pages of `trimSize`.
    static QMBookCoverSheet forBook(
        const QSizeF& trimSize, int pageCount, bool hardCover, QMBookPaperStock stock = QMBookPaperStock::standard);

    QSizeF trimSize;
    double spine = 0;
    bool hardCover = false;

    // One cover face: the trim, or for a hard cover the board.
    QSizeF faceSize() const;
    // The margin beyond the faces at the sheet's outer edges.
    double outerMargin() const { return hardCover ? hardCoverWrap : bleed; }
    double hinge() const { return hardCover ? hardCoverHinge : 0; }
    QSizeF sheetSize() const;

    // Sets the full cover's widths, wraps, bleed and gap for this sheet, and
    // the ribbon of the binding on its spine.
    void applyTo(QMPDFFullCover& cover) const;
};
