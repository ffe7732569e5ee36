// The JSON import: documents into new journals, the reading rules of entry
// objects, identifiers and links, batched saves and failed documents.

#include "core/services/Import/tests/ImportTestSupport.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/Import/QMImportJSON.h"
#include "core/services/Import/QMImportJSONReader.h"
#include "core/services/Import/QMImporterError.h"
#include "core/model/Store/QMSiblingSaveMerging.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/objectstore/context/FetchedResultsController.h"
#include "platform/objectstore/sql/SQLiteConnection.h"
#include "platform/objectstore/store/PersistentStore.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/objectstore/store/StoreConnection.h"

#include <QJsonArray>
#include <QTimeZone>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

using namespace importtest;

namespace {

// Identifiers with the 32 characters of a stored one. Imported entries get new identifiers, so
// these two serve to name entries within a document and to check that the names were replaced.
const QString importUUIDA = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
const QString importUUIDB = QStringLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");

// The form in which an entry's text refers to another entry; the import has to find the identifier
// inside it and exchange it.
QString importLinkTo(const QString& uuid)
{
    return QStringLiteral("quillmark://view?entryId=") + uuid;
}

// A plain entry with its flags off. The date goes in as the given text, unchecked, and callers add
// or replace keys on the returned object.
QJsonObject importEntryObject(const QString& uuid, const QString& date, const QString& text)
{
    return QJsonObject { { "uuid", uuid }, { "creationDate", date }, { "text", text }, { "starred", false },
        { "isPinned", false }, { "isAllDay", false } };
}

// An entry object whose weather has this sunrise value.
QJsonObject sunrise(const QJsonValue& value)
{
    // The description gives the weather a second value beside the date. There is no "creationDate"
    // here, so such an entry is dated at its import.
    return QJsonObject { { "weather",
        QJsonObject { { "conditionsDescription", "Clear" }, { "sunriseDate", value } } } };
}

// An entry without weather gives a null date, which is just as invalid as a date that could not be
// read. Checks for an invalid date therefore hold in both situations.
QDateTime sunriseOf(QMEntry* entry)
{
    return entry->weather() ? entry->weather()->sunriseDate() : QDateTime();
}

// Finds an entry by the case name that the test stored as its prompt ID, or returns null when no
// entry carries it.
QMEntry* importedEntryWithPromptID(const QList<QMEntry*>& entries, const QString& promptID)
{
    for (QMEntry* entry : entries) {
        if (entry->promptID() == promptID)
            return entry;
    }
    return nullptr;
}

// GoogleTest builds a new fixture object for each test, so the tests do not see each other's
// journals or files.
class ImportJSON : public ::testing::Test {
protected:
    ImportJSON()
        : store(QStringLiteral("import-json"))
    {
    }

    // Imports a bare document written to `fileName`.
    std::shared_ptr<QMImportJSON> importDocument(
        const QString& fileName, const QByteArray& document, std::optional<QMError>* error = nullptr)
    {
        // The file name matters beyond finding the file, since the journal is named after it.
        // Writing the same name again replaces the earlier document.
        const QString path = store.path(fileName);
        writeImportFile(path, document);
        auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(path));
        const std::optional<QMError> result = runImport(importer);
        if (error)
            *error = result;
        // The importer is handed back after a failed run too, so that its counts and completed
        // journals can be checked. When `error` is given, it is overwritten on success as well,
        // which lets a test reuse one variable for several imports.
        return importer;
    }

    // The files, the database and the context of one test. The paths that the tests write to and
    // import from are taken from it.
    ImportStore store;
};

// Follows one archive from end to end: two entries a day apart, the first with every kind of
// attached record used here, the second with a link to the first by its old identifier.
TEST_F(ImportJSON, a_hand_written_archive_imports_text_tags_place_weather_and_media_under_new_identifiers)
{
    const QByteArray photo = smallJPEG();
    // The digest ties the parts together: it names the photo's file in the archive, stands as
    // "md5" in the entry object and names the stored file afterwards.
    const QString digest = qm_MD5(photo);
    const QString richText = QStringLiteral(
        R"({"contents":[{"text":"Harbour walk\n","attributes":{"line":{"header":1}}},{"text":"Gulls everywhere"}],)"
        R"("meta":{"version":1,"created":{"platform":"test","version":1}}})");

    QJsonObject first = importEntryObject(importUUIDA, "2021-03-04T05:06:07Z", "# Harbour walk\nGulls everywhere");
    first["richText"] = richText;
    first["starred"] = true;
    first["tags"] = QJsonArray { "sea", "walks" };
    first["timeZone"] = "Europe/Lisbon";
    first["location"] = QJsonObject { { "placeName", "Cais do Sodré" }, { "localityName", "Lisbon" },
        { "country", "Portugal" }, { "latitude", 38.706 }, { "longitude", -9.144 },
        { "region",
            QJsonObject { { "center", QJsonObject { { "latitude", 38.706 }, { "longitude", -9.144 } } },
                { "radius", 75 }, { "identifier", "" } } } };
    first["weather"] = QJsonObject { { "conditionsDescription", "Partly Cloudy" }, { "temperatureCelsius", 17.5 },
        { "weatherCode", "partly-cloudy-day" }, { "sunriseDate", "2021-03-04T06:50:00Z" } };
    first["photos"]
        = QJsonArray { QJsonObject { { "identifier", "0123456789ABCDEF0123456789ABCDEF" }, { "md5", digest },
            { "type", "jpeg" }, { "width", 8 }, { "height", 6 }, { "favorite", true }, { "orderInEntry", 0 } } };
    // The link uses the identifier from the document. It has to be rewritten, because the first
    // entry is stored under another one.
    const QJsonObject second
        = importEntryObject(importUUIDB, "2021-03-05T10:00:00Z", "Back to " + importLinkTo(importUUIDA));

    writeImportArchive(store.path("export.zip"),
        { { "Travel.json", exportDocument({ first, second }) }, { "photos/" + digest.toUtf8() + ".jpg", photo } });
    auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(store.path("export.zip")));
    ASSERT_FALSE(runImport(importer).has_value());

    EXPECT_EQ(importer->journalNamesCompleted(), QStringList { "Travel" });
    EXPECT_EQ(importer->totalEntryCount(), 2);
    EXPECT_EQ(importer->mediaMovedCount(), 1);
    EXPECT_TRUE(importer->skippedMediaFiles().isEmpty());
    // The file was called .jpg in the archive and is stored as .jpeg, so the stored name is not
    // simply copied from the archive.
    EXPECT_EQ(store.storedPhotos(), QStringList { digest + ".jpeg" });

    // The checks take the entries in date order: the walk of 4 March first, the link back of 5
    // March second.
    const QList<QMEntry*> entries = store.entriesOf("Travel");
    ASSERT_EQ(entries.size(), 2);
    QMEntry* walk = entries[0];
    QMEntry* back = entries[1];

    // Only the beginning is compared, which leaves room for something to follow the text, such as
    // a reference to the photo.
    EXPECT_TRUE(walk->markdownText().startsWith(QStringLiteral("# Harbour walk\nGulls everywhere")));
    EXPECT_NE(walk->uuid(), importUUIDA);
    EXPECT_NE(back->uuid(), importUUIDB);
    EXPECT_EQ(walk->uuid().size(), 32);
    EXPECT_EQ(walk->creationDate(), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), QTimeZone::utc()));
    EXPECT_TRUE(walk->starredValue());
    EXPECT_EQ(walk->tagNames(), (QStringList { "sea", "walks" }));
    EXPECT_EQ(walk->journal()->name(), QStringLiteral("Travel"));

    // The body keeps its text and gains the reference to its photo.
    const QJsonObject body = QJsonDocument::fromJson(walk->richTextJSON().toUtf8()).object();
    const QJsonArray contents = body.value("contents").toArray();
    // Stops here if the body is too short, as the next two lines index into it. More than two
    // parts are allowed because of the photo's reference.
    ASSERT_GE(contents.size(), 2);
    EXPECT_EQ(contents[0].toObject().value("text").toString(), QStringLiteral("Harbour walk\n"));
    EXPECT_EQ(contents[1].toObject().value("text").toString(), QStringLiteral("Gulls everywhere"));

    ASSERT_NE(walk->location(), nullptr);
    EXPECT_EQ(walk->location()->placeName(), QStringLiteral("Cais do Sodré"));
    EXPECT_EQ(walk->location()->localityName(), QStringLiteral("Lisbon"));
    EXPECT_DOUBLE_EQ(walk->location()->latitudeValue(), 38.706);
    ASSERT_NE(walk->weather(), nullptr);
    EXPECT_EQ(walk->weather()->conditionsDescription(), QStringLiteral("Partly Cloudy"));
    EXPECT_FLOAT_EQ(walk->weather()->temperatureCelsiusValue(), 17.5f);

    // The photos come as an unordered collection, so the test asserts that there is exactly one
    // before it takes the first.
    const QList<QMPhoto*> photos = walk->photos().values();
    ASSERT_EQ(photos.size(), 1);
    QMPhoto* stored = photos.first();
    EXPECT_EQ(stored->md5(), digest);
    EXPECT_TRUE(stored->hasDataValue());
    EXPECT_TRUE(stored->favoriteValue());
    // The stored bytes equal those of the archive, so the picture was not encoded anew on its way
    // in.
    EXPECT_EQ(stored->photoData(), photo);
    // The body must name the photo by the identifier it has in the store, whatever the document
    // called it.
    EXPECT_TRUE(walk->richTextJSON().contains(stored->identifier())) << walk->richTextJSON().toStdString();

    // The link between the two follows the linked entry to its new identifier.
    EXPECT_TRUE(back->markdownText().contains(importLinkTo(walk->uuid()))) << back->markdownText().toStdString();
    // The old identifier must be gone altogether; a new link added beside the old one would pass
    // the check above but not this one.
    EXPECT_FALSE(back->markdownText().contains(importUUIDA));
}

// Puts one odd value into each entry and checks what was stored. An unreadable value costs that
// field and not the entry or the document, so a single import can serve the whole table.
TEST_F(ImportJSON, values_are_read_by_the_rules_of_their_form)
{
    struct Case {
        const char* name;
        QJsonObject values;
        // Runs on the stored entry after the import. The lambdas that capture do so by reference,
        // which holds because `march4` and the table live in the same function.
        std::function<void(QMEntry*)> check;
    };
    const QDateTime march4 = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), QTimeZone::utc());
    const std::vector<Case> cases {
        { "flag from YES", { { "starred", "YES" } }, [](QMEntry* e) { EXPECT_TRUE(e->starredValue()); } },
        { "flag from padded t", { { "starred", "  t" } }, [](QMEntry* e) { EXPECT_TRUE(e->starredValue()); } },
        { "flag from 7", { { "isPinned", "7" } }, [](QMEntry* e) { EXPECT_TRUE(e->isPinnedValue()); } },
        { "flag from no", { { "starred", "no" } }, [](QMEntry* e) { EXPECT_FALSE(e->starredValue()); } },
        { "flag from number", { { "isAllDay", 1 } }, [](QMEntry* e) { EXPECT_TRUE(e->isAllDayValue()); } },
        { "date", { { "creationDate", "2021-03-04T05:06:07Z" } },
            [&](QMEntry* e) { EXPECT_EQ(e->creationDate(), march4); } },
        { "nested date", sunrise("2021-03-04T05:06:07Z"), [&](QMEntry* e) { EXPECT_EQ(sunriseOf(e), march4); } },
        { "date without zone letter", sunrise("2021-03-04T05:06:07"),
            [](QMEntry* e) { EXPECT_FALSE(sunriseOf(e).isValid()); } },
        { "date with fractions", sunrise("2021-03-04T05:06:07.250Z"),
            [](QMEntry* e) { EXPECT_FALSE(sunriseOf(e).isValid()); } },
        { "date as number", sunrise(12), [](QMEntry* e) { EXPECT_FALSE(sunriseOf(e).isValid()); } },
        { "date as null", sunrise(QJsonValue::Null), [](QMEntry* e) { EXPECT_FALSE(sunriseOf(e).isValid()); } },
        { "known zone", { { "timeZone", "Asia/Tokyo" } },
            [](QMEntry* e) { EXPECT_EQ(e->timeZone().id(), QByteArray("Asia/Tokyo")); } },
        { "unknown zone", { { "timeZone", "Mars/Olympus" } },
            [](QMEntry* e) { EXPECT_FALSE(e->timeZone().isValid()); } },
        { "text from a number", { { "text", 42 } },
            [](QMEntry* e) { EXPECT_TRUE(e->markdownText().startsWith(QStringLiteral("42"))); } },
        { "text from an object", { { "text", QJsonObject { { "a", 1 } } } },
            [](QMEntry* e) { EXPECT_TRUE(e->markdownText().isEmpty()); } },
        { "number", { { "duration", 95 } }, [](QMEntry* e) { EXPECT_EQ(e->durationValue(), 95); } },
        { "number from text", { { "duration", "95" } }, [](QMEntry* e) { EXPECT_EQ(e->durationValue(), 0); } },
        { "url", { { "publishURL", "https://example.org/p/1" } },
            [](QMEntry* e) { EXPECT_EQ(e->publishURL(), QUrl("https://example.org/p/1")); } },
        { "author is not taken", { { "authorName", "Someone Else" }, { "text", "mine" } },
            [](QMEntry* e) { EXPECT_TRUE(e->markdownText().startsWith(QStringLiteral("mine"))); } },
        { "tags trimmed, empty and non-text skipped",
            { { "tags", QJsonArray { "  padded \n", QJsonObject { { "name", "Object" } }, "", 5, "   " } } },
            [](QMEntry* e) {
                // Of five elements two survive: the text without its white space and the "name" of
                // the object. The document has "padded" first, yet "Object" is expected first, so
                // this compares the order given by tagNames() and not that of the document.
                EXPECT_EQ(e->tagNames(), (QStringList { "Object", "padded" }));
            } },
        { "tags not an array", { { "tags", "solo" } }, [](QMEntry* e) { EXPECT_TRUE(e->tagNames().isEmpty()); } },
        { "location not an object", { { "location", "Lisbon" } },
            [](QMEntry* e) { EXPECT_TRUE(!e->location() || e->location()->placeName().isEmpty()); } },
        { "photos not an array", { { "photos", QJsonObject { { "md5", "x" } } } },
            [](QMEntry* e) { EXPECT_TRUE(e->photos().isEmpty()); } },
    };
    QList<QJsonObject> objects;
    for (const Case& c : cases) {
        QJsonObject object = c.values;
        // The case name travels with the entry as its prompt ID. Most of these entries have no
        // date of their own, so their position in the stored list could not tell the cases apart.
        object["promptID"] = QString::fromLatin1(c.name);
        objects.append(object);
    }
    std::optional<QMError> error;
    importDocument("Rules.json", exportDocument(objects), &error);
    ASSERT_FALSE(error.has_value()) << error->description().toStdString();

    const QList<QMEntry*> entries = store.entriesOf("Rules");
    // With no entry missing and none added, the lookup by name below covers the whole document.
    ASSERT_EQ(entries.size(), qsizetype(cases.size()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMEntry* entry = importedEntryWithPromptID(entries, QString::fromLatin1(c.name));
        ASSERT_NE(entry, nullptr);
        c.check(entry);
    }
}

// A document that fails part of the way through must take its journal with it. "ElementNotObject"
// is the telling case, as a readable entry comes before the stray text.
TEST_F(ImportJSON, a_document_of_the_wrong_shape_leaves_no_journal)
{
    struct Case {
        const char* name;
        QByteArray document;
        // Tells two failures apart: JSON that parses but is not an export, and text that breaks
        // off and does not parse.
        bool parsedIncorrect; // else a parse error
    };
    const std::vector<Case> cases {
        { "NoEntries", R"({"metadata":{"version":"1.0"}})", true },
        { "EntriesNotArray", R"({"entries":{"uuid":"x"}})", true },
        { "EmptyRoot", "{}", true },
        { "ArrayRoot", R"([{"uuid":"x"}])", true },
        { "ElementNotObject", R"({"entries":[{"text":"ok"},"stray"]})", true },
        { "NotJSON", R"({"entries":[{"text":"cut off)", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QMError> error;
        // The name serves as file name and so as the expected name of the journal, which makes it
        // possible to look for exactly that journal afterwards.
        const QString name = QString::fromLatin1(c.name);
        auto importer = importDocument(name + ".json", c.document, &error);
        ASSERT_TRUE(error.has_value());
        // Compares the answer with the flag instead of just expecting true, so the broken-off
        // document also fails the test if it is reported as a wrong shape.
        EXPECT_EQ(QMImporterErrorIs(*error, QMImporterError::parsedJSONIncorrect), c.parsedIncorrect)
            << error->description().toStdString();
        EXPECT_TRUE(importer->journalNamesCompleted().isEmpty());
        EXPECT_TRUE(store.journalsNamed(name).isEmpty());
    }
    // Looks at the whole store once more, since a journal left behind under some other name would
    // slip past the check by name.
    EXPECT_TRUE(store.journalNames().isEmpty()) << store.journalNames().join(", ").toStdString();
}

TEST_F(ImportJSON, journal_names_come_from_the_file_name_and_count_up_on_a_clash)
{
    QMJournal* existing = QMJournal::insertInManagedObjectContext(&store.context());
    existing->setName(QStringLiteral("Travel"));
    // The clash is with a journal in the store, so it has to be saved before the import looks for
    // names in use.
    ASSERT_TRUE(store.context().save().ok());

    const QByteArray empty = exportDocument({});
    // Both imports read the same file name. "Travel" is taken, so the first gives "Travel 2"; by
    // the time of the second that is taken too, and it gives "Travel 3".
    auto first = importDocument("Travel.json", empty);
    auto second = importDocument("Travel.json", empty);
    auto escaped = importDocument("My%20Trip.json", empty);

    EXPECT_EQ(first->journalNamesCompleted(), QStringList { "Travel 2" });
    EXPECT_EQ(second->journalNamesCompleted(), QStringList { "Travel 3" });
    // The %20 in the file name is decoded to a space before it becomes the journal's name.
    EXPECT_EQ(escaped->journalNamesCompleted(), QStringList { "My Trip" });
    // A document without entries still gives its journal.
    EXPECT_EQ(store.journalNames(), (QStringList { "My Trip", "Travel", "Travel 2", "Travel 3" }));
    // Checks that the new journal is empty, so the import did not mix anything from the existing
    // "Travel" into it.
    EXPECT_TRUE(store.entriesOf("Travel 2").isEmpty());
}

TEST_F(ImportJSON, a_bare_document_is_found_only_with_a_lower_case_extension)
{
    std::optional<QMError> error;
    importDocument(
        "Shouting.JSON", exportDocument({ importEntryObject(importUUIDA, "2021-01-01T00:00:00Z", "hi") }), &error);
    // A file that is not recognised is an error of its own and not an import of nothing, and the
    // document inside is valid, so the extension alone decides.
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(QMImporterErrorIs(*error, QMImporterError::noJSONFilesFound)) << error->description().toStdString();
    EXPECT_TRUE(store.journalNames().isEmpty());
}

// The identifier in a document is not used to drop duplicates: both objects become entries, and
// each gets an identifier of its own.
TEST_F(ImportJSON, the_same_entry_twice_gives_two_entries_with_new_identifiers)
{
    const QJsonObject object = importEntryObject(importUUIDA, "2021-01-01T00:00:00Z", "twice");
    auto importer = importDocument("Twice.json", exportDocument({ object, object }));
    EXPECT_EQ(importer->totalEntryCount(), 2);
    const QList<QMEntry*> entries = store.entriesOf("Twice");
    ASSERT_EQ(entries.size(), 2);
    EXPECT_NE(entries[0]->uuid(), entries[1]->uuid());
    EXPECT_NE(entries[0]->uuid(), importUUIDA);
    EXPECT_NE(entries[1]->uuid(), importUUIDA);
}

// Identifiers are exchanged within the imported entries. As long as the store has an entry with
// the old identifier, links in entries that were there before belong to that one and must stay as
// they are.
TEST_F(ImportJSON, links_of_the_stores_own_entries_keep_naming_the_original)
{
    // The store still holds the entry the archive was exported from, and an
    // entry of its own that links to it.
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.context());
    journal->setName(QStringLiteral("Home"));
    QMEntry* original = QMEntry::insertInManagedObjectContext(&store.context());
    original->setJournal(journal);
    original->setUuid(importUUIDA);
    original->setMarkdownText(QStringLiteral("original"));
    QMEntry* linking = QMEntry::insertInManagedObjectContext(&store.context());
    linking->setJournal(journal);
    linking->setMarkdownText(QStringLiteral("See ") + importLinkTo(importUUIDA));
    // The import has to find these entries in the store, so they are saved before it starts.
    ASSERT_TRUE(store.context().save().ok());
    // Kept as text because the entries are read again after the import; the identifier finds the
    // linking entry then, without relying on the pointer from before.
    const QString linkingUUID = linking->uuid();

    importDocument("Copy.json",
        exportDocument({ importEntryObject(importUUIDA, "2021-01-01T00:00:00Z", "original"),
            importEntryObject(importUUIDB, "2021-01-02T00:00:00Z", "Copy of " + importLinkTo(importUUIDA)) }));

    const QList<QMEntry*> copies = store.entriesOf("Copy");
    ASSERT_EQ(copies.size(), 2);
    EXPECT_NE(copies[0]->uuid(), importUUIDA);
    // The imported link points to the imported copy, even though the original with the old
    // identifier is in the store as well.
    EXPECT_TRUE(copies[1]->markdownText().contains(importLinkTo(copies[0]->uuid())));

    QMEntry* stillLinking = nullptr;
    for (QMEntry* entry : store.entriesOf("Home")) {
        if (entry->uuid() == linkingUUID)
            stillLinking = entry;
    }
    ASSERT_NE(stillLinking, nullptr);
    EXPECT_TRUE(stillLinking->markdownText().contains(importLinkTo(importUUIDA)))
        << stillLinking->markdownText().toStdString();
    // The import created its copies in its own journal and added nothing to this one.
    EXPECT_EQ(store.entriesOf("Home").size(), 2);
}

// The counterpart to the test above: here no stored entry has the identifier, so the stored link
// leads nowhere until the import brings its entry and then has to follow it.
TEST_F(ImportJSON, stored_links_to_an_entry_the_store_lacks_follow_it_to_its_new_identifier)
{
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.context());
    journal->setName(QStringLiteral("Home"));
    QMEntry* linking = QMEntry::insertInManagedObjectContext(&store.context());
    linking->setJournal(journal);
    linking->setMarkdownText(QStringLiteral("See ") + importLinkTo(importUUIDA));
    ASSERT_TRUE(store.context().save().ok());

    importDocument("Arrived.json", exportDocument({ importEntryObject(importUUIDA, "2021-01-01T00:00:00Z", "here") }));

    const QList<QMEntry*> arrived = store.entriesOf("Arrived");
    ASSERT_EQ(arrived.size(), 1);
    // Copied out now, because the next read of a journal begins with a fresh context and the entry
    // should not be used after that.
    const QString arrivedUUID = arrived[0]->uuid();
    EXPECT_NE(arrivedUUID, importUUIDA);
    // Reading the other journal starts from a fresh context.
    const QList<QMEntry*> home = store.entriesOf("Home");
    ASSERT_EQ(home.size(), 1);
    EXPECT_EQ(home[0]->markdownText(), QStringLiteral("See ") + importLinkTo(arrivedUUID));
}

// A missing file and a wrong file are treated differently. Here nothing came for the photo, so its
// row stays without data; in the next test a file came that is no picture, and the row goes.
TEST_F(ImportJSON, an_attachment_whose_file_was_not_in_the_archive_stays_without_data)
{
    QJsonObject object = importEntryObject(importUUIDA, "2021-01-01T00:00:00Z", "missing photo");
    object["photos"] = QJsonArray { QJsonObject { { "identifier", "0123456789ABCDEF0123456789ABCDEF" },
        { "md5", "0123456789abcdef0123456789abcdef" }, { "type", "jpeg" } } };
    importDocument("Missing.json", exportDocument({ object }));
    const QList<QMEntry*> entries = store.entriesOf("Missing");
    ASSERT_EQ(entries.size(), 1);
    ASSERT_EQ(entries[0]->photos().size(), 1);
    QMPhoto* photo = entries[0]->photos().values().first();
    EXPECT_FALSE(photo->hasDataValue());
}

TEST_F(ImportJSON, a_text_file_posing_as_a_photo_leaves_no_attachment_and_is_named)
{
    const QByteArray posing = "these are words, not a picture\n";
    // The digest is that of the posing bytes themselves, so comparing digests cannot tell this
    // file from a photo; its content has to be looked at.
    const QString digest = qm_MD5(posing);
    const QByteArray photo = smallJPEG();
    const QString photoDigest = qm_MD5(photo);
    QJsonObject object = importEntryObject(importUUIDA, "2021-01-01T00:00:00Z", "two photos");
    object["photos"] = QJsonArray {
        QJsonObject { { "identifier", "0123456789ABCDEF0123456789ABCDEF" }, { "md5", digest }, { "type", "jpeg" } },
        QJsonObject {
            { "identifier", "FEDCBA9876543210FEDCBA9876543210" }, { "md5", photoDigest }, { "type", "jpeg" } },
    };
    writeImportArchive(store.path("posing.zip"),
        { { "Posing.json", exportDocument({ object }) }, { "photos/" + digest.toUtf8() + ".jpeg", posing },
            { "photos/" + photoDigest.toUtf8() + ".jpeg", photo } });
    auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(store.path("posing.zip")));
    ASSERT_FALSE(runImport(importer).has_value());
    // The skipped file is named by its path in the archive, so it can be found there again.
    EXPECT_EQ(importer->skippedMediaFiles(), QStringList { "photos/" + digest + ".jpeg" });

    const QList<QMEntry*> entries = store.entriesOf("Posing");
    ASSERT_EQ(entries.size(), 1);
    const QList<QMPhoto*> photos = entries[0]->photos().values();
    ASSERT_EQ(photos.size(), 1) << "only the real photo keeps its row";
    EXPECT_EQ(photos.first()->md5(), photoDigest);
    EXPECT_TRUE(photos.first()->hasDataValue());
    // The body must not refer to the photo that was dropped, or it would point to a row that does
    // not exist.
    EXPECT_FALSE(entries[0]->richTextJSON().contains("0123456789ABCDEF0123456789ABCDEF"))
        << entries[0]->richTextJSON().toStdString();
    // Counts the rows in the whole store. Looking at the entry's photos alone would miss a row
    // that was merely detached from it.
    platform::FetchRequest request;
    request.entityName = QStringLiteral("Photo");
    EXPECT_EQ(*store.context().countForFetchRequest(request), 1) << "no photo row is left behind unattached";
}

TEST_F(ImportJSON, a_document_nested_deeper_than_any_export_is_refused_whole)
{
    // Built here: 50,000 levels of arrays in an entry's weather.
    constexpr int depth = 50000;
    QByteArray weather = QByteArray(depth, '[') + QByteArray(depth, ']');
    const QByteArray deep
        = R"({"entries":[{"text":"deep","creationDate":"2021-01-01T00:00:00Z","weather":)" + weather + "}]}";
    // The root object, the "entries" array and the entry object already take three levels, so
    // these arrays reach level `maximumDepth` - 1.
    QByteArray sane
        = QByteArray(QMImportJSONReader::maximumDepth - 4, '[') + QByteArray(QMImportJSONReader::maximumDepth - 4, ']');
    const QByteArray deepest
        = R"({"entries":[{"text":"sane","creationDate":"2021-01-01T00:00:00Z","weather":)" + sane + "}]}";

    // Used for both imports. The second one clears it when it succeeds, so the check after it does
    // not see the error of the first.
    std::optional<QMError> error;
    auto importer = importDocument("Deep.json", deep, &error);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain(), QMImportJSONErrorDomain);
    // Depth has a code of its own in the error domain, so it is not mixed up with a document that
    // fails to parse.
    EXPECT_EQ(error->code(), QMImportJSONTooDeepError) << error->description().toStdString();
    EXPECT_TRUE(store.journalsNamed("Deep").isEmpty());

    // Nesting within the bound is read.
    importer = importDocument("Sane.json", deepest, &error);
    ASSERT_FALSE(error.has_value()) << error->description().toStdString();
    const QList<QMEntry*> entries = store.entriesOf("Sane");
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]->markdownText(), QStringLiteral("sane"));
}

// The entries of the store without a stored date, read from its file.
qint64 storedEntriesWithoutDate(const QString& storeFile)
{
    // Reads the database file itself and not the objects, so a date filled in by an object could
    // not hide an empty column. The file is opened read-only and is left as it was.
    QMResult<std::unique_ptr<platform::SQLiteConnection>> connection
        = platform::SQLiteConnection::open(storeFile, platform::SQLiteConnection::OpenMode::ReadOnly);
    // EXPECT and not ASSERT, as the ASSERT macros return without a value and cannot be used in a
    // function that returns one. The -1 after each failure keeps it from passing for a count of 0.
    EXPECT_TRUE(connection.ok());
    if (!connection)
        return -1;
    QMResult<platform::SQLiteStatement> count
        = (*connection)->prepare(QStringLiteral("SELECT COUNT(*) FROM ZENTRY WHERE ZCREATIONDATE IS NULL"));
    EXPECT_TRUE(count.ok());
    // A failed step and a step without a row both end here; COUNT(*) itself gives one row even
    // when nothing matches.
    if (!count || !count->step().valueOr(false))
        return -1;
    return count->columnInt64(0);
}

TEST_F(ImportJSON, an_entry_whose_date_is_missing_or_unreadable_is_dated_at_its_import_and_named)
{
    struct Case {
        const char* text;
        // The optional keeps a missing key apart from a key whose value is null. The table has a
        // case for each.
        std::optional<QJsonValue> date; // none: no "creationDate" key
        bool keepsItsDate;
    };
    // Eleven cases, of which the first keeps its date. The object holds a readable date inside,
    // which still does not count, and the last entry has no text, so its title in the list is
    // empty. The texts differ because the entries are found by them later.
    const Case cases[] = {
        { "A dated day", QJsonValue("2021-03-04T05:06:07Z"), true },
        { "A number", QJsonValue(1617000000), false },
        { "A null", QJsonValue(QJsonValue::Null), false },
        { "An empty text", QJsonValue(""), false },
        { "A five-digit year", QJsonValue("99999-12-31T23:59:59Z"), false },
        { "A day no calendar has", QJsonValue("2026-13-45T25:61:61Z"), false },
        { "A huge number", QJsonValue(1e308), false },
        { "A flag", QJsonValue(true), false },
        { "An object", QJsonValue(QJsonObject { { "date", "2021-03-04T05:06:07Z" } }), false },
        { "No date at all", std::nullopt, false },
        { "", QJsonValue("2021-13-01T00:00:00Z"), false },
    };
    QList<QJsonObject> objects;
    for (const Case& c : cases) {
        QJsonObject object { { "text", QString::fromUtf8(c.text) } };
        // Without a value the key is left out entirely; writing null here would repeat another
        // case.
        if (c.date)
            object["creationDate"] = *c.date;
        objects.append(object);
    }
    writeImportArchive(store.path("export.zip"), { { "Dates.json", exportDocument(objects) } });
    // The span from here to `after` is a second wider at each end than the import, so a stored
    // date of lower precision than the clock still falls within it.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(store.path("export.zip")));
    ASSERT_FALSE(runImport(importer).has_value());
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);

    EXPECT_EQ(storedEntriesWithoutDate(store.path("Quillmark.sqlite")), 0);
    EXPECT_EQ(importer->totalEntryCount(), qint64(std::size(cases)));
    QStringList redated;
    for (const Case& c : cases) {
        if (!c.keepsItsDate)
            redated.append(QString::fromUtf8(c.text));
    }
    EXPECT_EQ(importer->redatedEntryCount(), redated.size());
    // Ten entries were given a new date, fewer than the importer keeps titles of, so the whole
    // list is expected, in the order of the document and with the empty title in its place.
    EXPECT_EQ(importer->redatedEntryTitles(), redated);

    const QList<QMEntry*> entries = store.entriesOf("Dates");
    ASSERT_EQ(entries.size(), qsizetype(std::size(cases)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The lookup goes by text: ten of these entries are dated within the same short import, so
        // their order by date says nothing about which case they are.
        const auto found = std::find_if(entries.begin(), entries.end(),
            [&](QMEntry* entry) { return entry->markdownText().trimmed() == QString::fromUtf8(c.text); });
        ASSERT_NE(found, entries.end());
        const QDateTime date = (*found)->creationDate();
        ASSERT_TRUE(date.isValid());
        if (c.keepsItsDate) {
            EXPECT_EQ(date, QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), QTimeZone::utc()));
        } else {
            EXPECT_GE(date, before);
            EXPECT_LE(date, after);
        }
        // Filed under the day of its date, as every entry is.
        EXPECT_EQ((*found)->gregorianDayValue(), date.toTimeZone((*found)->timeZone()).date().day());
    }
}

// The count and the list of titles have different bounds: the count goes on to 30, while the list
// stops at the first twenty, "Undated 0" to "Undated 19".
TEST_F(ImportJSON, a_document_of_many_undated_entries_counts_them_all_and_keeps_the_first_titles)
{
    QList<QJsonObject> objects;
    for (int i = 0; i < 30; ++i)
        objects.append(QJsonObject { { "text", QStringLiteral("Undated %1").arg(i) }, { "creationDate", 5 } });
    auto importer = importDocument("Undated.json", exportDocument(objects));
    EXPECT_EQ(importer->redatedEntryCount(), 30);
    ASSERT_EQ(importer->redatedEntryTitles().size(), QMImporter::redatedTitlesKept);
    EXPECT_EQ(importer->redatedEntryTitles().first(), QStringLiteral("Undated 0"));
    EXPECT_EQ(importer->redatedEntryTitles().last(), QStringLiteral("Undated 19"));
    EXPECT_EQ(storedEntriesWithoutDate(store.path("Quillmark.sqlite")), 0);
}

// Counts the entries made at each save, and can fail one save. Batches
// are of 100 entries, so that a few hundred entries make several.
class RecordingImport : public QMImportJSON {
public:
    explicit RecordingImport(const QUrl& url)
        : QMImportJSON(url)
    {
        // Tests that need another size call the setter again before they start the run.
        setEntriesPerSave(100);
    }
    // Holds running totals and not batch sizes: batches of 100, 100 and 50 are recorded as 100,
    // 200 and 250. With several documents in an archive the total carries on from one to the next.
    QList<qint64> savedAtCounts;
    // How many objects the saved context held at each save.
    QList<qsizetype> registeredAtSaves;
    // At -1 no save fails, because the numbers start at 0.
    int failingSave = -1; // 0-based number of the save that fails
protected:
    // Stands between the importer and its real save. The import also saves when it removes a
    // failed journal, so that save is recorded here too.
    QMStatus saveImportContext(platform::ManagedObjectContext& context) override
    {
        // Taken before the append below, so the first save has number 0.
        const int number = int(savedAtCounts.size());
        savedAtCounts.append(totalEntryCount());
        registeredAtSaves.append(context.registeredObjects().size());
        // Returns before the real save, so nothing of this batch reaches the store. The save is
        // already recorded by now, and later ones go through, which the removal of the journal
        // depends on.
        if (number == failingSave)
            return QMError::fromRecord(
                QStringLiteral("test"), 7, { { QMLocalizedDescriptionKey, QStringLiteral("disk full") } });
        return QMImportJSON::saveImportContext(context);
    }
};

// Entries without a date or an identifier. The import supplies both, so tests with this document
// check counts and texts and not the order of the entries.
QByteArray importDocumentOf(int count)
{
    QList<QJsonObject> objects;
    for (int i = 0; i < count; ++i)
        objects.append(QJsonObject { { "text", QStringLiteral("entry %1").arg(i) } });
    return exportDocument(objects);
}

// Three reasons to save meet in one document of 250: a full hundred at 100 and 200, the time
// passed at 150, and the end at 250.
TEST_F(ImportJSON, saves_come_every_hundred_entries_after_the_interval_and_at_the_end)
{
    writeImportFile(store.path("Many.json"), importDocumentOf(250));
    auto importer = std::make_shared<RecordingImport>(QUrl::fromLocalFile(store.path("Many.json")));
    // Reading number k is taken before entry k (reading 0 at the start);
    // the interval passes before entry 151.
    auto readings = std::make_shared<int>(0);
    // The counter is shared, so copies of the lambda go on counting together. From reading 151 the
    // time stays at 800 milliseconds, so the interval passes once and causes one extra save.
    importer->setClock([readings] {
        const int k = (*readings)++;
        return std::chrono::steady_clock::time_point(
            k >= 151 ? std::chrono::milliseconds(800) : std::chrono::milliseconds(0));
    });
    ASSERT_FALSE(runImport(importer).has_value());
    // The timed save at 150 does not put off the counted one: the next comes at 200 and not a
    // hundred entries later.
    EXPECT_EQ(importer->savedAtCounts, (QList<qint64> { 100, 150, 200, 250 }));
    EXPECT_EQ(store.entriesOf("Many").size(), 250);
}

TEST_F(ImportJSON, an_import_reads_on_while_the_windows_connection_is_held)
{
    // The window merges each save of an import, reading the store's shared
    // connection as it does: the import's own reads must not wait for that.
    writeImportFile(store.path("Held.json"), importDocumentOf(250));
    auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(store.path("Held.json")));
    const QList<std::shared_ptr<platform::PersistentStore>> stores = store.model().coordinator().persistentStores();
    ASSERT_EQ(stores.size(), 1);
    // The lock that guards the shared connection. Holding it from another thread stands in for a
    // window that is busy reading.
    std::mutex& shared = stores.first()->reader().mutex();
    std::atomic<bool> holding = false;
    std::atomic<bool> release = false;
    // From here to the join there is no ASSERT: returning early would destroy a thread that is
    // still joinable, and that ends the program.
    std::thread holder([&] {
        std::lock_guard held(shared);
        holding = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    // The import may start only once the lock is really held; otherwise it could do its reading
    // first and pass without having been tested.
    while (!holding)
        std::this_thread::yield();
    std::atomic<bool> finished = false;
    std::optional<QMError> result;
    // The result is stored before the flag is set. The flag is atomic, so whoever sees it set also
    // sees the result.
    importer->startImport([&](const std::optional<QMError>& error) {
        result = error;
        finished = true;
    });
    // Only the import's own queue runs meanwhile: the main queue, whose
    // merges would read the held connection, waits until it is let go.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The wait is bounded, so an import that does block fails the test after thirty seconds
    // instead of hanging it.
    while (!finished && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Noted before the lock is let go. Read later, the flag could be set by an import that had
    // waited for the lock after all.
    const bool finishedWhileHeld = finished;
    // This has to come before the join, as the holder loops until it sees the flag.
    release = true;
    holder.join();
    EXPECT_TRUE(finishedWhileHeld) << "the import waited for the connection the window reads";
    // An import that was blocked gets the chance to finish here. Its callback writes to local
    // variables of this test, so it should be over before they go.
    EXPECT_TRUE(platform::runMainQueueUntil([&] { return finished.load(); }, std::chrono::seconds(60)));
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(store.entriesOf("Held").size(), 250);
}

TEST_F(ImportJSON, long_entries_end_a_batch_early_and_come_in_whole)
{
    // Ten entries of 1,000 characters, batches of at most 2,500: three
    // entries a batch, however many a batch may count.
    QList<QJsonObject> objects;
    for (int i = 0; i < 10; ++i)
        objects.append(QJsonObject { { "text", QString(1000, QChar(u'a' + i)) } });
    writeImportFile(store.path("Long.json"), exportDocument(objects));
    auto importer = std::make_shared<RecordingImport>(QUrl::fromLocalFile(store.path("Long.json")));
    importer->setClock([] { return std::chrono::steady_clock::time_point(); }); // no timed saves
    // Counts characters, not entries: after two texts a batch is at 2,000, below 2,500, and the
    // third takes it to 3,000 and ends it. That gives saves at 3, 6 and 9, and the tenth entry is
    // saved at the end.
    importer->setUnitsPerSave(2500);
    ASSERT_FALSE(runImport(importer).has_value());
    ASSERT_GE(importer->savedAtCounts.size(), 4);
    // Compares the first four saves only, so a further save after the last entry would not matter.
    EXPECT_EQ(importer->savedAtCounts.mid(0, 4), (QList<qint64> { 3, 6, 9, 10 }));
    const QList<QMEntry*> entries = store.entriesOf("Long");
    ASSERT_EQ(entries.size(), 10);
    QStringList texts;
    for (QMEntry* entry : entries)
        texts.append(entry->markdownText());
    // The entries have no dates in the document, so their stored order is not relied on. Each text
    // is one letter repeated, and sorting brings them back to a to j.
    texts.sort();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(texts[i], QString(1000, QChar(u'a' + i))) << i;
}

TEST_F(ImportJSON, a_failed_save_removes_the_journal_and_its_saved_entries)
{
    writeImportFile(store.path("Doomed.json"), importDocumentOf(150));
    auto importer = std::make_shared<RecordingImport>(QUrl::fromLocalFile(store.path("Doomed.json")));
    importer->failingSave = 1; // the final save, after a batch of 100 was stored
    const std::optional<QMError> error = runImport(importer);
    ASSERT_TRUE(error.has_value());
    // The caller gets the error of the save that failed, although another save followed it to
    // remove the journal.
    EXPECT_EQ(error->localizedDescription(), QStringLiteral("disk full"));
    EXPECT_TRUE(importer->journalNamesCompleted().isEmpty());
    EXPECT_TRUE(store.journalsNamed("Doomed").isEmpty());
    // Counts the entries of the whole store, so entries left without their journal would show. A
    // count that fails gives -1 and does not pass for 0.
    EXPECT_EQ(store.context().countForFetchRequest(QMEntry::fetchRequest()).valueOr(-1), 0);
}

// Two batches are in the store when the third save fails, so the removal has to reach entries that
// were saved well before and not just those of the last batch.
TEST_F(ImportJSON, a_failed_save_after_later_batches_removes_every_saved_entry)
{
    writeImportFile(store.path("Late.json"), importDocumentOf(250));
    auto importer = std::make_shared<RecordingImport>(QUrl::fromLocalFile(store.path("Late.json")));
    importer->setClock([] { return std::chrono::steady_clock::time_point(); }); // no timed saves
    importer->failingSave = 2; // the final save, after batches of 100 were stored at 100 and 200
    const std::optional<QMError> error = runImport(importer);
    ASSERT_TRUE(error.has_value());
    // The last one is the save after the failure.
    EXPECT_EQ(importer->savedAtCounts, (QList<qint64> { 100, 200, 250, 250 }));
    EXPECT_TRUE(store.journalsNamed("Late").isEmpty());
    EXPECT_EQ(store.context().countForFetchRequest(QMEntry::fetchRequest()).valueOr(-1), 0);
}

// Compares the number of objects in the import's context from save to save. It should level off
// after the first batch instead of growing with the document.
TEST_F(ImportJSON, a_long_document_holds_no_more_than_a_batch_in_memory)
{
    // Each entry brings its tag and, every tenth, a place: what a batch holds
    // stays the same however many batches came before.
    QList<QJsonObject> objects;
    // Seven tags in turn over 700 entries give each tag 100 entries, and a batch of 100 has ten
    // places. A tag's entries are thus spread over all the batches.
    for (int i = 0; i < 700; ++i) {
        QJsonObject object { { "text", QStringLiteral("entry %1").arg(i) },
            { "tags", QJsonArray { QStringLiteral("tag%1").arg(i % 7) } } };
        if (i % 10 == 0)
            object["location"] = QJsonObject { { "placeName", "Here" }, { "latitude", 48.0 }, { "longitude", 2.0 } };
        objects.append(object);
    }
    writeImportFile(store.path("Long.json"), exportDocument(objects));
    auto importer = std::make_shared<RecordingImport>(QUrl::fromLocalFile(store.path("Long.json")));
    importer->setClock([] { return std::chrono::steady_clock::time_point(); }); // no timed saves
    ASSERT_FALSE(runImport(importer).has_value());
    // The last count appears twice because 700 fills a batch exactly and the save at the end still
    // follows.
    EXPECT_EQ(importer->savedAtCounts, (QList<qint64> { 100, 200, 300, 400, 500, 600, 700, 700 }));
    ASSERT_EQ(importer->registeredAtSaves.size(), 8);
    QStringList held;
    for (qsizetype count : importer->registeredAtSaves)
        held.append(QString::number(count));
    // The first batch's context also holds the journal and makes the tags.
    const qsizetype firstBatch = importer->registeredAtSaves.first();
    // A lower bound that shows the count measures something; an empty context would pass the upper
    // bounds below.
    EXPECT_GE(firstBatch, 100 + 10) << "the entries and places of a batch";
    // The margin of ten allows for small differences between batches. If entries were kept, the
    // second save would already hold about a hundred more and fail.
    for (qsizetype count : importer->registeredAtSaves)
        EXPECT_LE(count, firstBatch + 10) << "objects held at the saves: " << held.join(' ').toStdString();
    EXPECT_EQ(store.entriesOf("Long").size(), 700);
    QMTag* tag = QMTag::existingTagWithName(QStringLiteral("tag3"), store.context());
    ASSERT_NE(tag, nullptr);
    // Were the tag made anew in each batch, this one record would have the entries of a single
    // batch, about 14 of them.
    EXPECT_EQ(tag->entries().size(), 100) << "one tag record across the batches";
}

// The forward link is the harder one: entry 0 is already saved when entry 240 arrives. The link
// back has to find the new identifier of an entry whose batch is long finished.
TEST_F(ImportJSON, links_reach_entries_of_earlier_and_later_batches)
{
    // Entry 0 links to entry 240 and entry 245 to entry 3, batches apart.
    QList<QJsonObject> objects;
    // Pads the number with zeros to 32 digits, the length of an identifier, so 240 becomes 29
    // zeros followed by 240.
    const auto uuidOf = [](int i) { return QStringLiteral("%1").arg(i, 32, 10, QChar('0')); };
    for (int i = 0; i < 250; ++i) {
        QString text = QStringLiteral("entry %1").arg(i);
        if (i == 0)
            text += QStringLiteral(" see ") + importLinkTo(uuidOf(240));
        if (i == 245)
            text += QStringLiteral(" see ") + importLinkTo(uuidOf(3));
        // Entry i is dated i seconds after midnight, so entry 245 is at 00:04:05. The stored
        // entries then come back in the order of the document and entries[i] is entry i.
        objects.append(importEntryObject(uuidOf(i),
            QStringLiteral("2021-01-01T00:%1:%2Z").arg(i / 60, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')),
            text));
    }
    writeImportFile(store.path("Linked.json"), exportDocument(objects));
    auto importer = std::make_shared<RecordingImport>(QUrl::fromLocalFile(store.path("Linked.json")));
    ASSERT_FALSE(runImport(importer).has_value());
    // At least three, as timed saves may add to the counted ones. With fewer, the linked entries
    // might share a batch and the test would show nothing.
    ASSERT_GE(importer->savedAtCounts.size(), 3) << "batches apart";
    const QList<QMEntry*> entries = store.entriesOf("Linked");
    ASSERT_EQ(entries.size(), 250);
    EXPECT_EQ(entries[0]->markdownText(), QStringLiteral("entry 0 see ") + importLinkTo(entries[240]->uuid()));
    EXPECT_EQ(entries[245]->markdownText(), QStringLiteral("entry 245 see ") + importLinkTo(entries[3]->uuid()));
    // Without this the two checks above would also hold if the import had simply kept the old
    // identifiers.
    EXPECT_NE(entries[240]->uuid(), uuidOf(240));
}

// The photo of the `k`th entry with one: a colour of its own.
QByteArray batchPhoto(qsizetype k)
{
    // There are four colours, and a fifth photo would repeat the first with the same bytes and so
    // the same digest and file name.
    static const QRgb colours[] = { qRgb(220, 30, 30), qRgb(30, 200, 40), qRgb(30, 40, 220), qRgb(240, 220, 20) };
    return smallJPEG(colours[k % 4]);
}

// Entries of a document several default batches long: each with its date
// (a second apart), a tag of seven and, at the given entries (at most
// four), a photo of its own, whose files the archive carries.
std::vector<ArchiveEntry> manyBatchesArchive(const QByteArray& fileName, int count, const QList<int>& withPhotos)
{
    std::vector<ArchiveEntry> files;
    QList<QJsonObject> objects;
    for (int i = 0; i < count; ++i) {
        QJsonObject object = importEntryObject(QString(),
            QDateTime(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc()).addSecs(i).toString("yyyy-MM-dd'T'HH:mm:ss'Z'"),
            QStringLiteral("entry %1").arg(i));
        // The helper puts in an empty "uuid"; it is taken out so that the key is missing and not
        // merely empty.
        object.remove("uuid");
        object["tags"] = QJsonArray { QStringLiteral("tag%1").arg(i % 7) };
        if (withPhotos.contains(i)) {
            // The position of the entry in the list picks the colour, and the checks after the
            // import work out the expected photo in the same way.
            const QByteArray photo = batchPhoto(withPhotos.indexOf(i));
            const QString digest = qm_MD5(photo);
            object["photos"] = QJsonArray { QJsonObject { { "identifier", digest.toUpper() }, { "md5", digest },
                { "type", "jpeg" }, { "width", 8 }, { "height", 6 } } };
            files.push_back({ "photos/" + digest.toUtf8() + ".jpg", photo });
        }
        objects.append(object);
    }
    files.push_back({ fileName, exportDocument(objects) });
    return files;
}

// Runs the same archive twice, once without a fault and once with the second save failing. The
// long journal comes in complete or not at all, and the short one after it is not affected.
TEST_F(ImportJSON, a_document_of_several_default_batches_keeps_every_entry_tag_and_photo_or_nothing)
{
    constexpr int batch = QMImportJSON::defaultEntriesPerSave;
    // Two full batches and a partial third of 300, so the last save is one that the end of the
    // document causes.
    constexpr int count = 2 * batch + 300;
    // A photo in each batch, one on each side of the first boundary.
    const QList<int> withPhotos { 0, batch - 1, batch, 2 * batch + 299 };
    const struct {
        const char* name;
        int failingSave;
        QList<qint64> savedAt;
    } cases[] = {
        { "all saved", -1, { batch, 2 * batch, count } },
        // The second batch's save fails: the first is stored by then; the
        // last save is the one that removes the journal again.
        { "second batch fails", 1, { batch, 2 * batch, 2 * batch } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty store of its own; with a shared one the journals of the first
        // case would change the names and counts of the second.
        ImportStore fresh(QStringLiteral("import-json-batches"));
        std::vector<ArchiveEntry> files = manyBatchesArchive("Long.json", count, withPhotos);
        // A short journal after it: a failed document leaves the others.
        files.push_back({ "Short.json", importDocumentOf(3) });
        writeImportArchive(fresh.path("long.zip"), files);
        auto importer = std::make_shared<RecordingImport>(QUrl::fromLocalFile(fresh.path("long.zip")));
        // The recording class sets batches of 100 in its constructor; this restores the size that
        // is to be tested.
        importer->setEntriesPerSave(batch);
        importer->setClock([] { return std::chrono::steady_clock::time_point(); }); // no timed saves
        importer->failingSave = c.failingSave;
        const std::optional<QMError> error = runImport(importer);
        // The run reports the failure of the long document even though it went on and completed
        // the short one.
        EXPECT_EQ(error.has_value(), c.failingSave >= 0);
        // The short journal's one save follows the long one's.
        QList<qint64> saved = importer->savedAtCounts;
        ASSERT_FALSE(saved.isEmpty());
        // Takes off the save of the short journal, so that the rest can be compared with the saves
        // of the long one.
        saved.removeLast();
        EXPECT_EQ(saved, c.savedAt);
        EXPECT_EQ(fresh.entriesOf("Short").size(), 3);
        // The four photos count as moved in the failing case too, although the journal they belong
        // to is removed.
        EXPECT_EQ(importer->mediaMovedCount(), withPhotos.size());
        if (c.failingSave >= 0) {
            EXPECT_EQ(importer->journalNamesCompleted(), QStringList { "Short" });
            EXPECT_TRUE(fresh.journalsNamed("Long").isEmpty());
            // The three are those of the short journal; not even the stored first batch of the
            // long one is left.
            EXPECT_EQ(fresh.context().countForFetchRequest(QMEntry::fetchRequest()).valueOr(-1), 3);
            continue;
        }
        EXPECT_EQ(importer->journalNamesCompleted(), (QStringList { "Long", "Short" }));
        const QList<QMEntry*> entries = fresh.entriesOf("Long");
        ASSERT_EQ(entries.size(), count);
        for (int i = 0; i < count; ++i) {
            // Compares just the beginning, since a reference to a photo may follow. ASSERT stops
            // at the first wrong entry instead of repeating the failure for the thousands that may
            // follow.
            ASSERT_EQ(entries[i]->markdownText().left(QStringLiteral("entry %1").arg(i).size()),
                QStringLiteral("entry %1").arg(i));
            ASSERT_EQ(entries[i]->tagNames(), QStringList { QStringLiteral("tag%1").arg(i % 7) }) << i;
            const QList<QMPhoto*> photos = entries[i]->photos().values();
            ASSERT_EQ(photos.size(), withPhotos.contains(i) ? 1 : 0) << i;
            if (!photos.isEmpty()) {
                EXPECT_TRUE(photos.first()->hasDataValue()) << i;
                EXPECT_EQ(photos.first()->photoData(), batchPhoto(withPhotos.indexOf(i))) << i;
            }
        }
        for (int t = 0; t < 7; ++t) {
            QMTag* tag = QMTag::existingTagWithName(QStringLiteral("tag%1").arg(t), fresh.context());
            ASSERT_NE(tag, nullptr) << t;
            // The division rounds up, since tag t is on entries t, t + 7 and so on. With ten
            // entries tag2 would be on 2 and 9, and (10 - 2 + 6) / 7 is 2; tag3 would be on entry
            // 3 alone, and 13 / 7 gives 1.
            EXPECT_EQ(tag->entries().size(), (count - t + 6) / 7) << "one tag record across the batches, tag" << t;
        }
    }
}

// A live list of every entry on the main context, fed the import's saves as
// the program's window is: it lists every imported entry in date order, and
// what stays loaded there is a handful of entries, not the document.
TEST_F(ImportJSON, a_live_list_follows_a_long_import_without_keeping_its_entries_loaded)
{
    constexpr int batch = 100;
    constexpr int count = 600;
    ImportStore fresh(QStringLiteral("import-json-live-list"));
    writeImportArchive(fresh.path("long.zip"), manyBatchesArchive("Long.json", count, {}));
    QMManagedObjectContext& main = fresh.context();
    platform::FetchRequest request = QMEntry::fetchRequest();
    // The list keeps itself in ascending date order. The entries are dated a second apart, so that
    // order is also the order of the document.
    request.sortDescriptors = { { QMEntryAttributes::creationDate(), true } };
    platform::FetchedResultsController list(request, &main);
    ASSERT_TRUE(list.performFetch().ok());
    // The store may hold entries before the import; the wait below counts on from there.
    const qsizetype before = list.fetchedObjects().size();
    // In place before the import starts, so that its first save is merged into the main context
    // like the later ones.
    const platform::ObserverToken merging = qm_mergeSavesOfOtherContexts(main);

    auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(fresh.path("long.zip")));
    importer->setEntriesPerSave(batch);
    importer->setClock([] { return std::chrono::steady_clock::time_point(); }); // no timed saves
    ASSERT_FALSE(runImport(importer).has_value());
    // The merges arrive through the main queue, so it has to run until the list has grown by the
    // whole document. Checking right after the import could see a list that is still growing.
    ASSERT_TRUE(platform::runMainQueueUntil(
        [&] { return list.fetchedObjects().size() == before + count; }, std::chrono::seconds(30)))
        << list.fetchedObjects().size() << " listed";

    // An entry that is registered but still a fault has none of its values loaded, so it is not
    // counted. This has to come before the texts are read below, because reading an entry's text
    // loads it.
    int loaded = 0;
    for (platform::ManagedObject* o : main.registeredObjects())
        loaded += (dynamic_cast<QMEntry*>(o) && !o->isFault()) ? 1 : 0;
    EXPECT_LT(loaded, batch) << loaded << " entries loaded in the main context";

    QStringList imported;
    for (platform::ManagedObject* o : list.fetchedObjects()) {
        const QString text = static_cast<QMEntry*>(o)->markdownText();
        // Passes over entries that were in the store before and keeps the first line, without
        // anything that may follow it.
        if (text.startsWith(QStringLiteral("entry ")))
            imported.append(text.section(u'\n', 0, 0));
    }
    QStringList expected;
    for (int i = 0; i < count; ++i)
        expected.append(QStringLiteral("entry %1").arg(i));
    // Comparing the lists whole catches an entry that is missing, doubled or out of order.
    EXPECT_EQ(imported, expected);
}

// Cancels the run while the save at `cancelAtCount` entries is written.
class CancellingImport : public RecordingImport {
public:
    using RecordingImport::RecordingImport;
    // No total equals -1, so by default nothing is cancelled.
    qint64 cancelAtCount = -1;

protected:
    // The cancel comes before the save but does not prevent it: the batch is still written, and
    // the import then has something stored to remove.
    QMStatus saveImportContext(platform::ManagedObjectContext& context) override
    {
        if (totalEntryCount() == cancelAtCount)
            cancel();
        return RecordingImport::saveImportContext(context);
    }
};

TEST_F(ImportJSON, a_cancel_keeps_the_finished_journals_and_leaves_nothing_of_the_one_in_hand)
{
    // Documents are taken in name order: "A" is done when "B" is cancelled
    // after its first batch was stored.
    writeImportArchive(
        store.path("two.zip"), { { "A.json", importDocumentOf(5) }, { "B.json", importDocumentOf(250) } });
    // The count at which to cancel is a total over both documents: 5 entries of "A" and the first
    // batch of 100 from "B" make 105.
    auto importer = std::make_shared<CancellingImport>(QUrl::fromLocalFile(store.path("two.zip")));
    importer->setClock([] { return std::chrono::steady_clock::time_point(); }); // no timed saves
    importer->cancelAtCount = 105;
    const std::optional<QMError> error = runImport(importer);
    ASSERT_TRUE(error.has_value());
    // A cancel is reported as an error of its own kind, so a caller can tell it from an import
    // that failed.
    EXPECT_TRUE(error->is(QMCocoaErrorDomain, QMUserCancelledError)) << error->description().toStdString();
    EXPECT_EQ(importer->journalNamesCompleted(), QStringList { "A" });
    EXPECT_EQ(store.entriesOf("A").size(), 5);
    EXPECT_TRUE(store.journalsNamed("B").isEmpty());
    // Five entries are left, those of "A"; the hundred of "B" that were already stored are gone.
    EXPECT_EQ(store.context().countForFetchRequest(QMEntry::fetchRequest()).valueOr(-1), 5);
}

TEST_F(ImportJSON, a_cancelled_progress_stops_the_run_before_its_first_document)
{
    writeImportFile(store.path("Never.json"), importDocumentOf(3));
    auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(store.path("Never.json")));
    // The progress is cancelled before the run begins, and the importer takes that as its own
    // cancel, as the next line checks.
    importer->createProgress()->cancel();
    EXPECT_TRUE(importer->isCancelled());
    // The run still ends through its usual callback with the error for a cancel, so whoever waits
    // for it is not left waiting.
    const std::optional<QMError> error = runImport(importer);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->is(QMCocoaErrorDomain, QMUserCancelledError));
    EXPECT_TRUE(importer->journalNamesCompleted().isEmpty());
    EXPECT_TRUE(store.journalsNamed("Never").isEmpty());
}

} // namespace
