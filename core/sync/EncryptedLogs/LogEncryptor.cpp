// Encrypting one log file into a JSON envelope: a fresh stream key sealed to the recipient, the log
// as secret-stream messages.
#include "core/sync/EncryptedLogs/LogEncryptor.h"

#include "platform/foundation/Archives/QMBase64.h"

#include "platform/foundation/Files/TemporaryFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Four fixed pieces around the sealed key, the header and the uuid.
constexpr char kHeadOpening[] = "{\n    \"keyedWith\": \"v1\",\n    \"encryptedKey\": \"";
constexpr char kHeadAfterKey[] = "\",\n    \"header\": \"";
constexpr char kHeadAfterHeader[] = "\",\n    \"uuid\": \"";
constexpr char kHeadAfterUUID[] = "\",\n    \"messages\": [\n";
// Each sizeof counts the terminating null, hence the minus one. The check stops the build when an
// edit changes a piece's length, since these bytes are the envelope's format.
static_assert(sizeof(kHeadOpening) - 1 == 46 && sizeof(kHeadAfterKey) - 1 == 18 && sizeof(kHeadAfterHeader) - 1 == 16
    && sizeof(kHeadAfterUUID) - 1 == 21);
constexpr char kTail[] = "    ]\n}";

QMError encryptorError(LogEncryptorError code, const QString& text)
{
    return QMError::withDescription(LogEncryptorErrorDomain, code, text);
}

// Key material of one envelope; wiped however the encryption ends. The
// stream state holds the key too, and the chunk buffer the log's bytes.
struct StreamSecrets {
    // All three members sit in one object so that a single wipe covers them on every return path.
    // Copying is deleted because a copy would put the secrets in a second place.
    unsigned char key[crypto_secretstream_xchacha20poly1305_KEYBYTES];
    crypto_secretstream_xchacha20poly1305_state state;
    unsigned char chunk[LogEncryptor::chunkSize];

    StreamSecrets() = default;
    StreamSecrets(const StreamSecrets&) = delete;
    StreamSecrets& operator=(const StreamSecrets&) = delete;
    // Unlike a plain memset before the end of an object's life, sodium_memzero is not optimised
    // away.
    ~StreamSecrets() { sodium_memzero(this, sizeof(*this)); }
};

// Owns one file descriptor and closes it on every early return. A negative value means the open
// failed and nothing is closed.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

// A write may take only part of the data, so the loop moves on by what was accepted. A result of
// zero counts as failure, since retrying it could loop forever.
bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

bool writeAll(int fd, const QByteArray& data)
{
    return writeAll(fd, data.constData(), size_t(data.size()));
}

// Fills `buffer` up to `capacity`; fewer bytes only at the end of the file.
ssize_t readChunk(int fd, unsigned char* buffer, size_t capacity)
{
    size_t filled = 0;
    // One read may return less than asked for before the end of the file. The caller takes a chunk
    // that is not full as the last one, so a short read passed on as it is would cut the log off.
    while (filled < capacity) {
        const ssize_t got = ::read(fd, buffer + filled, capacity - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        filled += size_t(got);
    }
    return ssize_t(filled);
}

QByteArray base64(const unsigned char* data, size_t size)
{
    return QMBase64Encode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
}

} // namespace

LogEncryptor::LogEncryptor(QByteArray publicKey)
    : m_publicKey(std::move(publicKey))
{
}

// Checks the library, key and uuid before touching the disk, then streams the log chunk by chunk,
// so memory use does not grow with the log's size.
QMResult<QUrl> LogEncryptor::encryptToTemporaryFile(const LogFile& log) const
{
    // Calling it again is harmless: it returns 1 when the library is already running, and only a
    // negative result is a failure.
    if (sodium_init() < 0)
        return encryptorError(
            LogEncryptorError::unableToEncryptFile, QStringLiteral("The crypto library cannot start."));
    // crypto_box_seal takes a bare pointer and reads 32 bytes from it, so a shorter key would be
    // read past its end.
    if (m_publicKey.size() != crypto_box_PUBLICKEYBYTES)
        return encryptorError(LogEncryptorError::unableToEncryptFile,
            QStringLiteral("The log encryption key is not a 32-byte public key."));
    // The uuid is written between JSON quotes without escaping; canonical UUID text holds no
    // character that would need it.
    if (!isCanonicalLogUUID(log.uuid))
        return encryptorError(
            LogEncryptorError::unableToEncryptFile, QStringLiteral("The log identifier is not UUID text."));

    const QMResult<QString> temporary = platform::TemporaryFiles::root();
    if (!temporary)
        return temporary.error();
    // A fresh UUID in front gives each attempt its own envelope name, even when the same log is
    // encrypted again.
    const QString outputName = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('-')
        + QFileInfo(log.url.toLocalFile()).fileName();
    const QString outputPath = QDir(*temporary).filePath(outputName);

    StreamSecrets secrets;
    unsigned char sealedKey[crypto_box_SEALBYTES + sizeof(secrets.key)];
    unsigned char header[crypto_secretstream_xchacha20poly1305_HEADERBYTES];
    crypto_secretstream_xchacha20poly1305_keygen(secrets.key);
    // Sealing uses a throwaway key pair, so only the holder of the recipient's private key can
    // recover the stream key. The sealed key is 48 + 32 = 80 bytes, or 108 characters in Base64;
    // the 24-byte header takes 32.
    if (crypto_box_seal(sealedKey, secrets.key, sizeof(secrets.key),
            reinterpret_cast<const unsigned char*>(m_publicKey.constData()))
            != 0
        || crypto_secretstream_xchacha20poly1305_init_push(&secrets.state, header, secrets.key) != 0)
        return encryptorError(
            LogEncryptorError::unableToEncryptFile, QStringLiteral("The stream key cannot be sealed."));
    // From here on only the stream state is needed.
    sodium_memzero(secrets.key, sizeof(secrets.key));

    const QByteArray nativeOutput = outputPath.toLocal8Bit();
    if (::unlink(nativeOutput.constData()) != 0 && errno != ENOENT)
        return QMError::fromErrno(errno, outputPath);
    // O_EXCL insists on creating the file, so an existing file or link under this name is never
    // written through; that is why a leftover is unlinked first. Mode 0600 keeps the envelope to
    // its owner.
    Descriptor output(::open(nativeOutput.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (output.get() < 0)
        return encryptorError(
            LogEncryptorError::unableToWriteFile, QStringLiteral("The envelope file cannot be created."));
    const QByteArray nativeInput = log.url.toLocalFile().toLocal8Bit();
    Descriptor input(log.url.isLocalFile() ? ::open(nativeInput.constData(), O_RDONLY | O_CLOEXEC) : -1);
    // A URL that is not local never reaches open, so errno would say nothing about it and ENOENT
    // is given instead.
    if (input.get() < 0)
        return QMError::fromErrno(log.url.isLocalFile() ? errno : ENOENT, log.url.toLocalFile());

    const QMError writeFailure
        = encryptorError(LogEncryptorError::unableToWriteFile, QStringLiteral("The envelope file cannot be written."));
    const QByteArray head = kHeadOpening + base64(sealedKey, sizeof(sealedKey)) + kHeadAfterKey
        + base64(header, sizeof(header)) + kHeadAfterHeader + log.uuid.toUtf8() + kHeadAfterUUID;
    if (!writeAll(output.get(), head))
        return writeFailure;

    // Every message is longer than its plain text by ABYTES. The buffer holds only ciphertext, so
    // it stays outside the wiped secrets.
    unsigned char message[chunkSize + crypto_secretstream_xchacha20poly1305_ABYTES];
    // Encrypts the first plainSize bytes of the chunk buffer and writes them as one Base64 line of
    // the array. Each push advances the stream state, so the lines can only be decrypted in the
    // order written.
    const auto pushLine = [&](size_t plainSize, unsigned char tag, const char* lineEnd) -> QMStatus {
        unsigned long long messageSize = 0;
        if (crypto_secretstream_xchacha20poly1305_push(
                &secrets.state, message, &messageSize, secrets.chunk, plainSize, nullptr, 0, tag)
            != 0)
            return encryptorError(
                LogEncryptorError::unableToEncryptFile, QStringLiteral("A log message cannot be encrypted."));
        if (!writeAll(output.get(), QByteArray("        \"") + base64(message, size_t(messageSize)) + lineEnd))
            return writeFailure;
        return {};
    };
    for (;;) {
        const ssize_t got = readChunk(input.get(), secrets.chunk, chunkSize);
        if (got < 0)
            return encryptorError(LogEncryptorError::unableToReadFile, QStringLiteral("The log file cannot be read."));
        // Pushed even when nothing was read. An empty log gives one empty message, and a log of
        // exactly two chunks gives two full ones and an empty one, each before the final message.
        if (QMStatus pushed = pushLine(size_t(got), crypto_secretstream_xchacha20poly1305_TAG_MESSAGE, "\",\n");
            !pushed)
            return pushed.error();
        if (got < chunkSize)
            break;
    }
    // The closing message carries no log bytes. Its FINAL tag lets a reader tell a complete log
    // from a truncated one, and its line end has no comma, which keeps the JSON array valid.
    if (QMStatus pushed = pushLine(0, crypto_secretstream_xchacha20poly1305_TAG_FINAL, "\"\n"); !pushed)
        return pushed.error();
    if (!writeAll(output.get(), kTail, sizeof(kTail) - 1))
        return writeFailure;
    // The bytes went out through write without a user-space buffer, so the file is already
    // complete for a reader when the descriptors close on return.
    return QUrl::fromLocalFile(outputPath);
}
