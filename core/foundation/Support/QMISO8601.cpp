// ISO-8601 date texts: the one reader by shape, the accepted shapes, and the writers of the forms
// sent.
#include "core/foundation/Support/QMISO8601.h"

namespace {

// Reads the text left to right; every step either consumes what it expects
// or fails the whole read.
class Reader {
public:
    explicit Reader(const QString& text)
        : m_text(text)
    {
    }

    bool atEnd() const { return m_position == m_text.size(); }
    bool peek(char16_t c) const { return !atEnd() && m_text.at(m_position).unicode() == c; }
    bool take(char16_t c)
    {
        if (!peek(c))
            return false;
        ++m_position;
        return true;
    }
    bool peekDigit() const
    {
        if (atEnd())
            return false;
        const char16_t c = m_text.at(m_position).unicode();
        return c >= u'0' && c <= u'9';
    }
    // Exactly `count` ASCII digits.
    std::optional<int> number(int count)
    {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            if (!peekDigit())
                return std::nullopt;
            value = value * 10 + (m_text.at(m_position++).unicode() - u'0');
        }
        return value;
    }

private:
    const QString& m_text;
    qsizetype m_position = 0;
};

// The milliseconds of a fraction whose digits the reader stands before;
// none when the count of digits is outside the shape's bounds.
std::optional<int> fractionMilliseconds(Reader& reader, const QMISO8601Shape& shape)
{
    int digits = 0;
    int milliseconds = 0;
    while (reader.peekDigit()) {
        const int digit = *reader.number(1);
        if (digits < 3)
            milliseconds = milliseconds * 10 + digit;
        ++digits;
        if (digits > shape.maximumFractionDigits)
            return std::nullopt;
    }
    if (digits == 0 || digits < shape.minimumFractionDigits)
        return std::nullopt;
    for (int i = digits; i < 3; ++i)
        milliseconds *= 10;
    return milliseconds;
}

// The zone's offset from UTC in seconds.
std::optional<int> zoneOffset(Reader& reader, const QMISO8601Shape& shape)
{
    if (!shape.hasZone())
        return 0;
    if (reader.take(u'Z'))
        return shape.zoneZ ? std::optional<int>(0) : std::nullopt;
    int sign = 0;
    if (reader.take(u'+'))
        sign = 1;
    else if (reader.take(u'-'))
        sign = -1;
    else
        return std::nullopt;
    const std::optional<int> hours = reader.number(2);
    if (!hours)
        return std::nullopt;
    const bool colon = reader.take(u':');
    if (colon ? !shape.offsetWithColon : !shape.offsetWithoutColon)
        return std::nullopt;
    const std::optional<int> minutes = reader.number(2);
    if (!minutes || *hours > 23 || *minutes > 59)
        return std::nullopt;
    return sign * (*hours * 3600 + *minutes * 60);
}

} // namespace

std::optional<QDateTime> QMISO8601Parse(const QString& text, const QMISO8601Shape& shape)
{
    Reader reader(text);
    const std::optional<int> year = reader.number(4);
    if (!year || !reader.take(u'-'))
        return std::nullopt;
    const std::optional<int> month = reader.number(2);
    if (!month || !reader.take(u'-'))
        return std::nullopt;
    const std::optional<int> day = reader.number(2);
    if (!day || !reader.take(u'T'))
        return std::nullopt;
    const std::optional<int> hour = reader.number(2);
    if (!hour || !reader.take(u':'))
        return std::nullopt;
    const std::optional<int> minute = reader.number(2);
    if (!minute)
        return std::nullopt;

    int second = 0;
    int millisecond = 0;
    if (shape.seconds) {
        const std::optional<int> seconds = reader.take(u':') ? reader.number(2) : std::nullopt;
        if (!seconds)
            return std::nullopt;
        second = *seconds;
        if (reader.take(u'.')) {
            const std::optional<int> fraction = fractionMilliseconds(reader, shape);
            if (!fraction)
                return std::nullopt;
            millisecond = *fraction;
        } else if (shape.minimumFractionDigits > 0) {
            return std::nullopt;
        }
    }

    const std::optional<int> offset = zoneOffset(reader, shape);
    if (!offset || !reader.atEnd())
        return std::nullopt;

    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, second, millisecond);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // By arithmetic, not by a zone: every offset up to 23:59 is a valid one.
    const QDateTime utc = QDateTime(date, time, Qt::UTC).addSecs(-*offset);
    if (!utc.isValid())
        return std::nullopt;
    return utc;
}

QString QMISO8601MillisecondsString(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + QStringLiteral("+0000");
}

QString QMISO8601SecondsString(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + QLatin1Char('Z');
}

QString QMISO8601HoursMinutesString(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm"));
}
