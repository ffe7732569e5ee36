// The CSV export: one file per journal with its own header, the media in
// the archive's folders named by digest, a number that cannot be written
// costing only its field, and the archive read back by the CSV import.

#include "core/services/Export/tests/QMExportTestSupport.h"
#include "core/services/Import/tests/ImportTestSupport.h"

#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/services/Export/QMCSVExporter.h"
#include "core/foundation/Files/QMZipHelper.h"
#include "core/services/Import/QMCSVEntry.h"
#include "core/services/Import/QMCSVImporter.h"
#include "core/services/Import/QMCSVText.h"

#include <QUuid>

#include <limits>

using namespace qm_export_test;

namespace {

// Built from the importer's own column names, so the tests follow the column list when it changes.
// The trailing newline lets a count of this line find whole header lines.
const QByteArray kHeaderLine = QMCSVEntry::columnNames().join(u',').toUtf8() + '\n';

// The data rows of a CSV file written by the exporter.
QList<QStringList> dataRowsOf(const QByteArray& csv)
{
    const QString text = QString::fromUtf8(csv);
    QMCSVReader reader(text, u',');
    QList<QStringList> rows;
    // The first row is the header and is dropped here; a file whose first row cannot be read gives
    // no rows.
    if (!reader.nextRow().ok())
        return rows;
    while (true) {
        QMResult<std::optional<QStringList>> row = reader.nextRow();
        // A read error and the end of the file both stop the loop, and the rows read so far are
        // kept. The callers therefore check the number of rows before they index into them.
        if (!row.ok() || !row->has_value())
            break;
        rows.append(**row);
    }
    return rows;
}

class CSVExport : public ExportStoreTest {
protected:
    // The export folder travels with the rows so that a test can also look for the media files
    // written beside the CSV.
    struct JournalFile {
        QString folder;
        QList<QStringList> rows;
    };
    // Every entry exported with a file per journal; the data rows of one
    // journal's file. A failed run reads as no rows.
    JournalFile exportJournalFile(const QString& fileName)
    {
        auto exporter = std::make_shared<QMCSVExporter>(allEntryIDs());
        exporter->setFilePerJournal(true);
        const ExportRun run = exportFolder(exporter);
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns one; the check below does the early return instead.
        EXPECT_TRUE(run.finished);
        EXPECT_TRUE(run.success);
        if (!run.finished || !run.success)
            return {};
        const QString folder = run.folder.toLocalFile();
        return { folder, dataRowsOf(readFile(QDir(folder).filePath(fileName))) };
    }
};

// Goes the whole way round: the fixture is exported to a zip, the unpacked files are checked, and
// the same zip is then imported into a second store whose entries are compared with the fixture.
TEST_F(CSVExport, each_journal_gets_its_file_and_header_and_the_archive_imports_back_with_its_media)
{
    buildFixture();
    // A photo the import can read back.
    ASSERT_TRUE(photo->importDataBytes(importtest::smallJPEG()).ok());
    QMTestStore::save(context());
    // The digests are read after the photo's bytes were replaced, since they must match what the
    // export writes and not the fixture's first photo bytes.
    const QString photoDigest = photo->md5();
    const QString audioDigest = audio->md5();
    ASSERT_FALSE(photoDigest.isEmpty());
    const QString zip = scratchPath(QStringLiteral("csv-export.zip"));
    auto exporter = std::make_shared<QMCSVExporter>(allEntryIDs());
    exporter->setFilePerJournal(true);
    const ExportRun run = exportZip(exporter, zip);
    ASSERT_TRUE(run.finished);
    ASSERT_TRUE(run.success) << (exporter->error() ? exporter->error()->description().toStdString() : "");

    const QString unpacked = scratchPath(QStringLiteral("unpacked"));
    ASSERT_TRUE(unzipFileAtPath(zip, unpacked).ok());
    const QStringList files = filesBelow(unpacked);
    // The fixture gives the photo the type "jpg", but its exported file ends in ".jpeg".
    const QString photoFile = QStringLiteral("photos/") + photoDigest + QStringLiteral(".jpeg");
    EXPECT_TRUE(files.contains(photoFile)) << files.join(' ').toStdString();
    QStringList csvFiles = QDir(unpacked).entryList({ QStringLiteral("*.csv") }, QDir::Files);
    csvFiles.sort();
    // One file for each journal that has entries: "Personal", "Work/Notes%" and the Trash.
    ASSERT_EQ(csvFiles.size(), 3) << files.join(' ').toStdString();
    for (const QString& name : csvFiles) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray csv = readFile(QDir(unpacked).filePath(name));
        EXPECT_TRUE(csv.startsWith(kHeaderLine));
        // A second header would show up here as a count of 2, even when the file starts correctly.
        EXPECT_EQ(csv.count(kHeaderLine), 1);
        EXPECT_TRUE(csv.endsWith('\n'));
        EXPECT_FALSE(csv.contains('\r'));
    }
    const QString personalFile = QDir(unpacked).filePath(QStringLiteral("Personal.csv"));
    const QList<QStringList> personalRows = dataRowsOf(readFile(personalFile));
    // The row checks below rely on creation order: row 0 is the dinner of 4 March with the media,
    // row 1 the plain entry of 5 March.
    ASSERT_EQ(personalRows.size(), 2);
    // The order of digests within the field is not part of the test, so both lists are sorted
    // before they are compared.
    QStringList digests = personalRows[0][QMCSVEntry::mediaMD5s].split(QMCSVEntry::mediaSeparator());
    digests.sort();
    QStringList expectedDigests { photoDigest, audioDigest };
    expectedDigests.sort();
    EXPECT_EQ(digests, expectedDigests);
    EXPECT_EQ(personalRows[0][QMCSVEntry::placeName], QStringLiteral("Bouchon"));
    // The whole-number radius of 75 set in the fixture is written with a decimal place.
    EXPECT_EQ(personalRows[0][QMCSVEntry::regionRadius], QStringLiteral("75.0"));
    // An entry without media keeps its column, with nothing in it.
    EXPECT_EQ(personalRows[1][QMCSVEntry::mediaMD5s], QString());

    importtest::ImportStore store(QStringLiteral("csv-export-import"));
    auto importer = std::make_shared<QMCSVImporter>(QUrl::fromLocalFile(zip));
    const std::optional<QMError> error = importtest::runImport(importer);
    ASSERT_FALSE(error.has_value()) << error->description().toStdString();
    // Two entries from "Personal", one from "Work/Notes%" and one from the Trash.
    EXPECT_EQ(importer->totalEntryCount(), 4);
    // The trashed entry comes back in a journal named "Exported Trash" and not in the Trash
    // itself. "Work/Notes%" returns with its slash, which a file name could not hold.
    EXPECT_EQ(store.journalNames(), (QStringList { "Exported Trash", "Personal", "Work/Notes%" }));
    // One file each for the photo and the audio recording, both attached to the dinner entry.
    EXPECT_EQ(importer->attachmentFileProgress()->completedUnitCount(), 2);

    const QList<QMEntry*> personal = store.entriesOf(QStringLiteral("Personal"));
    ASSERT_EQ(personal.size(), 2);
    QMEntry* dinner = personal[0];
    EXPECT_TRUE(dinner->plainText().startsWith(QStringLiteral("Dinner in Lyon"))) << dinner->plainText().toStdString();
    // The milliseconds are part of the comparison, so a date cut to whole seconds would fail.
    EXPECT_EQ(dinner->creationDate(), utc("2021-03-04T05:06:07.890"));
    EXPECT_TRUE(dinner->starredValue());
    ASSERT_NE(dinner->location(), nullptr);
    EXPECT_EQ(dinner->location()->localityName(), QStringLiteral("Lyon"));
    ASSERT_NE(dinner->weather(), nullptr);
    EXPECT_EQ(dinner->weather()->weatherCode(), QStringLiteral("clear-night"));
    QStringList imported;
    for (QMAttachment* attachment : dinner->attachmentsArray()) {
        imported.append(attachment->md5());
        // A matching digest alone could come from the CSV row; this also asks that the attachment
        // has its data.
        EXPECT_TRUE(attachment->hasDataValue()) << attachment->md5().toStdString();
    }
    imported.sort();
    EXPECT_EQ(imported, expectedDigests);
    EXPECT_TRUE(personal[1]->attachmentsArray().isEmpty());
}

// Puts an infinity in two weather fields of the dinner entry and checks that both come out empty
// while the rest of the row and the photo file are still written.
TEST_F(CSVExport, a_number_that_cannot_be_written_costs_only_its_field_not_the_entry_or_its_media)
{
    buildFixture();
    QMEntry* dinner = QMEntryQueries::entryForUUID(kPersonalFirstUUID, context());
    ASSERT_NE(dinner, nullptr);
    // The store keeps a NaN as no value (read as 0), so only infinities
    // reach the export; the record drops a NaN the same way (CSVRecord).
    dinner->weather()->setPressureMBValue(-std::numeric_limits<float>::infinity());
    dinner->weather()->setWindSpeedKPHValue(std::numeric_limits<float>::infinity());
    QMTestStore::save(context());

    const auto [folder, rows] = exportJournalFile(QStringLiteral("Personal.csv"));
    ASSERT_EQ(rows.size(), 2) << filesBelow(folder).join(' ').toStdString();
    const QStringList& row = rows[0];
    // Checked before the named columns are read, because a dropped field would shift the later
    // ones and the indexes below would point at the wrong values.
    ASSERT_EQ(row.size(), QMCSVEntry::columnCount);
    EXPECT_EQ(row[QMCSVEntry::uuid], kPersonalFirstUUID);
    EXPECT_EQ(row[QMCSVEntry::pressureMB], QString());
    EXPECT_EQ(row[QMCSVEntry::windSpeedKPH], QString());
    // The temperature belongs to the same weather record as the two infinities, so its presence
    // shows that the record was not dropped as a whole.
    EXPECT_EQ(row[QMCSVEntry::temperatureCelsius], QStringLiteral("12.5"));
    EXPECT_FALSE(row[QMCSVEntry::mediaMD5s].isEmpty());
    // This test keeps the fixture's photo bytes, so the expected file name can be worked out from
    // the constant.
    EXPECT_TRUE(filesBelow(folder).contains(QStringLiteral("photos/") + md5(kPhotoBytes) + QStringLiteral(".jpeg")))
        << filesBelow(folder).join(' ').toStdString();
}

TEST_F(CSVExport, one_common_file_holds_every_journal_under_one_header)
{
    buildFixture();
    auto exporter = std::make_shared<QMCSVExporter>(allEntryIDs());
    // Switches off the file per journal. The name of the common file is not fixed by this test,
    // which takes the single CSV file it finds.
    exporter->setFilePerJournal(false);
    const ExportRun run = exportFolder(exporter);
    ASSERT_TRUE(run.finished);
    ASSERT_TRUE(run.success);
    const QString folder = run.folder.toLocalFile();
    const QStringList csvFiles = QDir(folder).entryList({ QStringLiteral("*.csv") }, QDir::Files);
    ASSERT_EQ(csvFiles.size(), 1) << filesBelow(folder).join(' ').toStdString();
    const QByteArray csv = readFile(QDir(folder).filePath(csvFiles.first()));
    EXPECT_EQ(csv.count(kHeaderLine), 1);
    const QList<QStringList> rows = dataRowsOf(csv);
    QStringList uuids;
    for (const QStringList& row : rows)
        uuids.append(row[QMCSVEntry::uuid]);
    // Sorting makes the check independent of the order in which journals are written; the expected
    // UUIDs are already listed in ascending order.
    uuids.sort();
    EXPECT_EQ(uuids, (QStringList { kPersonalFirstUUID, kPersonalSecondUUID, kWorkUUID, kTrashUUID }));
}

// The attachments of entries on both sides of the exporter's read batches
// (300 entries each) land in their own rows and files.
TEST_F(CSVExport, each_row_lists_its_own_entrys_media_across_the_read_batches)
{
    QMJournal* diary = journal(QStringLiteral("Diary"));
    constexpr int kEntries = 305;
    // Maps an entry's index to its number of recordings. With batches of 300, index 299 is the
    // last of the first batch and 300 the first of the second; 0 and 304 are the outer ends, and
    // 150 lies mid-batch.
    const QMap<int, int> mediaAt { { 0, 1 }, { 150, 1 }, { 299, 2 }, { 300, 1 }, { 304, 3 } };
    QMap<int, QStringList> expected;
    const QDateTime start = utc("2020-01-01T08:00:00");
    for (int index = 0; index < kEntries; ++index) {
        QMEntry* made = entry(diary, QUuid::createUuid().toString(QUuid::Id128).toUpper(), "2020-01-01T08:00:00",
            QStringLiteral("Day %1").arg(index));
        // Replaces the common date given above with one hour per index, so that sorting by date
        // gives the index order the row checks need. Entry 304 falls on 14 January at 00:00 UTC.
        made->setCreationDate(start.addSecs(qint64(index) * 3600));
        for (int m = 0; m < mediaAt.value(index); ++m) {
            QMAudio* audio = QMAudio::insertInManagedObjectContext(&context());
            audio->setIdentifier(QUuid::createUuid().toString(QUuid::Id128).toUpper());
            audio->setType(QStringLiteral("m4a"));
            audio->setEntry(made);
            // The text differs for each recording, so each has its own digest and a file or row
            // entry can be traced to one owner.
            const QByteArray bytes = QStringLiteral("audio %1 of entry %2").arg(m).arg(index).toUtf8();
            ASSERT_TRUE(audio->importDataBytes(bytes).ok());
            expected[index].append(md5(bytes));
        }
        // The subscript also creates an empty list for an entry without media, which stands for an
        // empty field later.
        expected[index].sort();
    }
    QMTestStore::save(context());

    const auto [folder, rows] = exportJournalFile(QStringLiteral("Diary.csv"));
    ASSERT_EQ(rows.size(), kEntries);
    // Media files are named by their digest.
    const QString files = filesBelow(folder).join(u' ');
    for (int index = 0; index < kEntries; ++index) {
        SCOPED_TRACE(index);
        ASSERT_EQ(rows[index][QMCSVEntry::text], QStringLiteral("Day %1").arg(index));
        const QString listed = rows[index][QMCSVEntry::mediaMD5s];
        // Splitting an empty string gives a list with one empty string, which would not equal the
        // empty list expected for an entry without media.
        QStringList digests = listed.isEmpty() ? QStringList() : listed.split(QMCSVEntry::mediaSeparator());
        digests.sort();
        EXPECT_EQ(digests, expected.value(index));
        // The slash before and the dot after make the digest match a complete file name whatever
        // the folder or extension.
        for (const QString& digest : expected.value(index))
            EXPECT_TRUE(files.contains(QLatin1Char('/') + digest + QLatin1Char('.'))) << digest.toStdString();
    }
}

} // namespace
