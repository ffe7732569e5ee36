#pragma once
// Stored journals, entries and templates as the objects shortcuts name them
// by, and those objects back to the stored ones. Call on the queue of the
// context used.
//
//   journal   identifier: the journal's object URI; display: its name
//   entry     identifier: its uuid; display: its creation date, medium date
//             and short time in the user's locale and the entry's zone
//   template  identifier: its uuid ("" when it has none); display: its
//             display title

#include "qmintents_export.h"
#include "QMIntents/QMIntentObjects.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QList>
#include <QLocale>

class QMEntry;
class QMJournal;
class QMTemplate;

QMINTENTS_TESTING_EXPORT QMJournalIntent QMJournalIntentFromJournal(QMJournal& journal);
QMINTENTS_TESTING_EXPORT QMEntryIntent QMEntryIntentFromEntry(QMEntry& entry, const QLocale& locale = QLocale());
QMINTENTS_TESTING_EXPORT QMTemplateIntent QMTemplateIntentFromTemplate(QMTemplate& storedTemplate);

// The stored object the identifier names; null when the identifier is
// absent, names nothing, or (for a journal) is no address or names a
// deleted journal.
QMINTENTS_TESTING_EXPORT QMJournal* QMExistingJournal(
    const QMJournalIntent& journal, platform::ManagedObjectContext& context);
QMINTENTS_TESTING_EXPORT QMEntry* QMExistingEntry(const QMEntryIntent& entry, platform::ManagedObjectContext& context);
QMINTENTS_TESTING_EXPORT QMTemplate* QMExistingTemplate(
    const QMTemplateIntent& templateObject, platform::ManagedObjectContext& context);

// The choice "Any": no identifier, the localised "Any".
QMINTENTS_TESTING_EXPORT QMJournalIntent QMAnyJournalIntent();

// The visible journals in journal-list order, as intent objects; with the
// "Any" choice first when asked. Runs in a blocking perform on `context`.
QMINTENTS_TESTING_EXPORT QList<QMJournalIntent> QMVisibleJournalIntents(
    platform::ManagedObjectContext& context, bool withAny = false);
