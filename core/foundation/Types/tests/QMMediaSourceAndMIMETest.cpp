// The media source labels and the MIME-type conversions.

#include "core/foundation/Types/QMLoggedMediaSource.h"
#include "core/foundation/Types/QMMIMETypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Checks the MIME conversions against tables of inputs and expected results, then the media source
// labels and the effect of replacing one. The conversion cases share one row type whose optional
// result lets found and not-found rows stand in the same table. The label test changes state that
// belongs to the whole process, so it reads the defaults first and puts the changed label back at
// the end.
struct MIMECase {
    const char* input;
    std::optional<QString> expected;
};

// Wraps a literal so that it can stand beside std::nullopt in the tables. It never returns none
// itself, and an empty literal would still count as a value.
std::optional<QString> text(const char* value)
{
    return QString::fromLatin1(value);
}

} // namespace

TEST(QMMIMETypesTest, extensions_of_MIME_types_take_the_table_then_the_registry_then_the_image_rest)
{
    // The rows follow the order of the lookup. "IMAGE/PNG" succeeds and "IMAGE/X-CUSTOM" fails
    // because only the table lookup ignores case. The empty input must give none; an optional
    // holding an empty string would not compare equal to it.
    const MIMECase cases[] = {
        { "IMAGE/PNG", text("png") }, // the table is looked up lower-cased
        { "audio/x-m4a", text("m4a") }, // whatever the registry says
        { "video/quicktime", text("mov") }, // the registry's preferred extension
        { "image/gif", text("gif") },
        { "image/x-custom", text("x-custom") },
        { "IMAGE/X-CUSTOM", std::nullopt }, // the rest rule is case-sensitive
        { "application/x-nothing-known", std::nullopt },
        { "", std::nullopt },
    };
    for (const MIMECase& mime : cases)
        EXPECT_EQ(extensionForMimeType(QString::fromLatin1(mime.input)), mime.expected) << mime.input;
}

TEST(QMMIMETypesTest, MIME_types_of_extensions_and_type_identifiers)
{
    // "JPG" and "m4a" are answered by the fixed table, the first after lower-casing. "gif" and
    // "mov" are not in it, so they show that the registry is reached.
    const MIMECase cases[] = {
        { "JPG", text("image/jpeg") },
        { "m4a", text("audio/x-m4a") },
        { "gif", text("image/gif") },
        { "mov", text("video/quicktime") },
        { "nosuchextension", std::nullopt },
    };
    for (const MIMECase& extension : cases)
        EXPECT_EQ(mimeTypeFromExtension(QString::fromLatin1(extension.input)), extension.expected) << extension.input;

    // These go to the registry directly, without the fixed tables. "public.movie" is a known type
    // that has no MIME type, while the last identifier is not known at all; both must give none.
    EXPECT_EQ(UTTypeStringFromMimeType(QStringLiteral("image/gif")), text("com.compuserve.gif"));
    EXPECT_EQ(UTTypeStringFromMimeType(QStringLiteral("application/x-nothing-known")), std::nullopt);
    EXPECT_EQ(mimeTypeFromUTTypeString(QStringLiteral("public.png")), text("image/png"));
    EXPECT_EQ(mimeTypeFromUTTypeString(QStringLiteral("public.movie")), std::nullopt) << "a type without a MIME type";
    EXPECT_EQ(mimeTypeFromUTTypeString(QStringLiteral("org.example.unknown")), std::nullopt);
}

TEST(QMLoggedMediaSourceTest, every_label_has_its_text_and_a_setter_replaces_it_for_the_process)
{
    // Holding the getters as std::function lets one loop call all of them, each paired with the
    // literal text it must return.
    const std::pair<std::function<QString()>, const char*> labels[] = {
        { &QMLoggedMediaSource::camera, "camera" },
        { &QMLoggedMediaSource::documentScanner, "document-scanner" },
        { &QMLoggedMediaSource::photoLibrary, "photo-library" },
        { &QMLoggedMediaSource::dragAndDrop, "drag-and-drop" },
        { &QMLoggedMediaSource::filePicker, "file-picker" },
        { &QMLoggedMediaSource::pasteboard, "pasteboard" },
        { &QMLoggedMediaSource::rotation, "rotation" },
        { &QMLoggedMediaSource::sketch, "sketch" },
        { &QMLoggedMediaSource::appleShareExtension, "apple-share-extension" },
        { &QMLoggedMediaSource::appleShortcuts, "apple-shortcuts" },
        { &QMLoggedMediaSource::duplicatedEntry, "duplicated-entry" },
        { &QMLoggedMediaSource::movedEntry, "moved-entry" },
        { &QMLoggedMediaSource::jsonImport, "json-import" },
        { &QMLoggedMediaSource::csvImport, "csv-import" },
        { &QMLoggedMediaSource::appleWatchAudio, "apple-watch-audio" },
        { &QMLoggedMediaSource::audioRecorder, "audio-recorder" },
        { &QMLoggedMediaSource::videoRecorder, "video-recorder" },
        { &QMLoggedMediaSource::macMenuBar, "mac-menu-bar" },
        { &QMLoggedMediaSource::commandLine, "command-line" },
        { &QMLoggedMediaSource::instagram, "instagram" },
        { &QMLoggedMediaSource::ifttt, "ifttt" },
        { &QMLoggedMediaSource::email, "email" },
        { &QMLoggedMediaSource::todayView, "today-view" },
    };
    // This has to run before the setter below, or the drag-and-drop row would read the replaced
    // label.
    for (const auto& [label, expected] : labels)
        EXPECT_EQ(label(), QString::fromLatin1(expected));

    QMLoggedMediaSource::setDragAndDrop(QStringLiteral("dropped"));
    EXPECT_EQ(QMLoggedMediaSource::dragAndDrop(), QStringLiteral("dropped"));
    EXPECT_EQ(QMLoggedMediaSource::filePicker(), QStringLiteral("file-picker")) << "the others keep theirs";
    // Restores the default, because the label would otherwise stay "dropped" for later tests in
    // this process and for a repeated run of this one. The checks above are EXPECT and not ASSERT,
    // so a failure there still reaches this line.
    QMLoggedMediaSource::setDragAndDrop(QStringLiteral("drag-and-drop"));
}
