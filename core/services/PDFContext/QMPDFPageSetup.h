#pragma once
// The paper a PDF context lays pages out on: its size, base margins, the
// inset of the text column, the sideways shift for a binding, and the row
// height limits of media. All values in PDF points (1/72 inch).
//
// A context's default style takes these values from a paper of the
// catalogue (`ofPaper`, QMPDFPaper); `standard()` and `withSize` make
// papers outside it.

#include "qmcoreservices_export.h"
#include "core/entities/Editor/Styles/QMTextEmbeddedContentStyle.h"

#include <QSizeF>
#include <QString>

class QMPDFPaper;

struct QMCORESERVICES_EXPORT QMPDFPageSetup {
    QString id;
    QSizeF size;
    double smallerMaxRowHeight = 0;
    double largerMaxRowHeight = 0;
    QMEdgeInsets baseMargins;
    // Added to the left and right margins of the text column.
    double textMargin = 0;
    // How far the text column moves away from the binding on odd and even pages.
    double innerMarginShift = 0;

    // The values of a catalogue paper.
    static QMPDFPageSetup ofPaper(const QMPDFPaper& paper);
    // US letter with one-inch margins.
    static QMPDFPageSetup standard();
    // A paper of `size` points with `margins` on every side and no text
    // margin or shift.
    static QMPDFPageSetup withSize(const QSizeF& size, double margins);

    bool operator==(const QMPDFPageSetup& other) const = default;
};
