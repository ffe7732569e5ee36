#pragma once
// An attachment as the sync service knows it: the journal's sync identifier,
// the entry's uuid and the attachment's identifier.

#include <QString>

struct QMSyncAttachmentIdentifier {
    QString journalID;
    QString entryID;
    QString attachmentID;

    bool operator==(const QMSyncAttachmentIdentifier&) const = default;
};
