/*
 * Gives export tests a filled store, a scratch folder and blocking calls around the exporter's
 * asynchronous ones. A test derives from the fixture class, calls buildFixture() to insert and
 * save the entries, and passes allEntryIDs() to an exporter. The run helpers start that exporter
 * and turn its completion callback into an ExportRun, through waitFor(). The file helpers then
 * list and read what was written, to be compared with the constants below.
 */
#pragma once
// A small store for export tests, installed as the shared store stack: two
// journals ("Personal" and the encrypted-flagged "Work/Notes%") and the
// Trash, entries with rich text, tags, place, weather, a photo and an audio
// recording with stored files; plus running an export and waiting for it.

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStoreStack.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Export/QMJSONExporter.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTimeZone>

#include <chrono>
#include <future>

namespace qm_export_test {

// The four entry UUIDs ascend in the same order as the entries' creation dates, so sorting by
// either gives the same sequence.
inline const QString kPersonalFirstUUID = QStringLiteral("11111111111111111111111111111111");
inline const QString kPersonalSecondUUID = QStringLiteral("22222222222222222222222222222222");
inline const QString kWorkUUID = QStringLiteral("33333333333333333333333333333333");
inline const QString kTrashUUID = QStringLiteral("44444444444444444444444444444444");
inline const QString kPhotoIdentifier = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
inline const QString kAudioIdentifier = QStringLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");
// The media of the fixture begin as their kinds do, as an import checks:
// the picture with a JPEG's signature, the sound is a whole WAV file
// (eight silent samples, 16-bit mono at 8 kHz).
inline const QByteArray kPhotoBytes = QByteArrayLiteral("\xFF\xD8\xFF\xE0photo bytes of the fixture");
// The literal macro takes its length from the array, so the zero bytes inside are kept; a plain C
// string would end at the first one. The 16 zero bytes appended are the eight samples.
inline const QByteArray kAudioBytes = QByteArrayLiteral("RIFF\x34\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1F\0\0"
                                                        "\x80\x3E\0\0\x02\0\x10\0data\x10\0\0\0")
    + QByteArray(16, '\0');

// Lower-case hex, the form in which the tests look for media file names and CSV digests.
inline QString md5(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// Reads an ISO date with or without milliseconds. The text has no zone, so it is parsed as local
// time; setting the zone then keeps the clock reading, and "05:06:07" means 05:06:07 UTC on any
// machine.
inline QDateTime utc(const char* text)
{
    QDateTime date = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
    date.setTimeZone(QTimeZone::utc());
    return date;
}

// Every file below `root`, as relative paths, sorted.
inline QStringList filesBelow(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    // The directory iterator promises no order, so the list is sorted to make comparisons and
    // failure messages stable.
    files.sort();
    return files;
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty; the caller's check on the content is what
    // fails.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Runs one export and waits for its completion (the long limit only stops a
// hang; the export never needs the main queue).
struct ExportRun {
    // Tells a run that timed out (false) from one that completed and reported failure (true, with
    // `success` false). `folder` is filled by exportFolder() only.
    bool finished = false;
    bool success = false;
    QUrl folder;
};

inline ExportRun waitFor(const std::function<void(std::function<void(bool, QUrl)>)>& start)
{
    // The callback holds a share of the promise, so a completion that arrives after the timeout
    // still has a valid object to write to. The callback may run once only, as a second
    // set_value() throws.
    auto promise = std::make_shared<std::promise<ExportRun>>();
    std::future<ExportRun> future = promise->get_future();
    start([promise](bool success, QUrl folder) { promise->set_value({ true, success, folder }); });
    // The calling thread is blocked here, so a completion that had to be delivered through this
    // thread's event loop would run into the timeout.
    if (future.wait_for(std::chrono::seconds(120)) != std::future_status::ready)
        return {};
    return future.get();
}

inline ExportRun exportZip(const std::shared_ptr<QMExporter>& exporter, const QString& path)
{
    // The exporter reports only a flag here, so the lambda adds an empty URL to fit the common
    // callback.
    return waitFor(
        [&](auto done) { exporter->exportToZipFile(QUrl::fromLocalFile(path), [done](bool ok) { done(ok, {}); }); });
}

inline ExportRun exportSingleFile(const std::shared_ptr<QMExporter>& exporter, const QString& path)
{
    return waitFor(
        [&](auto done) { exporter->exportToSingleFile(QUrl::fromLocalFile(path), [done](bool ok) { done(ok, {}); }); });
}

inline ExportRun exportFolder(const std::shared_ptr<QMExporter>& exporter)
{
    return waitFor(
        [&](auto done) { exporter->exportToTemporaryFolder([done](bool ok, const QUrl& url) { done(ok, url); }); });
}

class ExportStoreTest : public ::testing::Test {
protected:
    ExportStoreTest()
        : scratch(testsupport::makeScratchDirectory(QStringLiteral("export")))
    {
        // Preferences are created only when none are installed yet, so tests in one process go on
        // using the first set.
        if (!QMPrefs::sharedPrefs()) {
            QMResult<std::shared_ptr<QMPrefs>> prefs = QMPrefs::createForTesting();
            if (prefs)
                QMPrefs::setSharedPrefs(*prefs);
        }
    }

    platform::ManagedObjectContext& context() { return shared.stack->store.mainContext(); }

    QMJournal* journal(const QString& name)
    {
        QMJournal* made = QMJournal::journalWithName(name, context());
        // A null name asks for a journal without a name, so whatever name the lookup gave it is
        // cleared.
        if (name.isNull())
            made->setName(QString());
        return made;
    }

    // Inserts an entry without saving; the caller saves once it has finished its changes. Creation
    // and modification dates start out equal.
    QMEntry* entry(QMJournal* journal, const QString& uuid, const char* date, const QString& text = {})
    {
        QMEntry* made = QMEntry::insertInManagedObjectContext(&context());
        made->setUuid(uuid);
        made->setJournal(journal);
        made->setCreationDate(utc(date));
        made->setModifiedDate(utc(date));
        made->setTimeZone(QTimeZone("Europe/Paris"));
        // A null text leaves the entry's text unset, which differs from setting an empty one.
        if (!text.isNull())
            made->setMarkdownText(text);
        made->setCreationDevice(QStringLiteral("Desk"));
        made->setCreationDeviceModel(QString());
        made->setCreationDeviceType(QStringLiteral("Linux Computer"));
        made->setCreationOSName(QStringLiteral("Linux"));
        made->setCreationOSVersion(QStringLiteral("6.1"));
        return made;
    }

    // The fixture of the documents' tests.
    void buildFixture()
    {
        // These pointers refer to objects of the main context and are usable only while `shared`
        // lives.
        personal = journal(QStringLiteral("Personal"));
        work = journal(QStringLiteral("Work/Notes%"));
        work->setWantsEncryptionValue(true);
        trash = QMJournal::trashJournalInContext(context());

        QMEntry* first
            = entry(personal, kPersonalFirstUUID, "2021-03-04T05:06:07.890", QStringLiteral("Dinner in Lyon"));
        first->setRichTextJSON(QStringLiteral(
            R"({"contents":[{"text":"Dinner in Lyon\n"}],"meta":{"created":{"platform":"com.fernwright.quillmark.linux","version":1},"small-lines-removed":true,"version":1}})"));
        first->setStarredValue(true);
        first->setTags({ QMTag::tagWithName(QStringLiteral("travel"), context()),
            QMTag::tagWithName(QStringLiteral("food"), context()) });
        QMLocation* place = QMLocation::insertInManagedObjectContext(&context());
        place->setPlaceName(QStringLiteral("Bouchon"));
        place->setLocalityName(QStringLiteral("Lyon"));
        place->setCountry(QStringLiteral("France"));
        place->setLatitudeValue(45.75);
        place->setLongitudeValue(4.85);
        // The region is centred on the place's own coordinates; its radius of 75 is the value the
        // CSV test reads back.
        place->setRegion(CLCircularRegion(45.75, 4.85, 75, QString()));
        first->setLocation(place);
        first->setTimeZone(QTimeZone("Europe/Paris"));
        QMWeather* weather = QMWeather::insertInManagedObjectContext(&context());
        weather->setConditionsDescription(QStringLiteral("Clear"));
        // 12.5 is exact in binary, so the float prints as "12.5" with no rounding digits.
        weather->setTemperatureCelsiusValue(12.5f);
        weather->setWeatherCode(QStringLiteral("clear-night"));
        first->setWeather(weather);

        photo = QMPhoto::insertInManagedObjectContext(&context());
        photo->setIdentifier(kPhotoIdentifier);
        photo->setType(QStringLiteral("jpg"));
        photo->setEntry(first);
        photo->setCreationDevice(QStringLiteral("Camera"));
        EXPECT_TRUE(photo->importDataBytes(kPhotoBytes).ok());
        audio = QMAudio::insertInManagedObjectContext(&context());
        audio->setIdentifier(kAudioIdentifier);
        audio->setType(QStringLiteral("m4a"));
        audio->setEntry(first);
        audio->setCreationDevice(QStringLiteral("Recorder"));
        EXPECT_TRUE(audio->importDataBytes(kAudioBytes).ok());

        // The remaining entries have no tags, place, weather or media, which gives tests rows with
        // empty fields. The "Work/Notes%" entry also has no text.
        entry(personal, kPersonalSecondUUID, "2021-03-05T10:00:00", QStringLiteral("Second day"));
        entry(work, kWorkUUID, "2021-03-06T09:30:00", QString());
        entry(trash, kTrashUUID, "2021-03-07T08:00:00", QStringLiteral("Thrown away"));
        QMTestStore::save(context());
    }

    QList<platform::ManagedObjectID> allEntryIDs()
    {
        // The request has no filter, so the Trash entry is included. A failed fetch is recorded as
        // a test failure and gives an empty list.
        platform::FetchRequest request;
        request.entityName = QStringLiteral("Entry");
        request.resultType = platform::FetchRequestResultType::ManagedObjectIDs;
        QMResult<platform::FetchRequestResult> result = context().executeFetchRequest(request);
        EXPECT_TRUE(result.ok());
        return result ? result->objectIDs : QList<platform::ManagedObjectID>();
    }

    QString scratchPath(const QString& name) const { return QDir(scratch).filePath(name); }

    QString scratch;
    QMSharedTestStoreStack shared;
    // Null until buildFixture() runs; tests that make their own journals leave them so.
    QMJournal* personal = nullptr;
    QMJournal* work = nullptr;
    QMJournal* trash = nullptr;
    QMPhoto* photo = nullptr;
    QMAudio* audio = nullptr;
};

} // namespace qm_export_test
