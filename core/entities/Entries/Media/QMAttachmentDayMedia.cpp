// Finding the picture of a calendar day among the attachments.
#include "core/entities/Entries/Media/QMAttachmentDayMedia.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Entries/Concealment/QMConcealedJournalsManager.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"

#include "_QMAttachment.h"
#include "_QMEntry.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/predicate/Expression.h"

#include <QTimeZone>

// Works in two steps: the store picks one candidate for the day, then the concealment check
// accepts or refuses it. A refused candidate ends the search with null; no second one is fetched.
QMAttachment* fetchRevealableVisualMediaInEntries(const QMWallClockDate& date, bool sortByFavorites,
    platform::ManagedObjectContext& context, const std::optional<platform::Predicate>& filter)
{
    using platform::Expression;
    // The wall-clock reading taken as GMT: entries keep their normalised
    // dates that way, whatever zone they were written in.
    const QDateTime instant = date.date();
    // Adding the zone's offset to the UTC instant moves the local clock reading into GMT. For
    // 23:30 on the 10th, five hours behind GMT, the instant is 04:30 on the 11th; adding -18000
    // seconds gives 23:30 on the 10th, so start is midnight of the 10th. An invalid zone counts as
    // offset 0.
    const int offset = date.timeZone().isValid() ? date.timeZone().offsetFromUtc(instant) : 0;
    const QDateTime shifted = instant.toUTC().addSecs(offset);
    const QDateTime start(shifted.date(), QTime(0, 0), QTimeZone::utc());
    const QDateTime end = start.addDays(1).addSecs(-1);

    const Expression kind = Expression::keyPath(QMAttachmentAttributes::qm_entityName());
    const Expression day = Expression::keyPath(
        QMAttachmentRelationships::entry() + QLatin1Char('.') + QMEntryAttributes::normalizedGMTDate());
    QList<platform::Predicate> conditions {
        kind.equalTo(QMPhoto::entityName()) || kind.equalTo(QMVideo::entityName()),
        day.greaterThanOrEqualTo(start) && day.lessThan(end),
    };
    if (filter)
        conditions.append(*filter);
    platform::FetchRequest request = QMAttachment::fetchRequest();
    request.predicate = platform::Predicate::andPredicate(conditions);
    request.fetchLimit = 1;
    // Descending order puts true before false, so a favourite wins the single place. Without the
    // flag no order is requested, and any match of the day may come back.
    if (sortByFavorites)
        request.sortDescriptors = { { QMAttachmentAttributes::favorite(), false } };
    const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    if (!fetched || fetched->objects.isEmpty())
        return nullptr;
    auto* attachment = static_cast<QMAttachment*>(fetched->objects.first());
    QMEntry* entry = attachment->entry();
    if (!entry)
        return nullptr;
    QMJournal* journal = entry->journal();
    // An entry without a journal counts as not concealed. For a concealed journal, the entry's own
    // object ID must be among the temporarily revealed ones.
    if (!journal || !journal->concealValue()
        || QMConcealedJournalsManager::shared().temporarilyRevealedEntries().contains(entry->objectID()))
        return attachment;
    return nullptr;
}
