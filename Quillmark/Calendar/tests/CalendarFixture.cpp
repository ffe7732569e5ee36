// The calendar tests' store: "Work" and "Home" journals, filters, a fixed now, and save and drain
// helpers.
#include "CalendarFixture.h"

#include "Quillmark/Calendar/CalendarViewController.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"

#include "platform/dispatch/MainQueueRunner.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>

using namespace std::chrono_literals;

// Builds a store with two saved journals for each test, then the window's filter over them and the
// calendar's child filter. Change reports arrive through the main queue, so save() also drains it,
// while insertEntry() neither saves nor drains.
void CalendarFixture::SetUp()
{
    store = std::make_unique<QMTestStore>();
    work = QMJournal::insertInManagedObjectContext(&context());
    work->setName(QStringLiteral("Work"));
    work->setColor(QColor(0x2E, 0x86, 0xDE));
    home = QMJournal::insertInManagedObjectContext(&context());
    home->setName(QStringLiteral("Home"));
    home->setColor(QColor(0xE6, 0x7E, 0x22));
    save();
    auto criteria = QMFilteredEntriesCriteria::criteriaWithContext(&context());
    criteria->setJournals(QSet<QMJournal*> { work, home });
    windowFilter = QMFilteredEntriesResultsController::create(&context(), criteria);
    // windowSelection() looks this plugin up on the window filter and dereferences the result, so
    // it has to be added here.
    windowFilter->addServicePlugin(QMFilteredEntriesSelection::create());
    calendarFilter = CalendarViewController::childFilterOfWindowFilter(windowFilter);
    drainMainQueue();
}

void CalendarFixture::TearDown()
{
    calendarFilter.reset();
    windowFilter.reset();
    // Drained while the store still exists, so that work left in the queue by the filters can
    // finish.
    drainMainQueue();
}

QMEntry* CalendarFixture::insertEntry(const QDateTime& date, QMJournal* journal, const QTimeZone& zone)
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
    // A null journal means "Work".
    entry->setJournal(journal ? journal : work);
    entry->setCreationDate(date, zone);
    entry->setMarkdownText(QStringLiteral("An entry"));
    return entry;
}

void CalendarFixture::save()
{
    QMTestStore::save(context());
    drainMainQueue();
}

void CalendarFixture::drainMainQueue()
{
    // The second round catches work that the first one put in the queue while it ran.
    for (int round = 0; round < 2; ++round) {
        // Shared with the queued block, which may still run after a timeout has ended this
        // function.
        auto reached = std::make_shared<std::atomic<bool>>(false);
        context().perform([reached] { reached->store(true); });
        ASSERT_TRUE(platform::runMainQueueUntil([&] { return reached->load(); }, 60s));
        QCoreApplication::processEvents();
    }
}

QMFilteredEntriesSelection& CalendarFixture::windowSelection()
{
    return *QMFilteredEntriesSelection::selectionForFilter(*windowFilter);
}
