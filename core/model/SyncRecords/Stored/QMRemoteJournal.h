#pragma once
// The server's view of one journal ("RemoteJournal"): its server
// identifier, the cursor of its entry feed, the last journal hash and the
// active key fingerprint the server gave; it holds the journal's remote
// entries. The sync adds its lookups; the record has its generated members.

#include "qmcoremodel_export.h"
#include "_QMRemoteJournal.h"

#include <QList>

class QMWebJournal;

class QMCOREMODEL_EXPORT QMRemoteJournal : public _QMRemoteJournal {
public:
    // The record whose journalID is `journalID`; when none exists, a new one
    // with that journalID if `insertIfNeeded`, else null. A failed fetch is
    // logged ("Fetch request error - …") and answers null. Call on the
    // context's queue.
    static QMRemoteJournal* journalWithID(
        const QString& journalID, platform::ManagedObjectContext& context, bool insertIfNeeded);
    // Every record of the context, in fetch order; empty when the fetch
    // fails (logged: "Unable to fetch remote journals: …"). Call on the
    // context's queue.
    static QList<QMRemoteJournal*> allRemoteJournalsInContext(platform::ManagedObjectContext& context);

    // Records what the server last said of the journal: the record's
    // journalHash as lastKnownHash and the text of its active key
    // fingerprint; an absent value clears the attribute. Call on the
    // context's queue.
    void updateWithWebJournal(const QMWebJournal& journal);
};
