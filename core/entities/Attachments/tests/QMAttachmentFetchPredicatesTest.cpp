// Attachment predicates run against a store: kinds, data flags and digests,
// journals, tags and entries, and entry predicates taken through the entry.

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/objectstore/predicate/Expression.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

using platform::ManagedObjectID;
using platform::Predicate;

// Every test gets a fresh copy of one small graph. The travel journal holds starredTrip (tags
// family and food, with the photo) and plainTrip (tag family, with the video). The work journal
// holds office, which has no tags and carries the audio and the PDF. The orphan photo belongs to
// no entry.
class QMAttachmentFetchPredicatesTest : public ::testing::Test {
protected:
    QMAttachmentFetchPredicatesTest()
    {
        travel = QMJournal::insertInManagedObjectContext(&context());
        work = QMJournal::insertInManagedObjectContext(&context());
        family = QMTag::insertInManagedObjectContext(&context());
        food = QMTag::insertInManagedObjectContext(&context());
        // Journals and tags must exist by now, because entry() links to them at once.
        starredTrip = entry(travel, { family, food }, true);
        plainTrip = entry(travel, { family }, false);
        office = entry(work, {}, false);

        photo = attach(QMPhoto::insertInManagedObjectContext(&context()), starredTrip, true, "p");
        video = attach(QMVideo::insertInManagedObjectContext(&context()), plainTrip, false, "v");
        audio = attach(QMAudio::insertInManagedObjectContext(&context()), office, true, "a");
        // Neither the data flag nor the digest is set here, which makes this the one attachment
        // that tests unset values.
        pdf = attach(QMPDFAttachment::insertInManagedObjectContext(&context()), office, std::nullopt, nullptr);
        // Has data and a digest but no entry, so it separates predicates that require an entry
        // from those that merely rule some entries out.
        orphan = attach(QMPhoto::insertInManagedObjectContext(&context()), nullptr, true, "o");
        // Saving comes last, so the whole graph is in the store before a test body fetches or asks
        // for object ids.
        QMTestStore::save(context());
    }

    platform::ManagedObjectContext& context() { return store.mainContext(); }

    QMEntry* entry(QMJournal* journal, const QList<QMTag*>& tags, bool starred)
    {
        QMEntry* made = QMEntry::insertInManagedObjectContext(&context());
        made->setJournal(journal);
        made->setStarredValue(starred);
        for (QMTag* tag : tags)
            made->addTagsObject(tag);
        return made;
    }
    // A nullopt flag and a null md5 leave the attribute unset, which is not the same as storing
    // false or an empty string. The owner may be null, as it is for the orphan.
    QMAttachment* attach(QMAttachment* attachment, QMEntry* owner, std::optional<bool> hasData, const char* md5)
    {
        attachment->setEntry(owner);
        if (hasData)
            attachment->setHasDataValue(*hasData);
        if (md5)
            attachment->setMd5(QString::fromLatin1(md5));
        return attachment;
    }

    // What a fetch of every attachment with `predicate` finds, in the store
    // and among the unsaved objects alike.
    QSet<QMAttachment*> matching(const Predicate& predicate)
    {
        platform::FetchRequest request;
        request.entityName = QStringLiteral("Attachment");
        request.predicate = predicate;
        const auto found = context().executeFetchRequest(request);
        // A failed fetch is recorded here and then yields an empty set. Without this check, a row
        // that expects nothing would pass on a failed fetch.
        EXPECT_TRUE(found.ok());
        // A set makes the comparison independent of fetch order. An object that is no QMAttachment
        // would go in as a null pointer and spoil the match.
        QSet<QMAttachment*> result;
        if (found.ok())
            for (platform::ManagedObject* object : found->objects)
                result.insert(dynamic_cast<QMAttachment*>(object));
        return result;
    }
    static ManagedObjectID idOf(platform::ManagedObject* object) { return object->objectID(); }

    // Declared first, so the store is ready before the constructor body inserts objects into it.
    // The null defaults below are also applied before that body runs, so they do not overwrite
    // what it assigns.
    QMTestStore store;
    QMJournal* travel = nullptr;
    QMJournal* work = nullptr;
    QMTag* family = nullptr;
    QMTag* food = nullptr;
    QMEntry* starredTrip = nullptr;
    QMEntry* plainTrip = nullptr;
    QMEntry* office = nullptr;
    QMAttachment* photo = nullptr;
    QMAttachment* video = nullptr;
    QMAttachment* audio = nullptr;
    QMAttachment* pdf = nullptr;
    QMAttachment* orphan = nullptr;
};

} // namespace

TEST_F(QMAttachmentFetchPredicatesTest, kinds_data_flags_and_digests)
{
    // None of these predicates looks at the entry, so the orphan shows up wherever its kind or
    // flag fits. The video's flag is false and the PDF's is unset, yet both count as missing data;
    // only the PDF lacks a digest.
    const struct {
        const char* name;
        Predicate predicate;
        QSet<QMAttachment*> expected;
    } cases[] = {
        { "photo or video", QMAttachment::predicateForPhotoOrVideo(), { photo, video, orphan } },
        { "visual media include PDFs", QMAttachment::predicateForVisualMedia(), { photo, video, pdf, orphan } },
        { "with data", QMAttachment::predicateForAttachmentsWithFullResolutionData(), { photo, audio, orphan } },
        { "missing data counts an unset flag", QMAttachment::predicateForAttachmentsMissingFullResolutionData(),
            { video, pdf } },
        { "missing digest", QMAttachment::predicateForMissingMD5(), { pdf } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(matching(row.predicate), row.expected);
    }
}

TEST_F(QMAttachmentFetchPredicatesTest, journals_tags_and_excluded_entries)
{
    // A missing journal list and an empty one mean opposite things: nullopt matches whatever has
    // an entry, which leaves out only the orphan, while an empty list matches nothing. For tags,
    // "all" of family and food finds just the photo, since plainTrip lacks food, and "any" adds
    // the video. The negative predicates keep the orphan, because an attachment without an entry
    // has no tag or entry to be excluded by.
    const struct {
        const char* name;
        Predicate predicate;
        QSet<QMAttachment*> expected;
    } cases[] = {
        { "no journal list: any entry", QMAttachment::predicateForInAnyJournal(std::nullopt),
            { photo, video, audio, pdf } },
        { "empty journal list: nothing", QMAttachment::predicateForInAnyJournal(QList<ManagedObjectID> {}), {} },
        { "one journal", QMAttachment::predicateForInAnyJournal(QList<ManagedObjectID> { idOf(work) }),
            { audio, pdf } },
        { "all tags", QMAttachment::predicateForHasAllTags({ idOf(family), idOf(food) }), { photo } },
        { "all of no tags", QMAttachment::predicateForHasAllTags({}), { photo, video, audio, pdf, orphan } },
        { "any tag", QMAttachment::predicateForHasAnyTagInSet({ idOf(food), idOf(family) }), { photo, video } },
        { "none of the tags", QMAttachment::predicateForHasNoneTags({ idOf(food) }), { video, audio, pdf, orphan } },
        { "none of no tags", QMAttachment::predicateForHasNoneTags({}), { photo, video, audio, pdf, orphan } },
        { "excluded entries", QMAttachment::predicateForExcludedEntries({ idOf(office), idOf(plainTrip) }),
            { photo, orphan } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(matching(row.predicate), row.expected);
    }
}

TEST_F(QMAttachmentFetchPredicatesTest, entry_predicates_are_taken_through_the_entry)
{
    using platform::Expression;
    // Written with the entry's own key paths, as for a fetch of entries.
    // predicateForEntryPredicate() has to redirect those paths before the predicate can run on
    // attachments.
    const Predicate starred = Expression::keyPath(QMEntryAttributes::starred()).equalTo(true);
    EXPECT_EQ(matching(QMAttachment::predicateForEntryPredicate(starred)), (QSet<QMAttachment*> { photo }));
    // Both trips are in the travel journal, so it is the starred half that narrows the result to
    // the photo.
    const Predicate both = starred && Expression::keyPath(QMEntryRelationships::journal()).equalTo(idOf(travel));
    const Predicate rewritten = QMAttachment::predicateForEntryPredicate(both);
    // The rewrite goes into the parts of a compound and keeps its And at the top level.
    EXPECT_EQ(rewritten.predicateType(), platform::PredicateType::And);
    EXPECT_EQ(matching(rewritten), (QSet<QMAttachment*> { photo }));
    // A constant predicate has no key path to redirect and must still match nothing afterwards.
    EXPECT_EQ(matching(QMAttachment::predicateForEntryPredicate(Predicate::falsePredicate())), QSet<QMAttachment*> {});
}
