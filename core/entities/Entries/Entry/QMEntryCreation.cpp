// Creating a complete entry in one step: journal, first body, place and
// weather capture, activity, hashtag tags, then a save.

#include "core/entities/Entries/Entry/QMEntry.h"

#include "core/entities/EntryContext/QMUserActivity.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Templates/QMTemplate.h"

namespace {

// error() stores the whole QMEntryCreationError in the user info under this key and fromError()
// reads it back from there, so both must use the same one.
const QString creationErrorKey = QStringLiteral("QMEntryCreationError");

// Null when the option yields no template ID, which is answered without a lookup, or when the
// lookup finds nothing. The journal kind reads the entry's journal, so create() has to set that
// first.
QMTemplate* templateForOption(
    const QMEntry::TemplateOption& option, QMEntry* entry, platform::ManagedObjectContext& context)
{
    QString templateID;
    switch (option.kind) {
    case QMEntry::TemplateOption::Kind::specific:
        templateID = option.templateID;
        break;
    case QMEntry::TemplateOption::Kind::journal:
        if (QMJournal* journal = entry->journal())
            templateID = journal->templateID();
        break;
    }
    if (templateID.isEmpty())
        return nullptr;
    return QMTemplate::templateWith(templateID, context);
}

// The template's body, link and tags; the tags replace the entry's.
void applyTemplate(QMEntry* entry, QMTemplate* source)
{
    entry->setTemplate(source);
    QList<QMTag*> tags;
    if (platform::ManagedObjectContext* templateContext = source->managedObjectContext()) {
        const QStringList names = source->tags();
        if (!names.isEmpty()) {
            const QSet<QMTag*> found = QMTag::tagsWithNames(names, *templateContext);
            tags = QList<QMTag*>(found.cbegin(), found.cend());
        }
    }
    // Runs even with an empty list: a template without tag names or without a context leaves the
    // entry with no tags.
    entry->setTags(tags);
    entry->setRichTextJSON(source->richTextJSON());
}

// A new activity record of `context`; a step count of -1 means none was
// counted.
QMUserActivity* newUserActivity(const QString& activityName, qint64 stepCount, platform::ManagedObjectContext& context)
{
    // If the insert gives null, so does this function, and create() hands that null to
    // setUserActivity().
    QMUserActivity* activity = QMUserActivity::insertInManagedObjectContext(&context);
    if (activity) {
        activity->setActivityName(activityName);
        activity->setStepCount(stepCount);
    }
    return activity;
}

} // namespace

QMError QMEntryCreationError::error() const
{
    const QString description = kind == Kind::noJournalWithID ? QStringLiteral("No journal with the given identifier.")
                                                              : QStringLiteral("No template for the template option.");
    // The error code is the kind's number, so a missing template gives 1. The payload also carries
    // the option or journal ID, which the code alone would lose.
    QVariantMap info { { QMLocalizedDescriptionKey, description }, { creationErrorKey, QVariant::fromValue(*this) } };
    return QMError(QMEntryCreationErrorDomain, kind, info);
}

std::optional<QMEntryCreationError> QMEntryCreationError::fromError(const QMError& error)
{
    if (error.domain() != QMEntryCreationErrorDomain)
        return std::nullopt;
    const QVariant payload = error.userInfo().value(creationErrorKey);
    // An error of this domain without the payload gives none here. Without this check, value()
    // would return a default-constructed error, which reads as noTemplateForOption.
    if (!payload.canConvert<QMEntryCreationError>())
        return std::nullopt;
    return payload.value<QMEntryCreationError>();
}

QMResult<QMEntry*> QMEntry::create(platform::ManagedObjectContext& context, QMJournal* journal, const Content& content,
    const std::optional<UserActivityOption>& activityOption)
{
    QMLogInfo("QMEntryCreator.create called");
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    // Set before the body, because a template option of kind journal looks up its template through
    // this journal.
    entry->setJournal(journal ? journal : QMJournal::defaultJournalInContext(context));

    switch (content.kind) {
    case Content::Kind::richTextJSON:
        entry->setRichTextJSON(content.text);
        break;
    case Content::Kind::markdown:
        entry->setMarkdownText(content.text);
        break;
    case Content::Kind::template_: {
        QMTemplate* source = templateForOption(content.templateOption, entry, context);
        if (!source) {
            // Nothing of the half-made entry may reach a later save of the
            // caller's context.
            context.deleteObject(entry);
            // Returns before any save, so the deletion stays pending in the caller's context.
            return EntryCreationError::noTemplateForOption(content.templateOption).error();
        }
        applyTemplate(entry, source);
        break;
    }
    }

    entry->fetchCurrentLocationAndWeather(QDateTime(), {});

    if (activityOption) {
        switch (activityOption->kind) {
        case UserActivityOption::Kind::fetch:
            entry->fetchUserActivity();
            break;
        case UserActivityOption::Kind::specific:
            entry->setUserActivity(newUserActivity(activityOption->activity, -1, context));
            break;
        }
    }

    // Has to follow applyTemplate(), whose setTags() replaces the entry's tags and would drop
    // those added here.
    entry->ensureHashtags();

    // Save and rollback work on the whole context, not just this entry: other pending changes of
    // the caller are stored with it, or discarded when the save fails.
    QMStatus saved = context.save();
    if (!saved) {
        context.rollback();
        return saved.error();
    }
    return entry;
}
