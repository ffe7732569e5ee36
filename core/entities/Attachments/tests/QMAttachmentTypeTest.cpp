// The attachment kinds in their four spellings, and what every attachment
// tells of its file.

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/foundation/Types/QMMIMETypes.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using Kind = std::optional<QMAttachmentType>;

// Maps attachment kinds to and from their spellings, namely raw numbers, moment types, embed
// types, type identifiers and descriptions, and then checks what stored attachments report about
// themselves. The mapping tests need no store and expect an empty optional for unknown input
// instead of a default kind. The fixture tests use an on-disk store, because file names and data
// depend on a file that was really imported.
TEST(QMAttachmentTypeTest, raw_values_moment_types_and_embed_types)
{
    // Raw values come from stored numbers, so both ends are tested: 0 and 3 are kinds, while -1
    // and 4 lie just outside and give none.
    EXPECT_EQ(QMAttachmentTypes::fromRawValue(3), Kind(QMAttachmentType::pdfAttachment));
    EXPECT_EQ(QMAttachmentTypes::fromRawValue(0), Kind(QMAttachmentType::image));
    EXPECT_EQ(QMAttachmentTypes::fromRawValue(4), std::nullopt);
    EXPECT_EQ(QMAttachmentTypes::fromRawValue(-1), std::nullopt);

    EXPECT_EQ(
        QMAttachmentTypes::fromMomentType(QStringLiteral("pdfAttachment")), Kind(QMAttachmentType::pdfAttachment));
    // The spellings are not interchangeable: "pdf" is the description of this kind, while its
    // moment type is "pdfAttachment".
    EXPECT_EQ(QMAttachmentTypes::fromMomentType(QStringLiteral("pdf")), std::nullopt);
    EXPECT_EQ(QMAttachmentTypes::fromMomentType(QStringLiteral("audio")), Kind(QMAttachmentType::audio));

    EXPECT_EQ(QMAttachmentTypes::fromEmbeddedURLType(QMEmbeddedURLTypeVideo), Kind(QMAttachmentType::video));
    // An external video is embedded by URL but is not an attachment kind, so it must not be taken
    // for a video attachment.
    EXPECT_EQ(QMAttachmentTypes::fromEmbeddedURLType(QStringLiteral("external-video")), std::nullopt);

    EXPECT_EQ(QMAttachmentTypes::stringDescription(QMAttachmentType::pdfAttachment), QStringLiteral("pdf"));
    EXPECT_EQ(QMAttachmentTypes::stringDescription(QMAttachmentType::image), QStringLiteral("image"));
}

// Each identifier must end in a single kind. Text, and identifiers nobody declares, give none, so
// a caller has to handle the empty answer.
TEST(QMAttachmentTypeTest, type_identifiers_classify_movie_before_audio_before_image_before_pdf)
{
    const struct {
        const char* identifier;
        Kind kind;
    } cases[] = {
        { "public.mpeg-4", QMAttachmentType::video },
        { "com.apple.quicktime-movie", QMAttachmentType::video },
        { "public.mpeg-4-audio", QMAttachmentType::audio },
        { "public.jpeg", QMAttachmentType::image },
        { "public.heic", QMAttachmentType::image },
        { "com.adobe.pdf", QMAttachmentType::pdfAttachment },
        { "public.plain-text", std::nullopt },
        { "no.such.type", std::nullopt },
    };
    // The identifier is streamed into the failure message because the rows have no trace of their
    // own.
    for (const auto& c : cases)
        EXPECT_EQ(QMAttachmentTypes::fromUTType(QString::fromLatin1(c.identifier)), c.kind) << c.identifier;
}

TEST(QMAttachmentTypeTest, fixed_mime_table_wins_over_the_registry)
{
    // The capital letters show that the extension is matched without regard to case.
    EXPECT_EQ(mimeTypeFromExtension(QStringLiteral("JPG")), std::optional<QString>(QStringLiteral("image/jpeg")));
    // This is the fixed table's own spelling; a registry may well give another type for m4a.
    EXPECT_EQ(mimeTypeFromExtension(QStringLiteral("m4a")), std::optional<QString>(QStringLiteral("audio/x-m4a")));
    EXPECT_EQ(mimeTypeFromExtension(QStringLiteral("gif")), std::optional<QString>(QStringLiteral("image/gif")));
    EXPECT_EQ(mimeTypeFromExtension(QStringLiteral("nosuchextension")), std::nullopt);
}

namespace {

class QMAttachmentDescriptionTest : public ::testing::Test {
protected:
    // The store's path is built from `directory`, and members are initialized in declaration
    // order, so `directory` must remain declared first.
    QMAttachmentDescriptionTest()
        : directory(testsupport::makeScratchDirectory(QStringLiteral("attachment-description")))
        , store(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")))
    {
    }
    QString directory;
    QMTestStore store;
};

} // namespace

TEST_F(QMAttachmentDescriptionTest, each_kind_answers_its_type_and_identifier)
{
    auto& context = store.mainContext();
    EXPECT_EQ(QMPhoto::insertInManagedObjectContext(&context)->attachmentType(), QMAttachmentType::image);
    EXPECT_EQ(QMVideo::insertInManagedObjectContext(&context)->attachmentType(), QMAttachmentType::video);
    QMAudio* audio = QMAudio::insertInManagedObjectContext(&context);
    EXPECT_EQ(audio->attachmentType(), QMAttachmentType::audio);
    EXPECT_EQ(audio->utiType(), QStringLiteral("public.audio"));
    // Held as the base type, so the answers below are reached through QMAttachment's interface.
    QMAttachment* pdf = QMPDFAttachment::insertInManagedObjectContext(&context);
    EXPECT_EQ(pdf->attachmentType(), QMAttachmentType::pdfAttachment);
    EXPECT_EQ(pdf->utiType(), QStringLiteral("com.adobe.pdf"));
}

TEST_F(QMAttachmentDescriptionTest, unknown_extension_gives_octet_stream_and_missing_file_gives_no_data)
{
    auto& context = store.mainContext();
    QMAttachment* pdf = QMPDFAttachment::insertInManagedObjectContext(&context);
    // No type was set on this new attachment, so there is no extension to report.
    EXPECT_EQ(pdf->fileExtension(), QString());
    EXPECT_EQ(pdf->contentType(), QStringLiteral("application/pdf")) << "a PDF is a PDF whatever its type";
    EXPECT_EQ(pdf->fileName(), std::nullopt) << "no digest, no data URL";
    QMAttachment* unknown = QMPhoto::insertInManagedObjectContext(&context);
    // The extension comes from the type string; one that maps to no MIME type falls back to the
    // general binary type.
    unknown->setType(QStringLiteral("qmunknownext"));
    EXPECT_EQ(unknown->contentType(), QStringLiteral("application/octet-stream"));

    QMAttachment* photo = QMPhoto::insertInManagedObjectContext(&context);
    const QByteArray bytes("picture");
    // The import gives the photo its data file and with it a file name, which the PDF above lacks.
    ASSERT_TRUE(photo->importDataBytes(bytes).ok());
    EXPECT_EQ(photo->data(), std::optional<QByteArray>(bytes));
    ASSERT_TRUE(photo->fileName().has_value());
    // The bytes are just the word "picture", so the suffix cannot have come from inspecting them.
    EXPECT_TRUE(photo->fileName()->endsWith(QStringLiteral(".jpeg")));

    ASSERT_TRUE(QFile::remove(photo->dataURL().toLocalFile()));
    // Deleting the file behind the record's back leaves the flag true, so the flag alone does not
    // prove that data can be read.
    EXPECT_EQ(photo->hasData(), std::optional<bool>(true));
    EXPECT_EQ(photo->data(), std::nullopt) << "hasData set but the file is gone";

    photo->setHasData(false);
    EXPECT_EQ(photo->data(), std::nullopt);
}
