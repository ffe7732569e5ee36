#pragma once
// The JSON form of one entry: its property table, and the values JSON and
// observers reach by key that no stored property holds or that keep the
// derived date fields in step. Call on the queue of the entry's context.
// QMEntry's members of the same names forward here.

#include "qmcoreentities_export.h"
#include "core/model/ManagedObjects/QMJSONPropTable.h"

#include <QString>
#include <QVariant>

class QMEntry;

class QMCOREENTITIES_EXPORT QMEntryJSONProperties {
public:
    QMEntryJSONProperties() = delete;

    // The entry's JSON form (30 keys), one table for every entry. Import
    // ignores tag and template values of the wrong shape; "authorName" is
    // exported only.
    static QMJSONProps jsonProps();

    // The computed attachment sets ("photos", "audios", "videos",
    // "pdfAttachments") by key, for JSON and observers: read as a list of
    // members, set from a list of objects (replacing that kind). Lists in
    // other calendars read "nonGregorianSectionName". creationDate,
    // isPinned and a valid timeZone set by key recompute the derived date
    // fields. Other keys go to the stored properties.
    static QVariant valueForUndefinedKey(QMEntry& entry, const QString& key);
    static void setValue(QMEntry& entry, const QVariant& value, const QString& key);
};
