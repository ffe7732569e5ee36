// Cover PDFs: the full sheet as one page, unwritable files, reading and writing cover designs, and
// the non-free cover faces.
#include "core/services/Books/QMBookCoverPDF.h"
#include "core/services/Books/QMBookPageFont.h"
#include "core/services/Books/QMPDFCoverFonts.h"
#include "core/services/Books/QMPDFFullCover.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/Books/QMBook.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/PDFContext/QMPDFPrefs.h"
#include "core/foundation/Support/QMMD5.h"

#include "platform/testsupport/TestHome.h"
#include "platform/text/tests/FontProcess.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>

namespace {

// A photo with some structure, so a screenshot reads as one: sky, sun, sea.
QImage sampleCoverPhoto(int width, int height, const QColor& sky, const QColor& sea)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The horizon lies at 60 % of the height: this gradient ends where the sea's begins, so the
    // two filled rectangles meet without a gap.
    QLinearGradient skyGradient(0, 0, 0, height * 0.6);
    skyGradient.setColorAt(0, sky.darker(130));
    skyGradient.setColorAt(1, sky.lighter(140));
    painter.fillRect(QRectF(0, 0, width, height * 0.6), skyGradient);
    painter.setBrush(QColor(255, 214, 120));
    painter.setPen(Qt::NoPen);
    // Both radii are taken from the width, so the sun stays round in any format. At 1200 × 1600
    // its centre is (816, 672) and its radius 108, which ends at 780, above the horizon at 960.
    painter.drawEllipse(QPointF(width * 0.68, height * 0.42), width * 0.09, width * 0.09);
    QLinearGradient seaGradient(0, height * 0.6, 0, height);
    seaGradient.setColorAt(0, sea.lighter(120));
    seaGradient.setColorAt(1, sea.darker(160));
    painter.fillRect(QRectF(0, height * 0.6, width, height * 0.4), seaGradient);
    // The return value may be made before the painter's destructor runs, so painting is ended
    // explicitly first.
    painter.end();
    return image;
}

QMBookCoverDesign sampleCoverDesign()
{
    QMBookCoverDesign design;
    design.title = QStringLiteral("A Summer by the Sea");
    design.subtitle = QStringLiteral("June – August 2024");
    design.author = QStringLiteral("Ann van Dijk");
    design.color = QColor(0x1F, 0x4E, 0x79);
    // One portrait photo for the front and four square ones for the back, each in other colours,
    // so the slots can be told apart in a rendered cover.
    design.frontPhotos = { sampleCoverPhoto(1200, 1600, QColor(70, 140, 210), QColor(20, 80, 120)) };
    design.backPhotos = { sampleCoverPhoto(600, 600, QColor(230, 150, 90), QColor(60, 70, 110)),
        sampleCoverPhoto(600, 600, QColor(120, 180, 220), QColor(30, 110, 90)),
        sampleCoverPhoto(600, 600, QColor(200, 200, 210), QColor(50, 60, 70)),
        sampleCoverPhoto(600, 600, QColor(250, 190, 120), QColor(120, 60, 40)) };
    // The last two arguments are outputs: the call fills the figures and their captions, which the
    // back cover later receives as two parallel lists.
    QMBookCoverDesign::statistics(214, 92, 388, 61250, 7, 1, design.stats, design.statsDescs);
    design.pageCount = 200;
    return design;
}

// The "/MediaBox [0 0 w h]" of a written PDF page.
QSizeF pdfMediaBox(const QByteArray& pdf)
{
    // Matches only a box that starts at 0 0, and the first one found counts, which is enough for a
    // file with one page. "/MediaBox [0 0 841.5 612]" gives 841.5 × 612. Latin-1 turns each byte
    // into one character, so binary streams in the file do no harm to the search.
    const QRegularExpression box(QStringLiteral(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])"));
    const QRegularExpressionMatch match = box.match(QString::fromLatin1(pdf));
    // The default QSizeF has sides of -1, so a missing box fails the size comparison in the caller
    // instead of passing as some real size.
    if (!match.hasMatch())
        return {};
    return { match.captured(1).toDouble(), match.captured(2).toDouble() };
}

// Counts the pixels that differ from `background` at all, in any channel including alpha, so
// softened text edges count as drawn. The caller passes an opaque colour and an area in image
// pixels, not in points.
int pixelsUnlike(const QImage& image, const QRectF& area, QRgb background)
{
    int count = 0;
    // The area is rounded outwards to whole pixels and then cut to the image, because pixel() must
    // not be asked for a position outside it. An area wholly outside counts as 0.
    const QRect pixels = area.toAlignedRect().intersected(image.rect());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (image.pixel(x, y) != background)
                ++count;
    return count;
}

} // namespace

TEST(QMBookCoverPDF, writes_the_full_cover_sheet_as_one_page_of_its_size)
{
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("cover-pdf"));
    EXPECT_WITH_FONTS({
        for (const bool hard : { false, true }) {
            // Each binding starts from a fresh design, and the sheet is computed only after
            // hardCover is set, so the design and the sheet given to the writer agree.
            QMBookCoverDesign design = sampleCoverDesign();
            design.hardCover = hard;
            const QMBookCoverSheet sheet = coverSheetForDesign(design);
            const QString path = folder + (hard ? "/hard.pdf" : "/soft.pdf");
            const QMResult<QString> digest = writeFullCoverPDF(design, sheet, path);
            // Fatal on purpose of the dereference further down: *digest may be read only when the
            // write succeeded.
            ASSERT_TRUE(digest.ok()) << digest.error().description().toStdString();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            EXPECT_TRUE(bytes.startsWith("%PDF-"));
            // The digest covers the complete file as it lies on disk, so anything written after it
            // was taken would show here.
            EXPECT_EQ(*digest, qm_MD5(bytes));
            // The newline or space after "/Page" keeps the page tree's "/Type /Pages" out of the
            // count.
            EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), 1) << hard;
            const QSizeF box = pdfMediaBox(bytes);
            // One point of tolerance leaves room for rounding of the page size in the PDF. The
            // `hard` value in the message tells which binding failed.
            EXPECT_NEAR(box.width(), sheet.sheetSize().width(), 1) << hard;
            EXPECT_NEAR(box.height(), sheet.sheetSize().height(), 1) << hard;
        }
    });
}

TEST(QMBookCoverPDF, a_file_that_cannot_be_written_is_an_error_and_leaves_nothing)
{
    // This folder exists, but the path used below leads through two subfolders that do not. The
    // writer is expected neither to create them nor to leave a partial file, and to report the
    // failure by domain and code rather than by its text alone.
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("cover-pdf-fail"));
    EXPECT_WITH_FONTS({
        const QString path = folder + "/missing/folder/cover.pdf";
        const QMBookCoverDesign design = sampleCoverDesign();
        const QMResult<QString> digest = writeFullCoverPDF(design, coverSheetForDesign(design), path);
        ASSERT_FALSE(digest.ok());
        EXPECT_EQ(digest.error().domain(), QMBookCoverErrorDomain);
        EXPECT_EQ(digest.error().code(), QMBookCoverErrorWriteFailed);
        EXPECT_FALSE(QFile::exists(path));
    });
}

namespace {

// Gives each test a data model in a scratch folder of its own, plus helpers that insert photos and
// a filled-in book into its main context. The helpers rely on SetUp() having opened the store.
class QMBookCoverDesignTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = testsupport::makeScratchDirectory(QStringLiteral("cover-book"));
        QMResult<std::shared_ptr<QMDataModel>> opened
            = QMDataModel::prepareBaseContextWithStoreURL(QUrl::fromLocalFile(m_folder + "/Quillmark.sqlite"));
        // A fatal failure here makes GoogleTest skip the test body but still call TearDown(),
        // which is why that method checks the pointer before using it.
        ASSERT_TRUE(opened.ok());
        m_dataModel = *opened;
    }
    void TearDown() override
    {
        if (m_dataModel)
            m_dataModel->deleteDataModel();
    }
    platform::ManagedObjectContext& context() { return m_dataModel->mainContext(); }

    // A photo whose data file holds `image` as PNG, named by its digest.
    QMPhoto* photoWithImage(const QImage& image)
    {
        // The digest is taken from the encoded PNG bytes, not from the pixels, so it matches the
        // content of the file written below.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
        // Must come before dataURL(), since the file is named by the digest.
        photo->setMd5(qm_MD5(png));
        const QString path = photo->dataURL().toLocalFile();
        // QFile does not create folders, so the photo's folder has to exist before the file is
        // opened.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(png);
        return photo;
    }

    // The entry, day, photo, word and city counts all differ (12, 9, 30, 4000 and 2), so figures
    // that change places show up in the comparison. No subtitle is set, which lets a test check
    // for its absence.
    QMBook* sampleBook()
    {
        QMBook* book = QMBook::insertInManagedObjectContext(&context());
        book->setTitle(QStringLiteral("Sea"));
        book->setAuthor(QStringLiteral("Ann"));
        book->setColor(QColor(0x12, 0x34, 0x56));
        book->setFontSizeValue(36);
        // The photos are recognised by their size alone: 8 × 6 on the front, 4 × 4 and 5 × 5 on
        // the back.
        book->setFrontPhotos({ photoWithImage(QImage(8, 6, QImage::Format_RGB32)) });
        book->setBackPhotos(
            { photoWithImage(QImage(4, 4, QImage::Format_RGB32)), photoWithImage(QImage(5, 5, QImage::Format_RGB32)) });
        // Only some placement values are set, on the front photo and on the second back photo. The
        // others are expected to read as 0, and the test compares whole placements to see that.
        book->setCoverPhotoPosXValue(3);
        book->setCoverPhotoScaleValue(1.5);
        book->setBackCoverPhotoTwoRotationValue(0.5);
        book->setBackCoverPhotoTwoScaleValue(2);
        book->setShowStatsValue(true);
        book->setEntryCountValue(12);
        book->setDayCountValue(9);
        book->setPhotoCountValue(30);
        book->setWordCountValue(4000);
        book->setCityCountValue(2);
        book->setHardCoverValue(true);
        book->setPageCountValue(120);
        // The single journal supplies the last figure, "1", and with it the singular caption.
        book->setJournals({ QMJournal::insertInManagedObjectContext(&context()) });
        return book;
    }

    QString m_folder;
    std::shared_ptr<QMDataModel> m_dataModel;
};

} // namespace

TEST_F(QMBookCoverDesignTest, reads_the_books_cover_settings_and_photos)
{
    QMBook* book = sampleBook();
    const QMBookCoverDesign design = QMBookCoverDesign::fromBook(*book);
    EXPECT_EQ(design.title, QStringLiteral("Sea"));
    // A subtitle that was never set must arrive as no value, not as an empty text.
    EXPECT_FALSE(design.subtitle.has_value());
    EXPECT_EQ(design.author, QStringLiteral("Ann"));
    EXPECT_EQ(design.color.rgb(), qRgb(0x12, 0x34, 0x56));
    EXPECT_DOUBLE_EQ(design.titleFontSize, 36);
    // The size checks are fatal, so the indexing after them cannot run past the end of a list that
    // came out too short.
    ASSERT_EQ(design.frontPhotos.size(), 1);
    EXPECT_EQ(design.frontPhotos[0].size(), QSize(8, 6));
    ASSERT_EQ(design.backPhotos.size(), 2);
    EXPECT_EQ(design.backPhotos[1].size(), QSize(5, 5));
    // The values stand in the order scale, horizontal position, a third value left at 0, and
    // rotation. This one comes from the scale of 1.5 and the X position of 3.
    EXPECT_EQ(design.frontPlacement, (QMPDFBackCover::Placement { 1.5, 3, 0, 0 }));
    // Index 1 is the book's photo "Two", as the list counts from zero.
    EXPECT_EQ(design.backPlacements[1], (QMPDFBackCover::Placement { 2, 0, 0, 0.5 }));
    // The sense is reversed between the two types: the book says show, the design says hidden.
    EXPECT_FALSE(design.statsHidden);
    // The word count is expected in the default locale's notation, for example "4,000" in US
    // English, so the test does not depend on the machine's language. The other figures are too
    // small for a group separator.
    EXPECT_EQ(design.stats, (QStringList { "12", "9", "30", QLocale().toString(4000), "2", "1" }));
    EXPECT_EQ(design.statsDescs.last(), QStringLiteral("JOURNAL"));
    EXPECT_TRUE(design.hardCover);
    EXPECT_EQ(design.pageCount, 120);

    // The second half follows the same values one step further, from the design into the front,
    // spine and back of the full cover.
    QMPDFFullCover cover;
    configureFullCover(cover, design, coverSheetForDesign(design));
    EXPECT_EQ(cover.frontCover().title(), QStringLiteral("Sea"));
    EXPECT_EQ(cover.spine().author(), QStringLiteral("Ann"));
    EXPECT_DOUBLE_EQ(cover.frontCover().titleFontSize(), 36);
    EXPECT_EQ(cover.backCover().imageSlots().size(), 2);
    EXPECT_DOUBLE_EQ(cover.backCover().placement(1).scale, 2);
    EXPECT_EQ(cover.spine().color()->rgb(), qRgb(0x12, 0x34, 0x56));
    EXPECT_EQ(cover.spine().spineImagePosition(), QMPDFSpineImagePosition::HardCover);
    // Laid out in memory, the width must match almost exactly, whereas the written PDF is allowed
    // a whole point.
    EXPECT_NEAR(cover.frame().width(), coverSheetForDesign(design).sheetSize().width(), 1e-9);
}

TEST_F(QMBookCoverDesignTest, a_photo_that_cannot_be_read_is_left_out)
{
    QMBook* book = sampleBook();
    QMPhoto* missing = QMPhoto::insertInManagedObjectContext(&context());
    // A digest of 32 times "f" for which no data file is ever written, so the record exists but
    // its image cannot be loaded.
    missing->setMd5(QString(32, QLatin1Char('f')));
    book->setFrontPhotos({ missing });
    const QMBookCoverDesign design = QMBookCoverDesign::fromBook(*book);
    EXPECT_TRUE(design.frontPhotos.isEmpty());
    // The unreadable front photo must not cost the book its readable back photos.
    EXPECT_EQ(design.backPhotos.size(), 2);
}

TEST_F(QMBookCoverDesignTest, writing_a_books_cover_records_the_file_in_the_book)
{
    // The uploaded flag is set beforehand so that its reset by a new cover file can be seen. The
    // failing second write runs on the same book after a success, which shows that a failure takes
    // back the available flag instead of leaving the earlier true in place.
    EXPECT_WITH_FONTS({
        QMBook* book = sampleBook();
        book->setCoverFileUploadedValue(true);
        const QString path = m_folder + "/cover.pdf";
        const QMResult<QString> digest = writeFullCoverPDFForBook(*book, path);
        ASSERT_TRUE(digest.ok());
        EXPECT_EQ(book->coverFilePath(), path);
        EXPECT_TRUE(book->coverFileAvailableValue());
        EXPECT_FALSE(book->coverFileUploadedValue());
        EXPECT_EQ(book->coverMD5(), *digest);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(qm_MD5(file.readAll()), *digest);

        const QMResult<QString> failed = writeFullCoverPDFForBook(*book, m_folder + "/no/such/cover.pdf");
        EXPECT_FALSE(failed.ok());
        EXPECT_FALSE(book->coverFileAvailableValue());
    });
}

TEST(QMPDFCoverFonts, faces_that_are_not_free_take_the_setting_or_the_shipped_face)
{
    // The expected families come from these two packages. Without either one the test is skipped,
    // since the font lookup would settle on some other family and fail for reasons outside the
    // code.
    if (!QFile::exists(QMPackagedRobotoCondensedFolder + QStringLiteral("/RobotoCondensed-Medium.ttf"))
        || !QFile::exists(QMPackagedLatoFolder + QStringLiteral("/Lato-Regular.ttf")))
        GTEST_SKIP() << "the Roboto or Lato package is not installed";
    // The preferences are one shared object, so the defaults are checked before the loop changes
    // them and put back after it. The checks in between are non-fatal, so a failing case does not
    // keep the restore from being reached.
    EXPECT_WITH_FONTS({
        QMPDFPrefs& prefs = QMPDFPrefs::shared();
        EXPECT_EQ(prefs.bookCoverDisplayFontName(), QStringLiteral("Tungsten-Medium"));
        EXPECT_EQ(prefs.bookCoverLabelFontName(), QStringLiteral("Avenir"));
        const struct {
            // Each row holds the two settings, then the face asked for, then the family and weight
            // expected. A shipped face keeps the weight in the requested name, so "Avenir-Black"
            // becomes Lato in Black; a family taken from a setting comes in Normal, even for
            // "Tungsten-Medium". An empty setting falls back to the shipped face.
            QString display, label;
            const char* face;
            QString family;
            int weight;
        } cases[] = {
            // The defaults name faces that are not installed: the shipped ones.
            { "Tungsten-Medium", "Avenir", "Tungsten-Medium", "Roboto Condensed", QFont::Medium },
            { "Tungsten-Medium", "Avenir", "Avenir", "Lato", QFont::Normal },
            { "Tungsten-Medium", "Avenir", "Avenir-Black", "Lato", QFont::Black },
            // Installed families named by the settings are taken.
            { "Open Sans", "DejaVu Serif", "Tungsten-Medium", "Open Sans", QFont::Normal },
            { "Open Sans", "DejaVu Serif", "Avenir", "DejaVu Serif", QFont::Normal },
            { "Open Sans", "", "Avenir", "Lato", QFont::Normal },
            { "Lato", "Avenir", "Lato-Bold", "Lato", QFont::Bold },
        };
        for (const auto& test : cases) {
            // Both settings are written for every row, because values from the row before would
            // otherwise still be in force.
            prefs.setBookCoverDisplayFontName(test.display);
            prefs.setBookCoverLabelFontName(test.label);
            const QFont font = coverFont(QString::fromLatin1(test.face), 17);
            // A QFont holds the family that was requested; QFontInfo tells which one the system
            // matched. The family is therefore checked on the resolved font, the weight and size
            // on the request.
            const QFontInfo resolved(font);
            EXPECT_EQ(resolved.family(), test.family) << test.face << " with " << test.display.toStdString();
            EXPECT_EQ(font.weight(), test.weight) << test.face << " with " << test.display.toStdString();
            EXPECT_DOUBLE_EQ(font.pointSizeF(), 17);
        }
        prefs.setBookCoverDisplayFontName(QStringLiteral("Tungsten-Medium"));
        prefs.setBookCoverLabelFontName(QStringLiteral("Avenir"));
    });
}

TEST(QMPDFCoverText, standard_engine_wraps_within_the_width_and_draws_on_any_device)
{
    // Half the natural width forces at least two lines. The height must exceed 2 × 0.85 = 1.7
    // natural heights: with a natural height of 24, more than 40.8. "ONE" fits its limit of 1000
    // easily and must still be lower than its natural height, so the tighter line height applies
    // to a single line too.
    EXPECT_WITH_FONTS({
        const std::shared_ptr<const QMPDFCoverTextEngine> engine = QMPDFCoverTextEngine::standard();
        const QMPDFCoverTextAttributes attributes { texttest::dejaVuSans(20), Qt::white,
            QMPDFCoverParagraph::wrapping };
        const QString text = QStringLiteral("ONE TWO THREE FOUR FIVE SIX");
        const QSizeF natural = engine->naturalSize(text, attributes);
        const QSizeF wrapped = engine->wrappedSize(text, attributes, natural.width() / 2);
        // Relations only: narrower than the limit, more lines, and lines
        // closer than their natural height.
        EXPECT_LE(wrapped.width(), natural.width() / 2);
        EXPECT_GT(wrapped.height(), 2 * natural.height() * 0.85);
        const QSizeF one = engine->wrappedSize(QStringLiteral("ONE"), attributes, 1000);
        EXPECT_LT(one.height(), engine->naturalSize(QStringLiteral("ONE"), attributes).height());
        EXPECT_EQ(engine->naturalSize(QString(), attributes), QSizeF());

        // The same text is as wide at 72 and at 144 dots per inch.
        const auto inkWidth = [&](int dpi) {
            QImage canvas(400, 100, QImage::Format_ARGB32_Premultiplied);
            // Qt stores the resolution in dots per metre, and an inch is 0.0254 m: 72 dpi becomes
            // 2834 and 144 dpi 5669. The canvas keeps its 400 × 100 pixels, so text that scaled
            // with the resolution would come out about twice as wide.
            canvas.setDotsPerMeterX(int(dpi / 0.0254));
            canvas.setDotsPerMeterY(int(dpi / 0.0254));
            canvas.fill(Qt::black);
            QPainter painter(&canvas);
            QMPDFCoverTextAttributes line = attributes;
            // Clipping keeps the text on one line, so its right edge stands for its whole width.
            line.paragraph = QMPDFCoverParagraph::clipping;
            engine->draw(painter, QStringLiteral("ONE TWO"), line, QRectF(0, 0, 400, 100));
            painter.end();
            // Holds the rightmost column with ink, white on black, so the red channel is enough to
            // find it. It stays 0 when nothing was drawn; the check for more than 0 is needed
            // because two blank canvases would agree with each other.
            int right = 0;
            for (int y = 0; y < canvas.height(); ++y)
                for (int x = 0; x < canvas.width(); ++x)
                    if (qRed(canvas.pixel(x, y)) > 128)
                        right = std::max(right, x);
            return right;
        };
        EXPECT_GT(inkWidth(72), 0);
        EXPECT_NEAR(inkWidth(72), inkWidth(144), 2);
    });
}

TEST(QMBookCoverPDF, sample_book_renders_front_spine_back_and_full_cover)
{
    // Covers are rendered at a scale of 2, so a 396 × 612 part becomes 792 × 1224 pixels and the
    // title's rectangle is doubled after it is moved from the front cover to the sheet. White
    // needs all three channels above 240, which leaves out the photo's yellow sun with its blue of
    // 120. The areas searched for ink are in these doubled pixels as well.
    EXPECT_WITH_FONTS({
        const QMBookCoverDesign design = sampleCoverDesign();
        const QMBookCoverSheet sheet = coverSheetForDesign(design);
        QMPDFFullCover cover;
        configureFullCover(cover, design, sheet);
        const QImage full = renderCover(cover, sheet.sheetSize(), 2);
        ASSERT_FALSE(full.isNull());
        // Texts in the display face land in their laid-out rectangles.
        const QRectF title
            = cover.frontCover().rectForField(QMPDFCoverField::Title).translated(cover.frontRect().topLeft());
        ASSERT_FALSE(title.isEmpty());
        const QRectF scaled(title.x() * 2, title.y() * 2, title.width() * 2, title.height() * 2);
        int white = 0;
        for (int y = int(scaled.top()); y < int(scaled.bottom()); ++y)
            for (int x = int(scaled.left()); x < int(scaled.right()); ++x)
                if (qRed(full.pixel(x, y)) > 240 && qGreen(full.pixel(x, y)) > 240 && qBlue(full.pixel(x, y)) > 240)
                    ++white;
        EXPECT_GT(white, 200);

        QMPDFFrontCover front;
        front.setTitle(design.title);
        front.setSubTitle(design.subtitle);
        front.setAuthor(design.author);
        front.setColor(design.color);
        front.setImageSlots(design.frontPhotos);
        const QImage frontImage = renderCover(front, QSizeF(396, 612), 2);
        QMPDFFrontCover modern;
        modern.setStyle(QMPDFCoverStyle::Modern);
        modern.setTitle(design.title);
        modern.setSubTitle(design.subtitle);
        modern.setAuthor(design.author);
        modern.setColor(design.color);
        modern.setImageSlots(design.frontPhotos);
        const QImage modernImage = renderCover(modern, QSizeF(396, 612), 2);
        QMPDFSpine spine;
        spine.setTitle(design.title);
        spine.setSubtitle(design.subtitle);
        spine.setAuthor(design.author);
        spine.setColor(design.color);
        spine.setSpineImagePosition(QMPDFSpineImagePosition::SoftCover);
        const QImage spineImage = renderCover(spine, QSizeF(48, 612), 2);
        QMPDFBackCover back;
        back.setColor(design.color);
        back.setImageSlots(design.backPhotos);
        back.setStats(design.stats);
        back.setStatsDescs(design.statsDescs);
        const QImage backImage = renderCover(back, QSizeF(396, 612), 2);
        // Each part draws more than its colour.
        const QRgb colour = design.color.rgb();
        EXPECT_GT(pixelsUnlike(frontImage, QRectF(0, 0, 792, 1224), colour), 100000);
        EXPECT_GT(pixelsUnlike(modernImage, QRectF(0, 700, 792, 500), colour), 2000);
        EXPECT_GT(pixelsUnlike(spineImage, QRectF(0, 300, 96, 700), colour), 500);
        EXPECT_GT(pixelsUnlike(backImage, QRectF(0, 780, 792, 300), colour), 2000);

        const QString folder = qEnvironmentVariable("QM_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            // Runs only when the variable names a folder. The ink checks before it are non-fatal,
            // so the pictures are written even when one of them fails, which is when they help
            // most.
            QDir().mkpath(folder);
            EXPECT_TRUE(frontImage.save(folder + "/book-front-cover.png"));
            EXPECT_TRUE(modernImage.save(folder + "/book-front-cover-modern.png"));
            EXPECT_TRUE(spineImage.save(folder + "/book-spine.png"));
            EXPECT_TRUE(backImage.save(folder + "/book-back-cover.png"));
            EXPECT_TRUE(full.save(folder + "/book-full-cover.png"));
        }
    });
}
