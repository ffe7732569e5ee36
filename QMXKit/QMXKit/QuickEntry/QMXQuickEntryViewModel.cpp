// The quick-entry view's model: journal, tag line, media, and the entry's date, place and weather
// as texts.
#include "QMXKit/QuickEntry/QMXQuickEntryViewModel.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"
#include "core/entities/Places/QMLocationFormatter.h"
#include "core/services/Import/QMWeatherFormatter.h"

QMXQuickEntryViewModel::QMXQuickEntryViewModel(QMEntry& entry)
{
    setWithDate(entry.creationDate());
    setWithLocation(entry.location());
    setWithWeather(entry.weather());
}

void QMXQuickEntryViewModel::setWithDate(const QDateTime& date)
{
    if (!date.isValid()) {
        dayString.clear();
        timeString.clear();
        return;
    }
    // The locale's medium date and short time styles, in the system's zone,
    // as the other windows show them.
    QMLocalizedDateFormatter day;
    day.setDateStyle(QMLocalizedDateFormatter::Style::mediumStyle);
    dayString = day.stringFromDate(date);
    QMLocalizedDateFormatter time;
    time.setTimeStyle(QMLocalizedDateFormatter::Style::shortStyle);
    timeString = time.stringFromDate(date);
}

void QMXQuickEntryViewModel::setWithLocation(QMLocation* location)
{
    locationString = location ? QMLocationFormatter().locationStringForLocation(location) : QString();
}

void QMXQuickEntryViewModel::setWithWeather(QMWeather* weather)
{
    weatherImage = QImage();
    weatherString = weather ? QMWeatherFormatter().temperatureStringFromWeather(weather) : QString();
}
