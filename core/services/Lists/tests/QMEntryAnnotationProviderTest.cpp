// Map annotations of an entry list: one per entry with a location (also at
// 0, 0), coloured by its journal, none for entries without a place, an
// empty list for a filter that matches nothing.

#include "QMFilteredEntriesResultsControllerFixture.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMEntryAnnotationProvider.h"
#include "core/entities/Places/Records/QMLocation.h"

#include "platform/dispatch/MainQueueRunner.h"

#include <optional>

using namespace std::chrono_literals;

namespace {

// Places are given to entries of the inherited fixture, and a provider built over one journal's
// list turns them into annotations, handed to a callback while the main queue runs. The helper
// keeps the first list received, and the tests compare it with the stored places and the journal's
// colour. The last test needs no store: it passes hand-made rows straight to the static
// conversion.
class QMEntryAnnotationProviderTest : public QMFilteredEntriesListFixture {
protected:
    // The uuid must be one the fixture knows, since the looked-up entry is dereferenced at once.
    // The change is not saved here.
    void place(const QString& uuid, double latitude, double longitude)
    {
        QMLocation* location = QMLocation::insertInManagedObjectContext(&context());
        location->setLatitudeValue(latitude);
        location->setLongitudeValue(longitude);
        entries.value(uuid)->setLocation(location);
    }
    // The first list the provider of `journal`'s list hands over.
    QList<QMEntryAnnotation> annotationsOf(QMJournal* journal)
    {
        // The optional tells "nothing delivered yet" from "an empty list delivered", which the
        // tests without matches depend on.
        std::optional<QList<QMEntryAnnotation>> received;
        auto provider = QMEntryAnnotationProvider::create(
            listOf(journal), [&received](const QList<QMEntryAnnotation>& annotations) { received = annotations; });
        provider->startUpdateAnnotations();
        // The callback needs a running main queue, so the wait drives it. On a timeout this check
        // fails, and the empty list returned below cannot pass for a real answer.
        EXPECT_TRUE(platform::runMainQueueUntil([&] { return received.has_value(); }, 60s));
        return received.value_or(QList<QMEntryAnnotation>());
    }
};

} // namespace

TEST_F(QMEntryAnnotationProviderTest, entries_with_places_become_coloured_annotations)
{
    work->setColorHexValue(0x44C0FF);
    place(QStringLiteral("JAN10"), 48.5, 9.25);
    place(QStringLiteral("MAR05"), 0, 0);
    QMTestStore::save(context());

    const QList<QMEntryAnnotation> annotations = annotationsOf(work);
    ASSERT_EQ(annotations.size(), 2);
    // Keyed by entry, so the checks do not depend on the order of the annotations.
    QHash<platform::ManagedObjectID, QMEntryAnnotation> byEntry;
    for (const QMEntryAnnotation& annotation : annotations)
        byEntry.insert(annotation.entryID, annotation);
    const QMEntryAnnotation january = byEntry.value(entries.value(QStringLiteral("JAN10"))->objectID());
    EXPECT_DOUBLE_EQ(january.latitude, 48.5);
    EXPECT_DOUBLE_EQ(january.longitude, 9.25);
    // The colour number splits into bytes: 0x44 is 68, 0xC0 is 192 and 0xFF is 255. It carries no
    // alpha, and the annotation comes out opaque.
    EXPECT_EQ(january.color.red(), 68);
    EXPECT_EQ(january.color.green(), 192);
    EXPECT_EQ(january.color.blue(), 255);
    EXPECT_EQ(january.color.alpha(), 255);
    ASSERT_TRUE(byEntry.contains(entries.value(QStringLiteral("MAR05"))->objectID())) << "0, 0 is a place too";
}

TEST_F(QMEntryAnnotationProviderTest, a_list_without_matches_gives_an_empty_list)
{
    // Silence would not pass as empty: the helper fails unless a list really arrives.
    EXPECT_TRUE(annotationsOf(home).isEmpty());
    EXPECT_TRUE(annotationsOf(work).isEmpty()) << "no entry of the fixture has a place";
}

TEST(QMEntryAnnotationRowsTest, rows_without_a_place_or_identifier_are_skipped)
{
    const QString latitude = QMEntryAnnotationProvider::latitudePropertyString();
    const QString longitude = QMEntryAnnotationProvider::longitudePropertyString();
    EXPECT_EQ(latitude, QStringLiteral("location.latitude"));
    EXPECT_EQ(longitude, QStringLiteral("location.longitude"));
    EXPECT_EQ(QMEntryAnnotationProvider::journalColorString(), QStringLiteral("journal.colorHex"));
    // The first row has both coordinates but no objectID; the second has an objectID key with an
    // invalid value and lacks the longitude. Neither may yield an annotation.
    const QList<QVariantMap> rows = {
        { { latitude, 1.0 }, { longitude, 2.0 } },
        { { QStringLiteral("objectID"), QVariant() }, { latitude, 1.0 } },
    };
    EXPECT_TRUE(QMEntryAnnotationProvider::annotationsFromRows(rows).isEmpty());
}
