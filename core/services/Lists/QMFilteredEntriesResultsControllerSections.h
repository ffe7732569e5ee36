#pragma once
// How an entry list is sectioned, and the conversions between section keys
// and the section names its fetch produces. Keys: an index path (era,
// year, month) as QList<qint64> for a month section, or the texts
// QMEntryPinnedSectionKey / QMEntryRecentSectionKey. Names: the entry's
// "era:yyyy:mm" text (or "pinnedSectionKey") for month sections, the pin
// flag for the pinned/recent order. Pure; any thread.

#include "qmcoreservices_export.h"
#include <QString>
#include <QStringList>
#include <QVariant>

struct QMEntryListSectioning {
    // Empty: the list has no section rows.
    QString sectionKeyPath;
    // Empty: one run of entries.
    QString sectionNamePath;
    QStringList propertiesToFetch;
    // Sections by the pin flag (pinned and recent) rather than by month.
    bool sectionedByPinFlag = false;
};

// sortBy 0: month sections plus the pinned one, through the stored
// Gregorian key, or a key computed in `currentCalendarIsGregorian` false;
// sortBy 1: pinned and recent; sortBy 2 (and any other value): none.
QMCORESERVICES_TESTING_EXPORT QMEntryListSectioning QMEntryListSectioningForSortBy(
    quint64 sortBy, bool currentCalendarIsGregorian);

// The section name the fetch gives the section of `sectionKey`: an index
// path becomes its "era:yyyy:mm" text. With `sectionedByPinFlag` the
// pinned and recent keys become the pin flag's names as the fetch gives
// them ("true" and "false"), so that those sections can be looked up too.
// Empty for a key that names no section.
QMCORESERVICES_TESTING_EXPORT QString QMEntrySectionNameFromKey(const QVariant& sectionKey, bool sectionedByPinFlag);

// The key of the section named `sectionName`. With `sectionedByPinFlag`:
// a true flag ("1" or "true") is the pinned section, anything else the
// recent one. Otherwise "pinnedSectionKey" stays and an "era:yyyy:mm" text
// becomes its index path; another shape is logged ("Invalid entry string
// path [%@] found") and gives a null key.
QMCORESERVICES_TESTING_EXPORT QVariant QMEntrySectionKeyFromName(const QString& sectionName, bool sectionedByPinFlag);

// The month-section key of `date` in the current calendar; null for an
// invalid date.
QMCORESERVICES_TESTING_EXPORT QVariant QMEntryMonthSectionKeyForDate(const QDateTime& date);
