// Usage analytics of a new window entry: its creation, template content, and the applied template.
#include "Quillmark/EntryEvents/QMXNewEntryTracking.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Templates/QMTemplate.h"

namespace {

// Turns an empty identifier into no value, so that the analytics call gets an absent ID rather
// than an empty one.
std::optional<QString> nonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// Picks the content from whether the entry has a template. A null entry counts as blank here and
// is then dropped by the overload below, which does all the reporting.
void QMXTrackNewEntry(QMEntry* entry, bool saved)
{
    const bool fromTemplate = entry && entry->template_();
    QMXTrackNewEntry(entry, fromTemplate ? QMEntryInitialContent::template_ : QMEntryInitialContent::blank, saved);
}

void QMXTrackNewEntry(QMEntry* entry, QMEntryInitialContent content, bool saved)
{
    if (!entry)
        return;
    QMEventTrackingManager::trackEntryCreated(entry, content);
    QMTemplate* applied = entry->template_();
    if (!applied)
        return;
    // The size is that of the entry's text, not of the template's.
    QMEventTrackingManager::trackTemplateApplied(
        nonEmpty(applied->uuid()), nonEmpty(applied->galleryTemplateID()), qint64(entry->markdownText().size()), saved);
}
