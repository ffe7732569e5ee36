// The media pane tests' store: "Work" and "Home" journals with dated photos, video, audio and PDF.
#include "MediaPaneFixture.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMMediaResultsController.h"

#include "platform/dispatch/MainQueueRunner.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>

using namespace std::chrono_literals;

// Gives each test a fresh store with known journals, entries and attachments, plus a filter over
// one journal. SetUp saves the journals first, then inserts entries and attaches media to them; an
// entry must be inserted before anything is attached, because attach finds it by uuid in
// `entries`. Whatever changes the store must be followed by a drained main queue before a test
// reads results, which save does itself. The raw pointers in the members and hashes belong to the
// store's context, so they are good only while `store` lives.
void MediaPaneFixture::SetUp()
{
    store = std::make_unique<QMTestStore>();
    work = QMJournal::insertInManagedObjectContext(&context());
    work->setName(QStringLiteral("Work"));
    work->setSortOrderValue(0);
    home = QMJournal::insertInManagedObjectContext(&context());
    home->setName(QStringLiteral("Home"));
    home->setSortOrderValue(1);
    trash = QMJournal::trashJournalInContext(context());
    save();
    insertEntry(work, day2024(1, 10), QStringLiteral("JAN10"))->setStarredValue(true);
    insertEntry(work, day2024(1, 20), QStringLiteral("JAN20"));
    insertEntry(work, day2024(3, 5), QStringLiteral("MAR05"));
    insertEntry(home, day2024(2, 1), QStringLiteral("FEB01"));
    attach<QMVideo>(QStringLiteral("JAN10"), 0, QStringLiteral("v1"));
    attach<QMPhoto>(QStringLiteral("JAN10"), 1, QStringLiteral("p1"));
    attach<QMPhoto>(QStringLiteral("JAN10"), 2, QStringLiteral("p2"));
    attach<QMAudio>(QStringLiteral("JAN20"), 0, QStringLiteral("a1"));
    attach<QMPDFAttachment>(QStringLiteral("MAR05"), 0, QStringLiteral("d1"));
    attach<QMPhoto>(QStringLiteral("MAR05"), 1, QStringLiteral("p3"));
    attach<QMPhoto>(QStringLiteral("FEB01"), 0, QStringLiteral("h1"));
    save();

    auto criteria = QMFilteredEntriesCriteria::criteriaWithContext(&context());
    // Only Work is listed, so photo h1 and its entry FEB01 are in the store but outside the
    // filter; a test that sees h1 through this filter has found a leak between journals.
    criteria->setJournals(QSet<QMJournal*> { work });
    filter = QMFilteredEntriesResultsController::create(&context(), criteria);
    // Fetched, as a shown list is, so it reports its changes.
    filter->countOfResultsWithSections(false);
    drainMainQueue();
}

void MediaPaneFixture::TearDown()
{
    // The filter is released while the store still exists, and the drain then runs work already
    // queued against the context.
    filter.reset();
    drainMainQueue();
}

QDateTime MediaPaneFixture::day2024(int month, int day, int hour)
{
    // Noon UTC by default, and insertEntry passes UTC as well, so the calendar day does not depend
    // on the machine's time zone.
    return QDateTime(QDate(2024, month, day), QTime(hour, 0), QTimeZone::utc());
}

QMEntry* MediaPaneFixture::insertEntry(QMJournal* journal, const QDateTime& date, const QString& uuid)
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
    entry->setUuid(uuid);
    entry->setJournal(journal);
    entry->setCreationDate(date, QTimeZone::utc());
    entry->setMarkdownText(QStringLiteral("Entry %1").arg(uuid));
    // A repeated uuid replaces the earlier entry here, and attach then reaches only the newer one.
    entries.insert(uuid, entry);
    return entry;
}

void MediaPaneFixture::save()
{
    QMTestStore::save(context());
    drainMainQueue();
}

void MediaPaneFixture::drainMainQueue()
{
    // Twice: work queued by the first round (a refetch) runs in the second.
    for (int round = 0; round < 2; ++round) {
        // Shared with the queued block, because a wait that times out leaves this function while
        // the block may still be pending.
        auto reached = std::make_shared<std::atomic<bool>>(false);
        context().perform([reached] { reached->store(true); });
        // A failed ASSERT returns from this function only; the caller carries on in a test already
        // marked as failed.
        ASSERT_TRUE(platform::runMainQueueUntil([&] { return reached->load(); }, 60s));
        QCoreApplication::processEvents();
    }
}

QStringList MediaPaneFixture::namesOf(const QMMediaResultsController& media)
{
    QStringList names;
    for (qsizetype i = 0; i < media.numberOfAttachments(); ++i)
        names.append(media.attachmentAtIndex(i)->identifier());
    return names;
}
