// A large save's long texts packed on several threads: the same bytes as packing each while its row is
// written, and small saves left to the saving thread.
#include "ContextTestSupport.h"
#include "TestGraph.h"

#include "platform/objectstore/sql/SQLiteConnection.h"
#include "platform/objectstore/store/PersistentStore.h"
#include "platform/objectstore/sql/SchemaMapping.h"
#include "platform/objectstore/value/PackedText.h"
#include "platform/objectstore/value/PackedTextsAhead.h"

#include "platform/dispatch/DispatchQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace platform;
using namespace contexttest;

namespace {

// The day number opens the text, so different days never give equal texts, and the mileage runs
// through 0 to 12. Day 2 starts at 14 % 13, so its sentences say 1, 2, 3 and so on. A sentence is
// 76 or 77 characters.
QString aheadDiaryText(int day, int sentences)
{
    QString text = QStringLiteral("Day %1. ").arg(day);
    for (int i = 0; i < sentences; ++i)
        text += QStringLiteral("We walked %1 miles along the cliffs at dawn, and the gulls followed us home. ")
                    .arg((day * 7 + i) % 13);
    return text;
}

// The pointers refer to the list's own elements, so the list must outlive them and must not grow
// or be reassigned while they are in use.
std::vector<const QString*> aheadPointersTo(const QList<QString>& texts)
{
    std::vector<const QString*> pointers;
    for (const QString& text : texts)
        pointers.push_back(&text);
    return pointers;
}

} // namespace

TEST(PackedTextsAhead, enough_long_texts_are_packed_elsewhere_as_the_saving_thread_would_pack_them)
{
    // Cores are passed in, so the expected parts do not depend on the machine running the test.
    // Four cores give 4 * 4 = 16 parts. For 100 texts on sixteen cores the limit is the texts: 100
    // / 16, rounded up, is 7, well below 64. Zero means that nothing was packed ahead, whether for
    // want of cores, of texts or of total length.
    const struct {
        const char* name;
        unsigned cores;
        int texts;
        int sentences;
        int parts;
    } cases[] = {
        { "an import's batch on four cores, four parts a core", 4, 400, 18, 16 },
        { "the same on two cores", 2, 400, 18, 8 },
        { "one core", 1, 400, 18, 0 },
        { "parts of no fewer than sixteen texts", 16, 100, 30, 7 },
        { "a few long texts", 4, 12, 200, 0 },
        { "many texts, short in all", 4, 400, 1, 0 },
    };
    for (const auto& c : cases) {
        QList<QString> texts;
        for (int i = 0; i < c.texts; ++i)
            texts.append(aheadDiaryText(i, c.sentences));
        // A new object for each case, so no result of an earlier case can answer a lookup.
        PackedTextsAhead ahead(c.cores);
        EXPECT_EQ(ahead.pack(aheadPointersTo(texts)), c.parts) << c.name;
        if (c.parts == 0) {
            // An empty answer means "not packed here", and leaves the packing to whoever writes
            // the row.
            EXPECT_EQ(ahead.packedFor(texts.first()), std::nullopt) << c.name;
            continue;
        }
        for (const QString& text : texts) {
            const std::optional<QByteArray> packed = ahead.packedFor(text);
            ASSERT_TRUE(packed.has_value()) << c.name;
            EXPECT_EQ(*packed, packedText(text)) << c.name;
        }
        // Only the very texts given: an equal copy elsewhere is packed as its row is written.
        const QString copy = QString(texts.first().constData(), texts.first().size());
        // The copy was built from characters and a length, which gives it a buffer of its own.
        // Plain assignment would have shared the buffer with the original and tested less.
        EXPECT_EQ(ahead.packedFor(copy), std::nullopt) << c.name;
    }
}

TEST(PackedTextsAhead, the_work_is_shared_out_whatever_the_global_queue_is_doing)
{
    // Every global worker is held: the saving thread packs every part itself
    // rather than wait for helpers that have not begun.
    QList<QString> texts;
    for (int i = 0; i < 400; ++i)
        texts.append(aheadDiaryText(i, 18));
    // The mutex is taken before any task is queued, so each task that starts blocks on it until
    // the lock is released.
    std::mutex held;
    std::unique_lock hold(held);
    // hardware_concurrency may return 0 when the count is unknown, and the minimum of 2 still
    // gives 8 tasks then. Four tasks a core are meant to outnumber the queue's workers.
    const unsigned workers = std::max(2u, std::thread::hardware_concurrency()) * 4;
    std::atomic<unsigned> finished { 0 };
    for (unsigned i = 0; i < workers; ++i)
        DispatchQueue::global().async([&] {
            {
                std::lock_guard released(held);
            }
            // Last: once all are counted the test's frame, the mutex in it, goes.
            ++finished;
        });
    PackedTextsAhead ahead(8);
    // This call has to return while the mutex is still held; if it waited for a queued helper, the
    // test would hang here.
    const int parts = ahead.pack(aheadPointersTo(texts));
    hold.unlock();
    // The tasks hold references to locals of this test, so it may not return before the last one
    // has counted itself.
    while (finished.load() < workers)
        std::this_thread::yield();
    // Eight cores would allow 8 * 4 = 32 parts, but 400 texts at sixteen a part make only 25.
    EXPECT_EQ(parts, 25);
    // The fallback is no valid packed form, so a text that was left out shows up as a mismatch and
    // an empty optional is never read.
    for (const QString& text : texts)
        EXPECT_EQ(ahead.packedFor(text).value_or(QByteArray("missing")), packedText(text));
}

namespace {

// The rank gives the rows a known order, so they can be matched to the list of bodies by position.
const char* kAheadNotesModel = R"json({
  "format": 1,
  "entities": [
    {"name": "Note", "attributes": [{"name": "body", "type": "string", "compressed": true},
                                    {"name": "title", "type": "string"},
                                    {"name": "rank", "type": "integer32"}]}
  ]
})json";

// Built on first use and kept until the program ends, so the reference stays valid. The fixture
// and the test share this one object, and the test takes from it the descriptions it looks up in
// the store's mapping.
const ManagedObjectModel& aheadNotesModel()
{
    static const ManagedObjectModel model = testgraph::loadModel(kAheadNotesModel);
    return model;
}

class PackedTextsAheadSaveTest : public ContextTest {
protected:
    PackedTextsAheadSaveTest()
        : ContextTest(aheadNotesModel())
    {
    }
};

} // namespace

TEST_F(PackedTextsAheadSaveTest, a_large_save_stores_each_body_as_packing_it_alone_would)
{
    // Long bodies, short ones, one body shared by many rows, and a long
    // title in a column that is not packed.
    const QString shared = aheadDiaryText(9999, 20);
    QList<QString> bodies;
    // The test for 50 comes first, so 0 and 350, which 7 also divides, get the short text. That
    // makes 10 short bodies, 70 shared ones and 420 of their own.
    for (int i = 0; i < 500; ++i)
        bodies.append(i % 50 == 0 ? QStringLiteral("Rain.") : i % 7 == 0 ? shared : aheadDiaryText(i, 18));
    auto context = newContext();
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        ManagedObject* note = context->insertNewObjectForEntityForName("Note");
        note->setValueForKey("body", bodies.at(i));
        note->setValueForKey("title", aheadDiaryText(int(i), 4));
        note->setValueForKey("rank", int(i));
    }
    saveOrFail(*context);

    const EntityDescription* entity = aheadNotesModel().entityNamed("Note");
    const SchemaMapping& mapping = store->mapping();
    // A separate connection reads the raw column values, so the bytes are seen as stored, before
    // any unpacking.
    auto db = SQLiteConnection::open(store->path());
    ASSERT_TRUE(db.ok());
    QMResult<SQLiteStatement> read
        = (*db)->prepare(QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %3")
                             .arg(mapping.columnName(entity->attributeNamed("body")),
                                 mapping.columnName(entity->attributeNamed("title")),
                                 mapping.columnName(entity->attributeNamed("rank")), mapping.tableName(entity)));
    ASSERT_TRUE(read.ok()) << read.error().description().toStdString();
    qsizetype rows = 0;
    // A failed step ends the loop just as the last row does; the row count after the loop tells
    // the two apart.
    while (read->step().valueOr(false)) {
        const QString& body = bodies.at(rows);
        // Packing the body alone, here and now, gives the reference for both the choice of form
        // and the exact bytes.
        const QByteArray packed = packedText(body);
        const QVariant stored = read->column(0);
        if (packed.isNull()) {
            EXPECT_EQ(stored.typeId(), QMetaType::QString) << rows;
            EXPECT_EQ(stored.toString(), body) << rows;
        } else {
            EXPECT_EQ(stored.typeId(), QMetaType::QByteArray) << rows;
            EXPECT_EQ(stored.toByteArray(), packed) << rows;
        }
        // Titles have four sentences, over 300 characters, so they are plain because the column is
        // unmarked and not because they are short.
        EXPECT_EQ(read->column(1).typeId(), QMetaType::QString) << rows;
        ++rows;
    }
    EXPECT_EQ(rows, bodies.size());

    auto reader = newContext();
    FetchRequest all;
    all.entityName = "Note";
    all.sortDescriptors = { SortDescriptor { "rank", true, false } };
    // The same rows read through objects must give back the texts in rank order, whichever form
    // each was stored in.
    EXPECT_EQ(fetchTitles(*reader, all, QStringLiteral("body")), QStringList(bodies));
}
