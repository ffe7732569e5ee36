// Importing legacy packages into the store: what the entries get (a table
// of files and the entries they become), damaged entry files collected
// while the rest goes in, duplicates and mismatching UUIDs, progress steps,
// and a cancel between entries.

#include "core/services/Import/tests/ImportTestSupport.h"
#include "core/services/Legacy/tests/LegacyPackageFixture.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/Legacy/QMJournalPackageImporter.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/entities/Tags/QMTag.h"

#include <mutex>

using namespace legacytest;

namespace {

// Each test writes a legacy package to disk, imports it and then reads the result back through the
// fixture's own store. withJournalName is given no store, so the importer has to reach this one by
// itself; the fixture builds it before the test body runs and keeps it until the body ends.
class QMJournalPackageImporterTest : public ::testing::Test {
protected:
    QMJournalPackageImporterTest()
        : store(QStringLiteral("legacy-import"))
    {
    }

    // What one run leaves behind: the error stays empty when every entry went in, and the progress
    // is kept so that its counts can be read after the import.
    struct Outcome {
        std::optional<QMError> error;
        std::shared_ptr<QMNSProgress> progress;
    };
    // A journal is expected back even when an error is set, because damaged or ignored entries are
    // reported through the error while the rest goes in. The check is an EXPECT since a fatal
    // assertion cannot be used in a function that returns a value.
    Outcome import(QMJournalPackageImporter& importer, const PackageBuilder& package)
    {
        Outcome outcome;
        // The progress is created before the import starts, so that it follows this run from its
        // first entry.
        outcome.progress = importer.createProgress();
        EXPECT_NE(importer.importJournalPackage(package.open(), &outcome.error), nullptr);
        return outcome;
    }
    // Adds entries with consecutive IDs, each dated n days after 1 January 2012. With count 2 and
    // first 10 these are IDs 10 and 11, dated 11 and 12 January. Packages filled from the same
    // first number share their IDs, so a test that needs distinct entries passes another one.
    void addEntries(const PackageBuilder& package, int count, int first = 1)
    {
        for (int n = first; n < first + count; ++n)
            package.addEntry(hexID(n), QStringLiteral("Entry %1").arg(n), utc(2012, 1, 1).addDays(n));
    }

    importtest::ImportStore store;
};

// Three entries split the work: one carries every optional property, one a photo, and one only
// text and a date, which shows what missing keys turn into.
TEST_F(QMJournalPackageImporterTest, entries_take_text_dates_stars_tags_places_weather_and_photos)
{
    PackageBuilder package;
    const QString starred = hexID(1);
    QVariantMap first = entryPlist(starred, QStringLiteral("First day"), utc(2012, 3, 4, 8, 30));
    first.insert(QStringLiteral("Starred"), true);
    // The tags are written as trip, sea but expected as sea, trip, so the order in the package
    // does not carry over to tagNames().
    first.insert(QStringLiteral("Tags"), QVariantList { QStringLiteral("trip"), QStringLiteral("sea") });
    first.insert(QStringLiteral("Location"),
        QVariantMap { { "Locality", "Split" }, { "Latitude", 43.5 }, { "Longitude", 16.4 } });
    // The temperature is given as a string, not a number. Only the weather code made from the icon
    // name is compared further down.
    first.insert(QStringLiteral("Weather"), QVariantMap { { "IconName", "sunny.png" }, { "Celsius", "28" } });
    package.addEntry(starred, first);
    const QString withPhoto = hexID(2);
    package.addEntry(withPhoto, QStringLiteral("A picture"), utc(2012, 3, 5, 19, 0));
    package.addPhoto(withPhoto, QMTestJPEG(Qt::blue));
    const QString plain = hexID(3);
    package.addEntry(plain, QStringLiteral("Nothing else"), utc(2011, 12, 31, 23, 59, 59));

    std::unique_ptr<QMJournalPackageImporter> importer
        = QMJournalPackageImporter::withJournalName(QStringLiteral("Travel"));
    ASSERT_NE(importer, nullptr);
    const Outcome outcome = import(*importer, package);
    // The message after << is evaluated only when the check fails, so the empty optional is not
    // dereferenced on the passing path.
    EXPECT_FALSE(outcome.error.has_value()) << outcome.error->description().toStdString();
    EXPECT_EQ(importer->importedEntriesCount(), 3u);
    EXPECT_EQ(outcome.progress->completedUnitCount(), 3);
    EXPECT_EQ(importer->reportedEntryCount(), 3u);
    EXPECT_EQ(importer->reportedPhotoCount(), 1u);

    const QList<QMEntry*> entries = store.entriesOf(QStringLiteral("Travel"));
    // This has to be fatal: the loop below indexes three entries without checking the size again.
    ASSERT_EQ(entries.size(), 3);
    struct Expected {
        QString uuid;
        QString text;
        QDateTime created;
        bool starred;
        QStringList tags;
        QString locality;
        QString weatherCode;
        bool photo;
    };
    // Rows are in order of creation date, oldest first, and not in the order the entries were
    // added: the plain entry of 31 December 2011 comes before the two of March 2012. The loop
    // pairs rows and entries by index, so a new row must go in at its date.
    const Expected expected[] = {
        { plain, QStringLiteral("Nothing else"), utc(2011, 12, 31, 23, 59, 59), false, {}, {}, {}, false },
        { starred, QStringLiteral("First day"), utc(2012, 3, 4, 8, 30), true,
            { QStringLiteral("sea"), QStringLiteral("trip") }, QStringLiteral("Split"),
            QMWeather::normalizedWeatherCodeForIconName(QStringLiteral("sunny.png"), QString()), false },
        { withPhoto, QStringLiteral("A picture"), utc(2012, 3, 5, 19, 0), false, {}, {}, {}, true },
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QMEntry* entry = entries.at(i);
        const Expected& e = expected[i];
        EXPECT_EQ(entry->uuid(), e.uuid) << "32-digit IDs are kept as the entries' UUIDs";
        EXPECT_EQ(entry->markdownText(), e.text);
        EXPECT_EQ(entry->creationDate(), e.created);
        EXPECT_EQ(entry->starredValue(), e.starred);
        EXPECT_EQ(entry->tagNames(), e.tags);
        // A missing location reads as an empty string, which equals the empty locality in the
        // table. One comparison thus covers both "has this place" and "has no place"; the weather
        // line works the same way.
        EXPECT_EQ(entry->location() ? entry->location()->localityName() : QString(), e.locality);
        EXPECT_EQ(entry->weather() ? entry->weather()->weatherCode() : QString(), e.weatherCode);
        EXPECT_EQ(entry->hasPhotos(), e.photo);
        if (e.photo) {
            QMPhoto* photo = *entry->photos().begin();
            // The bytes must match exactly, so a photo that was re-encoded on its way into the
            // store would fail here.
            EXPECT_EQ(photo->photoData(), QMTestJPEG(Qt::blue));
        }
    }
    const QList<QMJournal*> journals = store.journalsNamed(QStringLiteral("Travel"));
    // One journal by that name, so the import filled the importer's journal instead of adding a
    // second one.
    ASSERT_EQ(journals.size(), 1);
    EXPECT_FALSE(journals.first()->importingValue()) << "the importing mark ends with the import";
}

// Six entry files, four good and two unusable in different ways: BROKEN is XML cut off inside a
// key, NOTEXT is a well-formed property list without its text. Both must end up in one error
// without stopping the other four.
TEST_F(QMJournalPackageImporterTest, damaged_entry_files_are_collected_and_the_rest_imported)
{
    PackageBuilder package;
    addEntries(package, 4);
    package.addRawEntry(QStringLiteral("BROKEN"), "<?xml version=\"1.0\"?><plist><dict><key>UUID");
    QVariantMap noText = entryPlist(QStringLiteral("NOTEXT"), QString(), utc(2012, 1, 1));
    // Removing the key matters: an entry with an empty text would be a different case from one
    // that has no text at all.
    noText.remove(QStringLiteral("Entry Text"));
    package.addEntry(QStringLiteral("NOTEXT"), noText);

    std::unique_ptr<QMJournalPackageImporter> importer
        = QMJournalPackageImporter::withJournalName(QStringLiteral("Damaged"));
    ASSERT_NE(importer, nullptr);
    const Outcome outcome = import(*importer, package);
    ASSERT_TRUE(outcome.error.has_value());
    // The outer error only says that something failed; what went wrong with each file is read from
    // it by the static helpers below.
    EXPECT_TRUE(outcome.error->is(QMJournalPackageImporterDomain, QMJournalPackageImporterErrorCode(1)));
    EXPECT_EQ(QMJournalPackageImporterDomain, QStringLiteral("QMJournalPackageImporterDomain"));
    EXPECT_EQ(outcome.error->localizedDescription(), QStringLiteral("Some entries could not be imported"));
    const QMap<QString, QMError> byID = QMJournalPackageImporter::failingEntryIDsOfError(*outcome.error);
    // QMap returns its keys sorted, so this comparison does not depend on the order in which the
    // files were read.
    EXPECT_EQ(byID.keys(), (QList<QString> { QStringLiteral("BROKEN"), QStringLiteral("NOTEXT") }));
    for (const QMError& error : byID)
        EXPECT_TRUE(error.is(QMErrorDomain, QMErrorCode(2)));
    // The same two failures, this time keyed by the file they came from. BROKEN is looked up by
    // its full path, and the size accounts for NOTEXT.
    const QMap<QUrl, QMError> byURL = QMJournalPackageImporter::failingURLsOfError(*outcome.error);
    EXPECT_TRUE(byURL.contains(QUrl::fromLocalFile(package.entryPath(QStringLiteral("BROKEN")))));
    EXPECT_EQ(byURL.size(), 2);
    EXPECT_EQ(QMJournalPackageImporter::ignoredDuplicateCountOfError(*outcome.error), 0u);
    // With nothing ignored the key is left out altogether, and the helper above reads its absence
    // as 0. Code looking at userInfo directly has to expect the missing key.
    EXPECT_FALSE(outcome.error->userInfo().contains(QMIgnoredDuplicateCountKey));
    EXPECT_EQ(importer->importedEntriesCount(), 4u);
    EXPECT_EQ(store.entriesOf(QStringLiteral("Damaged")).size(), 4);
    // Failed entries move the progress too: 4 imported and 2 failed make 6, while
    // importedEntriesCount() stays at 4.
    EXPECT_EQ(outcome.progress->completedUnitCount(), 6) << "the import ran to its end";
}

// One importer takes the same package three times, so each step builds on the counts and entries
// left by the one before. The fourth entry has the file name A1 but stores the UUID B2.
TEST_F(QMJournalPackageImporterTest, duplicates_and_mismatching_uuids_are_skipped_and_counted_when_asked)
{
    PackageBuilder package;
    addEntries(package, 3);
    package.addEntry(
        QStringLiteral("A1"), entryPlist(QStringLiteral("B2"), QStringLiteral("stored elsewhere"), utc(2013, 1, 1)));

    std::unique_ptr<QMJournalPackageImporter> importer
        = QMJournalPackageImporter::withJournalName(QStringLiteral("Twice"));
    ASSERT_NE(importer, nullptr);
    importer->setIgnoreDuplicateEntryIDs(true);
    Outcome once = import(*importer, package);
    ASSERT_TRUE(once.error.has_value());
    // The mismatching entry counts as ignored and not as failed, so the list of failing IDs stays
    // empty. Ignored entries alone are enough for an error to be set.
    EXPECT_EQ(QMJournalPackageImporter::ignoredDuplicateCountOfError(*once.error), 1u) << "A1 stores B2";
    EXPECT_TRUE(QMJournalPackageImporter::failingEntryIDsOfError(*once.error).isEmpty());
    EXPECT_EQ(importer->importedEntriesCount(), 3u);

    Outcome twice = import(*importer, package);
    ASSERT_TRUE(twice.error.has_value());
    EXPECT_TRUE(twice.error->is(QMJournalPackageImporterDomain, QMJournalPackageImporterErrorCode(1)));
    // The three entries already in the store plus the mismatching A1 make 4. Nothing new goes in,
    // so the imported count remains 3.
    EXPECT_EQ(QMJournalPackageImporter::ignoredDuplicateCountOfError(*twice.error), 4u);
    EXPECT_EQ(importer->importedEntriesCount(), 3u);
    EXPECT_EQ(store.entriesOf(QStringLiteral("Twice")).size(), 3);

    importer->setImportEntriesWithNonMatchingUUIDs(true);
    Outcome allowed = import(*importer, package);
    ASSERT_TRUE(allowed.error.has_value()) << "the three duplicates";
    // A1 has left the ignored ones, 4 - 1 = 3, and is added to the imported ones, 3 + 1 = 4.
    EXPECT_EQ(QMJournalPackageImporter::ignoredDuplicateCountOfError(*allowed.error), 3u);
    EXPECT_EQ(importer->importedEntriesCount(), 4u) << "A1 goes in now; counts add up over imports";
    const QList<QMEntry*> entries = store.entriesOf(QStringLiteral("Twice"));
    // The entry is found by its text, which leaves open under which of its two IDs it was stored.
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
        [](QMEntry* e) { return e->markdownText() == QStringLiteral("stored elsewhere"); }));
}

// Three package sizes cover the step rule: 40 entries move the progress one by one, 250 in steps
// of two, and an empty package has nothing to move.
TEST_F(
    QMJournalPackageImporterTest, progress_moves_per_entry_below_100_then_per_hundredth_and_empty_packages_are_complete)
{
    PackageBuilder package;
    addEntries(package, 40);
    std::unique_ptr<QMJournalPackageImporter> importer
        = QMJournalPackageImporter::withJournalName(QStringLiteral("Forty"));
    ASSERT_NE(importer, nullptr);
    // Created here and not through import(), because the observer has to be attached before the
    // import begins.
    std::shared_ptr<QMNSProgress> progress = importer->createProgress();
    std::vector<qint64> seen;
    std::mutex mutex;
    // Notifications that repeat a count are dropped, so the list holds each new value once. The
    // observation is declared after the list and the mutex its callback refers to, and is
    // therefore destroyed before them.
    auto observation = progress->observeFractionCompleted([&](double) {
        std::lock_guard lock(mutex);
        if (seen.empty() || seen.back() != progress->completedUnitCount())
            seen.push_back(progress->completedUnitCount());
    });
    std::optional<QMError> error;
    ASSERT_NE(importer->importJournalPackage(package.open(), &error), nullptr);
    EXPECT_FALSE(error.has_value());
    std::vector<qint64> everyEntry { 0 }; // the start
    for (qint64 n = 1; n <= 40; ++n)
        everyEntry.push_back(n);
    // Comparing the whole list catches skipped, repeated and backward steps, which the final count
    // alone would not show. It holds 41 values, 0 to 40.
    EXPECT_EQ(seen, everyEntry);

    // From 100 entries on, the progress moves every hundredth of them.
    PackageBuilder large(QStringLiteral("Large.quillmark"), QStringLiteral("legacy-large"));
    // 250 is not a multiple of 100 on purpose: a hundredth is 2.5, and the steps expected below
    // are the rounded down 2.
    addEntries(large, 250);
    std::unique_ptr<QMJournalPackageImporter> third
        = QMJournalPackageImporter::withJournalName(QStringLiteral("Large"));
    ASSERT_NE(third, nullptr);
    std::shared_ptr<QMNSProgress> largeProgress = third->createProgress();
    std::vector<qint64> largeSeen;
    auto largeObservation = largeProgress->observeFractionCompleted([&](double) {
        if (largeSeen.empty() || largeSeen.back() != largeProgress->completedUnitCount())
            largeSeen.push_back(largeProgress->completedUnitCount());
    });
    ASSERT_NE(third->importJournalPackage(large.open(), &error), nullptr);
    EXPECT_FALSE(error.has_value());
    std::vector<qint64> everySecond { 0 };
    // The counts run 0, 2, 4 and so on up to 250, and no odd count is reported.
    for (qint64 n = 2; n <= 250; n += 2)
        everySecond.push_back(n);
    EXPECT_EQ(largeSeen, everySecond);
    EXPECT_EQ(third->importedEntriesCount(), 250u);

    PackageBuilder empty(QStringLiteral("Empty.quillmark"), QStringLiteral("legacy-empty"));
    std::unique_ptr<QMJournalPackageImporter> second
        = QMJournalPackageImporter::withJournalName(QStringLiteral("Empty"));
    const Outcome outcome = import(*second, empty);
    EXPECT_FALSE(outcome.error.has_value());
    // A total of 0 is a valid outcome: no error is set and a journal is still returned, which
    // import() checks.
    EXPECT_EQ(outcome.progress->totalUnitCount(), 0);
    EXPECT_EQ(outcome.progress->completedUnitCount(), 0);
    EXPECT_EQ(store.entriesOf(QStringLiteral("Empty")).size(), 0);
}

// Ten entries, with the cancel coming from the progress observer when the count reaches 3. The
// fourth entry must not go in, and the three before it must stay.
TEST_F(QMJournalPackageImporterTest, a_cancel_stops_between_entries_and_keeps_what_went_in)
{
    PackageBuilder package;
    addEntries(package, 10);
    std::unique_ptr<QMJournalPackageImporter> importer
        = QMJournalPackageImporter::withJournalName(QStringLiteral("Stopped"));
    ASSERT_NE(importer, nullptr);
    std::shared_ptr<QMNSProgress> progress = importer->createProgress();
    // Cancelled from the import's own thread once three entries are in,
    // which is the latest moment a cancel from elsewhere can be seen.
    auto observation = progress->observeFractionCompleted([&](double) {
        if (progress->completedUnitCount() == 3)
            progress->cancel();
    });
    std::optional<QMError> error;
    ASSERT_NE(importer->importJournalPackage(package.open(), &error), nullptr);
    ASSERT_TRUE(error.has_value());
    // A cancel is reported as the general user-cancelled error and not in the importer's own
    // domain, so callers can tell it from damaged entries.
    EXPECT_TRUE(error->is(QMCocoaErrorDomain, QMUserCancelledError));
    EXPECT_EQ(importer->importedEntriesCount(), 3u);
    EXPECT_EQ(progress->completedUnitCount(), 3) << "not raised to the total";
    EXPECT_EQ(store.entriesOf(QStringLiteral("Stopped")).size(), 3) << "what went in is saved";
    const QList<QMJournal*> journals = store.journalsNamed(QStringLiteral("Stopped"));
    ASSERT_EQ(journals.size(), 1);
    // The importing mark must be lifted on the cancelled path as well, not just when an import
    // runs to its end.
    EXPECT_FALSE(journals.first()->importingValue());
}

// No progress is created here, so this also shows that an import works without one.
TEST_F(QMJournalPackageImporterTest, imports_into_a_chosen_journal_or_the_default_one)
{
    PackageBuilder package;
    addEntries(package, 2);
    // Without an object ID the importer falls back to the default journal, whose name the check
    // below asks for.
    std::unique_ptr<QMJournalPackageImporter> importer
        = QMJournalPackageImporter::withCoordinator(store.model().coordinator(), std::nullopt);
    ASSERT_NE(importer, nullptr);
    std::optional<QMError> error;
    ASSERT_NE(importer->importJournalPackage(package.open(), &error), nullptr);
    EXPECT_FALSE(error.has_value());
    EXPECT_EQ(store.entriesOf(QMJournal::defaultJournalName()).size(), 2);

    // This importer imports nothing; it is there to make the journal Chosen and supply its object
    // ID, which the next one is opened with.
    std::unique_ptr<QMJournalPackageImporter> named
        = QMJournalPackageImporter::withJournalName(QStringLiteral("Chosen"));
    ASSERT_NE(named, nullptr);
    std::unique_ptr<QMJournalPackageImporter> again
        = QMJournalPackageImporter::withCoordinator(store.model().coordinator(), named->journalObjectID());
    ASSERT_NE(again, nullptr);
    PackageBuilder other(QStringLiteral("Other.quillmark"), QStringLiteral("legacy-other"));
    // Starting at 10 keeps these IDs apart from 1 and 2, which are already in the default journal.
    addEntries(other, 2, 10);
    ASSERT_NE(again->importJournalPackage(other.open(), &error), nullptr);
    EXPECT_EQ(store.entriesOf(QStringLiteral("Chosen")).size(), 2);
}

} // namespace

namespace {

// Adds nothing to the fixture but a suite name of its own, under which the link tests can be run
// separately.
class QMJournalPackageImporterLinksTest : public QMJournalPackageImporterTest { };

// A photo that is a link, or that sits in a photos folder that is a link,
// reads a file outside the package: it is refused, while the entry and a
// regular photo go in, the stored photo owner-only.
TEST_F(QMJournalPackageImporterLinksTest, only_regular_files_inside_the_package_are_read_and_media_are_private)
{
    const QString outside = testsupport::makeScratchDirectory(QStringLiteral("legacy-outside"));
    const QByteArray secret = QMTestJPEG(Qt::red);
    writeBytes(QDir(outside).filePath(QStringLiteral("secret.jpg")), secret);
    // The outside folder also holds a file under each entry's ID. Once the photos folder links
    // there, a lookup by ID would find a picture, so a missing photo is due to the refusal and not
    // to a missing file.
    for (const QString& id : { hexID(1), hexID(2) })
        writeBytes(QDir(outside).filePath(id + QStringLiteral(".jpg")), secret);

    struct Case {
        const char* label;
        bool linkedFolder;
    };
    for (const Case& c : { Case { "photo link", false }, Case { "photos folder link", true } }) {
        SCOPED_TRACE(c.label);
        PackageBuilder package(QStringLiteral("Links.quillmark"), QStringLiteral("legacy-links"));
        package.addEntry(hexID(1), QStringLiteral("Linked"), utc(2013, 2, 3));
        package.addEntry(hexID(2), QStringLiteral("Plain"), utc(2013, 2, 4));
        const QString photos = QDir(package.path()).filePath(QStringLiteral("photos"));
        if (c.linkedFolder) {
            // QFile::link does not replace something that exists, so the real folder has to go
            // before the link can take its place.
            ASSERT_TRUE(QDir(photos).removeRecursively());
            ASSERT_TRUE(QFile::link(outside, photos));
        } else {
            // Only the first entry's photo is a link here; the second gets a regular file, which
            // must still be imported.
            ASSERT_TRUE(QFile::link(QDir(outside).filePath(QStringLiteral("secret.jpg")), package.photoPath(hexID(1))));
            package.addPhoto(hexID(2), QMTestJPEG(Qt::blue));
        }
        // Each case has its own journal, so the two entries counted below are from this round,
        // although both rounds use the same IDs.
        const QString journal = QString::fromUtf8(c.label);
        std::unique_ptr<QMJournalPackageImporter> importer = QMJournalPackageImporter::withJournalName(journal);
        ASSERT_NE(importer, nullptr);
        import(*importer, package);

        const QList<QMEntry*> entries = store.entriesOf(journal);
        ASSERT_EQ(entries.size(), 2);
        // The linked entry is dated a day before the plain one, which puts it first.
        EXPECT_FALSE(entries[0]->hasPhotos()) << "a link's target reached the store";
        for (QMEntry* entry : entries) {
            for (QMPhoto* photo : entry->photos()) {
                EXPECT_NE(photo->photoData(), secret);
                const QString file = photo->dataURL().toLocalFile();
                struct stat info { };
                // lstat does not follow links, so the mode checked is that of the stored path
                // itself and not of something it points to.
                ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &info), 0) << file.toStdString();
                EXPECT_EQ(info.st_mode & 0777, 0600u) << file.toStdString();
            }
        }
        // The regular photo must arrive, otherwise an importer that dropped every photo would pass
        // the checks above.
        if (!c.linkedFolder) {
            ASSERT_TRUE(entries[1]->hasPhotos());
            EXPECT_EQ((*entries[1]->photos().begin())->photoData(), QMTestJPEG(Qt::blue));
        } else {
            // Behind a linked folder even regular files are refused, so the second entry stays
            // without a photo too.
            EXPECT_FALSE(entries[1]->hasPhotos());
        }
    }
}

} // namespace
