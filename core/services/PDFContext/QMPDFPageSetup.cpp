// The page setup of a paper: its standard form and one with a given size.
#include "core/services/PDFContext/QMPDFPageSetup.h"

#include "core/services/PDFContext/QMPDFPaper.h"

// Fills the page setup struct either by copying a catalogue paper's values or from a size and a
// single margin. The copy is a snapshot that later changes to the paper do not reach. standard()
// builds on withSize() and then sets the fields which that leaves at zero.
QMPDFPageSetup QMPDFPageSetup::ofPaper(const QMPDFPaper& paper)
{
    QMPDFPageSetup setup;
    setup.id = paper.id();
    setup.size = paper.size();
    setup.smallerMaxRowHeight = paper.smallerMaxRowHeight();
    setup.largerMaxRowHeight = paper.largerMaxRowHeight();
    setup.baseMargins = paper.baseMargins();
    setup.textMargin = paper.textMargin();
    setup.innerMarginShift = paper.innerMarginShift();
    return setup;
}

QMPDFPageSetup QMPDFPageSetup::standard()
{
    // Margins of 72 leave 468 by 648 points between them.
    QMPDFPageSetup setup = withSize(QSizeF(612, 792), 72);
    setup.id = QStringLiteral("612.0pt x 792.0pt");
    setup.smallerMaxRowHeight = 150;
    setup.largerMaxRowHeight = 250;
    setup.innerMarginShift = 18;
    return setup;
}

QMPDFPageSetup QMPDFPageSetup::withSize(const QSizeF& size, double margins)
{
    QMPDFPageSetup setup;
    // One fixed decimal, so close sizes can share an id: widths of 595.27 and 595.3 both read
    // "595.3pt".
    setup.id = QStringLiteral("%1pt x %2pt").arg(size.width(), 0, 'f', 1).arg(size.height(), 0, 'f', 1);
    setup.size = size;
    setup.baseMargins = QMEdgeInsets { margins, margins, margins, margins };
    return setup;
}
