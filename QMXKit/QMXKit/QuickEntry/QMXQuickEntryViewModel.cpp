#include "QMXKit/QuickEntry/QMXQuickEntryViewModel.h"

#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Import/QMLocationFormatter.h"
#include "QMCore/Import/QMWeatherFormatter.h"

#include <QLocale>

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
    const QLocale locale;
    const QDateTime local = date.toLocalTime();
    // The medium style: the locale's short format with the month spelled out.
    dayString = locale.toString(local.date(), QStringLiteral("MMM d, yyyy"));
    timeString = locale.toString(local.time(), QLocale::ShortFormat);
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
