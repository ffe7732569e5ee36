// Entries exported as a JSON archive and imported into another store come
// back with their text, rich text, tags, place, weather, media and links,
// under new identifiers.

#include "core/services/Export/tests/QMExportTestSupport.h"
#include "core/services/Import/tests/ImportTestSupport.h"

#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/services/Import/QMImportJSON.h"

#include <QJsonArray>

using namespace qm_export_test;

namespace {

// Fills one store, exports its entries to a zip with QMExportEntriesToZipFile, imports that zip
// into a separate ImportStore and compares what arrives with what was put in. Each test saves the
// exporting store before the export reads it by entry ids, and reads the importer's counters and
// the second store after the import has run. Two small helpers make the values compared: a link to
// an entry, and the text pieces of a rich text document. One test goes through the fields of an
// entry and a link between entries, the other through the length of a text.
QString linkTo(const QString& uuid)
{
    return QStringLiteral("quillmark://view?entryId=") + uuid;
}

QStringList contentTexts(const QString& richTextJSON)
{
    // Keeps the nodes that have a "text" key, in document order, and passes over the rest. Input
    // that is no JSON object gives an empty list, so the caller asserts that the list is not empty
    // before it takes first().
    QStringList texts;
    const QJsonArray contents = QJsonDocument::fromJson(richTextJSON.toUtf8()).object().value("contents").toArray();
    for (const QJsonValue& node : contents) {
        if (node.toObject().contains("text"))
            texts.append(node.toObject().value("text").toString());
    }
    return texts;
}

class QMExportImportRoundTrip : public ExportStoreTest { };

TEST_F(QMExportImportRoundTrip, exported_entries_come_back_under_new_identifiers_in_new_journals)
{
    buildFixture();
    QMEntry* second = QMEntryQueries::entryForUUID(kPersonalSecondUUID, context());
    ASSERT_NE(second, nullptr);
    // The link names the first entry by its identifier in the exporting store. The end of the test
    // looks for it again under the imported identifier.
    second->setMarkdownText(QStringLiteral("Second day, after ") + linkTo(kPersonalFirstUUID));
    QMTestStore::save(context());

    const QString zip = scratchPath(QStringLiteral("round-trip.zip"));
    const QMStatus exported = QMExportEntriesToZipFile(allEntryIDs(), zip);
    ASSERT_TRUE(exported.ok()) << exported.error().description().toStdString();

    // A fresh store that already has a journal of one exported name.
    importtest::ImportStore store(QStringLiteral("round-trip-import"));
    QMJournal* existing = QMJournal::insertInManagedObjectContext(&store.context());
    existing->setName(QStringLiteral("Personal"));
    ASSERT_TRUE(store.context().save().ok());

    // Held here so that its counters can still be read after runImport() returns.
    auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(zip));
    const std::optional<QMError> error = importtest::runImport(importer);
    // The text after << is evaluated only when the assertion fails, so the optional is
    // dereferenced only when it holds an error.
    ASSERT_FALSE(error.has_value()) << error->description().toStdString();
    EXPECT_TRUE(importer->skippedMediaFiles().isEmpty());
    // Two entries in "Personal 2", one in "Work/Notes%" and one in "Exported Trash" make four; the
    // photo and the audio of the dinner entry make the two media files.
    EXPECT_EQ(importer->totalEntryCount(), 4);
    EXPECT_EQ(importer->mediaMovedCount(), 2);
    // Four names for three imported journals: the existing "Personal" stays as it was, empty, and
    // the imported one of that name becomes "Personal 2".
    EXPECT_EQ(store.journalNames(), (QStringList { "Exported Trash", "Personal", "Personal 2", "Work/Notes%" }));
    EXPECT_TRUE(store.entriesOf(QStringLiteral("Personal")).isEmpty());
    EXPECT_EQ(store.entriesOf(QStringLiteral("Work/Notes%")).size(), 1);
    EXPECT_EQ(store.entriesOf(QStringLiteral("Exported Trash")).size(), 1);

    const QList<QMEntry*> personal = store.entriesOf(QStringLiteral("Personal 2"));
    // An ASSERT, because the two indexes below would run past the end of a shorter list.
    ASSERT_EQ(personal.size(), 2);
    QMEntry* dinner = personal[0];
    QMEntry* after = personal[1];
    EXPECT_NE(dinner->uuid(), kPersonalFirstUUID);
    EXPECT_NE(after->uuid(), kPersonalSecondUUID);
    // 128 bits in hex are 32 digits, so this also rules out the 36-character form with hyphens.
    EXPECT_EQ(dinner->uuid().size(), 32);

    EXPECT_TRUE(dinner->markdownText().startsWith(QStringLiteral("Dinner in Lyon")))
        << dinner->markdownText().toStdString();
    ASSERT_FALSE(contentTexts(dinner->richTextJSON()).isEmpty()) << dinner->richTextJSON().toStdString();
    // The first text node carries its own line break, hence the "\n" that the Markdown check above
    // does not need.
    EXPECT_EQ(contentTexts(dinner->richTextJSON()).first(), QStringLiteral("Dinner in Lyon\n"));
    EXPECT_EQ(dinner->creationDate(), utc("2021-03-04T05:06:07"));
    EXPECT_TRUE(dinner->starredValue());
    QStringList tags = dinner->tagNames();
    // Sorted so that the comparison does not depend on the order in which tagNames() gives them.
    tags.sort();
    EXPECT_EQ(tags, (QStringList { "food", "travel" }));
    EXPECT_EQ(dinner->timeZone().id(), QByteArray("Europe/Paris"));

    ASSERT_NE(dinner->location(), nullptr);
    EXPECT_EQ(dinner->location()->placeName(), QStringLiteral("Bouchon"));
    EXPECT_EQ(dinner->location()->localityName(), QStringLiteral("Lyon"));
    EXPECT_EQ(dinner->location()->country(), QStringLiteral("France"));
    EXPECT_DOUBLE_EQ(dinner->location()->latitudeValue(), 45.75);
    EXPECT_DOUBLE_EQ(dinner->location()->longitudeValue(), 4.85);
    ASSERT_NE(dinner->weather(), nullptr);
    EXPECT_EQ(dinner->weather()->conditionsDescription(), QStringLiteral("Clear"));
    // Compared as a float, where the coordinates are doubles; both macros accept a difference of
    // up to 4 units in the last place.
    EXPECT_FLOAT_EQ(dinner->weather()->temperatureCelsiusValue(), 12.5f);
    EXPECT_EQ(dinner->weather()->weatherCode(), QStringLiteral("clear-night"));

    const QList<QMPhoto*> photos = dinner->photos().values();
    ASSERT_EQ(photos.size(), 1);
    EXPECT_EQ(photos.first()->md5(), md5(kPhotoBytes));
    EXPECT_EQ(photos.first()->photoData(), kPhotoBytes);
    const QList<QMAudio*> audios = dinner->audios().values();
    ASSERT_EQ(audios.size(), 1);
    EXPECT_EQ(audios.first()->md5(), md5(kAudioBytes));
    // audioData() gives an optional, so the expected bytes are wrapped too and a missing value
    // fails the comparison.
    EXPECT_EQ(audios.first()->audioData(), std::optional<QByteArray>(kAudioBytes));

    // The link follows its entry to the new identifier.
    EXPECT_TRUE(after->markdownText().contains(linkTo(dinner->uuid()))) << after->markdownText().toStdString();
    // The check above would also pass if the old link stayed beside the new one, so the old
    // identifier has to be gone as well.
    EXPECT_FALSE(after->markdownText().contains(kPersonalFirstUUID));
}

TEST_F(QMExportImportRoundTrip, an_entry_longer_than_the_editor_takes_comes_back_whole)
{
    // Longer than the editor lets one type, as the command line stores it;
    // a character beyond the first plane straddles the editor's limit.
    const QString text = QString(409599, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + QString(600000 - 409601, u'b')
        + QStringLiteral("\nTHE END");
    QMJournal* longJournal = journal(QStringLiteral("Long"));
    entry(longJournal, kPersonalFirstUUID, "2021-05-06T07:08:09Z", text);
    entry(longJournal, kPersonalSecondUUID, "2021-05-07T07:08:09Z", QStringLiteral("short"));
    QMTestStore::save(context());

    const QString zip = scratchPath(QStringLiteral("long.zip"));
    const QMStatus exported = QMExportEntriesToZipFile(allEntryIDs(), zip);
    ASSERT_TRUE(exported.ok()) << exported.error().description().toStdString();

    importtest::ImportStore store(QStringLiteral("round-trip-long"));
    auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(zip));
    const std::optional<QMError> error = importtest::runImport(importer);
    ASSERT_FALSE(error.has_value()) << error->description().toStdString();
    EXPECT_EQ(importer->totalEntryCount(), 2);
    EXPECT_EQ(importer->cutEntryCount(), 0);
    const QList<QMEntry*> entries = store.entriesOf(QStringLiteral("Long"));
    ASSERT_EQ(entries.size(), 2);
    // 409599 + 2 for the surrogate pair + 190399 + 8 for the last line make 600008 UTF-16 units.
    // Comparing sizes as well shows a shortened text as two numbers, not just as two huge strings.
    EXPECT_EQ(entries[0]->markdownText().size(), text.size());
    EXPECT_EQ(entries[0]->markdownText(), text);
    // The short entry shows that reading went on correctly after the long one.
    EXPECT_EQ(entries[1]->markdownText(), QStringLiteral("short"));
}

} // namespace
