// PDF documents: no pages without content, the hard page limit, paged devices, no document
// information, probes and margins.
#include "core/services/PDFContext/QMDiscardingPaintDevice.h"
#include "core/services/PDFContext/QMPDFContext.h"
#include "core/services/PDFContext/tests/QMPDFTestSupport.h"

#include "platform/text/tests/FontProcess.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

using Error = QMPDFContextError;
using pdftest::makeContext;
using pdftest::pages;

// Asking for the graphics context starts the document but no page, and asking again gives the same
// one.
TEST(QMPDFContextDocument, closing_without_content_leaves_a_document_without_pages)
{
    // No output is set, so the bytes are read from the context's default data after close(). They
    // must form a complete PDF that Poppler can open, with a page count of 0. The second close()
    // has nothing left to do and still reports success.
    EXPECT_WITH_FONTS({
        const std::shared_ptr<QMPDFContext> context = makeContext();
        QMPDFGraphicsContext* first = nullptr;
        QMPDFGraphicsContext* second = nullptr;
        ASSERT_TRUE(context->graphicsContext(&first).ok());
        ASSERT_TRUE(context->graphicsContext(&second).ok());
        EXPECT_EQ(first, second);
        ASSERT_TRUE(context->close().ok());
        ASSERT_TRUE(context->pdfOutputDefaultMutableData());
        const QByteArray bytes = *context->pdfOutputDefaultMutableData();
        EXPECT_TRUE(bytes.startsWith("%PDF-"));
        const auto document = pdftest::readPDF(bytes);
        ASSERT_TRUE(document);
        EXPECT_EQ(document->numPages(), 0);
        EXPECT_TRUE(context->close().ok()) << "closing twice is harmless";
        EXPECT_FALSE(QMPDFContext::isActive());
    });
}

// The 3 passed to makeContext is the hard limit that the log message names. The fourth page is
// refused with limitsBreached before any state changes: the page number stays 3 and no page is
// open, so the document can still be closed with its three pages.
TEST(QMPDFContextDocument, pages_stop_at_the_hard_limit_and_carry_their_numbers)
{
    // The file is read only after the context has been popped and closed, since a PDF's closing
    // parts are written when the document ends.
    EXPECT_WITH_FONTS({
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.pdf"));
        const std::shared_ptr<QMPDFContext> context = makeContext({ std::nullopt, 3, true });
        context->setPdfOutput(QMPDFDataConsumer::toFile(path));
        pdftest::LogCapture capture;
        ASSERT_TRUE(context->pushContext().ok());
        for (int i = 1; i <= 3; ++i) {
            // Each round ends its page, so no page is open here and the call has to start the next
            // one.
            ASSERT_TRUE(context->startNewPageIfNeeded().ok());
            EXPECT_EQ(context->state().pageNum, i);
            // Positions count upwards from the bottom edge: a page 400 high with a margin of 20
            // starts at 380.
            EXPECT_DOUBLE_EQ(*context->state().realPageY, 400 - 20);
            context->drawString(platform::AttributedString(QStringLiteral("Body %1").arg(i)), QPointF(-1, -1), true);
            ASSERT_TRUE(context->endPage(true).ok());
            // An empty position is how the state shows that no page is open.
            EXPECT_FALSE(context->state().realPageY.has_value());
        }
        const QMPDFStatus fourth = context->startNewPageIfNeeded();
        ASSERT_FALSE(fourth.ok());
        EXPECT_EQ(fourth.error(), Error::limitsBreached());
        EXPECT_EQ(context->state().pageNum, 3);
        EXPECT_FALSE(context->state().realPageY.has_value());
        QMPDFContext::popContext();
        ASSERT_TRUE(context->close().ok());
        EXPECT_TRUE(capture.lines().join('\n').contains(QStringLiteral(
            "We reached pageNum (3) but have a hard limit (3) and I attempted to make a new page in PDF.")));

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const auto document = pdftest::readPDF(bytes);
        ASSERT_TRUE(document);
        ASSERT_EQ(document->numPages(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(document->page(i)->pageSizeF(), QSizeF(300, 400));
            // An empty rectangle asks Poppler for the text of the whole page; simplified() removes
            // the line breaks and extra spaces it adds.
            const QString text = document->page(i)->text(QRectF()).simplified();
            EXPECT_TRUE(text.contains(QStringLiteral("Body %1").arg(i + 1))) << text.toStdString();
            // The number sits at the foot: 23 points above the bottom edge.
            const QString foot = document->page(i)->text(QRectF(0, 400 - 32, 300, 32)).simplified();
            // The strip covers the lowest 32 points of the page, so a number 23 points above the
            // edge lies inside it and the body text at the top does not. Comparing for equality
            // shows that nothing else is printed there. Poppler counts pages from 0, hence i + 1.
            EXPECT_EQ(foot, QString::number(i + 1));
        }
        for (const QByteArray& key : { QByteArray("/Title ("), QByteArray("/Creator ("), QByteArray("/Author (") })
            EXPECT_FALSE(bytes.contains(key + "Quillmark")) << key.constData();
    });
}

// The context holds only a pointer to the device, so the device is declared first and destroyed
// last. The inner block ends both before the file is read, which lets the writer complete it.
TEST(QMPDFContextDocument, a_paged_device_gets_the_pages_as_drawn_on_its_own_paper)
{
    // At a resolution of 72 one device unit is one point, and without margins the device's origin
    // is the corner of its paper. The context's coordinates then apply unchanged, which the text
    // positions below rely on.
    EXPECT_WITH_FONTS({
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("device.pdf"));
        {
            // As a printer set up for printing to a file: its paper is the
            // user's, larger than the context's 300 x 400.
            QPdfWriter device(path);
            device.setResolution(72);
            device.setPageSize(QPageSize(QSizeF(420, 595), QPageSize::Point, QString(), QPageSize::ExactMatch));
            device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
            const std::shared_ptr<QMPDFContext> context = makeContext();
            context->setPdfOutput(QMPDFDataConsumer::toPagedDevice(&device));
            ASSERT_TRUE(context->pushContext().ok());
            for (int i = 1; i <= 2; ++i) {
                // One line on each of two pages, so the device has to be told to begin a new page
                // between them.
                ASSERT_TRUE(context->startNewPageIfNeeded().ok());
                context->drawString(
                    platform::AttributedString(QStringLiteral("Body %1").arg(i)), QPointF(-1, -1), true);
                ASSERT_TRUE(context->endPage(true).ok());
            }
            QMPDFContext::popContext();
            ASSERT_TRUE(context->close().ok());
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const auto document = pdftest::readPDF(bytes);
        ASSERT_TRUE(document);
        ASSERT_EQ(document->numPages(), 2);
        for (int i = 0; i < 2; ++i) {
            // The device's 420 by 595 must survive; the context's own 300 by 400 does not replace
            // it.
            EXPECT_EQ(document->page(i)->pageSizeF(), QSizeF(420, 595)) << "the device's paper";
            // Drawn in points from the top left: the text within the
            // context's page, as text.
            const QString text = document->page(i)->text(QRectF(0, 0, 300, 400)).simplified();
            // The text has to be found in the top left 300 by 400 points. The check for image
            // objects after the loop makes sure that the page was not handed over as a picture,
            // which would look the same but hold no text.
            EXPECT_TRUE(text.contains(QStringLiteral("Body %1").arg(i + 1))) << text.toStdString();
        }
        EXPECT_FALSE(bytes.contains("/Subtype /Image"));
    });
}

// Both ways of output are tested: a file, and the data that the context collects by default.
TEST(QMPDFContextDocument, rendered_documents_carry_no_document_information)
{
    EXPECT_WITH_FONTS({
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("info.pdf"));
        for (const bool toFile : { false, true }) {
            SCOPED_TRACE(toFile ? "file" : "data");
            const std::shared_ptr<QMPDFContext> context = makeContext();
            // Has to be set before the push, because pushing the context starts its document.
            if (toFile)
                context->setPdfOutput(QMPDFDataConsumer::toFile(path));
            ASSERT_TRUE(context->pushContext().ok());
            ASSERT_TRUE(pages(QStringLiteral("Info"), 2, true)->drawContent(*context).ok());
            QMPDFContext::popContext();
            ASSERT_TRUE(context->close().ok());
            // The raw bytes are searched, so an entry that is still in the file but no longer
            // referred to would be found as well. The last key holds zero bytes and therefore
            // passes its length of 5; without it the key would end at the first zero and be just
            // "Q", which could turn up anywhere.
            QByteArray bytes;
            if (toFile) {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                bytes = file.readAll();
            } else {
                // Copied from the context after close(), when the document is complete.
                bytes = *context->pdfOutputDefaultMutableData();
            }
            // The writer's own entries: the producer names it in UTF-16.
            for (const QByteArray& key : { QByteArray("/Info"), QByteArray("/Producer"), QByteArray("/CreationDate"),
                     QByteArray("/Title"), QByteArray("/Creator"), QByteArray("Q\0t\0 ", 5) })
                EXPECT_FALSE(bytes.contains(key)) << key.constData();
            const auto document = pdftest::readPDF(bytes);
            ASSERT_TRUE(document);
            // Poppler reads the document's structure, so this also covers entries that a byte
            // search cannot see inside a compressed stream.
            EXPECT_TRUE(document->infoKeys().isEmpty()) << document->infoKeys().join(' ').toStdString();
            // The pages must still be readable with the information gone, so the page count and
            // the text of the second page, at index 1, are checked as well.
            ASSERT_EQ(document->numPages(), 2);
            EXPECT_TRUE(document->page(1)->text(QRectF()).contains(QStringLiteral("Info page 2")));
        }
    });
}

// The device part shows why a discarding device is enough for measuring: it drops what is painted,
// but has a size, a resolution of 72 and working font metrics, so text can be laid out on it as on
// a real page.
TEST(QMPDFContextDocument, probe_contexts_draw_nothing_but_count_pages)
{
    // The real context has page 1 open when the probe is made, and the probe takes over that
    // number. Three pages of content then bring the probe to 4, while the real context stays at 1.
    // Its page is still open at close(), which finishes it: the only text in the document is the
    // page number "1". One pop is enough, because the test itself pushes only the real context.
    EXPECT_WITH_FONTS({
        QMDiscardingPaintDevice device(QSizeF(300, 400));
        EXPECT_EQ(device.width(), 300);
        EXPECT_EQ(device.height(), 400);
        EXPECT_EQ(device.logicalDpiX(), 72);
        QPainter painter;
        ASSERT_TRUE(painter.begin(&device));
        painter.drawText(QPointF(10, 10), QStringLiteral("dropped"));
        painter.fillRect(QRectF(0, 0, 300, 400), Qt::black);
        EXPECT_GT(painter.fontMetrics().height(), 0) << "metrics stay available";
        painter.end();

        const std::shared_ptr<QMPDFContext> real = makeContext({ 8, 10, true });
        ASSERT_TRUE(real->pushContext().ok());
        ASSERT_TRUE(real->startNewPageIfNeeded().ok());
        std::shared_ptr<QMPDFContext> probe;
        ASSERT_TRUE(QMPDFContext::createProbe(*real, &probe).ok());
        EXPECT_FALSE(probe->state().renderIntoContext);
        EXPECT_EQ(probe->state().pageNum, 1);
        EXPECT_TRUE(probe->pdfOutput()->isDiscarding());
        ASSERT_TRUE(pages(QStringLiteral("Probe"), 3)->drawContent(*probe).ok());
        EXPECT_EQ(probe->state().pageNum, 4);
        EXPECT_EQ(real->state().pageNum, 1) << "the real context is untouched";
        QMPDFContext::popContext();
        ASSERT_TRUE(real->close().ok());
        EXPECT_EQ(pdftest::pageTexts(*real->pdfOutputDefaultMutableData()), QStringList { QStringLiteral("1") });
    });
}

// The page number is set directly, so the margins can be checked without starting a document.
TEST(QMPDFContextPages, inner_margin_moves_the_column_by_page_parity)
{
    // The left edge without a shift is 20 + 5 = 25 and the column is 300 - 2 × 25 = 250 wide. With
    // a shift of 18, odd pages start at 43 and even pages at 7. With the inner margin switched off
    // there are no insets and the column is back at 25.
    EXPECT_WITH_FONTS({
        const std::shared_ptr<QMPDFContext> context = makeContext();
        context->style().useInnerMargin = true;
        context->style().paper.innerMarginShift = 18;
        context->style().paper.textMargin = 5;
        const double base = 20 + 5;
        const double baseWidth = 300 - 2 * base;
        struct Expectation {
            int page;
            double left;
        };
        for (const Expectation& e :
            { Expectation { 1, base + 18 }, Expectation { 2, base - 18 }, Expectation { 3, base + 18 } }) {
            // The column is worked out from the current page number at every call, so changing the
            // number is enough to move it.
            context->state().pageNum = e.page;
            EXPECT_DOUBLE_EQ(context->textColumnLeft(), e.left) << e.page;
            // The shift moves the column but does not narrow it: on page 1 it runs from 43 to 293,
            // on page 2 from 7 to 257.
            EXPECT_DOUBLE_EQ(context->textColumnWidth(), baseWidth) << e.page;
        }
        context->style().useInnerMargin = false;
        EXPECT_FALSE(context->innerMarginInsets().has_value());
        EXPECT_DOUBLE_EQ(context->textColumnLeft(), base);
    });
}

// A coordinate of -1 stands for the text column's left edge or the current vertical position. The
// last argument decides whether the position moves down by the height of the string.
TEST(QMPDFContextPages, strings_hang_below_their_point_and_advance_only_when_asked)
{
    // Without a page consumeHeight() leaves the position empty instead of starting from 0. On the
    // page the first line hangs from 380 and leaves the position at 380 minus its height. The
    // second is fixed at 100 from the bottom, which Poppler sees as 300 from the top of the 400
    // high page, so the two are looked for at 20 and 300. Page numbers are switched off before
    // endPage(), since the number is drawn when the page ends; the lowest 40 points must then be
    // empty.
    EXPECT_WITH_FONTS({
        const std::shared_ptr<QMPDFContext> context = makeContext();
        ASSERT_TRUE(context->pushContext().ok());
        context->consumeHeight(10);
        EXPECT_FALSE(context->state().realPageY.has_value()) << "no page, no position";
        ASSERT_TRUE(context->startNewPageIfNeeded().ok());
        const platform::AttributedString line(QStringLiteral("Top line"));
        const double height = context->measuredStringHeight(line, context->textColumnLeft());
        ASSERT_GT(height, 0);
        context->drawString(line, QPointF(-1, -1), true);
        EXPECT_DOUBLE_EQ(*context->state().realPageY, 380 - height);
        context->drawString(platform::AttributedString(QStringLiteral("Fixed")), QPointF(-1, 100), false);
        EXPECT_DOUBLE_EQ(*context->state().realPageY, 380 - height) << "a fixed point does not move the position";
        context->style().usePageNumbers = false;
        ASSERT_TRUE(context->endPage(true).ok());
        QMPDFContext::popContext();
        ASSERT_TRUE(context->close().ok());

        const auto document = pdftest::readPDF(*context->pdfOutputDefaultMutableData());
        ASSERT_TRUE(document);
        ASSERT_EQ(document->numPages(), 1);
        const std::unique_ptr<Poppler::Page> page = document->page(0);
        // Poppler measures from the top: the first line lies just below the top margin.
        EXPECT_EQ(page->text(QRectF(0, 20, 300, height + 1)).simplified(), QStringLiteral("Top line"));
        EXPECT_EQ(page->text(QRectF(0, 300, 300, height + 1)).simplified(), QStringLiteral("Fixed"));
        EXPECT_EQ(page->text(QRectF(0, 360, 300, 40)).simplified(), QString()) << "page numbers off";
    });
}

// Contexts form a stack: the one pushed last is current, and popping brings back the one below
// with its graphics context. Popping an empty stack is allowed and does nothing.
TEST(QMPDFContextStack, contexts_nest_and_restore_what_was_current)
{
    // The second context has page numbers on in its own style and off in the queued one. Pushing
    // it makes style() give the queued style, and popping puts its own back, so a change made for
    // one item does not stay with the context. The third context is to write into a directory that
    // does not exist. Its push fails with a dataConsumer error and leaves the stack empty, so a
    // caller must not pop after a failed push.
    EXPECT_WITH_FONTS({
        EXPECT_EQ(QMPDFContext::currentContext(), nullptr);
        QMPDFContext::popContext(); // empty stack: nothing happens
        EXPECT_FALSE(QMPDFContext::isActive());

        const std::shared_ptr<QMPDFContext> first = makeContext();
        const std::shared_ptr<QMPDFContext> second = makeContext();
        QMPDFContextStyle queuedStyle = second->style();
        queuedStyle.usePageNumbers = false;
        second->state().currentQueuedContentStyle = queuedStyle;

        ASSERT_TRUE(first->pushContext().ok());
        QMPDFGraphicsContext* firstSurface = QMPDFContext::currentGraphicsContext();
        ASSERT_NE(firstSurface, nullptr);
        ASSERT_TRUE(second->pushContext().ok());
        EXPECT_EQ(QMPDFContext::currentContext(), second.get());
        EXPECT_NE(QMPDFContext::currentGraphicsContext(), firstSurface);
        EXPECT_FALSE(second->style().usePageNumbers) << "the queued item's style applies while current";
        QMPDFContext::popContext();
        EXPECT_TRUE(second->style().usePageNumbers) << "popping restores the context's own style";
        EXPECT_EQ(QMPDFContext::currentContext(), first.get());
        EXPECT_EQ(QMPDFContext::currentGraphicsContext(), firstSurface);
        QMPDFContext::popContext();
        EXPECT_FALSE(QMPDFContext::isActive());
        EXPECT_EQ(QMPDFContext::currentGraphicsContext(), nullptr);

        // A context whose document cannot start is not pushed.
        const std::shared_ptr<QMPDFContext> broken = makeContext();
        broken->setPdfOutput(QMPDFDataConsumer::toFile(QStringLiteral("/nonexistent-dir/out.pdf")));
        const QMPDFStatus status = broken->pushContext();
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().kind(), Error::Kind::dataConsumer);
        EXPECT_FALSE(QMPDFContext::isActive());
    });
}

// The first context is never closed here. Releasing it at the end of the inner block has to finish
// its open page and write the file, including the page number.
TEST(QMPDFContextDocument, releasing_a_context_finishes_its_file_on_its_own_pages)
{
    // The other context is pushed with a page open just before the release, so it is current while
    // the first one finishes. Each document must end up with exactly its own number: "Kept 1" in
    // the file and "1" in the other. A number drawn on whichever context is current would be
    // missing from the file and appear twice in the other. The pop after the block belongs to the
    // other context, as the first was popped before its release.
    EXPECT_WITH_FONTS({
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("released.pdf"));
        const std::shared_ptr<QMPDFContext> other = makeContext();
        {
            const std::shared_ptr<QMPDFContext> context = makeContext();
            context->setPdfOutput(QMPDFDataConsumer::toFile(path));
            ASSERT_TRUE(context->pushContext().ok());
            ASSERT_TRUE(context->startNewPageIfNeeded().ok());
            context->drawString(platform::AttributedString(QStringLiteral("Kept")), QPointF(-1, -1), true);
            QMPDFContext::popContext();
            // Another context is current while this one is released.
            ASSERT_TRUE(other->pushContext().ok());
            ASSERT_TRUE(other->startNewPageIfNeeded().ok());
        }
        QMPDFContext::popContext();
        ASSERT_TRUE(other->close().ok());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(pdftest::pageTexts(file.readAll()), QStringList { QStringLiteral("Kept 1") });
        EXPECT_EQ(pdftest::pageTexts(*other->pdfOutputDefaultMutableData()), QStringList { QStringLiteral("1") })
            << "the released context's page number stays on its own page";
    });
}
