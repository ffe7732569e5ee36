// The JSON documents of an export of the fixture store, read back from the
// archive: framing byte for byte, entry objects compared parsed.

#include "core/services/Export/tests/QMExportTestSupport.h"

#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/foundation/Files/QMZipHelper.h"

#include <nlohmann/json.hpp>

using namespace qm_export_test;
using nlohmann::json;

namespace {

// Runs the JSON exporter over a shared fixture store and checks the archive it writes.
// exportFixture() builds the store, exports, unpacks and returns the folder; entriesOf() then
// checks a document's fixed opening and closing bytes and hands back its parsed entries. The
// builder functions state the objects expected, and expectBodyReferencesMedia() checks and strips
// the body of the entry with media before the whole-object comparison. The bytes matter as well as
// the JSON: kHead runs up to the brace that opens the first entry, and kTail starts at the line
// break before the brace that closes the last.
const QByteArray kHead = QByteArrayLiteral("{\n\"metadata\" : {\n  \"version\" : \"1.0\"\n},\n\"entries\" : [\n{\n");
// No line break follows the final brace, so one added by the writer would fail the endsWith check.
const QByteArray kTail = QByteArrayLiteral("\n}\n]}");

// Holds the keys shared by the four expected entries, with one date for both creation and
// modification. Whole objects are compared, so a key the exporter gains or loses has to change
// here too.
json common(const char* uuid, const char* date)
{
    // Each inner pair starts with a string, which makes nlohmann build an object from the braces
    // and not an array of arrays.
    return {
        { "uuid", uuid },
        { "creationDate", date },
        { "modifiedDate", date },
        { "timeZone", "Europe/Paris" },
        { "starred", false },
        { "isPinned", false },
        { "isAllDay", false },
        { "creationDevice", "Desk" },
        { "creationDeviceType", "Linux Computer" },
        { "creationOSName", "Linux" },
        { "creationOSVersion", "6.1" },
    };
}

json firstEntry()
{
    json entry = common("11111111111111111111111111111111", "2021-03-04T05:06:07Z");
    entry["starred"] = true;
    // Two plain strings are not key and value pairs, so these braces give an array, and its order
    // counts in the comparison.
    entry["tags"] = { "travel", "food" };
    entry["location"] = {
        { "placeName", "Bouchon" },
        { "localityName", "Lyon" },
        { "country", "France" },
        { "latitude", 45.75 },
        { "longitude", 4.85 },
        { "region", { { "center", { { "latitude", 45.75 }, { "longitude", 4.85 } } }, { "radius", 75 } } },
    };
    entry["weather"] = {
        { "conditionsDescription", "Clear" },
        { "temperatureCelsius", 12.5 },
        { "weatherCode", "clear-night" },
    };
    // json::array() fixes the outer type, so a single attachment still gives a list holding one
    // object. The record keeps the type "jpg" although the file in the archive ends in .jpeg.
    entry["photos"] = json::array({ {
        { "identifier", kPhotoIdentifier.toStdString() },
        { "md5", md5(kPhotoBytes).toStdString() },
        { "type", "jpg" },
        { "favorite", false },
        { "isSketch", false },
        { "fileSize", kPhotoBytes.size() },
        { "creationDevice", "Camera" },
    } });
    entry["audios"] = json::array({ {
        { "identifier", kAudioIdentifier.toStdString() },
        { "md5", md5(kAudioBytes).toStdString() },
        { "type", "m4a" },
        { "favorite", false },
        { "fileSize", kAudioBytes.size() },
        { "creationDevice", "Recorder" },
    } });
    return entry;
}

json secondEntry()
{
    json entry = common("22222222222222222222222222222222", "2021-03-05T10:00:00Z");
    // Without attachments the entry has a "text" key but no "richText" key.
    entry["text"] = "Second day";
    return entry;
}

json workEntry()
{
    // Empty text: no "text" key.
    return common("33333333333333333333333333333333", "2021-03-06T09:30:00Z");
}

json trashEntry()
{
    json entry = common("44444444444444444444444444444444", "2021-03-07T08:00:00Z");
    entry["text"] = "Thrown away";
    return entry;
}

// The body of the first entry references both attachments; the rest of the
// object is compared as a whole.
void expectBodyReferencesMedia(json& entry, bool withMedia)
{
    // A failed ASSERT leaves only this helper; the caller goes on with its own comparison.
    ASSERT_TRUE(entry.contains("richText"));
    ASSERT_TRUE(entry.contains("text"));
    const std::string richText = entry["richText"].get<std::string>();
    const std::string text = entry["text"].get<std::string>();
    for (const QString& identifier : { kPhotoIdentifier, kAudioIdentifier }) {
        // Comparing the search result with withMedia covers both directions: with false, an
        // identifier that is still present is the failure.
        EXPECT_EQ(richText.find(identifier.toStdString()) != std::string::npos, withMedia) << richText;
        EXPECT_EQ(text.find(identifier.toStdString()) != std::string::npos, withMedia) << text;
    }
    EXPECT_NE(richText.find("Dinner in Lyon"), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // check.
    EXPECT_EQ(text.rfind("Dinner in Lyon", 0), 0u) << text;
    entry.erase("richText");
    entry.erase("text");
}

class QMJSONExporterDocumentTest : public ExportStoreTest {
protected:
    // Exports the fixture to a ZIP archive and unpacks it; the folder.
    QString exportFixture(bool filePerJournal, bool excludeMedia = false)
    {
        buildFixture();
        auto exporter = std::make_shared<QMJSONExporter>(allEntryIDs());
        exporter->setFilePerJournal(filePerJournal);
        exporter->setExcludeMediaWhenZipped(excludeMedia);
        exporter->createProgress();
        const QString zip = scratchPath(QStringLiteral("out.zip"));
        const ExportRun run = exportZip(exporter, zip);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros need a function returning void
        // and this one returns the folder.
        EXPECT_TRUE(run.finished);
        EXPECT_TRUE(run.success) << (exporter->error() ? exporter->error()->description().toStdString() : "");
        EXPECT_FALSE(exporter->error().has_value());
        // Kept in the member so that a test can compare the names the exporter reports, and their
        // order, with what the archive holds.
        files = exporter->journalFilesCreated();
        const QString unpacked = scratchPath(QStringLiteral("unpacked"));
        EXPECT_TRUE(unzipFileAtPath(zip, unpacked).ok());
        EXPECT_DOUBLE_EQ(exporter->overallProgress()->fractionCompleted(), 1.0);
        return unpacked;
    }

    // The document's entries after checking its framing.
    static json entriesOf(const QByteArray& document)
    {
        EXPECT_TRUE(document.startsWith(kHead)) << document.left(80).constData();
        EXPECT_TRUE(document.endsWith(kTail)) << document.right(20).constData();
        // With exceptions off, malformed text gives a discarded value in place of a throw. Reading
        // a key from that value would throw after all, hence the early return of an empty array.
        const json parsed = json::parse(document.toStdString(), nullptr, false);
        EXPECT_FALSE(parsed.is_discarded());
        if (parsed.is_discarded())
            return json::array();
        EXPECT_EQ(parsed["metadata"], json({ { "version", "1.0" } }));
        // Two entries need one separator and four need three. A line break inside a JSON string is
        // escaped, so the text of an entry cannot add to the count.
        const json entries = parsed["entries"];
        // Objects follow each other as "}", ",\n", "{", each on its own line.
        EXPECT_EQ(size_t(document.count("\n},\n{\n")), entries.size() - 1);
        return entries;
    }

    QStringList files;
};

// Journal names are percent-encoded in file names: %2F is a slash and %25 a percent sign, so the
// second name reads Work/Notes% when decoded.
TEST_F(QMJSONExporterDocumentTest, one_document_per_journal_with_media_folders)
{
    const QString unpacked = exportFixture(true);
    // The exporter reports the trash last; the folder listing below has the same three names in
    // alphabetical order.
    EXPECT_EQ(files,
        QStringList({ QStringLiteral("Personal.json"), QStringLiteral("Work%2FNotes%25.json"),
            QStringLiteral("Exported Trash.json") }));
    // A photo of type "jpg" is stored, and travels, as ".jpeg".
    EXPECT_EQ(filesBelow(unpacked),
        QStringList({ QStringLiteral("Exported Trash.json"), QStringLiteral("Personal.json"),
            QStringLiteral("Work%2FNotes%25.json"),
            QStringLiteral("audios/") + md5(kAudioBytes) + QStringLiteral(".m4a"),
            QStringLiteral("photos/") + md5(kPhotoBytes) + QStringLiteral(".jpeg") }));
    EXPECT_EQ(readFile(QDir(unpacked).filePath(QStringLiteral("photos/") + md5(kPhotoBytes) + QStringLiteral(".jpeg"))),
        kPhotoBytes);

    json personalEntries = entriesOf(readFile(QDir(unpacked).filePath(QStringLiteral("Personal.json"))));
    // Indexing past the end of a non-const JSON array would silently add nulls, so the size has to
    // hold before the elements are read.
    ASSERT_EQ(personalEntries.size(), 2u);
    expectBodyReferencesMedia(personalEntries[0], true);
    EXPECT_EQ(personalEntries[0], firstEntry()) << personalEntries[0].dump(2);
    EXPECT_EQ(personalEntries[1], secondEntry()) << personalEntries[1].dump(2);
    EXPECT_EQ(entriesOf(readFile(QDir(unpacked).filePath(QStringLiteral("Work%2FNotes%25.json")))),
        json::array({ workEntry() }));
    EXPECT_EQ(entriesOf(readFile(QDir(unpacked).filePath(QStringLiteral("Exported Trash.json")))),
        json::array({ trashEntry() }));
}

TEST_F(QMJSONExporterDocumentTest, one_common_document_holds_every_entry_oldest_first)
{
    const QString unpacked = exportFixture(false);
    EXPECT_EQ(files, QStringList({ QStringLiteral("Journal.json") }));
    json entries = entriesOf(readFile(QDir(unpacked).filePath(QStringLiteral("Journal.json"))));
    ASSERT_EQ(entries.size(), 4u);
    expectBodyReferencesMedia(entries[0], true);
    // The dates run from 4 to 7 March, one day per entry, so this order is also the order of
    // creation dates.
    EXPECT_EQ(entries, json::array({ firstEntry(), secondEntry(), workEntry(), trashEntry() }));
}

TEST_F(QMJSONExporterDocumentTest, excluding_media_leaves_out_files_records_and_references)
{
    const QString unpacked = exportFixture(true, true);
    EXPECT_EQ(filesBelow(unpacked),
        QStringList({ QStringLiteral("Exported Trash.json"), QStringLiteral("Personal.json"),
            QStringLiteral("Work%2FNotes%25.json") }));
    json entries = entriesOf(readFile(QDir(unpacked).filePath(QStringLiteral("Personal.json"))));
    ASSERT_EQ(entries.size(), 2u);
    expectBodyReferencesMedia(entries[0], false);
    // Apart from the two attachment lists the entry must stay as it was, so the expectation is the
    // full one less those keys.
    json expected = firstEntry();
    expected.erase("photos");
    expected.erase("audios");
    EXPECT_EQ(entries[0], expected) << entries[0].dump(2);
}

TEST_F(QMJSONExporterDocumentTest, export_leaves_the_store_unchanged)
{
    buildFixture();
    const QString richTextBefore = QMEntryQueries::entryForUUID(kPersonalFirstUUID, context())->richTextJSON();
    auto exporter = std::make_shared<QMJSONExporter>(allEntryIDs());
    ASSERT_TRUE(exportZip(exporter, scratchPath(QStringLiteral("out.zip"))).success);
    // Reads through a fresh context, not through the objects the test already holds.
    auto reader = shared.stack->store.newPrivateContext();
    reader->performAndWait([&] {
        QMEntry* stored = QMEntryQueries::entryForUUID(kPersonalFirstUUID, *reader);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->richTextJSON(), richTextBefore);
        // The stored text does not name the photo, so the references found in exported documents
        // come from the export itself.
        EXPECT_FALSE(stored->richTextJSON().contains(kPhotoIdentifier));
    });
}

} // namespace
