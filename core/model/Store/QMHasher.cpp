// The seeded hasher: feeding integers, Booleans, doubles, strings and data into one hash in order.
#include "core/model/Store/QMHasher.h"

#include <QHashFunctions>

#include <cstring>

QMHasher::QMHasher()
    : m_state(static_cast<quint64>(QHashSeed::globalSeed()))
{
}

void QMHasher::feed(const void* bytes, size_t length)
{
    // Chaining through the seed keys every step with the previous state.
    m_state = static_cast<quint64>(qHashBits(bytes, length, static_cast<size_t>(m_state)))
        ^ (m_state * 0x9E3779B97F4A7C15ULL);
}

void QMHasher::combineInt(qint64 value)
{
    feed(&value, sizeof value);
}

void QMHasher::combineBool(bool value)
{
    const unsigned char byte = value ? 1 : 0;
    feed(&byte, 1);
}

void QMHasher::combineDouble(double value)
{
    quint64 bits = 0;
    if (value != 0.0)
        std::memcpy(&bits, &value, sizeof bits);
    feed(&bits, sizeof bits);
}

void QMHasher::combineString(const QString& value)
{
    feed(value.constData(), size_t(value.size()) * sizeof(QChar));
    const unsigned char terminator = 0xFF;
    feed(&terminator, 1);
}

void QMHasher::combineData(const QByteArray& value)
{
    combineInt(value.size());
    feed(value.constData(), size_t(value.size()));
}

qint64 QMHasher::finish() const
{
    // A final mixing round on a copy: the state itself is left as it is.
    quint64 x = m_state;
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDULL;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ULL;
    x ^= x >> 33;
    return static_cast<qint64>(x);
}
