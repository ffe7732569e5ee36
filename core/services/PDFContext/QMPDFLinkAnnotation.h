#pragma once
// Clickable links in the PDF: a link annotation over a rectangle of the
// page being drawn.
//
// Qt's PDF writer has no call for annotations, but it writes one whenever
// it draws a text item whose format carries an anchor target, over that
// item's advance and height. drawLinkAnnotation() draws one invisible space
// with the target, scaled so that this area is exactly the rectangle; no
// visible mark and no extractable text is added. On any other paint device
// nothing is drawn.
//
// The writer copies the target into the PDF as it is, so the target is
// reduced to printable ASCII with parentheses and backslashes
// percent-encoded first (pdfLinkTarget()); otherwise a crafted link could
// end the string and add PDF objects of its own.

#include "qmcoreservices_export.h"
#include <QRectF>
#include <QString>
#include <QUrl>

class QPainter;

// The text written as the annotation's target: the fully encoded URL with
// "(", ")", "\" and anything outside printable ASCII percent-encoded.
QMCORESERVICES_TESTING_EXPORT QString pdfLinkTarget(const QUrl& url);

// Adds a link to `url` over `rect` (the painter's coordinates) on the page
// the painter draws. Only allow-listed links (isAllowedLinkURL) are written;
// empty rectangles are ignored.
QMCORESERVICES_TESTING_EXPORT void drawLinkAnnotation(QPainter& painter, const QRectF& rect, const QUrl& url);
