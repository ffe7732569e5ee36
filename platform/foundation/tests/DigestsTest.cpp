// Each digest algorithm gives the published digest raw, as text and in pieces.
#include "platform/foundation/Digests.h"

#include <gtest/gtest.h>

using platform::DigestAlgorithm;

namespace {

// Runs a table of inputs with known digests through the three ways of computing one: digestHex()
// for text, digest() for raw bytes and DigestBuilder for input in pieces. The table holds a single
// hex string per entry, from which the raw form is decoded, so all three results are held against
// the same value.
struct KnownDigest {
    const char* name;
    DigestAlgorithm algorithm;
    QByteArray input;
    const char* hex;
};

// Published test vectors, so the helpers are checked against something
// other than the library they are written over.
const KnownDigest knownDigests[] = {
    { "MD5 of nothing", DigestAlgorithm::md5, QByteArray(), "d41d8cd98f00b204e9800998ecf8427e" },
    { "MD5 of abc", DigestAlgorithm::md5, QByteArray("abc"), "900150983cd24fb0d6963f7d28e17f72" },
    { "SHA-1 of abc", DigestAlgorithm::sha1, QByteArray("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d" },
    { "SHA-1 of nothing", DigestAlgorithm::sha1, QByteArray(), "da39a3ee5e6b4b0d3255bfef95601890afd80709" },
    { "SHA-256 of abc", DigestAlgorithm::sha256, QByteArray("abc"),
        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
    { "SHA-256 of bytes with a NUL", DigestAlgorithm::sha256, QByteArray("a\0b", 3),
        "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138" },
};

} // namespace

TEST(Digests, each_algorithm_gives_the_published_digest_raw_as_text_and_in_pieces)
{
    for (const KnownDigest& known : knownDigests) {
        SCOPED_TRACE(known.name);
        // The text comparison is exact, so digestHex() must give lower-case digits; fromHex()
        // below would accept either case.
        EXPECT_EQ(platform::digestHex(known.algorithm, known.input), QString::fromLatin1(known.hex));
        EXPECT_EQ(platform::digest(known.algorithm, known.input), QByteArray::fromHex(known.hex));

        platform::DigestBuilder builder(known.algorithm);
        // Feeds one byte at a time. For empty input add() is not called at all, and result() must
        // still give the digest of nothing.
        for (qsizetype i = 0; i < known.input.size(); ++i)
            builder.add(known.input.mid(i, 1));
        EXPECT_EQ(builder.result(), QByteArray::fromHex(known.hex));
    }
}
