// Stored journals, entries and templates to shortcut objects and back, looked up by address,
// identifier or template.
#include "QMIntents/QMIntentObjectConversions.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/entities/Templates/QMTemplate.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"

// The identifier stays unset when the journal has no context or its context has no coordinator;
// the name is filled in regardless. The fully encoded form matters because QMExistingJournal
// parses the text strictly.
QMJournalIntent QMJournalIntentFromJournal(QMJournal& journal)
{
    QMJournalIntent object;
    if (platform::PersistentStoreCoordinator* coordinator
        = journal.managedObjectContext() ? journal.managedObjectContext()->persistentStoreCoordinator() : nullptr)
        object.identifier = coordinator->URIRepresentation(journal.objectID()).toString(QUrl::FullyEncoded);
    object.displayString = journal.name();
    return object;
}

// An entry without a uuid gets no identifier, and one without a valid creation date keeps an empty
// display text, so neither case fails.
QMEntryIntent QMEntryIntentFromEntry(QMEntry& entry, const QLocale& locale)
{
    QMEntryIntent object;
    const QString uuid = entry.uuid();
    if (!uuid.isEmpty())
        object.identifier = uuid;
    const QDateTime created = entry.creationDate();
    if (created.isValid()) {
        QMLocalizedDateFormatter formatter;
        formatter.setLocale(locale);
        formatter.setDateStyle(QMLocalizedDateFormatter::Style::mediumStyle);
        formatter.setTimeStyle(QMLocalizedDateFormatter::Style::shortStyle);
        // An invalid zone is not passed on; the formatter then keeps the zone it started with.
        const QTimeZone zone = entry.timeZone();
        if (zone.isValid())
            formatter.setTimeZone(zone);
        object.displayString = formatter.stringFromDate(created);
    }
    return object;
}

QMTemplateIntent QMTemplateIntentFromTemplate(QMTemplate& storedTemplate)
{
    QMTemplateIntent object;
    object.identifier = storedTemplate.uuid();
    // The identifier of a template is set in every case, unlike an entry's; a null string is
    // replaced by a non-null one. QMExistingTemplate turns both away as empty.
    if (object.identifier->isNull())
        object.identifier = QStringLiteral("");
    object.displayString = storedTemplate.displayTitle();
    return object;
}

QMJournal* QMExistingJournal(const QMJournalIntent& journal, platform::ManagedObjectContext& context)
{
    if (!journal.identifier)
        return nullptr;
    // Strict parsing refuses malformed addresses instead of repairing them. Plain text such as
    // "Work" still parses as a valid relative address, so the scheme is checked as well before the
    // store is asked.
    const QUrl address(*journal.identifier, QUrl::StrictMode);
    if (!address.isValid() || address.scheme().isEmpty())
        return nullptr;
    return QMJournal::existingJournalWithURL(address, context);
}

QMEntry* QMExistingEntry(const QMEntryIntent& entry, platform::ManagedObjectContext& context)
{
    // An empty uuid names no entry, so it is answered here without a query.
    if (!entry.identifier || entry.identifier->isEmpty())
        return nullptr;
    return QMEntryQueries::entryForUUID(*entry.identifier, context);
}

QMTemplate* QMExistingTemplate(const QMTemplateIntent& templateObject, platform::ManagedObjectContext& context)
{
    if (!templateObject.identifier || templateObject.identifier->isEmpty())
        return nullptr;
    return QMTemplate::templateWith(*templateObject.identifier, context);
}

// With no identifier, QMExistingJournal gives null for this choice just as for a journal that was
// not found. Code that treats the two differently must check the identifier first.
QMJournalIntent QMAnyJournalIntent()
{
    QMJournalIntent any;
    any.displayString
        = QMCoreLocalizedString(QStringLiteral("Any"), QStringLiteral("Indicating the selection of 'Any' journal"));
    return any;
}

QList<QMJournalIntent> QMVisibleJournalIntents(platform::ManagedObjectContext& context, bool withAny)
{
    QList<QMJournalIntent> choices;
    if (withAny)
        choices.append(QMAnyJournalIntent());
    // The block may capture choices by reference because the call waits for it to finish. The
    // journals are turned into plain values inside it, so no stored object leaves the context's
    // queue.
    context.performAndWait([&] {
        for (QMJournal* journal : QMJournal::allVisibleJournals(context))
            choices.append(QMJournalIntentFromJournal(*journal));
    });
    return choices;
}
