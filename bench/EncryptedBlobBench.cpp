// Sealing and opening 1 MiB as an encrypted (Q7) blob with the blob key
// given, against the library's AES-256-GCM on the same bytes, and against
// GCM plus the MD5 of the result: the cost the format itself cannot avoid.
// Each iteration times all three on the same data, so the counters
// vs_gcm and vs_gcm_md5 (blob throughput over theirs) come from one run.
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"

#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <chrono>

namespace {

// Seal and Open each run the cryptor first, then rawGCM, then md5, and add the seconds of each
// step to running totals. Only the cryptor's time is handed to the benchmark as iteration time;
// report turns the totals into ratios. Both directions share one key and one payload, so the
// cryptor and its baselines work on the same amount of data.
const QByteArray kKey(32, '\x42');
// Twelve bytes is the default IV length for GCM, so rawGCM need not set a length.
const QByteArray kIV(12, '\x24');
constexpr qsizetype kPayloadLength = 1024 * 1024;

// Fills the buffer with a repeatable pattern that varies from byte to byte: i = 1 gives 131 >> 3 =
// 16, i = 2 gives 32, and i = 16 gives 262, which the cast to char cuts to 6.
QByteArray payload()
{
    QByteArray bytes(kPayloadLength, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131) >> 3);
    return bytes;
}

// Format 0 goes without locked key info; any other value gets one filled with constant bytes of
// fixed lengths.
QMSyncSymmetricEncryptionParameters parameters(int format)
{
    std::optional<QMSyncLockedKeyInfo> info;
    if (format != 0) {
        info = QMSyncLockedKeyInfo();
        info->fingerprint = QString(64, QLatin1Char('a'));
        info->lockedKey = QByteArray(256, '\x11');
        info->signature = QByteArray(256, '\x22');
    }
    return QMSyncSymmetricEncryptionParameters::parametersWithCryptoSchema(1, format, info, kIV);
}

const unsigned char* in(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// AES-256-GCM alone; `decrypt` checks `tag`, else the tag is written there.
void rawGCM(const QByteArray& input, QByteArray& output, unsigned char* tag, bool decrypt)
{
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int written = 0;
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    // The last argument picks the direction: 1 encrypts, 0 decrypts.
    EVP_CipherInit_ex(context, EVP_aes_256_gcm(), nullptr, in(kKey), in(kIV), decrypt ? 0 : 1);
    // The expected tag has to be in place before the final call, which checks it.
    if (decrypt)
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16, tag);
    // GCM output is as long as its input, so `output` must already have at least that size. The
    // length is passed as int, which 1 MiB fits easily.
    EVP_CipherUpdate(context, out, &written, in(input), int(input.size()));
    int finished = 0;
    // When decrypting, a result other than 1 means the tag did not match, and the run stops
    // instead of timing a failed decryption.
    if (EVP_CipherFinal_ex(context, out + written, &finished) != 1 && decrypt)
        abort();
    // The tag covers all the data, so it can be read only after the final call.
    if (!decrypt)
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, 16, tag);
    EVP_CIPHER_CTX_free(context);
}

// `digest` must have room for 16 bytes, the size of an MD5 result.
void md5(const QByteArray& data, unsigned char* digest)
{
    unsigned int length = 0;
    EVP_Digest(data.constData(), size_t(data.size()), digest, &length, EVP_md5(), nullptr);
}

double secondsOf(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// All times cover the same payload, so baseline time over blob time equals blob throughput over
// baseline throughput. With 300 µs for GCM and 400 µs for the blob, vs_gcm is 0.75; values nearer
// 1 mean less overhead.
void report(benchmark::State& state, double blob, double gcm, double floor)
{
    state.counters["vs_gcm"] = gcm / blob;
    state.counters["vs_gcm_md5"] = floor / blob;
    state.SetBytesProcessed(int64_t(state.iterations()) * kPayloadLength);
}

void Seal(benchmark::State& state)
{
    const int format = int(state.range(0));
    const QMSyncSymmetricCryptor cryptor = *QMSyncSymmetricCryptor::initWithKeyData(kKey);
    const QMSyncSymmetricEncryptionParameters params = parameters(format);
    const QByteArray plain = payload();
    QByteArray cipher(plain.size(), Qt::Uninitialized);
    unsigned char tag[16];
    unsigned char digest[16];
    double blobSeconds = 0, gcmSeconds = 0, floorSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const std::optional<QByteArray> blob = cryptor.encryptData(plain, params);
        benchmark::DoNotOptimize(blob->constData());
        const double blobTime = secondsOf(start);
        blobSeconds += blobTime;
        // Needed because of UseManualTime: the baselines below run inside the loop but stay out of
        // the reported time.
        state.SetIterationTime(blobTime);

        start = std::chrono::steady_clock::now();
        rawGCM(plain, cipher, tag, false);
        benchmark::DoNotOptimize(cipher.constData());
        const double gcmTime = secondsOf(start);
        gcmSeconds += gcmTime;

        start = std::chrono::steady_clock::now();
        md5(cipher, digest);
        benchmark::DoNotOptimize(digest);
        // Reuses the GCM time just measured and adds the hashing, so the encryption is not run a
        // second time.
        floorSeconds += gcmTime + secondsOf(start);
    }
    report(state, blobSeconds, gcmSeconds, floorSeconds);
}
// The arguments are the format numbers passed to parameters.
BENCHMARK(Seal)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void Open(benchmark::State& state)
{
    const int format = int(state.range(0));
    const QMSyncSymmetricCryptor cryptor = *QMSyncSymmetricCryptor::initWithKeyData(kKey);
    const QByteArray plain = payload();
    // Sealed once before the loop, so Open times only the opening.
    const QByteArray blob = *cryptor.encryptData(plain, parameters(format));
    QByteArray cipher(plain.size(), Qt::Uninitialized);
    QByteArray output(plain.size(), Qt::Uninitialized);
    unsigned char tag[16];
    unsigned char digest[16];
    // Prepares the ciphertext and matching tag that the timed decryption below needs.
    rawGCM(plain, cipher, tag, false);
    double blobSeconds = 0, gcmSeconds = 0, floorSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const QMResult<QByteArray> opened = cryptor.open(blob);
        benchmark::DoNotOptimize(opened->constData());
        const double blobTime = secondsOf(start);
        blobSeconds += blobTime;
        state.SetIterationTime(blobTime);

        start = std::chrono::steady_clock::now();
        rawGCM(cipher, output, tag, true);
        benchmark::DoNotOptimize(output.constData());
        const double gcmTime = secondsOf(start);
        gcmSeconds += gcmTime;

        start = std::chrono::steady_clock::now();
        // Hashes the whole blob, where Seal hashes the bare ciphertext.
        md5(blob, digest);
        benchmark::DoNotOptimize(digest);
        floorSeconds += gcmTime + secondsOf(start);
    }
    report(state, blobSeconds, gcmSeconds, floorSeconds);
}
BENCHMARK(Open)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
