// The headless entry view: laying out and painting one band, printed media and grey boxes, and
// being the default view.
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/PDFContext/QMHeadlessEntryView.h"
#include "core/services/PDFContext/QMPDFContext.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"

#include "platform/text/tests/FontProcess.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// The rows of `image` that hold a pixel that is not white.
std::pair<int, int> paintedRows(const QImage& image)
{
    // Both stay -1 for an image that is white throughout, so a caller has to check the first row
    // before it uses the range.
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                // The first row is set once, while the last is overwritten by every later painted
                // row. One pixel settles a row, hence the break. Paint in rows 20 to 79 gives {
                // 20, 79 }, even with white rows between them.
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return { first, last };
}

} // namespace

// The layout part goes from width 300 to 80 and back: the height must grow and then return to
// exactly its first value, which shows that nothing of the narrow layout is left over. Moving the
// origin changes the frame but neither the bounds nor the height.
TEST(QMHeadlessEntryView, lays_out_an_entry_and_paints_only_its_band)
{
    // The band starts at 50 in the entry, is 60 high and is painted at y = 20, so paint may only
    // lie between rows 20 and 80. The height check above 200 makes sure the band falls inside the
    // text. The image is 40 rows taller than the whole entry, so lines painted outside the band
    // would have room to show up. The painter has to end before the pixels are read.
    EXPECT_WITH_FONTS({
        QMTestStore store;
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        QStringList lines;
        for (int i = 1; i <= 30; ++i)
            lines.append(QStringLiteral("Line number %1 of the entry").arg(i));
        entry->setMarkdownText(lines.join('\n'));

        QMHeadlessEntryView view;
        view.setFrame(QRectF(0, 0, 300, 400));
        view.loadEntry(*entry);
        EXPECT_TRUE(view.textStorage().string().startsWith(QStringLiteral("Line number 1 ")));
        const double height = view.contentHeight();
        EXPECT_GT(height, 200) << "thirty lines";

        view.setFrame(QRectF(0, 0, 80, 400));
        EXPECT_GT(view.contentHeight(), height) << "a narrower view wraps the lines";
        // Through the frame shortcuts: a new width lays out again, a new origin does not change it.
        view.setWidth(300);
        EXPECT_DOUBLE_EQ(view.contentHeight(), height) << "back at its width, as it was";
        view.setOrigin(QPointF(12, 30));
        EXPECT_EQ(view.frame(), QRectF(12, 30, 300, 400));
        EXPECT_EQ(view.bounds(), QRectF(0, 0, 300, 400));
        EXPECT_DOUBLE_EQ(view.contentHeight(), height);
        view.setFrame(QRectF(0, 0, 300, 400));

        QImage image(300, int(height) + 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        view.drawBand(painter, 50, 60, QPointF(0, 20));
        painter.end();
        const auto [first, last] = paintedRows(image);
        ASSERT_GE(first, 0) << "the band shows text";
        EXPECT_GE(first, 20);
        EXPECT_LE(last, 20 + 60);
    });
}

// The link in the markdown and the photo's identifier are the same 32 digits, and that ties the
// two together. The test gives the photo a type and a size of 800 by 600 but no picture data, so
// the view has dimensions to reserve and nothing to paint in them.
TEST(QMHeadlessEntryView, markdown_media_print_as_media_and_a_missing_photo_as_a_grey_box)
{
    // U+FFFC is Unicode's object replacement character, which stands in the text where the photo
    // is embedded. The grey pixels are counted by exact colour over the whole image. More than 500
    // are needed, which is less than two full rows of the 300 wide image but more than a few
    // blended glyph edges would give.
    EXPECT_WITH_FONTS({
        QMTestStore store;
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        // As the command line leaves an entry whose photo waits to be imported.
        entry->setMarkdownText(QStringLiteral(
            "# Walk\nBy the river\n![](quillmark-moment://0123456789ABCDEF0123456789ABCDEF)\nHome again"));
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&store.mainContext());
        photo->setIdentifier(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
        photo->setType(QStringLiteral("jpeg"));
        photo->setEntry(entry);
        photo->setWidthValue(800);
        photo->setHeightValue(600);

        QMHeadlessEntryView view;
        view.setFrame(QRectF(0, 0, 300, 400));
        view.loadEntry(*entry);
        const QString shown = view.textStorage().string();
        EXPECT_FALSE(shown.contains(QStringLiteral("quillmark-moment"))) << "the markup never prints";
        EXPECT_FALSE(shown.contains(QStringLiteral("# Walk"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QChar(0xFFFC))) << "the photo is an embedded object";
        EXPECT_TRUE(shown.contains(QStringLiteral("Home again")));

        const double height = view.contentHeight();
        QImage image(300, int(height) + 10, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        view.drawBand(painter, 0, height, QPointF(0, 0));
        painter.end();
        int grey = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                grey += image.pixel(x, y) == qRgb(0xee, 0xee, 0xee);
        EXPECT_GT(grey, 500) << "the missing photo keeps its place as a grey box";
    });
}

TEST(QMHeadlessEntryView, is_the_default_entry_view_of_contexts)
{
    // The test installs no generator of its own, so one must already be in place when it starts.
    EXPECT_TRUE(QMPDFContext::defaultEntryViewGenerator());
    const std::shared_ptr<QMPDFContext> context = QMPDFContext::create();
    // The cast gives null for any other class of view, so this checks the object's actual type and
    // not just that a view exists.
    EXPECT_NE(dynamic_cast<QMHeadlessEntryView*>(&context->view()), nullptr);
    // A new context sizes its view to the paper and sets up the layout.
    EXPECT_EQ(context->view().frame(), QRectF(QPointF(0, 0), context->style().paper.size));
    // The margin must already be set on the new context, before it has been pushed or has drawn
    // anything.
    EXPECT_DOUBLE_EQ(context->view().layoutManager().textMargin(), QMPDFContext::entryViewTextMargin);
}
