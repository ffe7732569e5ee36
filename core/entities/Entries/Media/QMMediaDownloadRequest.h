#pragma once
// Which attachments' full-resolution files should be fetched from the sync
// server, and why: a scope (all media, a journal with its entries in the
// Trash, an entry, a list of attachments; present limits combine) and a
// reason. It carries no network logic: the sync engine decides when it may
// run, and its media download scan evaluates it. A request that cannot
// name what it was asked for is limited to nothing (the marker "invalid" as
// journal or entry, or an empty list).

#include "qmcoreentities_export.h"
#include "platform/objectstore/predicate/Predicate.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QMAttachment;
class QMBook;
class QMEntry;
class QMJournal;

namespace platform {
class ManagedObjectContext;
}

class QMCOREENTITIES_EXPORT QMMediaDownloadRequest {
public:
    enum class Reason { userRequest, userOpportunistic, sync };
    // "userRequest", "userOpportunistic", "sync"; none for any other text.
    static std::optional<Reason> reasonFromString(const QString& text);
    static QString stringFromReason(Reason reason);

    // The marker no journal or entry carries.
    static inline const QString invalidIdentifier = QStringLiteral("invalid");

    static QMMediaDownloadRequest allMedia(Reason reason);
    static QMMediaDownloadRequest forJournal(QMJournal* journal, Reason reason);
    static QMMediaDownloadRequest forEntry(QMEntry* entry, Reason reason);
    // The book's attachments missing their data (a fetch on the book's
    // context, waiting; Books/QMBookMediaDownloadRequest.cpp).
    static QMMediaDownloadRequest forBook(QMBook* book, Reason reason);
    static QMMediaDownloadRequest forPhoto(QMAttachment* photo, Reason reason);
    static QMMediaDownloadRequest forEntries(const QList<QMEntry*>& entries, Reason reason);
    static QMMediaDownloadRequest forMediaObjectIDs(QList<platform::ManagedObjectID> mediaObjectIDs, Reason reason);

    // The same with the reason userRequest.
    static QMMediaDownloadRequest userRequestForAllMedia() { return allMedia(Reason::userRequest); }
    static QMMediaDownloadRequest userRequestForEntry(QMEntry* entry) { return forEntry(entry, Reason::userRequest); }
    static QMMediaDownloadRequest userRequestForEntries(const QList<QMEntry*>& entries)
    {
        return forEntries(entries, Reason::userRequest);
    }
    // The attachments matching `predicate` (fetched on the context's queue,
    // waiting).
    static QMMediaDownloadRequest userRequestForMediaPredicate(
        const platform::Predicate& predicate, platform::ManagedObjectContext& context);

    std::optional<QString> entryUUID;
    // Several entries at once (by uuid), as each in entryUUID would cover
    // them together.
    std::optional<QStringList> entryUUIDs;
    std::optional<QString> journalID;
    std::optional<QList<platform::ManagedObjectID>> mediaObjectIDs;
    Reason requestReason = Reason::sync;

    // The attachments the request covers that still need their file (no
    // data, a flag never set included) and whose media the server holds, in
    // fetch order. Call on the context's queue. Empty after logging a failed
    // fetch.
    QList<platform::ManagedObjectID> attachmentIDsNeedingDownload(platform::ManagedObjectContext& context) const;
    QList<platform::ManagedObjectID> attachmentIDsNeedingDownload(
        platform::ManagedObjectContext& context, const QString& entityName) const;

    // "MediaRequest(entryUUID=…, journalID=…, mediaIDs=#n, reason=…)", each
    // part only when present.
    QString description() const;

private:
    // The attachments matching `predicate`, fetched on the context's queue,
    // waiting; none after logging a failed fetch.
    static QList<platform::ManagedObjectID> attachmentObjectIDsMatching(
        const platform::Predicate& predicate, platform::ManagedObjectContext& context, bool forBook);

    explicit QMMediaDownloadRequest(Reason reason)
        : requestReason(reason)
    {
    }
};
