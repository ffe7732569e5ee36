#pragma once
// Reads a journal's entry feed while it arrives. The body is a sequence of
// record lines, each one JSON object (QMWebFeedRecordV2) ended by a line
// feed; a record whose "contentLength" is positive is followed directly by
// exactly that many payload bytes, the entry (plain or sealed), which the
// crypto service opens and the parser sets as the record's revision's entry.
// Empty lines are skipped, so a payload may or may not be followed by a line
// feed. A line or payload longer than the in-memory cap on replies
// (QMReplyGuard, read when the parser is made) ends the parse with
// QMURLErrorDataLengthExceedsMaximum, as soon as it is announced or its
// bytes pass the cap: the feed itself may be of any length.
//
// Bytes are parsed in batches: addData parses only once more than
// batchThreshold bytes are waiting, finish() parses the rest. Consumed bytes
// leave the buffer as they are parsed, and a line still arriving is never
// scanned twice, so a long line in many small chunks costs linear time.
//
// Failures follow one rule (errorSkipsRecord): an entry that cannot be
// opened with its embedded key, has no embedded key, carries an invalid
// signature or arrives plain for a journal that requires encryption is
// dropped with a sync warning and reading goes on; any other failure ends
// the parse with that error (the records of that call are lost with it,
// those returned before stand), and every later call returns it again.
//
// A decryptor that opens concurrently has the payloads of one parse opened
// side by side (an RSA private-key operation each), and the records, the
// skipped ones and the error that ends the parse come out as if they had
// been opened one after the other.
//
// One parser serves one feed body, from one thread at a time; it has no lock.

#include "qmcoresync_export.h"
#include "core/sync/Sync/Feed/QMSyncFeedEntryDecrypting.h"
#include "core/sync/WebRecords/Entries/QMWebEntryFeed.h"

#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <optional>
#include <vector>

class QMCORESYNC_TESTING_EXPORT QMSyncFeedParser {
public:
    using Records = QList<std::shared_ptr<QMWebFeedRecordV2>>;

    // addData parses once the buffer holds more than this many bytes.
    static constexpr qsizetype batchThreshold = 100000;
    // Threads (the parser's own included) that open one parse's payloads.
    static constexpr int maximumOpeningThreads = 4;

    // `requiresEncryption`: the feed's journal wants encryption, so plain
    // payloads are refused. `ignoreDeletes` drops delete revisions whose
    // purge has completed.
    explicit QMSyncFeedParser(std::shared_ptr<QMSyncFeedEntryDecrypting> cryptoService, bool requiresEncryption = false,
        bool ignoreDeletes = false);

    // Decided by the pull once it knows the journal; before the first data.
    void setRequiresEncryption(bool requiresEncryption) { m_requiresEncryption = requiresEncryption; }
    bool requiresEncryption() const { return m_requiresEncryption; }

    // Appends `bytes`; parses and returns the records completed when more
    // than batchThreshold bytes are buffered, else returns none.
    QMResult<Records> addData(const QByteArray& bytes);
    // Parses whatever is buffered. What is left then (a last line without
    // its line feed, a payload shorter than announced) is dropped.
    QMResult<Records> finish();

    // The error rule: logs the failure's sync warning and answers whether it
    // skips one record (true) or ends the feed (false).
    static bool errorSkipsRecord(const QMError& error);

    // Bytes received and not yet consumed.
    qsizetype bufferedByteCount() const { return m_buffer.size() - m_consumed; }
    // Bytes searched for a line feed so far: each received byte once.
    qsizetype searchedByteCount() const { return m_searched; }

    // Tests lower the batch size to have every chunk parsed at once.
    void setBatchThreshold(qsizetype bytes) { m_batchThreshold = bytes; }

private:
    QMResult<Records> parse();
    // One step of the parse; false when more data is needed.
    QMResult<bool> parseStep(Records& results);
    QMStatus takePayload(Records& results);
    QMStatus readLine(const QByteArray& line, Records& results);
    bool keepsRecord(const QMWebFeedRecordV2& record) const;
    void append(Records& results, std::shared_ptr<QMWebFeedRecordV2> record) const;
    // Sets a payload's entry on its record (`taken`), or answers the status
    // that skips the record (empty, nothing taken) or ends the parse.
    QMStatus takeOpenedEntry(QMWebFeedRecordV2& record, QMResult<QMWebEntry> entry, bool& taken) const;
    // Opens the payloads set aside by takePayload into their records of
    // `results`, in feed order; drops the records they skip. The error that
    // ends the parse, if one does.
    QMStatus openSetAsidePayloads(Records& results);
    void compact();

    std::shared_ptr<QMSyncFeedEntryDecrypting> m_cryptoService;
    bool m_requiresEncryption = false;
    bool m_ignoreDeletes = false;
    qsizetype m_batchThreshold = batchThreshold;
    qint64 m_maximumBufferedBytes;
    qsizetype m_searched = 0;
    QByteArray m_buffer;
    // Bytes at the front of m_buffer already parsed; dropped in one go at
    // the end of a parse.
    qsizetype m_consumed = 0;
    // Bytes after m_consumed already searched for a line feed in vain.
    qsizetype m_scannedWithoutLineFeed = 0;
    std::shared_ptr<QMWebFeedRecordV2> m_recordAwaitingData;
    // Payloads whose records wait in this parse's results for their entry.
    struct SetAsidePayload {
        qsizetype resultIndex;
        QByteArray payload;
    };
    std::vector<SetAsidePayload> m_setAside;
    std::optional<QMError> m_error;
};
