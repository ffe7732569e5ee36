// Type identifiers: the URL type, extensions both ways, upward conformance, and MIME types through
// table and database.
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include <gtest/gtest.h>

// Pins the type identifier functions to literal expectations: extension and MIME type lookups in
// both directions, and the conformance relation between types. The larger checks run a table of
// cases through one function and stream the input into the failure message, so a broken row can be
// told from its neighbours. Lookups that find nothing are expected to give an empty optional, not
// an empty string. The tests share no state and can run in any order.
TEST(QMTypeIdentifiers, url_type_is_utf8_plain_text)
{
    EXPECT_EQ(UTTypeURL, UTTypeUTF8PlainText);
    EXPECT_EQ(UTTypeUTF8PlainText, QStringLiteral("public.utf8-plain-text"));
}

// The two directions are not inverses. "jpg" and "JPEG" both give the JPEG type, which gives back
// "jpeg", so the extension a file came with can't be recovered from its type.
TEST(QMTypeIdentifiers, extensions_map_to_types_and_back)
{
    const struct {
        const char* extension;
        // An empty optional is the expected answer for an unknown extension and for an empty one
        // alike.
        std::optional<QString> type;
    } cases[] = {
        { "jpg", UTTypeJPEG },
        { "JPEG", UTTypeJPEG },
        { "png", UTTypePNG },
        { "gif", UTTypeGIF },
        { "pdf", UTTypePDF },
        { "rtf", UTTypeRTF },
        { "rtfd", UTTypeFlatRTFD },
        { "txt", QStringLiteral("public.plain-text") },
        { "mov", QStringLiteral("com.apple.quicktime-movie") },
        { "m4a", QStringLiteral("public.mpeg-4-audio") },
        { "zip", QStringLiteral("public.zip-archive") },
        { "nosuchext", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UTTypeStringFromFileExtension(QString::fromUtf8(c.extension)), c.type) << c.extension;

    EXPECT_EQ(fileExtensionFromUTTypeString(UTTypeJPEG), QStringLiteral("jpeg"));
    EXPECT_EQ(fileExtensionFromUTTypeString(UTTypePDF), QStringLiteral("pdf"));
    // "txt" maps to public.plain-text in the table above, yet the more specific UTF-8 type also
    // maps back to "txt".
    EXPECT_EQ(fileExtensionFromUTTypeString(UTTypeUTF8PlainText), QStringLiteral("txt"));
    // A general type such as image covers many formats, so no single extension is expected for it.
    EXPECT_FALSE(fileExtensionFromUTTypeString(UTTypeImage).has_value());
    EXPECT_FALSE(fileExtensionFromUTTypeString(QStringLiteral("com.example.unknown")).has_value());
}

// Conformance is transitive (JPEG to image to data) and reflexive for known types. An unknown
// identifier conforms to nothing, not even to itself, as the last row shows.
TEST(QMTypeIdentifiers, conformance_follows_the_hierarchy_upward_only)
{
    const struct {
        QString type;
        QString other;
        bool expected;
    } cases[] = {
        { UTTypeJPEG, UTTypeImage, true },
        { UTTypeImage, UTTypeJPEG, false },
        { UTTypeJPEG, UTTypeJPEG, true },
        { UTTypeJPEG, UTTypeData, true },
        { UTTypeUTF8PlainText, UTTypeText, true },
        { UTTypeRTF, UTTypeText, true },
        { UTTypeMovie, UTTypeAudio, false },
        { QStringLiteral("public.mpeg-4-audio"), UTTypeAudio, true },
        { UTTypePDF, UTTypeText, false },
        { QStringLiteral("com.example.unknown"), UTTypeData, false },
        { UTTypeJPEG, QStringLiteral("com.example.unknown"), false },
        { QStringLiteral("x.unknown"), QStringLiteral("x.unknown"), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UTTypeConformsToType(c.type, c.other), c.expected)
            << c.type.toStdString() << " -> " << c.other.toStdString();
}

TEST(QMTypeIdentifiers, mime_types_map_through_the_table_and_database)
{
    EXPECT_EQ(UTTypeStringFromMIMEType(QStringLiteral("image/jpeg")), UTTypeJPEG);
    // Upper-case input must find the same type as lower-case input.
    EXPECT_EQ(UTTypeStringFromMIMEType(QStringLiteral("IMAGE/PNG")), UTTypePNG);
    EXPECT_EQ(UTTypeStringFromMIMEType(QStringLiteral("image/pjpeg")), UTTypeJPEG); // an alias
    // C source has no type of its own here, so the broader plain text type is expected.
    EXPECT_EQ(UTTypeStringFromMIMEType(QStringLiteral("text/x-csrc")), QStringLiteral("public.plain-text"));
    EXPECT_FALSE(UTTypeStringFromMIMEType(QStringLiteral("not a mime type")).has_value());
    EXPECT_EQ(preferredMIMETypeForUTTypeString(UTTypePDF), QStringLiteral("application/pdf"));
    EXPECT_FALSE(preferredMIMETypeForUTTypeString(UTTypeImage).has_value());
}
