// The bar's "Add Media from Today": which of the photo library's pictures
// and movies are offered for an entry (those of its day, oldest first), the
// picker that shows them, what a pick makes of them, and the refusals: an
// entry that holds all it may, a library that cannot be read, and an entry
// changed while the thumbnails load.

#include "EntryMetadataTestSupport.h"

#include "Quillmark/EntryDisplay/QMXEntryMetadataDetailViewController.h"
#include "Quillmark/Media/QMXPopoverPhotoPicker.h"

#include "QMXKit/MediaViews/QMXAttachmentLimitAlerts.h"

#include "core/entities/Attachments/Import/QMAttachmentFilter.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/foundation/Types/QMLoggedMediaSource.h"

#include "platform/images/ExifMetadata.h"
#include "platform/images/ImageMetadataKeys.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Popover.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace entrymetadatatest;

namespace {

// A JPEG whose camera says it was taken at `taken` (local time).
bool writePictureTaken(const QString& path, const QDateTime& taken, const QColor& colour)
{
    // RGB32 has no alpha channel, and neither has JPEG, so nothing is lost when the picture is
    // saved.
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG"))
        return false;
    // EXIF writes a date with colons in the date part too, and this field carries no time zone.
    // That is why the time is taken as local, and why it is exact to the second and no finer.
    const QVariantMap exif { { platform::imagekeys::DateTimeOriginal,
        taken.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")) } };
    const QMResult<QByteArray> tagged = platform::writeJPEGMetadata(jpeg, { { platform::imagekeys::Exif, exif } });
    QFile file(path);
    // The order matters: tagged has to be tested before it is dereferenced. A short write counts
    // as failure, and the file is closed when it goes out of scope.
    return tagged && file.open(QIODevice::WriteOnly) && file.write(*tagged) == tagged->size();
}

// Serves Qt's events and the platform's main queue by turns until the condition holds, and gives
// up after 20 seconds. The condition is tested before the deadline, so one that already holds
// returns true at once.
bool spinUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        platform::DispatchQueue::drainMainQueue();
    }
    return true;
}

// Looks through the application's widgets and not just the active window. The visibility test
// leaves out an alert that was closed but not yet deleted, so a second alert with the same message
// can be waited for.
platform::Alert* shownAlertSaying(const QString& message)
{
    for (QWidget* top : QApplication::allWidgets()) {
        auto* alert = qobject_cast<platform::Alert*>(top);
        if (alert && alert->isVisible() && alert->messageText() == message)
            return alert;
    }
    return nullptr;
}

// Keeps the order of the assets, so comparing two such lists checks the sorting as well as the
// contents.
QStringList identifiersOf(const QList<platform::PhotoAsset>& assets)
{
    QStringList identifiers;
    for (const platform::PhotoAsset& asset : assets)
        identifiers.append(asset.localIdentifier);
    return identifiers;
}

} // namespace

// Points the photo library at a temporary folder holding one movie and five pictures placed around
// the edges of the movie's day. The tests then go through the content menu or hand an asset
// straight to the panel.
class QMXEntryMetadataMediaTest : public EntryMetadataFixture {
protected:
    void SetUp() override
    {
        EntryMetadataFixture::SetUp();
        ASSERT_TRUE(scratch.isValid());
        folder = QDir(scratch.path()).filePath(QStringLiteral("Pictures"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // qgetenv returns an empty array both for an unset variable and for one set to nothing, so
        // whether it was set is remembered separately for TearDown.
        hadLibrary = qEnvironmentVariableIsSet("QUILLMARK_PHOTO_LIBRARY");
        previousLibrary = qgetenv("QUILLMARK_PHOTO_LIBRARY");
        qputenv("QUILLMARK_PHOTO_LIBRARY", QFile::encodeName(folder));

        // The folder library dates a movie by its file, so the day under
        // test is the movie's; the pictures say their own times around it.
        QFile movie(QDir(folder).filePath(QStringLiteral("Harbour.mov")));
        ASSERT_TRUE(movie.open(QIODevice::WriteOnly) && movie.write("not really a movie") > 0);
        movie.close();
        const std::optional<platform::PhotoAsset> film = asset(QStringLiteral("Harbour.mov"));
        ASSERT_TRUE(film && film->creationDate);
        // The day is taken in local time because the pictures' times are local. Near midnight a
        // date in another zone could be a different day and would shift the edges below.
        day = film->creationDate->toLocalTime().date();
        struct Picture {
            const char* name;
            QDateTime taken;
            QColor colour;
        };
        // The times sit on both edges of the day: one second before it starts, its first second,
        // its last, and the first second of the next. With noon, three of the five belong to the
        // day.
        const Picture pictures[] = {
            { "before.jpg", QDateTime(day.addDays(-1), QTime(23, 59, 59)), Qt::black },
            { "first.jpg", QDateTime(day, QTime(0, 0, 0)), Qt::red },
            { "noon.jpg", QDateTime(day, QTime(12, 0, 0)), Qt::darkGreen },
            { "last.jpg", QDateTime(day, QTime(23, 59, 59)), Qt::blue },
            { "after.jpg", QDateTime(day.addDays(1), QTime(0, 0, 0)), Qt::white },
        };
        for (const Picture& picture : pictures)
            ASSERT_TRUE(writePictureTaken(
                QDir(folder).filePath(QString::fromLatin1(picture.name)), picture.taken, picture.colour));

        panel = std::make_unique<QMXEntryMetadataDetailViewController>();
        panel->setDelegate(&delegate);
        panel->view()->resize(855, 40);
        panel->view()->show();
    }
    void TearDown() override
    {
        // panel is null if an ASSERT ended SetUp early, because TearDown still runs then. A picker
        // left open is closed while its panel exists.
        if (QMXPopoverPhotoPicker* picker = panel ? panel->photoPicker() : nullptr)
            picker->close();
        panel.reset();
        if (hadLibrary)
            qputenv("QUILLMARK_PHOTO_LIBRARY", previousLibrary);
        else
            qunsetenv("QUILLMARK_PHOTO_LIBRARY");
        EntryMetadataFixture::TearDown();
    }

    // Asks the library again on each call and returns the asset by value, or nothing if no file
    // has that name.
    std::optional<platform::PhotoAsset> asset(const QString& name) const
    {
        for (const platform::PhotoAsset& candidate : platform::PhotoLibrary::shared().allAssets()) {
            if (candidate.originalFilename() == name)
                return candidate;
        }
        return std::nullopt;
    }
    // An entry written in the last half minute of the day.
    QMEntry* entryOfTheDay(const QString& text = QStringLiteral("harbour"))
    {
        QMEntry* entry = makeEntry(text);
        // With the entry at 23:59:30, last.jpg is taken 29 seconds after it and is still expected.
        // What counts is the calendar day, not what came before the entry.
        entry->setCreationDate(QDateTime(day, QTime(23, 59, 30)), QTimeZone::systemTimeZone());
        QMTestStore::save(context());
        return entry;
    }
    // The content menu's item, as a click on it sends it.
    void chooseAddMediaFromToday()
    {
        // The menu is deleted when this helper returns, while the picker opens later, so the
        // waiting is left to openPicker.
        std::unique_ptr<QMenu> menu(panel->buildContentMenu());
        QAction* item = menu->findChild<QAction*>(QStringLiteral("photoVideoMenuItem"));
        // A failed ASSERT leaves only this helper, which has to return void for that. The calling
        // test runs on and fails at its own check.
        ASSERT_TRUE(item);
        EXPECT_EQ(item->text(), QStringLiteral("Add Media from Today"));
        item->trigger();
    }
    QMXPopoverPhotoPicker* openPicker()
    {
        chooseAddMediaFromToday();
        // The picker can exist before it is on screen, so both are awaited. After 20 seconds the
        // result is null, which the callers test for.
        if (!spinUntil([&] { return panel->photoPicker() && panel->photoPicker()->isShown(); }))
            return nullptr;
        return panel->photoPicker();
    }

    QTemporaryDir scratch;
    QString folder;
    bool hadLibrary = false;
    QByteArray previousLibrary;
    QDate day;
    RecordingMetadataDelegate delegate;
    std::unique_ptr<QMXEntryMetadataDetailViewController> panel;
};

TEST_F(QMXEntryMetadataMediaTest, the_days_pictures_and_movies_are_offered_oldest_first_and_no_other_days)
{
    QMEntry* entry = entryOfTheDay();
    // What the day holds, by the library's own dates: every picture of the
    // day to its last second and the movie, never the neighbouring days.
    QList<platform::PhotoAsset> expected;
    for (const char* name : { "first.jpg", "noon.jpg", "last.jpg", "Harbour.mov" }) {
        const std::optional<platform::PhotoAsset> found = asset(QString::fromLatin1(name));
        ASSERT_TRUE(found) << name;
        expected.append(*found);
    }
    // The movie carries the time of the test run, so its place among the pictures changes through
    // the day: run in the morning, it comes before noon.jpg. The expected order is therefore
    // worked out from the dates and not written down.
    std::stable_sort(expected.begin(), expected.end(),
        [](const platform::PhotoAsset& a, const platform::PhotoAsset& b) { return *a.creationDate < *b.creationDate; });
    EXPECT_EQ(
        identifiersOf(QMXEntryMetadataDetailViewController::assetsOfEntryDay(entry, platform::PhotoLibrary::shared())),
        identifiersOf(expected));
    // With no entry there is no day to look up, and the answer is an empty list.
    EXPECT_TRUE(
        QMXEntryMetadataDetailViewController::assetsOfEntryDay(nullptr, platform::PhotoLibrary::shared()).isEmpty());

    panel->setEntry(entry);
    QMXPopoverPhotoPicker* picker = openPicker();
    ASSERT_TRUE(picker) << "the picker opens once the thumbnails are in";
    EXPECT_EQ(identifiersOf(picker->imageAssets()), identifiersOf(expected));
    // An ASSERT, because the loop below reads images() at each index of expected.
    ASSERT_EQ(picker->images().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // The stand-in movie has no frame to show; each picture has its own.
        const bool isPicture = expected[i].mediaType == platform::PhotoMediaType::Image;
        EXPECT_EQ(!picker->images()[i].isNull(), isPicture) << expected[i].originalFilename().toStdString();
    }
    EXPECT_EQ(picker->pickerController()->numberOfItems(), expected.size());
    EXPECT_EQ(picker->behavior(), platform::Popover::Behavior::Transient);
    EXPECT_TRUE(delegate.media.isEmpty()) << "nothing is added before a pick";
}

TEST_F(QMXEntryMetadataMediaTest, a_picked_picture_becomes_a_saved_attachment_named_after_its_asset)
{
    QMEntry* entry = entryOfTheDay();
    panel->setEntry(entry);
    QMXPopoverPhotoPicker* picker = openPicker();
    ASSERT_TRUE(picker);
    const std::optional<platform::PhotoAsset> chosen = asset(QStringLiteral("noon.jpg"));
    ASSERT_TRUE(chosen);
    // noon.jpg is at index 1 or 2, depending on whether the movie was dated before or after noon,
    // so its place is looked up. indexOf gives -1 when it is missing, which the next check
    // catches.
    const qsizetype index = identifiersOf(picker->imageAssets()).indexOf(chosen->localIdentifier);
    ASSERT_GE(index, 0);
    QMXPopoverPhotoPickerItem* item = picker->pickerController()->itemAtIndex(int(index));
    ASSERT_TRUE(item);
    QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
    // Checked before any events are served: the picker closes within the click, while the photo
    // itself arrives later.
    EXPECT_FALSE(picker->isShown()) << "a pick closes the picker";
    ASSERT_TRUE(spinUntil([&] { return !delegate.media.isEmpty(); })) << "the pane is handed nothing";
    // media holds one list for each hand-over. One pick should give one hand-over with a single
    // attachment in it.
    ASSERT_EQ(delegate.media.size(), 1);
    ASSERT_EQ(delegate.media.first().size(), 1);
    // The cast gives null for another kind of attachment, so it also proves that the picture did
    // not become a video.
    auto* made = dynamic_cast<QMPhoto*>(delegate.media.first().first());
    ASSERT_TRUE(made) << "a picture becomes a photo";
    EXPECT_EQ(made->appleLocalIdentifier(), chosen->localIdentifier);
    EXPECT_EQ(made->mediaSource(), QMLoggedMediaSource::photoLibrary());
    EXPECT_EQ(made->date(), *chosen->creationDate) << "the photo keeps the picture's date";
    EXPECT_FALSE(made->objectID().isTemporaryID()) << "the photo is saved before the pane gets it";
}

TEST_F(QMXEntryMetadataMediaTest, a_movie_whose_length_cannot_be_read_is_refused_and_the_user_is_told)
{
    // A length that cannot be read is no finite length, so it is over any
    // limit.
    panel->setEntry(entryOfTheDay());
    const std::optional<platform::PhotoAsset> film = asset(QStringLiteral("Harbour.mov"));
    ASSERT_TRUE(film);
    // The pick goes straight to the panel's handler; no picker is needed for the refusal.
    panel->didPickPhotoAsset(*film);
    ASSERT_TRUE(spinUntil([&] {
        return shownAlertSaying(QMXAttachmentLimitAlerts::maxVideoLengthMessage()) != nullptr;
    })) << "the user is not told why nothing was added";
    platform::Alert* alert = shownAlertSaying(QMXAttachmentLimitAlerts::maxVideoLengthMessage());
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("Harbour.mov"))) << "the alert names the movie";
    alert->close();
    EXPECT_TRUE(delegate.media.isEmpty());
    platform::FetchRequest videos = QMVideo::fetchRequest();
    // Unsaved objects are counted too, so a video that was inserted and merely not saved would be
    // found.
    videos.includesPendingChanges = true;
    EXPECT_EQ(context().countForFetchRequest(videos).value(), 0) << "no video was made";
}

TEST_F(QMXEntryMetadataMediaTest, an_entry_that_holds_all_it_may_takes_no_more_media_and_the_user_is_told)
{
    // Every kind counts against the limit, and a picture is held to it as
    // much as a movie.
    QMEntry* entry = entryOfTheDay();
    // Fills the entry exactly to the limit, using photos alone. One more attachment of either kind
    // would then be one too many.
    for (int i = 0; i < QMAttachmentFilter::personalJournalAttachmentLimit; ++i) {
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
        photo->setEntry(entry);
    }
    QMTestStore::save(context());
    panel->setEntry(entry);
    // The picture and the movie are tried in turn on the same full entry; the trace names the one
    // that failed.
    for (const char* name : { "noon.jpg", "Harbour.mov" }) {
        SCOPED_TRACE(name);
        const std::optional<platform::PhotoAsset> chosen = asset(QString::fromLatin1(name));
        ASSERT_TRUE(chosen);
        panel->didPickPhotoAsset(*chosen);
        ASSERT_TRUE(spinUntil([&] { return shownAlertSaying(QMAttachmentFilter::maxLimitReachedTitle()) != nullptr; }))
            << "the user is not told why nothing was added";
        // Closing the alert makes the second round wait for one of its own, because
        // shownAlertSaying passes over alerts that are not visible.
        shownAlertSaying(QMAttachmentFilter::maxLimitReachedTitle())->close();
        EXPECT_TRUE(delegate.media.isEmpty());
    }
    platform::FetchRequest media = QMAttachment::fetchRequest();
    media.includesPendingChanges = true;
    // Equal to the limit means that the photos made above are still there and that neither pick
    // added to them, saved or unsaved.
    EXPECT_EQ(context().countForFetchRequest(media).value(), QMAttachmentFilter::personalJournalAttachmentLimit)
        << "an attachment was made past the limit";
}

TEST_F(QMXEntryMetadataMediaTest, a_library_that_cannot_be_read_opens_an_empty_picker_and_an_alert_says_why)
{
    // A folder that was not created. TearDown puts the variable back to its value from before the
    // test, so the change does not outlast it.
    qputenv("QUILLMARK_PHOTO_LIBRARY", QFile::encodeName(QDir(scratch.path()).filePath(QStringLiteral("gone"))));
    panel->setEntry(entryOfTheDay());
    QMXPopoverPhotoPicker* picker = openPicker();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->imageAssets().isEmpty());
    // The two checks differ: first that there is a list, then that it is empty.
    ASSERT_TRUE(panel->mediaAssets());
    EXPECT_TRUE(panel->mediaAssets()->isEmpty());
    ASSERT_TRUE(spinUntil([&] { return panel->photoPermissionAlert() != nullptr; }));
    EXPECT_EQ(panel->photoPermissionAlert()->messageText(), QStringLiteral("Photos Permission Required"));
    EXPECT_EQ(panel->photoPermissionAlert()->informativeText(),
        QStringLiteral("Photo access allows for journal entry creation from Today with the selected photo "
                       "attached."));
    panel->photoPermissionAlert()->close();

    // Once the folder can be read again, the next try finds the day's media
    // and no alert.
    qputenv("QUILLMARK_PHOTO_LIBRARY", QFile::encodeName(folder));
    // openPicker is satisfied by a picker that is already on screen, so without this it could
    // return the empty one at once.
    picker->close();
    QMXPopoverPhotoPicker* again = openPicker();
    ASSERT_TRUE(again);
    // Three pictures and the movie: first, noon, last and Harbour.mov.
    EXPECT_EQ(again->imageAssets().size(), 4);
}

TEST_F(QMXEntryMetadataMediaTest, another_entry_cancels_the_thumbnails_still_coming_and_gets_its_own_picker)
{
    QMEntry* first = entryOfTheDay(QStringLiteral("first"));
    QMEntry* next = makeEntry(QStringLiteral("next day"));
    // Nine in the morning of the following day. after.jpg, taken at that day's midnight, is the
    // one asset that falls on it.
    next->setCreationDate(QDateTime(day.addDays(1), QTime(9, 0)), QTimeZone::systemTimeZone());
    QMTestStore::save(context());
    panel->setEntry(first);
    chooseAddMediaFromToday();
    // Read right after the menu item is triggered, before any events are served, so the four
    // requests cannot have been answered yet.
    EXPECT_EQ(panel->imageRequestIDs().size(), 4) << "one thumbnail request per asset of the day";
    panel->setEntry(next);
    EXPECT_TRUE(panel->imageRequestIDs().isEmpty()) << "the requests of the first entry are cancelled";

    QMXPopoverPhotoPicker* picker = openPicker();
    ASSERT_TRUE(picker);
    const std::optional<platform::PhotoAsset> after = asset(QStringLiteral("after.jpg"));
    ASSERT_TRUE(after);
    EXPECT_EQ(identifiersOf(picker->imageAssets()), QStringList { after->localIdentifier })
        << "the next day's entry is offered its own day";
    // The new entry's day holds one asset, so one request is expected here, against the four of
    // the first entry.
    ASSERT_TRUE(spinUntil([&] { return panel->imageRequestIDs().size() == 1; }));
    EXPECT_EQ(panel->photoPicker(), picker) << "a late answer for the first entry replaced the picker";
}
