// A template's default journal and tags, and the templates entries use.

#include "core/entities/Templates/QMTemplate.h"

#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/objectstore/context/FetchRequest.h"

#include <algorithm>

namespace {

// The journal a template names, without repairing the reference.
QMJournal* namedJournal(const QString& syncID, const QString& name, platform::ManagedObjectContext& context)
{
    // The sync ID is tried first and the name is only a fallback. An ID that is set but finds no
    // journal still falls through to the name, so a template with an outdated ID and the name
    // "Travel" resolves to the journal called "Travel".
    if (!syncID.isNull()) {
        if (QMJournal* found = QMJournal::journalWithSyncJournalID(syncID, &context))
            return found;
    }
    if (name.isNull())
        return nullptr;
    return QMJournal::existingJournalWithName(name, context);
}

} // namespace

// A getter that may write. It resolves the journal through namedJournal and then brings the
// template's stored reference up to date, so calling it can leave the context with unsaved
// changes. Without a context, or when no journal is found, it returns null and leaves the stored
// reference as it was.
QMJournal* QMTemplate::journal()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return nullptr;
    QMJournal* found = namedJournal(journalSyncID(), journalName(), *context);
    if (!found)
        return nullptr;
    const QString syncID = found->syncJournalID();
    const QString name = found->name();
    // At most one of the two fields is written per call. Found by ID after a rename from "Old" to
    // "New", the IDs agree and the name becomes "New"; found by name with no stored ID, the ID is
    // filled in. Null values of the journal never overwrite what the template holds.
    if (!syncID.isNull() && journalSyncID() != syncID)
        setJournalSyncID(syncID);
    else if (!name.isNull() && journalName() != name)
        setJournalName(name);
    return found;
}

// Both fields are replaced together, since an ID left from an earlier journal would win over the
// new name in namedJournal. A null journal clears both.
void QMTemplate::setJournal(QMJournal* journal)
{
    setJournalSyncID(journal ? journal->syncJournalID() : QString());
    setJournalName(journal ? journal->name() : QString());
}

QSet<QMTag*> QMTemplate::tagObjects()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context || tags().isEmpty())
        return {};
    return QMTag::tagsWithNames(tags(), *context);
}

// The entry may belong to another context than the new template, so its body is read on the
// entry's own queue and just the string is carried across. The template is inserted but not saved
// here. An entry without a context or body gives a template whose rich text is left unset.
QMTemplate* QMTemplate::templateFromEntry(QMEntry& entry, platform::ManagedObjectContext& context)
{
    QString body;
    bool hasBody = false;
    if (platform::ManagedObjectContext* entryContext = entry.managedObjectContext()) {
        entryContext->performAndWait([&] {
            body = entry.richTextJSON();
            hasBody = !body.isNull();
        });
    }
    QMTemplate* made = insertInManagedObjectContext(&context);
    if (hasBody) {
        const QString stripped = QMEditorRichTextSerialization::JSONStringRemovingEmbeddedContent(body);
        made->setRichTextJSON(stripped.isNull() ? QString(QLatin1String("")) : stripped);
    }
    return made;
}

// A null journal means entries of any journal count. A failed fetch returns an empty list, which
// callers cannot tell from having no used templates.
QList<QMTemplate*> QMTemplate::templatesWithAssociatedEntries(
    QMJournal* journal, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = platform::Expression::keyPath(QMTemplateAttributes::isPlaceholder()).equalTo(false);
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result)
        return {};
    QList<QMTemplate*> used;
    for (QMTemplate* candidate : objectsAs<QMTemplate>(result->objects)) {
        const QList<QMEntry*> entries = candidate->entries();
        if (entries.isEmpty())
            continue;
        // One entry in the journal is enough: with entries in A, A and B, the template is listed
        // for A and for B.
        if (journal
            && std::none_of(entries.begin(), entries.end(), [journal](QMEntry* e) { return e->journal() == journal; }))
            continue;
        used.append(candidate);
    }
    return used;
}

QMTemplate* QMTemplate::lastUsedTemplate(platform::ManagedObjectContext& context, bool ignoreHiddenJournals)
{
    // Templates by the date of their latest entry, latest first.
    QList<std::pair<QDateTime, QMTemplate*>> byLastEntry;
    for (QMTemplate* candidate : templatesWithAssociatedEntries(nullptr, context)) {
        // Starts invalid, so the first valid creation date is taken whatever it is. A template
        // whose entries all lack a valid date is left out of the ranking.
        QDateTime latest;
        for (QMEntry* entry : candidate->entries()) {
            const QDateTime created = entry->creationDate();
            if (created.isValid() && (!latest.isValid() || created > latest))
                latest = created;
        }
        if (latest.isValid())
            byLastEntry.append({ latest, candidate });
    }
    std::stable_sort(
        byLastEntry.begin(), byLastEntry.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [date, candidate] : byLastEntry) {
        if (ignoreHiddenJournals) {
            // Uses namedJournal rather than journal(), so that merely ranking templates does not
            // modify them. A template whose journal cannot be found is not treated as hidden and
            // may be returned.
            QMJournal* journal = namedJournal(candidate->journalSyncID(), candidate->journalName(), context);
            if (journal && journal->hiddenValue())
                continue;
        }
        return candidate;
    }
    return nullptr;
}

QMTemplate* QMTemplate::mostUsedTemplate(platform::ManagedObjectContext& context, bool /*ignoreHiddenJournals*/)
{
    QList<QMTemplate*> candidates;
    for (QMTemplate* candidate : templatesWithAssociatedEntries(nullptr, context)) {
        // Unlike in lastUsedTemplate, a template must have a journal that can be found. This call
        // may also repair the candidate's stored reference.
        QMJournal* journal = candidate->journal();
        if (journal && !journal->hiddenValue())
            candidates.append(candidate);
    }
    // Templates with equal entry counts keep their fetched order: counts of 3, 5 and 5 put the
    // first of the two fives in front.
    std::stable_sort(candidates.begin(), candidates.end(),
        [](QMTemplate* a, QMTemplate* b) { return a->entries().size() > b->entries().size(); });
    return candidates.isEmpty() ? nullptr : candidates.first();
}
