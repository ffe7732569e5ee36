// ID fetches read in their sort order: which declared index a sort is read
// through, that only a filter the index alone answers is read that way, and
// that a list read so holds the same IDs and texts in the same order as one
// the store sorted, whatever its filter keeps.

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
                    {"name": "name", "type": "string"}, {"name": "month", "type": "string"},
                    {"name": "flag", "type": "boolean"}],
     "relationships": [{"name": "folder", "destination": "Folder", "inverse": "notes"}],
     "indexes": [
       [{"attribute": "pinned", "descending": true}, {"attribute": "date", "descending": true},
        {"attribute": "name"}, {"primaryKey": true}, {"relationship": "folder"}, {"attribute": "month"}],
       [{"attribute": "name"}, {"attribute": "date"}]]},
    {"name": "Task", "attributes": [{"name": "due", "type": "double"}],
     "indexes": [[{"attribute": "due"}, {"primaryKey": true}]]},
    {"name": "Chore", "parent": "Task"}
  ]
})json";

// The model is parsed on the first call and then kept until the process ends, so the entity
// pointers the tests take from it stay valid throughout.
const ManagedObjectModel& notesModel()
{
    static const ManagedObjectModel model = testgraph::loadModel(kNotesModel);
    return model;
}

// The tests see how a fetch was read by its SQL text: traceReads() has SQLite report each
// statement as it starts, traced() appends the text to `reads`, and the tests look there for
// INDEXED BY or hand the text to sortsRows().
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
        // The address of `reads` goes to SQLite as the context argument and comes back as the
        // second parameter of traced(). A connection holds one trace callback, so calling this
        // again replaces it and no statement is recorded twice.
        sqlite3_trace_v2(store->reader().sqlite().handle(), SQLITE_TRACE_STMT, &SortOrderIndexTest::traced, &reads);
    }
    // A zero mask and a null callback end the tracing. This has to happen before the fixture is
    // destroyed, because SQLite still holds a pointer to `reads`.
    void TearDown() override { sqlite3_trace_v2(store->reader().sqlite().handle(), 0, nullptr, nullptr); }
    // Whether SQLite sorts the rows of `sql` itself rather than reading them
    // in order.
    bool sortsRows(const QString& sql)
    {
        // The traced text has its parameter values written in, so it can be explained as it stands
        // with nothing to bind. The query runs on the reader being traced, so take any count of
        // `reads` before calling this.
        QMResult<QList<QVariantList>> plan = store->reader().query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        EXPECT_TRUE(plan.ok());
        // A failed plan is recorded by the check above and then walked as an empty list, so the
        // answer is false.
        for (const QVariantList& step : plan.ok() ? *plan : QList<QVariantList>()) {
            // The last column of a query plan row is its description; SQLite names the temporary
            // B-tree there when it has to sort for ORDER BY.
            if (step.last().toString().contains(QLatin1String("TEMP B-TREE FOR ORDER BY")))
                return true;
        }
        return false;
    }
    // SQLite calls this through a plain C function pointer, so it is static and reaches the list
    // only through `into`. For a SQLITE_TRACE_STMT event the third argument is the statement
    // itself.
    static int traced(unsigned, void* into, void* statement, void*)
    {
        // The expanded text is allocated by SQLite and belongs to the caller. It is copied into a
        // QString before sqlite3_free() releases it.
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        static_cast<QStringList*>(into)->append(QString::fromUtf8(sql));
        sqlite3_free(sql);
        return 0;
    }
    // Statement texts in the order they started, so with one statement to a fetch the position
    // tells which fetch it came from.
    QStringList reads;
};

// Asks the schema mapping directly, with no rows and no fetch, so a failure here is about the
// choice of index and not about the SQL built from it.
TEST_F(SortOrderIndexTest, a_sort_is_read_through_the_index_it_leads_followed_by_the_primary_key)
{
    const SchemaMapping& mapping = store->mapping();
    const EntityDescription* note = notesModel().entityNamed(QStringLiteral("Note"));
    const EntityDescription* folder = notesModel().entityNamed(QStringLiteral("Folder"));
    const QString listIndex = QStringLiteral("ZNOTE_ZPINNED_ZDATE_ZNAME_Z_PK_ZFOLDER_ZMONTH_INDEX");
    struct Case {
        const char* name;
        const EntityDescription* entity;
        QList<std::pair<QString, bool>> order;
        // Columns the query needs besides its sort keys. One that the index lacks rules the index
        // out, as `flag` does, even where the sort itself fits.
        QSet<QString> read;
        // The expected index name; empty where no index may be used.
        QString index;
    };
    // The bool is true for descending. These three keys match the first Note index in order and
    // direction, and its next column is the primary key.
    const QList<std::pair<QString, bool>> listOrder { { "pinned", true }, { "date", true }, { "name", false } };
    // Rows with equal sort keys must come out by primary key, so the key has to follow the sort
    // columns directly. Sorting by pinned and date alone, the next index column is the name: two
    // notes with the same pinned and date would come in name order instead of key order.
    const QList<Case> cases {
        { "the whole sort", note, listOrder, {}, listIndex },
        { "with columns it holds read too", note, listOrder, { "folder", "month", "date" }, listIndex },
        { "with a column it does not hold", note, listOrder, { "folder", "flag" }, {} },
        { "a shorter sort is not followed by the key", note, { { "pinned", true }, { "date", true } }, {}, {} },
        { "another direction", note, { { "pinned", true }, { "date", false }, { "name", false } }, {}, {} },
        { "another order of keys", note, { { "date", true }, { "pinned", true }, { "name", false } }, {}, {} },
        { "an index without the key after the sort", note, { { "name", false }, { "date", false } }, {}, {} },
        { "no sort", note, {}, {}, {} },
        { "another table", folder, { { "name", false } }, {}, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(mapping.compoundIndexInOrder(c.entity, c.order, c.read), c.index) << c.name;
}

// Runs each request twice, first sorted by the store and then with readsInSortOrder set, and
// compares the two results. The traced SQL shows which way the second one was read.
TEST_F(SortOrderIndexTest, a_list_read_in_its_index_order_is_the_list_the_store_sorts)
{
    std::unique_ptr<ManagedObjectContext> context = newContext();
    QList<ManagedObject*> folders;
    for (const char* name : { "home", "work", "empty" }) {
        ManagedObject* f = context->insertNewObjectForEntityForName(QStringLiteral("Folder"));
        f->setValueForKey(QStringLiteral("name"), QString::fromLatin1(name));
        folders.append(f);
    }
    // Equal dates and names among pinned and unpinned notes, so that every
    // sort key and the primary key decide somewhere.
    for (int i = 0; i < 60; ++i) {
        ManagedObject* n = context->insertNewObjectForEntityForName(QStringLiteral("Note"));
        n->setValueForKey(QStringLiteral("flag"), i % 4 == 0);
        n->setValueForKey(QStringLiteral("pinned"), i % 7 == 0);
        n->setValueForKey(QStringLiteral("date"), double(i % 9));
        // Dates repeat every 9 notes and names every 5, so notes 45 apart share both. Notes 1 and
        // 46 are also both unpinned and both in the work folder, which leaves only the primary key
        // to order them.
        n->setValueForKey(QStringLiteral("name"), QStringLiteral("n%1").arg(i % 5));
        n->setValueForKey(QStringLiteral("month"), QStringLiteral("m%1").arg(i % 9));
        // Every third note goes to "home" (20 notes) and the others to "work" (40). "empty" gets
        // none and serves the case that finds nothing.
        n->setValueForKey(QStringLiteral("folder"), QVariant::fromValue(folders.at(i % 3 == 0 ? 0 : 1)));
    }
    // The requests below leave pending changes out, so the notes have to be in the store before
    // the first fetch.
    saveOrFail(*context);

    // Compares the folder by ID, which needs only the note's own folder column, and the list index
    // holds that column.
    const auto inFolder = [&](ManagedObject* f) {
        return Expression::keyPath(QStringLiteral("folder")).in(QList<ManagedObjectID> { f->objectID() });
    };
    const Predicate flagged = Expression::keyPath(QStringLiteral("flag")).equalTo(Expression::constant(true));
    // Keeps the same 20 notes as the home folder's ID does, but the name is in the Folder table,
    // so the Note index alone cannot answer it.
    const Predicate homeByName
        = Expression::keyPath(QStringLiteral("folder.name")).equalTo(Expression::constant(QStringLiteral("home")));
    struct Case {
        const char* name;
        std::optional<Predicate> predicate;
        int limit;
        // Whether the second fetch is expected to name an index in its SQL.
        bool byIndex;
    };
    const QList<Case> cases {
        { "every note", std::nullopt, 0, true },
        { "one folder", inFolder(folders.at(0)), 0, true },
        { "one folder's first rows", inFolder(folders.at(1)), 7, true },
        { "an empty folder", inFolder(folders.at(2)), 7, true },
        { "a column the index does not hold", flagged, 0, false },
        { "through the folder's name", homeByName, 5, false },
        { "one folder's pinned ones",
            inFolder(folders.at(0))
                && Expression::keyPath(QStringLiteral("pinned")).equalTo(Expression::constant(true)),
            0, true },
    };
    for (const Case& c : cases) {
        FetchRequest request;
        request.entityName = QStringLiteral("Note");
        request.predicate = c.predicate;
        request.fetchLimit = c.limit;
        request.resultType = FetchRequestResultType::ManagedObjectIDs;
        // The month is a column of the list index too, so asking for it does not rule the index
        // out.
        request.textBesideIDs = QStringLiteral("month");
        request.includesPendingChanges = false;
        // The first flag means ascending, the reverse of the pairs in the mapping test: false,
        // false, true here is the same order as true, true, false there.
        request.sortDescriptors = { { QStringLiteral("pinned"), false, false },
            { QStringLiteral("date"), false, false }, { QStringLiteral("name"), true, false } };
        traceReads();
        // Drops what earlier steps left behind, such as the plan query of the previous case, so
        // that the two fetches land at positions 0 and 1.
        reads.clear();
        QMResult<FetchRequestResult> sorted = context->executeFetchRequest(request);
        request.readsInSortOrder = true;
        QMResult<FetchRequestResult> scanned = context->executeFetchRequest(request);
        ASSERT_TRUE(sorted.ok() && scanned.ok()) << c.name;
        // Exactly one statement for each fetch; otherwise reads.at(1) would not be sure to belong
        // to the second one.
        ASSERT_EQ(reads.size(), 2) << c.name;
        EXPECT_EQ(reads.at(1).contains(QLatin1String("INDEXED BY")), c.byIndex)
            << c.name << ": " << reads.at(1).toStdString();
        if (c.byIndex) {
            // Naming the index is not enough: the plan must also show that SQLite takes the rows
            // in index order without sorting them again.
            EXPECT_FALSE(sortsRows(reads.at(1))) << c.name << ": " << reads.at(1).toStdString();
        }
        // List equality compares position by position, so this checks the order as well as the
        // contents.
        EXPECT_EQ(scanned->objectIDs, sorted->objectIDs) << c.name;
        EXPECT_EQ(scanned->textsBesideIDs, sorted->textsBesideIDs) << c.name;
        // Two empty results would compare equal and prove nothing, so only the empty folder may
        // give no rows.
        EXPECT_EQ(sorted->objectIDs.isEmpty(), QString::fromLatin1(c.name) == QLatin1String("an empty folder"))
            << c.name;
    }
}

// Rows of several entities in one table are told apart by a column no
// index holds: such a list is sorted by the store as before.
TEST_F(SortOrderIndexTest, a_table_of_several_entities_is_not_read_by_an_index)
{
    std::unique_ptr<ManagedObjectContext> context = newContext();
    for (int i = 0; i < 6; ++i) {
        // Chore is a subentity of Task and shares its table; the loop makes three of each.
        ManagedObject* t
            = context->insertNewObjectForEntityForName(i % 2 ? QStringLiteral("Chore") : QStringLiteral("Task"));
        t->setValueForKey(QStringLiteral("due"), double(6 - i));
    }
    saveOrFail(*context);
    FetchRequest request;
    request.entityName = QStringLiteral("Task");
    request.resultType = FetchRequestResultType::ManagedObjectIDs;
    request.sortDescriptors = { { QStringLiteral("due"), true, false } };
    // The index on due and the primary key fits this sort exactly, so only the mix of entities
    // keeps it from being used.
    request.readsInSortOrder = true;
    traceReads();
    QMResult<FetchRequestResult> read = context->executeFetchRequest(request);
    ASSERT_TRUE(read.ok());
    // A fetch of Task brings its subentity's rows along: three tasks and three chores.
    EXPECT_EQ(read->objectIDs.size(), 6);
    ASSERT_EQ(reads.size(), 1);
    EXPECT_FALSE(reads.first().contains(QLatin1String("INDEXED BY"))) << reads.first().toStdString();
}

} // namespace
