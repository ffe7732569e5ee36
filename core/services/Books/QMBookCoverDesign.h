#pragma once
// What a printed book's cover shows, read from the book: its texts, colour,
// title size, front and back photos with their placements, the photo,
// gradient and statistics switches, the statistics, the binding and the page
// count. A plain value, so the cover can be drawn away from the book's
// queue; applyTo() hands it to a full cover.

#include "qmcoreservices_export.h"
#include "core/services/Books/QMPDFBackCover.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class QMBook;
class QMPDFFullCover;

struct QMCORESERVICES_EXPORT QMBookCoverDesign {
    std::optional<QString> title;
    std::optional<QString> subtitle;
    std::optional<QString> author;
    QColor color;
    // The title's size on the front cover; the cover's own size when 0 or less.
    double titleFontSize = 0;
    QList<QImage> frontPhotos;
    QList<QImage> backPhotos;
    QMPDFBackCover::Placement frontPlacement;
    std::array<QMPDFBackCover::Placement, 4> backPlacements {};
    bool frontPhotoHidden = false;
    bool gradientHidden = false;
    bool backPhotoHidden = false;
    bool statsHidden = false;
    QStringList stats;
    QStringList statsDescs;
    bool hardCover = false;
    int pageCount = 0;

    // Photos are read at most this many pixels on their longer side: more
    // than a cover prints.
    static constexpr int largestPhotoSide = 3000;

    // Runs on the book's queue; reads the photos' files.
    static QMBookCoverDesign fromBook(QMBook& book);
    // The statistics of the back cover: entries, days, photos, words, cities
    // and journals, with their captions.
    static void statistics(qint64 entries, qint64 days, qint64 photos, qint64 words, qint64 cities, qint64 journals,
        QStringList& values, QStringList& captions);
    // A photo file, turned upright and no larger than largestPhotoSide;
    // none when it cannot be read.
    static std::optional<QImage> readPhoto(const QString& path);

    void applyTo(QMPDFFullCover& cover) const;
};
