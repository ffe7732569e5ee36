#pragma once
// One element of the reply to a journal match request (a JSON array, read
// with the basalt record decoder): a server journal, how many of the sent
// entry identifiers it holds, and how many entries it has.
// {"journal": {...}, "matches": 3, "total": 120}, all three required.

#include "core/model/SyncRecords/Coding/QMJSONCodable.h"
#include "core/sync/WebRecords/Journals/QMWebJournal.h"

#include <QHashFunctions>

template <typename Journal> struct QMWebJournalMatchRecord {
    static constexpr const char* jsonTypeName = "QMWebJournalMatchRecord";

    Journal journal {};
    qint64 matches = 0;
    qint64 total = 0;

    void decodeJSON(QMJSONKeyedDecoder& container)
    {
        container.decode("journal", journal);
        container.decode("matches", matches);
        container.decode("total", total);
    }
    void encodeJSON(QMJSONKeyedEncoder& container) const
    {
        container.encode("journal", journal);
        container.encode("matches", matches);
        container.encode("total", total);
    }

    bool operator==(const QMWebJournalMatchRecord& other) const = default;
};

template <typename Journal> size_t qHash(const QMWebJournalMatchRecord<Journal>& record, size_t seed = 0)
{
    return qHashMulti(seed, record.journal, record.matches, record.total);
}

// The element of the journal match reply.
using QMWebJournalMatch = QMWebJournalMatchRecord<QMWebJournal>;
