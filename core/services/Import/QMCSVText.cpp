// The CSV layer: RFC 4180 quoting of written fields, reading rows, value texts and Windows-1252
// decoding.
#include "core/services/Import/QMCSVText.h"

#include "core/services/Import/QMCSVError.h"

#include "platform/text/CodePages.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <charconv>
#include <cmath>

namespace {

// One scan decides the quoting and stops at the first character that forces it. With ";" as the
// delimiter, a,b is written bare while a;b is enclosed, so the delimiter passed here must be the
// one the row is joined with.
void appendField(QString& out, const QString& field, QChar delimiter)
{
    bool quote = field.startsWith(u'\'');
    for (const QChar c : field) {
        if (c == delimiter || c == u'"' || c == u'\n' || c == u'\r') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out += field;
        return;
    }
    out += u'"';
    for (const QChar c : field) {
        // Doubling happens only on this enclosed path; a field holding a quote never leaves
        // through the bare path above. The field say "hi" becomes "say ""hi""".
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
}

template <class T> std::optional<QString> formatShortest(T value)
{
    // to_chars would write infinities and NaN as words, which parseNumber refuses, so they give no
    // text at all.
    if (!std::isfinite(value))
        return std::nullopt;
    char buffer[64];
    // Without a precision argument to_chars picks the shortest digits that read back to the same
    // T. That is why float has its own instantiation: 0.1f gives 0.1, where widening it to double
    // first would give a long tail of digits.
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, written.ptr - buffer);
    // A whole number keeps a decimal point, so it reads as a number with a fraction.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

template <class T> std::optional<T> parseNumber(QStringView text)
{
    // A character outside Latin-1 may be dropped or replaced by this conversion. A drop shows as a
    // size difference, and a replacement question mark stops from_chars before the end.
    const QByteArray bytes = text.toLatin1();
    if (bytes.isEmpty() || text.size() != bytes.size() || bytes.startsWith('+'))
        return std::nullopt;
    T value {};
    const std::from_chars_result read = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    // The end pointer must reach the last byte, so "12.5kg" and "1 " are refused rather than read
    // in part. from_chars accepts "inf" and "nan", hence the finite check.
    if (read.ec != std::errc() || read.ptr != bytes.constData() + bytes.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Whether a text reads as a formula once its leading apostrophes are gone.
bool opensLikeFormula(QStringView text)
{
    // Apostrophes are skipped so that an already guarded text still counts as a formula. guardText
    // turns '=1 into ''=1 and unguardText takes one off again; 'hello passes both unchanged.
    qsizetype at = 0;
    while (at < text.size() && text[at] == u'\'')
        ++at;
    return at < text.size() && QStringView(u"=+-@\t\r").contains(text[at]);
}

} // namespace

namespace QMCSVText {

QString guardText(const QString& text)
{
    return opensLikeFormula(text) ? QStringLiteral("'") + text : text;
}

QString unguardText(const QString& field)
{
    return field.startsWith(u'\'') && opensLikeFormula(field) ? field.mid(1) : field;
}

void appendRow(QString& out, const QStringList& fields, QChar delimiter)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += delimiter;
        appendField(out, fields[i], delimiter);
    }
    out += u'\n';
}

QString formatDate(const QDateTime& date)
{
    // The conversion to UTC must come first, because the closing Z is a quoted literal and not
    // derived from the date's zone.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

std::optional<QDateTime> parseDate(QStringView text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})\\.(\\d{3})(?:(Z)|([+-])(\\d{2}):(\\d{2}))$"));
    const QRegularExpressionMatch match = pattern.match(text.toString());
    if (!match.hasMatch())
        return std::nullopt;
    // Groups 1 to 7 are the date and time digits, 8 is the Z, and 9 to 11 are the sign, hours and
    // minutes of an offset. The pattern admits only digits there, so toInt cannot fail.
    const auto number = [&](int group) { return match.capturedView(group).toInt(); };
    const QDate day(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6), number(7));
    // The pattern checks digit counts only; this refuses values such as February 30 or hour 24.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    int offset = 0;
    if (!match.hasCaptured(8)) {
        if (number(10) > 23 || number(11) > 59)
            return std::nullopt;
        // Seconds east of UTC: -05:30 gives (5 * 3600 + 30 * 60) * -1 = -19800. A time of 03:04 at
        // +02:00 is therefore returned as 01:04 UTC.
        offset = (number(10) * 3600 + number(11) * 60) * (match.capturedView(9) == u"-" ? -1 : 1);
    }
    return QDateTime(day, time, offset == 0 ? QTimeZone::utc() : QTimeZone(offset)).toUTC();
}

std::optional<QString> formatDouble(double value)
{
    return formatShortest(value);
}

std::optional<QString> formatFloat(float value)
{
    return formatShortest(value);
}

std::optional<double> parseDouble(QStringView text)
{
    return parseNumber<double>(text);
}

std::optional<float> parseFloat(QStringView text)
{
    return parseNumber<float>(text);
}

std::optional<qint64> parseInteger(QStringView text, qint64 minimum, qint64 maximum)
{
    const QByteArray bytes = text.toLatin1();
    if (bytes.isEmpty() || text.size() != bytes.size())
        return std::nullopt;
    qint64 value = 0;
    const std::from_chars_result read = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    // A number too large for qint64 is reported through read.ec, so it is refused before the
    // caller's inclusive bounds matter.
    if (read.ec != std::errc() || read.ptr != bytes.constData() + bytes.size() || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

std::optional<bool> parseBool(QStringView text)
{
    if (text.compare(u"true", Qt::CaseInsensitive) == 0 || text.compare(u"yes", Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(u"false", Qt::CaseInsensitive) == 0 || text.compare(u"no", Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

} // namespace QMCSVText

QMResult<std::optional<QStringList>> QMCSVReader::nextRow()
{
    const qsizetype length = m_text.size();
    // A line feed that ends the text leaves the position at its length, so it adds no empty last
    // row. A blank line in between is a row with one empty field.
    if (m_position >= length)
        return std::optional<QStringList>();
    QStringList fields;
    QString field;
    bool quoted = false;
    qsizetype i = m_position;
    // Text is appended a run at a time, up to the next character that means
    // something: a long entry's field is one copy, not one append a letter.
    while (true) {
        if (i >= length) {
            if (quoted) {
                // The position and the count are left as they were, so another call fails the same
                // way. The index is zero-based and counts every row read before, the header
                // included.
                return QMCSVFormatErrorMake(
                    QMCSVFormatError::unterminatedQuotedField, { { QMCSVErrorEntryIndexKey, m_rowsRead } });
            }
            // The end of the text closes the last field even when it is empty: "a," gives two
            // fields.
            fields.append(field);
            break;
        }
        if (quoted) {
            const qsizetype quote = m_text.indexOf(u'"', i);
            if (quote < 0) {
                field += m_text.sliced(i);
                i = length;
                continue;
            }
            field += m_text.sliced(i, quote - i);
            // A doubled quote adds one quote and stays in quoted mode. In "a""b",c the run a is
            // taken, then one quote, then b, and the lone quote before the comma closes the field
            // as a"b.
            if (quote + 1 < length && m_text[quote + 1] == u'"') {
                field += u'"';
                i = quote + 2;
                continue;
            }
            // After the closing quote the field goes on as plain text, so "a"b reads as ab.
            quoted = false;
            i = quote + 1;
            continue;
        }
        const QChar c = m_text[i];
        if (c == u'"' && field.isEmpty()) {
            quoted = true;
            ++i;
        } else if (c == m_delimiter) {
            fields.append(field);
            field.clear();
            ++i;
        } else if (c == u'\n') {
            fields.append(field);
            ++i;
            break;
        } else if (c == u'\r' && i + 1 < length && m_text[i + 1] == u'\n') {
            fields.append(field);
            i += 2;
            break;
        } else {
            // A quote inside an unquoted field and a lone carriage return
            // are text.
            qsizetype end = i + 1;
            while (end < length) {
                const QChar next = m_text[end];
                if (next == m_delimiter || next == u'\n' || next == u'\r')
                    break;
                ++end;
            }
            field += m_text.sliced(i, end - i);
            // The run starts one character past i, so a lone carriage return is consumed and the
            // loop moves on. A later carriage return ends the run and is judged on the next turn,
            // together with the character after it.
            i = end;
        }
    }
    m_position = i;
    ++m_rowsRead;
    return std::optional<QStringList>(std::move(fields));
}

QString QMCSVText::decodeWindows1252(const QByteArray& bytes)
{
    return platform::CodePages::decodeWindows1252(bytes);
}
