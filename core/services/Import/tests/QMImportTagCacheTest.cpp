// The import's tag cache: one tag record per name across a document's
// batched saves and across documents, names matched as tagWithName matches
// them, and no deleted tag handed out.

#include "core/services/Import/tests/ImportTestSupport.h"

#include "core/services/Import/QMImportJSON.h"
#include "core/services/Import/QMImportTagCache.h"
#include "core/entities/Tags/QMTag.h"

#include <QJsonArray>

using namespace importtest;

namespace {

// Tag name -> number of entries, every tag of the store.
std::map<QString, qsizetype> storedTagUse(ImportStore& store)
{
    std::map<QString, qsizetype> use;
    store.context().reset();
    for (QMTag* tag : QMTag::tagsSortedByNameInContext(store.context())) {
        // The count is checked before the assignment below, which would create the key and
        // overwrite the first tag's number, hiding a second tag of the same name.
        EXPECT_EQ(use.count(tag->name()), 0u) << "two tags named " << tag->name().toStdString();
        use[tag->name()] = tag->entries().size();
    }
    return use;
}

QJsonObject taggedEntry(int index, const QJsonArray& tags)
{
    // The minute is the index modulo 60, so entries 0 and 60 share a creation date and only their
    // text tells them apart.
    return QJsonObject { { "creationDate", QStringLiteral("2021-03-04T05:%1:00Z").arg(index % 60, 2, 10, QChar('0')) },
        { "text", QStringLiteral("Entry %1").arg(index) }, { "tags", tags } };
}

TEST(ImportTagCache, a_name_gives_one_tag_across_saves_and_documents_with_case_kept_apart)
{
    ImportStore store(QStringLiteral("import-tag-cache"));
    // Saved before the import, so the run must find this stored tag; making its own would leave
    // two tags named "walks" and fail in storedTagUse.
    QMTag::createTagWithName(QStringLiteral("walks"), store.context());
    ASSERT_TRUE(store.context().save().ok());

    // 250 entries: the cache outlives the saves after entries 100 and 200.
    QList<QJsonObject> first;
    // The 125 odd entries carry "sea" and "walks", the 125 even ones "sea" and "Sea", some with
    // blanks or a line break around the name.
    for (int i = 0; i < 250; ++i) {
        first.append(taggedEntry(i, i % 2 ? QJsonArray { "sea", " walks\n" } : QJsonArray { "  sea", "Sea" }));
    }
    const QList<QJsonObject> second { taggedEntry(0, QJsonArray { "sea", QJsonObject { { "name", "Sea " } } }),
        taggedEntry(1, QJsonArray { "walks", "new" }) };
    const QString archive = store.path(QStringLiteral("tags.zip"));
    writeImportArchive(archive, { { "One.json", exportDocument(first) }, { "Two.json", exportDocument(second) } });

    auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(archive));
    importer->setEntriesPerSave(100);
    const std::optional<QMError> error = runImport(importer);
    ASSERT_FALSE(error.has_value()) << error->description().toStdString();
    EXPECT_EQ(importer->totalEntryCount(), 252);

    // From the first document come 250 "sea", 125 "walks" and 125 "Sea"; the second adds one to
    // each, and a single "new". The whole map is compared, so a stray untrimmed name would fail
    // too.
    const std::map<QString, qsizetype> expected { { "Sea", 126 }, { "new", 1 }, { "sea", 251 }, { "walks", 126 } };
    EXPECT_EQ(storedTagUse(store), expected);
}

TEST(ImportTagCache, looks_names_up_trimmed_and_exactly_and_never_hands_out_a_deleted_tag)
{
    ImportStore store(QStringLiteral("import-tag-cache-unit"));
    QMManagedObjectContext& context = store.context();
    QMImportTagCache cache;

    QMTag* sea = cache.tagWithName(QStringLiteral(" sea\n"), context);
    ASSERT_NE(sea, nullptr);
    EXPECT_EQ(sea->name(), QStringLiteral("sea"));
    EXPECT_EQ(cache.tagWithName(QStringLiteral("sea"), context), sea);
    QMTag* upper = cache.tagWithName(QStringLiteral("SEA"), context);
    EXPECT_NE(upper, sea);
    EXPECT_EQ(cache.size(), 2);

    // Five elements give two tags, in the order they first appear: text and objects with a name
    // both count, while the blank name, the number and the repeated "sea" add nothing.
    const std::optional<QList<QMTag*>> listed = cache.tagsOfJSONValue(
        QVariantList { QStringLiteral("sea "), QVariantMap { { QStringLiteral("name"), QStringLiteral("SEA") } },
            QStringLiteral("  "), 5, QStringLiteral("sea") },
        context);
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(*listed, (QList<QMTag*> { sea, upper }));
    // A bare string is not a list, which is answered with no value rather than an empty list.
    EXPECT_FALSE(cache.tagsOfJSONValue(QStringLiteral("sea"), context).has_value());

    // Deleted before any save (it leaves the context) and after one.
    context.deleteObject(sea);
    // The cache has already answered this name with the tag just deleted, so it has to notice the
    // deletion and make a new one.
    QMTag* again = cache.tagWithName(QStringLiteral("sea"), context);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, sea);
    // Once saved, the tag takes the other path on deletion: the object can still be asked, and
    // says it is deleted.
    ASSERT_TRUE(context.save().ok());
    context.deleteObject(again);
    ASSERT_TRUE(again->isDeleted());
    QMTag* third = cache.tagWithName(QStringLiteral("sea"), context);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, again);
    EXPECT_FALSE(third->isDeleted());
}

} // namespace
