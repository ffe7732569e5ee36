// Turning content-service records into stored prompts and schedules.

#include "core/entities/Templates/QMPrompt.h"
#include "core/entities/Templates/QMPromptSchedule.h"

#include "core/model/Store/QMContextSaving.h"
#include "core/entities/Templates/QMContentRecords.h"

QMPrompt* QMPrompt::insertPromptFromSchedule(
    const QMContentScheduleRecord& record, platform::ManagedObjectContext& context)
{
    const std::optional<QMContentPromptRecord> promptRecord = record.prompt();
    if (!promptRecord)
        return nullptr;
    return insertPrompt(*promptRecord, context);
}

QMPrompt* QMPrompt::insertPrompt(const QMContentPromptRecord& record, platform::ManagedObjectContext& context)
{
    const std::optional<QString> content = record.content();
    // Tested before anything is inserted, so a record without content leaves no half-filled prompt
    // in the context.
    if (!content)
        return nullptr;
    QMPrompt* prompt = insertInManagedObjectContext(&context);
    prompt->setId(record.id());
    prompt->setContent(*content);
    return prompt;
}

QMPromptSchedule* QMPromptSchedule::insertSchedule(
    const QMContentScheduleRecord& record, platform::ManagedObjectContext& context)
{
    const std::optional<QString> date = record.date();
    // A schedule can't be placed without its day, so this too is settled before the insert.
    if (!date)
        return nullptr;
    QMPromptSchedule* schedule = insertInManagedObjectContext(&context);
    schedule->setId(record.id());
    // Only the day part is stored: "2024-05-01T00:00:00Z" becomes "2024-05-01", the form that day
    // lookups compare with.
    schedule->setDate(dayStringFromServiceDate(*date));
    if (const std::optional<QMContentPromptRecord> promptRecord = record.prompt()) {
        // insertPrompt() doesn't look for a stored prompt, so the lookup has to happen here to
        // keep from adding a second one with the same identifier. A prompt found this way keeps
        // its stored content.
        if (QMPrompt* stored = QMPrompt::existingPromptWithId(promptRecord->id(), context)) {
            schedule->setPrompt(stored);
            return schedule;
        }
    }
    // Reached when the record has no prompt or none is stored yet. Without a prompt or content the
    // schedule is still returned, with no prompt set.
    if (QMPrompt* inserted = QMPrompt::insertPromptFromSchedule(record, context))
        schedule->setPrompt(inserted);
    return schedule;
}

void QMPromptSchedule::update(const QMContentScheduleRecord& record)
{
    platform::ManagedObjectContext* context = managedObjectContext();
    const std::optional<QString> dateText = record.date();
    const std::optional<QMContentPromptRecord> promptRecord = record.prompt();
    // All three are needed: a record with a date but no prompt changes nothing, not even the day.
    if (!context || !dateText || !promptRecord)
        return;
    const QString day = dayStringFromServiceDate(*dateText);
    // Written only when different, so an unchanged record does not mark the object as modified.
    if (date() != day)
        setDate(day);
    QMPrompt* target = QMPrompt::existingPromptWithId(promptRecord->id(), *context);
    if (!target)
        target = QMPrompt::insertPromptFromSchedule(record, *context);
    // When the prompt is not stored and its record has no content, there is no target and the
    // schedule keeps the prompt it had.
    if (target && prompt() != target)
        setPrompt(target);
    // Unlike the inserts above, which leave saving to their caller, this saves the context itself.
    saveIfPossible(*context);
}
