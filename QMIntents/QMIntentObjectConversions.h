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

#include "QMIntents/QMIntentObjects.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QList>
#include <QLocale>

class QMEntry;
class QMJournal;
class QMTemplate;

QMJournalIntent QMJournalIntentFromJournal(QMJournal& journal);
QMEntryIntent QMEntryIntentFromEntry(QMEntry& entry, const QLocale& locale = QLocale());
QMTemplateIntent QMTemplateIntentFromTemplate(QMTemplate& storedTemplate);

// The stored object the identifier names; null when the identifier is
// absent, names nothing, or (for a journal) is no address or names a
// deleted journal.
QMJournal* QMExistingJournal(const QMJournalIntent& journal, platform::ManagedObjectContext& context);
QMEntry* QMExistingEntry(const QMEntryIntent& entry, platform::ManagedObjectContext& context);
QMTemplate* QMExistingTemplate(const QMTemplateIntent& templateObject, platform::ManagedObjectContext& context);

// The choice "Any": no identifier, the localised "Any".
QMJournalIntent QMAnyJournalIntent();

// The visible journals in journal-list order, as intent objects; with the
// "Any" choice first when asked. Runs in a blocking perform on `context`.
QList<QMJournalIntent> QMVisibleJournalIntents(platform::ManagedObjectContext& context, bool withAny = false);
