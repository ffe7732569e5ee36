// What the recorder and the player ask of an audio attachment: its end time,
// its bytes, its length as text and titles from the time of recording.

#include "core/entities/Attachments/Audio/QMAudio.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Dates/QMDateFormatter.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/foundation/Files/AtomicFile.h"

#include <QLocale>

#include <unicode/dtitvfmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace {

// U+231A WATCH with the emoji presentation selector.
const QString kWatchSymbol = QString::fromUtf16(u"\u231A\uFE0F");

QString recordingTitle(bool fromWatch, const QString& time)
{
    return fromWatch ? kWatchSymbol + QLatin1Char(' ') + time : time;
}

// Lets ICU write the range, which can merge parts the two times share, such as a common AM or PM.
// Gives a null string when ICU reports an error.
QString shortTimeRange(const QDateTime& start, const QDateTime& end)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(QLocale().name().toLatin1().constData());
    std::unique_ptr<icu::DateIntervalFormat> format(
        icu::DateIntervalFormat::createInstance(icu::UnicodeString(u"jm"), locale, status));
    if (U_FAILURE(status) || !format)
        return {};
    icu::DateInterval interval(UDate(start.toMSecsSinceEpoch()), UDate(end.toMSecsSinceEpoch()));
    icu::UnicodeString text;
    icu::FieldPosition position;
    format->format(&interval, text, position, status);
    if (U_FAILURE(status))
        return {};
    // Both sides hold UTF-16 units, so the cast only changes the type. The length is passed
    // because the buffer need not be null-terminated, and QString copies the units before `text`
    // is destroyed.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

QDateTime QMAudio::audioEndTime()
{
    const QDateTime start = date();
    // Rounded to whole milliseconds: 65.5 seconds moves the end 65500 ms past the start.
    return start.isValid() ? start.addMSecs(qint64(std::llround(durationValue() * 1000))) : QDateTime();
}

void QMAudio::setAudioEndTime(const QDateTime& end)
{
    const QDateTime start = date();
    // Without two valid dates the duration keeps its value. An end before the start gives a
    // negative duration, which formattedDuration shows as "0:00".
    if (start.isValid() && end.isValid())
        setDurationValue(double(start.msecsTo(end)) / 1000.0);
}

std::optional<QByteArray> QMAudio::audioData()
{
    const QUrl url = dataURL();
    if (url.isEmpty())
        return std::nullopt;
    QMResult<QByteArray> bytes = platform::AtomicFile::read(url.toLocalFile());
    if (!bytes) {
        QMLogWarn("Error getting audio data: %@", bytes.error().description());
        return std::nullopt;
    }
    return *bytes;
}

QString QMAudio::formattedDuration()
{
    const double seconds = durationValue();
    // Infinity and NaN must be caught before llround, whose result for them is unspecified.
    if (!std::isfinite(seconds) || seconds <= 0)
        return QStringLiteral("0:00");
    // Rounded once, before the split, so 59.6 seconds becomes 60 and reads "1:00", not "0:60".
    // Minutes are not carried into hours: 3600 seconds reads "60:00".
    const qint64 whole = qint64(std::llround(seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

void QMAudio::addTitleWithCurrentTime(bool fromWatch)
{
    const QMDateFormatter formatter(shortTimePattern(QLocale()), QLocale().name());
    setTitle(recordingTitle(fromWatch, formatter.stringFromDate(QMClock::currentDateLocal())));
}

void QMAudio::addTitleWithStartAndEndTimes(bool fromWatch, const QDateTime& start, const QDateTime& end)
{
    setTitle(recordingTitle(fromWatch, shortTimeRange(start, end)));
}
