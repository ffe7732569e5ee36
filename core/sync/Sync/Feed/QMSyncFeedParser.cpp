// The streaming entry feed reader: JSON record lines, their payload bytes, opened entries and
// records skipped on errors.
#include "core/sync/Sync/Feed/QMSyncFeedParser.h"

#include "core/model/HTTP/QMReplyGuard.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/sync/WebClient/QMNetwork.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

// Turns a body that arrives in chunks of any size into finished records. addData and finish hand
// one buffer to parse(), which repeats parseStep: it cuts a record line and, if the record
// announces content, waits for the payload behind it. That payload is opened at once or, with a
// concurrent decryptor, set aside and opened with the others before parse() returns. m_consumed
// marks how far the buffer is used up, and compact() removes that part. An error that ends a parse
// stays in m_error, and both entry points answer with it from then on.
QMSyncFeedParser::QMSyncFeedParser(
    std::shared_ptr<QMSyncFeedEntryDecrypting> cryptoService, bool requiresEncryption, bool ignoreDeletes)
    : m_cryptoService(std::move(cryptoService))
    , m_requiresEncryption(requiresEncryption)
    , m_ignoreDeletes(ignoreDeletes)
    , m_maximumBufferedBytes(QMReplyLimits::maximumInMemoryReplyBytes())
{
}

// Sync codes are tried first; a code outside the four listed falls through to the last two tests.
// A warning is logged even when the answer is false.
bool QMSyncFeedParser::errorSkipsRecord(const QMError& error)
{
    const char* skipMessage = nullptr;
    if (const std::optional<QMSyncError> code = QMSyncErrorFromError(error)) {
        switch (*code) {
        case QMSyncError::decryptionFailed:
            skipMessage = "Unable to decrypt an incoming entry. This probably means the wrong key was embedded.";
            break;
        case QMSyncError::noEmbeddedKey:
            skipMessage = "No embedded key was found for this entry. There's no way we can decrypt it, so we'll just "
                          "log about it and skip this revision.";
            break;
        case QMSyncError::invalidSignature:
            skipMessage = "Found an incoming entry with an invalid signature. Skipping it; we'll keep reading the "
                          "rest of the feed, though.";
            break;
        case QMSyncError::contentNotEncrypted:
            skipMessage = "Found an incoming entry that is not encrypted although its journal requires encryption. "
                          "Skipping it; we'll keep reading the rest of the feed, though.";
            break;
        default:
            break;
        }
    }
    if (skipMessage) {
        QMSyncEngineLogWarn("%@", QString::fromUtf8(skipMessage));
        return true;
    }
    if (error.is(QMCocoaErrorDomain, QMPropertyListReadCorruptError)) {
        QMSyncEngineLogWarn("An entry was in an invalid format. %@", error.description());
        return true;
    }
    QMSyncEngineLogWarn("Error parsing the feed: %@", error.localizedDescription());
    return false;
}

QMResult<QMSyncFeedParser::Records> QMSyncFeedParser::addData(const QByteArray& bytes)
{
    if (m_error)
        return *m_error;
    m_buffer.append(bytes);
    // With the default threshold, a buffer of exactly 100000 bytes still waits and one byte more
    // starts a parse. The second test matters when the cap is the smaller of the two, so that
    // buffering cannot outgrow it unnoticed.
    if (bufferedByteCount() <= m_batchThreshold && bufferedByteCount() <= m_maximumBufferedBytes)
        return Records();
    return parse();
}

QMResult<QMSyncFeedParser::Records> QMSyncFeedParser::finish()
{
    if (m_error)
        return *m_error;
    QMResult<Records> records = parse();
    m_buffer.clear();
    m_consumed = 0;
    m_scannedWithoutLineFeed = 0;
    m_recordAwaitingData.reset();
    return records;
}

QMResult<QMSyncFeedParser::Records> QMSyncFeedParser::parse()
{
    Records results;
    while (bufferedByteCount() > 0) {
        QMResult<bool> progressed = parseStep(results);
        if (!progressed) {
            // A payload set aside came earlier in the feed: its error ends
            // the parse first.
            const QMStatus opened = openSetAsidePayloads(results);
            m_error = opened ? progressed.error() : opened.error();
            m_buffer.clear();
            m_consumed = 0;
            m_recordAwaitingData.reset();
            return *m_error;
        }
        if (!*progressed)
            break;
    }
    // The indexes stored with the payloads point into this call's results, so they must be used up
    // before the return.
    if (const QMStatus opened = openSetAsidePayloads(results); !opened) {
        m_error = opened.error();
        m_buffer.clear();
        m_consumed = 0;
        m_recordAwaitingData.reset();
        return opened.error();
    }
    // What waits now is one line or payload still arriving.
    const qint64 waiting = m_recordAwaitingData
        ? std::max<qint64>(*m_recordAwaitingData->contentLength, bufferedByteCount())
        : bufferedByteCount();
    // An announced length counts before its bytes are here: with a cap of 400, a contentLength of
    // 500 ends the parse even if no payload byte has arrived.
    if (waiting > m_maximumBufferedBytes) {
        m_error = QMError(NSURLErrorDomain, QMURLErrorDataLengthExceedsMaximum,
            { { QMLocalizedDescriptionKey,
                QStringLiteral("A feed record is larger than the %1 bytes a reply may hold in memory.")
                    .arg(m_maximumBufferedBytes) } });
        m_buffer.clear();
        m_consumed = 0;
        m_recordAwaitingData.reset();
        return *m_error;
    }
    compact();
    return results;
}

QMResult<bool> QMSyncFeedParser::parseStep(Records& results)
{
    if (m_recordAwaitingData) {
        if (bufferedByteCount() < *m_recordAwaitingData->contentLength)
            return false;
        QMStatus status = takePayload(results);
        if (!status)
            return status.error();
        return true;
    }
    // Only the bytes that arrived since the last search can hold the line feed.
    const qsizetype searchFrom = m_consumed + m_scannedWithoutLineFeed;
    // With "ab" buffered nothing is found and the scanned count becomes 2. When "c" and a line
    // feed follow, the search starts at 2, finds the line feed at 3, cuts "abc" and moves
    // m_consumed to 4.
    const qsizetype lineFeed = m_buffer.indexOf('\n', searchFrom);
    if (lineFeed < 0) {
        m_searched += m_buffer.size() - searchFrom;
        m_scannedWithoutLineFeed = bufferedByteCount();
        return false;
    }
    m_searched += lineFeed + 1 - searchFrom;
    const QByteArray line = m_buffer.mid(m_consumed, lineFeed - m_consumed);
    m_consumed = lineFeed + 1;
    m_scannedWithoutLineFeed = 0;
    QMStatus status = readLine(line, results);
    if (!status)
        return status.error();
    return true;
}

QMStatus QMSyncFeedParser::takePayload(Records& results)
{
    std::shared_ptr<QMWebFeedRecordV2> record = std::move(m_recordAwaitingData);
    m_recordAwaitingData.reset();
    const auto length = static_cast<qsizetype>(*record->contentLength);
    const QByteArray payload = m_buffer.mid(m_consumed, length);
    m_consumed += length;
    if (!record->revision) {
        // Nothing can take the entry; its bytes are consumed all the same so
        // the next record line is read where it starts.
        QMSyncEngineLogWarn("%@",
            QStringLiteral("A feed record announced an entry but carried no revision. Skipping it; we'll keep "
                           "reading the rest of the feed, though."));
        return {};
    }
    if (m_cryptoService && m_cryptoService->opensConcurrently()) {
        // The size is the index the record gets from the append below. keepsRecord is not asked
        // yet: openSetAsidePayloads does that once the entry is set, and no record leaves results
        // before then, so the index stays right.
        m_setAside.push_back({ results.size(), payload });
        results.append(std::move(record));
        return {};
    }
    QMResult<QMWebEntry> entry = m_cryptoService
        ? m_cryptoService->decryptedEntry(payload, m_requiresEncryption)
        : QMResult<QMWebEntry>(QMSyncErrorMake(QMSyncError::undefinedClientError));
    bool taken = false;
    if (QMStatus status = takeOpenedEntry(*record, std::move(entry), taken); !status)
        return status;
    if (taken)
        append(results, std::move(record));
    return {};
}

QMStatus QMSyncFeedParser::takeOpenedEntry(QMWebFeedRecordV2& record, QMResult<QMWebEntry> entry, bool& taken) const
{
    taken = false;
    if (!entry) {
        // Only sync errors are put to the skip rule here. A corrupt-format error from the
        // decryptor therefore ends the parse, while the same error from decoding a record line
        // skips that line.
        if (QMSyncErrorFromError(entry.error()) && errorSkipsRecord(entry.error()))
            return {};
        return entry.error();
    }
    record.revision->entry = std::make_shared<QMWebEntry>(std::move(*entry));
    taken = true;
    return {};
}

QMStatus QMSyncFeedParser::openSetAsidePayloads(Records& results)
{
    if (m_setAside.empty())
        return {};
    const std::vector<SetAsidePayload> setAside = std::exchange(m_setAside, {});
    std::vector<std::optional<QMResult<QMWebEntry>>> opened(setAside.size());
    std::atomic<size_t> next = 0;
    const auto open = [&] {
        // The atomic counter hands each index to one thread, and a thread writes only the slot of
        // its own index, so the slots need no lock.
        for (size_t index = next++; index < setAside.size(); index = next++)
            opened[index] = m_cryptoService->decryptedEntry(setAside[index].payload, m_requiresEncryption);
    };
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // The calling thread opens payloads too, so helpers are one fewer than the threads wanted: 10
    // payloads on 8 cores give min(9, 7, 3) = 3 helpers, and a single payload gives none. The max
    // above covers hardware_concurrency() answering 0 for an unknown count.
    const size_t helpers = std::min({ setAside.size() - 1, cores - 1, size_t(maximumOpeningThreads - 1) });
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (size_t index = 0; index < helpers; ++index)
        threads.emplace_back(open);
    open();
    for (std::thread& thread : threads)
        thread.join();

    // In feed order, as one-by-one opening would have met them.
    std::vector<bool> dropped(size_t(results.size()), false);
    // The helpers have ended, so warnings are logged in feed order and the walk stops at the first
    // failure that ends the parse, whatever later payloads gave.
    for (size_t index = 0; index < setAside.size(); ++index) {
        const auto at = size_t(setAside[index].resultIndex);
        bool taken = false;
        if (QMStatus status = takeOpenedEntry(*results[qsizetype(at)], std::move(*opened[index]), taken); !status)
            return status;
        // Records are only marked here, because removing one would shift the indexes of later
        // payloads. With payloads at 0 and 2 and the second one skipped, records 0 and 1 are kept.
        dropped[at] = !taken || !keepsRecord(*results[qsizetype(at)]);
    }
    Records kept;
    kept.reserve(results.size());
    for (qsizetype index = 0; index < results.size(); ++index) {
        if (!dropped[size_t(index)])
            kept.append(std::move(results[index]));
    }
    results = std::move(kept);
    return {};
}

QMStatus QMSyncFeedParser::readLine(const QByteArray& line, Records& results)
{
    if (line.isEmpty())
        return {};
    QMResult<QMWebFeedRecordV2> decoded = QMJSONDecoder::basaltRecordDecoder().decode<QMWebFeedRecordV2>(line);
    if (!decoded) {
        if (errorSkipsRecord(decoded.error()))
            return {};
        return decoded.error();
    }
    auto record = std::make_shared<QMWebFeedRecordV2>(std::move(*decoded));
    // The record stays out of results until its payload is here; the next parseStep then reads
    // payload bytes instead of a line.
    if (record->announcesContent()) {
        m_recordAwaitingData = std::move(record);
        return {};
    }
    append(results, std::move(record));
    return {};
}

bool QMSyncFeedParser::keepsRecord(const QMWebFeedRecordV2& record) const
{
    return !(m_ignoreDeletes && record.revision && record.revision->isDelete() && record.revision->isPurged());
}

void QMSyncFeedParser::append(Records& results, std::shared_ptr<QMWebFeedRecordV2> record) const
{
    if (keepsRecord(*record))
        results.append(std::move(record));
}

void QMSyncFeedParser::compact()
{
    if (m_consumed == 0)
        return;
    // m_scannedWithoutLineFeed needs no change: it counts from m_consumed, and the byte at that
    // position becomes byte 0.
    m_buffer.remove(0, m_consumed);
    m_consumed = 0;
}
