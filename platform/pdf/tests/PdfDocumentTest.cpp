// PDF documents: files and bytes with pages and sizes, opening errors, rendering on white, and
// bytes outliving the caller's copy.
#include "platform/pdf/PdfDocument.h"

#include "platform/pdf/tests/PdfTestFixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using platform::PdfDocument;

namespace {

// Checks PDF opening, page sizes, error codes and rendering against documents generated on the
// spot. The helper writes fixture bytes into a test's temporary directory and returns the path, or
// an empty string when the write fails or is short. Because QTemporaryDir removes its files when
// destroyed, each test keeps the directory alive while it opens paths in it.
QString writePdfFixture(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

} // namespace

TEST(PdfDocumentTest, OpensFileAndBytesWithPageCountAndSizes)
{
    // The three sizes differ, so a mixed-up page index would show as a wrong size.
    const QByteArray pdf = pdftest::pdfWithPages({ QSizeF(200, 100), QSizeF(300, 600), QSizeF(50, 50) });
    QTemporaryDir dir;
    const QString path = writePdfFixture(dir, QStringLiteral("three.pdf"), pdf);
    ASSERT_FALSE(path.isEmpty());

    // The same expectations run for both ways of opening; the trace names the one that failed.
    for (const bool fromFile : { true, false }) {
        SCOPED_TRACE(fromFile ? "file" : "bytes");
        auto opened = fromFile ? PdfDocument::openFile(path) : PdfDocument::openData(pdf);
        // Must stop the test here, because the result is dereferenced next.
        ASSERT_TRUE(opened.ok()) << qPrintable(opened.error().description());
        const std::shared_ptr<PdfDocument>& document = *opened;
        EXPECT_EQ(document->pageCount(), 3);
        const std::optional<QSizeF> first = document->pageSize(0);
        const std::optional<QSizeF> second = document->pageSize(1);
        ASSERT_TRUE(first && second);
        // One point of tolerance leaves room for rounding when the size is written and read back.
        EXPECT_NEAR(first->width(), 200, 1);
        EXPECT_NEAR(first->height(), 100, 1);
        EXPECT_NEAR(second->width(), 300, 1);
        EXPECT_NEAR(second->height(), 600, 1);
        // With three pages the valid indexes are 0 to 2, so 3 and -1 are the nearest misses on
        // either side.
        EXPECT_FALSE(document->pageSize(3));
        EXPECT_FALSE(document->pageSize(-1));
    }
}

TEST(PdfDocumentTest, OpeningErrorsAreToldApart)
{
    QTemporaryDir dir;
    const QByteArray pdf = pdftest::pdfWithPages({ QSizeF(200, 100) });
    const QByteArray encrypted = pdftest::encryptedCopy(pdf);
    // encryptedCopy returns empty bytes when it finds no trailer to extend. Without this check,
    // the encrypted cases would run on empty input.
    ASSERT_FALSE(encrypted.isEmpty());
    const QString encryptedPath = writePdfFixture(dir, QStringLiteral("locked.pdf"), encrypted);
    // The name ends in .pdf but the content is plain text, so the expected error has to come from
    // the content.
    const QString textPath = writePdfFixture(dir, QStringLiteral("notes.pdf"), QByteArray("just some text\n"));
    const QString missingPath = dir.filePath(QStringLiteral("missing.pdf"));

    struct Case {
        const char* name;
        QMResult<std::shared_ptr<PdfDocument>> result;
        int code;
    };
    // All the documents are opened while this array is built, before the loop looks at any result.
    // "%PDF-nothing" starts like a PDF but holds no document, while the empty array is turned down
    // by openData before the engine is involved.
    const Case cases[] = {
        { "missing file", PdfDocument::openFile(missingPath), platform::PdfDocumentFileNotFound },
        { "folder", PdfDocument::openFile(dir.path()), platform::PdfDocumentFileNotFound },
        { "text file", PdfDocument::openFile(textPath), platform::PdfDocumentNotPDF },
        { "text bytes", PdfDocument::openData(QByteArray("%PDF-nothing")), platform::PdfDocumentNotPDF },
        { "no bytes", PdfDocument::openData(QByteArray()), platform::PdfDocumentNotPDF },
        { "encrypted file", PdfDocument::openFile(encryptedPath), platform::PdfDocumentEncrypted },
        { "encrypted bytes", PdfDocument::openData(encrypted), platform::PdfDocumentEncrypted },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.result.ok());
        // Codes are small integers that mean something only within their domain, so both are
        // compared.
        EXPECT_EQ(c.result.error().domain(), platform::PdfDocumentErrorDomain);
        EXPECT_EQ(c.result.error().code(), c.code) << qPrintable(c.result.error().description());
    }
}

TEST(PdfDocumentTest, RendersPageOnWhiteAtTheAskedSize)
{
    const QByteArray pdf = pdftest::pdfWithPages({ QSizeF(200, 100), QSizeF(100, 400) }, Qt::blue);
    auto opened = PdfDocument::openData(pdf);
    ASSERT_TRUE(opened.ok());
    const std::shared_ptr<PdfDocument> document = *opened;

    // 80 by 40 has the same 2:1 proportions as the 200 by 100 page, so nothing is stretched.
    const QImage exact = document->renderPage(0, QSize(80, 40));
    ASSERT_FALSE(exact.isNull());
    EXPECT_EQ(exact.size(), QSize(80, 40));
    const QColor centre = exact.pixelColor(40, 20);
    // Low red is what proves the fill was drawn: a blank white page would also pass the blue
    // check. The loose limits allow for small colour differences.
    EXPECT_LT(centre.red(), 40);
    EXPECT_GT(centre.blue(), 200);
    EXPECT_FALSE(exact.hasAlphaChannel());

    // The tall second page fitted into a square keeps its proportions.
    const QImage fitted = document->renderPageFitting(1, QSize(500, 500));
    // The page is 100 by 400, so the scale is the smaller of 500/100 and 500/400, which is 1.25,
    // giving 125 by 500.
    EXPECT_EQ(fitted.size(), QSize(125, 500));
    const QImage wide = document->renderPageFitting(0, QSize(500, 500));
    // Here the width is the limit: the smaller of 500/200 and 500/100 is 2.5, giving 500 by 250.
    EXPECT_EQ(wide.size(), QSize(500, 250));

    // The document has two pages, so index 2 is the first one out of range.
    EXPECT_TRUE(document->renderPage(2, QSize(10, 10)).isNull());
    EXPECT_TRUE(document->renderPage(0, QSize(0, 10)).isNull());
    EXPECT_TRUE(document->renderPageFitting(-1, QSize(10, 10)).isNull());
}

TEST(PdfDocumentTest, BytesStayReadableAfterTheCallersCopyIsGone)
{
    // Declared outside the block so that the document outlives both the byte array and the open
    // result.
    std::shared_ptr<PdfDocument> document;
    {
        QByteArray pdf = pdftest::pdfWithPages({ QSizeF(120, 120) }, Qt::green);
        auto opened = PdfDocument::openData(pdf);
        ASSERT_TRUE(opened.ok());
        document = *opened;
        // Overwrites the caller's bytes before they go out of scope. QByteArray detaches on write,
        // so a document holding its own shared copy keeps the old content, while one that merely
        // pointed at this variable would not.
        pdf.fill('x');
    }
    // Rendering after the block makes the reader go back to its bytes once the caller's are gone.
    const QImage page = document->renderPage(0, QSize(12, 12));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.pixelColor(6, 6).green(), 100);
    // White also has full green, so the low red is what tells the green fill from an empty page.
    EXPECT_LT(page.pixelColor(6, 6).red(), 60);
}
