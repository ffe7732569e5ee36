// The media of an entry list: order by entry date and order in the entry,
// the media flags acting on entries and on kinds, refetches after
// structural list changes and attachment changes but not after edits.

#include "QMFilteredEntriesResultsControllerFixture.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Lists/QMMediaResultsController.h"

namespace {

class MediaCountingDelegate : public QMMediaResultsControllerDelegate {
public:
    void mediaDataSourceDidChange(QMMediaResultsController& controller) override
    {
        ++calls;
        lastChanged = controller.changedAttachments();
    }
    int calls = 0;
    QList<QMAttachment*> lastChanged;
};

class QMMediaResultsControllerTest : public QMFilteredEntriesListFixture {
protected:
    template <class T> T* attach(const QString& entryUUID, int order, const QString& name)
    {
        T* attachment = T::insertInManagedObjectContext(&context());
        attachment->setEntry(entries.value(entryUUID));
        attachment->setOrderInEntryValue(order);
        attachment->setIdentifier(name);
        return attachment;
    }
    // JAN10: photo p2 (order 1), video v1 (order 0); MAR05: photo p3, audio
    // a1; JAN20: audio a2; HOME01 (the other journal): photo h1.
    void addMedia()
    {
        attach<QMPhoto>(QStringLiteral("JAN10"), 1, QStringLiteral("p2"));
        attach<QMVideo>(QStringLiteral("JAN10"), 0, QStringLiteral("v1"));
        attach<QMPhoto>(QStringLiteral("MAR05"), 0, QStringLiteral("p3"));
        attach<QMAudio>(QStringLiteral("MAR05"), 1, QStringLiteral("a1"));
        attach<QMAudio>(QStringLiteral("JAN20"), 0, QStringLiteral("a2"));
        attach<QMPhoto>(QStringLiteral("HOME01"), 0, QStringLiteral("h1"));
        QMTestStore::save(context());
        drainMainQueue();
    }
    static QStringList namesOf(const QMMediaResultsController& media)
    {
        QStringList names;
        for (qsizetype i = 0; i < media.numberOfAttachments(); ++i)
            names.append(media.attachmentAtIndex(i)->identifier());
        return names;
    }
};

} // namespace

TEST_F(QMMediaResultsControllerTest, media_in_list_order_and_by_kind_flags)
{
    addMedia();
    struct Case {
        const char* name;
        bool ascending, photo, video;
        QStringList expected;
    };
    const QList<Case> cases = {
        { "all kinds, oldest first", true, false, false, { "v1", "p2", "a2", "p3", "a1" } },
        { "all kinds, newest first", false, false, false, { "p3", "a1", "a2", "v1", "p2" } },
        { "photos only", true, true, false, { "p2", "p3" } },
        { "entries with photos and videos, those kinds only", true, true, true, { "v1", "p2" } },
    };
    for (const Case& c : cases) {
        auto list = listOf(work, c.ascending);
        list->criteria()->setHasPhoto(c.photo);
        list->criteria()->setHasVideo(c.video);
        auto media = QMMediaResultsController::create(list);
        EXPECT_EQ(namesOf(*media), c.expected) << c.name;
    }
}

TEST_F(QMMediaResultsControllerTest, refetches_follow_structural_changes_and_attachment_changes)
{
    addMedia();
    auto list = listOf(work, true);
    // The list as a pane shows it: fetched, so it reports its changes.
    ASSERT_EQ(list->countOfResultsWithSections(false), 5);
    auto media = QMMediaResultsController::create(list);
    MediaCountingDelegate delegate;
    media->setDelegate(&delegate);

    // An edit of an entry's text: an update batch, no attachment involved.
    entries.value(QStringLiteral("JAN20"))->setMarkdownText(QStringLiteral("new words"));
    QMTestStore::save(context());
    drainMainQueue();
    EXPECT_EQ(delegate.calls, 0);

    // Deleting an entry without media: one structural batch, one refetch.
    context().deleteObject(entries.value(QStringLiteral("MAR15")));
    QMTestStore::save(context());
    drainMainQueue();
    drainMainQueue();
    EXPECT_EQ(delegate.calls, 1);

    // A changed photo is refetched and named to the delegate.
    QMAttachment* photo = media->attachmentAtIndex(1);
    ASSERT_EQ(photo->identifier(), QStringLiteral("p2"));
    EXPECT_EQ(media->indexOfAttachment(photo), 1);
    photo->setWidthValue(640);
    QMTestStore::save(context());
    drainMainQueue();
    EXPECT_GE(delegate.calls, 2);
    EXPECT_TRUE(delegate.lastChanged.contains(photo));

    // A criteria change refetches at once.
    const int before = delegate.calls;
    list->criteria()->setHasPhoto(true);
    EXPECT_EQ(delegate.calls, before + 1);
    EXPECT_EQ(namesOf(*media), (QStringList { "p2", "p3" }));
    EXPECT_EQ(media->indexOfAttachment(nullptr), -1);
}

// A list that does not report changed attachments still takes in one that
// was inserted on its own and only then given its entry: the insert alone
// matched nothing, the change of its entry makes it one of the list's.
TEST_F(QMMediaResultsControllerTest, an_attachment_given_its_entry_after_its_insert_joins_the_list)
{
    addMedia();
    auto list = listOf(work, true);
    ASSERT_EQ(list->countOfResultsWithSections(false), 5);
    auto media = QMMediaResultsController::create(list);
    media->setNotifyForChangedAttachments(false);
    MediaCountingDelegate delegate;
    media->setDelegate(&delegate);
    const qsizetype before = media->numberOfAttachments();

    QMPhoto* late = QMPhoto::insertInManagedObjectContext(&context());
    late->setIdentifier(QStringLiteral("late"));
    context().processPendingChanges();
    late->setEntry(entries.value(QStringLiteral("JAN20")));
    QMTestStore::save(context());
    drainMainQueue();
    EXPECT_EQ(media->numberOfAttachments(), before + 1) << namesOf(*media).join(' ').toStdString();
    EXPECT_TRUE(namesOf(*media).contains(QStringLiteral("late")));
}
