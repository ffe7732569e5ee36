// The plain-text export: labelled headers, bodies without media references
// or common escapes, entries a blank line apart, media in their folders.

#include "core/services/Export/tests/QMExportTestSupport.h"

#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/services/Export/QMPlainTextExporter.h"
#include "core/entities/Attachments/QMEditorRichTextExporter.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Places/QMLocationFormatter.h"
#include "core/services/Import/QMWeatherFormatter.h"

#include <QLocale>

using namespace qm_export_test;

namespace {

// Checks the plain-text export at three levels: folders written by QMPlainTextExporter, its static
// helpers for headers, joined entries and media removal, and the mapper that turns attachments
// into file links. The folder tests change fixture entries, save, export by object ID and read
// Journal.txt back. Expected dates are English text, so the class sets the default locale for each
// test and restores the earlier one afterwards. buildFixture() has to run before a test looks up
// entries or uses the photo and audio.
class PlainTextExport : public ExportStoreTest {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    void TearDown() override { QLocale::setDefault(previousLocale); }
    // Its default constructor takes the locale in force when the fixture object is made, which is
    // before SetUp() changes it.
    QLocale previousLocale;
};

TEST_F(PlainTextExport, a_file_holds_every_entry_with_its_header_and_the_media_travel_beside_it)
{
    buildFixture();
    QMEntry* second = QMEntryQueries::entryForUUID(kPersonalSecondUUID, context());
    ASSERT_NE(second, nullptr);
    // The stored text has one backslash before each mark. The export drops it before the
    // exclamation mark, full stop, hyphen, parentheses and brackets, but keeps it before the
    // asterisks, as the last check shows.
    second->setMarkdownText(QStringLiteral("Wow\\! One\\. Two\\- \\(three\\) \\[four\\] \\*kept\\*"));
    QMTestStore::save(context());

    auto exporter = std::make_shared<QMPlainTextExporter>(allEntryIDs());
    const ExportRun run = exportFolder(exporter);
    ASSERT_TRUE(run.finished);
    ASSERT_TRUE(run.success);
    const QString folder = run.folder.toLocalFile();
    EXPECT_EQ(filesBelow(folder),
        QStringList(
            { QStringLiteral("Journal.txt"), QStringLiteral("audios/") + md5(kAudioBytes) + QStringLiteral(".m4a"),
                QStringLiteral("photos/") + md5(kPhotoBytes) + QStringLiteral(".jpeg") }));
    const QString text = QString::fromUtf8(readFile(QDir(folder).filePath(QStringLiteral("Journal.txt"))));
    // Four entries, the first right at the start, each later one after a blank line.
    EXPECT_TRUE(text.startsWith(QStringLiteral("\tDate:\t"))) << text.toStdString();
    // Four headers but only three with a blank line in front, because the first one opens the
    // file.
    EXPECT_EQ(text.count(QStringLiteral("\tDate:\t")), 4);
    EXPECT_EQ(text.count(QStringLiteral("\n\n\tDate:\t")), 3);
    EXPECT_FALSE(text.endsWith(u'\n'));
    // The dinner has weather and a place; its body follows the blank line after them.
    EXPECT_TRUE(text.contains(QStringLiteral("\n\tWeather:\t"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n\tLocation:\t"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n\nDinner in Lyon")));
    // The media references the export embedded are gone from the text.
    EXPECT_FALSE(text.contains(QStringLiteral("quillmark://"))) << text.toStdString();
    // Looks for the opening of any Markdown image, whatever scheme its address has.
    EXPECT_FALSE(text.contains(QStringLiteral("![")));
    EXPECT_TRUE(text.contains(QStringLiteral("Wow! One. Two- (three) [four] \\*kept\\*"))) << text.toStdString();
}

TEST_F(PlainTextExport, headers_have_one_line_per_known_piece_or_only_the_date_when_simple)
{
    buildFixture();
    QMEntry* plain = QMEntryQueries::entryForUUID(kWorkUUID, context());
    ASSERT_NE(plain, nullptr);
    // The header prints the date in the entry's own time zone, so the zone is fixed before the
    // text is compared.
    plain->setTimeZone(QTimeZone::utc());
    const QString header = QMPlainTextExporter::metadataHeader(plain, false);
    EXPECT_TRUE(header.startsWith(QStringLiteral("\tDate:\tMarch 6, 2021"))) << header.toStdString();
    EXPECT_TRUE(header.endsWith(QStringLiteral("\n\n")));
    // Both line breaks belong to the ending checked above, so the header is a single date line:
    // this entry has neither weather nor a place.
    EXPECT_EQ(header.count(u'\n'), 2) << header.toStdString();
    const QString simple = QMPlainTextExporter::metadataHeader(plain, true);
    // The simple form has no label, and the tabs around the label go with it.
    EXPECT_FALSE(simple.contains(u'\t'));
    EXPECT_TRUE(simple.contains(QStringLiteral("2021"))) << simple.toStdString();
    EXPECT_TRUE(simple.endsWith(QStringLiteral("\n\n")));
    // A missing entry gives empty text, not a header without values.
    EXPECT_EQ(QMPlainTextExporter::metadataHeader(nullptr, false), QString());

    QMEntry* dinner = QMEntryQueries::entryForUUID(kPersonalFirstUUID, context());
    // Works straight from entry objects, without an exporter or a file. The second header must
    // again follow a blank line.
    const QString joined = QMPlainTextExporter::textOfEntries({ dinner, plain });
    EXPECT_TRUE(joined.startsWith(QStringLiteral("\tDate:\t")));
    EXPECT_TRUE(joined.contains(QStringLiteral("Dinner in Lyon")));
    EXPECT_TRUE(joined.contains(QStringLiteral("\n\n\tDate:\tMarch 6, 2021"))) << joined.toStdString();
}

TEST_F(PlainTextExport, a_journal_with_attachments_exports_to_exactly_the_expected_text)
{
    buildFixture();
    QMEntry* dinner = QMEntryQueries::entryForUUID(kPersonalFirstUUID, context());
    QMEntry* second = QMEntryQueries::entryForUUID(kPersonalSecondUUID, context());
    ASSERT_TRUE(dinner && second);
    // The photo is referenced in the text, the audio only attached: the export
    // embeds it and then takes both references out again.
    dinner->setRichTextJSON(QString());
    // Only the reference itself is taken out, so the space before "was" survives and opens the
    // second line of the expected body.
    dinner->setMarkdownText(
        QStringLiteral("Dinner in Lyon\n![](quillmark-moment://") + kPhotoIdentifier + QStringLiteral(") was good\\."));
    // The expected hours are UTC. In Europe/Paris, one hour ahead in March, the dinner would read
    // 6:06:07 and not 5:06:07.
    dinner->setTimeZone(QTimeZone::utc());
    second->setTimeZone(QTimeZone::utc());
    QMTestStore::save(context());

    // Only these two IDs are exported, so the other fixture entries must not appear in the file.
    auto exporter = std::make_shared<QMPlainTextExporter>(
        QList<platform::ManagedObjectID> { dinner->objectID(), second->objectID() });
    const ExportRun run = exportFolder(exporter);
    ASSERT_TRUE(run.finished);
    ASSERT_TRUE(run.success);
    const QString folder = run.folder.toLocalFile();
    EXPECT_EQ(filesBelow(folder),
        QStringList(
            { QStringLiteral("Journal.txt"), QStringLiteral("audios/") + md5(kAudioBytes) + QStringLiteral(".m4a"),
                QStringLiteral("photos/") + md5(kPhotoBytes) + QStringLiteral(".jpeg") }));
    // Weather and place come from their formatters, so this text pins the layout and not their
    // wording. Both values go into one arg() call, which fills the two markers in a single pass; a
    // percent sign in the weather text cannot be taken for a marker. A narrow no-break space,
    // U+202F, stands before AM. Between the entries are six line breaks: four left by the audio
    // and two that separate entries.
    const QString expected = QStringLiteral("\tDate:\tMarch 4, 2021 at 5:06:07\u202FAM UTC\n"
                                            "\tWeather:\t%1\n"
                                            "\tLocation:\t%2\n\n"
                                            // The attached audio was embedded after a blank line
                                            // and is gone again, its line breaks left.
                                            "Dinner in Lyon\n was good.\n\n\n\n"
                                            "\n\n"
                                            "\tDate:\tMarch 5, 2021 at 10:00:00\u202FAM UTC\n\n"
                                            "Second day")
                                 .arg(QMWeatherFormatter().stringFromWeather(dinner->weather()),
                                     QMLocationFormatter().stringForObjectValue(dinner->location()));
    const QString written = QString::fromUtf8(readFile(QDir(folder).filePath(QStringLiteral("Journal.txt"))));
    EXPECT_EQ(written, expected) << written.toStdString();
}

TEST_F(PlainTextExport, only_media_references_leave_the_text)
{
    // Photo and audio references differ in form: the photo's identifier follows two slashes, the
    // audio's follows an audio path after a single slash. Both have to be recognised.
    const QString photo = QStringLiteral("![](quillmark-moment://") + kPhotoIdentifier + u')';
    const QString audio = QStringLiteral("![](quillmark-moment:/audio/") + kAudioIdentifier + u')';
    // Text around a reference is not tidied. Removing the one between "a " and " b" leaves two
    // spaces, and two references on adjacent lines leave their line break. Ordinary links stay,
    // and so do images with a web address.
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        { QStringLiteral("no media"), QStringLiteral("no media") },
        { QStringLiteral("a ") + photo + QStringLiteral(" b"), QStringLiteral("a  b") },
        { photo + u'\n' + audio, QStringLiteral("\n") },
        { QStringLiteral("[a link](https://example.com) stays"),
            QStringLiteral("[a link](https://example.com) stays") },
        { QStringLiteral("![outside](https://example.com/p.png)"),
            QStringLiteral("![outside](https://example.com/p.png)") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMPlainTextExporter::removingEmbeddedMedia(c.text), c.expected) << c.text.toStdString();
}

TEST_F(PlainTextExport, rich_text_attachments_become_links_into_the_media_folders)
{
    buildFixture();
    // The storage is empty, since the test calls the mapper directly and exports no rich text.
    QMEditorRichTextExporter exporter(std::make_shared<QMRichTextStorage>());
    exporter.setupEmbeddedContentMapperForPlainText();
    // The mapper gives an optional; a missing link is turned into a marker text so that all cases
    // compare as strings.
    const auto text = [&](QMAttachment* attachment) {
        const std::optional<platform::AttributedString> link = exporter.embeddedContentMapper()({}, attachment);
        return link ? link->string() : QStringLiteral("<none>");
    };
    // The link must name the file the export writes, so it uses the same folder, digest and .jpeg
    // ending as the folder listings above.
    EXPECT_EQ(text(photo), QStringLiteral("![](photos/") + md5(kPhotoBytes) + QStringLiteral(".jpeg)"));
    EXPECT_EQ(text(audio), QStringLiteral("![](audios/") + md5(kAudioBytes) + QStringLiteral(".m4a)"));
    EXPECT_EQ(text(nullptr), QStringLiteral("<none>"));
    // No digest has been set on this photo, so the link falls back to the name Unknown and keeps
    // the ending from the type.
    QMPhoto* undigested = QMPhoto::insertInManagedObjectContext(&context());
    undigested->setType(QStringLiteral("png"));
    EXPECT_EQ(text(undigested), QStringLiteral("![](photos/Unknown.png)"));
}

} // namespace
