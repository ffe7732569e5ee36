// Log dates written and read digit by digit, without QLocale.
#include "platform/logging/LogStamp.h"

#include <string_view>

namespace platform::log_stamp {

namespace {

// parse() looks up each letter accepted here in kOrder, so the two sets must stay equal: a letter
// missing there would give an index far outside fields.
bool isField(QChar c)
{
    switch (c.unicode()) {
    case 'y':
    case 'M':
    case 'd':
    case 'H':
    case 'm':
    case 's':
    case 'z':
        return true;
    default:
        return false;
    }
}

// The default branch serves z, since format() passes only letters that isField() accepted.
int fieldValue(QChar letter, const QDate& date, const QTime& time)
{
    switch (letter.unicode()) {
    case 'y':
        return date.year();
    case 'M':
        return date.month();
    case 'd':
        return date.day();
    case 'H':
        return time.hour();
    case 'm':
        return time.minute();
    case 's':
        return time.second();
    default:
        return time.msec();
    }
}

// The width is a minimum and cuts nothing: 7 at width 3 gives 007, while 2024 at width 2 stays
// 2024.
void appendPadded(QString& out, int value, qsizetype width)
{
    const QString digits = QString::number(value);
    for (qsizetype i = digits.size(); i < width; ++i)
        out.append(QLatin1Char('0'));
    out.append(digits);
}

} // namespace

QString format(const QDateTime& time, QStringView shape)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    QString out;
    out.reserve(shape.size() + 4);
    for (qsizetype i = 0; i < shape.size();) {
        const QChar letter = shape[i];
        if (!isField(letter)) {
            out.append(letter);
            ++i;
            continue;
        }
        qsizetype width = 1;
        while (i + width < shape.size() && shape[i + width] == letter)
            ++width;
        // A lone y is the year without leading zeros.
        appendPadded(out, fieldValue(letter, date, clock), letter == QLatin1Char('y') && width == 1 ? 0 : width);
        i += width;
    }
    return out;
}

std::optional<QDateTime> parse(QStringView text, QStringView shape, Qt::TimeSpec timeSpec)
{
    // Equal lengths let one index walk both strings without running past the end of the text.
    if (text.size() != shape.size())
        return std::nullopt;
    int fields[7] = { 0, 0, 0, 0, 0, 0, 0 };
    static constexpr char16_t kOrder[] = u"yMdHmsz";
    for (qsizetype i = 0; i < shape.size(); ++i) {
        const QChar want = shape[i];
        const QChar have = text[i];
        if (!isField(want)) {
            if (have != want)
                return std::nullopt;
            continue;
        }
        // The comparison admits ASCII digits alone; QChar::isDigit() would also pass digits of
        // other scripts, for which subtracting '0' gives a wrong value.
        if (have < QLatin1Char('0') || have > QLatin1Char('9'))
            return std::nullopt;
        int& field = fields[std::u16string_view(kOrder).find(want.unicode())];
        // Digits accumulate from the left, so 045 goes 0, 4, 45.
        field = field * 10 + (have.unicode() - u'0');
    }
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5], fields[6]);
    // A field the shape lacks stays 0. For the time that means midnight, but year, month or day 0
    // is no valid date, so a shape without them reads nothing.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, timeSpec);
}

} // namespace platform::log_stamp
