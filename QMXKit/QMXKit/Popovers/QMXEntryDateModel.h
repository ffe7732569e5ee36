#pragma once
// An entry's creation date as text in the entry's own time zone, for a
// label to follow: dateStringChanged fires whenever the entry's creation
// date or time zone changes.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/foundation/Notifications/ObserverToken.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QMEntry;

class QMXKIT_EXPORT QMXEntryDateModel : public QObject {
    Q_OBJECT
public:
    // Formats a date in a zone (a copy is kept).
    using Formatter = std::function<QString(const QDateTime& date)>;

    QMXEntryDateModel(Formatter formatter, QMEntry* entry, QObject* parent = nullptr);

    QMEntry* entry() const { return m_entry; }
    // None without a creation date; else the date read in the entry's zone
    // (the system zone when it has none), formatted.
    std::optional<QString> dateString() const;

    // The entry keys dateString follows.
    static QStringList keyPathsForValuesAffectingDateString();

signals:
    void dateStringChanged();

private:
    QMEntry* m_entry;
    Formatter m_formatter;
    platform::ObserverToken m_dateObserver;
    platform::ObserverToken m_zoneObserver;
};
