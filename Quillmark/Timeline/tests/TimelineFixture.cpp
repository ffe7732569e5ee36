// The timeline tests' store: journal "Work" and its entries, the filter over it, the fake
// selection, and the saving and waiting helpers.
#include "TimelineFixture.h"

#include "Quillmark/Timeline/QMXTimelineModel.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/dispatch/MainQueueRunner.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>

using namespace std::chrono_literals;

// Builds a small stored journal with entries dated in UTC, lays a filter and a fake selection over
// it, and lets tests wait for queued work. SetUp saves and drains before it creates the filter and
// drains again afterwards, so a test begins with that work done. The fake holds a set of entries
// and a day date, and calls its observers synchronously, after both have their new values.
void FakeWorkPaneSelection::selectEntries(const QList<QMEntry*>& entries)
{
    // Counts calls that change nothing too, so a test can tell a repeated request from none.
    ++selectCalls;
    const QSet<QMEntry*> next(entries.begin(), entries.end());
    // Compared as sets: the same entries in another order, or listed twice, notify nobody.
    if (next == m_selected)
        return;
    m_selected = next;
    dayViewDate = {};
    for (const auto& callback : m_callbacks)
        callback();
}

void FakeWorkPaneSelection::setDayViewDate(const QDateTime& date)
{
    dayViewDate = date;
    m_selected.clear();
    for (const auto& callback : m_callbacks)
        callback();
}

void TimelineFixture::SetUp()
{
    store = std::make_unique<QMTestStore>();
    work = QMJournal::insertInManagedObjectContext(&context());
    work->setName(QStringLiteral("Work"));
    work->setSortOrderValue(0);
    save();
    insertEntry(day2024(1, 10), QStringLiteral("JAN10"));
    insertEntry(day2024(1, 20), QStringLiteral("JAN20"));
    insertEntry(day2024(3, 5, 9), QStringLiteral("MAR05A"));
    insertEntry(day2024(3, 5, 18), QStringLiteral("MAR05B"));
    insertEntry(day2024(3, 15), QStringLiteral("MAR15"));
    save();

    auto criteria = QMFilteredEntriesCriteria::criteriaWithContext(&context());
    criteria->setJournals(QSet<QMJournal*> { work });
    filter = QMFilteredEntriesResultsController::create(&context(), criteria);
    drainMainQueue();
    selection = std::make_shared<FakeWorkPaneSelection>();
    // The finder captures this and is installed through a static call, so TearDown has to clear it
    // before the fixture goes away. It answers for this fixture's filter alone; another list gets
    // null.
    QMXWorkPaneSelection::setFinder(
        [this](QMFilteredEntriesResultsController& list) -> std::shared_ptr<QMXWorkPaneSelection> {
            return &list == filter.get() ? selection : nullptr;
        });
}

void TimelineFixture::TearDown()
{
    QMXWorkPaneSelection::setFinder({});
}

QDateTime TimelineFixture::day2024(int month, int day, int hour)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, 0), QTimeZone::utc());
}

QMEntry* TimelineFixture::insertEntry(const QDateTime& date, const QString& uuid, const QTimeZone& zone)
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
    entry->setUuid(uuid);
    entry->setJournal(work);
    entry->setCreationDate(date, zone);
    entry->setMarkdownText(QStringLiteral("Entry %1").arg(uuid));
    entries.insert(uuid, entry);
    return entry;
}

void TimelineFixture::deleteForTest(QMEntry* entry)
{
    context().deleteObject(entry);
}

void TimelineFixture::save()
{
    QMTestStore::save(context());
    drainMainQueue();
}

void TimelineFixture::drainMainQueue()
{
    // Shared, because the queued block may still run after a timed-out wait has left this
    // function.
    auto reached = std::make_shared<std::atomic<bool>>(false);
    context().perform([reached] { reached->store(true); });
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return reached->load(); }, 60s));
    QCoreApplication::processEvents();
}

QStringList TimelineFixture::rowsOf(const QMXTimelineModel& model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.isHeaderRow(row))
            rows << QStringLiteral("[%1]").arg(model.index(row).data(QMXTimelineModel::SectionTitleRole).toString());
        else if (QMEntry* entry = model.entryAtRow(row))
            rows << entry->uuid();
        else
            rows << QStringLiteral("?");
    }
    return rows;
}

QStringList TimelineFixture::filterRows()
{
    // A model built from scratch shows what the filter holds now, for comparison with one that got
    // there through updates.
    QMXTimelineModel fresh(filter);
    return rowsOf(fresh);
}
