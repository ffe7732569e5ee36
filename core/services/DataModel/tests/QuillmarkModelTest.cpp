// The system's object model file: it loads, it says what the entity code
// relies on (names, order, types, inverses, delete rules), and a store opened
// on it keeps an entry with its journal, tags and media.

#include "core/foundation/Support/QMCoreBundle.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include "platform/foundation/Process/Bundle.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/model/ModelFile.h"
#include "platform/objectstore/predicate/Expression.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QUuid>

#include <memory>
#include <optional>

using namespace platform;

namespace {

// The copy the build installs into the core bundle: the model that ships.
QString modelFilePath()
{
    // The three arguments are resource name, extension and subdirectory, so this finds
    // current.json inside the model directory. Reading the file directly skips the choice of a
    // current version that a versioned directory involves.
    return QMCoreBundle::bundle().pathForResource(
        QStringLiteral("current"), QStringLiteral("json"), QStringLiteral("Quillmark.qmmodeld"));
}

// Loads the model once and shares it between all tests. A failed load is remembered too, and later
// calls throw instead of trying again.
const ManagedObjectModel& quillmarkModel()
{
    static const std::optional<ManagedObjectModel> model = []() -> std::optional<ManagedObjectModel> {
        QMResult<ManagedObjectModel> loaded = modelFromFile(modelFilePath());
        if (!loaded.ok()) {
            ADD_FAILURE() << "model file " << modelFilePath().toStdString() << ": "
                          << loaded.error().description().toStdString();
            // An empty result is cached where throwing from here would not be: a static whose
            // initializer throws is initialized again at the next call, which would repeat the
            // load and its failure report for each test.
            return std::nullopt;
        }
        return *loaded;
    }();
    // An exception fails the test that asked and lets the run continue, and the function can keep
    // returning a reference.
    if (!model)
        throw std::runtime_error("the model file does not load");
    return *model;
}

// Throws on an unknown name, so callers get a reference and a readable message instead of having
// to test a pointer. The reference points into the shared static model and stays valid for the
// whole run. Tests that expect absence call entityNamed's counterparts on the entity directly and
// compare with nullptr.
const EntityDescription& entity(const QString& name)
{
    const EntityDescription* e = quillmarkModel().entityNamed(name);
    if (!e)
        throw std::runtime_error("no entity " + name.toStdString());
    return *e;
}

// An unknown entity throws in the inner call and an unknown relationship here, so the message
// tells which of the two names is wrong.
const RelationshipDescription& relationship(const QString& entityName, const QString& name)
{
    const RelationshipDescription* r = entity(entityName).relationshipNamed(name);
    if (!r)
        throw std::runtime_error("no relationship " + entityName.toStdString() + "." + name.toStdString());
    return *r;
}

// The lookup goes through attributeNamed, which also finds attributes inherited from a parent
// entity; use ownAttributes where that difference matters.
const AttributeDescription& attribute(const QString& entityName, const QString& name)
{
    const AttributeDescription* a = entity(entityName).attributeNamed(name);
    if (!a)
        throw std::runtime_error("no attribute " + entityName.toStdString() + "." + name.toStdString());
    return *a;
}

} // namespace

// Parses the file again instead of using the shared model, so a load error appears here as an
// ordinary assertion with its description.
TEST(QuillmarkModel, model_file_loads_and_validates)
{
    QMResult<ManagedObjectModel> loaded = modelFromFile(modelFilePath());
    ASSERT_TRUE(loaded.ok()) << loaded.error().description().toStdString();
    EXPECT_EQ(loaded->name(), QStringLiteral("Quillmark"));
    EXPECT_EQ(loaded->versionIdentifier(), QStringLiteral("current"));
    // The hash is only required to exist. A literal here would have to be edited with each storage
    // change.
    EXPECT_FALSE(loaded->versionHash().isEmpty());
}

// Position is part of the contract: the table is compared index by index with the entity's own
// attributes, not looked up by name.
TEST(QuillmarkModel, entry_attributes_follow_the_name_class_order_with_their_store_types)
{
    const QList<QPair<QString, AttributeType>> expected = {
        { "changeID", AttributeType::String },
        { "checklistCompletedItems", AttributeType::Integer64 },
        { "checklistTotalItems", AttributeType::Integer64 },
        { "commentsDisabled", AttributeType::Boolean },
        { "commentsNotificationsDisabled", AttributeType::Boolean },
        { "creationDate", AttributeType::Date },
        { "creationDevice", AttributeType::String },
        { "creationDeviceModel", AttributeType::String },
        { "creationDeviceType", AttributeType::String },
        { "creationOSName", AttributeType::String },
        { "creationOSVersion", AttributeType::String },
        { "creator", AttributeType::Transformable },
        { "duration", AttributeType::Integer64 },
        { "editingTime", AttributeType::Double },
        { "entryType", AttributeType::String },
        { "featureFlagsString", AttributeType::String },
        { "gregorianDay", AttributeType::Integer64 },
        { "gregorianMonth", AttributeType::Integer64 },
        { "gregorianSectionKey", AttributeType::String },
        { "gregorianYear", AttributeType::Integer64 },
        { "isAllDay", AttributeType::Boolean },
        { "isDraft", AttributeType::Boolean },
        { "isPinned", AttributeType::Boolean },
        { "lastEditingDeviceID", AttributeType::String },
        { "lastEditingDeviceName", AttributeType::String },
        { "markdownText", AttributeType::String },
        { "modifiedDate", AttributeType::Date },
        { "normalizedGMTDate", AttributeType::Date },
        { "promptID", AttributeType::String },
        { "publishURL", AttributeType::URI },
        { "richTextJSON", AttributeType::String },
        { "skipCreatingTombstone", AttributeType::Boolean },
        { "sourceString", AttributeType::String },
        { "starred", AttributeType::Boolean },
        { "timeZone", AttributeType::Transformable },
        { "unreadMarkerID", AttributeType::String },
        { "uuid", AttributeType::String },
    };
    const EntityDescription& entry = entity("Entry");
    EXPECT_EQ(entry.managedObjectClassName(), QStringLiteral("QMEntry"));
    // Equal to the 37 rows above, and an ASSERT because the loop indexes the entity's list by the
    // table's length. A new attribute needs both a row at its position and a higher number here.
    ASSERT_EQ(entry.ownAttributes().size(), 37u);
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const AttributeDescription& a = entry.ownAttributes()[size_t(i)];
        // One attribute inserted at position 5 shifts all later ones, so a long run of failures
        // usually has its cause at the lowest position printed.
        EXPECT_EQ(a.name(), expected[i].first) << "position " << i;
        EXPECT_EQ(a.attributeType(), expected[i].second) << a.name().toStdString();
        // Each of these attributes is saved; a value that is only computed would be transient and
        // doesn't belong in this table.
        EXPECT_FALSE(a.isTransient()) << a.name().toStdString();
    }
}

// Checks the entry's side of each relationship by position, with the target, the inverse and
// whether it holds one object or many.
TEST(QuillmarkModel, entry_relationships_follow_the_name_class_order_with_targets_and_inverses)
{
    struct Row {
        const char* name;
        const char* destination;
        const char* inverse;
        bool toMany;
    };
    // The order isn't alphabetical: reactions stands before comments. Two rows lead to Journal and
    // are told apart by their inverses, since journal leads back through entries and
    // restorationJournal through deletedEntries. Swapping those inverses would mix an entry's
    // current journal with the other link.
    const Row expected[] = {
        { "attachments", "Attachment", "entry", true },
        { "book", "Book", "excludedEntries", false },
        { "journal", "Journal", "entries", false },
        { "location", "Location", "entries", false },
        { "music", "Music", "entry", false },
        { "reactions", "EntryReaction", "entry", true },
        { "comments", "EntryComment", "entry", true },
        { "relatedEntryReferences", "EntryReference", "referencingEntry", true },
        { "remoteEntry", "RemoteEntry", "entry", false },
        { "restorationJournal", "Journal", "deletedEntries", false },
        { "tags", "Tag", "entries", true },
        { "template", "Template", "entries", false },
        { "userActivity", "UserActivity", "entry", false },
        { "visit", "Visit", "entries", false },
        { "weather", "Weather", "entry", false },
    };
    const EntityDescription& entry = entity("Entry");
    // The count comes from the table itself, so a new relationship needs only a row. It also stops
    // the test before the loop could index past the entity's list.
    ASSERT_EQ(entry.ownRelationships().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const RelationshipDescription& r = entry.ownRelationships()[i];
        EXPECT_EQ(r.name(), QLatin1String(expected[i].name)) << "position " << i;
        EXPECT_EQ(r.destinationEntityName(), QLatin1String(expected[i].destination)) << expected[i].name;
        EXPECT_EQ(r.inverseName(), QLatin1String(expected[i].inverse)) << expected[i].name;
        EXPECT_EQ(r.isToMany(), expected[i].toMany) << expected[i].name;
        // Where an order matters the target holds it (orderInEntry), so no
        // relationship of the entry is ordered.
        EXPECT_FALSE(r.isOrdered()) << expected[i].name;
    }
}

// Checks one level of inheritance: an abstract root with four concrete kinds, which a fetch on the
// root relies on.
TEST(QuillmarkModel, attachment_root_is_abstract_and_every_media_kind_inherits_it)
{
    const EntityDescription& root = entity("Attachment");
    EXPECT_TRUE(root.isAbstract());
    EXPECT_EQ(root.managedObjectClassName(), QStringLiteral("QMAttachment"));
    const QList<QPair<QString, QString>> kinds = { { "Photo", "QMPhoto" }, { "Audio", "QMAudio" },
        { "Video", "QMVideo" }, { "PDFAttachment", "QMPDFAttachment" } };
    // Collected into a set because the order of the subentities isn't part of the check, only
    // which ones exist.
    QSet<QString> subentityNames;
    for (const EntityDescription* sub : root.subentities())
        subentityNames.insert(sub->name());
    // Equality, not containment: a fifth kind fails here until it is added, which is the reminder
    // to add it to the class table above as well.
    EXPECT_EQ(subentityNames, (QSet<QString> { "Photo", "Audio", "Video", "PDFAttachment" }));
    for (const auto& [name, className] : kinds) {
        const EntityDescription& kind = entity(name);
        EXPECT_FALSE(kind.isAbstract()) << name.toStdString();
        EXPECT_EQ(kind.managedObjectClassName(), className);
        // Compares addresses, so the parent has to be the very description the model hands out,
        // not an equal copy. With the root entity checked the same way, parent and root coincide
        // and no level lies between.
        EXPECT_EQ(kind.superentity(), &root) << name.toStdString();
        EXPECT_EQ(kind.rootEntity(), &root) << name.toStdString();
        // The lookups are made on the kind, though the properties are declared on the root, so
        // they prove that inheritance reaches the named lookup.
        for (const char* inherited : { "identifier", "md5", "orderInEntry", "hasData", "qm_entityName" })
            EXPECT_NE(kind.attributeNamed(QLatin1String(inherited)), nullptr) << name.toStdString() << "." << inherited;
        for (const char* inherited : { "entry", "location", "thumbnail" })
            EXPECT_NE(kind.relationshipNamed(QLatin1String(inherited)), nullptr)
                << name.toStdString() << "." << inherited;
    }
    // Own attributes leave out inherited ones: Video adds nothing, yet identifier and md5 were
    // found on it in the loop above.
    EXPECT_TRUE(entity("Video").ownAttributes().empty());
    EXPECT_NE(entity("Photo").attributeNamed("isSketch"), nullptr);
    // isSketch belongs to Photo alone. Moving it up to the root would make this lookup succeed and
    // fail the test.
    EXPECT_EQ(entity("Audio").attributeNamed("isSketch"), nullptr);
    EXPECT_EQ(attribute("Attachment", "mediaSource").isTransient(), true);
}

// Covers relationships beyond the entry's own list, looked up by name, so their order in the model
// file is free.
TEST(QuillmarkModel, relationships_name_the_inverses_of_their_targets)
{
    struct Row {
        const char* entity;
        const char* name;
        const char* destination;
        const char* inverse;
        bool toMany;
        bool ordered;
    };
    // A row describes one direction only. Where both directions matter both are listed, as with
    // Book.bookSeries, which holds one object, and BookSeries.books, which holds many. Four rows
    // are ordered. TemplateCategory.templates is one of them while its inverse,
    // Template.templateCategories, is not, so order can belong to a single side of a many-to-many
    // link.
    const Row expected[] = {
        { "Journal", "entries", "Entry", "journal", true, false },
        { "Journal", "deletedEntries", "Entry", "restorationJournal", true, false },
        { "Journal", "entryTombstones", "EntryTombstone", "journal", true, false },
        { "Journal", "books", "Book", "journals", true, false },
        { "Journal", "instagramBooks", "Book", "instagramJournal", true, false },
        { "Journal", "sharedJournalInfo", "SharedJournalInfo", "journal", false, false },
        { "Tag", "entries", "Entry", "tags", true, false },
        { "Tag", "books", "Book", "tags", true, false },
        { "Tag", "excludeBooks", "Book", "excludeTags", true, false },
        { "User", "featureEnrollments", "FeatureEnrollment", "user", true, true },
        { "RemoteEntry", "journal", "RemoteJournal", "entries", false, false },
        { "RemoteEntry", "moments", "RemoteMoment", "entry", true, false },
        { "RemoteEntry", "syncState", "EntrySyncState", "remoteEntry", false, false },
        { "RemoteRecord", "device", "Device", "remoteRecord", false, false },
        { "RemoteRecord", "namedRegion", "NamedRegion", "remoteRecord", false, false },
        { "RemoteRecord", "syncSettings", "SyncSettings", "remoteRecord", false, false },
        { "RemoteRecord", "template", "Template", "remoteRecord", false, false },
        { "RemoteRecord", "visit", "Visit", "remoteRecord", false, false },
        { "Attachment", "thumbnail", "PhotoThumbnail", "attachment", false, false },
        { "Attachment", "location", "Location", "attachment", false, false },
        { "Location", "visits", "Visit", "location", true, false },
        { "Photo", "bookFrontCover", "Book", "frontPhotos", false, false },
        { "Book", "backPhotos", "Photo", "bookBackCover", true, true },
        { "Book", "bookSeries", "BookSeries", "books", false, false },
        { "BookSeries", "books", "Book", "bookSeries", true, true },
        { "BookOrder", "cart", "BookCart", "bookOrder", false, false },
        { "Template", "templateCategories", "TemplateCategory", "templates", true, false },
        { "TemplateCategory", "templates", "Template", "templateCategories", true, true },
        { "EntryComment", "reactions", "EntryCommentReaction", "comment", true, false },
        { "SharedJournalInfo", "participantSet", "Participant", "sharedJournalInfo", true, false },
        { "SharedJournalInfo", "activeInvitationsSet", "JournalInvitation", "sharedJournalInfo", true, false },
        { "SharedJournalInfo", "pendingTransfer", "OwnershipTransfer", "sharedJournalInfo", false, false },
        { "Prompt", "schedules", "PromptSchedule", "prompt", true, false },
    };
    for (const Row& row : expected) {
        const RelationshipDescription& r = relationship(row.entity, row.name);
        // Built once per row, because the four checks below would otherwise fail without saying
        // which relationship they were about.
        const std::string where = std::string(row.entity) + "." + row.name;
        EXPECT_EQ(r.destinationEntityName(), QLatin1String(row.destination)) << where;
        EXPECT_EQ(r.inverseName(), QLatin1String(row.inverse)) << where;
        EXPECT_EQ(r.isToMany(), row.toMany) << where;
        EXPECT_EQ(r.isOrdered(), row.ordered) << where;
    }
}

// Walks the whole model instead of a table, so a new entity is covered without a change here.
TEST(QuillmarkModel, every_relationship_but_the_guest_journal_has_an_inverse_leading_back)
{
    for (const EntityDescription* e : quillmarkModel().entities()) {
        // Own relationships only: an inherited one is visited once, at the entity that declares
        // it. That matters for the address comparison below.
        for (const RelationshipDescription& r : e->ownRelationships()) {
            const std::string where = e->name().toStdString() + "." + r.name().toStdString();
            // The one exemption is itself checked. Giving JournalGuest.journal an inverse fails
            // the test, so the exemption can't outlive its reason.
            if (e->name() == QLatin1String("JournalGuest") && r.name() == QLatin1String("journal")) {
                EXPECT_TRUE(r.inverseName().isEmpty()) << where;
                continue;
            }
            // Stops before the next line follows the pointer.
            ASSERT_NE(r.inverseRelationship(), nullptr) << where;
            // Going there and back has to end at the same object: Entry.tags leads to Tag.entries,
            // whose inverse must be Entry.tags again. Two relationships naming the same inverse
            // would fail for one of them.
            EXPECT_EQ(r.inverseRelationship()->inverseRelationship(), &r) << where;
        }
    }
    // The other end of the exemption: a journal has no relationship through which to reach its
    // guests.
    EXPECT_EQ(entity("Journal").relationshipNamed("guests"), nullptr);
}

// Cascade deletes the objects at the other end along with the source; Nullify only clears their
// link back.
TEST(QuillmarkModel, delete_rules_keep_shared_objects_and_remove_owned_ones)
{
    struct Row {
        const char* entity;
        const char* name;
        DeleteRule rule;
    };
    // The rule belongs to one direction. Journal.entries cascades, so deleting a journal deletes
    // its entries, while Entry.journal nullifies, so deleting an entry leaves the journal.
    // Journal.deletedEntries also nullifies: those entries survive the journal and lose only their
    // restorationJournal. Changing a rule here changes what users lose on a delete.
    const Row expected[] = {
        { "Entry", "attachments", DeleteRule::Cascade },
        { "Entry", "weather", DeleteRule::Cascade },
        { "Entry", "relatedEntryReferences", DeleteRule::Cascade },
        { "Entry", "tags", DeleteRule::Nullify },
        { "Entry", "location", DeleteRule::Nullify },
        { "Entry", "journal", DeleteRule::Nullify },
        { "Entry", "remoteEntry", DeleteRule::Nullify },
        { "Journal", "entries", DeleteRule::Cascade },
        { "Journal", "deletedEntries", DeleteRule::Nullify },
        { "Tag", "entries", DeleteRule::Nullify },
        { "User", "featureEnrollments", DeleteRule::Cascade },
        { "Attachment", "thumbnail", DeleteRule::Cascade },
        { "Book", "frontPhotos", DeleteRule::Nullify },
        { "RemoteEntry", "moments", DeleteRule::Cascade },
    };
    for (const Row& row : expected)
        EXPECT_EQ(relationship(row.entity, row.name).deleteRule(), row.rule) << row.entity << "." << row.name;
}

// Samples facts the entity classes depend on: the class behind an entity, how many properties it
// declares, and how values that are no plain store type are converted.
TEST(QuillmarkModel, entities_carry_their_classes_property_counts_and_value_transformers)
{
    struct Counts {
        const char* entity;
        const char* className;
        size_t attributes;
        size_t relationships;
    };
    // The counts cover declared properties, not inherited ones, so they act as an alarm for any
    // addition or removal. For example, Tag's 3 relationships are entries, books and excludeBooks,
    // all of them in the inverse table above.
    const Counts counts[] = {
        { "Journal", "QMJournal", 34, 6 },
        { "Tag", "QMTag", 2, 3 },
        { "User", "QMUser", 17, 1 },
        { "Book", "QMBook", 84, 9 },
        { "RemoteEntry", "QMRemoteEntry", 11, 4 },
        { "SyncGlobals", "QMSyncGlobals", 5, 0 },
        { "FeatureEnrollment", "QMFeatureEnrollment", 4, 1 },
        { "MigrationRecord", "QMMigrationRecord", 2, 0 },
    };
    for (const Counts& c : counts) {
        const EntityDescription& e = entity(c.entity);
        EXPECT_EQ(e.managedObjectClassName(), QLatin1String(c.className));
        EXPECT_EQ(e.ownAttributes().size(), c.attributes) << c.entity;
        EXPECT_EQ(e.ownRelationships().size(), c.relationships) << c.entity;
    }

    struct Transformable {
        const char* entity;
        const char* name;
        const char* transformer;
    };
    // The model holds the transformer's name as a string, so renaming a transformer class without
    // the model, or the reverse, still compiles. The same transformer may serve several
    // attributes, as with connectedServices and journalOrder.
    const Transformable transformables[] = {
        { "Entry", "timeZone", "QMTimeZoneValueTransformer" },
        { "Entry", "creator", "QMCreatorToData" },
        { "Journal", "connectedServices", "QMJSONStringValueTransformer" },
        { "User", "journalOrder", "QMJSONStringValueTransformer" },
        { "Book", "dateSelection", "QMBookDateSelectionValueTransformer" },
        { "Location", "region", "CLCircularRegionArchiveTransformer" },
    };
    for (const Transformable& t : transformables) {
        const AttributeDescription& a = attribute(t.entity, t.name);
        // The type is checked before the name, since a transformer name matters only for a
        // transformable attribute.
        EXPECT_EQ(a.attributeType(), AttributeType::Transformable) << t.entity << "." << t.name;
        EXPECT_EQ(a.valueTransformerName(), QLatin1String(t.transformer)) << t.entity << "." << t.name;
    }
    // The colour is not saved as it stands, in contrast to the binary and integer attributes
    // checked next.
    EXPECT_TRUE(attribute("Journal", "color").isTransient());
    EXPECT_EQ(attribute("Journal", "vaultKey").attributeType(), AttributeType::Binary);
    EXPECT_EQ(attribute("Journal", "type").attributeType(), AttributeType::Integer16);
    EXPECT_EQ(entity("User").userInfo().value("attributeValueClassName").toString(), QStringLiteral("NSArray"));
    // These three attributes carry the index flag; dropping it would leave results unchanged and
    // only make lookups by them slower, which no other check here would notice.
    for (const char* indexed : { "uuid", "normalizedGMTDate", "creationDate" })
        EXPECT_TRUE(attribute("Entry", indexed).isIndexed()) << indexed;
}

// Two claims: exactly five attributes keep their value in the history of a delete, and marking
// them so leaves the version hashes as they are.
TEST(QuillmarkModel, deletes_keep_the_identifying_attributes_in_history_without_a_new_model_version)
{
    // What the search index needs to remove the row of an object another
    // process deleted.
    QStringList kept;
    for (const EntityDescription* e : quillmarkModel().entities()) {
        // Own attributes only, so Attachment.identifier is listed once, under the root, and not
        // again for Photo, Audio and the other kinds.
        for (const AttributeDescription& a : e->ownAttributes()) {
            if (a.preservesValueInHistoryOnDeletion())
                kept.append(e->name() + QLatin1Char('.') + a.name());
        }
    }
    // The model's entity order isn't part of the claim, so the names are sorted before the
    // comparison.
    kept.sort();
    EXPECT_EQ(
        kept, (QStringList { "Attachment.identifier", "Entry.uuid", "Journal.name", "NamedRegion.name", "Tag.name" }));

    // The flag changes no storage: stores written before it open without a
    // migration.
    QFile file(modelFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray unflagged = file.readAll();
    // This guards the comparison below. The search is for exact text, so a change of spacing or
    // key order in the file would make the replacement do nothing, and the model would then be
    // compared with itself and pass. Five matches the list above; a sixth flagged attribute has to
    // be added in both places.
    ASSERT_EQ(unflagged.count(R"(, "preservesValueInHistoryOnDeletion": true)"), 5);
    // The leading comma is removed with the key, so what remains is still well-formed JSON.
    unflagged.replace(R"(, "preservesValueInHistoryOnDeletion": true)", "");
    QMResult<ManagedObjectModel> before = modelFromJSON(unflagged);
    ASSERT_TRUE(before.ok()) << before.error().description().toStdString();
    // The hash of the whole model is compared first, then the hash of each entity by name, which
    // would show where a difference comes from.
    EXPECT_EQ(before->versionHash(), quillmarkModel().versionHash());
    EXPECT_EQ(before->entityVersionHashesByName(), quillmarkModel().entityVersionHashesByName());
}

// Gives each test its own coordinator and its own empty store, since the framework builds a new
// fixture object per test. The model underneath is the shared one.
class QuillmarkStoreTest : public ::testing::Test {
protected:
    // If the model can't be loaded, quillmarkModel() throws here and the test fails before a store
    // is opened.
    QuillmarkStoreTest()
        : coordinator(quillmarkModel())
    {
    }

    // The store is opened here and not in the constructor because ASSERT returns from the function
    // it stands in, which a constructor doesn't allow. A fatal failure here also keeps the test
    // body from running.
    void SetUp() override
    {
        // As in every process that opens the store.
        QMRegisterValueTransformers();
        // /dev/null is not a directory, so no file can exist below it and nothing is left on disk.
        // The UUID keeps the stores of different tests apart.
        const QString path = QStringLiteral("/dev/null/quillmark_model_test_%1")
                                 .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        QMResult<std::shared_ptr<PersistentStore>> added = coordinator.addPersistentStore(SQLiteStoreType, path, {});
        ASSERT_TRUE(added.ok()) << added.error().description().toStdString();
        // Confirms that this path was really taken as an in-memory store, which the test relies on
        // for starting empty.
        ASSERT_TRUE((*added)->isInMemory());
    }

    // The context gets a plain pointer to the fixture's coordinator. Contexts are locals of the
    // test body and are gone before the fixture is destroyed, so keep them out of longer-lived
    // places.
    std::unique_ptr<ManagedObjectContext> newContext()
    {
        auto context = std::make_unique<ManagedObjectContext>(ManagedObjectContextConcurrencyType::MainQueue);
        context->setPersistentStoreCoordinator(&coordinator);
        return context;
    }

    PersistentStoreCoordinator coordinator;
};

// Writes through one context and reads through another, setting each link from one side and
// reading it back from both.
TEST_F(QuillmarkStoreTest, entry_with_journal_tags_and_photo_saves_and_fetches_back)
{
    // Whole seconds in UTC, so the equality check after the fetch doesn't depend on fractions of a
    // second or on the machine's time zone.
    const QDateTime created = QDateTime::fromString(QStringLiteral("2024-03-05T17:04:09Z"), Qt::ISODate);
    {
        // The block ends the writing context before the reader is made, so the values checked
        // later have to come from the store and can't be objects still held in memory.
        auto context = newContext();
        ManagedObject* journal = context->insertNewObjectForEntityForName("Journal");
        ASSERT_NE(journal, nullptr);
        journal->setValueForKey("name", QStringLiteral("Travel"));
        ManagedObject* beach = context->insertNewObjectForEntityForName("Tag");
        beach->setValueForKey("name", QStringLiteral("Beach"));
        beach->setValueForKey("normalizedName", QStringLiteral("beach"));
        ManagedObject* sun = context->insertNewObjectForEntityForName("Tag");
        sun->setValueForKey("name", QStringLiteral("sun"));

        ManagedObject* entry = context->insertNewObjectForEntityForName("Entry");
        ASSERT_NE(entry, nullptr);
        entry->setValueForKey("uuid", QStringLiteral("0F3A2B8C4D5E6F708192A3B4C5D6E7F8"));
        entry->setValueForKey("creationDate", created);
        entry->setValueForKey("normalizedGMTDate", created);
        entry->setValueForKey("starred", true);
        entry->setValueForKey("editingTime", 12.5);
        entry->setValueForKey("checklistTotalItems", qint64(3));
        // Only the entry's side is set. That the journal lists the entry is checked after the
        // fetch, where it follows from the inverse in the model.
        entry->setValueForKey("journal", QVariant::fromValue(journal));
        // A relationship to many objects is filled one object at a time, while one to a single
        // object is set like a value, wrapped in a QVariant.
        entry->addObject("tags", beach);
        entry->addObject("tags", sun);

        ManagedObject* photo = context->insertNewObjectForEntityForName("Photo");
        ASSERT_NE(photo, nullptr);
        photo->setValueForKey("identifier", QStringLiteral("A1B2C3D4E5F60718293A4B5C6D7E8F90"));
        photo->setValueForKey("qm_entityName", QStringLiteral("Photo"));
        photo->setValueForKey("isSketch", true);
        // Set from the photo's side this time; the entry's attachments are checked at the end of
        // the test.
        photo->setValueForKey("entry", QVariant::fromValue(entry));

        // An abstract entity can't be instantiated. The refused insert must leave nothing behind
        // either, because the save that follows has to succeed and the later fetch expects a
        // single attachment.
        EXPECT_EQ(context->insertNewObjectForEntityForName("Attachment"), nullptr);
        const QMStatus saved = context->save();
        ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
    }

    auto reader = newContext();
    FetchRequest request;
    request.entityName = "Entry";
    request.predicate = Expression::keyPath("uuid").equalTo(QStringLiteral("0F3A2B8C4D5E6F708192A3B4C5D6E7F8"));
    QMResult<FetchRequestResult> fetched = reader->executeFetchRequest(request);
    ASSERT_TRUE(fetched.ok()) << fetched.error().description().toStdString();
    // ASSERT, because first() needs a non-empty list. Exactly one result also shows that the
    // predicate matched this entry and no duplicate was written.
    ASSERT_EQ(fetched->objects.size(), 1);
    ManagedObject* entry = fetched->objects.first();

    EXPECT_EQ(entry->valueForKey("creationDate").toDateTime(), created);
    EXPECT_EQ(entry->valueForKey("starred").toBool(), true);
    EXPECT_DOUBLE_EQ(entry->valueForKey("editingTime").toDouble(), 12.5);
    EXPECT_EQ(entry->valueForKey("checklistTotalItems").toLongLong(), 3);
    // The body starts as the empty string, not as no value.
    EXPECT_TRUE(entry->valueForKey("markdownText").isValid());
    // An invalid QVariant would also convert to an empty string, so this comparison means
    // something only together with the validity check before it.
    EXPECT_EQ(entry->valueForKey("markdownText").toString(), QString());

    ManagedObject* journal = entry->objectForKey("journal");
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->valueForKey("name").toString(), QStringLiteral("Travel"));
    // The test sets no sortMode, so entryDate can only be a default from the model.
    EXPECT_EQ(journal->valueForKey("sortMode").toString(), QStringLiteral("entryDate"));
    // Compares pointers: within one context the journal leads back to the same entry object that
    // the fetch returned, not to a second copy.
    EXPECT_EQ(journal->objectsForKey("entries"), QList<ManagedObject*> { entry });

    // The tags relationship has no order, so the names are collected and sorted first. The sort is
    // by character code, which puts the capital B of Beach before the small s of sun.
    QStringList tagNames;
    for (ManagedObject* tag : entry->objectsForKey("tags")) {
        tagNames.append(tag->valueForKey("name").toString());
        EXPECT_TRUE(tag->objectsForKey("entries").contains(entry));
    }
    tagNames.sort();
    EXPECT_EQ(tagNames, (QStringList { "Beach", "sun" }));

    // A fetch on the abstract root returns the concrete kind.
    FetchRequest attachments;
    attachments.entityName = "Attachment";
    QMResult<FetchRequestResult> media = reader->executeFetchRequest(attachments);
    ASSERT_TRUE(media.ok()) << media.error().description().toStdString();
    // Guards the call to first() below, and would show a stray row had the refused Attachment
    // insert been saved.
    ASSERT_EQ(media->objects.size(), 1);
    ManagedObject* photo = media->objects.first();
    // The object's own entity is the kind it was inserted as, which is what gives access to
    // isSketch, an attribute the root doesn't have.
    EXPECT_EQ(photo->entity()->name(), QStringLiteral("Photo"));
    EXPECT_EQ(photo->valueForKey("isSketch").toBool(), true);
    EXPECT_EQ(photo->objectForKey("entry"), entry);
    EXPECT_EQ(entry->objectsForKey("attachments"), QList<ManagedObject*> { photo });
}

// The delete rules of the table test at work in a store: Cascade for media and weather, Nullify
// for journal and tag.
TEST_F(QuillmarkStoreTest, deleting_an_entry_removes_its_media_and_keeps_its_journal_and_tags)
{
    auto context = newContext();
    ManagedObject* journal = context->insertNewObjectForEntityForName("Journal");
    ManagedObject* tag = context->insertNewObjectForEntityForName("Tag");
    ManagedObject* entry = context->insertNewObjectForEntityForName("Entry");
    ManagedObject* audio = context->insertNewObjectForEntityForName("Audio");
    ManagedObject* weather = context->insertNewObjectForEntityForName("Weather");
    entry->setValueForKey("journal", QVariant::fromValue(journal));
    entry->addObject("tags", tag);
    audio->setValueForKey("entry", QVariant::fromValue(entry));
    entry->setValueForKey("weather", QVariant::fromValue(weather));
    // Saved once before the delete, so the second save has to remove stored rows and not merely
    // forget objects that were never written.
    ASSERT_TRUE(context->save().ok());

    context->deleteObject(entry);
    const QMStatus saved = context->save();
    ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();

    // Returns -1 if the count fails. No comparison below expects that number, so an error can't
    // pass as an empty result.
    auto count = [&](const QString& entityName) {
        FetchRequest request;
        request.entityName = entityName;
        QMResult<qint64> n = context->countForFetchRequest(request);
        EXPECT_TRUE(n.ok());
        return n.ok() ? *n : -1;
    };
    EXPECT_EQ(count("Entry"), 0);
    // Counts through the abstract root, so it includes the Audio row and would find media of any
    // other kind as well.
    EXPECT_EQ(count("Attachment"), 0);
    EXPECT_EQ(count("Weather"), 0);
    EXPECT_EQ(count("Journal"), 1);
    EXPECT_EQ(count("Tag"), 1);
    // The journal and tag pointers are still usable because their objects survived in this
    // context. Their sets must be empty too: a row that remained but still listed the deleted
    // entry would pass the counts above and fail here.
    EXPECT_TRUE(journal->objectsForKey("entries").isEmpty());
    EXPECT_TRUE(tag->objectsForKey("entries").isEmpty());
}
