/*
 * Builds the pictures and movies of a test library in memory and writes them below a given path. A
 * recipe goes through picture(), which encodes a plain JPEG, adds date and place as metadata, and
 * last inserts the rating as a segment of its own; writePicture() stores the result. Movies come
 * from the audio and video fixtures.
 */
#pragma once
// A photo-library folder written by a test: pictures with a capture time
// (to the millisecond), a place and a star rating, and movies made with
// FFmpeg's encoders. Nothing of it is committed as a file.

#include "platform/av/tests/AVFixtures.h"
#include "platform/images/ExifMetadata.h"
#include "platform/images/ImageMetadataKeys.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <optional>

namespace photofixtures {

namespace keys = platform::imagekeys;

struct PictureRecipe {
    int width = 40;
    int height = 30;
    // Local time, as cameras write it.
    std::optional<QDateTime> captured;
    // Latitude, then longitude, in signed degrees; south and west are negative.
    std::optional<std::pair<double, double>> place;
    std::optional<int> rating;
    QColor colour = Qt::gray;
};

// `jpeg` with an XMP packet stating the rating, right after its start marker.
inline QByteArray withRating(const QByteArray& jpeg, int rating)
{
    const QByteArray packet = QByteArrayLiteral("http://ns.adobe.com/xap/1.0/") + '\0'
        + QByteArrayLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                            "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"")
        + QByteArray::number(rating) + QByteArrayLiteral("\"/></rdf:RDF></x:xmpmeta>");
    // A JPEG segment's length counts its own two bytes but not the marker, and is stored high byte
    // first: a packet of 300 bytes gives 302, written as 01 2E. Two bytes can state at most 65535,
    // far more than this packet needs.
    const int length = int(packet.size()) + 2;
    QByteArray segment;
    segment.append(char(0xFF)).append(char(0xE1)).append(char(length >> 8)).append(char(length & 0xFF));
    segment.append(packet);
    // The first two bytes are the start marker, which must stay in front of every segment.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

inline PictureRecipe capturedAt(const QDateTime& captured, std::optional<int> rating = std::nullopt)
{
    PictureRecipe recipe;
    recipe.captured = captured;
    recipe.rating = rating;
    return recipe;
}

inline QByteArray picture(const PictureRecipe& recipe)
{
    QImage image(recipe.width, recipe.height, QImage::Format_RGB32);
    image.fill(recipe.colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    QVariantMap metadata;
    if (recipe.captured) {
        QVariantMap exif { { keys::DateTimeOriginal,
            recipe.captured->toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")) } };
        // Padded to three digits because readers take the text as a decimal fraction: 7 ms must be
        // "007", as "7" would mean 700 ms. Whole seconds get no such entry, which also covers
        // pictures without one.
        if (const int ms = recipe.captured->time().msec(); ms != 0)
            exif.insert(keys::SubsecTimeOriginal, QStringLiteral("%1").arg(ms, 3, 10, QLatin1Char('0')));
        metadata.insert(keys::Exif, exif);
    }
    if (recipe.place) {
        // The sign moves into the reference letters, so (-33.9, 151.2) is stored as 33.9 S and
        // 151.2 E, and the scan has to put it back.
        metadata.insert(keys::GPS,
            QVariantMap { { keys::Latitude, std::abs(recipe.place->first) },
                { keys::LatitudeRef, recipe.place->first < 0 ? "S" : "N" },
                { keys::Longitude, std::abs(recipe.place->second) },
                { keys::LongitudeRef, recipe.place->second < 0 ? "W" : "E" } });
    }
    if (!metadata.isEmpty())
        bytes = platform::writeJPEGMetadata(bytes, metadata).value();
    return recipe.rating ? withRating(bytes, *recipe.rating) : bytes;
}

// Creates missing folders and replaces an existing file. False means the file could not be opened
// or took fewer bytes than given.
inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline bool writePicture(const QString& path, const PictureRecipe& recipe)
{
    return writeFile(path, picture(recipe));
}

// A movie of `frames` frames at 10 per second.
inline bool writeMovie(const QString& path, int frames = 10)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return avfixtures::writeMovie(path, avfixtures::movie(64, 32, frames));
}

} // namespace photofixtures
