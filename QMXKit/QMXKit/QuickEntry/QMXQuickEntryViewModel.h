#pragma once
// What the quick-entry view shows besides the text: the journal's name and
// colour, the tag line, the media to attach, and the entry's day, time,
// place and weather as texts. A plainly made model is empty: what the view
// shows before the controller's first refresh.

#include "qmxkit_export.h"
#include "QMXKit/QuickEntry/QMXQuickEntryAttachment.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

class QMEntry;
class QMLocation;
class QMWeather;

class QMXKIT_EXPORT QMXQuickEntryViewModel {
public:
    QMXQuickEntryViewModel() = default;
    // The date, place and weather of the entry.
    explicit QMXQuickEntryViewModel(QMEntry& entry);

    QString journalName;
    QColor journalColor;
    QString tagString;
    QList<QMXQuickEntryAttachment> attachments;
    QString dayString;
    QString timeString;
    QString locationString;
    QString weatherString;
    QImage weatherImage;
    bool displayNoLocationIfNeeded = false;

    bool hasLocation() const { return !locationString.isEmpty(); }
    bool hasWeather() const { return !weatherString.isEmpty(); }

    // The day in the medium date style and the time in the short time
    // style of the current locale; an invalid date clears both.
    void setWithDate(const QDateTime& date);
    // The location formatter's text; empty without a location or a result.
    void setWithLocation(QMLocation* location);
    // The weather formatter's temperature; empty without weather. Weather
    // carries no image name, so there is no image.
    void setWithWeather(QMWeather* weather);
};
