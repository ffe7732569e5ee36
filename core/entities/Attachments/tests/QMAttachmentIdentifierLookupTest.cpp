// Finding attachments by identifiers, photo-library identifier and sync
// identifier, and the identifiers embedded in markdown.

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include <gtest/gtest.h>

namespace {

// The store is declared before `context` because the reference is initialised from it. The helpers
// only insert objects, so a test has to call `QMTestStore::save` itself once its graph is
// complete.
struct LookupFixture {
    QMTestStore store;
    platform::ManagedObjectContext& context = store.mainContext();

    // Each call inserts a journal of its own, so entries made with different sync journal IDs do
    // not share a parent and a lookup can tell them apart by journal as well as by entry UUID.
    QMEntry* entry(const QString& uuid, const QString& syncJournalID)
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
        journal->setSyncJournalID(syncJournalID);
        QMEntry* made = QMEntry::insertInManagedObjectContext(&context);
        made->setUuid(uuid);
        made->setJournal(journal);
        return made;
    }

    // With the defaults the photo belongs to no entry and has an empty photo-library identifier,
    // which is enough for lookups that go by identifier alone.
    QMPhoto* photo(const QString& identifier, QMEntry* owner = nullptr, const QString& localIdentifier = {})
    {
        QMPhoto* made = QMPhoto::insertInManagedObjectContext(&context);
        made->setIdentifier(identifier);
        made->setAppleLocalIdentifier(localIdentifier);
        made->setEntry(owner);
        return made;
    }
};

} // namespace

TEST(QMAttachmentIdentifierLookup, existing_attachments_follow_the_requested_order)
{
    LookupFixture f;
    QMPhoto* a = f.photo(QStringLiteral("A"));
    QMAudio* b = QMAudio::insertInManagedObjectContext(&f.context);
    b->setIdentifier(QStringLiteral("B"));
    QMTestStore::save(f.context);

    // The request B, A, C, B gives b, a, b. C matches nothing and is left out rather than returned
    // as a null slot, and the repeated B yields the same object twice. The result can therefore be
    // shorter than the request, and positions need not line up with it.
    const QList<QMAttachment*> found = QMAttachment::existingAttachments(
        { QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B") }, f.context);
    EXPECT_EQ(found, (QList<QMAttachment*> { b, a, b }));
    // An empty request gives an empty list even though the store holds two attachments; it does
    // not mean "no filter".
    EXPECT_TRUE(QMAttachment::existingAttachments({}, f.context).isEmpty());
}

TEST(QMAttachmentIdentifierLookup, single_lookups_require_the_entry)
{
    LookupFixture f;
    QMEntry* e1 = f.entry(QStringLiteral("E1"), QStringLiteral("J1"));
    QMEntry* e2 = f.entry(QStringLiteral("E2"), QStringLiteral("J2"));
    // Both photos carry the photo-library identifier L1, so only the entry UUID can decide which
    // one a lookup returns.
    QMPhoto* inE1 = f.photo(QStringLiteral("P1"), e1, QStringLiteral("L1"));
    QMPhoto* inE2 = f.photo(QStringLiteral("P2"), e2, QStringLiteral("L1"));
    QMTestStore::save(f.context);

    EXPECT_EQ(
        QMAttachment::existingAttachmentWithAssetLocalIdentifier(QStringLiteral("L1"), QStringLiteral("E1"), f.context),
        inE1);
    EXPECT_EQ(
        QMAttachment::existingAttachmentWithAssetLocalIdentifier(QStringLiteral("L1"), QStringLiteral("E2"), f.context),
        inE2);
    // Entry E1 exists and has a photo, but none with L2, so a matching entry alone is not enough.
    EXPECT_EQ(
        QMAttachment::existingAttachmentWithAssetLocalIdentifier(QStringLiteral("L2"), QStringLiteral("E1"), f.context),
        nullptr);
    EXPECT_EQ(
        QMAttachment::existingAttachmentWithIdentifier(QStringLiteral("P1"), QStringLiteral("E1"), f.context), inE1);
    // P1 exists in the store but under E1. Asking for it under E2 gives null instead of falling
    // back to a match on the identifier alone.
    EXPECT_EQ(
        QMAttachment::existingAttachmentWithIdentifier(QStringLiteral("P1"), QStringLiteral("E2"), f.context), nullptr);
}

TEST(QMAttachmentIdentifierLookup, sync_identifier_lookup_by_identifier_alone_only_when_both_ids_are_empty)
{
    LookupFixture f;
    QMPhoto* photo = f.photo(QStringLiteral("P1"), f.entry(QStringLiteral("E1"), QStringLiteral("J1")));
    QMTestStore::save(f.context);

    // The photo is J1/E1/P1. With all three parts given, each must match, so J2/E1/P1 and J1/E2/P1
    // find nothing. With journal and entry both empty, P1 alone is enough. With just one of them
    // empty the lookup fails: an empty part is not a wildcard.
    const struct {
        QString journalID;
        QString entryID;
        QString attachmentID;
        bool found;
    } cases[] = {
        { QStringLiteral("J1"), QStringLiteral("E1"), QStringLiteral("P1"), true },
        { QString(), QString(), QStringLiteral("P1"), true },
        { QString(), QString(), QStringLiteral("P9"), false },
        { QStringLiteral("J1"), QString(), QStringLiteral("P1"), false },
        { QString(), QStringLiteral("E1"), QStringLiteral("P1"), false },
        { QStringLiteral("J2"), QStringLiteral("E1"), QStringLiteral("P1"), false },
        { QStringLiteral("J1"), QStringLiteral("E2"), QStringLiteral("P1"), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.journalID.toStdString() << "/" << c.entryID.toStdString() << "/"
                                        << c.attachmentID.toStdString());
        EXPECT_EQ(QMAttachment::fetchAttachment({ c.journalID, c.entryID, c.attachmentID }, f.context),
            c.found ? photo : nullptr);
    }
}

TEST(QMAttachmentIdentifierLookup, identifiers_embedded_in_text_in_order_with_repeats)
{
    // Both URL forms count, and a repeated identifier is listed again in text order, giving AAA,
    // BBB, AAA. The last text gives nothing: its first URL stands bare, without the image markup,
    // and its second is an embed with other text in front of it on the same line.
    const struct {
        QString text;
        QStringList identifiers;
    } cases[] = {
        { QString(), {} },
        { QStringLiteral("![](quillmark-moment://AAA)\n![](quillmark-moment:/audio/BBB)\n![](quillmark-moment://AAA)"),
            { QStringLiteral("AAA"), QStringLiteral("BBB"), QStringLiteral("AAA") } },
        { QStringLiteral("see quillmark-moment://AAA and x![](quillmark-moment://BBB)"), {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(QMAttachment::attachmentIDsEmbeddedInText(c.text), c.identifiers);
    }
}
