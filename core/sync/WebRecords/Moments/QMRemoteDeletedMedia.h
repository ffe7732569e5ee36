#pragma once
// A stored "RemoteDeletedMedia" record: one medium the server reported as
// deleted, by the digests the server knows it under. The whole report is
// replaced at once (updateLocalReport) and its date kept in the sync
// globals; nothing else reads the records yet.

#include "qmcoresync_export.h"
#include "_QMRemoteDeletedMedia.h"

#include "core/sync/WebRecords/Moments/QMWebDeletedMediaItem.h"

#include <QDateTime>
#include <QList>

#include <optional>

class QMCORESYNC_EXPORT QMRemoteDeletedMedia : public _QMRemoteDeletedMedia {
public:
    // When the report was last taken in ("lastRemoteDeletedMediaFetchDate"
    // of the sync globals), read and written on a private context of the
    // shared store stack, waiting for it; none without a shared stack.
    // Writing none clears the date; a failed save is ignored.
    static std::optional<QDateTime> lastReportDate();
    static void setLastReportDate(const std::optional<QDateTime>& date);

    // Replaces every stored record with one per item, in order, and sets
    // the report date to now; a medium reported as not encrypted also
    // keeps the thumbnail digest as its plain one. Failures are logged
    // ("Unable to clear out old remote deleted media items: …", "Unable to
    // insert new remote deleted media items: …") and the work goes on.
    // Nothing happens without a shared stack. Waits for its context.
    static void updateLocalReport(const QList<QMWebDeletedMediaItem>& items);
};
