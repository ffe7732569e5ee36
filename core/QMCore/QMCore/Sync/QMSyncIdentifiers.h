#pragma once
// How sync code names entries: by their server-side
// coordinates, not by store objects, so a name crosses queues, contexts and
// operations. Plain values; equal names hash equally (QHash and std
// containers alike).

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

inline size_t qHash(const QMSyncEntryIdentifier& identifier, size_t seed = 0)
{
    return qHashMulti(seed, identifier.journalID, identifier.UUID);
}

template <> struct std::hash<QMSyncEntryIdentifier> {
    size_t operator()(const QMSyncEntryIdentifier& identifier) const { return qHash(identifier); }
};
