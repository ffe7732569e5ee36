#pragma once
// A stored "Template" record: a reusable starting body for new entries. One
// entity holds three kinds, told apart by two flags: user templates (both
// false; synced as records of kind "template"), suggested gallery templates
// (isSuggested; never uploaded) and placeholders (isPlaceholder; made when a
// downloaded entry names a template the store lacks; never uploaded and in
// none of the lists).
//
// Every call runs on the queue of the context it is given or that holds the
// template. Failed fetches are absorbed: lists come back empty, single
// lookups null.

#include "qmcoreentities_export.h"
#include "_QMTemplate.h"

#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QString>

class QMEntry;
class QMJournal;
class QMTag;

class QMCOREENTITIES_EXPORT QMTemplate : public _QMTemplate {
public:
    // Insertion defaults: userModifiedDate now (when unset), a new upper-case
    // hyphenated uuid (when unset), and order the creation time in seconds
    // since 1970 whatever it held.
    void awakeFromInsert() override;

    // "uuid", "title", "richTextJSON", "defaultMedia", "tags" (an array of
    // the tag strings, left out when empty) and "userModifiedDate"; "journal"
    // is listed but never exported or imported (QMTemplateJSON.cpp).
    QMJSONProps jsonProps() const override;

    // ---- Creation ----

    // A new template with `uuid` and isPlaceholder set.
    static QMTemplate* placeholderTemplate(const QString& uuid, platform::ManagedObjectContext& context);
    // A new, empty user template ordered by the time of its creation.
    static QMTemplate* createUserCreatedTemplateWithOrder(platform::ManagedObjectContext& context);
    // A user template copied from this gallery template, in the same
    // context: every attribute but with a new uuid, isSuggested off and the
    // gallery name as its title; no relationships.
    QMTemplate* userCreatedCopy();
    // A new template in `context` whose body is the entry's body without its
    // embedded content ("" when that leaves nothing); no title, journal or
    // tags. Reads the entry on its own context's queue, which must not be
    // waiting on the caller.
    static QMTemplate* templateFromEntry(QMEntry& entry, platform::ManagedObjectContext& context);

    // ---- Lookups and lists ----

    // The template with `uuid` (fetch limit 1), or null when there is none
    // or the fetch fails. Call on the context's queue.
    static QMTemplate* templateWith(const QString& uuid, platform::ManagedObjectContext& context);
    // Templates whose journalName is `journalName`.
    static QList<QMTemplate*> templatesWithJournalName(
        const QString& journalName, platform::ManagedObjectContext& context);
    // User templates in ascending order. With a journal that has a sync
    // identifier or a name, only the templates naming it by either, or
    // naming no journal at all.
    static platform::FetchRequest fetchRequestForUserCreatedTemplates(QMJournal* journal);
    // Every user template in ascending order; the journal does not narrow
    // the list (it is accepted for the callers that pass one).
    static QList<QMTemplate*> sortedUserCreatedTemplates(QMJournal* journal, platform::ManagedObjectContext& context);
    // Suggested templates that are no placeholders, unsorted / in order.
    static QList<QMTemplate*> suggestedTemplates(platform::ManagedObjectContext& context);
    static QList<QMTemplate*> sortedSuggestedTemplates(platform::ManagedObjectContext& context);
    // Suggested templates no category lists any more.
    static QList<QMTemplate*> abandonedSuggestedTemplates(platform::ManagedObjectContext& context);
    // Deletes them; does not save.
    static void deleteAbandonedSuggestedTemplates(platform::ManagedObjectContext& context);
    // Templates with at least one entry that are no placeholders; with a
    // journal, only those with an entry in it.
    static QList<QMTemplate*> templatesWithAssociatedEntries(
        QMJournal* journal, platform::ManagedObjectContext& context);
    // The template of the latest entry (placeholders never count). With
    // `ignoreHiddenJournals`, templates whose default journal is hidden are
    // passed over (a journal that cannot be found counts as visible). Works
    // on `context`, which the caller keeps on its queue.
    static QMTemplate* lastUsedTemplate(platform::ManagedObjectContext& context, bool ignoreHiddenJournals);
    // The template with the most entries among those whose default journal
    // exists and is visible; ties keep the fetch order. Templates without a
    // default journal never count, so `ignoreHiddenJournals` changes
    // nothing (it is accepted for the callers that pass one).
    static QMTemplate* mostUsedTemplate(platform::ManagedObjectContext& context, bool ignoreHiddenJournals);
    // User templates changed since the server last saw them (or never synced).
    static QList<QMTemplate*> itemsNeedingUpload(platform::ManagedObjectContext& context);

    // Renames the journal in every template of `context` whose journalName
    // is `currentName`; nothing when `currentName` is empty or equals
    // `newName`. Does not save. Call on the context's queue.
    static void updateTemplatesWithCurrentJournalName(
        const QString& currentName, const QString& newName, platform::ManagedObjectContext& context);

    // ---- Derived values ----

    // The default journal: by journalSyncID, else by journalName. Reading
    // repairs the stored reference (the sync identifier when it differs,
    // else the name), which counts as a user edit at the next save.
    QMJournal* journal();
    // Null clears both references.
    void setJournal(QMJournal* journal);
    // The tags named by `tags`, made when missing.
    QSet<QMTag*> tagObjects();

    // The title, or the localised "Untitled" when it is unset or empty.
    QString displayTitle();
    // hexColor with every "#" removed, read as a signed 64-bit hexadecimal
    // number whose low 24 bits are RGB; the product blue when it is unset,
    // empty or not such a number.
    QColor displayColor();
    // The body as plain text without its first line: runs of blank lines,
    // zero-width spaces and object placeholders after a newline become one
    // newline, and newlines are trimmed at both ends. Empty for a missing or
    // undecodable body.
    QString plainTextContent();

protected:
    // Saves of the user's changes stamp this date, which the record sync
    // compares with the server's.
    const QString& editDateKeyPath() const override
    {
        static const QString key = QStringLiteral("userModifiedDate");
        return key;
    }
    // Moving a template in or out of the gallery is no edit of the user's.
    QSet<QString> editDateIgnoredKeys() const override { return { QStringLiteral("isSuggested") }; }
};
