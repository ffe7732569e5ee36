// The attachment data observer: which changes of a context tell its
// handler that an attachment got its file or its thumbnail.

#include "core/entities/Entries/Media/QMAttachmentDataObserver.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/store/SaveNotification.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Photos in a context get a data flag, a digest or a thumbnail flag, and a recording handler notes
// which entry and attachment the observer reports. The fixture saves an entry with two photos and
// a third photo without an entry before a test makes its observer, so the setup is not reported. A
// change is then made and the event ended, which is when the observer hears of it. The remaining
// tests bring the change in by a merge from another context, or drop the handler while the
// observer lives on.
class RecordingHandler : public QMAttachmentDataChangeHandler {
public:
    void entryAttachmentDataLoaded(QMEntry* entry, QMAttachment* attachment) override
    {
        calls.append({ entry, attachment });
    }
    // In the order of the calls and with repeats, because one attachment may rightly be reported
    // twice. The pointers are not owned and are valid as long as the fixture's store.
    QList<QPair<QMEntry*, QMAttachment*>> calls;

    QList<QMAttachment*> attachments() const
    {
        QList<QMAttachment*> result;
        for (const auto& call : calls)
            result.append(call.second);
        return result;
    }
};

// Three photos differ in what an observer should make of them: one that tests usually watch, one
// of the same entry that they may leave out, and one that has no entry to report.
class QMAttachmentDataObserverTest : public ::testing::Test {
protected:
    QMAttachmentDataObserverTest()
    {
        entry = QMEntry::insertInManagedObjectContext(&context());
        watched = photo(QStringLiteral("W"), entry);
        other = photo(QStringLiteral("O"), entry);
        orphan = photo(QStringLiteral("X"), nullptr);
        // Turns the new objects into saved ones. Left pending, their insertion would be part of
        // the first event that an observer sees.
        QMTestStore::save(context());
    }

    platform::ManagedObjectContext& context() { return store.mainContext(); }
    // The owner may be null, which makes a photo without an entry.
    QMPhoto* photo(const QString& identifier, QMEntry* owner)
    {
        QMPhoto* made = QMPhoto::insertInManagedObjectContext(&context());
        made->setIdentifier(identifier);
        made->setEntry(owner);
        return made;
    }
    // Saves before it returns, so it has to be called before the observer is made. The link to the
    // new thumbnail is then no longer a pending change.
    QMPhotoThumbnail* thumbnailOf(QMPhoto* owner)
    {
        QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::insertInManagedObjectContext(&context());
        owner->setThumbnail(thumbnail);
        QMTestStore::save(context());
        return thumbnail;
    }
    // Ends the change event, which posts what changed.
    void endEvent() { context().processPendingChanges(); }

    QMTestStore store;
    QMEntry* entry = nullptr;
    QMPhoto* watched = nullptr;
    QMPhoto* other = nullptr;
    QMPhoto* orphan = nullptr;
    // The fixture holds this reference for the whole test. Without an owner outside the observer
    // the reports would stop, as the last test shows.
    std::shared_ptr<RecordingHandler> handler = std::make_shared<RecordingHandler>();
};

} // namespace

TEST_F(QMAttachmentDataObserverTest, there_is_no_observer_of_no_attachments)
{
    // An empty list gives null and not an observer of everything. Watching the whole context is
    // asked for by the constructor that takes a context.
    EXPECT_EQ(QMAttachmentDataObserver::make({}, handler), nullptr);
    EXPECT_NE(QMAttachmentDataObserver::make({ watched }, handler), nullptr);
}

// Two conditions, each failing on its own in the first event: one photo has an entry but isn't
// watched, the other is watched but has no entry.
TEST_F(QMAttachmentDataObserverTest, data_arriving_is_told_for_watched_attachments_with_an_entry_only)
{
    const auto observer = QMAttachmentDataObserver::make({ watched, orphan }, handler);
    other->setHasDataValue(true);
    orphan->setHasDataValue(true);
    endEvent();
    EXPECT_TRUE(handler->calls.isEmpty()) << "another attachment, and one without entry";

    watched->setHasDataValue(true);
    endEvent();
    // One call in total, so the first event was not reported late together with the second.
    ASSERT_EQ(handler->calls.size(), 1);
    EXPECT_EQ(handler->calls[0].first, entry);
    EXPECT_EQ(handler->calls[0].second, watched);
}

// Made from the context and not from a list, so a photo that was never named to the observer is
// reported too.
TEST_F(QMAttachmentDataObserverTest, an_observer_of_the_context_watches_every_attachment)
{
    QMAttachmentDataObserver observer(context(), handler);
    other->setHasDataValue(true);
    endEvent();
    EXPECT_EQ(handler->attachments(), QList<QMAttachment*> { other });
}

TEST_F(QMAttachmentDataObserverTest, a_new_digest_counts_only_when_the_data_is_there)
{
    // The flags are saved before the observer exists. Changed in the same event as the digests,
    // they could be reported themselves and hide what the digest does.
    watched->setHasDataValue(true);
    other->setHasDataValue(false);
    QMTestStore::save(context());
    QMAttachmentDataObserver observer(context(), handler);
    watched->setMd5(QStringLiteral("0123456789abcdef0123456789abcdef"));
    // Gets a new digest like the other photo, but its flag says false: the digest names a file
    // that has not arrived yet.
    other->setMd5(QStringLiteral("fedcba9876543210fedcba9876543210"));
    endEvent();
    EXPECT_EQ(handler->attachments(), QList<QMAttachment*> { watched });
}

// The two changes lie in different objects, the photo and its thumbnail, and both lead to the same
// attachment. They are not merged into one call, so a handler must cope with being told twice in
// one event.
TEST_F(QMAttachmentDataObserverTest, data_and_thumbnail_in_one_event_are_told_twice)
{
    QMPhotoThumbnail* thumbnail = thumbnailOf(watched);
    const auto observer = QMAttachmentDataObserver::make({ watched }, handler);
    watched->setHasDataValue(true);
    thumbnail->setHasThumbnailDataValue(true);
    endEvent();
    EXPECT_EQ(handler->attachments(), (QList<QMAttachment*> { watched, watched }));
}

// Changes that arrive by a merge are not edits of this context, yet the interface has to learn of
// them in the same way.
TEST_F(QMAttachmentDataObserverTest, refreshed_objects_with_data_are_told_though_nothing_changed_here)
{
    QMPhotoThumbnail* thumbnail = thumbnailOf(other);
    // Another context gives the file and the thumbnail; this one merges.
    std::unique_ptr<QMManagedObjectContext> elsewhere = store.newPrivateContext();
    platform::Notification saved;
    // Keeps the save notification of the other context, which is the input for the merge below.
    platform::ObserverToken token
        = platform::NotificationCenter::defaultCenter().addObserver(platform::ManagedObjectContextDidSaveNotification,
            elsewhere.get(), {}, [&](const platform::Notification& posted) { saved = posted; });
    // Managed objects must not be used across contexts, so their identifiers are handed over and
    // the other context looks up its own objects.
    const platform::ManagedObjectID watchedID = watched->objectID();
    const platform::ManagedObjectID thumbnailID = thumbnail->objectID();
    const platform::ManagedObjectID orphanID = orphan->objectID();
    // Waits until the block has run, so the local variables it refers to are still there and the
    // save is finished when the next line is reached.
    elsewhere->performAndWait([&] {
        for (const auto& id : { watchedID, orphanID })
            dynamic_cast<QMAttachment*>(elsewhere->objectWithID(id))->setHasDataValue(true);
        dynamic_cast<QMPhotoThumbnail*>(elsewhere->objectWithID(thumbnailID))->setHasThumbnailDataValue(true);
        QMTestStore::save(*elsewhere);
    });
    // Makes sure that the save was announced. Merging an empty notification would report nothing
    // and say little about the observer.
    ASSERT_FALSE(saved.name.isEmpty());
    // Made after the other context has saved and before the merge, so whatever it reports comes
    // from the merge.
    QMAttachmentDataObserver observer(context(), handler);
    context().mergeChangesFromContextDidSaveNotification(saved);
    const QList<QMAttachment*> told = handler->attachments();
    // One photo is there for its file and the other for its thumbnail. The set leaves open in
    // which order and how often they were told.
    EXPECT_EQ(QSet<QMAttachment*>(told.begin(), told.end()), (QSet<QMAttachment*> { watched, other }))
        << "the orphan has no entry";
}

// The observer is still alive after the release, so this is about who keeps the handler: the
// observer must not do so, and must cope with its absence.
TEST_F(QMAttachmentDataObserverTest, a_released_handler_turns_changes_into_nothing)
{
    // Counts outside the handler, so calls after its release would show.
    struct CountingHandler : QMAttachmentDataChangeHandler {
        explicit CountingHandler(int& count)
            : count(count)
        {
        }
        void entryAttachmentDataLoaded(QMEntry*, QMAttachment*) override { ++count; }
        // Refers to a variable of the test that outlives the handler, so it can still be read
        // after the release.
        int& count;
    };
    int count = 0;
    auto counting = std::make_shared<CountingHandler>(count);
    const auto observer = QMAttachmentDataObserver::make({ watched }, counting);
    watched->setHasDataValue(true);
    endEvent();
    EXPECT_EQ(count, 1);
    // Gives up the test's only reference. If the observer held one of its own, the next event
    // would raise the count to 2.
    counting.reset();
    // With the data flag already true, a new digest is a change that a live handler would be told
    // about.
    watched->setMd5(QStringLiteral("0123456789abcdef0123456789abcdef"));
    endEvent();
    EXPECT_EQ(count, 1);
}
