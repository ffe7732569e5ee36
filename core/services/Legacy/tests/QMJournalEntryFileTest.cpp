// Legacy entry files: what a file gives (a table of files and fields), the
// damaged files refused, the keys a file keeps through a save, the writing
// rules, dirty members, photos and their placeholders.

#include "core/services/Legacy/tests/LegacyPackageFixture.h"

#include "core/services/Legacy/QMJournalEntryFile.h"
#include "core/foundation/Support/QMMD5.h"

using namespace legacytest;

namespace {

// Keeps one opened package per test. It is opened while still empty, and the entries are added to
// the folder afterwards, so reads must look at the disk and not at a listing made on opening.
class QMJournalEntryFileTest : public ::testing::Test {
protected:
    QMJournalEntryFileTest()
        : package()
        , opened(package.open())
    {
    }

    // A failed read is recorded and gives null, so callers assert on the pointer before using it.
    // Trouble with a photo doesn't fail the read; it is reported in `photoErrors` under the
    // attachment's name.
    std::unique_ptr<QMJournalEntryFile> read(const QString& id, QMEntryFileAttachmentErrors* photoErrors = nullptr)
    {
        QMResult<std::unique_ptr<QMJournalEntryFile>> file = QMJournalEntryFile::readEntry(id, opened, photoErrors);
        EXPECT_TRUE(file.ok()) << (file.ok() ? "" : file.error().description().toStdString());
        return file ? std::move(*file) : nullptr;
    }
    QVariantMap onDisk(const QString& id)
    {
        // Parses the saved file without QMJournalEntryFile, so a mistake shared by its reading and
        // writing code can't hide.
        QMResult<QVariant> parsed = platform::PropertyList::readFile(package.entryPath(id));
        EXPECT_TRUE(parsed.ok());
        return parsed ? parsed->toMap() : QVariantMap();
    }

    // Must stay declared before `opened`, whose initializer calls open() on it.
    PackageBuilder package;
    std::shared_ptr<QMJournalPackageFile> opened;
};

TEST_F(QMJournalEntryFileTest, reads_every_field_of_the_key_table)
{
    // The stored UUID differs from each file name used below, which shows which of the two the
    // entry takes. The 600 ms show that the date is cut to whole seconds.
    QVariantMap full
        = entryPlist(QStringLiteral("STORED"), QStringLiteral("Dear diary"), utc(2013, 7, 8, 9, 10, 11, 600));
    full.insert(QStringLiteral("Starred"), true);
    full.insert(QStringLiteral("AllDay"), true);
    full.insert(QStringLiteral("Time Zone"), QStringLiteral("Europe/Berlin"));
    // The number in the middle must be dropped without losing the tags around it, so "a" and "b"
    // remain in that order.
    full.insert(QStringLiteral("Tags"), QVariantList { QStringLiteral("a"), 5, QStringLiteral("b") });
    full.insert(QStringLiteral("Location"), QVariantMap { { "Locality", "Graz" }, { "Latitude", 47.07 } });
    full.insert(QStringLiteral("Weather"), QVariantMap { { "IconName", "rain.png" }, { "Celsius", "12" } });
    full.insert(QStringLiteral("Creator"), QVariantMap { { "Host Name", "desk" } });
    full.insert(QStringLiteral("Music"), QVariantMap { { "Artist", "Band" } });
    full.insert(QStringLiteral("Activity"), QStringLiteral("Walking"));
    full.insert(QStringLiteral("Step Count"), 1200);
    full.insert(QStringLiteral("Ignore Step Count"), true);
    full.insert(QStringLiteral("Publish URL"), QStringLiteral("https://example.org/entry/1"));
    full.insert(QStringLiteral("Version"), QStringLiteral("2.2.1"));

    // Only the text and the date are valid here. The other values are of the wrong type or can't
    // be used, and each must be passed over without failing the whole entry.
    QVariantMap odd = entryPlist(QStringLiteral("B"), QStringLiteral("odd"), utc(2013, 1, 1));
    odd.insert(QStringLiteral("Starred"), QStringLiteral("yes")); // no Boolean: not starred
    odd.insert(QStringLiteral("Time Zone"), QStringLiteral("Mars/Olympus"));
    odd.insert(QStringLiteral("Tags"), QStringLiteral("not a list"));
    odd.insert(QStringLiteral("Location"), QStringLiteral("not a dictionary"));
    odd.insert(QStringLiteral("Ignore Step Count"), true); // without a step count
    odd.insert(QStringLiteral("Publish URL"), QStringLiteral("relative/path"));

    struct Case {
        const char* what;
        QString id;
        QVariantMap plist;
        platform::PropertyListFormat format;
    };
    // The same dictionary is stored as XML and as binary, because entries in either format have to
    // give the same values.
    const Case cases[] = {
        { "every key, XML", QStringLiteral("FULL"), full, platform::PropertyListFormat::XML },
        { "every key, binary", QStringLiteral("FULLBIN"), full, platform::PropertyListFormat::Binary },
        { "mistyped values", QStringLiteral("ODD"), odd, platform::PropertyListFormat::XML },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        package.addEntry(c.id, c.plist, c.format);
        std::unique_ptr<QMJournalEntryFile> file = read(c.id);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->uuid(), c.id) << "the file name wins over the stored UUID";
        EXPECT_FALSE(file->isDirty());
        EXPECT_EQ(file->lastSaveJournalFile(), opened);
        // The checksum covers the file's bytes, not its values, so the XML and the binary entry
        // have different ones.
        EXPECT_EQ(file->lastSavedEntryFileChecksum(), qm_MD5(readBytes(package.entryPath(c.id))));
        // The mistyped row has its own checks: each odd value leaves its field unset or false. The
        // `continue` keeps it from the checks meant for the full dictionary.
        if (c.plist == odd) {
            EXPECT_FALSE(file->isStarred());
            EXPECT_FALSE(file->timeZone().has_value());
            EXPECT_FALSE(file->tags().has_value());
            EXPECT_FALSE(file->location().has_value());
            // The flag is stored as true, but without a step count there is nothing to ignore, so
            // it reads as false.
            EXPECT_FALSE(file->ignoreStepCount());
            EXPECT_TRUE(file->publishURL().isEmpty());
            // A file without a creator stays without one when read. An entry file made new, by
            // contrast, has a creator from the start.
            EXPECT_FALSE(file->creator().has_value());
            continue;
        }
        EXPECT_EQ(file->string(), QStringLiteral("Dear diary"));
        EXPECT_EQ(file->creationDate(), utc(2013, 7, 8, 9, 10, 11)) << "whole seconds";
        EXPECT_TRUE(file->isStarred());
        EXPECT_TRUE(file->isAllDay());
        ASSERT_TRUE(file->timeZone().has_value());
        EXPECT_EQ(file->timeZone()->id(), QByteArray("Europe/Berlin"));
        EXPECT_EQ(file->tags(), (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
        ASSERT_TRUE(file->location().has_value());
        EXPECT_EQ(file->location()->localityName, QStringLiteral("Graz"));
        ASSERT_TRUE(file->weather().has_value());
        EXPECT_EQ(file->weather()->code(), QStringLiteral("rain"));
        ASSERT_TRUE(file->creator().has_value());
        EXPECT_EQ(file->creator()->hostName, QStringLiteral("desk"));
        EXPECT_EQ(file->music()->artist, QStringLiteral("Band"));
        EXPECT_EQ(file->activity(), QStringLiteral("Walking"));
        EXPECT_EQ(file->stepCount(), 1200);
        EXPECT_TRUE(file->ignoreStepCount());
        EXPECT_EQ(file->publishURL(), QUrl(QStringLiteral("https://example.org/entry/1")));
        EXPECT_EQ(file->version(), QStringLiteral("2.2.1"));

        // The sub-record is also available in its dictionary form, with the icon name as stored
        // and not the code derived from it.
        EXPECT_EQ(
            file->weatherPropertyList()->value(QStringLiteral("IconName")).toString(), QStringLiteral("rain.png"));
        EXPECT_EQ(file->musicPropertyList(), (QVariantMap { { QStringLiteral("Artist"), QStringLiteral("Band") } }));
        // The time of the last save is the file's modification time, given in UTC; it doesn't come
        // from a key in the dictionary.
        EXPECT_EQ(file->entryPropertiesLastSaved(), QFileInfo(package.entryPath(c.id)).lastModified().toUTC());
        EXPECT_FALSE(file->hasAttachmentNamed(QStringLiteral("photo")));
    }
}

TEST_F(QMJournalEntryFileTest, damaged_files_fail_with_code_2_and_leave_the_object_as_it_was)
{
    // Creation date and text are the values an entry can't do without. Each of the first two rows
    // damages just one of them, so a failure points at that check.
    QVariantMap noDate = entryPlist(QStringLiteral("X"), QStringLiteral("t"), utc(2013, 1, 1));
    noDate.remove(QStringLiteral("Creation Date"));
    QVariantMap numberText = entryPlist(QStringLiteral("X"), QStringLiteral("t"), utc(2013, 1, 1));
    numberText.insert(QStringLiteral("Entry Text"), 42);
    // Four kinds of damage share one description, but an empty file is reported as not existing.
    // The list row is a valid property list, so it is refused for its root type and not for its
    // syntax.
    const struct {
        const char* what;
        QByteArray bytes;
        QString description;
    } cases[] = {
        { "no creation date", *platform::PropertyList::write(noDate, platform::PropertyListFormat::XML),
            QStringLiteral("Malformed Quillmark Journal entry file") },
        { "text that is a number", *platform::PropertyList::write(numberText, platform::PropertyListFormat::XML),
            QStringLiteral("Malformed Quillmark Journal entry file") },
        { "a list at the root", *platform::PropertyList::write(QVariantList { 1 }, platform::PropertyListFormat::XML),
            QStringLiteral("Malformed Quillmark Journal entry file") },
        { "truncated XML", QByteArrayLiteral("<?xml version=\"1.0\"?><plist><dict><key>UUID</key>"),
            QStringLiteral("Malformed Quillmark Journal entry file") },
        { "an empty file", QByteArray(), QStringLiteral("Entry properties file does not exist") },
    };
    package.addEntry(QStringLiteral("GOOD"), QStringLiteral("kept"), utc(2012, 2, 3));
    package.addPhoto(QStringLiteral("GOOD"), "photo bytes");
    // This object is kept across all the failing reads below. A read that filled in fields before
    // it had checked the whole file would leave traces of "BAD" in it.
    std::unique_ptr<QMJournalEntryFile> file = read(QStringLiteral("GOOD"));
    ASSERT_NE(file, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        package.addRawEntry(QStringLiteral("BAD"), c.bytes);
        // Reads another ID into the existing object, which on success would replace its
        // identifier, text and photo.
        QMStatus status = file->revertByReadingEntry(QStringLiteral("BAD"), opened);
        ASSERT_FALSE(status.ok());
        EXPECT_TRUE(status.error().is(QMErrorDomain, QMErrorCode(2)));
        EXPECT_EQ(status.error().localizedDescription(), c.description);
        EXPECT_EQ(file->uuid(), QStringLiteral("GOOD"));
        EXPECT_EQ(file->string(), QStringLiteral("kept"));
        // The photo counts as part of the state: the bad entry has none, and the loaded bytes must
        // not be cleared for it.
        EXPECT_EQ(file->contentOfAttachmentNamed(QStringLiteral("photo")), QByteArray("photo bytes"));
    }
    // A file that isn't there and a folder in its place are told apart by the start of the
    // message; its rest may vary, so only the start is compared.
    QMStatus missing = file->revertByReadingEntry(QStringLiteral("NOWHERE"), opened);
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().localizedDescription().startsWith(QStringLiteral("Unable to read file - ")));
    QDir().mkpath(package.entryPath(QStringLiteral("FOLDER")));
    QMStatus folder = file->revertByReadingEntry(QStringLiteral("FOLDER"), opened);
    ASSERT_FALSE(folder.ok());
    EXPECT_TRUE(folder.error().localizedDescription().startsWith(QStringLiteral("Invalid file format - ")));
}

TEST_F(QMJournalEntryFileTest, a_save_keeps_keys_it_does_not_know_and_takes_known_ones_from_itself)
{
    QVariantMap plist = entryPlist(QStringLiteral("KEEP"), QStringLiteral("before"), utc(2013, 1, 1));
    // One unknown key at the top level and one inside "Location", a dictionary the record does
    // know. The nested one is the harder case, as writing the location from its record alone would
    // drop "Elevation".
    plist.insert(QStringLiteral("Mood"), QStringLiteral("calm"));
    plist.insert(QStringLiteral("Location"), QVariantMap { { "Locality", "Graz" }, { "Elevation", 353 } });
    package.addEntry(QStringLiteral("KEEP"), plist);

    std::unique_ptr<QMJournalEntryFile> file = read(QStringLiteral("KEEP"));
    ASSERT_NE(file, nullptr);
    // Gives the save a real change, so the test covers both sides of the merge: the new text
    // replaces the stored one, and the unknown keys stay.
    file->setString(QStringLiteral("after"));
    EXPECT_TRUE(file->entryPropertiesAreDirty());
    ASSERT_TRUE(file->saveToJournal(opened).ok());
    EXPECT_FALSE(file->isDirty());

    const QVariantMap saved = onDisk(QStringLiteral("KEEP"));
    EXPECT_EQ(saved.value(QStringLiteral("Mood")).toString(), QStringLiteral("calm"));
    EXPECT_EQ(saved.value(QStringLiteral("Entry Text")).toString(), QStringLiteral("after"));
    const QVariantMap location = saved.value(QStringLiteral("Location")).toMap();
    // The file's location is merged key by key. "Locality" comes from the record and "Elevation"
    // from the stored file.
    EXPECT_EQ(location.value(QStringLiteral("Elevation")).toInt(), 353);
    EXPECT_EQ(location.value(QStringLiteral("Locality")).toString(), QStringLiteral("Graz"));
    EXPECT_TRUE(readBytes(package.entryPath(QStringLiteral("KEEP"))).startsWith("<?xml")) << "always written as XML";
    // The remembered checksum must follow the save; if it still belonged to the old bytes, the
    // entry would look as if its file had been changed since.
    EXPECT_EQ(file->lastSavedEntryFileChecksum(), qm_MD5(readBytes(package.entryPath(QStringLiteral("KEEP")))));
}

TEST_F(QMJournalEntryFileTest, writes_step_counts_dates_and_urls_by_their_rules)
{
    // Not tied to a package yet: the object has an ID and a creator of its own, and gets a file
    // only with the save at the end.
    QMJournalEntryFile file;
    EXPECT_TRUE(file.entryPropertiesAreDirty()) << "a new entry";
    EXPECT_EQ(file.uuid().size(), 32);
    EXPECT_EQ(file.uuid(), file.uuid().toUpper());
    EXPECT_TRUE(file.creator().has_value());
    file.setString(QStringLiteral("text"));
    file.setCreationDate(utc(2015, 5, 5, 5, 5, 5, 987));
    // The milliseconds are cut off by the setter already, so the value in memory equals the one
    // read back after a save.
    EXPECT_EQ(file.creationDate(), utc(2015, 5, 5, 5, 5, 5));

    // A count of 0 is written as no count, and the ignore flag depends on it: although the flag is
    // set, neither key appears.
    file.setStepCount(0);
    file.setIgnoreStepCount(true);
    QVariantMap plist = file.plistFromValues();
    EXPECT_FALSE(plist.contains(QStringLiteral("Step Count")));
    EXPECT_FALSE(plist.contains(QStringLiteral("Ignore Step Count")));
    // The flag wasn't touched in between. Its key appears now only because there is a count to go
    // with it, so the object held the flag all along.
    file.setStepCount(1200);
    plist = file.plistFromValues();
    EXPECT_EQ(plist.value(QStringLiteral("Step Count")).toLongLong(), 1200);
    EXPECT_EQ(plist.value(QStringLiteral("Ignore Step Count")).toBool(), true);
    EXPECT_FALSE(plist.contains(QStringLiteral("Version"))) << "an empty version is left out";
    EXPECT_FALSE(plist.contains(QStringLiteral("Publish URL")));
    // False is written out here, unlike an empty version or URL, whose keys are left out.
    EXPECT_EQ(plist.value(QStringLiteral("Starred")), QVariant(false));

    ASSERT_TRUE(file.saveToJournal(opened).ok());
    const QVariantMap saved = onDisk(file.uuid());
    EXPECT_EQ(saved.value(QStringLiteral("Creation Date")).toDateTime(), utc(2015, 5, 5, 5, 5, 5));
    EXPECT_EQ(saved.value(QStringLiteral("UUID")).toString(), file.uuid());
}

// Covers when a change marks the entry as dirty and how the two save options use that mark. The
// steps build on each other: the file is cleaned by hand, deleted from disk and then written
// again.
TEST_F(QMJournalEntryFileTest, dirty_marks_follow_changes_and_option_1_skips_clean_members)
{
    package.addEntry(QStringLiteral("D"), QStringLiteral("text"), utc(2014, 1, 1));
    std::unique_ptr<QMJournalEntryFile> file = read(QStringLiteral("D"));
    ASSERT_NE(file, nullptr);

    file->setIsStarred(false); // unchanged
    // Setting the text it already has must not mark the entry, or saving only dirty members would
    // write files that haven't changed.
    file->setString(QStringLiteral("text"));
    EXPECT_FALSE(file->isDirty());
    file->setIsAllDay(false); // unchanged, yet marks
    EXPECT_TRUE(file->entryPropertiesAreDirty());
    // Clears the mark left by the all-day setter. "entry" names the property file among the
    // entry's members, as "photo" names the picture.
    file->setFileDirty(QStringLiteral("entry"), false);

    // Nothing dirty: option 1 writes nothing, not even a missing file.
    QFile::remove(package.entryPath(QStringLiteral("D")));
    // Success here means that nothing had to be written, not that a file exists afterwards.
    ASSERT_TRUE(file->saveToJournal(opened, QMJournalEntryFile::SaveOnlyDirtyMembers).ok());
    EXPECT_FALSE(QFileInfo::exists(package.entryPath(QStringLiteral("D"))));
    // Brings the deleted file back from the values in memory, although no member is dirty.
    ASSERT_TRUE(file->saveToJournal(opened, QMJournalEntryFile::SaveAllMembers).ok());
    EXPECT_TRUE(QFileInfo::exists(package.entryPath(QStringLiteral("D")))) << "option 0 writes a clean member too";
    EXPECT_EQ(onDisk(QStringLiteral("D")).value(QStringLiteral("Entry Text")).toString(), QStringLiteral("text"));

    file->setIsAllDay(true);
    // Now the entry is dirty, so the same option that wrote nothing before does write it.
    ASSERT_TRUE(file->saveToJournal(opened, QMJournalEntryFile::SaveOnlyDirtyMembers).ok());
    EXPECT_EQ(onDisk(QStringLiteral("D")).value(QStringLiteral("AllDay")).toBool(), true);
    // Compares the current values with those of the last save. Equal right after saving, they
    // differ as soon as the text changes, without another write to disk.
    EXPECT_TRUE(file->matchesLastSavedEntry());
    file->setString(QStringLiteral("changed"));
    EXPECT_FALSE(file->matchesLastSavedEntry());
}

TEST_F(QMJournalEntryFileTest, photos_are_read_saved_removed_and_found_through_placeholders)
{
    package.addEntry(QStringLiteral("P"), QStringLiteral("with photo"), utc(2014, 1, 1));
    package.addPhoto(QStringLiteral("P"), "jpeg bytes");
    std::unique_ptr<QMJournalEntryFile> file = read(QStringLiteral("P"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->contentOfAttachmentNamed(QStringLiteral("photo")), QByteArray("jpeg bytes"));
    EXPECT_EQ(file->fileURLForAttachmentNamed(QStringLiteral("photo")),
        QUrl::fromLocalFile(package.photoPath(QStringLiteral("P"))));
    EXPECT_EQ(file->fileURLForEntryProperties(), QUrl::fromLocalFile(package.entryPath(QStringLiteral("P"))));
    EXPECT_EQ(QMJournalEntryFile::entryAttachmentLastModified(QStringLiteral("P"), QStringLiteral("photo"), *opened),
        QFileInfo(package.photoPath(QStringLiteral("P"))).lastModified().toUTC());
    // A new object has never been saved or read, so there is no file to point to.
    EXPECT_FALSE(QMJournalEntryFile().fileURLForEntryProperties().has_value()) << "never on disk";
    // The fixture's file lacks keys we always write; once saved it matches.
    EXPECT_FALSE(file->matchesContentsOfEntry(QStringLiteral("P"), *opened));
    // The value doesn't change, but this setter marks the entry in any case. The save then
    // rewrites the file with the keys it lacked, which makes the comparison below come out equal.
    file->setIsAllDay(false);
    ASSERT_TRUE(file->saveToJournal(opened).ok());
    EXPECT_TRUE(file->matchesContentsOfEntry(QStringLiteral("P"), *opened));
    // Changes the photo behind the object's back. The property file is untouched, so only a
    // comparison that includes the attachment can notice.
    writeBytes(package.photoPath(QStringLiteral("P")), "another picture");
    EXPECT_FALSE(file->matchesContentsOfEntry(QStringLiteral("P"), *opened)) << "the photo differs";
    // Puts the old bytes back, so that the removal below starts from a file that agrees with the
    // object.
    writeBytes(package.photoPath(QStringLiteral("P")), "jpeg bytes");

    // Removal takes place in memory first and marks the photo as dirty. The file goes only with
    // the next save, and saving only dirty members must count a removed photo among them.
    file->removeAttachmentNamed(QStringLiteral("photo"));
    EXPECT_TRUE(file->attachmentIsDirty(QStringLiteral("photo")));
    QMEntryFileAttachmentErrors errors;
    ASSERT_TRUE(file->saveToJournal(opened, QMJournalEntryFile::SaveOnlyDirtyMembers, &errors).ok());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(package.photoPath(QStringLiteral("P")))) << "removing the photo deletes its file";

    // No photo on disk: read without error. A placeholder names the file it
    // stands for, which here is not downloaded.
    errors.clear();
    // A missing photo is a normal state and no error, provided there is no placeholder for it
    // either.
    ASSERT_NE(read(QStringLiteral("P"), &errors), nullptr);
    EXPECT_TRUE(errors.isEmpty());
    package.addFile(QStringLiteral("photos/.P.jpg.icloud"), "placeholder");
    // Only the placeholder is on disk, so there is no URL for the photo itself.
    // existingURLForEntryID, called next, accepts the placeholder and gives its URL.
    EXPECT_FALSE(
        QMJournalEntryFile::entryAttachmentFileURL(QStringLiteral("P"), QStringLiteral("photo"), *opened).has_value());
    std::optional<QUrl> existing
        = QMJournalEntryFile::existingURLForEntryID(QStringLiteral("P"), QStringLiteral("photo"), *opened);
    ASSERT_TRUE(existing.has_value());
    EXPECT_TRUE(existing->toLocalFile().endsWith(QStringLiteral("/photos/.P.jpg.icloud")));
    // The entry is still read in full. The placeholder says that a photo belongs to it, so this
    // time the missing file is reported under "photo".
    ASSERT_NE(read(QStringLiteral("P"), &errors), nullptr);
    ASSERT_TRUE(errors.contains(QStringLiteral("photo"))) << "the placeholder's file is read, and is missing";
    // A name that stands for no kind of attachment has no place in the package, so not even a URL
    // is formed.
    EXPECT_FALSE(QMJournalEntryFile::URLForEntryID(QStringLiteral("P"), QStringLiteral("audio"), *opened).has_value());

    // Removing works on the package and needs no loaded entry. A second removal fails, so callers
    // can tell that nothing was there.
    ASSERT_TRUE(QMJournalEntryFile::removeEntry(QStringLiteral("P"), *opened).ok());
    EXPECT_FALSE(QFileInfo::exists(package.entryPath(QStringLiteral("P"))));
    EXPECT_FALSE(QMJournalEntryFile::removeEntry(QStringLiteral("P"), *opened).ok()) << "already gone";
}

// Tests the three dictionary functions behind the keeping of unknown keys on plain maps, without
// any files. The skeleton says which keys are known at each level.
TEST(QMJournalEntryFileKeys, unknown_keys_are_found_added_and_removed_level_by_level)
{
    const QVariantMap skeleton = QMJournalEntryFile::entryPropsSkeleton();
    const QVariantMap file { { "UUID", "A" }, { "Mood", "calm" },
        { "Location", QVariantMap { { "Locality", "Graz" }, { "Elevation", 353 } } } };
    EXPECT_TRUE(QM_hasKeysNotInDictionaryRecursively(file, skeleton));
    // Known keys alone give false whatever their values are; only the names are compared with the
    // skeleton.
    EXPECT_FALSE(QM_hasKeysNotInDictionaryRecursively(
        QVariantMap { { "UUID", "A" }, { "Location", QVariantMap { { "Locality", "x" } } } }, skeleton));
    QVariantMap ours { { "UUID", "B" }, { "Location", QVariantMap { { "Locality", "Wien" } } } };
    // Adds only keys that the skeleton lacks. "UUID" stays "B" and "Locality" stays "Wien", though
    // the file has other values, while "Mood" and the nested "Elevation" are copied in.
    QM_setUnrecognizedObjectsRecursivelyFromDict(ours, file, skeleton);
    EXPECT_EQ(ours,
        (QVariantMap { { "UUID", "B" }, { "Mood", "calm" },
            { "Location", QVariantMap { { "Locality", "Wien" }, { "Elevation", 353 } } } }));
    // Undoes the step before: both added keys go again, and the known values are left as they
    // were.
    QM_removeObjectsRecursivelyWithKeysNotInDict(ours, skeleton);
    EXPECT_EQ(ours, (QVariantMap { { "UUID", "B" }, { "Location", QVariantMap { { "Locality", "Wien" } } } }));
}

TEST_F(QMJournalEntryFileTest, the_stored_uuid_and_text_helpers)
{
    package.addEntry(QStringLiteral("A1"),
        entryPlist(QStringLiteral("B2"), QStringLiteral("\n\nOne\n\n\nTwo  \n"), utc(2014, 1, 1)));
    // Gives the UUID written inside the file, "B2". A loaded entry reports "A1" instead, from its
    // file name, so this is the way to notice that the two differ.
    QMResult<QString> stored = QMJournalEntryFile::storedUUIDForEntry(QStringLiteral("A1"), *opened);
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(*stored, QStringLiteral("B2"));
    std::unique_ptr<QMJournalEntryFile> file = read(QStringLiteral("A1"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->uuid(), QStringLiteral("A1"));
    // The blank lines at the start go, the three line breaks in the middle become one, and the
    // spaces and the line break at the end are trimmed.
    EXPECT_EQ(file->collapsedString(), QStringLiteral("One\nTwo"));
    EXPECT_EQ(file->wordCount(), 2u);
    // Only the end of the description is compared, the part that says the entry is on disk.
    EXPECT_TRUE(file->description().endsWith(QStringLiteral("on disk:1)")));
}

} // namespace
