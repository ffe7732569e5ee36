// ID fetches read in their sort order: which declared index a sort is read
// through, and that a list read that way holds the same IDs and texts in the
// same order as one the store sorted, whatever its filter keeps.

#include "ContextTestSupport.h"

#include "platform/objectstore/predicate/Expression.h"
#include "platform/objectstore/store/StoreConnection.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace platform;
using namespace contexttest;

namespace {

// A list's order (pinned first, newest first, then the name) over an index
// of those columns, the primary key and the filter's column; a second index
// lacks the primary key after its sort columns.
const char* kNotesModel = R"json({
  "format": 1,
  "entities": [
    {"name": "Folder", "attributes": [{"name": "name", "type": "string"}],
     "relationships": [{"name": "notes", "destination": "Note", "inverse": "folder", "toMany": true}]},
    {"name": "Note",
     "attributes": [{"name": "pinned", "type": "boolean"}, {"name": "date", "type": "double"},
                    {"name": "name", "type": "string"}, {"name": "month", "type": "string"}],
     "relationships": [{"name": "folder", "destination": "Folder", "inverse": "notes"}],
     "indexes": [
       [{"attribute": "pinned", "descending": true}, {"attribute": "date", "descending": true},
        {"attribute": "name"}, {"primaryKey": true}, {"relationship": "folder"}, {"attribute": "month"}],
       [{"attribute": "name"}, {"attribute": "date"}]]},
    {"name": "Memo", "parent": "Note"}
  ]
})json";

const ManagedObjectModel& notesModel()
{
    static const ManagedObjectModel model = testgraph::loadModel(kNotesModel);
    return model;
}

class SortOrderIndexTest : public ContextTest {
protected:
    SortOrderIndexTest()
        : ContextTest(notesModel())
    {
    }
    // The statements the store's reader runs from now on, with their
    // parameters in place.
    void traceReads()
    {
        sqlite3_trace_v2(store->reader().sqlite().handle(), SQLITE_TRACE_STMT, &SortOrderIndexTest::traced, &reads);
    }
    void TearDown() override { sqlite3_trace_v2(store->reader().sqlite().handle(), 0, nullptr, nullptr); }
    // Whether SQLite sorts the rows of `sql` itself rather than reading them
    // in order.
    bool sortsRows(const QString& sql)
    {
        QMResult<QList<QVariantList>> plan = store->reader().query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        EXPECT_TRUE(plan.ok());
        for (const QVariantList& step : plan.ok() ? *plan : QList<QVariantList>()) {
            if (step.last().toString().contains(QLatin1String("TEMP B-TREE FOR ORDER BY")))
                return true;
        }
        return false;
    }
    static int traced(unsigned, void* into, void* statement, void*)
    {
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        static_cast<QStringList*>(into)->append(QString::fromUtf8(sql));
        sqlite3_free(sql);
        return 0;
    }
    QStringList reads;
};

TEST_F(SortOrderIndexTest, a_sort_is_read_through_the_index_it_leads_followed_by_the_primary_key)
{
    const SchemaMapping& mapping = store->mapping();
    const EntityDescription* note = notesModel().entityNamed(QStringLiteral("Note"));
    const EntityDescription* memo = notesModel().entityNamed(QStringLiteral("Memo"));
    const EntityDescription* folder = notesModel().entityNamed(QStringLiteral("Folder"));
    const QString listIndex = QStringLiteral("ZNOTE_ZPINNED_ZDATE_ZNAME_Z_PK_ZFOLDER_ZMONTH_INDEX");
    struct Case {
        const char* name;
        const EntityDescription* entity;
        QList<std::pair<QString, bool>> order;
        QString index;
    };
    const QList<Case> cases {
        { "the whole sort", note, { { "pinned", true }, { "date", true }, { "name", false } }, listIndex },
        { "a sub-entity's rows share the table", memo, { { "pinned", true }, { "date", true }, { "name", false } },
            listIndex },
        { "a shorter sort is not followed by the key", note, { { "pinned", true }, { "date", true } }, {} },
        { "another direction", note, { { "pinned", true }, { "date", false }, { "name", false } }, {} },
        { "another order of keys", note, { { "date", true }, { "pinned", true }, { "name", false } }, {} },
        { "an index without the key after the sort", note, { { "name", false }, { "date", false } }, {} },
        { "no sort", note, {}, {} },
        { "another table", folder, { { "name", false } }, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(mapping.compoundIndexInOrder(c.entity, c.order), c.index) << c.name;
}

TEST_F(SortOrderIndexTest, a_list_read_in_its_index_order_is_the_list_the_store_sorts)
{
    std::unique_ptr<ManagedObjectContext> context = newContext();
    QList<ManagedObject*> folders;
    for (const char* name : { "home", "work", "empty" }) {
        ManagedObject* f = context->insertNewObjectForEntityForName(QStringLiteral("Folder"));
        f->setValueForKey(QStringLiteral("name"), QString::fromLatin1(name));
        folders.append(f);
    }
    // Equal dates and names among pinned and unpinned notes and memos, so
    // that every sort key and the primary key decide somewhere.
    for (int i = 0; i < 60; ++i) {
        ManagedObject* n
            = context->insertNewObjectForEntityForName(i % 4 == 0 ? QStringLiteral("Memo") : QStringLiteral("Note"));
        n->setValueForKey(QStringLiteral("pinned"), i % 7 == 0);
        n->setValueForKey(QStringLiteral("date"), double(i % 9));
        n->setValueForKey(QStringLiteral("name"), QStringLiteral("n%1").arg(i % 5));
        n->setValueForKey(QStringLiteral("month"), QStringLiteral("m%1").arg(i % 9));
        n->setValueForKey(QStringLiteral("folder"), QVariant::fromValue(folders.at(i % 3 == 0 ? 0 : 1)));
    }
    saveOrFail(*context);

    const auto inFolder = [&](ManagedObject* f) {
        return Expression::keyPath(QStringLiteral("folder")).in(QList<ManagedObjectID> { f->objectID() });
    };
    struct Case {
        const char* name;
        QString entity;
        std::optional<Predicate> predicate;
        int limit;
    };
    const QList<Case> cases {
        { "every note", QStringLiteral("Note"), std::nullopt, 0 },
        { "one folder", QStringLiteral("Note"), inFolder(folders.at(0)), 0 },
        { "one folder's first rows", QStringLiteral("Note"), inFolder(folders.at(1)), 7 },
        { "an empty folder", QStringLiteral("Note"), inFolder(folders.at(2)), 7 },
        { "the memos alone", QStringLiteral("Memo"), std::nullopt, 0 },
    };
    for (const Case& c : cases) {
        FetchRequest request;
        request.entityName = c.entity;
        request.predicate = c.predicate;
        request.fetchLimit = c.limit;
        request.resultType = FetchRequestResultType::ManagedObjectIDs;
        request.textBesideIDs = QStringLiteral("month");
        request.includesPendingChanges = false;
        request.sortDescriptors = { { QStringLiteral("pinned"), false, false },
            { QStringLiteral("date"), false, false }, { QStringLiteral("name"), true, false } };
        traceReads();
        reads.clear();
        QMResult<FetchRequestResult> sorted = context->executeFetchRequest(request);
        request.readsInSortOrder = true;
        QMResult<FetchRequestResult> scanned = context->executeFetchRequest(request);
        ASSERT_TRUE(sorted.ok() && scanned.ok()) << c.name;
        ASSERT_EQ(reads.size(), 2) << c.name;
        EXPECT_TRUE(reads.at(1).contains(QLatin1String("INDEXED BY"))) << c.name << ": " << reads.at(1).toStdString();
        EXPECT_FALSE(sortsRows(reads.at(1))) << c.name << ": " << reads.at(1).toStdString();
        EXPECT_EQ(scanned->objectIDs, sorted->objectIDs) << c.name;
        EXPECT_EQ(scanned->textsBesideIDs, sorted->textsBesideIDs) << c.name;
        EXPECT_EQ(sorted->objectIDs.isEmpty(), QString::fromLatin1(c.name) == QLatin1String("an empty folder"))
            << c.name;
    }
}

} // namespace
