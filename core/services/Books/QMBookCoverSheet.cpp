// Cover sheet geometry: pages per inch, page block thickness, spine width, face and sheet sizes for
// a book.
#include "core/services/Books/QMBookCoverSheet.h"

#include "core/services/Books/QMPDFFullCover.h"

#include <algorithm>

double QMBookCoverSheet::pagesPerInch(QMBookPaperStock stock)
{
    return stock == QMBookPaperStock::color ? 400 : 444;
}

double QMBookCoverSheet::pageBlockThickness(int pageCount, QMBookPaperStock stock)
{
    const long long pages = std::max(0, pageCount);
    const long long printed = pages + pages % 2;
    return double(printed) / pagesPerInch(stock) * 72;
}

double QMBookCoverSheet::spineWidth(int pageCount, QMBookPaperStock stock, bool hardCover)
{
    return pageBlockThickness(pageCount, stock) + (hardCover ? hardCoverBoards : 0);
}

QMBookCoverSheet QMBookCoverSheet::forBook(
    const QSizeF& trimSize, int pageCount, bool hardCover, QMBookPaperStock stock)
{
    return { trimSize, spineWidth(pageCount, stock, hardCover), hardCover };
}

QSizeF QMBookCoverSheet::faceSize() const
{
    if (!hardCover)
        return trimSize;
    return { trimSize.width() + hardCoverBoardOverhang, trimSize.height() + 2 * hardCoverBoardOverhang };
}

QSizeF QMBookCoverSheet::sheetSize() const
{
    const QSizeF face = faceSize();
    const double margin = outerMargin();
    return { 2 * margin + 2 * face.width() + 2 * hinge() + spine, 2 * margin + face.height() };
}

void QMBookCoverSheet::applyTo(QMPDFFullCover& cover) const
{
    const double margin = outerMargin();
    const QSizeF face = faceSize();
    // The back cover is laid out on its face; the full cover's own colour
    // fills the margins round it. The front cover and the spine reach one
    // bleed beyond the face, so their photo and colour run off the trim (of
    // a hard cover, onto the wrap) while the front's text keeps its margin
    // from the face's edge.
    cover.setBackLeftWrap(margin);
    cover.setBackTopWrap(margin);
    cover.setBackBottomWrap(margin);
    cover.setFrontTopWrap(margin);
    cover.setFrontBottomWrap(margin);
    cover.setFrontRightWrap(margin);
    cover.setSpineTopWrap(margin);
    cover.setSpineBottomWrap(margin);
    cover.setFrontCoverImageBleed(bleed);
    cover.setCoverSpineGap(hinge());
    cover.setFrontCoverWidth(face.width());
    cover.setBackCoverWidth(face.width());
    cover.setSpineImagePosition(hardCover ? QMPDFSpineImagePosition::HardCover : QMPDFSpineImagePosition::SoftCover);
}
