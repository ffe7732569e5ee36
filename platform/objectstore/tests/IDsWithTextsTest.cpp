// An ID fetch with a stored text read beside each ID: the IDs in sort order,
// each of its concrete entity, and each row's own text, a null value as a
// null text, an empty one as empty, however the rows of equal texts and
// entities run.

#include "ContextTestSupport.h"

#include "platform/objectstore/predicate/Expression.h"

#include <algorithm>
#include <optional>

using namespace platform;
using namespace contexttest;

namespace {

// Runs fetches that return object IDs together with one text attribute, first on plain texts and
// then on a compressed one. Tests that need rows save them through one context and fetch through
// another, so the texts are read from the store and not taken from objects in memory. The two
// result lists run in parallel: the text at an index belongs to the ID at the same index. A rank
// equal to the row's index gives the ID fetches a known order to compare with.
const char* kItemsModel = R"json({
  "format": 1,
  "entities": [
    {"name": "Item", "attributes": [{"name": "label", "type": "string"}, {"name": "rank", "type": "integer32"}]},
    {"name": "Photo", "parent": "Item"},
    {"name": "Audio", "parent": "Item"}
  ]
})json";

const ManagedObjectModel& itemsModel()
{
    static const ManagedObjectModel model = testgraph::loadModel(kItemsModel);
    return model;
}

class IDsWithTextsTest : public ContextTest {
protected:
    IDsWithTextsTest()
        : ContextTest(itemsModel())
    {
    }
};

// The optional is needed because QString's == treats a null string and an empty one as equal,
// while the test has to keep them apart.
struct Row {
    const char* entity;
    std::optional<QString> label; // none: a null value
};

} // namespace

TEST_F(IDsWithTextsTest, each_id_comes_with_its_own_text_and_entity_in_sort_order)
{
    // Runs of equal labels that cross entity changes, a null between equal
    // labels, empty labels beside nulls, and a label that comes back later.
    const QList<Row> rows {
        { "Photo", QStringLiteral("a") },
        { "Audio", QStringLiteral("a") },
        { "Audio", std::nullopt },
        { "Audio", QStringLiteral("a") },
        { "Photo", QString(QLatin1String("")) },
        { "Photo", std::nullopt },
        { "Audio", std::nullopt },
        { "Audio", QString(QLatin1String("")) },
        { "Photo", QStringLiteral("b") },
        { "Photo", QStringLiteral("b") },
        { "Audio", QStringLiteral("a") },
        { "Photo", QStringLiteral("\u00e9t\u00e9") },
    };
    QList<ManagedObjectID> expectedIDs;
    {
        auto setup = newContext();
        QList<ManagedObject*> made;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            ManagedObject* item = setup->insertNewObjectForEntityForName(QString::fromLatin1(rows.at(i).entity));
            // A row without a label is left unset, which stores a null; setting an empty string
            // would store an empty text instead.
            if (rows.at(i).label)
                item->setValueForKey("label", *rows.at(i).label);
            // Ranks run from 0 to 11 without repeats, so sorting by rank has just one right answer
            // and the results can be compared index by index.
            item->setValueForKey("rank", int(i));
            made.append(item);
        }
        saveOrFail(*setup);
        // The IDs are collected after the save, so that they are the ones under which the rows are
        // stored and which a fetch returns.
        for (ManagedObject* item : made)
            expectedIDs.append(item->objectID());
    }

    // Descending order gives the rows other neighbours: the empty label at index 4 follows an "a"
    // when ascending and a null when descending. A text carried over from the row before would
    // show in one of the two.
    for (const bool ascending : { true, false }) {
        auto context = newContext();
        FetchRequest request;
        // The fetch names the parent entity although the rows are Photos and Audios, so each
        // returned ID has to name the row's own entity and not "Item".
        request.entityName = "Item";
        request.sortDescriptors = { SortDescriptor { "rank", ascending, false } };
        request.resultType = FetchRequestResultType::ManagedObjectIDs;
        request.textBesideIDs = "label";
        QMResult<FetchRequestResult> result = context->executeFetchRequest(request);
        ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
        QList<ManagedObjectID> ids = expectedIDs;
        QList<Row> expected = rows;
        if (!ascending) {
            std::reverse(ids.begin(), ids.end());
            std::reverse(expected.begin(), expected.end());
        }
        EXPECT_EQ(result->objectIDs, ids);
        // Stops the test on a wrong size, because the loop reads the texts by index.
        ASSERT_EQ(result->textsBesideIDs.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(result->objectIDs.at(i).entityName(), QString::fromLatin1(expected.at(i).entity)) << i;
            if (expected.at(i).label) {
                // isNull() is checked first, since the comparison on its own would accept a null
                // text where an empty one is stored.
                EXPECT_FALSE(result->textsBesideIDs.at(i).isNull()) << i;
                EXPECT_EQ(result->textsBesideIDs.at(i), *expected.at(i).label) << i;
            } else {
                EXPECT_TRUE(result->textsBesideIDs.at(i).isNull()) << i << " is null in the store";
            }
        }
        EXPECT_EQ(result->count, expected.size());
    }
}

TEST_F(IDsWithTextsTest, no_rows_give_no_ids_and_no_texts)
{
    // Nothing has been saved in this test. The fetch must still succeed, with both lists empty,
    // and not report an error.
    auto context = newContext();
    FetchRequest request;
    request.entityName = "Photo";
    request.resultType = FetchRequestResultType::ManagedObjectIDs;
    request.textBesideIDs = "label";
    QMResult<FetchRequestResult> result = context->executeFetchRequest(request);
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result->objectIDs.isEmpty());
    EXPECT_TRUE(result->textsBesideIDs.isEmpty());
}

namespace {

// The body is marked compressed, so its stored form may differ from its text. Fetches must give
// back, sort by and match the text.
const char* kNotesModel = R"json({
  "format": 1,
  "entities": [
    {"name": "Note", "attributes": [{"name": "body", "type": "string", "compressed": true},
                                    {"name": "rank", "type": "integer32"}]}
  ]
})json";

const ManagedObjectModel& notesModel()
{
    static const ManagedObjectModel model = testgraph::loadModel(kNotesModel);
    return model;
}

class PackedTextsBesideIDsTest : public ContextTest {
protected:
    PackedTextsBesideIDsTest()
        : ContextTest(notesModel())
    {
    }
};

QString longBody(const QString& opening)
{
    // Only the sentence is repeated, not the opening: 7 characters of "Monday." and 8 times 66
    // make 535. The long bodies differ in their opening alone, so mixing them up would show at
    // once.
    return opening + QStringLiteral(" The tide went out and we walked to the lighthouse and back again.").repeated(8);
}

} // namespace

TEST_F(PackedTextsBesideIDsTest, packed_texts_come_back_beside_ids_and_in_sorts_and_predicates)
{
    // Two long repetitive bodies stand on either side of a very short one, so rows that gain much
    // from compression and one that hardly can are read in the same fetch.
    const QStringList bodies { longBody(QStringLiteral("Monday.")), QStringLiteral("Short."),
        longBody(QStringLiteral("Friday.")) };
    {
        auto setup = newContext();
        for (qsizetype i = 0; i < bodies.size(); ++i) {
            ManagedObject* note = setup->insertNewObjectForEntityForName("Note");
            note->setValueForKey("body", bodies.at(i));
            note->setValueForKey("rank", int(i));
        }
        saveOrFail(*setup);
    }
    auto context = newContext();
    FetchRequest byRank;
    byRank.entityName = "Note";
    byRank.sortDescriptors = { SortDescriptor { "rank", true, false } };
    byRank.resultType = FetchRequestResultType::ManagedObjectIDs;
    byRank.textBesideIDs = "body";
    QMResult<FetchRequestResult> beside = context->executeFetchRequest(byRank);
    ASSERT_TRUE(beside.ok()) << beside.error().description().toStdString();
    EXPECT_EQ(beside->textsBesideIDs, bodies);

    // Sorted by the text itself: "Friday." < "Monday." < "Short.".
    FetchRequest byBody;
    byBody.entityName = "Note";
    byBody.sortDescriptors = { SortDescriptor { "body", true, false } };
    // By text the order is index 2, 0, 1, which differs from the order of saving, so an unsorted
    // result would fail.
    EXPECT_EQ(fetchTitles(*context, byBody, QStringLiteral("body")), (QStringList { bodies[2], bodies[0], bodies[1] }));

    FetchRequest opening;
    opening.entityName = "Note";
    // The prefix has to be compared with the text, not with its compressed bytes. Only the body at
    // index 2 begins with it.
    opening.predicate = Expression::keyPath("body").beginsWith(QStringLiteral("Friday."));
    EXPECT_EQ(fetchTitles(*context, opening, QStringLiteral("body")), QStringList { bodies[2] });
}
