// The search tests' fixture: a store and scratch index of journals, entries, places, tags, photos
// and named regions.
#include "QMEntrySearchFixture.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/dispatch/OperationQueue.h"
#include "platform/testsupport/TestHome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>

// Builds the store and index the search tests start from, runs a search to its end and turns
// result objects into plain string lists for comparing. SetUp saves the store's objects first and
// then writes the index rows by hand, so a row and its object agree only as far as the tables here
// make them. search() makes an operation on the main context, sets its journal, passes it to
// runToEnd() and returns it with its results ready to read. uuids() keeps the order of the list it
// is given, while texts() sorts.
void QMEntrySearchFixture::SetUp()
{
    directory = testsupport::makeScratchDirectory(QStringLiteral("entry-search"));
    store = std::make_unique<QMTestStore>(QDir(directory).filePath(QStringLiteral("store.sqlite")));
    const QString indexPath = QDir(directory).filePath(QStringLiteral("index/search.sqlite"));
    const QMStatus prepared = QMSearchIndex::prepareIndexAtFileURL(indexPath);
    // Making a new index file is reported as an error of its own kind, which counts as success
    // here. Any other error stops the set-up, and the test body does not run.
    ASSERT_TRUE(prepared.ok() || prepared.error().is(kQMSearchIndexDomain, QMSearchIndexErrorCreatedEmpty));
    indexQueue = QMSearchIndexQueue::queueWithIndexFileURL(indexPath);
    ASSERT_NE(indexQueue, nullptr);

    auto& ctx = context();
    int order = 0;
    for (const char* name : { "Work", "Home", "Secret" }) {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&ctx);
        journal->setName(QString::fromUtf8(name));
        journal->setSortOrderValue(order++);
        // Secret has an index row below but is hidden, so a search can hit its name and still must
        // not show the journal.
        journal->setHiddenValue(QString::fromUtf8(name) == QLatin1String("Secret"));
        journals.insert(QString::fromUtf8(name), journal);
    }

    // L1 and L2 share an address but not a city, so two places must come down to one address text.
    // L3 holds a percent sign and an apostrophe, and L4 has no address at all.
    const struct {
        const char* key;
        const char* address;
        const char* locality;
    } places[] = { { "L1", "12 Main Street", "München" }, { "L2", "12 Main Street", "Munich" },
        { "L3", "100% Organic Lane", "O'Fallon" }, { "L4", nullptr, "Mainz" } };
    for (const auto& p : places) {
        QMLocation* location = QMLocation::insertInManagedObjectContext(&ctx);
        if (p.address)
            location->setAddress(QString::fromUtf8(p.address));
        location->setLocalityName(QString::fromUtf8(p.locality));
        locations.insert(QString::fromUtf8(p.key), location);
    }

    // The dates do not follow the identifiers: newest first the order is E5, E4, E2, E3, E1. A
    // search that answered in order of insertion or name would give E1 before E2 and fail.
    const struct {
        const char* uuid;
        const char* journal;
        int month;
        const char* location;
    } rows[] = { { "E1", "Work", 1, "L1" }, { "E2", "Home", 3, "L2" }, { "E3", "Work", 2, "L3" },
        { "E4", "Home", 4, "L4" }, { "E5", "Work", 5, "L1" } };
    for (const auto& r : rows) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&ctx);
        entry->setUuid(QString::fromUtf8(r.uuid));
        entry->setJournal(journals.value(QString::fromUtf8(r.journal)));
        entry->setNormalizedGMTDate(QDateTime(QDate(2024, r.month, 1), QTime(12, 0), Qt::UTC));
        entry->setLocation(locations.value(QString::fromUtf8(r.location)));
        entries.insert(QString::fromUtf8(r.uuid), entry);
    }

    QMPhoto* withEntry = QMPhoto::insertInManagedObjectContext(&ctx);
    // Upper case here and lower case in the index row below, so finding the photo depends on the
    // search bridging the two.
    withEntry->setIdentifier(QStringLiteral("ABCDEF0123456789ABCDEF0123456789"));
    withEntry->setEntry(entries.value(QStringLiteral("E2")));
    QMPhoto* orphan = QMPhoto::insertInManagedObjectContext(&ctx);
    orphan->setIdentifier(QStringLiteral("00000000000000000000000000000000"));

    // Travel and TRAVEL both belong to the single "travel" row of the index; Travelling merely
    // begins with it and must stay out.
    QMTag::createTagWithName(QStringLiteral("Travel"), ctx);
    QMTag::createTagWithName(QStringLiteral("TRAVEL"), ctx);
    QMTag::createTagWithName(QStringLiteral("Travelling"), ctx);
    QMNamedRegion* region = QMNamedRegion::insertInManagedObjectContext(&ctx);
    region->setName(QStringLiteral("Café Central"));
    // Contexts other than the main one read these objects through the store, so they must be saved
    // before a search runs.
    QMTestStore::save(ctx);

    indexQueue->inSearchIndex([](QMSearchIndex* index) {
        ASSERT_NE(index, nullptr);
        // E5 gets no row, so its entry is in the store but cannot be found until a test indexes
        // it. No row here carries a date.
        const struct {
            const char* text;
            const char* id;
            const char* address;
        } indexed[] = { { "walk in the garden", "E1", "12 Main Street" }, { "garden party", "E2", "12 Main Street" },
            { "it's 100% done_ok", "E3", "100% Organic Lane" }, { "nothing here", "E4", "" } };
        for (const auto& row : indexed) {
            ASSERT_TRUE(index->updateEntryWithID(
                QString::fromUtf8(row.id), QString::fromUtf8(row.text), QString::fromUtf8(row.address), std::nullopt));
        }
        // The "nowhere" row has no object in the store: it gives a hit that leads to nothing.
        const struct {
            const char* data;
            const QString& type;
        } metadata[] = { { "abcdef0123456789abcdef0123456789", kQMSearchIndexMetadataTypeAttachmentID },
            { "00000000000000000000000000000000", kQMSearchIndexMetadataTypeAttachmentID },
            { "travel", kQMSearchIndexMetadataTypeTag }, { "Work", kQMSearchIndexMetadataTypeJournal },
            { "Secret", kQMSearchIndexMetadataTypeJournal }, { "cafe central", kQMSearchIndexMetadataTypePlace },
            { "nowhere", kQMSearchIndexMetadataTypePlace }, { "12 Main Street", kQMSearchIndexMetadataTypePlace } };
        for (const auto& row : metadata)
            ASSERT_TRUE(index->updateMetadata(QString::fromUtf8(row.data), row.type));
    });
}

void QMEntrySearchFixture::runToEnd(const std::shared_ptr<QMEntrySearchOperation>& operation)
{
    platform::OperationQueue queue(QStringLiteral("entry-search-test"));
    queue.addOperation(operation);
    // Generous bound: only guards against a hang.
    const QDeadlineTimer deadline(60000);
    // The thread goes on handling events instead of blocking, so work sent to the main queue can
    // run. Each pass spends at most about 10 ms on events before it looks at the operation again.
    while (!operation->isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // A fatal assertion leaves just this function. After a timeout search() still returns its
    // operation and the calling test goes on, already marked as failed.
    ASSERT_TRUE(operation->isFinished());
}

std::shared_ptr<QMEntrySearchOperation> QMEntrySearchFixture::search(const QString& text, QMJournal* journal)
{
    auto operation = std::make_shared<QMEntrySearchOperation>(text, context(), *indexQueue);
    // The journal has to be set before the operation is queued, as the run may start at once. Null
    // means no restriction.
    operation->setJournal(journal);
    runToEnd(operation);
    return operation;
}

QStringList QMEntrySearchFixture::uuids(const QList<QMEntry*>& list)
{
    QStringList result;
    for (QMEntry* entry : list)
        result.append(entry->uuid());
    return result;
}

QStringList QMEntrySearchFixture::texts(const QList<QMLocation*>& list, bool addresses)
{
    QStringList result;
    for (QMLocation* location : list)
        result.append(addresses ? location->address() : location->localityName());
    // Places have no promised order, so expected lists are written in QString's order, by code
    // unit: "Munich" comes before "München" because n is less than ü.
    result.sort();
    return result;
}
