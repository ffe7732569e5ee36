// An entry's creation date as text in its own time zone, announced whenever either changes.
#include "QMXKit/Popovers/QMXEntryDateModel.h"

#include "core/entities/Entries/Entry/QMEntry.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QTimeZone>

// Gives an entry's creation date as text and emits dateStringChanged when the date or the zone
// changes. The text is not kept: dateString works it out on each call, so a listener asks again
// after the signal. Without an entry nothing is observed and there is no text.
QMXEntryDateModel::QMXEntryDateModel(Formatter formatter, QMEntry* entry, QObject* parent)
    : QObject(parent)
    , m_entry(entry)
    , m_formatter(std::move(formatter))
{
    if (!m_entry)
        return;
    QPointer<QMXEntryDateModel> weak(this);
    auto notify = [weak](const platform::KeyValueChange&) {
        if (weak)
            emit weak->dateStringChanged();
    };
    const QStringList keys = keyPathsForValuesAffectingDateString();
    // The observers sit on the entry itself, so the part before the dot is dropped:
    // "entry.creationDate" becomes "creationDate". The list's order matters, the date first and
    // the zone second.
    m_dateObserver = m_entry->addObserver(keys.value(0).section(QLatin1Char('.'), 1), notify);
    m_zoneObserver = m_entry->addObserver(keys.value(1).section(QLatin1Char('.'), 1), notify);
}

QStringList QMXEntryDateModel::keyPathsForValuesAffectingDateString()
{
    return { QStringLiteral("entry.creationDate"), QStringLiteral("entry.timeZone") };
}

std::optional<QString> QMXEntryDateModel::dateString() const
{
    if (!m_entry)
        return std::nullopt;
    const QDateTime created = m_entry->creationDate();
    if (!created.isValid())
        return std::nullopt;
    const QTimeZone zone = m_entry->timeZone();
    const QDateTime shown = zone.isValid() ? created.toTimeZone(zone) : created.toLocalTime();
    return m_formatter ? m_formatter(shown) : QLocale().toString(shown, QLocale::ShortFormat);
}
