// The editor view as the PDF renderer's entry view: a context made with one
// sizes it to the paper with the renderer's margin, and it paints an
// entry's text band by band.

#include "QMXKit/EditorView/QMXEntryEditorViewForPDF.h"
#include "QMXKit/EditorView/tests/EditorViewTestSupport.h"

#include "core/entities/Attachments/ImageCache/QMImageCacheTypes.h"
#include "core/services/PDFContext/QMPDFContext.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

TEST(QMXEntryEditorViewForPDF, contexts_lay_entries_out_in_the_editor_view)
{
    const std::shared_ptr<QMPDFContext> context = QMPDFContext::create(QMXMakeEntryEditorViewForPDF());
    // The context hands out its view as a more general type, so the editor's own settings need the
    // cast. It gives null for another kind of view, which the assertion stops before the pointer
    // is used.
    auto* editor = dynamic_cast<QMXEntryEditorView*>(&context->view());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->readOnly());
    EXPECT_EQ(editor->imageVariant(), QMCacheImageTypePDFOptimized);
    EXPECT_TRUE(editor->adjustForMinimumMargin());
    EXPECT_FALSE(context->view().layoutManager().usesLigatures()) << "the text must read back as its letters";
    EXPECT_EQ(context->view().frame(), QRectF(QPointF(0, 0), context->style().paper.size));
    EXPECT_DOUBLE_EQ(context->view().layoutManager().textMargin(), QMPDFContext::entryViewTextMargin);
    // The context still holds the first view, so a new one cannot turn up at the same address by
    // chance.
    EXPECT_NE(QMXMakeEntryEditorViewForPDF(), context->sharedView()) << "one view per call";

    QMTestStore store;
    QMEntry* entry
        = editortest::makeEntry(store, QStringLiteral("# Harbour\nWe walked along the river to the old harbour.\n"));
    context->view().loadEntry(*entry);
    const double height = context->view().contentHeight();
    ASSERT_GT(height, 20);
    // A format without alpha, so an untouched pixel equals opaque white exactly.
    QImage band(int(context->view().frame().width()), 200, QImage::Format_RGB32);
    band.fill(Qt::white);
    QPainter painter(&band);
    // Draws at most the first 150 of the content, moved down by 20. The image is 200 high, which
    // leaves 20 rows above and about 30 below that must stay white.
    context->view().drawBand(painter, 0, std::min(height, 150.0), QPointF(0, 20));
    painter.end();
    int inked = 0;
    int inkedOutside = 0;
    // Any pixel that is not pure white counts as ink, faint glyph edges included. Rows 20 to 170
    // are inside the band and 19 and 171 outside; row 170 is one row of slack for a soft lower
    // edge.
    for (int y = 0; y < band.height(); ++y)
        for (int x = 0; x < band.width(); ++x)
            if (band.pixel(x, y) != qRgb(255, 255, 255))
                ++(y < 20 || y > 20 + 150 ? inkedOutside : inked);
    EXPECT_GT(inked, 50) << "the entry's text is painted";
    EXPECT_EQ(inkedOutside, 0) << "nothing outside the band";
}
