#pragma once
// The server's view of one medium of an entry ("RemoteMoment"): identifier,
// kind, file and thumbnail digests, whether the file is still only
// promised, and when this device last uploaded it or failed to download it.
//
// "Promised" media are those whose file digest the server has not reported
// (fileMD5 unset). A medium uploaded by this device gets a grace period of
// 30 minutes before it counts as promised again, so a server that is still
// processing an upload is not asked for the file.

#include "qmcoremodel_export.h"
#include "_QMRemoteMoment.h"

#include "core/foundation/Scheduling/QMClock.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

struct QMSyncAttachmentIdentifier;
#include <QStringList>

class QMCOREMODEL_EXPORT QMRemoteMoment : public _QMRemoteMoment {
public:
    // `now` minus 30 minutes: uploads after this moment are recent.
    static QDateTime uploadDateForServerGracePeriod(const QDateTime& now = QMClock::system()->now());
    // lastUploadDate is set and later than uploadDateForServerGracePeriod(now).
    bool wasUploadedRecently(const QDateTime& now = QMClock::system()->now());

    // The first remote moment with that momentID; null when none or the
    // fetch fails.
    static QMRemoteMoment* remoteMomentWithIdentifier(
        const QString& identifier, platform::ManagedObjectContext& context);
    // The same, also requiring entry.uuid == entryID.
    static QMRemoteMoment* remoteMomentWithIdentifier(
        const QString& identifier, const QString& entryID, platform::ManagedObjectContext& context);
    // The same, also requiring momentType == type. A null argument matches
    // only a record whose field is unset.
    static QMRemoteMoment* remoteMomentWithIdentifier(const QString& identifier, const QString& entryID,
        const QString& type, platform::ManagedObjectContext& context);

    // Every medium without file digest that was never uploaded here or was
    // uploaded before the grace period. Empty after logging a failed fetch
    // (likewise for the three below). The grace period ends 30 minutes
    // before `now`, here and below.
    static QList<QMRemoteMoment*> promisedRemoteMomentsInContext(
        platform::ManagedObjectContext& context, const QDateTime& now = QMClock::system()->now());
    // The same, limited to the entries whose uuid is in `entryIDs`.
    static QList<QMRemoteMoment*> promisedRemoteMomentsInContextForEntryIDs(platform::ManagedObjectContext& context,
        const QStringList& entryIDs, const QDateTime& now = QMClock::system()->now());
    // The promised media (as above) of the listed entries, each pair a
    // journal ID and an entry uuid: for each pair in order, the entry's
    // media whose remote journal has that journal ID, in fetch order. A pair
    // given twice contributes its media twice; media without an entry are
    // left out. Empty for no pairs or after logging a failed fetch.
    static QList<QMRemoteMoment*> promisedMoments(const QList<QPair<QString, QString>>& journalAndEntryIDs,
        platform::ManagedObjectContext& context, const QDateTime& now = QMClock::system()->now());
    // Media without file digest, never uploaded here (whatever the date), of
    // the remote journal with that journal identifier.
    static QList<QMRemoteMoment*> promisedRemoteMomentsInContextForJournalSyncID(
        platform::ManagedObjectContext& context, const QString& journalSyncID);
    // Media without file digest that this device uploaded before the grace
    // period.
    static QList<QMRemoteMoment*> promisedRemoteMomentsThatWereUploadedAWhileAgoInContext(
        platform::ManagedObjectContext& context, const QDateTime& now = QMClock::system()->now());

    // ---- Download back-off: a failed download is tried again one calendar
    // day after the failure, never sooner (QMRemoteMomentDownloads.cpp).

    // The last failure plus one day in the current calendar; invalid without
    // a recorded failure.
    QDateTime nextDownloadAttemptDate();
    QDateTime nextThumbnailDownloadAttemptDate();
    // No next attempt date, or `now` later than it.
    bool shouldAttemptDownload(const QDateTime& now = QMClock::system()->now());
    bool shouldAttemptThumbnailDownload(const QDateTime& now = QMClock::system()->now());

    // The journalID of the moment's remote entry's remote journal; null when
    // any link is missing.
    QString journalID();
    // Those of `moments` whose journalID() is `journalID`, in order.
    static QList<QMRemoteMoment*> moments(const QList<QMRemoteMoment*>& moments, const QString& journalID);
    // The moment with that momentID whose entry has that uuid in the remote
    // journal with that journalID; null for none (a failed fetch is logged;
    // Attachments/Records/QMRemoteMomentOfAttachment.cpp).
    static QMRemoteMoment* fetchRemoteMoment(
        const QMSyncAttachmentIdentifier& identifier, platform::ManagedObjectContext& context);
    // This moment is the identifier's: same momentID, entry uuid and
    // journal ID; false when a link or value is missing. Call on the
    // moment's queue (same file as fetchRemoteMoment).
    bool hasMomentID(const QMSyncAttachmentIdentifier& identifier);
};
