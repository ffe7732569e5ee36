// The download back-off and look-ups of remote moments.
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"

using platform::Expression;

namespace {

// An invalid date stands for no recorded failure and is passed on as invalid, which mayTryAfter
// reads as no waiting time. A failure at 09:15 on 3 May gives 09:15 local time on 4 May.
QDateTime oneCalendarDayAfter(const QDateTime& failure)
{
    if (!failure.isValid())
        return {};
    // A day of the current calendar: across a change of summer time the
    // same wall-clock time the next day.
    return failure.toLocalTime().addDays(1);
}

// The comparison is strict: when the next attempt is due at 09:15, a call at exactly 09:15 is
// still refused and one a second later is allowed.
bool mayTryAfter(const QDateTime& next, const QDateTime& now)
{
    return !next.isValid() || now > next;
}

} // namespace

QDateTime QMRemoteMoment::nextDownloadAttemptDate()
{
    return oneCalendarDayAfter(lastFailedDownloadDate());
}

QDateTime QMRemoteMoment::nextThumbnailDownloadAttemptDate()
{
    // File and thumbnail failures have separate dates, so a failed thumbnail does not hold back
    // the file, or the reverse.
    return oneCalendarDayAfter(lastFailedThumbnailDownloadDate());
}

bool QMRemoteMoment::shouldAttemptDownload(const QDateTime& now)
{
    return mayTryAfter(nextDownloadAttemptDate(), now);
}

bool QMRemoteMoment::shouldAttemptThumbnailDownload(const QDateTime& now)
{
    return mayTryAfter(nextThumbnailDownloadAttemptDate(), now);
}

QString QMRemoteMoment::journalID()
{
    QMRemoteEntry* remoteEntry = entry();
    // Each link is checked before it is followed. The null string for a broken link is what
    // moments() tests for.
    QMRemoteJournal* journal = remoteEntry ? remoteEntry->journal() : nullptr;
    return journal ? journal->journalID() : QString();
}

QList<QMRemoteMoment*> QMRemoteMoment::moments(const QList<QMRemoteMoment*>& moments, const QString& journalID)
{
    QList<QMRemoteMoment*> matching;
    for (QMRemoteMoment* moment : moments) {
        const QString own = moment->journalID();
        // Qt compares a null and an empty string as equal, so without the null test an empty
        // journalID would match moments that have no journal.
        if (!own.isNull() && own == journalID)
            matching.append(moment);
    }
    return matching;
}
