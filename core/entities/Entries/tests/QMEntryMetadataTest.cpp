// Entry metadata: waiting blocks, chosen places cancelling fetches, hashtags becoming tags, and
// tags ordered by use then name.
#include "core/entities/Entries/tests/QMEntryContentTestSupport.h"

#include "core/entities/Entries/Metadata/QMEntryMetadataFetcher.h"
#include "core/entities/EntryContext/QMMusic.h"
#include "core/entities/EntryContext/QMUserActivity.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/entities/Tags/QMTag.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace entrycontent;

namespace {

// Holds every fetch operation until released, noting which ran to their end
// without being cancelled.
class HeldWorkWithCompletedKinds {
public:
    // The hook is static and so shared by all fetchers. The object must be created before a test
    // starts a fetch and must outlive the operations, because the installed work captures this.
    HeldWorkWithCompletedKinds()
    {
        QMEntryMetadataFetcher::setOperationWork(
            [this](const QMEntryMetadataFetcher::Request& request, const std::function<bool()>& isCancelled) {
                std::unique_lock lock(m_lock);
                // The wait gives up the lock while blocked, so the test can still call the other
                // methods. Since the flag is tested first, an operation that starts after
                // release() passes straight through.
                m_changed.wait(lock, [&] { return m_released; });
                // Cancellation is read only after the release. A test can therefore cancel while
                // the work is held and be sure that the operation sees it.
                if (!isCancelled())
                    m_completedKinds.append(request.kind);
            });
    }
    // Releasing comes first, so a test that leaves early through an ASSERT does not leave
    // operations blocked in the wait. Then the hook is emptied, so later tests do not call into
    // this object.
    ~HeldWorkWithCompletedKinds()
    {
        release();
        QMEntryMetadataFetcher::setOperationWork({});
    }
    // One way only: the flag is never reset, so later operations are not held. Several operations
    // may be waiting, which is why all of them are notified.
    void release()
    {
        std::lock_guard lock(m_lock);
        m_released = true;
        m_changed.notify_all();
    }
    // Kinds whose work ran to its end uncancelled.
    QList<QMEntryMetadataFetcher::Kind> completedKinds()
    {
        std::lock_guard lock(m_lock);
        return m_completedKinds;
    }

private:
    // Guards both the release flag and the list of kinds.
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_released = false;
    QList<QMEntryMetadataFetcher::Kind> m_completedKinds;
};

class QMEntryMetadataTest : public ::testing::Test {
protected:
    QMTestStore store;
};

TEST_F(QMEntryMetadataTest, waiting_blocks_run_at_once_without_a_fetch)
{
    QMEntry* entry = newEntry(store);
    int calls = 0;
    // With no fetch to wait for, the block runs inside this call: the count is already 1 on the
    // next line, without any event loop in between.
    entry->addFetchingDoneCompletionBlock([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(entry->isLocationFetchUnderway());
    EXPECT_FALSE(entry->isWeatherFetchUnderway());
}

TEST_F(QMEntryMetadataTest, waiting_blocks_run_once_after_the_last_operation)
{
    HeldWorkWithCompletedKinds work;
    QMEntry* entry = newEntry(store);
    entry->fetchUserActivity();
    // Underway means running: the queue starts the operation on its own.
    EXPECT_TRUE(runUntil([&] { return entry->isUserActivityFetchUnderway(); }));
    // The blocks add 1 and 10, so a total of 11 is reached only if each ran exactly once. A block
    // that ran twice would give 12 or 21.
    int calls = 0;
    entry->addFetchingDoneCompletionBlock([&] { ++calls; });
    entry->addFetchingDoneCompletionBlock([&] { calls += 10; });

    // Built for the same entry but never handed to it. Its report must not set off the waiting
    // blocks while the real operation is still held.
    QMEntryMetadataFetcher stale(entry);
    entry->fetchingIsDone(&stale);
    EXPECT_EQ(calls, 0) << "a fetcher the entry does not hold is ignored";

    work.release();
    // The wait ends at the first change, so finding 11 straight after it shows that both blocks
    // ran in the same pass.
    ASSERT_TRUE(runUntil([&] { return calls != 0; }));
    EXPECT_EQ(calls, 11);
    EXPECT_FALSE(entry->isUserActivityFetchUnderway());
    // Asking again finds no blocks left, because they are dropped once run.
    entry->checkForMetadataFetchingDone();
    EXPECT_EQ(calls, 11) << "the blocks run once";
}

TEST_F(QMEntryMetadataTest, choosing_a_place_cancels_the_location_fetch)
{
    HeldWorkWithCompletedKinds work;
    QMEntry* entry = newEntry(store);
    // No location is given, so the current one has to be fetched as well.
    entry->fetchReverseGeoLocationAndWeatherForLocation(nullptr, QDateTime::currentDateTime());
    ASSERT_TRUE(entry->isLocationFetchUnderway());
    // Set by hand, so that the later check can tell whether choosing a place leaves existing
    // weather alone.
    entry->setWeather(QMWeather::insertInManagedObjectContext(&store.mainContext()));
    QMLocation* chosen = QMLocation::insertInManagedObjectContext(&store.mainContext());

    // Called while the operations are held, so the location kinds are cancelled before their work
    // can finish.
    entry->cancelFetchAndSetLocation(chosen);
    EXPECT_EQ(entry->location(), chosen);
    EXPECT_NE(entry->weather(), nullptr) << "a place keeps the weather";

    bool done = false;
    // The weather operation is still held, so this block waits for it. Once it runs, the list of
    // completed kinds is final.
    entry->addFetchingDoneCompletionBlock([&] { done = true; });
    work.release();
    ASSERT_TRUE(runUntil([&] { return done; }));
    const auto completed = work.completedKinds();
    EXPECT_FALSE(completed.contains(QMEntryMetadataFetcher::Kind::CurrentLocation));
    EXPECT_FALSE(completed.contains(QMEntryMetadataFetcher::Kind::ReverseGeoLocation));
    // Cancelling is limited to the location kinds. The weather fetch started by the same call runs
    // to its end.
    EXPECT_TRUE(completed.contains(QMEntryMetadataFetcher::Kind::Weather));

    entry->cancelFetchAndSetLocation(nullptr);
    EXPECT_EQ(entry->location(), nullptr);
    EXPECT_EQ(entry->weather(), nullptr) << "no place clears the weather";
}

TEST_F(QMEntryMetadataTest, hashtags_become_tags_and_leave_them)
{
    // "#123" has only digits and "a#b" has its sign inside a word, so neither counts. The comma
    // after "#friends" ends the hashtag and is not part of it.
    QMEntry* entry = newEntry(store, QStringLiteral("Off on a #trip with #friends, not #123 or a#b"));
    // One of the two tags exists beforehand, so the test covers both reusing a tag and creating
    // one.
    QMTag* friends = QMTag::createTagWithName(QStringLiteral("friends"), store.mainContext());
    QSet<QString> hashtags = entry->ensureHashtags();
    EXPECT_EQ(hashtags, (QSet<QString> { QStringLiteral("trip"), QStringLiteral("friends") }));
    QMTag* trip = QMTag::existingTagWithName(QStringLiteral("trip"), store.mainContext());
    ASSERT_NE(trip, nullptr) << "a missing tag is created";
    const QList<QMTag*> tags = entry->tags();
    EXPECT_EQ(QSet<QMTag*>(tags.begin(), tags.end()), (QSet<QMTag*> { trip, friends }));

    entry->setMarkdownText(QStringLiteral("Off with #friends"));
    // The set from the earlier call tells which tags came from hashtags. With {trip, friends}
    // before and {friends} now, "trip" is taken off the entry.
    hashtags = entry->ensureHashtagsWithStartingHashtags(hashtags);
    EXPECT_EQ(hashtags, QSet<QString> { QStringLiteral("friends") });
    EXPECT_EQ(entry->tags(), QList<QMTag*> { friends });
    EXPECT_FALSE(trip->isDeleted()) << "the tag itself stays";
}

TEST_F(QMEntryMetadataTest, hashtags_come_from_the_rich_text_content)
{
    QMEntry* entry = newEntry(store);
    // The second argument is used only when the document has no text of its own: "#other" is
    // ignored here, while the empty contents below fall back to "#fallback".
    entry->setRichTextJSON(QStringLiteral(R"({"contents":[{"text":"day at the #beach"}]})"), QStringLiteral("#other"));
    EXPECT_EQ(entry->hashtagsSet(), QSet<QString> { QStringLiteral("beach") });
    entry->setRichTextJSON(QStringLiteral(R"({"contents":[]})"), QStringLiteral("#fallback"));
    EXPECT_EQ(entry->hashtagsSet(), QSet<QString> { QStringLiteral("fallback") });
}

TEST_F(QMEntryMetadataTest, ordered_tags_by_use_then_name)
{
    QMTag* often = QMTag::createTagWithName(QStringLiteral("zeta"), store.mainContext());
    QMTag* b = QMTag::createTagWithName(QStringLiteral("beta"), store.mainContext());
    QMTag* a = QMTag::createTagWithName(QStringLiteral("alpha"), store.mainContext());
    QMEntry* entry = newEntry(store);
    // The tags are added neither in name order nor in order of use, so returning them as inserted
    // would fail.
    entry->addTags({ b, often, a });
    for (int i = 0; i < 4; ++i)
        newEntry(store)->addTagsObject(often);
    // Uses are now five for zeta (this entry and four more) and two each for alpha and beta. Zeta
    // therefore leads, and the tie is settled by name.
    newEntry(store)->addTags({ a, b });
    EXPECT_EQ(entry->orderedTags(), (QList<QMTag*> { often, a, b }));
    // The names are sorted alphabetically and ignore use, so they do not line up with
    // orderedTags().
    EXPECT_EQ(
        entry->tagNames(), (QStringList { QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("zeta") }));

    // "alpha" is already on the entry and adds nothing, so three tags become four.
    entry->addTagsWithTagNames({ QStringLiteral("new"), QStringLiteral("alpha") });
    EXPECT_EQ(entry->tags().size(), 4);
}

TEST_F(QMEntryMetadataTest, source_round_trips_through_its_string)
{
    QMEntry* entry = newEntry(store);
    EXPECT_FALSE(entry->source());
    // The identifier contains a dash itself. Reading "photomoment-ID-1" back must split at the
    // first dash; splitting at the last would give "photomoment-ID" and "1".
    entry->setSource(QMEntrySource(QMEntrySource::Type::PhotoMoment, QStringLiteral("ID-1")));
    EXPECT_EQ(entry->sourceString(), QStringLiteral("photomoment-ID-1"));
    EXPECT_EQ(entry->source(), QMEntrySource(QMEntrySource::Type::PhotoMoment, QStringLiteral("ID-1")));
    entry->setSource(std::nullopt);
    EXPECT_TRUE(entry->sourceString().isEmpty());
}

// The copy shares the journal and the tags with its source but gets its own photo, location,
// weather, music and activity, so editing those on one entry does not change the other.
TEST_F(QMEntryMetadataTest, deep_copy_has_its_own_identity_media_and_context)
{
    QMEntry* entry = newEntry(store);
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
    entry->setJournal(journal);
    QMTag* tag = QMTag::createTagWithName(QStringLiteral("t"), store.mainContext());
    entry->addTagsObject(tag);
    QMPhoto* photo = newAttachment<QMPhoto>(store, QStringLiteral("PHOTO1"), entry);
    entry->setMarkdownText(QStringLiteral("Day ") + photoEmbed(QStringLiteral("PHOTO1")));
    entry->setLocation(QMLocation::insertInManagedObjectContext(&store.mainContext()));
    entry->setWeather(QMWeather::insertInManagedObjectContext(&store.mainContext()));
    entry->setMusic(QMMusic::insertInManagedObjectContext(&store.mainContext()));
    entry->setUserActivity(QMUserActivity::insertInManagedObjectContext(&store.mainContext()));
    // A value to look for in the copy: a new but empty location would pass the pointer checks.
    entry->location()->setLocalityName(QStringLiteral("Oslo"));

    QMEntry* copy = entry->deepCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->uuid(), entry->uuid());
    EXPECT_EQ(copy->journal(), journal);
    EXPECT_EQ(copy->tags(), QList<QMTag*> { tag });
    ASSERT_EQ(copy->attachments().size(), 1);
    QMAttachment* copiedPhoto = copy->attachments().first();
    EXPECT_NE(copiedPhoto, photo);
    EXPECT_NE(copiedPhoto->identifier(), QStringLiteral("PHOTO1"));
    EXPECT_EQ(photo->identifier(), QStringLiteral("PHOTO1"));
    // The body of the copy has to name the new photo. With the old identifier it would point at an
    // attachment of the source entry.
    EXPECT_EQ(copy->markdownText(), QStringLiteral("Day ") + photoEmbed(copiedPhoto->identifier()));
    EXPECT_EQ(entry->markdownText(), QStringLiteral("Day ") + photoEmbed(QStringLiteral("PHOTO1")));
    ASSERT_NE(copy->location(), nullptr);
    EXPECT_NE(copy->location(), entry->location());
    EXPECT_EQ(copy->location()->localityName(), QStringLiteral("Oslo"));
    EXPECT_NE(copy->weather(), nullptr);
    EXPECT_NE(copy->weather(), entry->weather());
    EXPECT_NE(copy->music(), entry->music());
    EXPECT_NE(copy->userActivity(), entry->userActivity());
    // The inequality checks above would also hold if the copy had no music or activity at all, so
    // presence is checked separately.
    EXPECT_NE(copy->music(), nullptr);
    EXPECT_NE(copy->userActivity(), nullptr);
}

} // namespace
