// Reading a book's cover design, photos and statistics into a plain value, and writing a design
// back to the book.
#include "core/services/Books/QMBookCoverDesign.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/Books/QMBook.h"
#include "core/services/Books/QMPDFFullCover.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QImageReader>
#include <QLocale>

#include <cmath>

namespace {

// Carries cover data in two steps: fromBook() reads the record and decodes its photo files into a
// plain value, and applyTo() hands that value to a full cover without touching the book. Input is
// tidied on the way in: null texts become none, non-finite numbers take a default and unreadable
// photos are dropped. On the way out, an invalid colour, a title size of 0 or less and empty
// statistics are not passed on, so the cover keeps its own.
std::optional<QString> presentText(const QString& text)
{
    return text.isNull() ? std::nullopt : std::optional<QString>(text);
}

// A stored float that is not a number counts as the default.
double finiteOr(double value, double fallback)
{
    // Infinities are replaced as well as NaN; zero and negative numbers pass through unchanged.
    return std::isfinite(value) ? value : fallback;
}

// Skipped photos leave no gap: if the second of four cannot be read, the third becomes index 1 and
// the result holds three images.
QList<QImage> readPhotos(const QList<QMPhoto*>& photos)
{
    QList<QImage> images;
    for (QMPhoto* photo : photos) {
        if (!photo)
            continue;
        const QUrl url = photo->dataURL();
        if (!url.isLocalFile())
            continue;
        if (std::optional<QImage> image = QMBookCoverDesign::readPhoto(url.toLocalFile()))
            images.append(*image);
    }
    return images;
}

} // namespace

std::optional<QImage> QMBookCoverDesign::readPhoto(const QString& path)
{
    QImageReader reader(path);
    // Applies the orientation stored in the file, so a photo taken sideways comes out upright.
    reader.setAutoTransform(true);
    // The size is asked for before decoding, so a large photo can be scaled while it is read. It
    // is the size before turning, but a quarter turn only swaps the sides and the longer one stays
    // the same. A 6000 by 4000 photo is read as 3000 by 2000; smaller ones are never enlarged, and
    // one whose size is unknown is read in full.
    const QSize size = reader.size();
    if (size.isValid() && std::max(size.width(), size.height()) > largestPhotoSide)
        reader.setScaledSize(size.scaled(largestPhotoSide, largestPhotoSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

void QMBookCoverDesign::statistics(qint64 entries, qint64 days, qint64 photos, qint64 words, qint64 cities,
    qint64 journals, QStringList& values, QStringList& captions)
{
    // The default locale sets the digit grouping, so 12345 reads "12,345" in US English.
    const QLocale locale;
    values = { locale.toString(entries), locale.toString(days), locale.toString(photos), locale.toString(words),
        locale.toString(cities), locale.toString(journals) };
    // The captions must keep the order of the values above, since the two lists are tied only by
    // position. Only the journal caption depends on its count: 1 gives the singular, 0 and 2 the
    // plural.
    captions = {
        QMCoreLocalizedString(QStringLiteral("ENTRIES"), QStringLiteral("Book back cover: caption of the entry count")),
        QMCoreLocalizedString(QStringLiteral("DAYS"), QStringLiteral("Book back cover: caption of the day count")),
        QMCoreLocalizedString(QStringLiteral("PHOTOS"), QStringLiteral("Book back cover: caption of the photo count")),
        QMCoreLocalizedString(QStringLiteral("WORDS"), QStringLiteral("Book back cover: caption of the word count")),
        QMCoreLocalizedString(QStringLiteral("CITIES"), QStringLiteral("Book back cover: caption of the city count")),
        journals == 1 ? QMCoreLocalizedString(
            QStringLiteral("JOURNAL"), QStringLiteral("Book back cover: caption of a count of one journal"))
                      : QMCoreLocalizedString(
                          QStringLiteral("JOURNALS"), QStringLiteral("Book back cover: caption of the journal count")),
    };
}

QMBookCoverDesign QMBookCoverDesign::fromBook(QMBook& book)
{
    QMBookCoverDesign design;
    design.title = presentText(book.title());
    design.subtitle = presentText(book.subtitle());
    design.author = presentText(book.author());
    // This may fill the book's colour cache, so even this read changes the record's primitive
    // state.
    design.color = book.color();
    design.titleFontSize = finiteOr(book.fontSizeValue(), 0);
    design.frontPhotos = readPhotos(book.frontPhotos());
    design.backPhotos = readPhotos(book.backPhotos());
    // The values are positional: scale, x, y, rotation. Scale falls back to 1, the photo's
    // unscaled size, while the others fall back to 0.
    design.frontPlacement = { finiteOr(book.coverPhotoScaleValue(), 1), finiteOr(book.coverPhotoPosXValue(), 0),
        finiteOr(book.coverPhotoPosYValue(), 0), finiteOr(book.coverPhotoRotationValue(), 0) };
    // Array index 0 holds photo One and index 3 photo Four; applyTo() uses the same index as the
    // cover's slot number.
    design.backPlacements = {
        QMPDFBackCover::Placement { finiteOr(book.backCoverPhotoOneScaleValue(), 1),
            finiteOr(book.backCoverPhotoOnePosXValue(), 0), finiteOr(book.backCoverPhotoOnePosYValue(), 0),
            finiteOr(book.backCoverPhotoOneRotationValue(), 0) },
        QMPDFBackCover::Placement { finiteOr(book.backCoverPhotoTwoScaleValue(), 1),
            finiteOr(book.backCoverPhotoTwoPosXValue(), 0), finiteOr(book.backCoverPhotoTwoPosYValue(), 0),
            finiteOr(book.backCoverPhotoTwoRotationValue(), 0) },
        QMPDFBackCover::Placement { finiteOr(book.backCoverPhotoThreeScaleValue(), 1),
            finiteOr(book.backCoverPhotoThreePosXValue(), 0), finiteOr(book.backCoverPhotoThreePosYValue(), 0),
            finiteOr(book.backCoverPhotoThreeRotationValue(), 0) },
        QMPDFBackCover::Placement { finiteOr(book.backCoverPhotoFourScaleValue(), 1),
            finiteOr(book.backCoverPhotoFourPosXValue(), 0), finiteOr(book.backCoverPhotoFourPosYValue(), 0),
            finiteOr(book.backCoverPhotoFourRotationValue(), 0) },
    };
    design.frontPhotoHidden = book.coverPhotoHiddenValue();
    design.gradientHidden = book.gradientHiddenValue();
    design.backPhotoHidden = book.backCoverPhotoHiddenValue();
    // The book stores whether to show the statistics and the design whether to hide them, hence
    // the negation.
    design.statsHidden = !book.showStatsValue();
    // The first five numbers are counts stored in the book, while the journal count is taken from
    // the linked journals at this moment.
    statistics(book.entryCountValue(), book.dayCountValue(), book.photoCountValue(), book.wordCountValue(),
        book.cityCountValue(), book.journals().size(), design.stats, design.statsDescs);
    design.hardCover = book.hardCoverValue();
    design.pageCount = book.pageCountValue();
    return design;
}

void QMBookCoverDesign::applyTo(QMPDFFullCover& cover) const
{
    // Texts are handed over even when there is none, unlike the colour and title size below, which
    // are passed only when usable.
    cover.setStringForField(QMPDFCoverField::Title, title);
    cover.setStringForField(QMPDFCoverField::Subtitle, subtitle);
    cover.setStringForField(QMPDFCoverField::Author, author);
    if (color.isValid())
        cover.setColor(color);
    if (titleFontSize > 0)
        cover.setFontSizeForField(QMPDFCoverField::Title, titleFontSize);
    cover.setCoverPhotos(frontPhotos, backPhotos);
    cover.setCoverPhotoPosition(frontPlacement.centerX, frontPlacement.centerY);
    cover.setCoverPhotoScale(frontPlacement.scale);
    cover.setCoverPhotoRotation(frontPlacement.rotation);
    // All four slots are set, however many back photos were read.
    for (int slot = 0; slot < 4; ++slot) {
        const QMPDFBackCover::Placement& place = backPlacements[size_t(slot)];
        cover.setBackCoverPhotoPosition(slot, place.centerX, place.centerY);
        cover.setBackCoverPhotoScale(slot, place.scale);
        cover.setBackCoverPhotoRotation(slot, place.rotation);
    }
    cover.setFrontCoverImageHidden(frontPhotoHidden);
    cover.setFrontCoverGradientHidden(gradientHidden);
    cover.setBackCoverImageHidden(backPhotoHidden);
    cover.setStatsHidden(statsHidden);
    // A design from fromBook() has six entries in each list, so these tests matter for designs
    // filled in by other means.
    if (!stats.isEmpty())
        cover.setStats(stats);
    if (!statsDescs.isEmpty())
        cover.setStatsDescs(statsDescs);
}
