/*
 * Wraps QUuid and settles the text forms used around it. Parsing takes 32 hex digits or the
 * hyphenated form, and output is upper case, compact from UUIDString and hyphenated from
 * description. Raw bytes go in and out in RFC 4122 order, so the two byte methods are inverses.
 */
#include "QMCore/Types/QMUUID.h"

#include <QRegularExpression>

#include <cstring>

QMUUID::QMUUID() : m_uuid(QUuid::createUuid())
{
}

QMUUID::QMUUID(const QUuid& uuid) : m_uuid(uuid)
{
}

std::optional<QMUUID> QMUUID::initWithUUIDString(const QString& string)
{
    const QByteArray bytes = string.toUtf8();
    QByteArray text = bytes;
    // Compact text is regrouped as 8-4-4-4-12 so that a single parse below serves both forms.
    if (bytes.size() == 32) {
        text = bytes.left(8) + '-' + bytes.mid(8, 4) + '-' + bytes.mid(12, 4) + '-' + bytes.mid(16, 4) + '-'
            + bytes.mid(20, 12);
    }
    // Only the standard 36-character form parses (no braces, no other
    // grouping); QUuid alone would also take braced text.
    if (text.size() != 36)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(QLatin1String(text));
    // QUuid reports a failed parse as the null UUID, so a null result is accepted only when the
    // text really is all zeros.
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
    return m_uuid.toString(QUuid::Id128).toUpper();
}

QString QMUUID::description() const
{
    return m_uuid.toString(QUuid::WithoutBraces).toUpper();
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
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool qm_isUUIDString(const QString& string)
{
    // Each hyphen is optional on its own, which is looser than initWithUUIDString: 32 digits with
    // one hyphen match here, but their 33 characters do not parse there.
    static const QRegularExpression pattern(
        QStringLiteral("^[A-F0-9]{8}-?[A-F0-9]{4}-?[A-F0-9]{4}-?[A-F0-9]{4}-?[A-F0-9]{12}$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(string).hasMatch();
}

QString qm_canonicalUUIDString(const QString& string)
{
    // Does not validate; it only makes hyphenated, compact, upper- and lower-case spellings of one
    // UUID compare equal.
    QString canonical = string;
    canonical.remove(QLatin1Char('-'));
    return canonical.toUpper();
}
