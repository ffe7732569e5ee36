#pragma once
// The paper a PDF context lays pages out on: its size, base margins, the
// inset of the text column, the sideways shift for a binding, and the row
// height limits of media. All values in PDF points (1/72 inch).
//
// The named paper catalogue supplies these values; until a context is given
// one, it uses `standard()`.

#include "QMCore/Editor/QMTextEmbeddedContentStyle.h"

#include <QSizeF>
#include <QString>

struct QMPDFPageSetup {
    QString id;
    QSizeF size;
    double smallerMaxRowHeight = 0;
    double largerMaxRowHeight = 0;
    QMEdgeInsets baseMargins;
    // Added to the left and right margins of the text column.
    double textMargin = 0;
    // How far the text column moves away from the binding on odd and even pages.
    double innerMarginShift = 0;

    // US letter with one-inch margins.
    static QMPDFPageSetup standard();
    // A paper of `size` points with `margins` on every side and no text
    // margin or shift.
    static QMPDFPageSetup withSize(const QSizeF& size, double margins);

    bool operator==(const QMPDFPageSetup& other) const = default;
};
