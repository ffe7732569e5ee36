// Record identifiers: making, parsing with or without dashes, and writing 32 upper-case hexadecimal
// digits.
#include "core/foundation/Types/QMUUID.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <atomic>
#include <cstring>

#include <pthread.h>
#include <sys/random.h>

namespace {

// Counts the forks this process came through: a child must not hand out
// the bytes its parent's pool still holds.
std::atomic<unsigned> forkGeneration = 0;

void noteFork()
{
    forkGeneration.fetch_add(1, std::memory_order_relaxed);
}

// The bytes of a new random (version 4) UUID. QUuid::createUuid asks the
// processor's generator for every four bytes, which is slow on virtual
// machines and showed in imports of many entries; the kernel's generator
// fills a pool for many UUIDs at once.
std::array<unsigned char, 16> randomUUIDBytes()
{
    static const bool forksNoted = ::pthread_atfork(nullptr, nullptr, noteFork) == 0;
    (void)forksNoted;
    struct Pool {
        std::array<unsigned char, 4096> bytes {};
        std::size_t used = 4096;
        unsigned generation = 0;
    };
    thread_local Pool pool;
    const unsigned generation = forkGeneration.load(std::memory_order_relaxed);
    if (pool.used + 16 > pool.bytes.size() || pool.generation != generation) {
        std::size_t filled = 0;
        while (filled < pool.bytes.size()) {
            const ssize_t got = ::getrandom(pool.bytes.data() + filled, pool.bytes.size() - filled, 0);
            if (got <= 0)
                break;
            filled += std::size_t(got);
        }
        if (filled < pool.bytes.size())
            QRandomGenerator::system()->generate(pool.bytes.begin() + filled, pool.bytes.end());
        pool.used = 0;
        pool.generation = generation;
    }
    std::array<unsigned char, 16> bytes;
    std::memcpy(bytes.data(), pool.bytes.data() + pool.used, bytes.size());
    // What was handed out is not kept.
    std::memset(pool.bytes.data() + pool.used, 0, bytes.size());
    pool.used += bytes.size();
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    return bytes;
}

QUuid newRandomUUID()
{
    const std::array<unsigned char, 16> bytes = randomUUIDBytes();
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

// The 32 upper-case hexadecimal digits of `uuid` in its text order, with
// the dashes of its 8-4-4-4-12 form when asked: what QUuid writes,
// upper-cased, without the Unicode case mapping of a whole string.
QString upperHexOf(const QUuid& uuid, bool dashed)
{
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    const QByteArray bytes = uuid.toRfc4122();
    QString text(dashed ? 36 : 32, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (dashed && (i == 4 || i == 6 || i == 8 || i == 10))
            *out++ = u'-';
        const auto byte = quint8(bytes.at(i));
        *out++ = QChar(digits[byte >> 4]);
        *out++ = QChar(digits[byte & 0x0F]);
    }
    return text;
}

} // namespace

QMUUID::QMUUID()
    : m_uuid(newRandomUUID())
{
}

QMUUID::QMUUID(const QUuid& uuid)
    : m_uuid(uuid)
{
}

std::optional<QMUUID> QMUUID::initWithUUIDString(const QString& string)
{
    const QByteArray bytes = string.toUtf8();
    QByteArray text = bytes;
    if (bytes.size() == 32) {
        text = bytes.left(8) + '-' + bytes.mid(8, 4) + '-' + bytes.mid(12, 4) + '-' + bytes.mid(16, 4) + '-'
            + bytes.mid(20, 12);
    }
    // Only the standard 36-character form parses (no braces, no other
    // grouping); QUuid alone would also take braced text.
    if (text.size() != 36)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(QLatin1String(text));
    if (uuid.isNull() && text != QByteArrayLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return QMUUID(uuid);
}

QMUUID QMUUID::initWithUUIDBytes(const std::array<unsigned char, 16>& bytes)
{
    return QMUUID(QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes.data()), 16)));
}

QString QMUUID::UUIDString() const
{
    return upperHexOf(m_uuid, false);
}

QString QMUUID::description() const
{
    return upperHexOf(m_uuid, true);
}

void QMUUID::getUUIDBytes(std::array<unsigned char, 16>& bytes) const
{
    const QByteArray raw = m_uuid.toRfc4122();
    std::memcpy(bytes.data(), raw.constData(), 16);
}

QString QMUUIDString()
{
    return QMUUID().UUIDString();
}

QString QMHyphenatedUUIDString()
{
    return upperHexOf(newRandomUUID(), true);
}

bool qm_isUUIDString(const QString& string)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[A-F0-9]{8}-?[A-F0-9]{4}-?[A-F0-9]{4}-?[A-F0-9]{4}-?[A-F0-9]{12}$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(string).hasMatch();
}

QString qm_canonicalUUIDString(const QString& string)
{
    QString canonical = string;
    canonical.remove(QLatin1Char('-'));
    return canonical.toUpper();
}
