// What an entry's row keeps on disk: the zone as its identifier and long
// texts packed, and rows written before (the zone as a keyed archive, the
// texts as plain TEXT) read back, match predicates and export alike.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/Transformers/QMArchiveTransformers.h"
#include "core/sync/WebRecords/Entries/QMWebEntry.h"

#include "platform/objectstore/predicate/Expression.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDir>
#include <QTimeZone>

using platform::Expression;
using platform::FetchRequest;
using platform::Predicate;

namespace {

// The sentences differ only in their number, so the text is very repetitive and packs well. With
// 40 sentences it is 2910 characters: ten of 72 and thirty of 73. All of it is ASCII, so the UTF-8
// size is the same.
QString proseOf(int sentences)
{
    QString text;
    for (int i = 0; i < sentences; ++i)
        text += QStringLiteral("We walked along the harbour at %1 and the gulls followed the boats home. ").arg(i);
    return text;
}

// One value as SQLite holds it: the storage class named by typeof and the bytes with no
// transformer applied.
struct Column {
    QString type;
    QByteArray bytes;
};

// Raw SQLite access to the store file, as another program would see it.
class RawStore {
public:
    // Without SQLITE_OPEN_CREATE a wrong path fails to open instead of leaving a new empty
    // database. EXPECT is used because gtest's ASSERT macros need a function returning void and
    // cannot be used in a constructor.
    explicit RawStore(const QString& path)
    {
        EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    }
    ~RawStore() { sqlite3_close(m_db); }

    // Reads one column of one entry's row. A missing row is recorded as a failure and gives an
    // empty Column, so the caller's comparisons carry on.
    Column column(const char* name, const QString& uuid)
    {
        // A column name cannot be bound as a parameter, so it is joined into the SQL and callers
        // pass literals. The uuid is bound.
        const QByteArray sql = QByteArray("SELECT typeof(") + name + "), " + name + " FROM ZENTRY WHERE ZUUID = ?1";
        sqlite3_stmt* statement = nullptr;
        Column column;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.constData(), -1, &statement, nullptr), SQLITE_OK);
        const QByteArray key = uuid.toUtf8();
        sqlite3_bind_text(statement, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            column.type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            // The blob accessor hands back a TEXT value's bytes as well, so one path serves both
            // storage classes. The bytes must be copied before sqlite3_finalize, which ends the
            // life of SQLite's pointer.
            column.bytes = QByteArray(
                static_cast<const char*>(sqlite3_column_blob(statement, 1)), sqlite3_column_bytes(statement, 1));
        } else {
            ADD_FAILURE() << "no row for " << uuid.toStdString();
        }
        sqlite3_finalize(statement);
        return column;
    }

    // Writes the row's zone and text as the store wrote them before: the
    // zone's keyed archive and the text as TEXT.
    void writeTheOldWay(const QString& uuid, const QByteArray& zoneArchive, const QString& text)
    {
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(m_db, "UPDATE ZENTRY SET ZTIMEZONE = ?1, ZMARKDOWNTEXT = ?2 WHERE ZUUID = ?3", -1,
                      &statement, nullptr),
            SQLITE_OK);
        const QByteArray utf8 = text.toUtf8();
        const QByteArray key = uuid.toUtf8();
        // The bind call decides the storage class: the archive goes in as a blob and the text as
        // TEXT, which is what marks the row as an old one.
        sqlite3_bind_blob(statement, 1, zoneArchive.constData(), int(zoneArchive.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 3, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        // An UPDATE that matches no row also ends with SQLITE_DONE, so only the change count shows
        // that the uuid was found.
        EXPECT_EQ(sqlite3_changes(m_db), 1);
        sqlite3_finalize(statement);
    }

private:
    sqlite3* m_db = nullptr;
};

// Saves before returning, so the row is on disk once the store is closed. The uuid comes with the
// inserted entry and is the key for the later ZUUID lookups.
QString newEntry(QMTestStore& store, const QString& text, const QTimeZone& zone)
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    entry->setMarkdownText(text);
    entry->setTimeZone(zone);
    QMTestStore::save(store.mainContext());
    return entry->uuid();
}

// Gives null for a failed fetch, for no match and for duplicates, so callers assert on the result
// before using it.
QMEntry* entryWithUUID(QMManagedObjectContext& context, const QString& uuid)
{
    FetchRequest request;
    request.entityName = QMEntry::entityName();
    request.predicate = Expression::keyPath(QMEntryAttributes::uuid()).equalTo(uuid);
    QMResult<platform::FetchRequestResult> found = context.executeFetchRequest(request);
    if (!found || found->objects.size() != 1)
        return nullptr;
    return dynamic_cast<QMEntry*>(found->objects.first());
}

qint64 countMatching(QMManagedObjectContext& context, const Predicate& predicate)
{
    FetchRequest request;
    request.entityName = QMEntry::entityName();
    request.predicate = predicate;
    // A failed count becomes -1, which cannot equal an expected count and so shows up as a
    // mismatch.
    return context.countForFetchRequest(request).valueOr(-1);
}

// Gtest builds a new fixture object for each test, while the stores opened within one test share
// this path and so see the same file.
class QMEntryStoredFormsTest : public ::testing::Test {
protected:
    QString storePath = QDir(testsupport::makeScratchDirectory(QStringLiteral("entry-stored-forms")))
                            .filePath(QStringLiteral("Quillmark.sqlite"));
};

} // namespace

TEST_F(QMEntryStoredFormsTest, the_row_keeps_the_zone_by_identifier_and_long_text_packed)
{
    const QString longText = proseOf(40);
    const QString shortText = QStringLiteral("Rain all day.");
    const QTimeZone tokyo("Asia/Tokyo");
    QString longUUID;
    QString shortUUID;
    {
        // The block closes the store before the raw connection opens the same file.
        QMTestStore store(storePath);
        longUUID = newEntry(store, longText, tokyo);
        shortUUID = newEntry(store, shortText, QTimeZone("America/Port-au-Prince"));
    }

    RawStore raw(storePath);
    const Column zone = raw.column("ZTIMEZONE", longUUID);
    EXPECT_EQ(zone.type, QStringLiteral("blob"));
    EXPECT_EQ(zone.bytes, QByteArrayLiteral("Asia/Tokyo"));
    EXPECT_EQ(raw.column("ZTIMEZONE", shortUUID).bytes, QByteArrayLiteral("America/Port-au-Prince"));
    const Column packed = raw.column("ZMARKDOWNTEXT", longUUID);
    EXPECT_EQ(packed.type, QStringLiteral("blob"));
    // The text is 2910 bytes, so the packed form must stay under 727. A blob that merely held the
    // plain text would fail.
    EXPECT_LT(packed.bytes.size(), longText.toUtf8().size() / 4);
    const Column plain = raw.column("ZMARKDOWNTEXT", shortUUID);
    // A short text stays TEXT, so the storage class of this column varies from row to row and
    // readers must accept both.
    EXPECT_EQ(plain.type, QStringLiteral("text"));
    EXPECT_EQ(plain.bytes, shortText.toUtf8());

    // A fresh coordinator reads the row from the file, not from a cache.
    QMTestStore reopened(storePath);
    QMEntry* entry = entryWithUUID(reopened.mainContext(), longUUID);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->markdownText(), longText);
    EXPECT_EQ(entry->timeZone(), tokyo);
    // The export and the web entry are built from the reloaded object, so both must carry the
    // unpacked text and the zone's identifier, whatever the row holds.
    const QVariantMap json = entry->dictionaryForJSONExport();
    EXPECT_EQ(json.value(QStringLiteral("timeZone")).toString(), QStringLiteral("Asia/Tokyo"));
    EXPECT_EQ(json.value(QStringLiteral("text")).toString(), longText);
    const std::optional<QMWebEntry> pushed = QMWebEntry::fromEntry(entry);
    ASSERT_TRUE(pushed.has_value());
    EXPECT_EQ(pushed->timeZone.value, QStringLiteral("Asia/Tokyo"));
    EXPECT_EQ(pushed->body.value, longText);
}

TEST_F(QMEntryStoredFormsTest, rows_written_the_old_way_read_match_and_change_like_new_ones)
{
    const QString oldText = proseOf(30) + QStringLiteral("Written before.");
    const QString newText = proseOf(30) + QStringLiteral("Written now.");
    const QTimeZone paris("Europe/Paris");
    const QByteArray parisArchive
        = QMTimeZoneValueTransformer().transformedObject(QVariant::fromValue(paris)).toByteArray();
    // Guards the setup: if the transformer gave an identifier here, the row written below would
    // not be an old one and the test would prove nothing.
    ASSERT_TRUE(parisArchive.startsWith("bplist"));
    QString oldUUID;
    QString newUUID;
    {
        QMTestStore store(storePath);
        // The placeholder text and the Tokyo zone differ from what is written over them, so
        // reading Paris and the old text later shows that the values came from the rewritten row.
        oldUUID = newEntry(store, QStringLiteral("placeholder"), QTimeZone("Asia/Tokyo"));
        newUUID = newEntry(store, newText, paris);
    }
    // The temporary closes its connection at the end of the statement, before the next store opens
    // the file.
    RawStore(storePath).writeTheOldWay(oldUUID, parisArchive, oldText);
    ASSERT_EQ(RawStore(storePath).column("ZMARKDOWNTEXT", oldUUID).type, QStringLiteral("text"));

    {
        QMTestStore store(storePath);
        QMManagedObjectContext& context = store.mainContext();
        QMEntry* old = entryWithUUID(context, oldUUID);
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(old->timeZone(), paris);
        EXPECT_EQ(old->markdownText(), oldText);
        EXPECT_EQ(old->dictionaryForJSONExport().value(QStringLiteral("timeZone")).toString(),
            QStringLiteral("Europe/Paris"));
        const std::optional<QMWebEntry> pushed = QMWebEntry::fromEntry(old);
        ASSERT_TRUE(pushed.has_value());
        EXPECT_EQ(pushed->timeZone.value, QStringLiteral("Europe/Paris"));
        EXPECT_EQ(pushed->body.value, oldText);

        // Predicates see the text of both forms (the importer's duplicate
        // check compares whole texts).
        const Expression text = Expression::keyPath(QMEntryAttributes::markdownText());
        // The file holds two entries, one in each form, so a count of 1 picks out one form and 2
        // needs both. The old text is 2195 characters and the new one 2192, so the length case
        // matches only the old row. GULLS is in capitals to need the case-insensitive option.
        const struct {
            const char* name;
            Predicate predicate;
            qint64 count;
        } cases[] = {
            { "equal to the old text", text.equalTo(oldText), 1 },
            { "equal to the new text", text.equalTo(newText), 1 },
            { "contains a word of both",
                text.contains(QStringLiteral("GULLS"), platform::ComparisonOption::CaseInsensitive), 2 },
            { "ends with the new sentence", text.endsWith(QStringLiteral("now.")), 1 },
            { "text length", Expression::keyPath(QStringLiteral("markdownText.length")).equalTo(qint64(oldText.size())),
                1 },
        };
        for (const auto& c : cases)
            EXPECT_EQ(countMatching(context, c.predicate), c.count) << c.name;

        // An edit pulled from the server saves the old row in the new forms.
        QMWebEntry pulled = *pushed;
        pulled.body.value = oldText + QStringLiteral(" Edited.");
        // Berlin is neither the placeholder's zone nor the archived one, so finding it in the row
        // proves that this save rewrote the column.
        pulled.setZone(QTimeZone("Europe/Berlin"));
        pulled.updateEntry(*old);
        QMTestStore::save(context);
    }
    RawStore raw(storePath);
    // The same column held TEXT before the edit, so the blob shows that saving a changed old row
    // moves it to the packed form.
    EXPECT_EQ(raw.column("ZMARKDOWNTEXT", oldUUID).type, QStringLiteral("blob"));
    EXPECT_EQ(raw.column("ZTIMEZONE", oldUUID).bytes, QByteArrayLiteral("Europe/Berlin"));
    // Reads the edited row back through a new store, to show that the rewritten forms still give
    // the full text and zone.
    QMTestStore reopened(storePath);
    QMEntry* edited = entryWithUUID(reopened.mainContext(), oldUUID);
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->markdownText(), oldText + QStringLiteral(" Edited."));
    EXPECT_EQ(edited->timeZone(), QTimeZone("Europe/Berlin"));
}

// Covers the zone's two forms side by side: the identifier the store writes and the keyed archive
// it must still read.
TEST(QMTimeZoneStoredForm, the_store_reads_identifiers_and_archives_and_refuses_the_rest)
{
    QMRegisterValueTransformers();
    const QMTimeZoneValueTransformer zones;
    const QTimeZone paris("Europe/Paris");
    // Through the base interface the zone becomes its identifier, while transformedObject on the
    // same object gives the keyed archive. The tests need both calls, so the two must not be
    // merged.
    const platform::ValueTransformer& store = zones;
    ASSERT_EQ(store.transformedValue(QVariant::fromValue(paris)).valueOr({}), QByteArrayLiteral("Europe/Paris"));
    // The last four rows must come back as an invalid variant, not as some default zone. The
    // damaged archive begins like a real one, so the prefix alone must not be enough to accept it.
    const struct {
        const char* name;
        QByteArray stored;
        QVariant value;
    } cases[] = {
        { "identifier", QByteArrayLiteral("Europe/Paris"), QVariant::fromValue(paris) },
        { "keyed archive", zones.transformedObject(QVariant::fromValue(paris)).toByteArray(),
            QVariant::fromValue(paris) },
        { "unknown zone", QByteArrayLiteral("Mars/Olympus"), QVariant() },
        { "path", QByteArrayLiteral("../../../../dev/zero"), QVariant() },
        { "damaged archive", QByteArrayLiteral("bplist00garbage"), QVariant() },
        { "nothing", QByteArray(), QVariant() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(store.reverseTransformedValue(c.stored).valueOr(QVariant()), c.value) << c.name;
    // The value form stays the keyed archive.
    EXPECT_TRUE(zones.transformedObject(QVariant::fromValue(paris)).toByteArray().startsWith("bplist"));
}
