// Type identifiers: conformance to every ancestor, pasteboard MIME round-trips, unnamed formats,
// and files typed by extension then contents.
#include "platform/uniformtypes/TypeIdentifiers.h"

#include "platform/testsupport/TestHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace platform;

// FileURL and URL, like UTF8PlainText and PlainText, are asked in both directions, so a relation
// that ignored direction would fail.
TEST(TypeIdentifiers, conformance_reaches_every_ancestor_and_nothing_below)
{
    // The last row expects a private identifier to get no assumed ancestor, not even Data.
    const struct {
        QString type;
        QString other;
        bool expected;
    } cases[] = {
        { TypeIdentifier::FileURL, TypeIdentifier::URL, true },
        { TypeIdentifier::URL, TypeIdentifier::FileURL, false },
        { TypeIdentifier::FileURL, TypeIdentifier::Data, true },
        { TypeIdentifier::TIFF, TypeIdentifier::Image, true },
        { TypeIdentifier::HTML, TypeIdentifier::Text, true },
        { TypeIdentifier::UTF8PlainText, TypeIdentifier::PlainText, true },
        { TypeIdentifier::PlainText, TypeIdentifier::UTF8PlainText, false },
        { TypeIdentifier::FlatRTFD, TypeIdentifier::Text, false },
        { TypeIdentifier::Audio, TypeIdentifier::Content, true },
        { QStringLiteral("com.quillmarkapp.archived-attributed-string"), TypeIdentifier::Data, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(typeConformsTo(c.type, c.other), c.expected)
            << c.type.toStdString() << " -> " << c.other.toStdString();
}

TEST(TypeIdentifiers, pasteboard_types_travel_as_mime_formats_and_come_back)
{
    // Each row is checked both ways, so its format must be the one the type is written as. A
    // spelling that is only read, such as image/jpg, belongs in the next test's table.
    const struct {
        QString type;
        QString format;
    } cases[] = {
        { TypeIdentifier::UTF8PlainText, QStringLiteral("text/plain") },
        { TypeIdentifier::HTML, QStringLiteral("text/html") },
        { TypeIdentifier::RTF, QStringLiteral("text/rtf") },
        { TypeIdentifier::PNG, QStringLiteral("image/png") },
        { TypeIdentifier::JPEG, QStringLiteral("image/jpeg") },
        { TypeIdentifier::PDF, QStringLiteral("application/pdf") },
        { TypeIdentifier::FlatRTFD, QStringLiteral("application/vnd.apple.rtfd") },
        // The system's own types have no MIME type: they travel privately.
        { QStringLiteral("com.quillmarkapp.archived-attributed-string"),
            QStringLiteral("application/x-com.quillmarkapp.archived-attributed-string") },
        { QStringLiteral("com.fernwright.quillmark.moment.url"),
            QStringLiteral("application/x-com.fernwright.quillmark.moment.url") },
    };
    for (const auto& c : cases) {
        // For the private rows the format is application/x- followed by the whole identifier, so
        // the type can be recovered from the format alone.
        EXPECT_EQ(mimeFormatForPasteboardType(c.type), c.format) << c.type.toStdString();
        EXPECT_EQ(pasteboardTypeForMimeFormat(c.format), c.type) << c.format.toStdString();
    }
}

TEST(TypeIdentifiers, formats_that_name_no_type_are_not_read_as_one)
{
    // The first three rows do name a type: parameters and letter case are ignored, and image/jpg
    // is read as JPEG although JPEG is written as image/jpeg. An expected nullopt differs from an
    // optional holding an empty string, so returning an empty identifier would fail.
    const struct {
        const char* format;
        std::optional<QString> type;
    } cases[] = {
        { "text/plain;charset=utf-8", TypeIdentifier::UTF8PlainText },
        { "TEXT/PLAIN", TypeIdentifier::UTF8PlainText },
        { "image/jpg", TypeIdentifier::JPEG },
        { "text/uri-list", std::nullopt }, // read as file and link items
        { "application/x-qt-image", std::nullopt },
        { "application/x-tar", std::nullopt }, // an "x-" format that is no identifier
        { "UTF8_STRING", std::nullopt },
        { "TARGETS", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(pasteboardTypeForMimeFormat(QString::fromUtf8(c.format)), c.type) << c.format;
}

TEST(TypeIdentifiers, a_file_is_typed_by_extension_then_by_contents)
{
    const QDir dir(testsupport::makeScratchDirectory(QStringLiteral("types")));
    // The QFile is destroyed when the lambda returns, which flushes and closes it before
    // typeOfFile reads the path. EXPECT is used because a failing ASSERT returns no value, which a
    // lambda returning a path cannot do.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // The length is explicit because the bytes contain NULs: 8 of signature, 4 of chunk length and
    // 4 of chunk name make 16. Without it the array would end at the first NUL, after 8 bytes.
    const QByteArray pngSignature("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    // The contents contradict the name, so this shows that a known extension wins, in capitals
    // too.
    EXPECT_EQ(typeOfFile(write(QStringLiteral("photo.JPG"), "not really a jpeg")), TypeIdentifier::JPEG);
    EXPECT_EQ(typeOfFile(write(QStringLiteral("no-extension"), pngSignature)), TypeIdentifier::PNG);
    EXPECT_EQ(typeOfFile(write(QStringLiteral("notes"), "plain words\n")), TypeIdentifier::PlainText);
    // Unrecognised contents still give Data; nullopt is kept for paths that are not a readable
    // file, as below.
    EXPECT_EQ(typeOfFile(write(QStringLiteral("blob"), QByteArray("\x01\x02\x00\xff", 4))), TypeIdentifier::Data);
    // The extension alone would say PNG, so the file must be found to exist before its name
    // counts.
    EXPECT_EQ(typeOfFile(dir.filePath(QStringLiteral("missing.png"))), std::nullopt);
    EXPECT_EQ(typeOfFile(dir.path()), std::nullopt) << "a folder is no file";
}
