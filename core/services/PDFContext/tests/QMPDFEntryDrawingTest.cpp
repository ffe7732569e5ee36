// What a printed entry looks like: pages rasterised through poppler and
// their pixels inspected.

#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Attachments/ImageCache/QMImageCacheDatasource.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/tests/QMImageFixtures.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Editor/tests/QMEditorTextFixture.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/PDFContext/QMPDFContext.h"
#include "core/services/PDFContext/tests/QMPDFTestSupport.h"

#include "platform/testsupport/TestHome.h"
#include "platform/text/tests/FontProcess.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>

namespace {

// Page `index` of the context's finished document at 72 dpi (one pixel per
// point), or a null image.
QImage renderedPage(QMPDFContext& context, int index)
{
    // The bytes are parsed anew on each call, so the picture shows what the context holds at that
    // moment; call it once rendering has ended.
    const std::unique_ptr<Poppler::Document> document = pdftest::readPDF(*context.pdfOutputDefaultMutableData());
    // An index past the last page gives a null image, which callers must rule out before they read
    // pixels. An output that cannot be read as a PDF ends the same way.
    if (!document || index >= document->numPages())
        return {};
    return document->page(index)->renderToImage(72, 72);
}

// All three channels must be above 245, so the faint tint of a smoothed edge still passes as
// white, while a strong colour such as (255, 255, 0) counts as ink because its blue is 0.
bool isWhite(QRgb pixel)
{
    return qRed(pixel) > 245 && qGreen(pixel) > 245 && qBlue(pixel) > 245;
}

int nonWhitePixels(const QImage& image, const QRect& area)
{
    int count = 0;
    // QImage::pixel() must not be asked for a point outside the image, and callers pass strips
    // that may start left of the page. An area wholly outside becomes an empty rectangle, the
    // loops do not run and the count is 0.
    const QRect clipped = area.intersected(image.rect());
    // QRect's bottom() and right() are the last row and column inside it, hence <=; with < one row
    // and one column would be missed.
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            count += isWhite(image.pixel(x, y)) ? 0 : 1;
    return count;
}

// The smallest rectangle holding every non-white pixel of `area`.
QRect inkBounds(const QImage& image, const QRect& area)
{
    // Starts null, and uniting a null rectangle with another gives the other, so the first ink
    // pixel sets the bounds. With no ink it stays null, which callers see as isEmpty().
    QRect bounds;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (!isWhite(image.pixel(x, y)))
                bounds = bounds.united(QRect(x, y, 1, 1));
        }
    return bounds;
}

// The box poppler gives the word on page `index`; empty when absent.
QRectF wordBox(QMPDFContext& context, int index, const QString& word)
{
    const std::unique_ptr<Poppler::Document> document = pdftest::readPDF(*context.pdfOutputDefaultMutableData());
    if (!document || index >= document->numPages())
        return {};
    for (const std::unique_ptr<Poppler::TextBox>& box : document->page(index)->textList()) {
        // The match is exact, case included, and the first box wins, so a test should look up
        // words that stand once on the page. The box is in points, which are also pixels of
        // renderedPage().
        if (box->text() == word)
            return box->boundingBox();
    }
    return {};
}

// Print images read straight from the attachment's file, never cached.
class FileImageSource final : public QMImageCacheDatasource {
public:
    QStringList allImageTypes() override { return { QMCacheImageTypePDFOptimized }; }
    // With no type listed here nothing is meant for the disk, and writeImage() below accepts an
    // image without storing it.
    QStringList diskCachedImageTypes(QMImageCache&) override { return {}; }
    QImage readImageAtURL(QMImageCache&, const QUrl& url) override { return QImage(url.toLocalFile()); }
    QMStatus writeImage(QMImageCache&, const QImage&, const QMCacheImageType&, const QUrl&) override { return {}; }
    std::uint64_t costForImage(QMImageCache&, const QImage& image) override
    {
        // The size of the decoded pixels, not of the file: 600 x 800 at four bytes a pixel costs
        // 1,920,000.
        return std::uint64_t(image.sizeInBytes());
    }
    QMImageCacheProduct produceImage(
        QMImageCache&, const QString&, const QUrl& dataURL, const QMCacheImageType&) override
    {
        // The type asked for is ignored: the image comes back in its full stored size.
        const QImage image(dataURL.toLocalFile());
        // An unreadable file yields the empty alternative, so a null image is not handed on as a
        // product.
        if (image.isNull())
            return std::monostate {};
        return image;
    }
};

// Installs a process image cache over FileImageSource; the cache in place
// before comes back afterwards.
class PrintImageCache {
public:
    // Members are initialised in the order they are declared, so the cache in place is saved
    // before the body installs the new one. The datasource is set before the cache is shared, so
    // nobody meets it without one.
    PrintImageCache()
        : m_saved(QMImageCache::sharedImageCache())
        , m_cache(QMImageCache::create(
              QUrl::fromLocalFile(testsupport::makeScratchDirectory(QStringLiteral("pdf-print-images")))))
    {
        m_cache->setDatasource(std::make_shared<FileImageSource>());
        QMImageCache::setSharedImageCache(m_cache);
    }
    ~PrintImageCache() { QMImageCache::setSharedImageCache(m_saved); }
    // A copy would put the saved cache back when it dies, while the first object still counts on
    // its own being installed.
    PrintImageCache(const PrintImageCache&) = delete;
    PrintImageCache& operator=(const PrintImageCache&) = delete;

private:
    std::shared_ptr<QMImageCache> m_saved;
    std::shared_ptr<QMImageCache> m_cache;
};

} // namespace

// Positions come from poppler's word boxes and ink from the rendered page. The two can be compared
// directly because the page is drawn at one pixel per point.
TEST(QMPDFEntryDrawing, checklist_lines_draw_an_open_or_a_filled_box_before_their_text)
{
    EXPECT_WITH_FONTS({
        QMTestStore store;
        QMEntry* entry = pdftest::makeEntry(store, QString());
        pdftest::setRichBody(*entry,
            editortest::TextBuilder()
                .text(QStringLiteral("Plain opening line\n"))
                .styled(QStringLiteral("Buy milk\n"), editortest::listStyle(QMTextLineListStyleChecked, 0, false))
                .styled(QStringLiteral("Call mom\n"), editortest::listStyle(QMTextLineListStyleChecked, 0, true))
                .text(QStringLiteral("Closing"))
                .build());
        const std::shared_ptr<QMPDFContext> context = pdftest::makeContext();
        context->style().useDate = false;
        context->style().useTime = false;
        const pdftest::Rendered rendered = pdftest::renderList(*context, { entry });
        ASSERT_FALSE(rendered.error);
        const QImage page = renderedPage(*context, 0);
        ASSERT_FALSE(page.isNull());

        const QRectF plain = wordBox(*context, 0, QStringLiteral("Plain"));
        const QRectF buy = wordBox(*context, 0, QStringLiteral("Buy"));
        const QRectF call = wordBox(*context, 0, QStringLiteral("Call"));
        ASSERT_FALSE(plain.isEmpty());
        ASSERT_FALSE(buy.isEmpty());
        ASSERT_FALSE(call.isEmpty());
        EXPECT_GT(buy.left(), plain.left() + 10) << "list lines are indented for their box";
        // The strip in front of each word, as tall as its line.
        const auto strip = [](const QRectF& word) {
            // A word at left 50, top 100 and height 12 gives x 20 to 47 and y 96 to 115. The strip
            // ends two pixels short of the word, so its letters are not taken for part of a box.
            return QRect(int(word.left()) - 30, int(word.top()) - 4, 28, int(word.height()) + 8);
        };
        const QRect openBox = inkBounds(page, strip(buy));
        const QRect filledBox = inkBounds(page, strip(call));
        ASSERT_FALSE(openBox.isEmpty()) << "an unchecked line shows its box";
        ASSERT_FALSE(filledBox.isEmpty()) << "a checked line shows its box";
        EXPECT_NEAR(openBox.width(), openBox.height(), 2) << "a square";
        EXPECT_NEAR(filledBox.width(), openBox.width(), 2) << "both boxes are one size";
        EXPECT_NEAR(filledBox.left(), openBox.left(), 1) << "and stand in one column";
        // Inside the outline an open box is empty and a checked one is
        // mostly ink (the check mark is cut out of it).
        const auto interior = [](const QRect& box) {
            // A quarter off each side drops the outline: a box 12 wide loses 3 per side and leaves
            // 6 x 6. There the open box must have no ink, and the filled one more than 36 / 3 = 12
            // pixels.
            const int inset = box.width() / 4;
            return box.adjusted(inset, inset, -inset, -inset);
        };
        const QRect openInside = interior(openBox);
        const QRect filledInside = interior(filledBox);
        EXPECT_EQ(nonWhitePixels(page, openInside), 0);
        EXPECT_GT(nonWhitePixels(page, filledInside), filledInside.width() * filledInside.height() / 3);
        EXPECT_EQ(nonWhitePixels(page, strip(plain)), 0) << "a plain line has no box";
        // The box lies on its own line: nothing above the first list line's.
        EXPECT_EQ(nonWhitePixels(page,
                      QRect(int(buy.left()) - 30, int(plain.bottom()) + 1, 28,
                          std::max(0, int(buy.top()) - int(plain.bottom()) - 6))),
            0);
    });
}

// The same photo is printed twice, once leading the page and once after a line of text, so only
// its position can explain why the corners differ.
TEST(QMPDFEntryDrawing, a_photo_alone_at_a_page_start_covers_the_whole_page)
{
    EXPECT_WITH_FONTS({
        QMTestStore store;
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&store.mainContext());
        // The paper's own proportions (300 x 400), so the enlarged photo
        // reaches all four edges.
        ASSERT_TRUE(photo->importDataBytes(attachmenttest::jpegOfSize(600, 800)).ok());
        photo->setWidthValue(600);
        photo->setHeightValue(800);
        const PrintImageCache cache;

        struct Case {
            const char* name;
            QString before;
            // Holds for all four corners at once: each is photo, or none is.
            bool fullBleed;
        };
        const QList<Case> cases {
            { "photo alone", QString(), true },
            { "photo after a line of text", QStringLiteral("Some words first\n"), false },
        };
        for (const Case& c : cases) {
            QMEntry* entry = pdftest::makeEntry(store, QString());
            pdftest::setRichBody(
                *entry, c.before, { QMEmbeddedURL::createWithMomentURL(photo->momentURL()) }, QString());
            const std::shared_ptr<QMPDFContext> context = pdftest::makeContext();
            context->style().useDate = false;
            context->style().useTime = false;
            context->style().usePageNumbers = false;
            context->style().useJournal = false;
            const pdftest::Rendered rendered = pdftest::renderList(*context, { entry });
            ASSERT_FALSE(rendered.error) << c.name;
            const QImage page = renderedPage(*context, 0);
            // Paper of 300 x 400 points at 72 dpi gives as many pixels. A null image fails here
            // too, before the corner reads below could leave the picture.
            ASSERT_EQ(page.size(), QSize(300, 400)) << c.name;
            // The photo's flat dark cyan (0, 128, 128).
            const auto isPhoto = [&](int x, int y) {
                // JPEG is lossy and scaling blends pixels, so the colour is matched within a
                // margin. White paper fails on its red of 255.
                const QRgb pixel = page.pixel(x, y);
                return qRed(pixel) < 40 && std::abs(qGreen(pixel) - 128) < 30 && std::abs(qBlue(pixel) - 128) < 30;
            };
            // One pixel in from each edge, as the valid range is 0 to 299 by 0 to 399 and the
            // outermost row may be blended with the paper.
            const QList<QPoint> corners { { 1, 1 }, { 298, 1 }, { 1, 398 }, { 298, 398 } };
            for (const QPoint& corner : corners)
                EXPECT_EQ(isPhoto(corner.x(), corner.y()), c.fullBleed)
                    << c.name << " at " << corner.x() << "," << corner.y();
            // The point lies below the middle of the page, clear of the line of text at the top in
            // the second case.
            EXPECT_TRUE(isPhoto(150, 250)) << c.name << ": the photo is printed either way";
        }
    });
}
