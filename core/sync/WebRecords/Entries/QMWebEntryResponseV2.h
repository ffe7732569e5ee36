#pragma once
// The reply to an entry upload: one line of JSON ({"outcome", "revision"}),
// a line feed, then the entry as the server stored it (encrypted or plain).

#include "qmcoresync_export.h"
#include "core/sync/WebRecords/Entries/QMWebRevision.h"

#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QMCORESYNC_EXPORT QMWebEntryResponseV2 {
public:
    QMWebEntryResponseV2(QMWebRevision revision, QByteArray entryBlob, std::optional<QString> outcome)
        : revision(std::move(revision))
        , entryBlob(std::move(entryBlob))
        , outcome(std::move(outcome))
    {
    }

    // Splits at the first line feed only (the blob may hold more); without
    // one the whole reply is the JSON and the blob is empty. A JSON part
    // that does not parse, is no object, or whose "revision" does not decode
    // fails with that error.
    static QMResult<QMWebEntryResponseV2> fromReplyData(const QByteArray& data);

    // The revision number to hand on as the entry's clean revision: only
    // for the outcome "clean".
    std::optional<qint64> cleanRevisionID() const;

    QMWebRevision revision;
    QByteArray entryBlob;
    std::optional<QString> outcome;
};
