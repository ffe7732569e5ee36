// The information texts of photos, videos and other attachments.

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Import/QMAttachmentMetadataFormatter.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTimeZone>

#include <functional>

namespace {

// Compares the texts that the attachment formatter builds with exact expected strings, for objects
// inserted into a scratch store. Each test fills in a few properties and reads the text through
// the method for that kind, the general method, or both, so the choice by type is covered too.
// Numbers and dates follow the default locale, so it is fixed to US English for each test and put
// back afterwards.
class AttachmentMetadata : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    void TearDown() override { QLocale::setDefault(previousLocale); }

    platform::ManagedObjectContext& context() { return store.mainContext(); }

    // A QLocale built without arguments copies the current default. As a member it is built before
    // SetUp changes that default, so it holds the value to restore.
    QLocale previousLocale;
    QMTestStore store;
    QMAttachmentMetadataFormatter formatter;
};

TEST_F(AttachmentMetadata, photo_lines_appear_only_for_what_is_known)
{
    // One row: the function sets just the properties the row is about, and the expected text is
    // UTF-8, which the f-number sign needs.
    struct Case {
        const char* label;
        std::function<void(QMPhoto&)> fill;
        const char* expected;
    };
    // The rows show the layout. Make and model share a line, while lens, size and file name take
    // one each, and an unknown part leaves no empty line. The size needs both sides, so a width
    // alone gives nothing. Each exposure item is followed by four spaces, the last one too, so the
    // blanks at the end of the expected texts belong there.
    const Case cases[] = {
        { "nothing", [](QMPhoto&) {}, "" },
        { "model only", [](QMPhoto& p) { p.setCameraModel(QStringLiteral("X100V")); }, "X100V" },
        { "make only", [](QMPhoto& p) { p.setCameraMake(QStringLiteral("Fujifilm")); }, "Fujifilm" },
        { "make, model, lens, size and name",
            [](QMPhoto& p) {
                p.setCameraMake(QStringLiteral("Fujifilm"));
                p.setCameraModel(QStringLiteral("X100V"));
                p.setLensModel(QStringLiteral("23mm F2"));
                p.setWidthValue(6240);
                p.setHeightValue(4160);
                p.setFilename(QStringLiteral("DSCF0001.JPG"));
            },
            "Fujifilm X100V\n23mm F2\n6240 x 4160\nDSCF0001.JPG" },
        { "one side of the size", [](QMPhoto& p) { p.setWidthValue(10); }, "" },
        { "ISO and f-number",
            [](QMPhoto& p) {
                p.setIsoValue(200);
                p.setFnumber(QStringLiteral("2.8"));
            },
            "ISO 200    \xC6\x92/2.8    " },
        { "every exposure item",
            [](QMPhoto& p) {
                p.setIsoValue(100);
                p.setFocalLength(QStringLiteral("35"));
                p.setExposureBiasValue(-0.5f);
                p.setFnumber(QStringLiteral("8"));
            },
            "ISO 100    35mm    -0.5ev    \xC6\x92/8    " },
    };
    for (const Case& c : cases) {
        // Each row gets a new photo, so no property carries over from the row before.
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
        c.fill(*photo);
        EXPECT_EQ(formatter.metadataStringForPhoto(photo), QString::fromUtf8(c.expected)) << c.label;
        EXPECT_EQ(formatter.stringForObjectValue(photo), QString::fromUtf8(c.expected)) << c.label;
    }
}

TEST_F(AttachmentMetadata, video_shows_padded_minutes_and_seconds_then_its_file_name)
{
    // A video without a duration or a file name gives an empty text, not "00:00". 65 seconds are 1
    // minute and 5 seconds, both padded to two digits.
    QMVideo* video = QMVideo::insertInManagedObjectContext(&context());
    EXPECT_EQ(formatter.metadataStringForVideo(video), QString());
    video->setDurationValue(65);
    EXPECT_EQ(formatter.metadataStringForAttachment(video), QStringLiteral("01:05"));
    // Other kinds have no text of their own.
    EXPECT_EQ(formatter.metadataStringForAttachment(QMAudio::insertInManagedObjectContext(&context())), QString());
    // An entry is not an attachment at all; the general method answers with an empty string for
    // it.
    EXPECT_EQ(formatter.stringForObjectValue(QMEntry::insertInManagedObjectContext(&context())), QString());
}

TEST_F(AttachmentMetadata, display_names_match_lower_case_types_exactly)
{
    // The last two rows are the ones without a match: "heic" and the upper-case "JPG" come back
    // unchanged, with no "Photo" added. The comparison thus depends on case.
    const std::pair<const char*, const char*> cases[] = {
        { "jpeg", "JPEG Photo" },
        { "jpg", "JPG Photo" },
        { "mov", "MOV Video" },
        { "png", "PNG Photo" },
        { "tif", "TIF Photo" },
        { "tiff", "TIFF Photo" },
        { "heic", "HEIC" },
        { "JPG", "JPG" },
    };
    for (const auto& [type, expected] : cases)
        EXPECT_EQ(QMAttachmentMetadataFormatter::localizedDisplayName(QString::fromLatin1(type)),
            QString::fromLatin1(expected))
            << type;
}

TEST_F(AttachmentMetadata, type_and_date_read_in_the_zone_of_the_entry)
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
    // The photo has no zone of its own here; it is reached through the entry set on it below.
    entry->setTimeZone(QTimeZone("America/Denver"));
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
    photo->setEntry(entry);
    photo->setType(QStringLiteral("jpeg"));
    EXPECT_EQ(formatter.typeAndDateDescription(photo), QStringLiteral("JPEG Photo: No Date"));
    // Denver is seven hours behind UTC in January, so 03:04 on the 27th reads as 8:04 in the
    // evening of the 26th. The day changes as well, which shows that the date is converted along
    // with the time.
    photo->setDate(QDateTime(QDate(2021, 1, 27), QTime(3, 4), QTimeZone::utc()));
    const QString description = formatter.typeAndDateDescription(photo);
    // Only the start and the date are compared, which leaves open how the locale data writes the
    // day half and joins time and date.
    EXPECT_TRUE(description.startsWith(QStringLiteral("JPEG Photo: 8:04"))) << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral("Jan 26, 2021"))) << description.toStdString();

    // Without a type the size stands in for it.
    QMPhoto* untyped = QMPhoto::insertInManagedObjectContext(&context());
    // With no type set, 40 by 30 takes the place of the display name before the colon; the missing
    // date is still spelled out.
    untyped->setWidthValue(40);
    untyped->setHeightValue(30);
    EXPECT_EQ(formatter.sizeStringForAttachment(untyped), QStringLiteral("40 x 30"));
    EXPECT_EQ(formatter.typeAndDateDescription(untyped), QStringLiteral("40 x 30: No Date"));
}

} // namespace
