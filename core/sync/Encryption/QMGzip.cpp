// In-memory gzip compression and bounded decompression for format-2 encrypted blobs.
#include "core/sync/Encryption/QMGzip.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

// Both directions drive a zlib stream over a growing output buffer, feeding input and taking
// output in slices that fit zlib's 32-bit counters. compress() runs until the deflater reports the
// end of the stream; decompress() does the same with the inflater but also enforces the caller's
// size limit and detects input that ends too early. Each exit after a successful init releases the
// stream, and any new exit must do so too.
constexpr int kGzipWindowBits = 15 + 16;
constexpr qsizetype kGzipInflateStep = 256 * 1024;
// zlib counts in 32-bit lengths; longer inputs are fed in slices.
constexpr qsizetype kGzipMaxSlice = std::numeric_limits<uInt>::max() / 2;

QMError gzipError(QMGzip::Error code, const QString& message)
{
    return QMError::withDescription(QMGzip::errorDomain, code, message);
}

} // namespace

std::optional<QByteArray> QMGzip::compress(const QByteArray& data)
{
    z_stream stream {};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // The bound covers the first slice only, which is enough for inputs that fit into one. For
    // longer inputs the loop below enlarges the buffer as needed.
    QByteArray output(qsizetype(deflateBound(&stream, uLong(std::min(data.size(), kGzipMaxSlice)))), Qt::Uninitialized);
    qsizetype produced = 0;
    qsizetype consumed = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        const qsizetype slice = std::min(data.size() - consumed, kGzipMaxSlice);
        // The cast is needed because next_in is not declared const by default; deflate() only
        // reads the input.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData() + consumed));
        stream.avail_in = uInt(slice);
        // Z_FINISH may be given only with the last slice, as it closes the stream. An input of
        // 5,000,000,000 bytes goes in as two slices of 2,147,483,647 and a last one of
        // 705,032,706. Empty input gets Z_FINISH at once and yields a valid gzip stream of no
        // bytes.
        const int flush = consumed + slice == data.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            // Growth is needed only when the buffer is completely full; the extra 64 bytes
            // guarantee progress however small the buffer is.
            if (produced == output.size())
                output.resize(output.size() * 2 + 64);
            const qsizetype room = std::min(output.size() - produced, kGzipMaxSlice);
            stream.next_out = reinterpret_cast<Bytef*>(output.data() + produced);
            stream.avail_out = uInt(room);
            status = deflate(&stream, flush);
            // The part of the room that zlib left unused is subtracted, so produced counts exactly
            // the bytes written.
            produced += room - qsizetype(stream.avail_out);
            if (status == Z_STREAM_ERROR) {
                deflateEnd(&stream);
                return std::nullopt;
            }
        } while (stream.avail_out == 0 && status != Z_STREAM_END);
        // The inner loop ends only when output room is left over or the stream is complete, so by
        // now zlib has taken the slice.
        consumed += slice - qsizetype(stream.avail_in);
    }
    deflateEnd(&stream);
    output.resize(produced);
    return output;
}

QMResult<QByteArray> QMGzip::decompress(const QByteArray& gzip, qsizetype maximumLength)
{
    z_stream stream {};
    if (inflateInit2(&stream, kGzipWindowBits) != Z_OK)
        return gzipError(Error::malformed, QStringLiteral("Unable to start inflating"));
    QByteArray output;
    qsizetype produced = 0;
    qsizetype consumed = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        // New input is handed over only when the previous slice is used up. Here consumed counts
        // bytes given to zlib, not bytes it has already processed.
        if (stream.avail_in == 0) {
            const qsizetype slice = std::min(gzip.size() - consumed, kGzipMaxSlice);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.constData() + consumed));
            stream.avail_in = uInt(slice);
            consumed += slice;
        }
        if (produced == output.size()) {
            if (output.size() >= maximumLength) {
                inflateEnd(&stream);
                return gzipError(
                    Error::tooLarge, QStringLiteral("The inflated data is larger than %1 bytes").arg(maximumLength));
            }
            // One byte past the limit tells "exactly at the limit" from "over".
            output.resize(std::min(std::max<qsizetype>(output.size() * 2, kGzipInflateStep), maximumLength + 1));
        }
        // With a limit of 1000 the buffer gets 1001 bytes: a stream of exactly 1000 ends with one
        // byte to spare, while a longer one fills the last byte and is refused by the test below.
        const qsizetype room = std::min(output.size() - produced, kGzipMaxSlice);
        stream.next_out = reinterpret_cast<Bytef*>(output.data() + produced);
        stream.avail_out = uInt(room);
        const uInt availableBefore = stream.avail_in;
        status = inflate(&stream, Z_NO_FLUSH);
        const qsizetype made = room - qsizetype(stream.avail_out);
        produced += made;
        if (produced > maximumLength) {
            inflateEnd(&stream);
            return gzipError(
                Error::tooLarge, QStringLiteral("The inflated data is larger than %1 bytes").arg(maximumLength));
        }
        // Z_BUF_ERROR alone is not fatal, as it only says that no progress was possible. It means
        // a truncated stream once nothing moved and all input has been handed over; empty input
        // fails the same way.
        const bool stalled = status == Z_BUF_ERROR && made == 0 && stream.avail_in == availableBefore;
        if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR
            || (stalled && consumed == gzip.size())) {
            inflateEnd(&stream);
            return gzipError(Error::malformed, QStringLiteral("The gzip stream is damaged or incomplete"));
        }
    }
    inflateEnd(&stream);
    output.resize(produced);
    return output;
}
