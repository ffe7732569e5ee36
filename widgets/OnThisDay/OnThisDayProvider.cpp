// The On This Day widget's data: earlier years' entries of the day and up to four random photos, in
// half-hourly timeline entries.
#include "widgets/OnThisDay/OnThisDayProvider.h"

#include "widgets/QMWidgetLinks.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Days/QMOnThisDayManager.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <algorithm>
#include <random>

namespace {

// Turns a date into the data for one widget face: getEntry fetches the day's entries, gathers an
// item for each usable photo, shuffles the items and cuts them to the family's limit. getSnapshot
// calls it once for the present and getTimeline once per half hour, and both run their completion
// before they return. When the constructor gets no shuffle, shuffleUniformly steps in, with one
// generator per thread.
void shuffleUniformly(QList<OnThisDayPhotoItem>& items)
{
    static thread_local std::mt19937 generator { std::random_device {}() };
    std::shuffle(items.begin(), items.end(), generator);
}

} // namespace

qint64 OnThisDayPhotoItem::yearsAgo(const QDateTime& now) const
{
    const QDate then = date.dateInLocalTimeZone().date();
    const QDate today = now.toLocalTime().date();
    // Takes the plain difference of years, then one off while the anniversary is still ahead:
    // 2020-06-15 seen on 2024-06-14 gives 4 - 1 = 3, and a day later 4. An entry of 29 February
    // gains its year on 1 March in a common year.
    qint64 years = today.year() - then.year();
    // A year counts once its calendar day has come again.
    if (today.month() < then.month() || (today.month() == then.month() && today.day() < then.day()))
        --years;
    return years;
}

QString OnThisDayPhotoItem::urlToEntry() const
{
    return QMOnThisDayEntryLink(date.dateInLocalTimeZone().date(), entryId);
}

OnThisDayProvider::OnThisDayProvider(QMWidgetContextProvider contextProvider, QMWidgetClock clock, Shuffle shuffle)
    : m_contextProvider(std::move(contextProvider))
    , m_clock(std::move(clock))
    , m_shuffle(shuffle ? std::move(shuffle) : Shuffle(&shuffleUniformly))
{
}

int OnThisDayProvider::photoLimit(QMWidgetFamily family)
{
    return family == QMWidgetFamily::systemSmall ? 1 : 4;
}

OnThisDayEntry OnThisDayProvider::placeholder(const QMWidgetContext&) const
{
    return { m_clock(), 1, {} };
}

void OnThisDayProvider::getSnapshot(
    const QMWidgetContext& context, std::function<void(const OnThisDayEntry&)> completion) const
{
    completion(getEntry(m_clock(), context));
}

void OnThisDayProvider::getTimeline(
    const QMWidgetContext& context, std::function<void(const QMTimeline<OnThisDayEntry>&)> completion) const
{
    const QDateTime now = m_clock();
    QMTimeline<OnThisDayEntry> timeline;
    for (const QDateTime& date : QMHalfHoursUntilTomorrow(now))
        timeline.entries.append(getEntry(date, context));
    timeline.policy = QMTimelineReloadPolicy::after(QMStartOfTomorrow(now));
    completion(timeline);
}

OnThisDayEntry OnThisDayProvider::getEntry(const QDateTime& date, const QMWidgetContext& widgetContext) const
{
    // An empty provider and a null context end the same way: the entry keeps its date, with a
    // count of 0 and no photos.
    platform::ManagedObjectContext* context = m_contextProvider ? m_contextProvider() : nullptr;
    if (!context)
        return { date, 0, {} };
    const QList<QMEntry*> entries = QMOnThisDayManager::onThisDayEntries(date, false, *context, m_clock());
    QList<OnThisDayPhotoItem> items;
    // Blocks until the lambda has run, so the locals it captures by reference stay alive and the
    // list is complete before the shuffle.
    context->performAndWait([&] {
        for (QMEntry* entry : entries) {
            const std::optional<QMWallClockDate> written = entry->wallClockDate();
            const QString uuid = entry->uuid();
            // Without a date or an identifier there is no age or link to give, so the entry's
            // photos are passed over. The entry still counts in entryCount, which is taken from
            // the fetched list.
            if (!written || uuid.isEmpty())
                continue;
            QMJournal* journal = entry->journal();
            const bool concealed = journal && journal->concealValue();
            for (QMPhoto* photo : entry->orderedPhotos()) {
                QMPhotoThumbnail* thumbnail = photo->thumbnail();
                const QUrl file = thumbnail ? thumbnail->dataURL() : QUrl();
                if (file.isEmpty())
                    continue;
                items.append({ *written, file, uuid, concealed });
            }
        }
    });
    // The shuffle has to come before the cut, so that the limit draws from all the photos found.
    // With 7 items and a limit of 4, four random ones remain; with 2 items both do.
    m_shuffle(items);
    items = items.mid(0, std::min<qsizetype>(photoLimit(widgetContext.family), items.size()));
    return { date, qint64(entries.size()), std::move(items) };
}
