/*
 * Runs the blank-page item against a real PDF context, once with room for more pages and once at
 * the page limit. Both tests open page 1 first, because the item begins by ending the page that is
 * open.
 */
#include "QMCore/Books/QMPDFContentBlankPage.h"
#include "QMCore/PDFContext/QMPDFContext.h"
#include "QMCore/PDFContext/tests/QMPDFTestSupport.h"

#include "platform/text/tests/FontProcess.h"

#include <gtest/gtest.h>

// The log line has six leading spaces, two levels of three, because the item logs before it adds
// its own level. It names page 1, which is still open at that moment. The blank page counts in
// pageNum although no number is drawn on it.
TEST(QMPDFContentBlankPage, adds_one_empty_unnumbered_page)
{
    EXPECT_WITH_FONTS({
        const std::shared_ptr<QMPDFContext> context = pdftest::makeContext({ std::nullopt, 100, true });
        ASSERT_TRUE(context->pushContext().ok());
        ASSERT_TRUE(context->startNewPageIfNeeded().ok());
        context->state().currentLogIndentLevel = 2;
        pdftest::LogCapture capture;
        const QMPDFContentBlankPage blank;
        const QMPDFStatus status = blank.drawContent(*context);
        ASSERT_TRUE(status.ok());
        EXPECT_EQ(context->state().pageNum, 2);
        EXPECT_FALSE(context->state().realPageY.has_value()) << "the blank page is ended";
        EXPECT_EQ(context->state().currentLogIndentLevel, 2);
        EXPECT_TRUE(capture.lines().contains(QStringLiteral("      Rendering Blank Page - Page 1 - Entry 0")));
        QMPDFContext::popContext();
        ASSERT_TRUE(context->close().ok());
        // Page 1 ended with its number, page 2 without anything.
        EXPECT_EQ(pdftest::pageTexts(*context->pdfOutputDefaultMutableData()),
            (QStringList { QStringLiteral("1"), QString() }));
    });
}

// The limit is 1 and page 1 is already open, so ending it succeeds and beginning page 2 fails. The
// page count stays at 1, and the level added by the item is taken back.
TEST(QMPDFContentBlankPage, page_limit_error_passes_through_with_indentation_restored)
{
    EXPECT_WITH_FONTS({
        const std::shared_ptr<QMPDFContext> context = pdftest::makeContext({ std::nullopt, 1, true });
        ASSERT_TRUE(context->pushContext().ok());
        ASSERT_TRUE(context->startNewPageIfNeeded().ok());
        const QMPDFStatus status = QMPDFContentBlankPage().drawContent(*context);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error(), QMPDFContextError::limitsBreached()) << "the context's own error";
        EXPECT_EQ(context->state().pageNum, 1);
        EXPECT_EQ(context->state().currentLogIndentLevel, 0);
        QMPDFContext::popContext();
    });
}
