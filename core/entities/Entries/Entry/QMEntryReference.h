#pragma once
// A link from an entry to another entry by identifier ("EntryReference"),
// one per entry link in the referencing entry's text.

#include "qmcoreentities_export.h"
#include "_QMEntryReference.h"

#include <QList>
#include <QString>

class QMEntry;

class QMCOREENTITIES_EXPORT QMEntryReference : public _QMEntryReference {
public:
    // A new reference with entryID set; the caller ties it to its
    // referencing entry (through the entry's relatedEntryReferences).
    static QMEntryReference* insertReferenceToEntryID(const QString& entryID, platform::ManagedObjectContext& context);
    // Every reference whose entryID equals `entry`'s uuid (the unset ones for
    // an entry without uuid); empty when the fetch fails.
    static QList<QMEntryReference*> referencesToEntry(QMEntry* entry, platform::ManagedObjectContext& context);
};
