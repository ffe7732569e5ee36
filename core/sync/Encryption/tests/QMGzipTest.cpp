// Gzip: round trips with the gzip wrapper, output limits, and damaged or cut streams.
#include "core/sync/Encryption/QMGzip.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

TEST(QMGzip, round_trips_and_writes_the_gzip_wrapper)
{
    for (qsizetype size : { 1, 100, 300000 }) {
        QByteArray data(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            data[i] = char((i * i) % 251);
        const std::optional<QByteArray> gzip = QMGzip::compress(data);
        ASSERT_TRUE(gzip);
        EXPECT_EQ(gzip->left(3), QByteArray("\x1f\x8b\x08")); // gzip magic, deflate
        // The limit equals the true size, so the bound is inclusive.
        const QMResult<QByteArray> back = QMGzip::decompress(*gzip, size);
        ASSERT_TRUE(back.ok()) << size;
        EXPECT_EQ(*back, data);
    }
}

TEST(QMGzip, output_past_the_limit_fails_before_it_is_made)
{
    // Four MiB of zeros shrink to less than 10,000 bytes, so the size of the input says little
    // about the output. The limit is exact: 4,194,304 passes and 4,194,303 fails.
    const QByteArray zeros(4 * 1024 * 1024, '\0');
    const QByteArray bomb = *QMGzip::compress(zeros);
    ASSERT_LT(bomb.size(), 10000);
    struct Case {
        qsizetype limit;
        bool ok;
    } cases[] = { { zeros.size(), true }, { zeros.size() - 1, false }, { 1000, false }, { 0, false } };
    for (const Case& c : cases) {
        const QMResult<QByteArray> result = QMGzip::decompress(bomb, c.limit);
        EXPECT_EQ(result.ok(), c.ok) << c.limit;
        if (!c.ok) {
            EXPECT_EQ(result.error().code(), int(QMGzip::Error::tooLarge));
        }
    }
}

TEST(QMGzip, damaged_or_cut_streams_fail)
{
    const QByteArray gzip = *QMGzip::compress(QByteArray(5000, 'a') + QByteArray("tail"));
    QByteArray flipped = gzip;
    flipped[gzip.size() / 2] = char(flipped[gzip.size() / 2] ^ 0x55);
    QByteArray badCrc = gzip;
    // A gzip stream ends with a four-byte CRC and a four-byte length, so the sixth byte from the
    // end lies in the CRC. The compressed data stays intact here, and only comparing the checksum
    // finds the damage.
    badCrc[gzip.size() - 6] = char(badCrc[gzip.size() - 6] ^ 1);
    const QByteArray cases[]
        = { gzip.left(gzip.size() - 1), gzip.left(10), flipped, badCrc, QByteArray("not gzip"), QByteArray(1, '\x1f') };
    for (const QByteArray& damaged : cases) {
        // The limit of 1,048,576 is far above the 5,004 original bytes, so the cut streams cannot
        // fail for their size.
        const QMResult<QByteArray> result = QMGzip::decompress(damaged, 1 << 20);
        ASSERT_FALSE(result.ok()) << damaged.size();
        EXPECT_EQ(result.error().code(), int(QMGzip::Error::malformed));
    }
}

} // namespace
