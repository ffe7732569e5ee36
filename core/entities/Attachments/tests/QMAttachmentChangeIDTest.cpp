// Which saved attachment changes make the entry "changed" for sync.

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <functional>

namespace {

// Each row of a table makes one change to a saved photo, and the test compares two answers with
// the expected one: what needsChangeIDUpdate says while the change is pending, and whether the
// entry's changeID differs after the save. The further tests take the cases a row can't express: a
// photo without an entry, a photo marked for deletion, an entry whose changeID was already set,
// and two photos saved together. They share one order of calls: a first save sets the baseline,
// then comes the change, then the question, then the second save where there is one.
struct ChangeIDCase {
    const char* name;
    bool withMD5 = true;
    bool withEntry = true;
    // Marks the context before the change, so the same favorite change that renews in the first
    // row must leave the identifier alone here.
    bool automated = false;
    std::function<void(QMPhoto&, platform::ManagedObjectContext&)> change;
    // One expectation for two checks: the answer of needsChangeIDUpdate before the save and the
    // comparison of identifiers after it.
    bool renews;
};

// The tests need a digest that is present, not one that matches a file. The "no md5" row shows
// that without one even a favorite change renews nothing.
const QString kChangeIDTestDigest = QStringLiteral("00112233445566778899aabbccddeeff");

} // namespace

TEST(QMAttachmentChangeIDTest, saving_an_attachment_renews_the_entry_change_identifier_only_for_user_visible_changes)
{
    QMRegisterValueTransformers();
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    const ChangeIDCase cases[] = {
        { "favorite", true, true, false, [](QMPhoto& p, auto&) { p.setFavoriteValue(true); }, true },
        { "date", true, true, false, [&](QMPhoto& p, auto&) { p.setDate(when); }, true },
        { "type", true, true, false, [](QMPhoto& p, auto&) { p.setType(QStringLiteral("png")); }, true },
        { "location", true, true, false,
            [](QMPhoto& p, auto& c) { p.setLocation(QMLocation::insertInManagedObjectContext(&c)); }, true },
        { "thumbnail", true, true, false,
            [](QMPhoto& p, auto& c) { p.setThumbnail(QMPhotoThumbnail::insertInManagedObjectContext(&c)); }, true },
        { "bookkeeping together with favorite", true, true, false,
            [](QMPhoto& p, auto&) {
                // A bookkeeping key next to a visible one must not hide it: hasData alone gives
                // false, but together with favorite the row still expects true.
                p.setHasDataValue(true);
                p.setFavoriteValue(true);
            },
            true },
        { "hasData only", true, true, false, [](QMPhoto& p, auto&) { p.setHasDataValue(true); }, false },
        { "appleLocalIdentifier only", true, true, false,
            [](QMPhoto& p, auto&) { p.setAppleLocalIdentifier(QStringLiteral("L/1")); }, false },
        { "orderInEntry only", true, true, false, [](QMPhoto& p, auto&) { p.setOrderInEntryValue(3); }, false },
        { "lastMediaMatchAttemptDate only", true, true, false,
            [&](QMPhoto& p, auto&) { p.setLastMediaMatchAttemptDate(when); }, false },
        { "lastAppleIdentifierUpdateErrorDate only", true, true, false,
            [&](QMPhoto& p, auto&) { p.setLastAppleIdentifierUpdateErrorDate(when); }, false },
        { "all bookkeeping keys", true, true, false,
            [&](QMPhoto& p, auto&) {
                // The same five keys as in the single rows above, now in one save. Together they
                // must stay as quiet as they are one by one.
                p.setHasDataValue(true);
                p.setAppleLocalIdentifier(QStringLiteral("L/1"));
                p.setOrderInEntryValue(3);
                p.setLastMediaMatchAttemptDate(when);
                p.setLastAppleIdentifierUpdateErrorDate(when);
            },
            false },
        { "no md5", false, true, false, [](QMPhoto& p, auto&) { p.setFavoriteValue(true); }, false },
        { "automated context", true, true, true, [](QMPhoto& p, auto&) { p.setFavoriteValue(true); }, false },
        { "nothing changed", true, true, false, [](QMPhoto&, auto&) {}, false },
    };
    for (const ChangeIDCase& row : cases) {
        SCOPED_TRACE(row.name);
        // A new store for each row keeps the automated mark and the pending objects of one row out
        // of the next.
        QMTestStore store;
        platform::ManagedObjectContext& context = store.mainContext();
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
        if (row.withMD5)
            photo->setMd5(kChangeIDTestDigest);
        photo->setEntry(entry);
        // Saving here takes the insertions, the digest and the entry link out of the pending
        // changes, so the row's own change is the only thing the second save has to judge.
        QMTestStore::save(context);
        // Read after the baseline save, so an identifier given while the entry was inserted or
        // first saved doesn't count as a renewal.
        const QString before = entry->changeID();
        // Set after the baseline save, so the mark covers just the change under test.
        setMakesAutomatedChanges(context, row.automated);

        row.change(*photo, context);
        // Asked before the save, because the answer depends on changes that are still pending.
        EXPECT_EQ(photo->needsChangeIDUpdate(), row.renews);
        QMTestStore::save(context);
        EXPECT_EQ(entry->changeID() != before, row.renews) << entry->changeID().toStdString();
    }
}

// Works on pending changes alone: nothing is saved after the baseline, so the answers come from
// the state of the objects in the context.
TEST(QMAttachmentChangeIDTest, an_attachment_without_entry_or_being_deleted_needs_no_renewal)
{
    QMTestStore store;
    platform::ManagedObjectContext& context = store.mainContext();
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    // Has a digest and gets a favorite change like the other photo, which leaves the absent entry
    // as the reason for its answer.
    QMPhoto* loose = QMPhoto::insertInManagedObjectContext(&context);
    loose->setMd5(kChangeIDTestDigest);
    QMPhoto* doomed = QMPhoto::insertInManagedObjectContext(&context);
    doomed->setMd5(kChangeIDTestDigest);
    doomed->setEntry(entry);
    QMTestStore::save(context);

    loose->setFavoriteValue(true);
    EXPECT_FALSE(loose->needsChangeIDUpdate());
    doomed->setFavoriteValue(true);
    // Proves that the change would renew the identifier. Without this step the false answer below
    // could have come from something other than the deletion.
    ASSERT_TRUE(doomed->needsChangeIDUpdate());
    context.deleteObject(doomed);
    // The deletion is not saved yet, so the answer has to change as soon as the object is marked
    // deleted.
    EXPECT_FALSE(doomed->needsChangeIDUpdate());
}

// A changeID that is itself a pending change wins over a renewal. Once it has been saved it is an
// ordinary value again, and the next attachment change replaces it.
TEST(QMAttachmentChangeIDTest, an_entry_whose_change_identifier_changed_in_this_save_keeps_it)
{
    QMTestStore store;
    platform::ManagedObjectContext& context = store.mainContext();
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    QMPhoto* first = QMPhoto::insertInManagedObjectContext(&context);
    QMPhoto* second = QMPhoto::insertInManagedObjectContext(&context);
    for (QMPhoto* photo : { first, second }) {
        photo->setMd5(kChangeIDTestDigest);
        photo->setEntry(entry);
    }
    QMTestStore::save(context);

    // Must be set in the same round of changes as the favorite below. Saved on its own first, it
    // would no longer hold back the renewal.
    entry->setChangeID(QStringLiteral("SET-BY-CALLER"));
    first->setFavoriteValue(true);
    EXPECT_FALSE(first->needsChangeIDUpdate());
    QMTestStore::save(context);
    EXPECT_EQ(entry->changeID(), QStringLiteral("SET-BY-CALLER"));

    // Two changed attachments in one save renew it once: the second sees
    // the first one's renewal.
    int renewals = 0;
    // Counts writes of the key and not just a different end value, since two renewals in one save
    // would also end in a new identifier.
    platform::ObserverToken token
        = entry->addObserver(QMEntryAttributes::changeID(), [&](const platform::KeyValueChange&) { ++renewals; });
    // The flag was saved as true above, so false is a real change. Both photos now have a visible
    // change pending for the same entry.
    first->setFavoriteValue(false);
    second->setFavoriteValue(true);
    QMTestStore::save(context);
    EXPECT_EQ(renewals, 1);
    // The caller's value went in with the previous save, so it does not protect the entry in this
    // one.
    EXPECT_NE(entry->changeID(), QStringLiteral("SET-BY-CALLER"));
}
