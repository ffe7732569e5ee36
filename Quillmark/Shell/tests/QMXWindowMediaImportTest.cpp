// Media brought into an entry: when the entry takes the media's date and
// place unasked, what the question says, and what each answer does.

#include "Quillmark/JournalWindow/tests/JournalWindowTestSupport.h"

#include "Quillmark/EntryDisplay/QMXOpenedFiles.h"
#include "Quillmark/EntryDisplay/QMXWindowMediaImport.h"
#include "Quillmark/Shell/QMXEntryWindow.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Places/Records/QMLocation.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/testing/XvfbSupport.h"

#include "QMXKit/Locking/QMXAppLockingManager.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

using namespace journalwindowtest;
using namespace QMXWindowMediaImport;

namespace {

// The limit itself is outside: 19 min 59 s is 1199 seconds, or 19 whole minutes, and counts as
// close, while 1200 seconds makes 20 and does not. The distance counts the same before and after
// the entry.
TEST(QMXWindowMediaImportRulesTest, media_within_twenty_whole_minutes_is_close_enough)
{
    // A fixed UTC moment keeps the process time zone and its clock changes out of the arithmetic.
    const QDateTime entry(QDate(2024, 6, 1), QTime(12, 0), QTimeZone::utc());
    struct Case {
        const char* name;
        qint64 seconds;
        bool close;
    };
    const QList<Case> cases = {
        { "same moment", 0, true },
        { "19 min 59 s after", 19 * 60 + 59, true },
        { "19 min 59 s before", -(19 * 60 + 59), true },
        { "20 min after", 20 * 60, false },
        { "20 min before", -20 * 60, false },
        { "a day later", 86400, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(isCloseEnoughToEntryDate(entry, entry.addSecs(c.seconds)), c.close) << c.name;
    // An invalid date has no distance to measure, so it counts as not close, and that leads to the
    // question rather than to a silent change.
    EXPECT_FALSE(isCloseEnoughToEntryDate(QDateTime(), entry)) << "an entry without a date always asks";
}

TEST(QMXWindowMediaImportRulesTest, the_question_names_the_kind_of_media)
{
    struct Case {
        QString type;
        QString message;
        QString button;
    };
    // Message and button are spelled out separately because one cannot be built from the other:
    // audio reads "this audio file" in the message but "Audio" on the button, and a PDF is called
    // just a file in both.
    const QList<Case> cases = {
        { QStringLiteral("image"),
            QStringLiteral("Update this entry's date and location using information from this photo?"),
            QStringLiteral("Use Photo Information") },
        { QStringLiteral("video"),
            QStringLiteral("Update this entry's date and location using information from this video?"),
            QStringLiteral("Use Video Information") },
        { QStringLiteral("audio"),
            QStringLiteral("Update this entry's date and location using information from this audio file?"),
            QStringLiteral("Use Audio Information") },
        { QStringLiteral("pdfAttachment"),
            QStringLiteral("Update this entry's date and location using information from this file?"),
            QStringLiteral("Use File Information") },
    };
    for (const Case& c : cases) {
        const PromptTexts texts = promptTextsForMomentType(c.type);
        EXPECT_EQ(texts.message, c.message) << c.type.toStdString();
        EXPECT_EQ(texts.firstButton, c.button) << c.type.toStdString();
    }
}

// Works on the first entry of the base fixture's work journal, inside a window that is really
// shown. Each test attaches media to that entry, calls the import and compares the entry with the
// date remembered here.
class QMXWindowMediaImportTest : public JournalWindowFixture {
protected:
    void SetUp() override
    {
        // Has to come first, since workEntries is read below.
        JournalWindowFixture::SetUp();
        windowController.window()->resize(400, 400);
        windowController.showWindow();
        settle();
        entry = workEntries.at(0);
        // Kept as a value, so it still holds the old date after an import has changed the entry.
        entryDate = entry->creationDate();
    }
    QMPhoto* photoTaken(const QDateTime& date)
    {
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
        // An invalid date is skipped rather than set, which is how tests get a photo that has no
        // date.
        if (date.isValid())
            photo->setDate(date);
        // The import calls take the media but no entry, so this link is how they find the entry to
        // change.
        photo->setEntry(entry);
        return photo;
    }
    // Makes a new location on each call and ties it to no entry, so an entry that ends up with a
    // place got it from the import.
    QMLocation* lyon()
    {
        QMLocation* place = QMLocation::insertInManagedObjectContext(&context());
        place->setLatitudeValue(45.764);
        place->setLongitudeValue(4.8357);
        place->setLocalityName(QStringLiteral("Lyon"));
        place->setPlaceName(QStringLiteral("Place Bellecour"));
        return place;
    }
    // Button 0 accepts and button 1 leaves the entry unchanged. A failed ASSERT here returns from
    // this helper only, not from the test that called it, so callers check the alert themselves
    // before reading from it.
    void answer(platform::Alert* alert, int button)
    {
        ASSERT_TRUE(alert);
        ASSERT_GT(alert->buttons().size(), button);
        alert->buttons().at(button)->click();
        // Lets the click's effects finish before the caller reads the entry.
        settle();
    }

    platform::WindowController windowController;
    QMEntry* entry = nullptr;
    QDateTime entryDate;
};

TEST_F(QMXWindowMediaImportTest, close_media_gives_the_entry_its_date_and_place_unasked)
{
    // 1199 seconds, the longest distance in whole seconds that still passes as close.
    const QDateTime taken = entryDate.addSecs(19 * 60 + 59);
    QMPhoto* photo = photoTaken(taken);
    QMLocation* place = lyon();
    // Null only says that no question was made. It is also the result when nothing is applied, so
    // the date and place have to be checked as well.
    EXPECT_EQ(alertApplyMetadataIfNecessary(&windowController, photo, place), nullptr);
    EXPECT_EQ(entry->creationDate(), taken);
    ASSERT_TRUE(entry->location());
    EXPECT_EQ(entry->location()->localityName(), QStringLiteral("Lyon"));
}

TEST_F(QMXWindowMediaImportTest, media_twenty_minutes_away_asks_and_leave_unchanged_changes_nothing)
{
    // Exactly 1200 seconds earlier, the first distance that is no longer close.
    const QDateTime taken = entryDate.addSecs(-20 * 60);
    QMPhoto* photo = photoTaken(taken);
    platform::Alert* alert = alertApplyMetadataIfNecessary(&windowController, photo, lyon());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->messageText(), promptTextsForMomentType(QStringLiteral("image")).message);
    EXPECT_EQ(alert->buttons().at(0)->text(), QStringLiteral("Use Photo Information"));
    EXPECT_EQ(alert->buttons().at(1)->text(), QStringLiteral("Leave Unchanged"));
    // One line for each fact offered. Both a date and a place are known here, so there are two.
    const QStringList lines = alert->informativeText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << alert->informativeText().toStdString();
    EXPECT_TRUE(lines.at(0).contains(QStringLiteral("2024"))) << "the date comes first";
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("Lyon"))) << "then the place";

    answer(alert, 1);
    EXPECT_EQ(entry->creationDate(), entryDate);
    // The offered place was already in the context, but declining must not tie it to the entry.
    EXPECT_EQ(entry->location(), nullptr);
}

TEST_F(QMXWindowMediaImportTest, accepting_applies_the_date_and_the_place)
{
    // Three days is far outside the limit, so the date may change only through the answer.
    const QDateTime taken = entryDate.addDays(-3);
    QMVideo* video = QMVideo::insertInManagedObjectContext(&context());
    video->setDate(taken);
    video->setEntry(entry);
    platform::Alert* alert = alertApplyMetadataIfNecessary(&windowController, video, lyon());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->buttons().at(0)->text(), QStringLiteral("Use Video Information"));
    answer(alert, 0);
    EXPECT_EQ(entry->creationDate(), taken);
    ASSERT_TRUE(entry->location());
    EXPECT_EQ(entry->location()->placeName(), QStringLiteral("Place Bellecour"));
}

TEST_F(QMXWindowMediaImportTest, a_place_without_a_date_asks_with_the_place_and_leaves_the_date)
{
    // Without a media date there is nothing to compare with the entry's, so the place alone is not
    // applied unasked.
    QMPhoto* photo = photoTaken(QDateTime());
    platform::Alert* alert = alertApplyMetadataIfNecessary(&windowController, photo, lyon());
    ASSERT_TRUE(alert);
    // No line break means the date line is left out altogether, not shown empty.
    EXPECT_FALSE(alert->informativeText().contains(QLatin1Char('\n')));
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("Lyon")));
    answer(alert, 0);
    // Accepting must not overwrite the entry's date with the photo's missing one.
    EXPECT_EQ(entry->creationDate(), entryDate);
    ASSERT_TRUE(entry->location());
    EXPECT_EQ(entry->location()->localityName(), QStringLiteral("Lyon"));
}

TEST_F(QMXWindowMediaImportTest, nothing_to_tell_shows_nothing_and_changes_nothing)
{
    // Neither a date nor a place: there is nothing to offer, so no question comes up.
    QMPhoto* photo = photoTaken(QDateTime());
    EXPECT_EQ(alertApplyMetadataIfNecessary(&windowController, photo, nullptr), nullptr);
    EXPECT_EQ(entry->creationDate(), entryDate);
    EXPECT_EQ(entry->location(), nullptr);
    // Without media there is no entry to reach, so the place given along with it goes unused.
    EXPECT_EQ(alertApplyMetadataIfNecessary(&windowController, nullptr, lyon()), nullptr);

    // The photo is a day away and would need a question. With no window to show it in, the entry
    // stays as it is instead of taking the date unasked.
    platform::WindowController windowless;
    QMPhoto* far = photoTaken(entryDate.addDays(1));
    EXPECT_EQ(alertApplyMetadataIfNecessary(&windowless, far, nullptr), nullptr) << "no window to ask in";
    EXPECT_EQ(entry->creationDate(), entryDate);
}

TEST_F(QMXWindowMediaImportTest, an_entry_without_a_date_always_asks)
{
    QMEntry* undated = QMEntry::insertInManagedObjectContext(&context());
    undated->setJournal(work);
    QMAudio* audio = QMAudio::insertInManagedObjectContext(&context());
    const QDateTime taken(QDate(2023, 1, 2), QTime(8, 0), QTimeZone::utc());
    audio->setDate(taken);
    audio->setEntry(undated);
    // Cleared after the audio has been attached, and checked on the next line, because the whole
    // case rests on the entry really having no date.
    undated->setPrimitiveCreationDate(QDateTime());
    ASSERT_FALSE(undated->creationDate().isValid());
    platform::Alert* alert = alertApplyMetadataIfNecessary(&windowController, audio, nullptr);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->buttons().at(0)->text(), QStringLiteral("Use Audio Information"));
    answer(alert, 0);
    // A missing date is filled in once the user accepts, so the question is more than a formality
    // here.
    EXPECT_EQ(undated->creationDate(), taken);
}

TEST(QMXOpenedFilesTest, file_arguments_become_absolute_paths_and_urls)
{
    // The folder and its contents are deleted when this object goes out of scope, so the paths
    // hold only within the test.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile photo(folder.filePath(QStringLiteral("beach.jpg")));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    // One byte is enough: the file still counts as media below, so the choice does not depend on
    // readable picture data.
    photo.write("x");
    photo.close();
    QDir(folder.path()).mkdir(QStringLiteral("album"));

    // One argument of each kind: a relative name, a URL of the scheme, a name without a file, a
    // folder and a file URL. The folder's own result is not compared below; it matters only that
    // fileURLs drops it.
    const QStringList arguments
        = { QStringLiteral("beach.jpg"), QStringLiteral("quillmark://entry?id=1"), QStringLiteral("missing.jpg"),
              QStringLiteral("album"), QUrl::fromLocalFile(folder.filePath(QStringLiteral("beach.jpg"))).toString() };
    const QStringList absolute = QMXOpenedFiles::absoluteArguments(arguments, folder.path());
    // Cleaned so that the text comparison does not fail over a different spelling of the same
    // path.
    const QString beach = QDir::cleanPath(folder.filePath(QStringLiteral("beach.jpg")));
    EXPECT_EQ(absolute.at(0), beach);
    EXPECT_EQ(absolute.at(1), arguments.at(1)) << "URLs of the scheme stay as they are";
    EXPECT_EQ(absolute.at(2), arguments.at(2)) << "what names no file stays";
    EXPECT_EQ(absolute.at(4), beach) << "a file URL becomes its path";

    // The picture was named twice, once by name and once by URL, and comes back twice: duplicates
    // are kept.
    const QList<QUrl> files = QMXOpenedFiles::fileURLs(absolute);
    EXPECT_EQ(files, (QList<QUrl> { QUrl::fromLocalFile(beach), QUrl::fromLocalFile(beach) }))
        << "folders, missing files and other URLs are no media";
}

} // namespace

namespace {

TEST_F(QMXWindowMediaImportTest, opened_files_become_media_of_a_new_entry_in_its_own_window)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("harbour.png"));
    // A real picture this time, because the import has to turn it into a photo.
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(path));

    QMXWindowManager manager(nullptr);
    // The manager makes entry windows through this factory. The test after this one leaves it
    // unset and gets no window and no entry.
    manager.setEntryWindowFactory([](QMXAppLockingManager* lockingManager, QMEntry* entry) {
        return std::make_unique<QMXEntryWindow>(lockingManager, entry);
    });
    QMEntry* made = QMXOpenedFiles::openFilesInNewEntry(manager, context(), { QUrl::fromLocalFile(path) });
    ASSERT_TRUE(made);
    QMXManagedEntryWindow* window = manager.existingWindowFor(made);
    ASSERT_TRUE(window) << "the new entry has a window of its own";
    EXPECT_TRUE(window->window()->isVisible());
    // An object's identifier stays temporary until its first save, so a permanent one shows that
    // the entry has been stored.
    EXPECT_FALSE(made->objectID().isTemporaryID()) << "saved before the import";
    // The call returns before the picture has been attached, so the test keeps events running
    // until it appears. Checking the count straight away could still find 0.
    ASSERT_TRUE(platform::uitest::waitUntil([&] {
        settle();
        return made->orderedAttachments().size() == 1;
    })) << "the opened picture never became the entry's media";
    EXPECT_EQ(made->orderedAttachments().front()->momentType(), QStringLiteral("image"));

    EXPECT_EQ(QMXOpenedFiles::openFilesInNewEntry(manager, context(), {}), nullptr) << "no file, no entry";
    // The order matters: the controllers are let go first, then pending events run, and the
    // deferred deletions are delivered last. The null receiver makes that cover every object, not
    // just one window.
    manager.removeAllControllers();
    settle();
    // Windows let go are deleted later; none may outlive the test's store.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(QMXWindowMediaImportTest, without_an_entry_window_no_empty_entry_is_left)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("note.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("words");
    file.close();
    // No factory is set on this manager, and that is what makes opening the window fail.
    QMXWindowManager manager(nullptr);
    QMJournal* fallback = QMJournal::defaultJournalInContext(context());
    // Only the difference counts, since the journal may already hold entries from the fixture.
    const qsizetype before = fallback->entries().size();
    EXPECT_EQ(QMXOpenedFiles::openFilesInNewEntry(manager, context(), { QUrl::fromLocalFile(path) }), nullptr);
    settle();
    EXPECT_EQ(fallback->entries().size(), before) << "the entry made for the files is gone again";
    // The entry's removal must not be left pending either, or a later save would still carry
    // traces of the failed attempt.
    EXPECT_FALSE(context().hasChanges());
}

} // namespace

namespace {

TEST_F(QMXWindowMediaImportTest, dropped_content_goes_into_the_entry_window_when_there_is_one)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("dune.png"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkYellow);
    ASSERT_TRUE(picture.save(path));
    const QList<QMXPasteboardResult> results
        = { QMXPasteboardResult::withURL(QUrl::fromLocalFile(path), std::nullopt) };

    QMXWindowManager manager(nullptr);
    // False hands the content back to the caller. The entry exists, but no window shows it yet.
    EXPECT_FALSE(QMXOpenedFiles::loadIntoEntryWindow(manager, entry, results, nullptr))
        << "no entry window: the caller keeps the content";
    manager.setEntryWindowFactory([](QMXAppLockingManager* lockingManager, QMEntry* shown) {
        return std::make_unique<QMXEntryWindow>(lockingManager, shown);
    });
    // The window has to be open before the next load; the same call with the same results was
    // refused without one.
    ASSERT_TRUE(manager.showSinglePaneWindowForEntry(entry));
    // The count is compared with this one because the fixture's entry may already have
    // attachments.
    const qsizetype before = entry->orderedAttachments().size();
    // True means the window took the content, not that it is attached yet; the wait below covers
    // that.
    EXPECT_TRUE(QMXOpenedFiles::loadIntoEntryWindow(manager, entry, results, nullptr));
    EXPECT_TRUE(platform::uitest::waitUntil([&] {
        settle();
        return entry->orderedAttachments().size() == before + 1;
    }));
    manager.removeAllControllers();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

namespace {

TEST_F(QMXWindowMediaImportTest, without_place_details_the_attachments_own_place_is_offered)
{
    QMPhoto* photo = photoTaken(entryDate.addDays(-2));
    // The place is set on the photo itself and not passed along, so the import has to fetch it
    // from there.
    photo->setLocation(lyon());
    // Gives no alert back, and the question may come later, so the test looks for it among the
    // window's children.
    askUserToUseInfoFromMedia(&windowController, photo);
    platform::Alert* alert = nullptr;
    ASSERT_TRUE(platform::uitest::waitUntil([&] {
        settle();
        const QList<platform::Alert*> alerts = windowController.window()->findChildren<platform::Alert*>();
        // Reset on each pass, so the wait ends only when an alert is really there.
        alert = alerts.isEmpty() ? nullptr : alerts.last();
        return alert != nullptr;
    })) << "the question never came";
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("Lyon"))) << alert->informativeText().toStdString();
    answer(alert, 0);
    EXPECT_EQ(entry->creationDate(), entryDate.addDays(-2));
    ASSERT_TRUE(entry->location());
    // Compares pointers: sharing one location object would let a later change to the photo's place
    // move the entry as well. The name below shows that the content was carried over.
    EXPECT_NE(entry->location(), photo->location()) << "the entry gets a place of its own";
    EXPECT_EQ(entry->location()->localityName(), QStringLiteral("Lyon"));
}

} // namespace
