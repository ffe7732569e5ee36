#pragma once
// How sync code names entries and attachments: by their server-side
// coordinates, not by store objects, so a name crosses queues, contexts and
// operations. Plain values; equal names hash equally (QHash and std
// containers alike).

#include "core/entities/Attachments/Records/QMSyncAttachmentIdentifier.h"

#include <QHash>
#include <QString>

#include <functional>

struct QMSyncEntryIdentifier {
    // The journal's sync identifier (its syncJournalID).
    QString journalID;
    // The entry's uuid.
    QString UUID;

    // Stored unchanged: no check, empty texts allowed.
    QMSyncEntryIdentifier(QString journalID, QString UUID)
        : journalID(std::move(journalID))
        , UUID(std::move(UUID))
    {
    }

    // "<journalID>/<UUID>", the form sync log lines print.
    QString description() const { return journalID + QLatin1Char('/') + UUID; }

    bool operator==(const QMSyncEntryIdentifier& other) const = default;
};

// The attachment's identifier (journalID, entryID, attachmentID) is
// QMSyncAttachmentIdentifier of the attachments; its printed form and hashing
// are here.

// "<journalID>/<entryID>/<attachmentID>".
inline QString QMSyncAttachmentIdentifierDescription(const QMSyncAttachmentIdentifier& identifier)
{
    return identifier.journalID + QLatin1Char('/') + identifier.entryID + QLatin1Char('/') + identifier.attachmentID;
}

inline size_t qHash(const QMSyncEntryIdentifier& identifier, size_t seed = 0)
{
    return qHashMulti(seed, identifier.journalID, identifier.UUID);
}

inline size_t qHash(const QMSyncAttachmentIdentifier& identifier, size_t seed = 0)
{
    return qHashMulti(seed, identifier.journalID, identifier.entryID, identifier.attachmentID);
}

template <> struct std::hash<QMSyncEntryIdentifier> {
    size_t operator()(const QMSyncEntryIdentifier& identifier) const { return qHash(identifier); }
};

template <> struct std::hash<QMSyncAttachmentIdentifier> {
    size_t operator()(const QMSyncAttachmentIdentifier& identifier) const { return qHash(identifier); }
};
