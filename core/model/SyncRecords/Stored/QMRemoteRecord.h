#pragma once
// The server's view of one record synced one at a time ("RemoteRecord"): a
// template, visit, named region, device or the sync settings, tied to the
// local object through the relationship of its kind. The look-ups run on
// the context's queue; a failed fetch reads as nothing found.

#include "qmcoremodel_export.h"
#include "_QMRemoteRecord.h"

#include <QList>
#include <QString>

class QMCOREMODEL_EXPORT QMRemoteRecord : public _QMRemoteRecord {
public:
    // The first record whose "clientID" (or "syncID") is `identifier`;
    // null when none matches, the fetch fails or `identifier` is empty (a
    // record not yet named is never found as the one named "").
    static QMRemoteRecord* recordWithClientID(const QString& identifier, platform::ManagedObjectContext& context);
    static QMRemoteRecord* recordWithSyncID(const QString& identifier, platform::ManagedObjectContext& context);
    // Every record; empty when the fetch fails.
    static QList<QMRemoteRecord*> allRecordsInContext(platform::ManagedObjectContext& context);
};
