// The preview attribute finder: stored attributes, setters, values kept once read, and states from
// raw values.
#include "core/entities/Editor/Embedded/QMEmbeddedURLAttributeFinder.h"

#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Hands the attributes on untouched, so a case can tell a URL without attributes (std::nullopt)
// from one with an empty map. Both are expected to read as blank text, no image and unknown
// states.
QMEmbeddedURLRef finderPreviewWith(const std::optional<QVariantMap>& attributes)
{
    return QMEmbeddedURL::create(QUrl(QStringLiteral("https://example.com/a")), QMEmbeddedURLTypePreview, std::nullopt,
        std::nullopt, std::nullopt, attributes);
}

// Encodes a small picture in memory, so the image cases need no file on disk. The 3 by 2 size is
// what the reading test looks for after decoding, so change both together.
QByteArray finderEncodedImage(const char* format)
{
    QImage image(3, 2, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels; filling it gives the encoder the same input on each
    // run.
    image.fill(Qt::red);
    QByteArray data;
    // The buffer writes straight into data through this pointer, so data has to be declared first
    // and outlive it.
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

QString finderBase64(const QByteArray& data)
{
    // Base64 output is plain ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(data.toBase64());
}

TEST(QMEmbeddedURLAttributeFinderTest, readsTheStoredPreviewAttributes)
{
    // The logo entry has no expectation of its own; title and description have to be picked out of
    // a map that holds other keys too.
    const QVariantMap info { { "title", "A title" }, { "description", "Words" }, { "logo", "https://x/l.png" } };
    struct Case {
        const char* name;
        std::optional<QVariantMap> attributes;
        QString title;
        QString description;
        bool hasImage;
        QMEmbeddedURLImageState imageState;
        QMPreviewFetcherFetchState fetchState;
    };
    using IS = QMEmbeddedURLImageState;
    using FS = QMPreviewFetcherFetchState;
    // Bad stored values are expected to fall back to the same defaults as missing ones, not to
    // fail. State names are matched by exact case, so "HasImage" gives unknown, and a number is
    // not taken for a state: fetchState 3 gives unknown although 3 is a valid raw value in
    // statesFromRawValues. The image rows fail at different stages: text that is no base64, valid
    // base64 of the first 40 bytes of a JPEG, a complete PNG, and valid base64 of the word hello.
    const Case cases[] = {
        { "no attributes", std::nullopt, "", "", false, IS::unknown, FS::unknown },
        { "empty", QVariantMap(), "", "", false, IS::unknown, FS::unknown },
        { "complete",
            QVariantMap { { "info", info }, { "image", finderBase64(finderEncodedImage("JPEG")) },
                { "imageState", "hasImage" }, { "fetchState", "successful" } },
            "A title", "Words", true, IS::hasImage, FS::successful },
        { "fetching", QVariantMap { { "imageState", "fetchingImage" }, { "fetchState", "fetching" } }, "", "", false,
            IS::fetchingImage, FS::fetching },
        { "failed", QVariantMap { { "imageState", "noImage" }, { "fetchState", "failed" } }, "", "", false, IS::noImage,
            FS::failed },
        { "wrong case and kinds",
            QVariantMap {
                { "info", "not a dictionary" }, { "imageState", "HasImage" }, { "fetchState", 3 }, { "image", 42 } },
            "", "", false, IS::unknown, FS::unknown },
        { "info entries that are no text",
            QVariantMap { { "info", QVariantMap { { "title", 7 }, { "description", QVariantList() } } } }, "", "",
            false, IS::unknown, FS::unknown },
        { "undecodable image", QVariantMap { { "image", "%%%not base64" } }, "", "", false, IS::unknown, FS::unknown },
        { "truncated image", QVariantMap { { "image", finderBase64(finderEncodedImage("JPEG").left(40)) } }, "", "",
            false, IS::unknown, FS::unknown },
        // Only the format the fetcher stores is decoded.
        { "another format", QVariantMap { { "image", finderBase64(finderEncodedImage("PNG")) } }, "", "", false,
            IS::unknown, FS::unknown },
        { "base64 that is no image", QVariantMap { { "image", QString::fromLatin1(QByteArray("hello").toBase64()) } },
            "", "", false, IS::unknown, FS::unknown },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keep this reference for the whole pass: the finder does not own its URL, so a temporary
        // would leave it nothing to read from.
        const QMEmbeddedURLRef url = finderPreviewWith(c.attributes);
        const auto finder = url->attrFinder();
        EXPECT_EQ(finder->url(), url);
        EXPECT_EQ(finder->title(), c.title);
        EXPECT_EQ(finder->description(), c.description);
        EXPECT_EQ(finder->image().has_value(), c.hasImage);
        // Rows without an image leave the optional empty, so there is no size to read. The size is
        // compared and not the pixels, since JPEG is lossy.
        if (c.hasImage) {
            EXPECT_EQ(finder->image()->size(), QSize(3, 2));
        }
        EXPECT_EQ(finder->imageState(), c.imageState);
        EXPECT_EQ(finder->fetchState(), c.fetchState);
    }
}

TEST(QMEmbeddedURLAttributeFinderTest, settersReplaceTheKeptValuesOnly)
{
    // The stored title and fetch state differ from the values set below, so the checks at the end
    // can tell a kept value from a stored one.
    const QMEmbeddedURLRef url = finderPreviewWith(
        QVariantMap { { "info", QVariantMap { { "title", "Old" } } }, { "fetchState", "fetching" } });
    QMEmbeddedURLAttributeFinder finder(url);
    // Reading the title first makes the finder keep "Old", so setTitle has to replace a value
    // already read. The other setters run before their value is first read and must not be
    // overridden by a later read of the attributes.
    EXPECT_EQ(finder.title(), QStringLiteral("Old"));
    finder.setTitle(QStringLiteral("New"));
    finder.setDescription(QStringLiteral("D"));
    finder.setFetchState(QMPreviewFetcherFetchState::successful);
    finder.setImageState(QMEmbeddedURLImageState::noImage);
    // Its pixels are left unset because the check below asks just whether an image is there.
    finder.setImage(QImage(1, 1, QImage::Format_RGB32));
    EXPECT_EQ(finder.title(), QStringLiteral("New"));
    EXPECT_EQ(finder.description(), QStringLiteral("D"));
    EXPECT_EQ(finder.fetchState(), QMPreviewFetcherFetchState::successful);
    EXPECT_EQ(finder.imageState(), QMEmbeddedURLImageState::noImage);
    EXPECT_TRUE(finder.image().has_value());
    // Nothing is written back.
    EXPECT_EQ(url->attributes()->value("fetchState").toString(), QStringLiteral("fetching"));
    // A second finder on the same URL still reads the stored title, so what the setters change
    // belongs to one finder and is not shared through the URL.
    EXPECT_EQ(QMEmbeddedURLAttributeFinder(url).title(), QStringLiteral("Old"));
}

TEST(QMEmbeddedURLAttributeFinderTest, theURLIsNotOwnedAndValuesAreKeptOnceRead)
{
    QMEmbeddedURLRef url = finderPreviewWith(QVariantMap { { "info", QVariantMap { { "title", "Kept" } } } });
    // Two finders on one URL differ in a single point: this one reads its title before the URL
    // goes away, the other does not.
    QMEmbeddedURLAttributeFinder read(url);
    QMEmbeddedURLAttributeFinder unread(url);
    EXPECT_EQ(read.title(), QStringLiteral("Kept"));
    // Drops the reference held by the test. That url() then gives null shows that neither finder
    // keeps the URL alive.
    url.reset();
    EXPECT_EQ(read.url(), nullptr);
    EXPECT_EQ(read.title(), QStringLiteral("Kept"));
    EXPECT_EQ(unread.title(), QString()) << "nothing to read from once the URL is gone";
}

TEST(QMEmbeddedURLAttributeFinderTest, statesFromRawValues)
{
    // Raw values 0 to 3 must convert and cast back to the same number, which pins the numbering of
    // both enums: reordering their members would go unnoticed here, but adding or removing one at
    // the end shows in this loop or in the checks after it.
    for (qint64 raw = 0; raw <= 3; ++raw) {
        EXPECT_EQ(static_cast<qint64>(*QMEmbeddedURLImageStateFromRawValue(raw)), raw);
        EXPECT_EQ(static_cast<qint64>(*QMPreviewFetcherFetchStateFromRawValue(raw)), raw);
    }
    // Numbers just outside the range give an empty optional and not an enum value that has no
    // name.
    EXPECT_FALSE(QMEmbeddedURLImageStateFromRawValue(4));
    EXPECT_FALSE(QMEmbeddedURLImageStateFromRawValue(-1));
    EXPECT_FALSE(QMPreviewFetcherFetchStateFromRawValue(4));
}

} // namespace
