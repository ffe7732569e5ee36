#pragma once
// Usage analytics of a new entry made in a window: its creation, with a
// template's content when the entry starts from one, and the applied
// template itself.

#include "core/services/Analytics/QMAnalyticsVocabulary.h"

class QMEntry;

// `saved`: the entry and its template are in the store already, so the
// store's count of template entries includes it.
void QMXTrackNewEntry(QMEntry* entry, bool saved);
// The same with the content the caller knows (an attachment, imported text);
// a template the entry has still counts as applied.
void QMXTrackNewEntry(QMEntry* entry, QMEntryInitialContent content, bool saved);
